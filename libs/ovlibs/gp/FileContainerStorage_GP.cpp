// Container files over numbered part files: opening with the integrity check, part files by name,
// the header records, item lookup by name and id, and extraction of the selected item.
#include "gp/FileContainerStorage_GP.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <system_error>

namespace OV::GP {

namespace fs = std::filesystem;

namespace {

// The container itself is the root link of the item chain. It has a name but no extent of its own:
// offset, size and id keep their zero defaults.
FileContainerParser::ItemDescription rootDescription() {
    FileContainerParser::ItemDescription root;
    root.name = FileContainerParser::rootName;
    return root;
}

// The relative path a name stands for inside the extraction folder, or false when the name would
// reach outside it. Windows names use "\" between folders; both separators count.
bool relativeTargetName(const std::string& name, fs::path& out) {
    // An embedded zero character would end the name early in system calls, so the file created
    // could differ from the name tested here.
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    std::string text = name;
    std::replace(text.begin(), text.end(), '\\', '/');
    const fs::path path(text);
    // Joining a rooted path to a folder with "/" can discard the folder, so "C:x" on Windows and
    // "/x" are refused before extractTo joins them.
    if (path.has_root_name() || path.has_root_directory()) return false;
    // The test runs on the name as given, before normalising folds ".." away. "a/../b" is
    // therefore refused although it would end up inside the folder.
    for (const fs::path& part : path) {
        if (part == "..") return false;
    }
    // Normalising turns "a/./b.txt" into "a/b.txt". The result must still end in a file name, so
    // "dir/" is refused.
    fs::path normal = path.lexically_normal();
    if (normal.empty() || !normal.has_filename() || normal == ".") return false;
    out = std::move(normal);
    return true;
}

// Extraction copies through a buffer of this size rather than holding the whole item.
constexpr uint64_t extractChunk = 1u << 20;
// Both the longest single transfer of read64 and write64 and the largest item that extractTo
// accepts.
constexpr uint64_t largestPiece = 0xFFFFFFFFu;

} // namespace

// The base gets "this" while the storage is still under construction, so its constructor may keep
// the pointer but must not use the storage through it. The null parent marks the root of the
// chain.
FileContainerStorage::FileContainerStorage() : FileContainerParser(this, rootDescription(), nullptr) {}

FileContainerStorage::~FileContainerStorage() {
    FileContainerStorage::close();
}

// --- Paths and parts ---------------------------------------------------------------------------------

void FileContainerStorage::setPath(const fs::path& path) {
    // For "/data/bank.gp" this gives folder "/data", stem "bank" and extension "gp" without its
    // dot. partFileName builds each part's name from the last two.
    folder = path.parent_path().string();
    // A name that only starts with a dot (".bank") is all stem, as the file system sees it.
    stem = path.stem().string();
    const std::string dotted = path.extension().string();
    extension = dotted.empty() ? std::string() : dotted.substr(1);
}

// Part 0 carries the container's own name and later parts replace the extension: with stem "bank"
// and extension "gp", index 0 is "bank.gp" and index 2 is "bank.part2".
std::string FileContainerStorage::partFileName(int32_t index) const {
    if (index == 0) return extension.empty() ? stem : stem + "." + extension;
    return stem + fmt::format(".part{}", index);
}

fs::path FileContainerStorage::partPath(int32_t index) const {
    return fs::path(folder) / partFileName(index);
}

// Asks the file system without opening the part. A missing or unreadable file counts as 0 bytes,
// which partForOffset takes as the end of the usable parts.
int64_t FileContainerStorage::partFileSize(int32_t index) const {
    std::error_code error;
    const uintmax_t bytes = fs::file_size(partPath(index), error);
    if (error) return 0;
    return static_cast<int64_t>(bytes);
}

// An open part answers from its storage object, a part not yet opened from the file system. This
// lets offsets be mapped across parts before they are opened.
int64_t FileContainerStorage::partSize(int32_t index) {
    if (!isOpen() || index < 0) return 0;
    if (validIndex(index) && parts[index]) return storedPartSize(index);
    return partFileSize(index);
}

// The count can come straight from a header record, so it is checked against maxParts before
// memory is taken for it. The list never shrinks here, and new slots stay null until openPart
// fills them.
bool FileContainerStorage::growParts(uint32_t count) {
    if (count > maxParts) return false;
    if (count > parts.size()) parts.resize(count);
    return true;
}

// Opens one part and makes it the current one; a part that is already open succeeds at once and
// leaves the current part as it is. When reading, the index must lie within the known part count,
// while writing may append new parts up to maxParts.
bool FileContainerStorage::openPart(int32_t index) {
    if (!isOpen() || index < 0) return false;
    if (validIndex(index) && parts[index]) return true;
    if (!validIndex(index) && !writing()) return false;
    if (static_cast<uint32_t>(index) >= maxParts) return false;

    const fs::path path = partPath(index);
    if (writing()) {
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        // The status call can report a missing file through the error code too. A missing file is
        // expected here, so just the other errors stop the open.
        if (error && status.type() != fs::file_type::not_found) {
            diagnostic = fmt::format("Error: existence test failed for path: {} with err_code {}={}",
                                     path.string(), error.value(), error.message());
            return false;
        }
        // A part that is missing, or whose index lies past the parts the container had when
        // opened, is first created empty in write mode. A leftover "bank.part3" beside a two-part
        // container thus does not lend its old bytes to the new part 3.
        if (!fs::exists(status) || static_cast<size_t>(index) >= partsAtOpen) {
            FileStorage created;
            if (!created.open(path, ModeWrite, lockMode)) return false;
            created.close();
        }
    }

    auto part = std::make_unique<FileStorage>();
    if (!part->open(path, mode, lockMode)) return false;
    // When reading, an empty part file cannot hold the bytes the container expects of it and is
    // treated as a failed open.
    if (!writing() && part->getSizeAtOpen() == 0) return false;
    if (!validIndex(index)) parts.resize(static_cast<size_t>(index) + 1);
    if (parts[index]) return false;
    parts[index] = std::move(part);
    currentPart = index;
    currentStart = partStart(index);
    // The part count stored in the container must follow the parts in use, so opening a part for
    // writing rewrites the part-set record. The arguments -1 and "" keep the stored value and
    // version text. currentPart and currentStart are set first because that call seeks and writes
    // through them.
    if (writing()) return writePartSetRecord(-1, "");
    return true;
}

// Maps an offset in the joined sequence to a part and that part's start. With readable parts of
// 100 and 50 bytes, offset 99 gives part 0, while 100 and 120 give part 1 with start 100. Offset
// 150 fails unless a third part exists.
bool FileContainerStorage::partForOffset(int64_t offset, uint64_t& index, int64_t& start) {
    index = 0;
    start = 0;
    if (!isOpen() || offset < 0) return false;
    // While writing, a part counts with its full capacity rather than the bytes it holds so far,
    // so an offset keeps its part as the file grows.
    const auto extent = [&](int32_t part) { return writing() ? partCapacity(part) : partSize(part); };
    const int64_t first = extent(0);
    if (first <= 0) return false;
    if (offset < first) return true;
    // An offset exactly on the boundary belongs to the start of the next part. When writing, that
    // part may not exist yet, and the returned index then tells the caller which one to open.
    if (offset == first && (writing() || parts.size() > 1)) {
        index = 1;
        start = first;
        return true;
    }
    int64_t begin = first;
    for (int32_t part = 1; validIndex(part); ++part) {
        const int64_t bytes = extent(part);
        // A later part has no defined start behind an empty or missing one, so the walk stops
        // here.
        if (bytes <= 0) return false;
        // The sum is held at the largest signed value instead of overflowing, which would make the
        // end negative and break the comparisons below.
        const int64_t end = bytes > std::numeric_limits<int64_t>::max() - begin
                                ? std::numeric_limits<int64_t>::max()
                                : begin + bytes;
        if (offset < end) {
            index = static_cast<uint64_t>(part);
            start = begin;
            return true;
        }
        // As with part 0, a writer may step to one part past the last, but just from the exact
        // boundary. An offset further out fails, so no gap can arise between parts.
        if (offset == end && (validIndex(part + 1) || writing())) {
            index = static_cast<uint64_t>(part) + 1;
            start = end;
            return true;
        }
        begin = end;
    }
    return false;
}

// Works out which bytes of an item lie in its first part. With parts of 100 and 50 bytes, an item
// of 40 bytes at offset 80 gets offsetInPart 80 and bytesInPart 20; the other 20 bytes continue in
// part 1.
bool FileContainerStorage::locate(const ItemDescription& target, Location& location) {
    location = Location{};
    location.partIndex = target.partIndex;
    const int64_t start = partStart(static_cast<int32_t>(target.partIndex));
    const uint64_t begin = static_cast<uint64_t>(start);
    location.offsetInPart = target.offset >= begin ? target.offset - begin : 0;
    const uint64_t partBytes =
        static_cast<uint64_t>(std::max<int64_t>(0, partSize(static_cast<int32_t>(target.partIndex))));
    location.bytesInPart = target.size;
    if (location.offsetInPart + target.size > partBytes) {
        uint64_t index = 0;
        int64_t partBegin = 0;
        // The lookup serves as a check that the item's start can be mapped to a part. Its index
        // and start are not used further.
        if (!partForOffset(static_cast<int64_t>(target.offset), index, partBegin)) return false;
        location.bytesInPart = partBytes > location.offsetInPart ? partBytes - location.offsetInPart : 0;
    }
    location.offset = target.offset;
    location.size = target.size;
    // An empty item still has its location filled in but is reported as false, so a caller cannot
    // tell it from a failure by the result alone.
    return target.size != 0;
}

// --- Open and close ----------------------------------------------------------------------------------

bool FileContainerStorage::openFailed(std::string text) {
    close();
    diagnostic = std::move(text);
    return false;
}

// Puts the position back after a side trip through the file. An error or closed state from before
// the seek ends as StateError, so the seek cannot hide an earlier failure. A negative remembered
// position goes to the start.
void FileContainerStorage::restorePosition(int64_t position) {
    const int32_t before = state;
    seek64(position < 0 ? 0 : position, FromStart);
    if (before == StateClosed || before == StateError) state = StateError;
}

bool FileContainerStorage::open(const fs::path& path, const std::string& subpath, int32_t newMode, int32_t,
                                int64_t newMaxPartSize) {
    if (isOpen()) close();
    // A selection made in an earlier file would point into this one.
    resetItem(*this);
    diagnostic.clear();
    if (newMode < ModeRead || newMode > ModeReadWrite) return false;
    if (newMode == ModeWrite) {
        // Raises the file-system library's error for anything but a missing file.
        boost::filesystem::remove(boost::filesystem::path(path.native()));
    }
    // Reading is added to a write request because the header records are read back while writing:
    // openPart calls writePartSetRecord, which starts with readHeaderRecords.
    const int32_t effective = newMode | ModeRead;
    if ((effective & ModeWrite) != 0) {
        if (newMaxPartSize <= 0) return false;
        maxPartSize = newMaxPartSize;
    }

    const std::string pathText = path.string();
    headerRecords.clear();
    // The probe opens the file on its own, without a lock, and collects the header records. The
    // part count is needed from them before the tables can be followed across the parts.
    if (isContainerFile(path, headerRecords)) {
        // The check only reads: nothing is written to a container before it has passed.
        mode = ModeRead;
        setPath(path);
        currentSubpath = subpath;
        bool partCountSane = true;
        for (const HeaderRecord& record : headerRecords) {
            if (record.type() == HeaderRecord::PartSet && record.hasMarker()) {
                partCountSane = growParts(record.count());
                break;
            }
        }
        // A container without a part-set record consists of one part.
        if (parts.empty()) parts.resize(1);
        // openPart compares indexes with this count to tell the container's own parts from
        // leftover files, so it must be set before a part is opened.
        partsAtOpen = parts.size();
        const bool intact = partCountSane && verifyTables();
        // The check opened its parts for reading. They are closed but keep their slots, so the
        // part count survives, and openPart then opens part 0 again in the requested mode.
        if (effective != ModeRead) {
            for (size_t i = 0; i < parts.size(); ++i)
                closePart(static_cast<int32_t>(i));
            currentPart = -1;
            currentStart = 0;
            mode = effective;
        }
        if (!intact) {
            std::string text =
                fmt::format("Error: open failed - integrity check (existing file: {0}).", pathText);
            if (writing()) {
                std::error_code error;
                static_cast<void>(fs::status(path, error));
                if (error) {
                    text += fmt::format(" Error: open failed - exists call on file: {0} erroneous: {1}",
                                        pathText, error.message());
                }
            }
            return openFailed(std::move(text));
        }
        if (!openPart(0)) {
            return openFailed(fmt::format("Error: open failed - open part (existing file: {0}).", pathText));
        }
        // When writing, openPart(0) has already refreshed the header records through
        // writePartSetRecord.
        if (!writing()) readHeaderRecords();
        if (!currentSubpath.empty() && !openContentFromSubpath(*this, currentSubpath, anyVersion)) {
            return openFailed(fmt::format(
                "Error: open failed - open subpath (existing file: {0}, subpath: {1}).", pathText, subpath));
        }
    } else {
        // The file is missing or is not recognised as a container. A writer may start a container
        // in a missing or empty file. One with content is kept: partsAtOpen is 1, so openPart does
        // not empty it, and writePartSetRecord refuses to put a record over its bytes, which fails
        // the open.
        std::error_code error;
        const bool exists = fs::exists(path, error);
        if (effective == ModeRead && !exists) {
            diagnostic = fmt::format("Error: open failed (new file: {0}, subpath: {1}).", pathText, subpath);
            folder.clear();
            stem.clear();
            extension.clear();
            return false;
        }
        mode = effective;
        setPath(path);
        currentSubpath = subpath;
        parts.resize(1);
        partsAtOpen = exists ? 1 : 0;
        if (!openPart(0))
            return openFailed(fmt::format("Error: open failed - open part (new file: {0}).", pathText));
        if (!currentSubpath.empty() && !openContentFromSubpath(*this, currentSubpath, anyVersion)) {
            return openFailed(fmt::format("Error: open failed - open subpath (new file: {0}, subpath: {1}).",
                                          pathText, subpath));
        }
    }
    totalSize = size();
    if (state == StateClosed) state = StateGood;
    return true;
}

// Clears what describes the current container before the base closes the part files. The
// diagnostic is not cleared here, so the reason for an earlier failure can still be read.
void FileContainerStorage::close() {
    for (TableRecord& table : tables)
        table.idMap.reset();
    tables.clear();
    headerRecords.clear();
    folder.clear();
    stem.clear();
    extension.clear();
    currentSubpath.clear();
    totalSize = 0;
    headerFlags = 0;
    partSetValue = 0;
    infoVersionText.clear();
    partsAtOpen = 0;
    MultiPartStorage<FileStorage>::close();
}

int32_t FileContainerStorage::flush() {
    if (validIndex(currentPart) && parts[currentPart]) parts[currentPart]->flush();
    writtenFlag |= 1;
    return 0;
}

// Splits a long read into pieces of at most largestPiece bytes: 4294967300 bytes become one piece
// of 4294967295 and one of 5. A short piece ends the loop, and the result is the number of bytes
// that did arrive.
uint64_t FileContainerStorage::read64(void* buffer, uint64_t size) {
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t total = 0;
    while (size > 0) {
        const uint64_t piece = std::min(size, largestPiece);
        const uint64_t got = read(out, piece);
        total += got;
        if (got < piece) break;
        out += got;
        size -= got;
    }
    return total;
}

// Splits like read64 but reports failure differently: a short piece returns 0 even if earlier
// pieces were written. Callers should compare the result with the size they asked for.
uint64_t FileContainerStorage::write64(const void* buffer, uint64_t size) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    uint64_t total = 0;
    while (size > 0) {
        const uint64_t piece = std::min(size, largestPiece);
        if (write(in, piece) != piece) return 0;
        total += piece;
        in += piece;
        size -= piece;
    }
    return total;
}

