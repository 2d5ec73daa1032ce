// The archive reader. The whole directory blob is read at open; walking it never touches the file,
// and every read inside it is bounded by the directory being walked.
#include "synth/modules/MonolythArchive_DSP.h"

#include "gp/TextConversion_GP.h"
#include "synth/modules/MonolythFormat_DSP.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace OV::HALVION {

namespace Format = DETAIL::MonolythFormat;

namespace {

// The sizes are compared first, so a pair of different length is refused without building the two
// strings. The copies are there because a view need not end in a zero byte, which c_str()
// guarantees.
bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return OV::GP::compareText(std::string(a).c_str(), std::string(b).c_str(), false) == 0;
}

class NameFilter : public MonolythSearchFilter {
public:
    // Keeps only a view, so the wanted text must outlive the filter. findFile and findDirectory
    // meet this by using the filter up before they return.
    explicit NameFilter(std::string_view wanted) : wanted(wanted) {}
    bool accept(std::string_view name) const override { return sameNameIgnoringCase(name, wanted); }

private:
    std::string_view wanted;
};

// Limits the end to the blob and then the position to that end, so no range taken from archive
// data can lead a read outside the directory vector. With a blob of 100 bytes, position 120 and
// end 150 both become 100, and every integer read then gives 0.
Format::BoundedReader readerOver(const DETAIL::MonolythState& state, size_t position, size_t end) {
    Format::BoundedReader reader;
    reader.bytes = state.directory.data();
    reader.end = end < state.directory.size() ? end : state.directory.size();
    reader.position = position < reader.end ? position : reader.end;
    return reader;
}

} // namespace

// --- filters ---------------------------------------------------------------------------------------

bool MonolythSearchFilter::accept(std::string_view) const {
    return true;
}

MonolythSearchFilter::ExtFilter::ExtFilter(const char* ext) {
    if (ext != nullptr) extension = ext;
}

// Only the text after the last "." counts, so "wave.old.txt" is tested as "txt". The null
// extension is kept apart as an empty optional and refuses every name that has a ".".
bool MonolythSearchFilter::ExtFilter::accept(std::string_view name) const {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return !extension.has_value();
    if (!extension.has_value()) return false;
    return sameNameIgnoringCase(name.substr(dot + 1), *extension);
}

// --- handles ---------------------------------------------------------------------------------------

MonolythHandle::MonolythHandle(const MonolythHandle& other) {
    // The new handle starts unbound, so bind adds it to liveHandles as a reference of its own;
    // copying the pointer alone would leave the count short.
    bind(other.state);
}

MonolythHandle& MonolythHandle::operator=(const MonolythHandle& other) {
    if (this != &other) bind(other.state);
    return *this;
}

MonolythHandle::~MonolythHandle() {
    unbind();
}

// Keeps liveHandles equal to the number of handles holding this state. Binding to the same state
// returns early and leaves the count alone; otherwise the old state is released before the new one
// is counted.
void MonolythHandle::bind(const std::shared_ptr<DETAIL::MonolythState>& to) {
    if (to == state) return;
    unbind();
    state = to;
    if (state) ++state->liveHandles;
}

void MonolythHandle::unbind() {
    // The count must drop before the reset, which may free the state if this was the last
    // reference to it.
    if (state) --state->liveHandles;
    state.reset();
}

// The copy describes the same entry but starts closed: open_ and storage keep their defaults. Only
// the source therefore gives back its place in openFiles.
MonolythFile::MonolythFile(const MonolythFile& other)
    : MonolythHandle(other), name_(other.name_), path_(other.path_), offset_(other.offset_),
      size_(other.size_) {}

MonolythFile& MonolythFile::operator=(const MonolythFile& other) {
    if (this == &other) return *this;
    // Must come before the handle is rebound, because closeStorage lowers openFiles on the state
    // this entry was opened from. After rebinding, it would lower the count of the wrong archive.
    closeStorage();
    MonolythHandle::operator=(other);
    name_ = other.name_;
    path_ = other.path_;
    offset_ = other.offset_;
    size_ = other.size_;
    return *this;
}

MonolythFile::~MonolythFile() {
    // Runs before the base destructor unbinds, so the state is still there to have its openFiles
    // lowered.
    closeStorage();
}

