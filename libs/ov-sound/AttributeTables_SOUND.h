// The built-in attribute tables of sound information (instrument and effect: their Types, the
// SubTypes of each Type, all SubTypes together, and the modes) with their lookups, and the text
// encoding that lets a flat attribute or property key carry a marker: a backslash inside an encoded
// name is doubled. The tables are built once, on the first lookup from any thread, and only read
// afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace OV::SOUND {

// The table a device kind selects: the instrument table with bit 0 set, else the effect table with
// bit 1 set, else none (every lookup answers false).
bool isKnownType(uint32_t deviceKind, std::string_view text);
bool isKnownSubType(uint32_t deviceKind, std::string_view text);
bool isKnownMode(uint32_t deviceKind, std::string_view text);
// The first Type, in byte order, whose SubTypes hold the SubType (instrument table first when bit 0
// is set, then the effect table when bit 1 is set).
bool findParentType(uint32_t deviceKind, std::string_view subType, std::string& type);

// The prefix, then the text with every backslash doubled.
std::string escapeAttributeText(std::string_view prefix, std::string_view text);
// Copies from `position` up to the end, a NUL, or a backslash that is not doubled (a doubled one
// gives one backslash); `position` is left on the character that stopped it.
void readAttributeToken(std::string_view text, size_t& position, std::string& token);
// The sampler item kind that a text beginning "Brellin" names: 5 Multi, 6 Bank, 7 Instrument,
// 8 Group, 9 Preset, searched in that order after the first seven bytes.
bool parseSamplerItemType(std::string_view text, int32_t& kind);
// The name of a sampler item kind 5 to 9; null for any other.
const char* samplerItemTypeName(int32_t kind);

} // namespace OV::SOUND
