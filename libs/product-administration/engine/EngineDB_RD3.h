// The engine database pal.db: the version of each product seen at the last resource scan (inst_state) and
// of each resource package last copied into the engine's resource folder (rsrc_cache). No lock of its own:
// the product database uses it under its mutex, the resource scan and the resource manager on the
// resource-scan operation's thread.
#pragma once

#include "product-administration/client/UPID_RD3.h"
#include "product-administration/engine/SQLiteConnection_RD3.h"
#include "product-administration/engine/SupportsLogging_RD3.h"
#include "product-administration/resources/ResourcePackageInfo_RD3.h"

#include "gp/Version_GP.h"

#include <filesystem>

namespace OV::RD3 {

class EngineDB : public SupportsLogging {
public:
    // Opens or creates the file and makes sure the three tables exist. A file that cannot be opened leaves
    // a database whose every operation fails.
    explicit EngineDB(const std::filesystem::path& path);
    ~EngineDB() override = default;

    // 0 with the stored version; 20 when there is no row (the version is then untouched).
    int32_t getInstalledVersion(const UPID& upid, GP::Version& version);
    // 0 when the row was inserted or updated, 25 otherwise.
    int32_t setInstalledVersion(const UPID& upid, const GP::Version& version);

    bool hasResourceVersion(const ResourcePackageInfo& package);
    // A row exists and the package's version is not newer than the stored one.
    bool isResourceUpToDate(const ResourcePackageInfo& package);
    // 0 when stored; 12 for a package without product or type; 25 when the statement failed.
    int32_t setResourceVersion(const ResourcePackageInfo& package);

    SQLiteConnection& getConnection() { return connection; }

    // The stored form of a version: four parts, or major.minor.patch with its identifiers.
    static std::string versionText(const GP::Version& version);
    // A stored text back: only pure 7-bit ASCII counts, anything unparsable is the empty version.
    static GP::Version parseStoredVersion(const std::string& text);

private:
    SQLiteConnection connection;
};

} // namespace OV::RD3
