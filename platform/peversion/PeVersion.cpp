// PE version resources: the DOS stub's pointer to the PE header, the optional header's resource
// directory, the section that holds it, three levels of resource directories and the VS_VERSIONINFO block.
// Every offset and size is checked against the bytes that exist before it is used.
#include "platform/peversion/PeVersion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace OV::PLATFORM {

namespace {

// Format constants of the PE/COFF image and its resources.
constexpr uint16_t kDosMagic = 0x5A4D;        // "MZ"
constexpr uint32_t kPeSignature = 0x00004550; // "PE\0\0"
// Place in the DOS header of the 32-bit file offset at which the PE signature starts.
constexpr uint64_t kPeHeaderOffsetField = 0x3C;
constexpr uint64_t kCoffHeaderSize = 20;
constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kResourceDirectoryIndex = 2;
constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint32_t kResourceTypeVersion = 16;
// The same bit as the one below, but tested in another word: this one in an entry's offset word,
// where it tells a subdirectory from a data entry, the other in its name word, where it tells a
// name from a numeric id.
constexpr uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr uint32_t kNamedEntryFlag = 0x80000000u;
constexpr uint64_t kDirectoryHeaderSize = 16;
constexpr uint64_t kDirectoryEntrySize = 8;
constexpr uint64_t kDataEntrySize = 16;
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BDu;
constexpr uint64_t kFixedInfoSize = 52;
// wLength, wValueLength, wType, "VS_VERSION_INFO" with its NUL in UTF-16, padded to 32 bits.
constexpr uint64_t kVersionKeyOffset = 6;
// The key starts at 6 and takes 16 UTF-16 units with its NUL, 32 bytes, which ends at 38; padding
// to a multiple of four gives 40.
constexpr uint64_t kFixedInfoOffset = 40;
constexpr char kVersionKey[] = "VS_VERSION_INFO";

// Random access to the image's bytes; false when the range is not wholly inside them.
using ReadAt = std::function<bool(uint64_t offset, void* buffer, uint64_t size)>;

// The parser's only way to the bytes. The integer readers go through bytes(), which checks the
// range first, so a ReadAt is not called for anything beyond the size given here.
class Image {
public:
    Image(uint64_t size, ReadAt read) : size_(size), read_(std::move(read)) {}

