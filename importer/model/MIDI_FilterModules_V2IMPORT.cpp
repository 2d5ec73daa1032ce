// The filter's and the modifier's variable lists (resources/importer/registrations).
#include "importer/model/MIDI_FilterModules_V2IMPORT.h"

#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// Each variable list comes from the generated registrations, and the flag picks the owner that
// receives it: the parameter owner when true, the property owner when false.
void MIDI_FilterModuleBase::addVariables(bool asParameters) {
    if (asParameters)
        REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
    else
        REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

// The static type of *this selects the modifier's registration, though the body matches the
// filter's.
void MIDI_ModifierModuleBase::addVariables(bool asParameters) {
    if (asParameters)
        REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
    else
        REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

} // namespace OV::V2IMPORT::DESC
