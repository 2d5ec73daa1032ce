// The MIDI modifier's velocity curve: an enumeration over the media library's curve types, whose
// names come from the generated value table. Built once, on first use, on the owner thread.
#pragma once

#include "importer/descriptors/IntFamilies_V2IMPORT.h"
#include "media/MidiFilter_MEDIA.h"

namespace OV::V2IMPORT::DESC::DETAIL {

class VelocityCurveTypeVariableProperties
    : public RegisteredIntTypeVariableProperties<MEDIA::MidiModifier::eCurveType> {
public:
    VelocityCurveTypeVariableProperties();

private:
    static const RegisteredIntType<int>* valueTable();
};

} // namespace OV::V2IMPORT::DESC::DETAIL
