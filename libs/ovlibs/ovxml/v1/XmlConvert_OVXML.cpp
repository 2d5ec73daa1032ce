// Text and number conversions for element texts and attribute values.
#include "ovxml/v1/XmlConvert_OVXML.h"

#include <cstdio>
#include <locale>
#include <sstream>

#include "gp/TextConversion_GP.h"

namespace OV::OVXML {
namespace {

template <class T> T extract(const std::string& text) {
    T value{};
    if (!GP::isPureAscii(text)) return value;
    std::istringstream in(text);
    // Stored texts use the C notation whatever the user's locale says.
    in.imbue(std::locale::classic());
    in >> value;
    return value;
}

} // namespace

int32_t textToInt(const std::string& text) {
    return extract<int32_t>(text);
}

float textToFloat(const std::string& text) {
    return extract<float>(text);
}

void formatInt(std::string& out, int32_t value) {
    out = std::to_string(value);
}

std::string formatFloat(float value) {
    const int n = std::snprintf(nullptr, 0, "%f", static_cast<double>(value));
    if (n <= 0) return {};
    std::string text(static_cast<size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, "%f", static_cast<double>(value));
    return text;
}

void formatFloatInto(std::string& out, float value) {
    out = formatFloat(value);
}

} // namespace OV::OVXML
