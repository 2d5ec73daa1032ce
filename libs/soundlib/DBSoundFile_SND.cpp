// The sound document's rows, file times, container metadata and preset chunk lists.
#include "soundlib/DBSoundFile_SND.h"

#include "gp/CompressedStream_GP.h"
#include "gp/FilePath_GP.h"
#include "gp/FileStream_GP.h"
#include "gp/MemoryStream_GP.h"
#include "ov-sound/ClassId_SOUND.h"
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace OV::SND {

namespace {

constexpr uint32_t kPresetChunkId = fourCC("prst");

std::mutex codesMutex;
uint32_t productTypeCode = 0x4F764861; // 'OvHa'
std::vector<uint32_t> acceptedTypeCodes;

// The first preset in depth-first child order.
OV::SOUND::Item* findFirstPreset(OV::SOUND::Item* item) {
    if (item == nullptr) return nullptr;
    if (item->isClass(OV::SOUND::ClassPreset, OV::SOUND::kItemMagic)) return item;
    for (auto& entry : item->getChildren())
        if (OV::SOUND::Item* found = findFirstPreset(entry.item.get())) return found;
    return nullptr;
}

bool streamGood(OV::GP::Stream& stream) {
    return stream.storage != nullptr && stream.storage->isUsable();
}

uint32_t byteSwapped(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

} // namespace

DBSoundFile::DBSoundFile(PresetManagerDB* db) {
    if (db != nullptr) attachDatabase(db);
    if (!container) openContainer();
}

DBSoundFile::~DBSoundFile() {
    closeContainer();
}

void DBSoundFile::attachDatabase(PresetManagerDB* db) {
    database = db;
    if (db == nullptr) return;
    copyColumns(*db);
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
    container = std::make_unique<OV::SOUND::Repository>();
    keptModes.clear();
    keptTypes.clear();
    return true;
}

bool DBSoundFile::closeContainer() {
    container.reset();
    keptModes.clear();
    keptTypes.clear();
    return true;
}

void DBSoundFile::clearValues() {
    closeContainer();
    openContainer();
    DBPresetQueryBase::clearValues();
}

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

void DBSoundFile::addAcceptedCreatorCode(uint32_t typeCode) {
    std::lock_guard lock(codesMutex);
    if (std::find(acceptedTypeCodes.begin(), acceptedTypeCodes.end(), typeCode) == acceptedTypeCodes.end())
        acceptedTypeCodes.push_back(typeCode);
}

bool DBSoundFile::checkDocumentCodes(uint32_t creatorCode, uint32_t typeCode, uint32_t) const {
    const uint32_t own = getTypeCode();
    if (own == 0) return true;
    if (creatorCode == getCreatorCode() && typeCode == own) return true;
    std::lock_guard lock(codesMutex);
    return std::find(acceptedTypeCodes.begin(), acceptedTypeCodes.end(), typeCode) != acceptedTypeCodes.end();
}

void DBSoundFile::getStateChunkIds(std::vector<uint32_t>& ids, int32_t) {
    ids.clear();
    ids.push_back(kPresetChunkId);
}

bool DBSoundFile::writeStateChunk(uint32_t, OV::GP::Stream&, int32_t) {
    return false;
}

bool DBSoundFile::readStateChunk(uint32_t, OV::GP::Stream&, int32_t, uint64_t) {
    return false;
}

bool DBSoundFile::readPresetChunks(OV::GP::Stream& stream, uint64_t size, int32_t kind) {
    if (kind == 0) return readStateChunk(kPresetChunkId, stream, 0, size);
    if (kind != 1 || stream.storage == nullptr) return false;
    const int64_t begin = stream.storage->tell64();
    const uint64_t end = static_cast<uint64_t>(begin) + size;
    uint32_t count = stream.readUInt32();
    if (!streamGood(stream)) return false;
    const int32_t order = stream.getByteOrder();
    bool swappedHeaders = false;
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
        stream.setByteOrder(order);
        if (!streamGood(stream)) return false;
        const auto at = static_cast<uint64_t>(stream.storage->tell64());
        if (at > end || length > end - at) return false;
        all = readStateChunk(id, stream, 1, length) && all;
        // The next header lies where this chunk ends, whatever its reader consumed.
        stream.storage->seek64(static_cast<int64_t>(at + length), OV::GP::IStorage::FromStart);
        if (!streamGood(stream)) return false;
    }
    return all;
}

bool DBSoundFile::writePresetChunks(OV::GP::Stream& stream, int32_t kind) {
    if (kind == 0) return writeStateChunk(kPresetChunkId, stream, 0);
    if (kind != 1) return false;
    std::vector<uint32_t> ids;
    getStateChunkIds(ids, 1);
    stream.writeUInt32(static_cast<uint32_t>(ids.size()));
    bool all = true;
    for (uint32_t id : ids) {
        OV::GP::MemoryStream chunk;
        static_cast<OV::GP::MemoryStorage*>(chunk.storage)->open(OV::GP::IStorage::ModeReadWrite, 8192, 8192);
        chunk.setByteOrder(stream.getByteOrder());
        all = writeStateChunk(id, chunk, 1) && all;
        const int64_t length = std::max<int64_t>(0, chunk.storage->tell64());
        stream.writeUInt64(static_cast<uint64_t>(length));
        stream.writeUInt32(id);
        stream.write(static_cast<OV::GP::MemoryStorage*>(chunk.storage)->data(),
                     static_cast<uint64_t>(length));
    }
    return all && streamGood(stream);
}

VeskSQLite* DBSoundFile::rowConnection() const {
    if (db != nullptr) return db;
    return database != nullptr ? &database->getVeskSQLite() : nullptr;
}

void DBSoundFile::setPathColumns(const std::filesystem::path& file) {
    setText("DocPath", OV::GP::fromPathString(file));
    setText("doc_name", OV::GP::fromPathString(file.stem()));
}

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

bool DBSoundFile::writeRow() {
    try {
        if (database == nullptr) throw CppSQLite3Exception(-1, "Stream Nil Message");
        std::string docPath;
        if (!getText("DocPath", docPath)) throw CppSQLite3Exception(-1, "Stream False Message");
        const std::filesystem::path file = OV::GP::toPathString(docPath);
        if (!database->isInContentFolder(file)) return true;
        VeskSQLite* over = rowConnection();
        DBPresetQueryRequest request(over, database->getTableName(), database);
        int32_t version = 0;
        if (getInt("doc_version", version) && version > static_cast<int32_t>(getDocumentVersion()))
            return false;
        if (!request.setText("DocPath", docPath)) throw CppSQLite3Exception(-1, "Stream False Message");
        DBPresetQueryResult result = request.execute();
        std::string fileTime;
        formatFileTime(database, file, fileTime);
        if (!result.getIds().empty() && result.selectEntry(0)) {
            std::string stored;
            getText("ModifyDate", stored);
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
            setText("ModifyDate", fileTime);
            entry.copyValues(*this);
            if (entry.insert() == 0) throw CppSQLite3Exception(-1, "Stream False Message");
        }
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool DBSoundFile::updateFromFile(const std::filesystem::path& file) {
    try {
        setText("DocPath", OV::GP::fromPathString(file));
        if (!loadRow()) return false;
        std::string stored;
        if (!getText("ModifyDate", stored)) return false;
        std::string fileTime;
        formatFileTime(database, file, fileTime);
        if (stored == fileTime) return true;
        // Older sound documents are not read here yet: only sound containers give rows.
        if (!isSoundContainerFile(file) || !readContainerInfo(file)) return false;
        return writeRow();
    } catch (...) {
        return false;
    }
}

bool DBSoundFile::readContainerInfo(const std::filesystem::path& file) {
    OV::GP::FileStream stream;
    if (!stream.fileStorage.open(file, OV::GP::IStorage::ModeRead)) return false;
    setInt("GeneralDocType", 0);
    OV::SOUND::Repository local;
    OV::SOUND::ReadContext context;
    context.clearFilter();
    context.setFilterMode(2);
    context.addWantedClass(OV::SOUND::ClassSoundInfoItem, OV::SOUND::kItemMagic);
    context.addWantedClass(OV::SOUND::ClassPreset, OV::SOUND::kItemMagic);
    if (!OV::SOUND::isSuccessCode(local.readBuffered(stream, context))) return false;
    if (findFirstPreset(local.getRoot()) == nullptr) return false;
    // The sound-information item is not part of the container library yet, so the row keeps the name
    // taken from the file and the values of a new sound.
    setText("doc_name", OV::GP::fromPathString(file.stem()));
    return true;
}

bool DBSoundFile::isSoundContainerFile(const std::filesystem::path& file) {
    OV::GP::FileStream stream;
    if (!stream.fileStorage.open(file, OV::GP::IStorage::ModeRead)) return false;
    return OV::SOUND::peekItemUuid(stream);
}

uint32_t DBSoundFile::openSoundDocument(const std::filesystem::path& file,
                                        OV::GP::CompressedFileStream& stream) const {
    if (!stream.create(file, OV::GP::IStorage::ModeRead, getDocumentTypeName(), getDocumentVersion()))
        return 1;
    uint32_t version = 0;
    const int32_t check = stream.compressedStorage.checkDocumentHeader(version);
    if (stream.storage != nullptr && stream.storage->isOpen())
        stream.setByteOrder(stream.compressedStorage.getByteOrder());
    if (check == OV::GP::CompressedStorage::HeaderMatches) return 0;
    return check == OV::GP::CompressedStorage::NewerDocument ? 2 : 3;
}

bool DBSoundFile::formatFileTime(PresetManagerDB*, const std::filesystem::path& file, std::string& out) {
    out = kUnknownFileTime;
    const boost::posix_time::ptime time = OV::GP::getLastWriteTime(file);
    if (time.is_special()) return true;
    const auto date = time.date();
    const auto day = time.time_of_day();
    const int year = date.year();
    if (year < 1400 || year > 9999) return true;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, static_cast<int>(date.month()),
                  static_cast<int>(date.day()), static_cast<int>(day.hours()),
                  static_cast<int>(day.minutes()), static_cast<int>(day.seconds()));
    out = text;
    return true;
}

} // namespace OV::SND
