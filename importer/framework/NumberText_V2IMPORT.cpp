// Number texts of the descriptors over classic-locale string streams.
#include "importer/framework/NumberText_V2IMPORT.h"

#include "gp/TextConversion_GP.h"

#include <locale>
#include <sstream>

namespace OV::V2IMPORT::DESC {

namespace {

// Converts text to float, integer and bool values and back through two templates, one per
// direction. The named functions only fix the type, except that the unsigned parser first turns
// away negative text. Nothing is kept between calls, and success goes to an optional flag.
template <class T> void parseNumber(const std::string& text, T& value, bool* ok) {
    value = T{};
    bool good = false;
    if (GP::isPureAscii(text)) {
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        T read{};
        stream >> read;
        if (!stream.fail()) {
            // Copied only on success: an overflowing number or "2" read as bool leaves value at
            // zero or false, not at what the stream stored.
            value = read;
            stream >> std::ws;
            // Asks eof(), not fail(), because reading "12" already reaches the end and skipping
            // blanks there may set the fail bit. "12 x" gives 12 with ok false.
            good = stream.eof();
        }
    }
    if (ok) *ok = good;
}

template <class T> void formatNumber(T value, std::string& text, bool* ok) {
    text.clear();
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    const bool good = !stream.fail();
    if (good) text = stream.str();
    if (ok) *ok = good;
}

} // namespace

void parseFloat(const std::string& text, float& value, bool* ok) {
    parseNumber(text, value, ok);
}

void parseIntText(const std::string& text, std::int32_t& value, bool* ok) {
    parseNumber(text, value, ok);
}

void parseUnsignedText(const std::string& text, std::uint32_t& value, bool* ok) {
    // A stream reads "-1" as 4294967295; a negative text is no unsigned number.
    const auto first = text.find_first_not_of(" \t\n\v\f\r");
    // Also refuses "-0".
    if (first != std::string::npos && text[first] == '-') {
        value = 0;
        if (ok) *ok = false;
        return;
    }
    parseNumber(text, value, ok);
}

void parseBoolText(const std::string& text, bool& value, bool* ok) {
    parseNumber(text, value, ok);
}

void formatInt(std::int32_t value, std::string& text, bool* ok) {
    formatNumber(value, text, ok);
}

void formatFloat(float value, std::string& text, bool* ok) {
    formatNumber(value, text, ok);
}

void formatBool(bool value, std::string& text, bool* ok) {
    formatNumber(value, text, ok);
}

} // namespace OV::V2IMPORT::DESC
