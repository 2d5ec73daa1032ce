// The container file format and its item lookup: the 256-byte header records at the start of a
// container, the tables of contents (TOC blocks) that list its items, and the parser that finds the
// newest version of an item by name or id and selects items by subpath ("<name", "<<id>").
//
// The parser is both the root of an opened container (a base of FileContainerStorage) and the link
// type of the chain of selected items. All stored numbers are little-endian and read with explicit
// byte-order code; every size and count read from a file is checked against the bytes the file has
// before anything is allocated or sought. One thread at a time, like the storage it belongs to.
#pragma once

#include "gp/IStorage_GP.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace OV::GP {

class FileContainerStorage;

namespace DETAIL {

inline uint16_t loadLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t loadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint64_t loadLe64(const uint8_t* p) {
    return static_cast<uint64_t>(loadLe32(p)) | static_cast<uint64_t>(loadLe32(p + 4)) << 32;
}
inline void storeLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void storeLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void storeLe64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// UTF-16LE text of at most maxUnits units, ended early by a zero unit; malformed units are dropped.
std::string decodeUtf16Le(const uint8_t* bytes, size_t maxUnits);
// Writes text as UTF-16LE into a zeroed field of maxUnits units, keeping room for the zero unit that
// ends it; a longer text is cut before the code point that does not fit. Returns the text stored.
std::string encodeUtf16Le(const std::string& text, uint8_t* field, size_t maxUnits);

// The header-record marker at the start of a 256-byte record.
bool hasHeaderMarker(const uint8_t* record);
// Word 1 zero, eight 0xF0 bytes at 0x08 and the TOC marker at 0x20.
bool isTocHeader(const uint8_t* header);

// One segment of a subpath: "<name" (up to the next "<" or the end) or "<<id>".
struct SubpathSegment {
    enum Kind { End, Name, Id, NoIdSeparator, NoId };
    Kind kind = End;
    std::string name;
    uint32_t id = 0;
    // The name segment is followed by a further segment.
    bool more = false;
};
// Takes the next segment off the front of rest. End when rest is empty or does not start with "<".
SubpathSegment nextSubpathSegment(std::string_view& rest);

} // namespace DETAIL

class FileContainerParser {
public:
    // A version argument with all bits set asks for any version.
    static constexpr uint32_t anyVersion = 0xFFFFFFFFu;

    static constexpr size_t markerSize = 16;
    static constexpr char headerMarker[markerSize + 1] = "/\\ OV FC MTD  /\\";
    static constexpr char tocMarker[markerSize + 1] = "/\\ OV FC TOC  /\\";
    static constexpr char rootName[] = "/\\/\\";

    static constexpr uint32_t smallRecordSize = 160;
    static constexpr uint32_t largeRecordSize = 640;
    // Format 1 selects the large records; every other value the small ones.
    static constexpr uint32_t recordSizeOf(uint32_t format) {
        return format == 1 ? largeRecordSize : smallRecordSize;
    }

    // A header record at the start of a container: an info record (type 1) with the product
    // information payload after it, or the part-set record (type 2) holding the part count.
    struct HeaderRecord {
        static constexpr size_t size = 256;
        static constexpr size_t versionOffset = 0x42;
        static constexpr size_t versionUnits = 33; // 66 bytes, the last unit kept for the zero
        static constexpr size_t typeOffset = 0x84;
        static constexpr size_t valueOffset = 0x88;
        static constexpr size_t countOffset = 0x90;
        static constexpr size_t payloadOffset = 0x94;
        enum Type : uint32_t { Info = 1, PartSet = 2 };

        std::array<uint8_t, size> bytes{};
        // Where the record lies in the joined part sequence.
        uint64_t offset = 0;

        bool hasMarker() const;
        uint32_t type() const { return DETAIL::loadLe32(bytes.data() + typeOffset); }
        // Type 2: the container's part-set value.
        uint32_t value() const { return DETAIL::loadLe32(bytes.data() + valueOffset); }
        // Type 1: the payload size; type 2: the number of part files.
        uint32_t count() const { return DETAIL::loadLe32(bytes.data() + countOffset); }
        // Bytes of payload that follow the record.
        uint32_t payloadSize() const { return DETAIL::loadLe32(bytes.data() + payloadOffset); }
        std::string versionText() const;
        // Replaces the version field; returns the text as stored (cut to 32 units).
        std::string setVersionText(const std::string& text);

