// Free-text and file-name searches over the sound database.
#include "soundlib/DBPresetMaster_SND.h"

#include "gp/FilePath_GP.h"
#include "gp/FileType_GP.h"
#include "gp/MessageBox_GP.h"
#include "gp/TextConversion_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/tools/SoundConverter/SoundInfoConversion_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/SoundContent_SND.h"

#include <sqlite3.h>

#include <algorithm>

namespace OV::SND {

namespace {

// The first token ends at a blank only; later ones also at a comma or a full stop.
std::vector<std::string> splitTokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::string token;
    auto flush = [&] {
        if (!token.empty()) tokens.push_back(token);
        token.clear();
    };
    for (char c : text) {
        const bool first = tokens.empty();
        if (c == ' ' || (!first && (c == ',' || c == '.')))
            flush();
        else
            token.push_back(c);
    }
    flush();
    return tokens;
}

// Only these failures say the file itself is missing, outdated or damaged; it is then rebuilt. Anything
// else (busy, read-only, I/O, a full disk) leaves the shared file alone.
bool mayRebuild(int32_t rc) {
    return rc == PresetManagerDB::kMissing || rc == PresetManagerDB::kOutOfDate ||
           rc == OV::PLATFORM::CPPSQLITE_ERROR || PresetManagerDB::isDamage(rc);
}

} // namespace

ProductTypeInfo getProductTypeInfo(int32_t id) {
    static constexpr ProductTypeInfo kTypes[] = {
        {6, "Aurelyn", "oaly"}, {8, "QS8", "oqs8"}, {7, "Halvion", "ohsv"}};
    for (const ProductTypeInfo& type : kTypes)
        if (type.id == id) return type;
    return {0, "Unknown", "ovs"};
}

ProductTypeInfo getHostProductTypeInfo() {
    return getProductTypeInfo(static_cast<int32_t>(OV::SOUND::getHostIdentity().productId));
}

bool addContentFolder(PresetManagerDB& database, const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::is_regular_file(path, ec) ? path.parent_path() : path;
    std::string text = OV::GP::fromPathString(folder);
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    folder = OV::GP::toPathString(text);
    if (text.empty() || !std::filesystem::exists(folder, ec)) return false;
    for (const std::filesystem::path& root : database.getContentFolders()) {
        if (PresetManagerDB::isPathInside(folder, root)) {
            database.appendContentFolder(std::move(folder));
            return true;
        }
    }
    database.stopScan(false);
    database.appendContentFolder(std::move(folder));
    return true;
}

int32_t DBPresetMaster::openDatabase(bool startTimer, int busyTimeoutMs) {
    if (database) database->stopScan(false);
    scanSoundFile.reset();
    database.reset();
    unreportedOpenCode = 0;
    std::unique_ptr<PresetManagerDB> db;
    int32_t rc = 0;
    // No exception leaves with a database half open: the object and its connection go with it.
    try {
        db = std::make_unique<PresetManagerDB>(PresetManagerDB::getDatabaseFileName(true));
        db->defineColumns();
        db->getVeskSQLite().setBusyTimeout(busyTimeoutMs);
        rc = db->open(startTimer);
        if (rc == 0) {
            database = std::move(db);
            return 0;
        }
        if (!mayRebuild(rc) || db->rebuildDatabase() != 0) return 6;
    } catch (const std::exception&) {
        return 6;
    }
    database = std::move(db);
    // A damaged file is said like an outdated one: the user learns that the sounds are analyzed again.
    unreportedOpenCode = rc == PresetManagerDB::kMissing                                      ? 3
                         : rc == PresetManagerDB::kOutOfDate || PresetManagerDB::isDamage(rc) ? 4
                                                                                              : 0;
    return unreportedOpenCode;
}

std::unique_ptr<DBPresetQueryRequest> DBPresetMaster::createSearchRequest(const std::string& text) {
    if (!database) return nullptr;
    PresetManagerDB& db = *database;
    auto request = std::make_unique<DBPresetQueryRequest>(db.getConnection(), db.getTableName(), &db);
    // No stored text holds a NUL, and a NUL would end the pattern early: such a search is refused.
    if (text.find('\0') != std::string::npos) {
        request->refuse("The search text holds a NUL character.");
        return request;
    }
    size_t length = std::min(text.size(), kMaxSearchBytes);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::vector<std::string> tokens = splitTokens(text.substr(0, length));
    if (tokens.size() > kMaxSearchWords) tokens.resize(kMaxSearchWords);
    // Through the kept search texts, every token folded as the contains condition folds it; a token
    // holding the texts' separator could match across two columns there, and compares the columns.
    const bool kept = !tokens.empty() && db.hasSearchText();
    std::vector<std::string> folded;
    for (const std::string& token : tokens) {
        if (kept && token.find(kSearchTextSeparator) == std::string::npos) {
            folded.push_back(token);
            OV::GP::toLowerRepairedUtf8(folded.back());
            continue;
        }
        DBPresetQueryRequest part(db.getConnection(), db.getTableName(), &db);
        part.setOrFlag(true);
        for (const std::string& name : db.getSearchedColumns())
            part.addContainsCondition(name, token);
        std::string clause;
        CppSQLite3Binds binds;
        if (part.buildWhere(clause, binds)) request->addIntersectClause(std::move(clause), std::move(binds));
    }
    if (tokens.empty() && db.hasSearchText()) {
        // The emptied field lists every row; sorted by name, the kept texts give them in order, unsorted.
        request->setSortedForm("doc_name", db.searchTextByName(0, false), db.searchTextByName(0, true), {});
        return request;
    }
    if (!folded.empty()) {
        CppSQLite3Binds binds = folded;
        binds.insert(binds.end(), folded.begin(), folded.end());
        request->setSortedForm("doc_name", db.searchTextByName(folded.size(), false),
                               db.searchTextByName(folded.size(), true), binds);
        request->addIntersectClause(db.searchTextCondition(folded.size()), std::move(binds));
    }
    return request;
}

