// The bar beside a fader that shows where a modulation takes the fader's value: from the base position a
// bar of the amount's length in the source's colour, mirrored on the other side in a second colour for a
// bipolar source. Display only; built by its class name for a "Generic" control of a form. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"

#include <cstdint>

namespace OV::HALVION {

class FaderSaturnIndicator : public ZGL::Control {
public:
    static const char* typeName() { return "FaderSaturnIndicator"; }
    static ZGL::Control* create() { return new FaderSaturnIndicator; }

    // Each setter repaints only where the bar's look changes.
    void setBase(float value);
    void setAmount(float value);
    void setColour(uint32_t argb);
    void setMirrorColour(uint32_t argb);
    void setBipolar(bool value);
    void setHorizontal(bool value);

    void draw(UIA::Picture& picture) override;

    bool horizontal = false;
    uint32_t colour = 0xFF000000;
    uint32_t mirrorColour = 0xFF000000;
    // Normalised 0-1.
    float base = 0.0f;
    // Signed, in lengths of the control.
    float amount = 0.0f;
    bool bipolar = false;

private:
    bool showsBar() const;
};

} // namespace OV::HALVION
