// The button menu of a motion slot's page that sets what the slot plays: an LFO, a performer or a
// stepper. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class ButtonMenuControl;
}

namespace OV::HALVION {

class SelectModulatorSubform : public FormBase {
public:
    static constexpr int32_t formId = 42;
    static const char* className() { return "SelectModulatorSubform"; }
    static ZGL::Form* create() { return new SelectModulatorSubform; }

    static constexpr int32_t typeMenuId = 16;
    // The menu's entries; each entry's value is the engine's motion type.
    static constexpr const char* typeNames[3] = {"LFO", "Performer", "Stepper"};

    // A chosen entry sets the slot's motion type.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // On 0x8 the menu shows the slot's type (unchanged when no entry has it).
    void refresh(uint32_t flags) override;

    ZGL::ButtonMenuControl* typeMenu = nullptr;
    // The motion slot 0-3, set by the page that holds the panel.
    int32_t slot = 0;

protected:
    void setUp() override;
};

} // namespace OV::HALVION