    // Put together byte by byte as little-endian, whatever the host's byte order or the offset's
    // alignment: 4D 5A reads as 0x5A4D. On failure the output is left alone.
    bool u16(uint64_t offset, uint16_t& out) const {
        std::array<uint8_t, 2> b{};
        if (!bytes(offset, b.data(), b.size())) return false;
        out = static_cast<uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool u32(uint64_t offset, uint32_t& out) const {
        std::array<uint8_t, 4> b{};
        if (!bytes(offset, b.data(), b.size())) return false;
        // Widened before shifting, since a top byte of 0x80 or more shifted by 24 would not fit a
        // signed int.
        out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
              (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }
    bool bytes(uint64_t offset, void* buffer, uint64_t count) const {
        // The offset is checked first so that the subtraction cannot wrap, and offset + count is
        // not formed because it could overflow. With 100 bytes, offset 96 allows a count of 4 but
        // not 5.
        if (offset > size_ || count > size_ - offset) return false;
        return read_(offset, buffer, count);
    }

private:
    uint64_t size_;
    ReadAt read_;
};

// The header's fields have 32 bits; holding them in 64 keeps sums of an offset and a size from
// wrapping.
struct Section {
    uint64_t virtualAddress = 0;
    uint64_t virtualSize = 0;
    uint64_t rawSize = 0;
    uint64_t rawOffset = 0;
};

// Where the image keeps the bytes of an address range: inside one section's raw data only.
bool fileOffsetOf(const std::vector<Section>& sections, uint64_t rva, uint64_t size, uint64_t& out) {
    for (const Section& section : sections) {
        // The larger size decides which section owns an address, the raw size whether the file has
        // its bytes. With address 0x1000, virtual size 0x300 and raw size 0x200, 0x1250 belongs to
        // the section but has no bytes in the file, so the answer is false and no later section is
        // tried.
        const uint64_t extent = std::max(section.virtualSize, section.rawSize);
        if (rva < section.virtualAddress || rva - section.virtualAddress >= extent) continue;
        const uint64_t inSection = rva - section.virtualAddress;
        if (inSection > section.rawSize || size > section.rawSize - inSection) return false;
        out = section.rawOffset + inSection;
        return true;
    }
    return false;
}

// The resource directory at `offset` inside the resource block: the entry with the id asked for, or the
// first entry when any is taken. Its raw offset word is answered.
bool findEntry(const Image& image, uint64_t blockOffset, uint64_t blockSize, uint64_t offset,
               const uint32_t* id, uint32_t& target) {
    // Offsets inside the resource tree count from the start of the block, not from the file, so
    // they are checked against blockSize and blockOffset is added only for reading.
    if (offset > blockSize || kDirectoryHeaderSize > blockSize - offset) return false;
    uint16_t named = 0;
    uint16_t ids = 0;
    if (!image.u16(blockOffset + offset + 12, named) || !image.u16(blockOffset + offset + 14, ids))
        return false;
    const uint64_t count = static_cast<uint64_t>(named) + ids;
    const uint64_t entries = offset + kDirectoryHeaderSize;
    // The whole table must fit before any entry is read. The check above ensures entries <=
    // blockSize, and two 16-bit counts give at most 131070 entries, so neither side can wrap.
    if (count * kDirectoryEntrySize > blockSize - entries) return false;
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t name = 0;
        uint32_t data = 0;
        const uint64_t at = blockOffset + entries + i * kDirectoryEntrySize;
        if (!image.u32(at, name) || !image.u32(at + 4, data)) return false;
        // A named entry holds a string's offset in this word, not an id, so it is passed over when
        // an id is wanted. With a null id the first entry is taken, named or not.
        if (id != nullptr && ((name & kNamedEntryFlag) != 0 || name != *id)) continue;
        target = data;
        return true;
    }
    return false;
}

// Walks from header to header, each giving the position of the next, and stops at the first one
// that does not fit. The output is written only after the last check.
bool readVersion(const Image& image, FixedFileVersion& out) {
    uint16_t dosMagic = 0;
    uint32_t peOffset = 0;
    if (!image.u16(0, dosMagic) || dosMagic != kDosMagic) return false;
    if (!image.u32(kPeHeaderOffsetField, peOffset)) return false;
    uint32_t signature = 0;
    if (!image.u32(peOffset, signature) || signature != kPeSignature) return false;

    // Widened before adding, as a peOffset close to 0xFFFFFFFF would wrap in 32 bits and point
    // back to the start of the file.
    const uint64_t coff = static_cast<uint64_t>(peOffset) + 4;
    uint16_t sectionCount = 0;
    uint16_t optionalSize = 0;
    if (!image.u16(coff + 2, sectionCount) || !image.u16(coff + 16, optionalSize)) return false;
    const uint64_t optional = coff + kCoffHeaderSize;

    uint16_t magic = 0;
    if (!image.u16(optional, magic)) return false;
    uint64_t countField = 0;
    uint64_t directories = 0;
    if (magic == kMagicPe32) {
        // The 64-bit header has wider address and size fields, which moves everything from the
        // directory count on by 16 bytes.
        countField = 92;
        directories = 96;
    } else if (magic == kMagicPe32Plus) {
        countField = 108;
        directories = 112;
    } else {
        return false;
    }
    uint32_t directoryCount = 0;
    if (!image.u32(optional + countField, directoryCount) || directoryCount <= kResourceDirectoryIndex)
        return false;
    const uint64_t resourceField = directories + kResourceDirectoryIndex * 8;
    // The directory count alone is not enough: the entry must also lie inside the optional
    // header's stated size. For PE32 it starts at 96 + 16 = 112, so at least 120 bytes are needed;
    // for PE32+ at least 136.
    if (resourceField + 8 > optionalSize) return false;
    uint32_t resourceRva = 0;
    uint32_t resourceSize = 0;
    if (!image.u32(optional + resourceField, resourceRva) ||
        !image.u32(optional + resourceField + 4, resourceSize))
        return false;
    if (resourceRva == 0 || resourceSize == 0) return false;

    std::vector<Section> sections;
    sections.reserve(sectionCount);
    // The section table follows the optional header at its stated size, not at the size usual for
    // the format.
    const uint64_t table = optional + optionalSize;
    for (uint64_t i = 0; i < sectionCount; ++i) {
        const uint64_t at = table + i * kSectionHeaderSize;
        uint32_t virtualSize = 0;
        uint32_t virtualAddress = 0;
        uint32_t rawSize = 0;
        uint32_t rawOffset = 0;
        if (!image.u32(at + 8, virtualSize) || !image.u32(at + 12, virtualAddress) ||
            !image.u32(at + 16, rawSize) || !image.u32(at + 20, rawOffset))
            return false;
        // The file stores the virtual size before the address, while Section has the address
        // first, so the order here matters.
        sections.push_back({virtualAddress, virtualSize, rawSize, rawOffset});
    }

    // The resource block is read only where its section's raw bytes hold it; a block claiming more than
    // the section has is cut to what is there.
    uint64_t block = 0;
    uint64_t blockSize = 0;
    for (const Section& section : sections) {
        const uint64_t extent = std::max(section.virtualSize, section.rawSize);
        // Finds the section as fileOffsetOf does, but that function refuses a range that is not
        // wholly present, whereas here a short block is still usable.
        if (resourceRva < section.virtualAddress || resourceRva - section.virtualAddress >= extent) continue;
        const uint64_t inSection = resourceRva - section.virtualAddress;
        if (inSection >= section.rawSize) return false;
        block = section.rawOffset + inSection;
        // With 0x800 bytes claimed and 0x600 left in the section, the block is 0x600 long, and all
        // offsets in the tree are held to that.
        blockSize = std::min<uint64_t>(resourceSize, section.rawSize - inSection);
        break;
    }
    // Also the way out when no section contains the address, since the size then keeps its initial
    // zero.
    if (blockSize == 0) return false;

    // Type, name, language: the version type by id, then the first name and the first language.
    uint32_t typeEntry = 0;
    if (!findEntry(image, block, blockSize, 0, &kResourceTypeVersion, typeEntry)) return false;
    // The first two levels must lead to another directory and the third to a data entry; the flag
    // is masked off before the rest is used as an offset.
    if ((typeEntry & kSubdirectoryFlag) == 0) return false;
    uint32_t nameEntry = 0;
    if (!findEntry(image, block, blockSize, typeEntry & ~kSubdirectoryFlag, nullptr, nameEntry)) return false;
    if ((nameEntry & kSubdirectoryFlag) == 0) return false;
    uint32_t languageEntry = 0;
    if (!findEntry(image, block, blockSize, nameEntry & ~kSubdirectoryFlag, nullptr, languageEntry))
        return false;
    if ((languageEntry & kSubdirectoryFlag) != 0) return false;
    if (languageEntry > blockSize || kDataEntrySize > blockSize - languageEntry) return false;

    // Unlike the offsets in the tree, a data entry holds an address in the loaded image, so it has
    // to go through the sections again to become a file offset.
    uint32_t dataRva = 0;
    uint32_t dataSize = 0;
    if (!image.u32(block + languageEntry, dataRva) || !image.u32(block + languageEntry + 4, dataSize))
        return false;
    // At least 40 + 52 = 92 bytes, enough for the key and the whole fixed structure.
    if (dataSize < kFixedInfoOffset + kFixedInfoSize) return false;
    uint64_t data = 0;
    if (!fileOffsetOf(sections, dataRva, dataSize, data)) return false;

    uint16_t length = 0;
    uint16_t valueLength = 0;
    if (!image.u16(data, length) || !image.u16(data + 2, valueLength)) return false;
    // The block's own length must fit the resource and cover the fixed part too, so the reads
    // below stay inside both.
    if (length > dataSize || length < kFixedInfoOffset + kFixedInfoSize || valueLength < kFixedInfoSize)
        return false;
    // sizeof counts the NUL, so 16 units are compared and a longer key with the same beginning is
    // refused.
    for (uint64_t i = 0; i < sizeof(kVersionKey); ++i) {
        uint16_t unit = 0;
        if (!image.u16(data + kVersionKeyOffset + 2 * i, unit)) return false;
        if (unit != static_cast<uint8_t>(kVersionKey[i])) return false;
    }
    // Signature, structure version, file version (MS, LS), product version (MS, LS).
    std::array<uint32_t, 6> fixed{};
    for (uint64_t i = 0; i < fixed.size(); ++i)
        if (!image.u32(data + kFixedInfoOffset + 4 * i, fixed[i])) return false;
    if (fixed[0] != kFixedInfoSignature) return false;
    // fixed[1], the structure version, is passed over without a check.
    out = {fixed[2], fixed[3], fixed[4], fixed[5]};
    return true;
}

} // namespace

bool readFixedFileVersion(std::span<const uint8_t> bytes, FixedFileVersion& out) {
    // Copies without a check of its own, relying on Image to refuse ranges outside the span. The
    // span is captured by value, but its bytes must stay valid during the call.
    const Image image(bytes.size(), [bytes](uint64_t offset, void* buffer, uint64_t size) {
        std::memcpy(buffer, bytes.data() + offset, size);
        return true;
    });
    FixedFileVersion version;
    if (!readVersion(image, version)) return false;
    out = version;
    return true;
}

bool readFixedFileVersion(const std::filesystem::path& file, FixedFileVersion& out) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    // Only a regular file has a size that bounds its contents and can be read at any offset;
    // directories and pipes are turned away. No path returns between here and the close, so the
    // descriptor is released on failure too.
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    FixedFileVersion version;
    if (ok) {
        const Image image(static_cast<uint64_t>(status.st_size),
                          [fd](uint64_t offset, void* buffer, uint64_t size) {
                              auto* at = static_cast<uint8_t*>(buffer);
                              // pread may give fewer bytes than asked, so it is repeated until the
                              // range is full. Zero means the file ends sooner than fstat said,
                              // for instance because it was cut meanwhile, and counts as failure.
                              while (size > 0) {
                                  const ssize_t n = ::pread(fd, at, size, static_cast<off_t>(offset));
                                  if (n <= 0) return false;
                                  at += n;
                                  offset += static_cast<uint64_t>(n);
                                  size -= static_cast<uint64_t>(n);
                              }
                              return true;
                          });
        ok = readVersion(image, version);
    }
    ::close(fd);
    if (ok) out = version;
    return ok;
}

} // namespace OV::PLATFORM
