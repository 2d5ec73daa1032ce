// The "Audio" page: listening to the host while open.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSASoundCardForm_AB.h"

#include "abFramework/host/InterfaceZSA_AB.h"

namespace OV::AB {

ImpZSASoundCardForm::ImpZSASoundCardForm(InterfaceZSA* host) : host(host) {}

ImpZSASoundCardForm::~ImpZSASoundCardForm() {
    close();
}

bool ImpZSASoundCardForm::onEvent(uint32_t id, UIA::EventData* data) {
    return Form::onEvent(id, data);
}

void ImpZSASoundCardForm::open() {
    const bool wasOpen = isOpen;
    Form::open();
    if (wasOpen) return;
    if (host != nullptr && !listening) {
        host->addDeviceListener(this);
        listening = true;
    }
}

void ImpZSASoundCardForm::close() {
    if (listening) {
        host->removeDeviceListener(this);
        listening = false;
    }
    if (isOpen) Form::close();
}

bool ImpZSASoundCardForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)controlId;
    (void)eventId;
    (void)data;
    return false;
}

} // namespace OV::AB