std::vector<std::filesystem::path> DBPresetMaster::findSoundFilesByName(const std::filesystem::path& path) {
    std::vector<std::filesystem::path> found;
    if (!database) return found;
    PresetManagerDB& db = *database;
    const std::string fileName = path.filename().string();
    if (fileName.empty()) return found;
    DBPresetQueryRequest request(db.getConnection(), db.getTableName(), &db);
    request.addLikeCondition("DocPath", fileName, 2);
    DBPresetQueryResult result = request.execute();
    for (size_t i = 0; i < result.getIds().size(); ++i) {
        std::string stored;
        if (!result.selectEntry(static_cast<int32_t>(i)) || !result.getText("DocPath", stored)) continue;
        // The LIKE pattern also finds longer names that contain this one.
        std::filesystem::path storedPath(stored);
        if (storedPath.filename().string() == fileName) found.push_back(std::move(storedPath));
    }
    return found;
}

DBPresetMaster::DBPresetMaster()
    : colourTable{{"Blue", 0xFF0000FF},     {"Red", 0xFFFF0000},   {"Yellow", 0xFFFFFF00},
                  {"Orange", 0xFFFF9400},   {"Green", 0xFF00FF00}, {"Purple", 0xFFFF00FF},
                  {"Turquois", 0xFF4DC2C6}, {"Pink", 0xFFFFC4B8},  {"Grey", 0xFF969696},
                  {"White", 0xFFFFFFFF}} {}

DBPresetMaster::~DBPresetMaster() {
    // The scan thread may still use the scan document; it ends before either goes.
    if (database) database->stopScan(false);
}

void DBPresetMaster::attachScanSoundFile() {
    if (!database) return;
    database->stopScan(false);
    database->setScanSoundFile(nullptr);
    scanSoundFile = std::make_unique<DBSoundFile>(database.get());
    database->setScanSoundFile(scanSoundFile.get());
    std::set<std::string> extensions;
    if (OV::GP::FileTypeGroup* group = getSoundFilesGroup())
        for (const OV::GP::FileType* type : group->members)
            extensions.insert(type->extensions.begin(), type->extensions.end());
    database->setAcceptedFileTypes(std::move(extensions));
}

bool DBPresetMaster::setCurrentInt(const std::string& column, int32_t value) {
    DBPresetQueryBase* document = getSoundFile();
    return document && document->setInt(column, value);
}

bool DBPresetMaster::setCurrentText(const std::string& column, const std::string& text) {
    DBPresetQueryBase* document = getSoundFile();
    return document && document->setText(column, text);
}

bool DBPresetMaster::setCurrentList(const std::string& column, const std::vector<std::string>& list) {
    DBPresetQueryBase* document = getSoundFile();
    return document && document->setList(column, list);
}

int32_t DBPresetMaster::open(bool startTimer) {
    int32_t code = 0;
    if (!database) {
        code = openDatabase(startTimer);
        if (!database) return code;
    } else {
        code = unreportedOpenCode;
    }
    unreportedOpenCode = 0;
    attachScanSoundFile();
    // A file built or rebuilt just now is filled by a full scan: an update scan, paced after every file,
    // would take many minutes over a large library before the browser shows it.
    if (startTimer && (code == 3 || code == 4)) database->wantFullScan();
    std::filesystem::path folder;
    for (int32_t n = 0; SoundContent* content = contentAt(n); ++n)
        if (content->getKindFolder(kContentSounds, folder)) addContentFolder(*database, folder);
    if (getContentFolderPath(0, folder, kContentSounds)) addContentFolder(*database, folder);
    for (int32_t n = 1; n <= getContentPathCount(kContentSounds); ++n)
        if (getContentFolderPath(n, folder, kContentSounds)) addContentFolder(*database, folder);
    return code;
}

