// The sound document: loading and saving sound container files, the mapping between a preset's sound
// information and the columns, the rows, file times, container metadata and preset chunk lists.
#include "soundlib/DBSoundFile_SND.h"

#include "gp/CompressedStream_GP.h"
#include "gp/FilePath_GP.h"
#include "gp/FileStream_GP.h"
#include "gp/MemoryStream_GP.h"
#include "ov-sound/ClassId_SOUND.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/ItemIterator_SOUND.h"
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"
#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"
#include "ov-sound/tools/SoundConverter/SoundInfoConversion_SND.h"
#include "ov-sound/tools/SoundConverter/SoundInfo_SND.h"
#include "soundlib/ColumnTable_SND.h"
#include "soundlib/DBPresetMaster_SND.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <optional>

namespace OV::SND {

namespace {

// An older sound document is read in this order: an opening chunk tagged "ssnd", the "info" chunk,
// state chunks of differing ids, then the closing "SSND". The opening and closing ids differ only
// in case. "prst" is the id under which the whole state is read and written when the kind is 0.
constexpr uint32_t kPresetChunkId = fourCC("prst");
constexpr uint32_t kOpeningChunkId = fourCC("ssnd");
constexpr uint32_t kInfoChunkId = fourCC("info");
constexpr uint32_t kClosingChunkId = fourCC("SSND");
// Chunk bytes are read in steps of this size, so a length the stream cannot hold takes no memory beyond
// the bytes that do arrive.
constexpr uint64_t kChunkReadStep = 65536;

// Guards the two variables below, which all documents of the process share. It is not recursive,
// so a method that holds it must not call another that takes it.
std::mutex codesMutex;
// A value of 0 turns off the check in checkDocumentCodes: documents with any codes are then
// accepted.
uint32_t productTypeCode = 0x4F764861; // 'OvHa'
std::vector<uint32_t> acceptedTypeCodes;

using OV::SOUND::HPreset;
using OV::SOUND::Repository;
using OV::SOUND::SoundInfoData;
using OV::SOUND::SoundMetadata;

// The columns that hold the record's attributes, each limited to its own values.
constexpr const char* kTaxonomyColumns[] = {"VP_Type", "VP_SubType", "VP_Mode"};

// The record's key of the sound information's colour field (a fixed field's marker and name).
constexpr const char* kColourProperty = "\\@color";

// A colour number as the sound information writes it: the whole text a signed 32-bit decimal.
bool readColourNumber(const std::string& text, int32_t& number) {
    // from_chars takes no leading blank or plus sign and stops at the first character that is no
    // digit. "12" gives 12, while "12 " stops early and an out-of-range number reports an error,
    // so both are refused. A refused text may still have changed number; callers use it only after
    // true.
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && last == end && !text.empty();
}

// The "Color" column's tags in the column table's order, which the colour numbers count.
std::span<const EnumDefault> colourTags() {
    // Looks the column up by name rather than by position, so the table may be rearranged. The
    // order of the tags themselves is part of the file format, because colourNumber and colourName
    // count them.
    for (const ColumnDefinition& column : presetColumnTable())
        if (column.name != nullptr && std::string_view(column.name) == "Color") return column.defaults;
    // Without such a column there are no tags: colourNumber then answers 0 and colourName an empty
    // name.
    return {};
}

// The preset may lie at any depth below the root. A repository without one gives an invalid
// handle, which the callers test.
HPreset firstPreset(const Repository& repository) {
    OV::SOUND::ItemIterator<HPreset> presets(Repository::getRoot(repository),
                                             OV::SOUND::ItemIterator<HPreset>::kNoDepthLimit);
    return presets.current;
}

// The file name up to its last dot: a name that is only an extension (".ohsv", the save dialog's
// answer to an empty name) has no stem, as the documents' other platform names it.
std::filesystem::path documentStem(const std::filesystem::path& file) {
    // "Pad.v2.ohsv" gives "Pad.v2", "Pad" stays "Pad" and ".ohsv" gives an empty text, which
    // saveToFile refuses as a name. The standard library's stem() would answer ".ohsv" for the
    // last one.
    const std::string name = file.filename().string();
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name == "..") return name;
    return name.substr(0, dot);
}

// Puts an older document's storage behind the chunk that began at `start` with `size` bytes, whatever its
// reader took of it; false when the reader went beyond the chunk or the storage failed.
bool finishChunk(OV::GP::CompressedStorage& storage, OV::GP::Stream& stream, int64_t start, uint32_t size) {
    // For a chunk at 100 with 40 bytes, a reader that stopped at 120 has the rest skipped, one at
    // 140 has finished the chunk, and one at 141 went too far. The sum is made in 64 bits, so a
    // large size cannot wrap it.
    const int64_t at = storage.tell64();
    if (at < start || at > start + static_cast<int64_t>(size)) return false;
    // A chunk read to its end is closed by the read itself; an empty one is still open.
    if (at < start + static_cast<int64_t>(size) || size == 0) storage.skipChunk();
    // Asked last, so that a failure while skipping counts too, not only one left behind by the
    // reader.
    return stream.getState() != OV::GP::IStorage::StateError;
}

bool streamGood(OV::GP::Stream& stream) {
    return stream.storage != nullptr && stream.storage->isUsable();
}

// Turns a count that was read in the wrong byte order into the real one: 0x02000000 becomes 2.
uint32_t byteSwapped(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

} // namespace

// Leaves the document with an empty container whether or not there is a database, because
// loadFromFile refuses to read without one.
DBSoundFile::DBSoundFile(PresetManagerDB* db) {
    if (db != nullptr) attachDatabase(db);
    if (!container) openContainer();
}

DBSoundFile::~DBSoundFile() {
    closeContainer();
}

// Keeps the pointer for later row access, so the database must outlive its use here. The columns
// are taken over before the starting values are put into them. Null detaches the database and
// leaves the present columns as they are.
void DBSoundFile::attachDatabase(PresetManagerDB* db) {
    database = db;
    if (db == nullptr) return;
    copyColumns(*db);
    setNewSoundValues();
}

// Tempo is kept times ten, as setSoundInfoData takes it from tempoTimes10, so 1200 means 120 beats
// per minute. "White" stands for a sound without a colour: colourNumber turns it into 0.
void DBSoundFile::setNewSoundValues() {
    setInt("doc_version", static_cast<int32_t>(getDocumentVersion()));
    setInt("Tempo", 1200);
    setInt("NumInputs", 2);
    setInt("NumOutputs", 2);
    setText("doc_name", "Untitled");
    addEnumValue("Color", "White");
    addEnumValue("DeviceType", "Instrument");
}

bool DBSoundFile::openContainer() {
    closeContainer();
    // The factory is installed once at library start (and before a scan thread starts), never here: the
    // scanning document opens containers on the scan thread.
    if (OV::SOUND::getInstalledItemFactory() == nullptr)
        OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
    // Replaces any earlier container by an empty one. The kept modes and types described the old
    // container's sound and must go with it, or writePreset would add them to the next sound.
    container = std::make_unique<OV::SOUND::Repository>();
    keptModes.clear();
    keptTypes.clear();
    return true;
}

// Leaves the document without a container. A later save opens an empty one in
// preparePresetForWrite, while a load without a reset is refused until there is one again.
bool DBSoundFile::closeContainer() {
    container.reset();
    keptModes.clear();
    keptTypes.clear();
    return true;
}

// Takes ownership of the repository, and null leaves the document without a container. The columns
// are not read from it, and the kept modes and types stay empty until readPreset runs.
void DBSoundFile::adoptContainer(std::unique_ptr<OV::SOUND::Repository> repository) {
    closeContainer();
    container = std::move(repository);
}

// Drops the container along with the column values, so that state of the previous sound cannot be
// saved under the next one. The loaders set the path columns after this call.
void DBSoundFile::clearValues() {
    closeContainer();
    openContainer();
    DBPresetQueryBase::clearValues();
}

// Clears first because updateFromFile does not: one document is used for file after file, and
// values of the previous file would otherwise reach the next file's row.
bool DBSoundFile::addOrUpdateFile(const std::filesystem::path& file) {
    clearValues();
    return updateFromFile(file);
}

uint32_t DBSoundFile::getTypeCode() const {
    std::lock_guard lock(codesMutex);
    return productTypeCode;
}

void DBSoundFile::setProductTypeCode(uint32_t code) {
    std::lock_guard lock(codesMutex);
    productTypeCode = code;
}

// Stores type codes, whatever the name says: checkDocumentCodes compares the list with a
// document's type code only. Adding a code twice keeps one entry.
void DBSoundFile::addAcceptedCreatorCode(uint32_t typeCode) {
    std::lock_guard lock(codesMutex);
    if (std::find(acceptedTypeCodes.begin(), acceptedTypeCodes.end(), typeCode) == acceptedTypeCodes.end())
        acceptedTypeCodes.push_back(typeCode);
}

bool DBSoundFile::checkDocumentCodes(uint32_t creatorCode, uint32_t typeCode, uint32_t) const {
    // Must be fetched before the lock below, because getTypeCode takes the same mutex and a second
    // lock on this thread would never return.
    const uint32_t own = getTypeCode();
    if (own == 0) return true;
    if (creatorCode == getCreatorCode() && typeCode == own) return true;
    std::lock_guard lock(codesMutex);
    // A listed type code is enough here: the creator code counts only for the product's own type.
    return std::find(acceptedTypeCodes.begin(), acceptedTypeCodes.end(), typeCode) != acceptedTypeCodes.end();
}

// The ids decide which chunks writePresetChunks writes and in what order. Here it is one chunk for
// every kind.
void DBSoundFile::getStateChunkIds(std::vector<uint32_t>& ids, int32_t) {
    ids.clear();
    ids.push_back(kPresetChunkId);
}

// Answers false, which writePresetChunks reports as a failed write and writePreset turns into
// FileNothingWritten.
bool DBSoundFile::writeStateChunk(uint32_t, OV::GP::Stream&, int32_t) {
    return false;
}

bool DBSoundFile::readStateChunk(uint32_t, OV::GP::Stream&, int32_t, uint64_t) {
    return false;
}

// With kind 0 the whole chunk is one state. With kind 1 it is a list: a 32-bit count, then for
// each entry a 64-bit length, a 32-bit id and that many bytes. Other kinds are refused. An entry
// that does not fit the size ends the read with false, although entries before it have already
// been handed on.
bool DBSoundFile::readPresetChunks(OV::GP::Stream& stream, uint64_t size, int32_t kind) {
    if (kind == 0) return readStateChunk(kPresetChunkId, stream, 0, size);
    if (kind != 1 || stream.storage == nullptr) return false;
    const int64_t begin = stream.storage->tell64();
    // The size counts from the position before the count field, so this has to be taken before the
    // first read. Every entry is measured against this end.
    const uint64_t end = static_cast<uint64_t>(begin) + size;
    uint32_t count = stream.readUInt32();
    if (!streamGood(stream)) return false;
    const int32_t order = stream.getByteOrder();
    bool swappedHeaders = false;
    // An impossibly large count is taken as one written in the other byte order: 2 then arrives as
    // 0x02000000 and is swapped back. In such a list only the count and the entry headers are
    // reversed, while the chunk bytes keep the stream's own order.
    if (count > kMaxChunkCount) {
        if (order != OV::GP::Stream::AsStored) return true;
        count = byteSwapped(count);
        swappedHeaders = true;
    }
    bool all = true;
    for (uint32_t i = 0; i < count; ++i) {
        if (swappedHeaders) stream.setByteOrder(OV::GP::Stream::Reversed);
        const uint64_t length = stream.readUInt64();
        const uint32_t id = stream.readUInt32();
        // Restored after each header, since the reversed order holds for the length and id alone.
        // It also leaves the stream as the caller gave it when the loop returns early.
        stream.setByteOrder(order);
        if (!streamGood(stream)) return false;
        const auto at = static_cast<uint64_t>(stream.storage->tell64());
        // The position is tested first, because end - at is unsigned and would wrap to a huge
        // number if the header had already run past the end.
        if (at > end || length > end - at) return false;
        // Each chunk's reader sees its own bytes and no more: one declared shorter than its reader
        // expects (0 bytes, say) reads as that short, never from the headers and chunks after it.
        std::vector<uint8_t> bytes;
        // A length of 150000 is read as 65536, 65536 and 18928 bytes. A length of 0 skips the
        // loop, and the reader gets an empty stream.
        while (bytes.size() < length) {
            const size_t from = bytes.size();
            bytes.resize(from + static_cast<size_t>(std::min<uint64_t>(kChunkReadStep, length - from)));
            if (stream.read(bytes.data() + from, bytes.size() - from) != bytes.size() - from) return false;
        }
        if (!streamGood(stream)) return false;
        // Reads from the bytes vector, which is declared before it and so is destroyed after it.
        // The byte order has to be passed on, since the chunk's stream does not know how the
        // document was stored.
        OV::GP::MemoryStream chunk;
        chunk.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
        chunk.setByteOrder(order);
        // The call stands before && so that it is made even after an earlier chunk failed. The
        // remaining chunks are still loaded, and the failure shows only in the final result.
        all = readStateChunk(id, chunk, 1, length) && all;
    }
    return all;
}

// The counterpart of readPresetChunks: a count, then length, id and bytes for each chunk id. The
// answer is false if one chunk's writer refused or the stream failed.
bool DBSoundFile::writePresetChunks(OV::GP::Stream& stream, int32_t kind) {
    if (kind == 0) return writeStateChunk(kPresetChunkId, stream, 0);
    // Kind 2 (the host's save in save mode) is a chunk list too, of its own chunk set.
    if (kind != 1 && kind != 2) return false;
    std::vector<uint32_t> ids;
    getStateChunkIds(ids, kind);
    // Written before the chunks, so each id must produce an entry. That is why a chunk whose
    // writer fails still gets its header and whatever bytes it has.
    stream.writeUInt32(static_cast<uint32_t>(ids.size()));
    bool all = true;
    for (uint32_t id : ids) {
        // Every chunk is built in memory first, because its length goes before its bytes and is
        // known only once its writer is done.
        OV::GP::MemoryStream chunk;
        static_cast<OV::GP::MemoryStorage*>(chunk.storage)->open(OV::GP::IStorage::ModeReadWrite, 8192, 8192);
        chunk.setByteOrder(stream.getByteOrder());
        all = writeStateChunk(id, chunk, kind) && all;
        // The length is the position the writer left, not the size of the buffer, so a writer must
        // finish at the end of its data. A negative position counts as an empty chunk.
        const int64_t length = std::max<int64_t>(0, chunk.storage->tell64());
        stream.writeUInt64(static_cast<uint64_t>(length));
        stream.writeUInt32(id);
        stream.write(static_cast<OV::GP::MemoryStorage*>(chunk.storage)->data(),
                     static_cast<uint64_t>(length));
    }
    return all && streamGood(stream);
}

// The document's own connection comes before the database's shared one. Null means there is
// neither, which writeRow treats as an error.
VeskSQLite* DBSoundFile::rowConnection() const {
    if (db != nullptr) return db;
    return database != nullptr ? &database->getVeskSQLite() : nullptr;
}

// Names the sound after its file. On loading, the name in the file's sound information later
// replaces doc_name; on saving, this name is the one that goes into the file.
void DBSoundFile::setPathColumns(const std::filesystem::path& file) {
    setText("DocPath", OV::GP::fromPathString(file));
    setText("doc_name", OV::GP::fromPathString(documentStem(file)));
}

// Fills the columns in layers: path and file name, the database row, then the file's own sound
// information. Without a reset the row is not read and columns the file does not set keep their
// values.
uint32_t DBSoundFile::loadFromFile(const std::filesystem::path& file, bool resetFirst) {
    try {
        // Asked before anything is cleared, so a file of another kind leaves the present sound
        // untouched.
        if (!isSoundContainerFile(file)) return FileNotAccepted;
        if (resetFirst) clearValues();
        setPathColumns(file);
        OV::GP::FileStream stream;
        if (!stream.fileStorage.openRegularFile(file) || !container) return FileNotAccepted;
        OV::SOUND::ReadContext context;
        if (!OV::SOUND::isSuccessCode(container->readBuffered(stream, context))) {
            // Drops what was read so far, so that a later save cannot write half a container.
            closeContainer();
            return FileNotAccepted;
        }
        // The row's own values (rating, play count) first; the file's metadata then overrides them.
        if (resetFirst) loadRow();
        return readPreset(*container, 0, false);
    } catch (const std::exception&) {
        closeContainer();
        return FileNotAccepted;
    }
}

// Reads the state chunks first and the sound information after them, so the columns set from the
// information win over anything a chunk reader put there. onDocumentLoaded is called only when all
// steps succeeded, although onDocumentLoading has then already run.
uint32_t DBSoundFile::readPreset(Repository& repository, int32_t kind, bool flag) {
    onDocumentLoading(repository, kind, flag);
    HPreset preset;
    if (!getOrCreatePreset(repository, preset)) return FileNotAccepted;
    Repository::setPresetSubtreePacked(repository, preset, true);
    // Items left unread would mean an incomplete state, so the load is refused before any chunk is
    // handed on.
    if (Repository::hasUnloadedItems(preset, true)) return FileNotAccepted;
    const bool chunks =
        Repository::readPresetChunk(repository, preset, [this, kind](OV::GP::Stream& stream, uint64_t size) {
            return readPresetChunks(stream, size, kind);
        });
    if (!chunks) return FileNotAccepted;
    SoundInfoData record;
    if (!readPresetSoundInfo(repository, preset, record) || !setSoundInfoData(record) ||
        !keepTypeTree(repository, preset))
        return FileNotAccepted;
    onDocumentLoaded(repository);
    return FileDone;
}

// Sends sound containers to loadFromFile and reads everything else as an older chunk document.
// There the state comes from the first pass over the file and the sound information from a second
// one through readSoundInfoDataFromFile.
uint32_t DBSoundFile::loadSupportedFile(const std::filesystem::path& file, bool resetFirst) {
    try {
        if (isSoundContainerFile(file)) return loadFromFile(file, resetFirst);
        {
            // The inner block closes this stream before the same file is opened again for its
            // sound information.
            OV::GP::CompressedFileStream stream;
            const uint32_t opened = openSoundDocument(file, stream);
            if (opened != FileDone) return opened;
            if (resetFirst) clearValues();
            // An older document is not tied to a row: with an empty path loadRow answers at once,
            // and the sound gets a path only when saveToFile gives it one.
            setText("DocPath", "");
            setText("doc_name", OV::GP::fromPathString(documentStem(file)));
            if (resetFirst) loadRow();
            const uint32_t read = readSoundDocument(stream.compressedStorage, stream, 0, resetFirst);
            if (read != FileDone) return read;
        }
        std::vector<std::unique_ptr<SoundInfoData>> records;
        if (!readSoundInfoDataFromFile(file, records).isOk()) return FileNotAccepted;
        // A document without sound information is still loaded, with the columns as they stand.
        if (records.empty()) return FileDone;
        return setOlderSoundInfoData(*records.front()) ? FileDone : FileNotAccepted;
    } catch (const std::exception&) {
        return FileNotAccepted;
    }
}

bool DBSoundFile::readDocumentCodes(OV::GP::Stream& stream, uint32_t& creatorCode, uint32_t& typeCode,
                                    uint32_t& extra) {
    // Versions 0 and 1 hold the creator and type codes, and version 2 adds one more number. A
    // later version is refused, as its layout is not known here.
    const uint32_t version = stream.readUInt32();
    if (version > 2) return false;
    creatorCode = stream.readUInt32();
    typeCode = stream.readUInt32();
    extra = version == 2 ? stream.readUInt32() : 0;
    // The codes are never the last thing in a document, so reaching the end here means it was cut
    // short.
    if (stream.hasFailed() || stream.isAtEnd()) return false;
    return checkDocumentCodes(creatorCode, typeCode, extra);
}

// Walks the chunks in their fixed order. FileOtherDocument means the opening or info chunk was
// absent or unreadable, FileNotAccepted that the codes or the state chunks were refused. Returns
// before the state loop call neither of the two hooks.
uint32_t DBSoundFile::readSoundDocument(OV::GP::CompressedStorage& storage, OV::GP::Stream& stream,
                                        int32_t kind, bool readInfo) {
    if (storage.getChunkTag() != kOpeningChunkId) return FileOtherDocument;
    uint32_t creatorCode = 0;
    uint32_t typeCode = 0;
    uint32_t extra = 0;
    if (!readDocumentCodes(stream, creatorCode, typeCode, extra)) return FileNotAccepted;
    if (storage.getChunkTag() != kInfoChunkId) return FileOtherDocument;
    if (readInfo) {
        const int64_t start = storage.tell64();
        const uint32_t size = storage.getChunkSize();
        if (!readInfoChunk(stream) || !finishChunk(storage, stream, start, size)) return FileOtherDocument;
    } else {
        storage.skipChunk();
    }
    onOlderDocumentLoading(creatorCode, typeCode, kind);
    uint32_t result = FileDone;
    for (;;) {
        const uint32_t id = storage.getChunkTag();
        // A damaged chunk header is a failed read, not the end of the sound.
        if (stream.getState() == OV::GP::IStorage::StateError) {
            result = FileNotAccepted;
            break;
        }
        // A sound ends with its closing chunk: a document that stops before it was cut short, and its
        // state may be missing chunks.
        if (stream.hasFailed() || stream.isAtEnd() || id == OV::GP::CompressedStorage::methodNone) {
            result = FileNotAccepted;
            break;
        }
        if (id == kClosingChunkId) {
            storage.skipChunk();
            break;
        }
        const int64_t start = storage.tell64();
        const uint32_t size = storage.getChunkSize();
        // The next chunk starts where this one ends, whatever its reader took.
        if (!readStateChunk(id, stream, kind, size) || !finishChunk(storage, stream, start, size)) {
            result = FileNotAccepted;
            break;
        }
    }
    // Runs after a failed loop as well, so whatever onOlderDocumentLoading began can be ended. The
    // result still tells the caller of the failure.
    onOlderDocumentLoaded(creatorCode, typeCode, kind);
    clearModified();
    return result;
}

bool DBSoundFile::readInfoChunk(OV::GP::Stream& stream) {
    // An info chunk never reaches beyond the document chunk that holds it.
    std::optional<uint64_t> bytesLeft;
    // A chunk size of 0 gives no limit, and neither does a stream over another kind of storage.
    if (auto* storage = dynamic_cast<OV::GP::CompressedStorage*>(stream.storage))
        if (storage->getChunkSize() > 0) bytesLeft = storage->getChunkSize();
    SoundInfo info;
    if (!info.readInfoChunk(stream, std::nullopt, bytesLeft)) return false;
    SoundInfoData record;
    if (!convertSoundInfoToData(info, record).isOk()) return false;
    return setOlderSoundInfoData(record);
}

// Puts the host product in front of the older bank path, so {"Factory", "Pads"} becomes {product,
// "Factory", "Pads"}. setSoundInfoData takes Bankname from entry 1, which without this shift would
// be "Pads". The copying stops at the first entry the record refuses.
bool DBSoundFile::setOlderSoundInfoData(const SoundInfoData& converted) {
    SoundInfoData record = converted;
    record.bankPath.clear();
    record.setBankPathItem(0, getHostProductTypeInfo().name);
    for (const std::string& bank : converted.bankPath)
        if (!record.setBankPathItem(static_cast<int>(record.bankPath.size()), bank)) break;
    return setSoundInfoData(record);
}

// Called once the info chunk is done and before the first state chunk, so the columns are already
// set at that point.
void DBSoundFile::onOlderDocumentLoading(uint32_t, uint32_t, int32_t) {}

void DBSoundFile::onOlderDocumentLoaded(uint32_t, uint32_t, int32_t) {}

void DBSoundFile::onDocumentLoading(Repository&, int32_t, bool) {}

// Reached only after a complete load, unlike onOlderDocumentLoaded, which also follows a failed
// one.
void DBSoundFile::onDocumentLoaded(Repository&) {}

// Brings the container up to date with the columns and the state, for both saveToStream and
// saveToFile; those then write the container out. A document whose container was closed by a
// failed load starts from an empty one.
uint32_t DBSoundFile::preparePresetForWrite(int32_t kind) {
    if (!container) openContainer();
    if (!container) return FileNothingWritten;
    HPreset preset;
    if (!getOrCreatePreset(*container, preset)) return FileNothingWritten;
    Repository::setPresetSubtreePacked(*container, preset, true);
    // A container that was read only in part is never written back.
    if (Repository::hasUnloadedItems(preset, true)) return FileNothingWritten;
    return writePreset(*container, preset, kind);
}

// Writes the container alone: neither the path columns nor the database row change.
uint32_t DBSoundFile::saveToStream(OV::GP::Stream& stream, int32_t kind) {
    try {
        const uint32_t code = preparePresetForWrite(kind);
        if (code != FileDone) return code;
        return OV::SOUND::isSuccessCode(container->writeToStream(stream)) ? FileDone : FileNothingWritten;
    } catch (const std::exception&) {
        return FileNothingWritten;
    }
}

uint32_t DBSoundFile::saveToFile(const std::filesystem::path& file) {
    try {
        if (documentStem(file).empty()) return FileNothingWritten;
        // Has to come before the preset is prepared, because writePreset takes the sound's name
        // from doc_name.
        setPathColumns(file);
        const uint32_t code = preparePresetForWrite(0);
        if (code != FileDone) return code;
        // The container goes to a new file beside the old one, which it replaces only when complete.
        const uint32_t written = container->writeToFile(file);
        if (!OV::SOUND::isSuccessCode(written))
            return written == OV::SOUND::ResultCannotOpen ? FileCannotWrite
                   : written == OV::SOUND::ResultReadOnly ? FileReadOnly
                                                          : FileNothingWritten;
        // The file is already complete on disk here, so FileRowNotWritten reports a saved sound
        // whose database row is out of date.
        if (!writeRow()) return FileRowNotWritten;
        // The row is written: what the listeners answer does not undo that.
        database->notifyListeners(4);
        return FileDone;
    } catch (const std::exception&) {
        return FileNothingWritten;
    }
}

uint32_t DBSoundFile::writePreset(Repository& repository, const HPreset& preset, int32_t kind) {
    if (kind < 0 || kind > 2) return FileNothingWritten;
    // Set before the chunk and the row are written, so both are made with the present version. It
    // also lets writeRow pass its check for newer rows.
    setInt("doc_version", static_cast<int32_t>(getDocumentVersion()));
    setInt("GeneralDocType", 0);
    const bool chunks = Repository::writePresetChunk(
        repository, preset, [this, kind](OV::GP::Stream& stream) { return writePresetChunks(stream, kind); },
        false);
    if (!chunks) return FileNothingWritten;
    // The preset's own sound information is the base the columns are written over: what they do not
    // hold (the icon, attributes outside the database's taxonomy, the third bank-path entry) stays, and so
    // do its properties, which the columns' record leaves empty: the named ones and the fixed fields they
    // carry (the writer versions, colour, visibility, the tempo's exact value while the column agrees).
    SoundInfoData record;
    // A newly added preset may have no information yet. The record then stays at its defaults,
    // which is why the answer is not tested.
    readPresetSoundInfo(repository, preset, record);
    // Copied now because getSoundInfoData clears the record's properties; they are put back below.
    const SoundInfoData::TextMap properties = record.properties;
    if (!getSoundInfoData(record)) return FileNothingWritten;
    // The record refuses an empty bank name, so a cleared column would leave the loaded one in place.
    if (std::string bank; getText("Bankname", bank) && bank.empty() && record.bankPath.size() > 1)
        record.bankPath.resize(1);
    for (const auto& [key, value] : properties)
        record.setProperty(key, value);
    SoundMetadata metadata;
    // The restored properties can still name the old colour, so the colour from the column has to
    // be set after this step. "White" alone gives 0, no colour.
    record.assignToMetadata(metadata);
    // The colour column is where the sound's colour is chosen; the file keeps it as its colour number.
    if (std::vector<std::string> names; getList("Color", names)) metadata.colour = colourNumber(names);
    // The metadata is built new from the record, so the modes and the types with their sub types
    // that keepTypeTree noted at loading are added again here.
    for (const std::string& mode : keptModes)
        metadata.addMode(mode);
    for (const auto& [type, subTypes] : keptTypes) {
        metadata.addType(type);
        for (const std::string& subType : subTypes)
            metadata.addSubType(type, subType);
    }
    Repository::setPresetSoundInfo(repository, preset, metadata);
    return FileDone;
}

// May change the repository: one without a preset gets a new one under its root. An invalid handle
// and false mean that failed too.
bool DBSoundFile::getOrCreatePreset(Repository& repository, HPreset& out) {
    out = firstPreset(repository);
    if (!out.isValid()) out = Repository::addNewPreset(repository, Repository::getRoot(repository));
    return out.isValid();
}

bool DBSoundFile::readPresetSoundInfo(Repository& repository, const HPreset& preset, SoundInfoData& out) {
    const SoundMetadata* metadata = Repository::getPresetSoundInfo(repository, preset);
    if (metadata == nullptr) return false;
    out.assignFromItem(*metadata);
    return true;
}

bool DBSoundFile::keepTypeTree(Repository& repository, const HPreset& preset) {
    const SoundMetadata* metadata = Repository::getPresetSoundInfo(repository, preset);
    if (metadata == nullptr) return false;
    metadata->getModes(keptModes);
    SoundMetadata::TextSet types;
    metadata->getTypes(types);
    // The index creates an entry even for a type that has no sub types, so writePreset adds that
    // type again as well.
    for (const std::string& type : types)
        metadata->getSubTypes(type, keptTypes[type]);
    return true;
}

bool DBSoundFile::setSoundInfoData(const SoundInfoData& record) {
    setText("doc_name", record.name);
    setText("Author", record.author);
    setText("Vendor", record.vendor);
    setText("Comment", record.comment);
    setText("Icon", record.icon); // no such column: kept only in the file
    setInt("Tempo", static_cast<int32_t>(record.tempoTimes10));
    setInt("NumInputs", record.numInputs);
    setInt("NumOutputs", record.numOutputs);
    // Unsigned values above the signed range become negative in the column, and getSoundInfoData
    // casts them back to the same number: 0xFFFFFFFF is held as -1.
    setInt("CPUUsage", static_cast<int32_t>(record.cpuUsage));
    setInt("MemUsage", static_cast<int32_t>(record.memUsage));
    setInt("LoadTime", static_cast<int32_t>(record.loadTime));
    std::string bank;
    // A record without a second bank-path entry leaves the column alone, so a bank name that came
    // from the row survives.
    if (record.getBankPathItem(1, bank)) setText("Bankname", bank);
    for (const char* column : kTaxonomyColumns)
        setTaxonomyColumn(record, column);
    if (record.deviceKind == 1)
        setList("DeviceType", {"Instrument"});
    else if (record.deviceKind == 2)
        setList("DeviceType", {"Effect"});
    else
        setList("DeviceType", {});
    // The sound's own colour, when its sound information names one, is the column's; a file that carries
    // the field without a colour (0, a number beyond the tags) is a sound without one.
    const auto colour = record.properties.find(kColourProperty);
    // With the field "2" the column gets the second tag; with "0" or a number beyond the tags it
    // gets "White". If the field is absent or not a number, a colour already in the column stays,
    // and only an empty column becomes "White".
    int32_t number = 0;
    if (colour != record.properties.end() && readColourNumber(colour->second, number)) {
        const std::string name = colourName(number);
        setList("Color", {name.empty() ? std::string("White") : name});
    } else if (std::vector<std::string> color; getList("Color", color) && color.empty()) {
        setList("Color", {"White"});
    }
    return true;
}

// The first name that is a tag other than "White" decides, and its number is its position counted
// from 1: {"White", third tag} gives 3. No match gives 0.
int32_t DBSoundFile::colourNumber(const std::vector<std::string>& names) {
    const std::span<const EnumDefault> tags = colourTags();
    for (const std::string& name : names) {
        if (name == "White") continue;
        for (size_t i = 0; i < tags.size(); ++i)
            if (name == tags[i].name) return static_cast<int32_t>(i + 1);
    }
    return 0;
}

std::string DBSoundFile::colourName(int32_t number) {
    const std::span<const EnumDefault> tags = colourTags();
    // The lower bound is tested first, so a negative number never reaches the unsigned comparison.
    if (number < 1 || static_cast<size_t>(number) > tags.size()) return {};
    return tags[static_cast<size_t>(number - 1)].name;
}

// The record holds its attributes in one flat set, and each column picks the values it allows.
// Without a match the column is emptied, so values of an earlier sound or of the row do not
// remain.
bool DBSoundFile::setTaxonomyColumn(const SoundInfoData& record, const std::string& column) {
    std::vector<std::string> values;
    for (const std::string& value : allowedColumnValues(column))
        if (record.attributes.count(value) != 0) values.push_back(value);
    setList(column, values);
    return !values.empty();
}

// Writes the columns over the given record. A column that cannot be read leaves the record's field
// as it was, so the caller's starting values matter. The properties are always cleared, and a
// caller that needs them must save them first, as writePreset does.
bool DBSoundFile::getSoundInfoData(SoundInfoData& record) {
    std::string text;
    if (getText("doc_name", text)) record.name = text;
    if (getText("Author", text)) record.author = text;
    if (getText("Vendor", text)) record.vendor = text;
    if (getText("Comment", text)) record.comment = text;
    int32_t n = 0;
    if (getInt("NumInputs", n)) record.numInputs = n;
    if (getInt("NumOutputs", n)) record.numOutputs = n;
    if (getInt("CPUUsage", n)) record.cpuUsage = static_cast<uint32_t>(n);
    if (getInt("MemUsage", n)) record.memUsage = static_cast<uint32_t>(n);
    if (getInt("LoadTime", n)) record.loadTime = static_cast<uint32_t>(n);
    if (getInt("Tempo", n)) record.tempoTimes10 = static_cast<uint32_t>(n);
    record.setBankPathItem(
        0, getProductTypeInfo(static_cast<int32_t>(OV::SOUND::getHostIdentity().productId)).name);
    if (getText("Bankname", text)) record.setBankPathItem(1, text);
    record.clearProperties();
    // The taxonomy columns are the only source of taxonomy values; other attributes stay.
    for (const int side : {kInstrumentSide, kEffectSide}) {
        const std::set<std::string>* categories = getCategoryNames(kDatabaseTaxonomy, side);
        if (categories == nullptr) continue;
        for (const std::string& category : *categories)
            if (const std::vector<std::string>* values = getCategoryValues(kDatabaseTaxonomy, side, category))
                for (const std::string& value : *values)
                    record.eraseAttribute(value);
    }
    for (const char* column : kTaxonomyColumns) {
        std::vector<std::string> names;
        if (getList(column, names))
            for (const std::string& name : names)
                record.addAttribute(name);
    }
    std::vector<std::string> kinds;
    if (getList("DeviceType", kinds)) {
        const auto has = [&](const char* name) {
            return std::find(kinds.begin(), kinds.end(), name) != kinds.end();
        };
        // A sound marked as both counts as an instrument, and one marked as neither gets 0, for
        // which setSoundInfoData empties the column again.
        record.deviceKind = has("Instrument") ? 1 : has("Effect") ? 2 : 0;
    }
    return true;
}

// True does not mean a row was found: an empty path and a path without a row succeed too and leave
// the columns unchanged. False means no path column, no database or an SQL error.
bool DBSoundFile::loadRow() {
    std::string docPath;
    if (!getText("DocPath", docPath)) return false;
    if (docPath.empty()) return true;
    if (database == nullptr) return false;
    try {
        DBPresetQueryRequest request(rowConnection(), database->getTableName(), database);
        if (!request.setText("DocPath", docPath)) return false;
        DBPresetQueryResult result = request.execute();
        if (!result.getIds().empty() && result.selectEntry(0)) copyValues(result);
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// Inserts or updates the row found by DocPath. SQL errors and its own failures are thrown inside
// and all end as false.
bool DBSoundFile::writeRow() {
    try {
        if (database == nullptr) throw CppSQLite3Exception(-1, "Stream Nil Message");
        std::string docPath;
        if (!getText("DocPath", docPath)) throw CppSQLite3Exception(-1, "Stream False Message");
        const std::filesystem::path file = OV::GP::toPathString(docPath);
        // Files outside the content folder have no row, and leaving them out counts as success.
        if (!database->isInContentFolder(file)) return true;
        VeskSQLite* over = rowConnection();
        if (over == nullptr) throw CppSQLite3Exception(-1, "Stream Nil Message");
        // The look-up and the insert or update are one write: two programs saving one new sound at once
        // must not both insert it.
        WriteTransaction transaction(*over);
        DBPresetQueryRequest request(over, database->getTableName(), database);
        int32_t version = 0;
        // The version may have come from the row through loadRow. A row from a newer program is
        // left alone rather than overwritten with fewer or different values.
        if (getInt("doc_version", version) && version > static_cast<int32_t>(getDocumentVersion()))
            return false;
        if (!request.setText("DocPath", docPath)) throw CppSQLite3Exception(-1, "Stream False Message");
        DBPresetQueryResult result = request.execute();
        std::string fileTime;
        formatFileTime(database, file, fileTime);
        if (!result.getIds().empty() && result.selectEntry(0)) {
            std::string stored;
            // Reads this document's own column, not the result's: it is the file time known when
            // the row was last loaded or written.
            getText("ModifyDate", stored);
            // Another time means the file's content changed, so every column is copied. With the
            // same time only the modified columns go over, and values that others have since
            // written to the row stay. The switch is set back before updateEntry runs.
            if (stored != fileTime) {
                setText("ModifyDate", fileTime);
                result.setOnlyModified(false);
                result.copyValues(*this);
            } else {
                result.setOnlyModified(true);
                result.copyValues(*this);
                result.setOnlyModified(false);
            }
            if (!result.updateEntry()) throw CppSQLite3Exception(-1, "Stream False Message");
        } else {
            DBPresetQueryInsertEntry entry(over, database->getTableName(), database);
            // Set before the copy, so that the new row carries the file time and the next scan can
            // skip the file.
            setText("ModifyDate", fileTime);
            entry.copyValues(*this);
            if (entry.insert() == 0) throw CppSQLite3Exception(-1, "Stream False Message");
        }
        transaction.commit();
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// Brings one file's row up to date without loading its state. The row is loaded first, so values
// the file does not hold, such as the rating, are kept when it is written back.
bool DBSoundFile::updateFromFile(const std::filesystem::path& file) {
    try {
        setText("DocPath", OV::GP::fromPathString(file));
        if (!loadRow()) return false;
        std::string stored;
        if (!getText("ModifyDate", stored)) return false;
        std::string fileTime;
        formatFileTime(database, file, fileTime);
        // An unchanged file time ends the work here, which spares the scan from opening the file.
        if (stored == fileTime) return true;
        const bool read = isSoundContainerFile(file) ? readContainerInfo(file) : readSoundDocumentInfo(file);
        if (!read) return false;
        // ModifyDate still holds the old time at this point. writeRow needs that difference to
        // choose the full copy, and sets the new time itself.
        return writeRow();
    } catch (...) {
        return false;
    }
}

bool DBSoundFile::readContainerInfo(const std::filesystem::path& file) {
    OV::GP::FileStream stream;
    if (!stream.fileStorage.openRegularFile(file)) return false;
    setInt("GeneralDocType", 0);
    // A separate repository, so the document's own container and the sound in it are not replaced
    // by a scan.
    OV::SOUND::Repository local;
    OV::SOUND::ReadContext context;
    context.clearFilter();
    context.setFilterMode(2);
    // Only the preset and its sound information are wanted, so the scan need not load the sound's
    // state.
    context.addWantedClass(OV::SOUND::ClassSoundInfoItem, OV::SOUND::kItemMagic);
    context.addWantedClass(OV::SOUND::ClassPreset, OV::SOUND::kItemMagic);
    if (!OV::SOUND::isSuccessCode(local.readBuffered(stream, context))) return false;
    const HPreset preset = firstPreset(local);
    SoundInfoData record;
    // Unlike readPreset, a file without a preset is refused here and none is added.
    if (!preset.isValid() || !readPresetSoundInfo(local, preset, record)) return false;
    return setSoundInfoData(record);
}

// Reads the head of an older document as readSoundDocument does, but stops after the info chunk
// and calls no hooks.
bool DBSoundFile::readSoundDocumentInfo(const std::filesystem::path& file) {
    OV::GP::CompressedFileStream stream;
    if (openSoundDocument(file, stream) != FileDone) return false;
    OV::GP::CompressedStorage& storage = stream.compressedStorage;
    if (storage.getChunkTag() != kOpeningChunkId) return false;
    uint32_t creatorCode = 0;
    uint32_t typeCode = 0;
    uint32_t extra = 0;
    if (!readDocumentCodes(stream, creatorCode, typeCode, extra)) return false;
    setInt("GeneralDocType", 0);
    return storage.getChunkTag() == kInfoChunkId && readInfoChunk(stream);
}

// Looks only at the start of the file and closes it again, so callers open it anew. False also
// covers a file that cannot be opened.
bool DBSoundFile::isSoundContainerFile(const std::filesystem::path& file) {
    OV::GP::FileStream stream;
    if (!stream.fileStorage.openRegularFile(file)) return false;
    return OV::SOUND::peekItemUuid(stream);
}

// Both callers compare the answer with FileDone, and loadSupportedFile returns the other numbers
// as file codes, so these must agree with that list: 1 for a file that did not open, 2 for a newer
// document, 3 for any other header.
uint32_t DBSoundFile::openSoundDocument(const std::filesystem::path& file,
                                        OV::GP::CompressedFileStream& stream) const {
    if (!stream.openRegularFile(file, getDocumentTypeName(), getDocumentVersion())) return 1;
    uint32_t version = 0;
    const int32_t check = stream.compressedStorage.checkDocumentHeader(version);
    // The byte order is known only after the header check and must be set before the codes are
    // read. The check may leave the storage closed, hence the test.
    if (stream.storage != nullptr && stream.storage->isOpen())
        stream.setByteOrder(stream.compressedStorage.getByteOrder());
    if (check == OV::GP::CompressedStorage::HeaderMatches) return 0;
    return check == OV::GP::CompressedStorage::NewerDocument ? 2 : 3;
}

bool DBSoundFile::formatFileTime(PresetManagerDB*, const std::filesystem::path& file, std::string& out) {
    // Set first, so a time that cannot be read or printed still gives a fixed text that compares
    // equal on the next scan.
    out = kUnknownFileTime;
    const boost::posix_time::ptime time = OV::GP::getLastWriteTime(file);
    if (time.is_special()) return true;
    const auto date = time.date();
    const auto day = time.time_of_day();
    const int year = date.year();
    // Keeps the year at four digits, so each text has the same 19 characters. The texts are
    // compared as strings, and a changed format would make every file look modified.
    if (year < 1400 || year > 9999) return true;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, static_cast<int>(date.month()),
                  static_cast<int>(date.day()), static_cast<int>(day.hours()),
                  static_cast<int>(day.minutes()), static_cast<int>(day.seconds()));
    out = text;
    return true;
}

} // namespace OV::SND
