// A panel that only frames one child panel in a sub-form control: the child gets the instrument (while the
// form is open) and the refresh flags unchanged; events go to the default listener. Main thread.
#pragma once

#include "synth/panels/FormBase_HALVION.h"

#include <cstdint>

namespace OV::HALVION {

class SingleChildForm : public FormBase {
public:
    SingleChildForm(int32_t childControlId, const char* childClassName)
        : childControlId(childControlId), childClassName(childClassName) {}

    // The child is a kept panel; it is handed the instrument only while the form is open.
    void setInstrument(HalvionInstrument* value) override {
        if (isOpen)
            FormBase::setInstrument(value);
        else
            instrument = value;
    }

    const int32_t childControlId;
    const char* const childClassName;
    FormBase* child = nullptr;

protected:
    void setUp() override {
        child = findChildPanel<FormBase>(childControlId, childClassName);
        FormBase::setInstrument(instrument);
    }
};

} // namespace OV::HALVION
