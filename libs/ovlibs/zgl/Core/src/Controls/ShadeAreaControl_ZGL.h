// A rectangle filled with one colour from its record, above the other controls of its form. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"

#include <cstdint>

namespace OV::ZGL {

class ShadeAreaControl : public Control {
public:
    static constexpr uint32_t shadeRecordVersion = 1;
    static Control* create() { return new ShadeAreaControl; }

    ShadeAreaControl() { setLayer(4); }
    ~ShadeAreaControl() override = default;

    bool isTransparent() const override { return (colour >> 24) != 0xFF; }
    // An opaque colour is stored, any other blended over what lies below.
    void draw(UIA::Picture& picture) override;
    // Version 1 after the base record; 0 answers false, a newer one ends the process.
    bool readFromResource(GP::Stream& stream) override;
    bool writeToResource(GP::Stream& stream) override;

    uint32_t colour = 0xFF800000;
};

} // namespace OV::ZGL
