// The database object's columns, look-ahead tables and custom data entries.
#include "soundlib/PresetManagerDB_SND.h"

#include <atomic>
#include <cstring>

namespace OV::SND {

namespace {

// Every database object of the process gets the next number; it names its temporary tables.
std::atomic<int32_t> constructedDatabases{0};

} // namespace

PresetManagerDB::PresetManagerDB(std::filesystem::path path)
    : path(std::move(path)), connection(this), instanceNumber(++constructedDatabases) {
    db = &connection;
}

PresetManagerDB::~PresetManagerDB() {
    // The base would commit an open transaction after the connection, a member, is gone.
    setTransaction(false);
    for (const auto& [key, entry] : futureLook) {
        if (entry.queryText.empty()) continue;
        try {
            connection.execDML("DROP TABLE " + entry.tableName + ";");
        } catch (const CppSQLite3Exception&) {
        }
    }
}

void PresetManagerDB::defineColumns() {
    tableName = kPresetTableName;
    schemaVersion = kPresetSchemaVersion;
    futureLookBase = "FutureLook" + std::to_string(instanceNumber);
    for (const ColumnDefinition& definition : presetColumnTable()) {
        if (definition.kind <= 0) break;
        auto column = createColumn(definition.name, definition.kind, definition.width, definition.defaults);
        if (column) enterColumn(std::move(column));
    }
}

bool PresetManagerDB::syncDB() {
    setTransaction(true);
    const bool ok = DBPresetQueryBase::syncDB();
    setTransaction(false);
    return ok;
}

std::unique_ptr<DBFutureLookRequest> PresetManagerDB::createFutureLookRequest(const std::string& key,
                                                                              VeskSQLite* over) {
    auto [it, inserted] = futureLook.try_emplace(key);
    if (inserted) it->second.tableName = futureLookBase + key;
    return std::make_unique<DBFutureLookRequest>(over != nullptr ? over : &connection, tableName, this,
                                                 &it->second);
}

int32_t PresetManagerDB::getCustomData(const char* name, void* buffer, uint32_t length) {
    try {
        if (name == nullptr || *name == '\0') throw CppSQLite3Exception(-1, "entryName not Valid!");
        if (length == 0 || buffer == nullptr) throw CppSQLite3Exception(-2, "entryLen not Valid!");
        if (!connection.tableExists(kCustomDataTable)) return -3;
        CppSQLite3Query q = connection.execQuery(
            std::string("SELECT * FROM ") + kCustomDataTable + " WHERE Name = ?", {name});
        if (q.eof()) return -3;
        OV::PLATFORM::CppSQLite3Binary binary;
        binary.setEncoded(q.getStringField("Data"));
        const std::vector<uint8_t>& bytes = binary.getBinary();
        const size_t copied = std::min<size_t>(length, bytes.size());
        if (copied > 0) std::memcpy(buffer, bytes.data(), copied);
        return static_cast<int32_t>(copied);
    } catch (const CppSQLite3Exception&) {
        return -1;
    }
}

bool PresetManagerDB::setCustomData(const char* name, const void* bytes, uint32_t length) {
    try {
        if (name == nullptr || *name == '\0') throw CppSQLite3Exception(-1, "entryName not Valid!");
        if (length == 0 || bytes == nullptr) throw CppSQLite3Exception(-2, "entryLen not Valid!");
        const std::string table = kCustomDataTable;
        if (connection.tableExists(table)) {
            if (!connection.execQuery("SELECT * FROM " + table + " WHERE Name = ?", {name}).eof())
                connection.execDML("DELETE FROM " + table + " WHERE Name = ?", {name});
        } else {
            connection.execDML("CREATE TABLE " + table + "(Name varchar, Data BLOB);");
        }
        const std::string encoded =
            OV::PLATFORM::CppSQLite3Binary::encode(static_cast<const uint8_t*>(bytes), length);
        connection.execDML("INSERT INTO " + table + " VALUES(?, ?);", {name, encoded});
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

} // namespace OV::SND
