// The curve display of an LFO curve: the curve's loaded shape drawn over the display's width, read from
// the phase the control's value stands for, so that dragging the display scrolls the curve. Built by its
// class name in place of the form's selector. Main thread.
#pragma once

#include "synth/panels/CurveDrawing_HALVION.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"

#include <cstdint>
#include <vector>

namespace OV::HALVION {

class LFOShapeSelect : public ZGL::SelectorControl {
public:
    static const char* typeName() { return "LFOShapeSelect"; }
    static ZGL::Control* create() { return new LFOShapeSelect; }

    // The phase a display value stands for: the fractional part of 1 - v, where an integer 1 - v gives
    // 1 when it is odd and 0 when it is even (1 - v less (1 - v - 0.5) rounded half to even).
    static float phaseOfValue(float v);

    // The LFO shape index shown (-1 none); a change resamples the shape and repaints.
    void setShape(int32_t index);
    int32_t shape() const { return shapeIndex; }
    // One value per pixel column; empty without a shape or an area.
    const std::vector<float>& values() const { return displayValues; }

    void onHostChanged() override { rebuild(); }
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

private:
    void rebuild();

    int32_t shapeIndex = -1;
    std::vector<float> displayValues;
    BufferedCurveGenerator buffered{&displayValues};
};

} // namespace OV::HALVION