// Does nothing on a closed entry, so assignment, destruction and cursor reuse can call it without
// asking first. The flag and the shared count change together, which keeps openFiles from being
// lowered twice for one opening.
void MonolythFile::closeStorage() {
    if (!open_) return;
    storage.close();
    open_ = false;
    if (state) --state->openFiles;
}

// --- cursor ----------------------------------------------------------------------------------------

MonolythCursor::MonolythCursor(const MonolythDirectory& directory, const MonolythSearchFilter* filter)
    : directoryPath(directory.path_), filter(filter) {
    bind(directory.state);
    if (!state) return;
    Format::BoundedReader reader = readerOver(*state, directory.begin, directory.end);
    // The count is taken as signed, so a damaged value such as 0xFFFFFFFF becomes -1 and then an
    // empty directory. The walk starts just after these four bytes.
    const int32_t count = static_cast<int32_t>(reader.readUInt32());
    entriesLeft = count < 0 ? 0u : static_cast<uint32_t>(count);
    position = reader.position;
    end = reader.end;
}

// Finds the next entry of the wanted type that the filter accepts and leaves the cursor on the
// entry after it. fieldsAt is the place just after the name, where the caller reads the type's own
// fields. For a file named "a.wav" at position 100, the body starts at 105 and is 4 + 5 + 8 = 17
// bytes long, so fieldsAt is 114 and the next entry starts at 122. Each round passes at least the
// type byte, so the loop ends even on damaged lengths.
bool MonolythCursor::next(uint8_t wantedType, std::string& name, size_t& fieldsAt) {
    if (!state) return false;
    while (entriesLeft > 0 && position < end) {
        --entriesLeft;
        Format::BoundedReader reader = readerOver(*state, position, end);
        const uint8_t type = reader.readUInt8();
        const uint32_t bodyLength = reader.readUInt32();
        const size_t bodyStart = reader.position;
        // Compares with the room left instead of adding first, so a huge length cannot wrap; it
        // ends the walk at the directory's end.
        const size_t bodyEnd = bodyLength < end - bodyStart ? bodyStart + bodyLength : end;
        if (type == wantedType) {
            const uint32_t nameLength = reader.readUInt32();
            name = reader.readText(nameLength);
            if (filter == nullptr || filter->accept(name)) {
                fieldsAt = reader.position;
                position = bodyEnd;
                return true;
            }
        }
        position = bodyEnd;
    }
    // Makes the end final: a directory that runs out of bytes before its count is used up stays
    // finished on later calls.
    entriesLeft = 0;
    return false;
}

bool MonolythCursor::nextFile(MonolythFile& out) {
    std::string name;
    size_t fieldsAt = 0;
    // The name goes to a local first, so a search that finds nothing leaves out unchanged.
    if (!next(Format::fileEntry, name, fieldsAt)) return false;
    Format::BoundedReader reader = readerOver(*state, fieldsAt, end);
    const uint32_t offset = reader.readUInt32();
    const uint32_t size = reader.readUInt32();
    // The entry passed in may still be open from an earlier use. It is closed while still bound to
    // its old state, so that the right openFiles count is lowered.
    out.closeStorage();
    out.bind(state);
    // Built before the name is moved from on the next line.
    out.path_ = directoryPath / name;
    out.name_ = std::move(name);
    out.offset_ = offset;
    out.size_ = size;
    return true;
}

bool MonolythCursor::nextDirectory(MonolythDirectory& out) {
    std::string name;
    size_t fieldsAt = 0;
    if (!next(Format::directoryEntry, name, fieldsAt)) return false;
    Format::BoundedReader reader = readerOver(*state, fieldsAt, end);
    const uint32_t length = reader.readUInt32();
    out.bind(state);
    out.begin = reader.position;
    // The child's range is cut to what is left of the parent, so a nested directory can never
    // reach past the one that holds it.
    out.end = length < reader.remaining() ? reader.position + length : reader.end;
    out.path_ = directoryPath / name;
    return true;
}

// --- archive ---------------------------------------------------------------------------------------

MonolythArchive::MonolythArchive() : state(std::make_shared<DETAIL::MonolythState>()) {}

MonolythArchive::~MonolythArchive() {
    // Live handles keep the state (and the file) until the last of them goes.
    if (state->liveHandles == 0 && state->openFiles == 0) close();
}

