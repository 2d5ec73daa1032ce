// The macro knobs and the master section.
#include "synth/panels/MacroPlusMasterSubform_HALVION.h"

namespace OV::HALVION {

void MacroPlusMasterSubform::setUp() {
    master = findChildPanel<FormBase>(masterControlId, "MasterSubform");
    macros = findChildPanel<FormBase>(macrosControlId, "MacroControlWideSubform");
    setInstrument(instrument);
}

} // namespace OV::HALVION
