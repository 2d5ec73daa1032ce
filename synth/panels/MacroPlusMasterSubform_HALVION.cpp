// The macro knobs and the master section.
#include "synth/panels/MacroPlusMasterSubform_HALVION.h"

namespace OV::HALVION {

void MacroPlusMasterSubform::setUp() {
    master = findChildPanel<FormBase>(masterControlId, "MasterSubform");
    macros = findChildPanel<FormBase>(macrosControlId, "MacroControlWideSubform");
    setInstrument(instrument);
}

void MacroPlusMasterSubform::setInstrument(HalvionInstrument* value) {
    instrument = value;
    for (FormBase* child : {master, macros})
        if (child != nullptr) child->setInstrument(value);
}

void MacroPlusMasterSubform::refresh(uint32_t flags) {
    for (FormBase* child : {master, macros})
        if (child != nullptr) child->refresh(flags);
}

} // namespace OV::HALVION
