// Encoding and bounded decoding of the archive's directory entries.
#include "synth/modules/MonolythFormat_DSP.h"

namespace OV::HALVION::DETAIL::MonolythFormat {

// At the end it gives 0 and stays put, which a caller cannot tell from a stored 0; checking
// remaining() first is the way to know.
uint8_t BoundedReader::readUInt8() {
    if (remaining() == 0) return 0;
    return bytes[position++];
}

// Puts the value together from the lowest byte up. If only the bytes 34 12 are left, the result is
// 0x1234 and the position is at the end.
uint32_t BoundedReader::readUInt32() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (remaining() == 0) break;
        value |= static_cast<uint32_t>(bytes[position++]) << (8 * i);
    }
    return value;
}

std::string BoundedReader::readText(uint32_t length) {
    // Limits the length before the string is made, so a damaged length cannot cause a huge
    // allocation.
    const size_t count = length < remaining() ? length : remaining();
    std::string text(reinterpret_cast<const char*>(bytes + position), count);
    position += count;
    return text;
}

void BoundedReader::skip(uint64_t count) {
    if (count >= remaining())
        position = position < end ? end : position;
    else
        position += static_cast<size_t>(count);
}

void appendUInt32(std::vector<uint8_t>& out, uint32_t value) {
    // Shifting makes the bytes independent of the host's order: 0x1234 is stored as 34 12 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void appendHeader(std::vector<uint8_t>& out, uint32_t directoryBytes) {
    out.insert(out.end(), magic, magic + 4);
    appendUInt32(out, 0);
    appendUInt32(out, directoryBytes);
}

void appendDirectoryCount(std::vector<uint8_t>& out, uint32_t count) {
    appendUInt32(out, count);
}

void appendFileEntry(std::vector<uint8_t>& out, std::string_view name, uint32_t offset, uint32_t size) {
    out.push_back(fileEntry);
    // The body length leaves out the type byte and the length word itself. A three-letter name
    // gives 4 + 3 + 8 = 15, and the whole entry takes 20 bytes, as fileEntryBytes says.
    appendUInt32(out, static_cast<uint32_t>(4 + name.size() + 8));
    appendUInt32(out, static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    appendUInt32(out, offset);
    appendUInt32(out, size);
}

// Takes the sub-directory already encoded, count included, so a tree has to be encoded from its
// leaves upwards.
void appendDirectoryEntry(std::vector<uint8_t>& out, std::string_view name,
                          const std::vector<uint8_t>& directory) {
    out.push_back(directoryEntry);
    appendUInt32(out, static_cast<uint32_t>(4 + name.size() + 4 + directory.size()));
    appendUInt32(out, static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    appendUInt32(out, static_cast<uint32_t>(directory.size()));
    out.insert(out.end(), directory.begin(), directory.end());
}

uint64_t fileEntryBytes(std::string_view name) {
    return entryHeadBytes + 4 + name.size() + 8;
}

// Must change together with appendDirectoryEntry. The 64-bit result lets a caller notice a total
// that the 32-bit fields cannot hold.
uint64_t directoryEntryBytes(std::string_view name, uint64_t directoryBytes) {
    return entryHeadBytes + 4 + name.size() + 4 + directoryBytes;
}

} // namespace OV::HALVION::DETAIL::MonolythFormat
