// Header records, TOC block walking, subpath segments and the item chain of the container format.
#include "gp/FileContainerParser_GP.h"

#include "gp/FileContainerStorage_GP.h"
#include "gp/TextConversion_GP.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace OV::GP {

namespace DETAIL {

std::string decodeUtf16Le(const uint8_t* bytes, size_t maxUnits) {
    std::u16string units;
    units.reserve(maxUnits);
    for (size_t i = 0; i < maxUnits; ++i) {
        const char16_t unit = static_cast<char16_t>(loadLe16(bytes + 2 * i));
        if (unit == 0) break;
        units.push_back(unit);
    }
    std::string text;
    appendUtf16AsUtf8(text, units.data(), units.size());
    return text;
}

std::string encodeUtf16Le(const std::string& text, uint8_t* field, size_t maxUnits) {
    std::u16string units = toWide(text);
    const size_t room = maxUnits == 0 ? 0 : maxUnits - 1;
    if (units.size() > room) {
        size_t cut = room;
        // Never keep the first half of a surrogate pair without its second half.
        if (cut > 0 && units[cut - 1] >= 0xD800 && units[cut - 1] <= 0xDBFF) --cut;
        units.resize(cut);
    }
    std::memset(field, 0, 2 * maxUnits);
    for (size_t i = 0; i < units.size(); ++i)
        storeLe16(field + 2 * i, units[i]);
    return toUtf8(units);
}

SubpathSegment nextSubpathSegment(std::string_view& rest) {
    SubpathSegment segment;
    if (rest.empty() || rest.front() != '<') return segment;
    if (rest.size() >= 2 && rest[1] == '<') {
        const size_t close = rest.find('>', 2);
        if (close == std::string_view::npos) {
            segment.kind = SubpathSegment::NoIdSeparator;
            return segment;
        }
        // Formatted extraction, as the number was always read: leading blanks skipped, digits up
        // to the first other character.
        std::istringstream number{std::string(rest.substr(2, close - 2))};
        number.imbue(std::locale::classic());
        uint32_t id = 0;
        if (!(number >> id)) {
            segment.kind = SubpathSegment::NoId;
            return segment;
        }
        segment.kind = SubpathSegment::Id;
        segment.id = id;
        rest.remove_prefix(close + 1);
        return segment;
    }
    const size_t next = rest.find('<', 1);
    segment.kind = SubpathSegment::Name;
    segment.more = next != std::string_view::npos;
    const size_t end = segment.more ? next : rest.size();
    segment.name = std::string(rest.substr(1, end - 1));
    rest.remove_prefix(end);
    return segment;
}

bool hasHeaderMarker(const uint8_t* record) {
    return std::memcmp(record, FileContainerParser::headerMarker, FileContainerParser::markerSize) == 0;
}

bool isTocHeader(const uint8_t* header) {
    if (loadLe32(header + 0x04) != 0) return false;
    for (int i = 0x08; i < 0x10; ++i) {
        if (header[i] != 0xF0) return false;
    }
    return std::memcmp(header + 0x20, FileContainerParser::tocMarker, FileContainerParser::markerSize) == 0;
}

} // namespace DETAIL

namespace {

bool hasMarkerAt(const uint8_t* bytes, const char* marker) {
    return std::memcmp(bytes, marker, FileContainerParser::markerSize) == 0;
}

// a + b, or false when the sum does not fit.
bool addChecked(uint64_t a, uint64_t b, uint64_t& sum) {
    if (b > std::numeric_limits<uint64_t>::max() - a) return false;
    sum = a + b;
    return true;
}

} // namespace

// --- Header records ----------------------------------------------------------------------------------

bool FileContainerParser::HeaderRecord::hasMarker() const {
    return hasMarkerAt(bytes.data(), headerMarker);
}

std::string FileContainerParser::HeaderRecord::versionText() const {
    return DETAIL::decodeUtf16Le(bytes.data() + versionOffset, versionUnits);
}

std::string FileContainerParser::HeaderRecord::setVersionText(const std::string& text) {
    return DETAIL::encodeUtf16Le(text, bytes.data() + versionOffset, versionUnits);
}

FileContainerParser::HeaderRecord FileContainerParser::HeaderRecord::makeInfo(uint32_t payloadSize) {
    HeaderRecord record;
    std::memcpy(record.bytes.data(), headerMarker, markerSize);
    DETAIL::storeLe32(record.bytes.data() + typeOffset, Info);
    DETAIL::storeLe32(record.bytes.data() + countOffset, payloadSize);
    DETAIL::storeLe32(record.bytes.data() + payloadOffset, payloadSize);
    return record;
}

FileContainerParser::HeaderRecord FileContainerParser::HeaderRecord::makePartSet(uint32_t value,
                                                                                 uint32_t partCount) {
    HeaderRecord record;
    std::memcpy(record.bytes.data(), headerMarker, markerSize);
    DETAIL::storeLe32(record.bytes.data() + typeOffset, PartSet);
    DETAIL::storeLe32(record.bytes.data() + valueOffset, value);
    DETAIL::storeLe32(record.bytes.data() + countOffset, std::max<uint32_t>(1, partCount));
    return record;
}

