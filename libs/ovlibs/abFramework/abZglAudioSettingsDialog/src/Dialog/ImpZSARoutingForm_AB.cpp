// The "Routing" page: listening to the host while open.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSARoutingForm_AB.h"

#include "abFramework/host/InterfaceZSA_AB.h"

namespace OV::AB {

ImpZSARoutingForm::ImpZSARoutingForm(InterfaceZSA* host, bool showsInputs)
    : host(host), showsInputs(showsInputs) {}

ImpZSARoutingForm::~ImpZSARoutingForm() {
    close();
}

bool ImpZSARoutingForm::onEvent(uint32_t id, UIA::EventData* data) {
    return Form::onEvent(id, data);
}

void ImpZSARoutingForm::open() {
    const bool wasOpen = isOpen;
    Form::open();
    if (wasOpen) return;
    if (host != nullptr && !listening) {
        host->addDeviceListener(this);
        listening = true;
    }
}

void ImpZSARoutingForm::close() {
    if (listening) {
        host->removeDeviceListener(this);
        listening = false;
    }
    if (isOpen) Form::close();
}

bool ImpZSARoutingForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)controlId;
    (void)eventId;
    (void)data;
    return false;
}

} // namespace OV::AB
