// The "MIDI" page: the direction switches the dialog's flags disable, and listening to the host while open.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSAMidiForm_AB.h"

#include "abFramework/host/InterfaceZSA_AB.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::AB {

ImpZSAMidiForm::ImpZSAMidiForm(InterfaceZSA* host, int32_t flags, bool showsInputs)
    : host(host), flags(flags), showsInputs(showsInputs) {}

ImpZSAMidiForm::~ImpZSAMidiForm() {
    close();
}

bool ImpZSAMidiForm::onEvent(uint32_t id, UIA::EventData* data) {
    return Form::onEvent(id, data);
}

void ImpZSAMidiForm::open() {
    const bool wasOpen = isOpen;
    Form::open();
    if (wasOpen) return;
    for (const auto& [flag, id] : {std::pair{inputsDisabled, inputsSwitchId}, {outputsDisabled, outputsSwitchId}}) {
        ZGL::SwitchControl* direction = nullptr;
        if ((flags & flag) == 0 || !findControlOfType(direction, id)) continue;
        direction->setEnabled(false);
        direction->setFontId(disabledFontId);
    }
    if (host != nullptr && !listening) {
        host->addDeviceListener(this);
        listening = true;
    }
}

void ImpZSAMidiForm::close() {
    if (listening) {
        host->removeDeviceListener(this);
        listening = false;
    }
    if (isOpen) Form::close();
}

bool ImpZSAMidiForm::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    (void)controlId;
    (void)eventId;
    (void)data;
    return false;
}

} // namespace OV::AB