// --- Parser ------------------------------------------------------------------------------------------

FileContainerParser::FileContainerParser(FileContainerStorage* owner, ItemDescription description,
                                         FileContainerParser* parentLink)
    : item(std::move(description)), storage(owner), parent(parentLink) {}

FileContainerParser::~FileContainerParser() {
    // Unlinks the chain from the innermost link outwards, so a long chain does not recurse deeply.
    while (child) {
        FileContainerParser* last = child.get();
        while (last->child)
            last = last->child.get();
        last->parent->child.reset();
    }
}

bool FileContainerParser::readTables() {
    if (storage == nullptr) return false;
    const int64_t end = storage->size();
    return getAvailableTocsFromRange(*storage, tables, Range{item.offset, item.size},
                                     end > 0 ? static_cast<uint64_t>(end) : 0);
}

bool FileContainerParser::findItemById(uint32_t, uint32_t, ItemDescription&) {
    return false;
}

bool FileContainerParser::findItemByName(const std::string&, uint32_t, ItemDescription&) {
    return false;
}

bool FileContainerParser::findAndLocateItemById(uint32_t id, uint32_t version, Location& location) {
    if (!findItemById(id, version, item)) return false;
    return storage != nullptr && storage->locate(item, location);
}

bool FileContainerParser::findAndLocateItemByName(const std::string& name, uint32_t version,
                                                  Location& location) {
    if (!findItemByName(name, version, item)) return false;
    return storage != nullptr && storage->locate(item, location);
}

bool FileContainerParser::buildParentSubpath(std::string& out) {
    return parent != nullptr && parent->buildSubpath(out);
}

bool FileContainerParser::buildSubpath(std::string& out) {
    std::string path = "<" + item.name;
    for (const FileContainerParser* link = parent; link != nullptr; link = link->parent) {
        path.insert(0, "<" + link->item.name);
    }
    const size_t before = out.size();
    out += path;
    return out.size() > before + 1;
}

bool FileContainerParser::getAvailableTocsFromRange(IStorage& source, std::vector<TableRecord>& out,
                                                    Range range) {
    if (!source.isOpen()) return false;
    int64_t here = source.tell64();
    if (here < 0) here = 0;
    source.seek64(0, IStorage::FromEnd);
    const int64_t end = source.tell64();
    source.seek64(here, IStorage::FromStart);
    return getAvailableTocsFromRange(source, out, range, end > 0 ? static_cast<uint64_t>(end) : 0);
}