int32_t DBPresetMaster::rescanDatabase() {
    if (!database) return 1;
    if (database->isFullScanRunning()) return 5;
    database->stopScan(false);
    // The rows stay listed while the full scan reads every file again: the browser never shows a table
    // that is filling up as if it were the whole library.
    if (database->rebuildDatabase(true) != 0) return 6;
    return database->startRescan(2) ? 7 : 8;
}

bool DBPresetMaster::askStopRescan() {
    if (!database || !database->isFullScanRunning()) return true;
    const int32_t answer = OV::GP::showMessageBox(
        "The Process to rescan the Sound-Database is still running.\nDo you want to stop?", 2, 3, 0, nullptr);
    return answer == OV::GP::kAnswerYes;
}

void DBPresetMaster::close() {
    if (!database) return;
    database->setUpdateTimer(false);
    database->stopScan(false);
    database->setScanSoundFile(nullptr);
    database.reset();
    scanSoundFile.reset();
    unreportedOpenCode = 0;
}

bool DBPresetMaster::openSoundFileIfSupported(const std::filesystem::path& path) {
    OV::GP::FileTypeGroup* group = getSoundFilesGroup();
    return group && OV::GP::fileTypeGroupContainsPath(path, group) && openSoundFile(path);
}

bool DBPresetMaster::openSoundFile(const std::filesystem::path&) {
    return false;
}

bool DBPresetMaster::getTemplateSound(std::filesystem::path& path) {
    path = getProductInstallFolder() / "NewSound";
    path.replace_extension(getHostProductTypeInfo().extension);
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool isUserWritableFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return false;
    // Judged by the folder's text and by its real path: a link (the folder's own or one of its parents')
    // into a protected folder writes there as surely as the protected folder's own name.
    const std::filesystem::path real = OV::GP::realPathOf(folder);
    if (real.empty()) return false;
    const auto inside = [&](const std::filesystem::path& protectedFolder) {
        return OV::GP::containsPath(protectedFolder, folder) ||
               OV::GP::containsRealPath(protectedFolder, real);
    };
    try {
        if (inside(PresetManagerDB::getLibraryFolder())) return false;
    } catch (const std::filesystem::filesystem_error&) {
    }
    std::filesystem::path factoryRoot;
    if (SoundContent* factory = findContent(nullptr); factory && factory->getRoot(factoryRoot))
        if (inside(factoryRoot)) return false;
    return true;
}

bool DBPresetMaster::isValidSaveFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return isUserWritableFolder(std::filesystem::is_directory(path, ec) ? path : path.parent_path());
}

bool DBPresetMaster::canDeleteFile(const std::filesystem::path& path) {
    // The entry itself goes, never what a link of that name points to: its own folder is what is written.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    return isUserWritableFolder(std::filesystem::is_directory(status) ? path : path.parent_path());
}

int32_t DBPresetMaster::locateSoundFile(std::filesystem::path& path) {
    if (OV::SND::isSoundContainerPath(path)) return 0;
    std::filesystem::path relocated = relocateSoundFile(path);
    if (relocated.empty()) return 2;
    path = std::move(relocated);
    return 1;
}

std::filesystem::path DBPresetMaster::relocateSoundFile(const std::filesystem::path& original) {
    std::filesystem::path path = original;
    path.replace_extension(getHostProductTypeInfo().extension);
    if (OV::SND::isSoundContainerPath(path)) return path;
    const std::filesystem::path product = OV::GP::toPathString(PresetManagerDB::getProductName());
    try {
        const std::filesystem::path maker = OV::GP::getDocumentsMakerFolder();
        const std::filesystem::path shared = maker / "Shared Content" / "Sounds" / product;
        if (OV::GP::containsParentOf(shared, path)) {
            const std::filesystem::path candidate =
                maker / product / "Sounds" / path.lexically_relative(shared);
            if (OV::SND::isSoundContainerPath(candidate)) return candidate;
        }
    } catch (const std::filesystem::filesystem_error&) {
        // Without a Documents folder there is no shared content to look in.
    }
    const std::vector<std::filesystem::path> named = findSoundFilesByName(path);
    if (!named.empty()) {
        try {
            const std::filesystem::path factory = getCommonProgramFilesMakerFolder() / product / "Sounds";
            for (const std::filesystem::path& candidate : named)
                if (OV::GP::containsParentOf(factory, candidate) && OV::SND::isSoundContainerPath(candidate))
                    return candidate;
        } catch (const std::filesystem::filesystem_error&) {
        }
    }
    return {};
}

bool DBPresetMaster::addContentPath(const std::filesystem::path& path, int32_t kind) {
    const bool added = registerContentPath(path, kind);
    if (added && kind == kContentSounds && database) addContentFolder(*database, path);
    return added;
}

bool DBPresetMaster::removeContentPath(int32_t n, int32_t kind) {
    std::filesystem::path path;
    if (n < 1 || n > getContentPathCount(kind) || !getContentFolderPath(n, path, kind)) return false;
    unregisterContentPath(n, kind);
    if (kind == kContentSounds && database) database->removeContentFolder(path);
    return true;
}

} // namespace OV::SND