// --- Header records ----------------------------------------------------------------------------------

bool FileContainerStorage::isContainerFile(const fs::path& path, std::vector<HeaderRecord>& records) {
    FileStorage file;
    if (!file.open(path, ModeRead, FileStorage::NoLock)) return false;
    std::array<uint8_t, largeRecordSize> buffer{};
    size_t appended = 0;
    uint64_t position = 0;
    uint64_t got = file.read(buffer.data(), HeaderRecord::size);
    while (got == HeaderRecord::size && DETAIL::hasHeaderMarker(buffer.data())) {
        // The limit keeps a long run of marked records from growing the list without end.
        if (appended >= maxHeaderRecords) return false;
        HeaderRecord record;
        std::copy_n(buffer.begin(), HeaderRecord::size, record.bytes.begin());
        record.offset = position;
        records.push_back(record);
        ++appended;
        // The next record starts after this one's payload: a record at 0 with 100 payload bytes
        // puts it at 356.
        position += HeaderRecord::size + record.payloadSize();
        file.seek64(static_cast<int64_t>(position), FromStart);
        if (file.state == StateError) return false;
        got = file.read(buffer.data(), HeaderRecord::size);
    }
    if (appended > 0) return true;
    file.seek64(0, FromStart);
    if (file.read(buffer.data(), smallRecordSize) != smallRecordSize) return false;
    // The first word of a TOC header is its format. Format 1 uses 640-byte records, so the
    // remaining 480 bytes must be present as well before the header is accepted.
    if (DETAIL::loadLe32(buffer.data()) == 1 &&
        file.read(buffer.data() + smallRecordSize, largeRecordSize - smallRecordSize) !=
            largeRecordSize - smallRecordSize) {
        return false;
    }
    return DETAIL::isTocHeader(buffer.data());
}

