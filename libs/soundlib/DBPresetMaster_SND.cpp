// Free-text and file-name searches over the sound database.
#include "soundlib/DBPresetMaster_SND.h"

#include "gp/FilePath_GP.h"

#include <sqlite3.h>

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
           rc == OV::PLATFORM::CPPSQLITE_ERROR || rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

} // namespace

ProductTypeInfo getProductTypeInfo(int32_t id) {
    static constexpr ProductTypeInfo kTypes[] = {
        {6, "Aurelyn", "oaly"}, {8, "QS8", "oqs8"}, {7, "Halvion", "ohsv"}};
    for (const ProductTypeInfo& type : kTypes)
        if (type.id == id) return type;
    return {0, "Unknown", "ovs"};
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
    database.reset();
    std::unique_ptr<PresetManagerDB> db;
    try {
        db = std::make_unique<PresetManagerDB>(PresetManagerDB::getDatabaseFileName(true));
    } catch (const std::exception&) {
        return 6;
    }
    db->defineColumns();
    db->getVeskSQLite().setBusyTimeout(busyTimeoutMs);
    const int32_t rc = db->open(startTimer);
    if (rc == 0) {
        database = std::move(db);
        return 0;
    }
    if (!mayRebuild(rc) || db->rebuildDatabase() != 0) return 6;
    database = std::move(db);
    return rc == PresetManagerDB::kMissing ? 3 : rc == PresetManagerDB::kOutOfDate ? 4 : 0;
}

std::unique_ptr<DBPresetQueryRequest> DBPresetMaster::createSearchRequest(const std::string& text) {
    if (!database) return nullptr;
    PresetManagerDB& db = *database;
    auto request = std::make_unique<DBPresetQueryRequest>(db.getConnection(), db.getTableName(), &db);
    for (const std::string& token : splitTokens(text)) {
        DBPresetQueryRequest part(db.getConnection(), db.getTableName(), &db);
        part.setOrFlag(true);
        for (const auto& column : db.getColumns()) {
            const int32_t kind = column->getType();
            if (kind == KindString || kind == KindDistinctList || kind == KindEnumSetList)
                part.addContainsCondition(column->getName(), token);
        }
        std::string clause;
        CppSQLite3Binds binds;
        if (part.buildWhere(clause, binds)) request->addIntersectClause(std::move(clause), std::move(binds));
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

} // namespace OV::SND
