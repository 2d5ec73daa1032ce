// Streams over a compressed document: the plain one writes or reads a document on another
// stream's storage; the file and memory ones carry the target storage themselves. Destroying any
// of them ends the document, writing the last chunk header.
#pragma once

#include "gp/CompressedStorage_GP.h"
#include "gp/FileStream_GP.h"
#include "gp/MemoryStream_GP.h"
#include "gp/Stream_GP.h"

#include <filesystem>
#include <string_view>

namespace OV::GP {

class CompressedStream : public Stream {
public:
    CompressedStream() : Stream(&compressedStorage) {}
    ~CompressedStream() override = default;

    // A document on the source stream's storage: started when that storage is open for writing,
    // opened (and this stream set to the document's byte order) when it is open for reading.
    bool create(Stream& source, std::string_view typeName, uint32_t version);

    CompressedStorage compressedStorage;

protected:
    void finishStorage() { compressedStorage.endDocument(); }
};

class CompressedFileStream : public FileStreamBase<CompressedStream> {
public:
    // Opens the file (mode 1 read, 2 write) without a lock and the document on it.
    bool create(const std::filesystem::path& path, int32_t fileMode, std::string_view typeName,
                uint32_t version);
    // Reads the document from a regular file only (`FileStorage::openRegularFile`).
    bool openRegularFile(const std::filesystem::path& path, std::string_view typeName, uint32_t version);
};

// The caller opens `memoryStorage` and creates the document on it through `compressedStorage`.
class CompressedMemoryStream : public MemoryStreamBase<CompressedStream> {};

} // namespace OV::GP