// Rebuilds headerRecords and the flags, part-set value and version text taken from them, reading
// through the joined parts rather than part 0 alone. If several records of a type exist, the last
// one sets the value. The caller's position is put back at the end.
void FileContainerStorage::readHeaderRecords() {
    if (!isOpen()) return;
    headerRecords.clear();
    headerFlags &= ~(InfoRecordSeen | PartSetRecordSeen);
    const int64_t remembered = tell64();
    if (parts.empty()) parts.resize(1);
    seek64(0, FromStart);

    std::array<uint8_t, HeaderRecord::size> buffer{};
    uint64_t position = 0;
    while (isUsable() && headerRecords.size() < maxHeaderRecords) {
        if (read(buffer.data(), buffer.size()) != buffer.size()) break;
        HeaderRecord record;
        record.bytes = buffer;
        record.offset = position;
        if (!record.hasMarker()) break;
        position += HeaderRecord::size;
        if (record.type() == HeaderRecord::PartSet) {
            headerFlags |= PartSetRecordSeen;
            headerRecords.push_back(record);
            partSetValue = record.value();
            // More parts may be announced than are known so far. Their slots must exist before
            // openPart accepts them for reading.
            growParts(record.count());
            // No seek is needed here, as the read has already left the position behind this
            // record.
            continue;
        }
        if (record.type() == HeaderRecord::Info) {
            headerFlags |= InfoRecordSeen;
            headerRecords.push_back(record);
            infoVersionText = record.versionText();
        } else {
            headerFlags |= OtherRecordSeen;
        }
        position += record.payloadSize();
        seek64(static_cast<int64_t>(position), FromStart);
    }
    restorePosition(remembered);
}

