// The tab bar over the centre area: six picture switches, each selecting a modulation page of the
// instrument (global, routing, the two key-tracking views, pitch, voicing); the switch of the selected
// page shows pressed, none while a modulator's page (6 to 13) is selected. Registered as
// "StackSelectorSubform". Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::ZGL {
class SwitchControl;
}

namespace OV::HALVION {

class StackSelectorSubform : public FormBase {
public:
    static constexpr int32_t formId = 16;
    static const char* className() { return "StackSelectorSubform"; }
    static ZGL::Form* create() { return new StackSelectorSubform; }

    struct Tab {
        int32_t switchId;
        int32_t page;
    };
    // Left to right.
    static constexpr Tab tabs[6] = {{127, 4}, {131, 2}, {130, 3}, {128, 5}, {126, 1}, {125, 0}};
    // The switch right of the tabs that the bar does without.
    static constexpr int32_t unusedSwitchId = 129;

    // A change of a tab selects its page in the instrument; not handled, whatever the event.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;
    // With the selected-page bit (0x2000): only the selected page's tab pressed.
    void refresh(uint32_t flags) override;

    ZGL::SwitchControl* switches[6] = {};

protected:
    void setUp() override;
};

} // namespace OV::HALVION
