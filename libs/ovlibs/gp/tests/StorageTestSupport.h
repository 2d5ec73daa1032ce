// Shared helpers of the storage, stream and compressed-document tests.
#pragma once

#include "gp/IStorage_GP.h"
#include "gp/MemoryStorage_GP.h"
#include "testing/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OvGpStorageTests {

using OV::TESTING::TempFolder;

inline std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The bytes of a memory storage up to its current position.
inline std::vector<uint8_t> writtenBytes(const OV::GP::MemoryStorage& storage) {
    return {storage.data(), storage.data() + storage.getPosition()};
}

} // namespace OvGpStorageTests
