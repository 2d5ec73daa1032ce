// The registry lock and the value encodings shared by the settings store and the registry keys: numbers as
// 4-byte little-endian REG_DWORD, text as NUL-terminated UTF-16LE REG_SZ.
#pragma once

#include "platform/registry/RegistryStore.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace OV::GP::DETAIL {

// Serialises every settings-store function and every registry-key operation of the process. Recursive, as
// the skip-if-equal writes read under it again.
std::recursive_mutex& registryLock();

std::vector<uint8_t> encodeDword(uint32_t value);
// REG_SZ data of a UTF-8 text: its UTF-16LE units and a terminating NUL unit.
std::vector<uint8_t> encodeString(const std::string& text);

// The settings store's number read: any value whose data fits in 4 bytes, little-endian, missing bytes zero;
// the type is not looked at.
bool decodeShortNumber(const OV::PLATFORM::RegistryValue& value, uint32_t& out);
// The registry keys' number read: REG_DWORD of exactly 4 bytes.
bool decodeDword(const OV::PLATFORM::RegistryValue& value, uint32_t& out);
// REG_SZ, REG_EXPAND_SZ (not expanded) or REG_MULTI_SZ (its first string): the UTF-16LE text up to the first
// NUL unit or the end of the data, as UTF-8.
bool decodeString(const OV::PLATFORM::RegistryValue& value, std::string& out);

} // namespace OV::GP::DETAIL