        static HeaderRecord makeInfo(uint32_t payloadSize);
        static HeaderRecord makePartSet(uint32_t value, uint32_t partCount);
    };

    // One TOC block as found in the file.
    struct TableRecord {
        // Position of the TOC header.
        uint64_t offset = 0;
        uint32_t count = 0;
        uint64_t dataSize = 0;
        // (entry index, item id) pairs as stored, index in the low half; null without a map.
        std::unique_ptr<std::vector<uint64_t>> idMap;
        uint32_t format = 0;

        uint64_t mapSize() const { return idMap ? static_cast<uint64_t>(count) * 8 : 0; }
        // Position of the first entry record for the given record size.
        uint64_t entriesStart(uint32_t recordSize) const { return offset + recordSize + mapSize(); }
        uint64_t dataStart(uint32_t recordSize) const {
            return entriesStart(recordSize) + (static_cast<uint64_t>(count) + 1) * recordSize;
        }
    };

    struct ItemDescription {
        std::string name;
        uint32_t id = 0;
        uint32_t version = 0;
        uint64_t attributeA = 0;
        uint64_t attributeB = 0;
        // The part that holds the item's first byte.
        uint32_t partIndex = 0;
        // Absolute start in the joined part sequence, and length.
        uint64_t offset = 0;
        uint64_t size = 0;
        uint64_t tableOffset = 0;
    };

    struct Location {
        uint32_t partIndex = 0;
        // Bytes of the item that lie in that part, and where they start in it.
        uint64_t bytesInPart = 0;
        uint64_t offsetInPart = 0;
        uint64_t offset = 0;
        uint64_t size = 0;
    };

    struct Range {
        uint64_t offset = 0;
        uint64_t length = 0;
    };

    FileContainerParser(FileContainerStorage* storage, ItemDescription item, FileContainerParser* parent);
    virtual ~FileContainerParser();
    FileContainerParser(const FileContainerParser&) = delete;
    FileContainerParser& operator=(const FileContainerParser&) = delete;

    // The TOC blocks within the parser's own item extent.
    virtual bool readTables();
    // An item link finds nothing: only the root inside the container storage looks items up.
    virtual bool findItemById(uint32_t id, uint32_t version, ItemDescription& out);
    virtual bool findItemByName(const std::string& name, uint32_t version, ItemDescription& out);
    // Finds into the parser's own item description, then locates it in the parts.
    virtual bool findAndLocateItemById(uint32_t id, uint32_t version, Location& location);
    virtual bool findAndLocateItemByName(const std::string& name, uint32_t version, Location& location);
    virtual bool buildParentSubpath(std::string& out);
    // "<" and the names from the root down to this link, each after a "<".
    virtual bool buildSubpath(std::string& out);

    // Appends the TOC blocks found in range (header records at its start are skipped) to tables.
    // False with the storage in state 3 when a block is malformed or reaches past the storage.
    bool getAvailableTocsFromRange(IStorage& source, std::vector<TableRecord>& tables, Range range);

    // Selects the item chain the subpath names, below the root of the storage.
    static bool openContentFromSubpath(FileContainerStorage& storage, const std::string& subpath,
                                       uint32_t version);
    // Drops the selected chain.
    static void resetItem(FileContainerStorage& storage);

    const ItemDescription& getItem() const { return item; }
    FileContainerParser* getParent() const { return parent; }
    FileContainerParser* getChild() const { return child.get(); }
    // The text of the last failure, for diagnosis; callers act on the results only.
    const std::string& lastDiagnostic() const { return diagnostic; }

    std::vector<TableRecord> tables;
    std::vector<HeaderRecord> headerRecords;
    uint32_t lastTableFormat = 1;

protected:
    bool getAvailableTocsFromRange(IStorage& source, std::vector<TableRecord>& tables, Range range,
                                   uint64_t sourceEnd);

    ItemDescription item;
    std::string subpathText;
    FileContainerStorage* storage = nullptr;
    FileContainerParser* parent = nullptr;
    std::unique_ptr<FileContainerParser> child;
    std::string diagnostic;
};

} // namespace OV::GP
