// Shared helpers of the storage, stream and compressed-document tests.
#pragma once

#include "gp/IStorage_GP.h"
#include "gp/MemoryStorage_GP.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace OvGpStorageTests {

// A folder of its own for each test, under $OV_TEST_TMP when set; removed on destruction.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        const char* root = std::getenv("OV_TEST_TMP");
        std::filesystem::path base = root != nullptr && *root != 0 ? root : "/tmp";
        path = base / ("ov_gp_storage_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    std::filesystem::path path;
};

inline std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// The bytes of a memory storage up to its current position.
inline std::vector<uint8_t> writtenBytes(const OV::GP::MemoryStorage& storage) {
    return {storage.data(), storage.data() + storage.getPosition()};
}

} // namespace OvGpStorageTests
