// One item of a container file opened as a storage of its own: a window over the container's
// joined parts that spans exactly the item's bytes. The item storage owns its container storage;
// a FileStream may own the item storage. One thread at a time.
#pragma once

#include "gp/FileContainerStorage_GP.h"
#include "gp/RangeLimitingStorage_GP.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace OV::GP {

class FileContainerItemStorage : public RangeLimitingStorage {
public:
    FileContainerItemStorage() = default;
    ~FileContainerItemStorage() override;

    // Opens the container at path and windows the item the subpath selects. Fails when the subpath
    // names no item or the item is empty; the storage is then closed.
    bool open(const std::filesystem::path& path, const std::string& subpath, int32_t mode, int32_t lockMode);
    void close();

    FileContainerStorage* getContainer() const { return container.get(); }
    bool hasLockMode() const { return lockModeGiven; }

private:
    std::unique_ptr<FileContainerStorage> container;
    bool lockModeGiven = false;
};

} // namespace OV::GP
