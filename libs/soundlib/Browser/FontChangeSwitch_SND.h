// A switch whose text colour shows its state: the on colour while its value is not 0 or while it is held
// pressed, the off colour otherwise; the font keeps its own colour outside the switch's paint. Main thread.
#pragma once

#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include <cstdint>

namespace OV::SND {

class FontChangeSwitch : public ZGL::SwitchControl {
public:
    static const char* typeName() { return "FontChangeSwitch"; }
    static ZGL::Control* create() { return new FontChangeSwitch; }

    // Without a font the switch draws nothing and answers false.
    bool paint(UIA::Picture& picture, const GP::Region& region) override;

    uint32_t onColour = 0xFF000000;
    uint32_t offColour = 0xFFFFFFFF;
};

} // namespace OV::SND
