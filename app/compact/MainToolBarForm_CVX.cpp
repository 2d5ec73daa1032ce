// The compact view's tool bar.
#include "app/compact/MainToolBarForm_CVX.h"

#include "app/compact/MasterVolumeForm_CVX.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace CVX {

void MainToolBarForm::open() {
    // Read before the base call, because afterwards isOpen could no longer tell a first open from
    // a repeated one.
    const bool wasOpen = isOpen;
    Form::open();
    if (wasOpen) return;
    findControlOfType(subFormControl, masterVolumeControlId);
    if (OV::ZGL::Control* area = findControl(clickAreaId)) {
        area->addListener(this);
        // Every click notifies, whatever the switch's value.
        if (auto* sw = dynamic_cast<OV::ZGL::SwitchControl*>(area))
            sw->setMode(OV::ZGL::SwitchControl::ClickOnRelease);
    }
}

bool MainToolBarForm::onControlEvent(uint32_t controlId, uint32_t eventId, OV::ZGL::ControlEventData* data) {
    if (eventId != OV::ZGL::ControlEvent::changed || controlId != clickAreaId) return false;
    if (clickCallback) clickCallback(controlId, eventId, data);
    return true;
}

// Asks the control again on each call and keeps no pointer, so the answer follows whatever form
// the control holds now. The cast is dynamic because the control names its form's class as a
// string, and that may be another class.
MasterVolumeForm* MainToolBarForm::masterVolumeForm() const {
    return subFormControl != nullptr ? dynamic_cast<MasterVolumeForm*>(subFormControl->embeddedForm())
                                     : nullptr;
}

} // namespace CVX
