// The settings dialog's "Routing" page: the instrument's channels of one direction and the device channels
// they go to. A device-change listener of the host while open. Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>

namespace OV::AB {

class InterfaceZSA;

class ImpZSARoutingForm : public ZGL::Form, public ZGL::ControlListener {
public:
    // The page starts on the output direction unless told otherwise.
    explicit ImpZSARoutingForm(InterfaceZSA* host, bool showsInputs = false);
    ~ImpZSARoutingForm() override;

    bool onEvent(uint32_t id, UIA::EventData* data) override;
    void open() override;
    void close() override;
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    InterfaceZSA* host;
    bool showsInputs;
    bool listening = false;
};

} // namespace OV::AB
