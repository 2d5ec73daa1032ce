// The stacked centre area.
#include "synth/panels/StackSubform_HALVION.h"

namespace OV::HALVION {

// Maps page numbers to panels held by value and opens, loads and closes them together with the
// stack. The enum order drives both loops and must match pageFormIds, since one index picks the
// panel and its form id. Destruction closes the pages while the members still exist.
StackSubform::~StackSubform() {
    StackSubform::close();
}

ZGL::Form& StackSubform::page(Page p) {
    switch (p) {
    case global:
        return globalPage;
    case routing:
        return flowPage;
    case keyTracking:
        return keyTrackingPage;
    case pitch:
        return pitchPage;
    case voicing:
        return voicePage;
    case envelope:
        return envelopePage;
    case stepper:
        return stepperPage;
    case performer:
        return performerPage;
    default:
        return lfoPage;
    }
}

bool StackSubform::loadFromResource(int32_t id) {
    return Form::loadFromResource(id);
}

bool StackSubform::readFromResource(GP::Stream& stream) {
    return Form::readFromResource(stream);
}

void StackSubform::open() {
    // Read before the base call, which may change isOpen, so that a second open does not add the
    // pages again.
    const bool wasOpen = isOpen;
    StackedForm::open();
    if (wasOpen) return;
    for (int32_t p = 0; p < pageCount; ++p) {
        ZGL::Form& member = page(static_cast<Page>(p));
        member.setResourceManager(resourceManager);
        if (loadAndAddFormBelow(&member, pageFormIds[p], p == firstShownPage)) member.open();
    }
}

void StackSubform::close() {
    StackedForm::close();
    for (int32_t p = 0; p < pageCount; ++p)
        page(static_cast<Page>(p)).close();
}

} // namespace OV::HALVION
