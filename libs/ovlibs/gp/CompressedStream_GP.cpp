// Compressed document streams.
#include "gp/CompressedStream_GP.h"

namespace OV::GP {

// The document works directly on the source's storage, and ending a written one still puts its
// last chunk header there, so the source must outlive the document.
bool CompressedStream::create(Stream& source, std::string_view typeName, uint32_t version) {
    const bool created = compressedStorage.create(this, typeName, version, source.storage);
    setByteOrder(compressedStorage.getByteOrder());
    return created;
}

bool CompressedFileStream::create(const std::filesystem::path& path, int32_t fileMode,
                                  std::string_view typeName, uint32_t version) {
    // Must come before the reopen: completing an open chunk still writes to the previous file.
    compressedStorage.endDocument();
    if (!fileStorage.open(path, fileMode, FileStorage::NoLock)) return false;
    const bool created = compressedStorage.create(this, typeName, version, &fileStorage);
    // Runs even when create fails, so stream and storage agree on byte order.
    setByteOrder(compressedStorage.getByteOrder());
    return created;
}

bool CompressedFileStream::openRegularFile(const std::filesystem::path& path, std::string_view typeName,
                                           uint32_t version) {
    compressedStorage.endDocument();
    // On failure the previous document has already ended.
    if (!fileStorage.openRegularFile(path)) return false;
    const bool created = compressedStorage.create(this, typeName, version, &fileStorage);
    setByteOrder(compressedStorage.getByteOrder());
    return created;
}

} // namespace OV::GP
