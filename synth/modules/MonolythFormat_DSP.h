// The byte layout of the table archive "tables.dat", shared by the reader and the writer so that the
// two cannot drift apart. Every integer is 32-bit unsigned little-endian.
//
//   0   "OVMD"
//   4   0
//   8   D, bytes of the directory blob
//   12  directory blob: L0, then the root directory (L0 bytes)
//   12 + D  file data, at the absolute offsets the file entries give
//
// A directory is a count and that many entries; an entry is a type byte (0 file, 1 directory), the
// length of the body that follows, the name length, the name (8-bit text, not terminated) and then
// either the file's offset and size or a sub-directory's length and bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OV::HALVION::DETAIL::MonolythFormat {

inline constexpr char magic[4] = {'O', 'V', 'M', 'D'};
inline constexpr uint32_t headerBytes = 12;
inline constexpr uint8_t fileEntry = 0;
inline constexpr uint8_t directoryEntry = 1;
// Type byte and body length.
inline constexpr uint32_t entryHeadBytes = 5;

// Reads within [position, end) of a directory blob. A value that runs past the end takes 0 for the
// missing bytes, a skip beyond the end stops at the end: a damaged blob can end a walk early, never
// read outside the range.
struct BoundedReader {
    const uint8_t* bytes = nullptr;
    size_t position = 0;
    size_t end = 0;

    size_t remaining() const { return position < end ? end - position : 0; }
    uint8_t readUInt8();
    uint32_t readUInt32();
    // Up to `length` bytes; fewer when the range ends first.
    std::string readText(uint32_t length);
    void skip(uint64_t count);
    void moveTo(size_t target) { position = target < end ? target : end; }
};

void appendUInt32(std::vector<uint8_t>& out, uint32_t value);
void appendHeader(std::vector<uint8_t>& out, uint32_t directoryBytes);
// A directory's count; its entries follow.
void appendDirectoryCount(std::vector<uint8_t>& out, uint32_t count);
void appendFileEntry(std::vector<uint8_t>& out, std::string_view name, uint32_t offset, uint32_t size);
void appendDirectoryEntry(std::vector<uint8_t>& out, std::string_view name,
                          const std::vector<uint8_t>& directory);

// Encoded sizes, so that a writer can place the data before it encodes the directory.
uint64_t fileEntryBytes(std::string_view name);
uint64_t directoryEntryBytes(std::string_view name, uint64_t directoryBytes);

} // namespace OV::HALVION::DETAIL::MonolythFormat
