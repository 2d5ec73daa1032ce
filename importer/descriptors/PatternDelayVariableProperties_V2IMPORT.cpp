// Reading the pattern delay's whole units from either stream version.
#include "importer/descriptors/PatternDelayVariableProperties_V2IMPORT.h"

#include <cmath>

namespace OV::V2IMPORT::DESC::DETAIL {

bool readWholeUnits(const PUBLIC::VariableInfo<std::uint32_t>& info, std::uint32_t& value, GP::Stream& stream,
                    std::int32_t storedVersion) {
    if (storedVersion > 1) {
        value = stream.readUInt32();
        return true;
    }
    const float stored = stream.readFloat();
    // A broken document's NaN or infinity says nothing about the units: the default stands.
    if (!std::isfinite(stored)) {
        value = info.defaultValue;
        return true;
    }
    value = roundedInRange<std::uint32_t>(stored, info.min, info.max, info.defaultValue);
    return true;
}

} // namespace OV::V2IMPORT::DESC::DETAIL
