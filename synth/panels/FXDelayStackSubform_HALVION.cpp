// The master section's fourth knob position.
#include "synth/panels/FXDelayStackSubform_HALVION.h"

namespace OV::HALVION {

// The body runs while both pages are still alive, as members are destroyed after it. Inside a
// destructor the call can't reach an override in a derived class, and the qualified name says so.
FXDelayStackSubform::~FXDelayStackSubform() {
    FXDelayStackSubform::close();
}

bool FXDelayStackSubform::loadFromResource(int32_t id) {
    return Form::loadFromResource(id);
}

bool FXDelayStackSubform::readFromResource(GP::Stream& stream) {
    return Form::readFromResource(stream);
}

void FXDelayStackSubform::open() {
    // Read before the base call, which may change isOpen. A second open on an open stack then
    // skips loading the pages and adding them again.
    const bool wasOpen = isOpen;
    StackedForm::open();
    if (wasOpen) return;
    knobPage.setResourceManager(resourceManager);
    if (loadAndAddFormBelow(&knobPage, knobPageFormId, true)) knobPage.open();
    delayPage.setResourceManager(resourceManager);
    if (loadAndAddFormBelow(&delayPage, delayPageFormId, false)) delayPage.open();
    // An instrument set while the stack was closed is handed on again, now that the pages are
    // loaded.
    setInstrument(instrument);
}

void FXDelayStackSubform::close() {
    StackedForm::close();
    knobPage.close();
    delayPage.close();
}

void FXDelayStackSubform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    knobPage.setInstrument(value);
    delayPage.setInstrument(value);
}

void FXDelayStackSubform::refreshShownPage(uint32_t flags) {
    if (showsDelayPage())
        delayPage.refresh(flags);
    else
        knobPage.refresh(flags);
}

} // namespace OV::HALVION