// Brings the part-set record up to date with the current number of parts and, if versionText is
// not empty, stores it in the info records. A value of -1 keeps the one on file. When the storage
// is not open for writing, it just refreshes the header records and succeeds.
bool FileContainerStorage::writePartSetRecord(int32_t value, const std::string& versionText) {
    // Writing the record can spill into a new part, whose opening asks for the record again; the
    // outer call writes it with the final part count.
    if (writingPartSet) return true;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(writingPartSet);

    readHeaderRecords();
    if (!writing()) return true;
    const int64_t remembered = tell64();
    const auto failed = [&] {
        restorePosition(remembered);
        return false;
    };

    uint64_t running = 0;
    int64_t noted = -1;
    for (size_t i = 0; i < headerRecords.size(); ++i) {
        HeaderRecord& record = headerRecords[i];
        if (!record.hasMarker()) continue;
        if (record.type() == HeaderRecord::Info) {
            headerFlags |= InfoRecordSeen;
            if (!versionText.empty()) {
                // The field holds 32 units of text, so a longer text is cut. The cut form is
                // remembered, so infoVersion returns what the file holds.
                const std::string stored = record.setVersionText(versionText);
                seek64(static_cast<int64_t>(record.offset), FromStart);
                if (!isUsable() || write(record.bytes.data(), record.bytes.size()) != record.bytes.size()) {
                    return failed();
                }
                infoVersionText = stored;
            }
            // Ends up as the first position behind the last info record and its payload, where a
            // new part-set record would go. An info record at 0 with 100 payload bytes gives 356.
            running = record.offset + HeaderRecord::size + record.payloadSize();
        } else if (record.type() == HeaderRecord::PartSet) {
            // An existing part-set record is rewritten in place; if there are several, the last
            // one is taken.
            noted = static_cast<int64_t>(i);
        }
    }

    // readHeaderRecords above has refreshed partSetValue, so -1 carries over the value on file.
    const uint32_t stored = value == -1 ? partSetValue : static_cast<uint32_t>(value);
    const uint64_t target = noted >= 0 ? headerRecords[noted].offset : running;
    // A new record goes only where nothing follows: it must not overwrite the container's content.
    if (noted < 0 && target < static_cast<uint64_t>(std::max<int64_t>(0, size()))) return failed();
    seek64(static_cast<int64_t>(target), FromStart);
    if (!isUsable()) return failed();
    HeaderRecord record =
        HeaderRecord::makePartSet(stored, static_cast<uint32_t>(std::max<size_t>(1, parts.size())));
    record.offset = target;
    if (write(record.bytes.data(), record.bytes.size()) != record.bytes.size()) return failed();
    if (noted >= 0) {
        headerRecords[noted] = record;
    } else {
        headerRecords.push_back(record);
    }
    headerFlags |= PartSetRecordSeen;
    partSetValue = stored;
    flush();
    restorePosition(remembered);
    return true;
}

