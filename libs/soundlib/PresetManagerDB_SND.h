// The sound database object: the main table's column set over its own connection, the look-ahead tables
// of the browser's attribute lists and the store of named binary entries. Opening, rebuilding and
// rescanning the file belong to the database file's own code. Runs on the user-interface thread.
#pragma once

#include "soundlib/DBPresetQueryRequest_SND.h"
#include "soundlib/VeskSQLite_SND.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace OV::SND {

class PresetManagerDB : public DBPresetQueryBase {
public:
    static constexpr const char* kCustomDataTable = "DBCustomDataTable";

    explicit PresetManagerDB(std::filesystem::path path);
    ~PresetManagerDB() override;

    // The main table's columns, table name, schema version and look-ahead base name.
    void defineColumns();
    // The enum tables and their default rows, in one transaction.
    bool syncDB() override;

    std::unique_ptr<DBFutureLookRequest> createFutureLookRequest(const std::string& key,
                                                                 VeskSQLite* connection = nullptr);

    // Bytes copied (at most length); -1 for an empty name, a zero length or an error; -3 when there is no
    // entry of that name.
    int32_t getCustomData(const char* name, void* buffer, uint32_t length);
    bool setCustomData(const char* name, const void* bytes, uint32_t length);

    VeskSQLite& getVeskSQLite() { return connection; }
    const std::filesystem::path& getPath() const { return path; }
    int32_t getSchemaVersion() const { return schemaVersion; }
    const std::string& getFutureLookBaseName() const { return futureLookBase; }
    // Forgets the look-ahead tables (they belonged to a connection that was closed).
    void forgetFutureLookTables() { futureLook.clear(); }

private:
    std::filesystem::path path;
    VeskSQLite connection;
    int32_t schemaVersion = 0;
    int32_t instanceNumber;
    std::string futureLookBase;
    std::map<std::string, FutureLookEntry> futureLook;
};

} // namespace OV::SND
