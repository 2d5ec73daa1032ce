// The velocity-curve descriptor.
#include "importer/descriptors/VelocityCurveTypeVariableProperties_V2IMPORT.h"

#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"

namespace OV::V2IMPORT::DESC::DETAIL {

// Ties the enumeration base to a generated table; the base constructor reads range, default and
// steps from it, so valueTable() is static and needs no finished object.
VelocityCurveTypeVariableProperties::VelocityCurveTypeVariableProperties()
    : RegisteredIntTypeVariableProperties<MEDIA::MidiModifier::eCurveType>(valueTable()) {
    names[4] = "VCrv";
    names[6] = "VelCrv";
    names[14] = "Velocity Curve";
}

const RegisteredIntType<int>* VelocityCurveTypeVariableProperties::valueTable() {
    // Static because the base keeps only the pointer and reads it on later conversions.
    static const TABLES::MIDI_ModifierModuleBase::VelocityCurveType table;
    return &table;
}

} // namespace OV::V2IMPORT::DESC::DETAIL
