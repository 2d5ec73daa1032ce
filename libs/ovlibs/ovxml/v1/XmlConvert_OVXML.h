// Text and number conversions for element texts and attribute values.
#pragma once

#include <cstdint>
#include <string>

namespace OV::OVXML {

// Leading number of a 7-bit ASCII text as a stream extraction reads it;
// 0 for an empty text, a text with a byte outside 1..127, or no number.
int32_t textToInt(const std::string& text);
float textToFloat(const std::string& text);

void formatInt(std::string& out, int32_t value);
// "%f": six decimals.
std::string formatFloat(float value);
void formatFloatInto(std::string& out, float value);

} // namespace OV::OVXML