// Writes an info record with its payload at the selected item's start, or at the start of the file
// if nothing is selected or atFileStart is set. What is there now decides whether it may: nothing,
// an info record with an equal payload size, or a closing part-set record.
bool FileContainerStorage::writeInfoRecord(const std::vector<uint8_t>& payload, bool atFileStart) {
    if (!isOpen() || payload.size() > 0xFFFFFFFFu) return false;
    const ItemDescription* selected = selectedItem();
    const uint64_t at = !atFileStart && selected != nullptr ? selected->offset : 0;
    seek64(static_cast<int64_t>(at), FromStart);
    if (!isUsable()) return false;

    HeaderRecord existing;
    const uint64_t got = read(existing.bytes.data(), existing.bytes.size());
    const bool full = got == HeaderRecord::size && existing.hasMarker();
    if (full && existing.type() == HeaderRecord::Info) {
        // Only a record of the same size is replaced in place.
        if (existing.payloadSize() != payload.size()) return false;
    } else if (got != 0) {
        // Anything else there is content, unless it is a part-set record at the very end.
        const bool lonePartSet =
            full && existing.type() == HeaderRecord::PartSet &&
            at + HeaderRecord::size >= static_cast<uint64_t>(std::max<int64_t>(0, size()));
        if (!lonePartSet) return false;
    }
    // The probe moved the position, so it must go back before the record is written.
    seek64(static_cast<int64_t>(at), FromStart);
    if (!isUsable()) return false;

    const HeaderRecord record = HeaderRecord::makeInfo(static_cast<uint32_t>(payload.size()));
    if (write(record.bytes.data(), record.bytes.size()) != record.bytes.size()) return false;
    flush();
    if (!payload.empty() && write(payload.data(), payload.size()) != payload.size()) return false;
    // If the new record replaced the closing part-set record, the header walk no longer finds one,
    // and this call writes it again behind the payload.
    if (!writePartSetRecord(-1, "")) return false;
    // writePartSetRecord returns to the end of the payload, where a newly placed part-set record
    // now lies. Stepping over it keeps the next write from replacing it. In a new file with 100
    // payload bytes, the info part ends at 356, the part-set record fills 356 to 611, and writing
    // goes on at 612.
    if ((headerFlags & PartSetRecordSeen) != 0) seek64(HeaderRecord::size, FromCurrent);
    flush();
    return true;
}

