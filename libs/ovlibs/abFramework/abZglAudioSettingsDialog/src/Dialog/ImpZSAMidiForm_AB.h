// The settings dialog's "MIDI" page: the host's MIDI ports of one direction, switched on and off. A
// device-change listener of the host while open. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>

namespace OV::AB {

class InterfaceZSA;

class ImpZSAMidiForm : public ZGL::Form, public ZGL::ControlListener {
public:
    // Option flags of the dialog that concern this page: its Inputs and Outputs switches disabled.
    static constexpr int32_t inputsDisabled = 2;
    static constexpr int32_t outputsDisabled = 4;
    static constexpr int32_t inputsSwitchId = 116;
    static constexpr int32_t outputsSwitchId = 117;
    static constexpr uint32_t disabledFontId = 5004;

    // The page starts on the input direction unless told otherwise.
    ImpZSAMidiForm(InterfaceZSA* host, int32_t flags, bool showsInputs = true);
    ~ImpZSAMidiForm() override;

    bool onEvent(uint32_t id, UIA::EventData* data) override;
    void open() override;
    void close() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    InterfaceZSA* host;
    int32_t flags;
    bool showsInputs;
    bool listening = false;
};

} // namespace OV::AB
