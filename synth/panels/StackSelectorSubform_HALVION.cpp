// The tab bar over the centre area.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/panels/StackSelectorSubform_HALVION.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

// A switch that is not found is traced and the other tabs are still connected; refresh skips the
// null entry.
void StackSelectorSubform::setUp() {
    for (int32_t t = 0; t < 6; ++t) {
        if (findControlOfType(switches[t], tabs[t].switchId))
            listenTo(switches[t]);
        else
            traceMissing(tabs[t].switchId, "Switch");
    }
    deleteControl(unusedSwitchId);
}

bool StackSelectorSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)data;
    if (eventId != ZGL::ControlEvent::changed || instrument == nullptr) return false;
    // The tab is found by control id alone, whatever the switch's new value: 131 selects page 2,
    // and an id outside the table changes nothing.
    for (const Tab& tab : tabs)
        if (static_cast<uint32_t>(tab.switchId) == controlId) instrument->setSelectedModulationPage(tab.page);
    return false;
}

void StackSelectorSubform::refresh(uint32_t flags) {
    if ((flags & refreshModulationPage) == 0 || instrument == nullptr) return;
    // All six are written each time, so the previous tab is released as the new one is pressed;
    // page 4 presses the first switch, page 7 none.
    for (int32_t t = 0; t < 6; ++t)
        if (switches[t] != nullptr)
            switches[t]->setValue(tabs[t].page == instrument->modulationPage() ? 1 : 0);
}

} // namespace OV::HALVION
