// The shared special-value texts, built on first use.
#include "importer/descriptors/SpecialValueNames_V2IMPORT.h"

#include "importer/descriptors/SharedInstance_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

const IndexSelectingSpecialNames& IndexSelectingSpecialNames::instance() {
    return sharedInstance<IndexSelectingSpecialNames>();
}
const TrackStateTexts& TrackStateTexts::instance() {
    return sharedInstance<TrackStateTexts>();
}

} // namespace OV::V2IMPORT::DESC
