// The engine database's statements. Every value is bound; the texts keep the table and column names only.
#include "product-administration/engine/EngineDB_RD3.h"

#include "product-administration/client/Constants_PA.h"
#include "product-administration/client/Error_PA.h"

#include "gp/TextConversion_GP.h"

#include <list>

namespace OV::RD3 {

namespace {

const std::string kCountInstalled = "SELECT COUNT(*) FROM inst_state WHERE upid=?1;";
const std::string kUpdateInstalled = "UPDATE inst_state set version = ?1 WHERE upid = ?2;";
const std::string kInsertInstalled = "INSERT INTO inst_state ( upid, version ) values(?1, ?2);";
const std::string kSelectInstalled = "SELECT version FROM inst_state WHERE upid=?1;";

const std::string kCountResource = "SELECT COUNT(*) FROM rsrc_cache WHERE level_1=?1 AND type=?2;";
const std::string kSelectResource = "SELECT version FROM rsrc_cache WHERE level_1=?1 AND type=?2;";
const std::string kUpdateResource = "UPDATE rsrc_cache set version = ?1 WHERE level_1 = ?2 AND type = ?3;";
const std::string kInsertResource = "INSERT INTO rsrc_cache ( level_1, type, version ) values(?1, ?2, ?3);";

} // namespace

EngineDB::EngineDB(const std::filesystem::path& path) {
    if (!connection.open(path, SQLiteConnection::kReadWrite | SQLiteConnection::kCreate)) return;
    for (std::string_view schema :
         {PA::createInstalledStateTable, PA::createResourceCacheTable, PA::createUpdateCacheTable}) {
        if (!connection.isOpen()) break;
        connection.execute(std::string(schema));
    }
}

std::string EngineDB::versionText(const GP::Version& version) {
    return version.toText(4);
}

GP::Version EngineDB::parseStoredVersion(const std::string& text) {
    return GP::parseVersionString(GP::asciiOrEmpty(text));
}

int32_t EngineDB::getInstalledVersion(const UPID& upid, GP::Version& version) {
    std::list<std::string> texts;
    if (!connection.queryTextList(kSelectInstalled, texts, {toString(upid)}) || texts.empty())
        return PA::ErrorProductNotFound;
    version = parseStoredVersion(texts.front());
    return PA::ErrorNone;
}

int32_t EngineDB::setInstalledVersion(const UPID& upid, const GP::Version& version) {
    const std::string upidText = toString(upid);
    int32_t count = 0;
    if (!connection.queryInt(kCountInstalled, count, {upidText})) count = 0;
    const bool stored = count > 0 ? connection.execute(kUpdateInstalled, {versionText(version), upidText})
                                  : connection.execute(kInsertInstalled, {upidText, versionText(version)});
    return stored ? PA::ErrorNone : PA::ErrorQueryFailed;
}

bool EngineDB::hasResourceVersion(const ResourcePackageInfo& package) {
    if (package.product.empty() || package.type.empty()) return false;
    int32_t count = 0;
    if (!connection.queryInt(kCountResource, count, {package.makeLevel1Key(), package.type})) count = 0;
    return count > 0;
}

bool EngineDB::isResourceUpToDate(const ResourcePackageInfo& package) {
    if (package.product.empty() || package.type.empty()) return false;
    std::list<std::string> texts;
    if (!connection.queryTextList(kSelectResource, texts, {package.makeLevel1Key(), package.type}) ||
        texts.empty())
        return false;
    return package.version <= parseStoredVersion(texts.front());
}

int32_t EngineDB::setResourceVersion(const ResourcePackageInfo& package) {
    if (package.product.empty() || package.type.empty()) return PA::ErrorNotApplicable;
    const std::string key = package.makeLevel1Key();
    const std::string text = versionText(package.version);
    const bool stored = hasResourceVersion(package)
                            ? connection.execute(kUpdateResource, {text, key, package.type})
                            : connection.execute(kInsertResource, {key, package.type, text});
    return stored ? PA::ErrorNone : PA::ErrorQueryFailed;
}

} // namespace OV::RD3
