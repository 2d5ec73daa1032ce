// The bases of the synthesizer's panels: the instrument getter that a panel is handed the instrument
// through, the listener base that a panel's controls report to, and FormBase, the form that joins both.
// Main thread.
#pragma once

#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstdint>

namespace OV::HALVION {

class HalvionInstrument;

class HalvionInstrumentGetter {
public:
    virtual ~HalvionInstrumentGetter() = default;
    // Stores the instrument (not owned; it outlives every panel). Container panels also pass it on.
    virtual void setInstrument(HalvionInstrument* value) { instrument = value; }
    HalvionInstrument* getInstrument() const { return instrument; }

protected:
    HalvionInstrument* instrument = nullptr;
};

class ControlListenerBase : public ZGL::ControlListener, public HalvionInstrumentGetter {
public:
    // Without a panel of its own to serve nothing is handled.
    bool onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) override;

    // The form whose controls the listener looks up by id (a FormBase serves itself).
    ZGL::Form* servedForm = nullptr;
};

class FormBase : public ZGL::Form, public ControlListenerBase {
public:
    FormBase() { servedForm = this; }
    // Brings the controls up to date with what the set refresh bits name, and passes them to child panels.
    virtual void refresh(uint32_t flags) = 0;
};

} // namespace OV::HALVION