bool FileContainerParser::getAvailableTocsFromRange(IStorage& source, std::vector<TableRecord>& out,
                                                    Range range, uint64_t sourceEnd) {
    if (!source.isOpen()) return false;
    int64_t remembered = source.tell64();
    if (remembered < 0) remembered = 0;
    uint64_t rangeEnd = 0;
    if (!addChecked(range.offset, range.length, rangeEnd)) rangeEnd = std::numeric_limits<uint64_t>::max();

    const auto finish = [&](bool result) {
        const int32_t before = source.state;
        source.seek64(remembered, IStorage::FromStart);
        if (before == IStorage::StateClosed || before == IStorage::StateError)
            source.state = IStorage::StateError;
        return result;
    };
    const auto fail = [&](std::string_view reason) {
        diagnostic =
            fmt::format("Error: getAvailableTocsFromRange failed ({}), range offset = {}, length = {}",
                        reason, range.offset, range.length);
        source.state = IStorage::StateError;
        return finish(false);
    };
    // Every position is sought absolutely: the storages disagree on relative seeks after a short read.
    const auto seekTo = [&](uint64_t position) {
        if (position > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) || position > sourceEnd) {
            return false;
        }
        source.seek64(static_cast<int64_t>(position), IStorage::FromStart);
        return source.isUsable();
    };

    if (!seekTo(range.offset)) return fail("stream error");
    uint64_t position = range.offset;

    std::array<uint8_t, largeRecordSize> buffer{};
    uint64_t got = sourceEnd - position >= HeaderRecord::size
                       ? source.read(buffer.data(), HeaderRecord::size)
                       : source.read(buffer.data(), sourceEnd - position);
    if (got == 0) return fail("stream read error");
    while (got == HeaderRecord::size && hasMarkerAt(buffer.data(), headerMarker)) {
        const uint32_t payload = DETAIL::loadLe32(buffer.data() + HeaderRecord::payloadOffset);
        position += HeaderRecord::size + payload;
        if (!seekTo(position)) return fail("stream seek error");
        if (position >= rangeEnd) return fail("stream read outside range error");
        const uint64_t left = sourceEnd - position;
        got = left == 0 ? 0 : source.read(buffer.data(), std::min<uint64_t>(left, HeaderRecord::size));
    }
    if (!seekTo(position)) return fail("stream seek error");
    // Header records and nothing after them: a container without tables.
    if (position == sourceEnd) return finish(true);

    uint32_t recordSize = 0;
    for (;;) {
        const uint64_t left = sourceEnd - position;
        if (recordSize == 0) {
            if (left < smallRecordSize || source.read(buffer.data(), smallRecordSize) != smallRecordSize) {
                return fail("stream read marker error");
            }
            recordSize = recordSizeOf(DETAIL::loadLe32(buffer.data()));
            if (recordSize == largeRecordSize &&
                (left < largeRecordSize ||
                 source.read(buffer.data() + smallRecordSize, largeRecordSize - smallRecordSize) !=
                     largeRecordSize - smallRecordSize)) {
                return fail("stream read marker error");
            }
        } else if (left < recordSize || source.read(buffer.data(), recordSize) != recordSize) {
            return fail("stream read data error");
        }
        if (!DETAIL::isTocHeader(buffer.data())) return fail("stream read marker error");

        TableRecord table;
        table.offset = position;
        table.format = DETAIL::loadLe32(buffer.data());
        table.count = DETAIL::loadLe32(buffer.data() + 0x10);
        const uint32_t flags = DETAIL::loadLe32(buffer.data() + 0x14);
        table.dataSize = DETAIL::loadLe64(buffer.data() + 0x18);
        lastTableFormat = table.format;

        // The whole block must lie in the source before its map is taken or its data sought.
        const uint64_t mapBytes = (flags & 1) != 0 ? static_cast<uint64_t>(table.count) * 8 : 0;
        const uint64_t entryBytes = (static_cast<uint64_t>(table.count) + 1) * recordSize;
        uint64_t mapEnd = 0;
        uint64_t blockEnd = 0;
        if (!addChecked(position + recordSize, mapBytes, mapEnd) || mapEnd > sourceEnd) {
            return fail("stream read mapping error");
        }
        if (!addChecked(mapEnd, entryBytes, blockEnd) || !addChecked(blockEnd, table.dataSize, blockEnd) ||
            blockEnd > sourceEnd) {
            return fail("stream seek data error");
        }
        if ((flags & 1) != 0) {
            // Read in place, then put each pair into host order.
            auto map = std::make_unique<std::vector<uint64_t>>(table.count);
            if (mapBytes != 0 && source.read(map->data(), mapBytes) != mapBytes) {
                return fail("stream read mapping error");
            }
            for (uint64_t& pair : *map)
                pair = DETAIL::loadLe64(reinterpret_cast<const uint8_t*>(&pair));
            table.idMap = std::move(map);
        }
        out.push_back(std::move(table));

        position = blockEnd;
        if (!seekTo(position)) return fail("stream seek data error");
        if (position > rangeEnd) return fail("stream read outside range error");
        if (position == rangeEnd || position == sourceEnd) return finish(true);
    }
}

// --- Subpath selection -------------------------------------------------------------------------------

void FileContainerParser::resetItem(FileContainerStorage& storage) {
    FileContainerParser& root = storage;
    root.child.reset();
    storage.currentSubpath.clear();
}

bool FileContainerParser::openContentFromSubpath(FileContainerStorage& storage, const std::string& requested,
                                                 uint32_t version) {
    FileContainerParser& root = storage;
    // A copy: the request may be the storage's own current subpath, which the reset clears.
    const std::string subpath = requested;
    resetItem(storage);
    const auto fail = [&](std::string_view reason) {
        root.diagnostic = fmt::format("Error: openContentFromSubpath failed ({} - {}).", subpath, reason);
        resetItem(storage);
        return false;
    };

    std::string_view rest = subpath;
    FileContainerParser* current = &root;
    bool more = true;
    while (more) {
        const DETAIL::SubpathSegment segment = DETAIL::nextSubpathSegment(rest);
        ItemDescription found;
        Location location;
        switch (segment.kind) {
        case DETAIL::SubpathSegment::End:
            more = false;
            continue;
        case DETAIL::SubpathSegment::NoIdSeparator:
            return fail("malformed/no id sep");
        case DETAIL::SubpathSegment::NoId:
            return fail("malformed/no id");
        case DETAIL::SubpathSegment::Id:
            if (!current->findItemById(segment.id, version, found) || !storage.locate(found, location)) {
                return fail("error/id not found");
            }
            break;
        case DETAIL::SubpathSegment::Name:
            if (!current->findItemByName(segment.name, version, found) || !storage.locate(found, location)) {
                return fail("error/name not found");
            }
            more = segment.more;
            break;
        }
        current->child = std::make_unique<FileContainerParser>(&storage, std::move(found), current);
        current = current->child.get();
        current->subpathText = subpath;
    }

    if (!root.child) {
        root.diagnostic =
            fmt::format("Error: openContentFromSubpath failed ({} - error/no valid subpath).", subpath);
        return false;
    }
    std::string built;
    const bool result = current->buildSubpath(built);
    storage.currentSubpath = built;
    return result;
}

} // namespace OV::GP