// Reads the payload of the record at the very start of the container; info records further on are
// not searched. With an item selected, the caller must set atFileStart. The position is not
// restored and stands behind the payload on success.
bool FileContainerStorage::readInfoPayload(std::vector<uint8_t>& out, bool atFileStart) {
    if (!isOpen()) return false;
    if (!atFileStart && selectedItem() != nullptr) return false;
    seek64(0, FromStart);
    if (!isUsable()) return false;
    HeaderRecord record;
    if (read(record.bytes.data(), record.bytes.size()) != record.bytes.size()) return false;
    if (!record.hasMarker() || record.type() != HeaderRecord::Info) return false;
    const uint32_t bytes = record.count();
    if (bytes == 0) return false;
    // The payload must be there before memory is taken for it.
    if (static_cast<uint64_t>(std::max<int64_t>(0, size())) < HeaderRecord::size + uint64_t{bytes})
        return false;
    out.resize(bytes);
    seek64(HeaderRecord::size, FromStart);
    return isUsable() && read(out.data(), bytes) == bytes;
}

// The text is read from the file on first use. While it is empty, each call reads the header
// records again.
std::string FileContainerStorage::infoVersion() {
    if (infoVersionText.empty()) readHeaderRecords();
    return infoVersionText;
}

// --- Tables and lookup -------------------------------------------------------------------------------

bool FileContainerStorage::readTables() {
    const int64_t end = size();
    return getAvailableTocsFromRange(*this, tables,
                                     Range{0, static_cast<uint64_t>(std::numeric_limits<int64_t>::max())},
                                     end > 0 ? static_cast<uint64_t>(end) : 0);
}

// Seeks to the header, data start and data end of each TOC block. A container that is cut short or
// lacks a part has a position that cannot be reached, which leaves the storage unusable and fails
// the check.
bool FileContainerStorage::verifyTables() {
    if (!isOpen()) return false;
    const int64_t remembered = tell64();
    // Tables that cannot be read are a failed check, not an empty container.
    bool intact = !tables.empty() || readTables();
    // The first block's format sets the record size for the whole container; findItem relies on
    // the same rule.
    const uint32_t recordSize = tables.empty() ? smallRecordSize : recordSizeOf(tables.front().format);
    const auto seekTo = [&](uint64_t position) {
        // Sizes in the file are unsigned 64-bit, while seeking takes a signed offset. A larger
        // value would turn negative in the cast.
        if (position > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            intact = false;
            return;
        }
        seek64(static_cast<int64_t>(position), FromStart);
        if (!isUsable()) intact = false;
    };
    for (const TableRecord& table : tables) {
        seekTo(table.offset);
        // For a block at 0 with small records, two items and an id map, the entries start at 160 +
        // 16 = 176. The data starts three records later, at 656, because one closing record
        // follows the entries.
        const uint64_t dataStart = table.dataStart(recordSize);
        seekTo(dataStart);
        seekTo(dataStart + table.dataSize);
    }
    restorePosition(remembered);
    return intact;
}

bool FileContainerStorage::findItemById(uint32_t id, uint32_t version, ItemDescription& out) {
    return findItem(Lookup::ById, id, std::string(), version, out);
}

bool FileContainerStorage::findItemByName(const std::string& name, uint32_t version, ItemDescription& out) {
    return findItem(Lookup::ByName, 0, name, version, out);
}