// Also serves open as the way back from each failed step. The path stays, so path() still names
// the last archive tried.
bool MonolythArchive::close() {
    if (state->liveHandles > 0 || state->openFiles > 0) return false;
    state->file.close();
    state->directory.clear();
    state->directory.shrink_to_fit();
    state->open = false;
    state->fileSize = 0;
    return true;
}

bool MonolythArchive::open(const std::filesystem::path& path) {
    // The old archive goes first, and a refusal here leaves it open and its handles valid.
    if (!close()) return false;
    state->path = path;
    bool opened = false;
    try {
        opened = state->file.open(path, OV::GP::IStorage::ModeRead);
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened) {
        close();
        return false;
    }
    state->fileSize = state->file.getSizeAtOpen();

    uint8_t header[Format::headerBytes];
    if (state->file.read(header, sizeof header) != sizeof header ||
        std::memcmp(header, Format::magic, 4) != 0) {
        close();
        return false;
    }
    // Starts at 4, past the magic already compared. In a file of 1000 bytes the directory may take
    // at most 988, the rest after the 12-byte header.
    Format::BoundedReader fields{header, 4, sizeof header};
    const uint32_t zero = fields.readUInt32();
    const uint32_t directoryBytes = fields.readUInt32();
    // The blob cannot be larger than the file holds: a forged size must not make us allocate.
    if (zero != 0 || directoryBytes > state->fileSize - Format::headerBytes) {
        close();
        return false;
    }
    state->directory.resize(directoryBytes);
    if (directoryBytes > 0 && state->file.read(state->directory.data(), directoryBytes) != directoryBytes) {
        close();
        return false;
    }
    // Set last, so an open state has its whole directory in memory.
    state->open = true;
    return true;
}

// The first word of the blob is the root's length and is limited like a child's: in a blob of 40
// bytes a stated length of 100 gives the range 4 to 40. An empty blob gives an empty range, in
// which cursors find nothing.
bool MonolythArchive::rootDirectory(MonolythDirectory& out) const {
    if (!state->open) return false;
    Format::BoundedReader reader = readerOver(*state, 0, state->directory.size());
    const uint32_t length = reader.readUInt32();
    out.bind(state);
    out.begin = reader.position;
    out.end = length < reader.remaining() ? reader.position + length : reader.end;
    out.path_ = state->path;
    return true;
}

bool MonolythArchive::findFile(const MonolythDirectory& directory, std::string_view name,
                               MonolythFile& out) const {
    // A directory's offsets mean something only in its own blob, so one from another archive, or
    // an unbound one, is refused. Of several names equal but for case, the first in stored order
    // wins.
    if (directory.state != state) return false;
    NameFilter filter(name);
    MonolythCursor cursor(directory, &filter);
    return cursor.nextFile(out);
}

bool MonolythArchive::findDirectory(const MonolythDirectory& directory, std::string_view name,
                                    MonolythDirectory& out) const {
    if (directory.state != state) return false;
    NameFilter filter(name);
    // The cursor copies the range and path before out is written, so out may be the same object as
    // directory when walking down a path.
    MonolythCursor cursor(directory, &filter);
    return cursor.nextDirectory(out);
}

int32_t MonolythArchive::countFiles(const MonolythDirectory& directory,
                                    const MonolythSearchFilter* filter) const {
    if (directory.state != state) return 0;
    MonolythCursor cursor(directory, filter);
    MonolythFile file;
    int32_t count = 0;
    while (cursor.nextFile(file))
        ++count;
    return count;
}

OV::GP::IStorage* MonolythArchive::openFile(MonolythFile& file) {
    if (!state->open || file.state != state || file.open_ || state->openFiles > 0 || file.size_ == 0)
        return nullptr;
    // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass
    // the check.
    if (static_cast<uint64_t>(file.offset_) + file.size_ > state->fileSize) return nullptr;
    state->file.seek64(file.offset_, OV::GP::IStorage::FromStart);
    if (!state->file.isUsable()) return nullptr;
    if (!file.storage.open(file.offset_, file.size_, &state->file, false)) return nullptr;
    // Flag and count are raised only once the range storage is open, so the failing returns above
    // have nothing to undo.
    file.open_ = true;
    ++state->openFiles;
    return &file.storage;
}

void MonolythArchive::closeFile(MonolythFile& file) {
    // Ends the reading but leaves the handle bound, so close() goes on refusing until the handle
    // is destroyed or bound elsewhere.
    if (file.state == state) file.closeStorage();
}

} // namespace OV::HALVION
