// Value texts that single descriptor classes use in place of their family's: the chorus rate as a
// note fraction, the mixer fader positions as decibels, the pattern-delay units. Any thread.
#pragma once

#include "importer/framework/VariableInfo_V2IMPORT.h"

#include <cstdint>
#include <string>

namespace OV::V2IMPORT::DESC {

// The note length whose repetition rate is rate Hz at the pitch table's tempo: "1/8", "2/1",
// "1/16." (dotted), "1/4T" (triplet). False for rates that are not positive numbers.
bool rateFractionText(float rate, std::string& text);
// The gain of a fader position x (2.37 x^5 + 0.7923 x^2) in decibels through the info's format;
// "-inf" when the gain is not above 0.
bool volumeFaderText(const PUBLIC::VariableInfo<float>& info, float position, std::string& text);
// "1/64" .. "1/8" for 0..6; false above.
bool patternDelayUnitText(std::uint32_t unit, std::string& text);

} // namespace OV::V2IMPORT::DESC