// Searches the blocks for the highest matching version, or for the exact one if version is given.
// Blocks with an id map are searched by binary search for an id; otherwise the entries are
// scanned. It works from the root while no item is selected. out changes on success alone, and the
// file position is left wherever the search ended.
bool FileContainerStorage::findItem(Lookup lookup, uint32_t id, const std::string& name, uint32_t version,
                                    ItemDescription& out) {
    if (getChild() != nullptr || !isOpen()) return false;
    if (tables.empty() && !readTables()) return false;
    if (tables.empty()) return false;
    const uint32_t recordSize = recordSizeOf(tables.front().format);
    // The name fills the record from 0x20 to its end: 64 units in a small record, 304 in a large
    // one.
    const size_t nameUnits = (recordSize - 0x20) / 2;

    std::array<uint8_t, largeRecordSize> entry{};
    std::array<uint8_t, largeRecordSize> following{};
    const auto readAt = [&](uint64_t position, uint8_t* into) {
        seek64(static_cast<int64_t>(position), FromStart);
        return isUsable() && read(into, recordSize) == recordSize;
    };
    const auto corrupt = [&] {
        state = StateError;
        return false;
    };

    // Versions are unsigned; the "any version" value doubles as "nothing found yet", so an entry
    // that carries it is never returned.
    ItemDescription best;
    uint32_t bestVersion = anyVersion;
    bool finished = false;
    bool damaged = false;
    // An entry stores just its start; its end is the start of the next record, where zero means
    // the end of the data area. With starts 0 and 100, a closing record of 0 and 250 data bytes,
    // the items are 100 and 150 bytes long.
    const auto consider = [&](const TableRecord& table, const uint8_t* record, const uint8_t* next) {
        const uint64_t start = DETAIL::loadLe64(record);
        const uint64_t nextStart = DETAIL::loadLe64(next);
        const uint64_t end = nextStart == 0 ? table.dataSize : nextStart;
        // The item's bytes must lie in its block's data area, which the table walk bounded by the file.
        if (start > end || end > table.dataSize) {
            damaged = true;
            return;
        }
        const uint32_t entryVersion = DETAIL::loadLe32(record + 0x0C);
        // The first match is taken as it is, and later ones replace it if their version is higher.
        // Among equal versions the earliest entry stays.
        if (bestVersion == anyVersion || entryVersion > bestVersion) {
            best.name = DETAIL::decodeUtf16Le(record + 0x20, nameUnits);
            best.id = DETAIL::loadLe32(record + 0x08);
            best.version = entryVersion;
            best.attributeA = DETAIL::loadLe64(record + 0x10);
            best.attributeB = DETAIL::loadLe64(record + 0x18);
            best.offset = table.dataStart(recordSize) + start;
            best.size = end - start;
            best.tableOffset = table.offset;
            bestVersion = entryVersion;
        }
        if (bestVersion == version) finished = true;
    };

    for (const TableRecord& table : tables) {
        if (finished) break;
        const uint64_t entries = table.entriesStart(recordSize);
        if (lookup == Lookup::ById && table.idMap) {
            const std::vector<uint64_t>& map = *table.idMap;
            size_t low = 0;
            size_t high = map.size();
            int64_t found = -1;
            // The search needs the map in ascending order of id. The id is the high half of each
            // pair and the entry index the low half: 0x0000000700000002 means that id 7 is entry
            // 2.
            while (low < high) {
                const size_t mid = low + (high - low) / 2;
                const uint32_t mapped = static_cast<uint32_t>(map[mid] >> 32);
                if (mapped == id) {
                    found = static_cast<int64_t>(mid);
                    break;
                }
                if (id > mapped) {
                    low = mid + 1;
                } else {
                    high = mid;
                }
            }
            if (found < 0) continue;
            const uint32_t index = static_cast<uint32_t>(map[found]);
            // The index comes from the file and must name a real entry. The closing record at
            // index count is not an item.
            if (index >= table.count) return corrupt();
            const uint64_t at = entries + uint64_t{index} * recordSize;
            if (!readAt(at, entry.data())) return corrupt();
            if (version != anyVersion && DETAIL::loadLe32(entry.data() + 0x0C) != version) continue;
            // A map that points at another item's entry is no match.
            if (DETAIL::loadLe32(entry.data() + 0x08) != id) continue;
            // Even the last entry has a record after it, since the table holds count + 1 of them.
            if (!readAt(at + recordSize, following.data())) return corrupt();
            consider(table, entry.data(), following.data());
            if (damaged) return corrupt();
            continue;
        }

        seek64(static_cast<int64_t>(table.offset), FromStart);
        if (!isUsable() || read(entry.data(), recordSize) != recordSize) return corrupt();
        seek64(static_cast<int64_t>(entries), FromStart);
        if (!isUsable()) return corrupt();
        std::string entryName;
        for (uint32_t e = 0; e < table.count && !finished; ++e) {
            if (read(entry.data(), recordSize) != recordSize) return corrupt();
            if (version != anyVersion && DETAIL::loadLe32(entry.data() + 0x0C) != version) continue;
            if (lookup == Lookup::ById) {
                if (DETAIL::loadLe32(entry.data() + 0x08) != id) continue;
            } else {
                entryName = DETAIL::decodeUtf16Le(entry.data() + 0x20, nameUnits);
                if (entryName != name) continue;
            }
            // The record after the entry gives the end of its bytes; the scan goes on from there.
            if (read(following.data(), recordSize) != recordSize) return corrupt();
            // Stepping back one record lets the next pass read the following record as its own
            // entry; without it, each match would skip a neighbour.
            seek64(-static_cast<int64_t>(recordSize), FromCurrent);
            if (!isUsable()) return corrupt();
            consider(table, entry.data(), following.data());
            if (damaged) return corrupt();
        }
    }

    if (bestVersion == anyVersion) return false;
    uint64_t partIndex = 0;
    int64_t partBegin = 0;
    // Offsets in the tables run over the joined parts, so the part that holds the item's first
    // byte is worked out last, for the chosen version alone.
    if (!partForOffset(static_cast<int64_t>(best.offset), partIndex, partBegin)) return corrupt();
    best.partIndex = static_cast<uint32_t>(partIndex);
    out = std::move(best);
    return true;
}

