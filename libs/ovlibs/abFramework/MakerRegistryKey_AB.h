// The maker's registry key: every program of the maker keeps its settings below "Software\Orvalis\".
// Safe on any thread but the audio thread (the registry store takes its lock).
#pragma once

#include "gp/RegistryKey_GP.h"

#include <cstdint>
#include <string>

namespace OV::AB {

// The maker's root below which each program's sub-key lies.
inline constexpr const char* makerRegistryRoot = "Software\\Orvalis\\";

// Opens makerRegistryRoot + subKey into key with the registry key's open flags: 8 the current user's
// hive, 16 the machine's; 1 read, 2 read and write, 4 full access (creating the key when missing). So 9
// opens the user key for reading. False when the key cannot be opened.
bool openMakerRegistryKey(GP::RegistryKey& key, const std::string& subKey, int32_t flags);

} // namespace OV::AB
