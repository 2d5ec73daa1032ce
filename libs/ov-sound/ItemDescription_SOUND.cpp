// Formatting and looking up description values.
#include "ov-sound/ItemDescription_SOUND.h"

#include "gp/StringUtilities_GP.h"
#include "gp/TextConversion_GP.h"

#include <fmt/format.h>

namespace OV::SOUND {

// Turns each typed value into text and appends it as a pair, so the order of the add calls is the
// order in which the fields are shown. Lookups scan the same list from the front and convert back
// from text. Adding never replaces an earlier pair, and a null text is stored as an empty one.
void ItemDescription::add(std::string_view key, const char* value) {
    pairs.emplace_back(std::string(key), value != nullptr ? std::string(value) : std::string());
}

void ItemDescription::add(std::string_view key, const std::string& value) {
    pairs.emplace_back(std::string(key), value);
}

void ItemDescription::add(std::string_view key, uint32_t value) {
    pairs.emplace_back(std::string(key), fmt::format("{}", value));
}

void ItemDescription::add(std::string_view key, int32_t value) {
    pairs.emplace_back(std::string(key), fmt::format("{}", value));
}

void ItemDescription::add(std::string_view key, uint64_t value) {
    pairs.emplace_back(std::string(key), fmt::format("{}", value));
}

void ItemDescription::add(std::string_view key, float value) {
    pairs.emplace_back(std::string(key), fmt::format("{}", value));
}

void ItemDescription::add(std::string_view key, bool value) {
    pairs.emplace_back(std::string(key), fmt::format("{}", value));
}

void ItemDescription::add(std::string_view key, const GP::Version& value, int components) {
    pairs.emplace_back(std::string(key), GP::toAsciiString(value.toText(components)));
}

bool ItemDescription::getString(std::string_view key, std::string& out) const {
    // The scan stops at the first match, so a later pair with the same key is reachable only
    // through the full list.
    for (const Pair& pair : pairs) {
        if (pair.first == key) {
            out = pair.second;
            return true;
        }
    }
    return false;
}

bool ItemDescription::getUInt(std::string_view key, uint32_t& out) const {
    std::string text;
    if (!getString(key, text)) return false;
    unsigned value = 0;
    // SIZE_MAX means no number was found. A key with the text "abc" still answers true and leaves
    // `out` alone, so callers should give it a default beforehand.
    if (GP::parseUInt(text, value, 0) != SIZE_MAX) out = value;
    return true;
}

} // namespace OV::SOUND
