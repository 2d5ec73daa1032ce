// The settings dialog's "Audio" page: driver, device, sample rate and buffer size of the host's current
// device. A device-change listener of the host while open. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>

namespace OV::AB {

class InterfaceZSA;

class ImpZSASoundCardForm : public ZGL::Form, public ZGL::ControlListener {
public:
    explicit ImpZSASoundCardForm(InterfaceZSA* host);
    ~ImpZSASoundCardForm() override;

    bool onEvent(uint32_t id, UIA::EventData* data) override;
    void open() override;
    void close() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    InterfaceZSA* host;
    bool listening = false;
};

} // namespace OV::AB
