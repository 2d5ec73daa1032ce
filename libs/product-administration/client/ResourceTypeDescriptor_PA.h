// How a type of content resource is announced to the engine's resource manager. The manager refuses an empty
// name, a file type without extensions and any other storage type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OV::PA {

struct ResourceTypeDescriptor {
    enum : int32_t {
        StorageFiles = 0,
        StorageDatabase = 1,
        StorageDistributionDatabase = 2,
    };

    ResourceTypeDescriptor(int32_t storageType, std::string name)
        : storageType(storageType), name(std::move(name)) {}
    ResourceTypeDescriptor(int32_t storageType, std::string name, std::vector<std::string> extensions)
        : storageType(storageType), name(std::move(name)), extensions(std::move(extensions)) {}

    int32_t storageType = StorageFiles;
    std::string name;
    // File extensions of a file resource; empty for the other storage types.
    std::vector<std::string> extensions;
};

} // namespace OV::PA