// The last link of the chain is the item in use; null means that none is selected. The pointer
// refers into that link and must not be kept once the chain is dropped.
const FileContainerParser::ItemDescription* FileContainerStorage::selectedItem() const {
    const FileContainerParser* link = getChild();
    if (link == nullptr) return nullptr;
    while (link->getChild() != nullptr)
        link = link->getChild();
    return &link->getItem();
}

// --- Extraction --------------------------------------------------------------------------------------

void FileContainerStorage::setProgressState(int32_t value) {
    if (progressState == value) return;
    progressState = value;
    if (progressListener) progressListener->progressChanged(progressValue);
}

// Copies the selected item to a file below targetFolder, or below the container's own folder if
// that is empty. A given name replaces the item's own and passes the same path test. Each way out
// goes through finish, so the progress state does not stay at running.
bool FileContainerStorage::extractTo(const fs::path& targetFolder, fs::path* outPath,
                                     const std::string& name) {
    progressPercent = 0;
    setProgressState(ExtractRunning);
    const auto finish = [&](int32_t result) {
        // Set before the listener is told, on failure as well: 100 means that the run has ended,
        // and the state tells how.
        progressPercent = 100;
        setProgressState(result);
        return result == ExtractDone;
    };

    const ItemDescription* selected = isOpen() ? selectedItem() : nullptr;
    if (selected == nullptr) return finish(ExtractFailed);
    // Items are read with a 32-bit size.
    if (selected->size > largestPiece) return finish(ExtractFailed);
    // The copy keeps the item's extent and name independent of the chain for the rest of the run.
    const ItemDescription item = *selected;

    fs::path relative;
    if (!relativeTargetName(name.empty() ? item.name : name, relative)) {
        diagnostic = fmt::format("Error: extractTo refused the name \"{}\": it leaves the target folder.",
                                 name.empty() ? item.name : name);
        return finish(ExtractFailed);
    }
    const fs::path target = (targetFolder.empty() ? fs::path(folder) : targetFolder) / relative;

    seek64(static_cast<int64_t>(item.offset), FromStart);
    if (!isUsable()) return finish(ExtractFailed);

    FileStorage output;
    if (!output.open(target, ModeWrite, FileStorage::NoLock)) return finish(ExtractFailed);
    // A small item gets a buffer of its own size. For an empty item the buffer is empty, the loop
    // does not run, and an empty file is the successful result.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min(item.size, extractChunk)));
    uint64_t copied = 0;
    int32_t result = ExtractDone;
    while (copied < item.size) {
        const uint64_t piece = std::min<uint64_t>(buffer.size(), item.size - copied);
        if (read64(buffer.data(), piece) != piece) {
            result = ExtractFailed;
            break;
        }
        if (output.write(buffer.data(), piece) != piece) {
            result = ExtractWriteFailed;
            break;
        }
        copied += piece;
        // The size is at most 32 bits wide here, so the product fits in 64 bits. After 1 MiB of a
        // 3 MiB item this gives 33.
        progressPercent = static_cast<int32_t>(copied * 100 / item.size);
    }
    // The file is closed before a failed copy is removed, since Windows may refuse to delete a
    // file that is still open.
    output.close();
    if (result != ExtractDone) {
        // A partial copy would pass for the item.
        std::error_code ignored;
        fs::remove(target, ignored);
        return finish(result);
    }
    if (outPath != nullptr) *outPath = target;
    return finish(ExtractDone);
}

} // namespace OV::GP
