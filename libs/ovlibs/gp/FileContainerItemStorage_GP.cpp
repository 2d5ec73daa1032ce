// Item storages: a container storage opened on a subpath, windowed to the selected item.
#include "gp/FileContainerItemStorage_GP.h"

#include <limits>

namespace OV::GP {

FileContainerItemStorage::~FileContainerItemStorage() {
    close();
}

void FileContainerItemStorage::close() {
    // The window does not own the container: it is released here, after the window.
    RangeLimitingStorage::close();
    container.reset();
    lockModeGiven = false;
}

bool FileContainerItemStorage::open(const std::filesystem::path& path, const std::string& subpath,
                                    int32_t mode, int32_t lockMode) {
    close();
    auto opened = std::make_unique<FileContainerStorage>();
    opened->setLockMode(lockMode);
    if (!opened->open(path, subpath, mode, 0, std::numeric_limits<int64_t>::max())) return false;
    const FileContainerParser::ItemDescription* item = opened->selectedItem();
    if (item == nullptr || item->size == 0) return false;
    if (item->offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
    const uint64_t offset = item->offset;
    const uint64_t length = item->size;
    opened->seek64(static_cast<int64_t>(offset), FromStart);
    if (!opened->isUsable()) return false;
    if (!RangeLimitingStorage::open(offset, length, opened.get(), false)) return false;
    container = std::move(opened);
    lockModeGiven = lockMode != 0;
    return true;
}

} // namespace OV::GP
