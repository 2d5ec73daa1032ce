// The pattern delay's whole-unit descriptors: the common delay unit ("1/64" .. "1/8") and the
// base of its four tap delays (0..16 units). Both are stored as unsigned numbers since stream
// version 2; older documents stored them as floats. Conversions on any thread.
#pragma once

#include "importer/descriptors/IntFamilies_V2IMPORT.h"
#include "importer/parameters/SpecialValueTexts_V2IMPORT.h"

#include <cstdint>

namespace OV::V2IMPORT::DESC::DETAIL {

// Up to version 1 a float, taken to the nearest whole number (halves to the even one) within the
// descriptor's range, NaN and infinities as the default; later an unsigned 32-bit number.
bool readWholeUnits(const PUBLIC::VariableInfo<std::uint32_t>& info, std::uint32_t& value, GP::Stream& stream,
                    std::int32_t storedVersion);

class PatternDelayDelayXVariableProperties : public IntTypeVariableProperties<std::uint32_t, 0, 16, 0> {
public:
    std::int32_t streamVersion() const override { return 2; }
    bool readValue(std::uint32_t& value, GP::Stream& stream, std::int32_t storedVersion) const override {
        return readWholeUnits(*this, value, stream, storedVersion);
    }
};

} // namespace OV::V2IMPORT::DESC::DETAIL

namespace OV::V2IMPORT::DESC {

class PatternDelayDelayUnitVariableProperties : public IntTypeVariableProperties<std::uint32_t, 0, 6, 0> {
public:
    PatternDelayDelayUnitVariableProperties() {
        names[4] = "Unit";
        names[10] = "Delay Unit";
        format = "%.0f";
    }

    bool valueToString(std::uint32_t value, std::string& text) const override {
        return patternDelayUnitText(value, text);
    }
    std::int32_t streamVersion() const override { return 2; }
    bool readValue(std::uint32_t& value, GP::Stream& stream, std::int32_t storedVersion) const override {
        return DETAIL::readWholeUnits(*this, value, stream, storedVersion);
    }
};

} // namespace OV::V2IMPORT::DESC
