// The preset master's database side: it owns the sound database object and answers the browser's
// free-text search and the search for sound files by name. Runs on the user-interface thread.
#pragma once

#include "soundlib/PresetManagerDB_SND.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace OV::SND {

// A product type of the host identity: its name and the extension of its sound files.
struct ProductTypeInfo {
    int32_t id;
    const char* name;
    const char* extension;
};
// Unknown types give {0, "Unknown", "ovs"}.
ProductTypeInfo getProductTypeInfo(int32_t id);

// A scan root for the database: a file's folder, or the folder itself. A folder inside an existing root is
// appended without touching a running scan; any other stops the scan first. False for an empty or missing
// folder.
bool addContentFolder(PresetManagerDB& database, const std::filesystem::path& path);

class DBPresetMaster {
public:
    PresetManagerDB* getDatabase() const { return database.get(); }
    void setDatabase(std::unique_ptr<PresetManagerDB> db) { database = std::move(db); }

    // Opens the database file, building or rebuilding it when needed: 0 opened, 3 it did not exist and
    // was built, 4 it was outdated or damaged and was rebuilt, 6 it could not be opened or built (then no
    // database is kept). A file another instance holds locked, or one that cannot be written, is left as it
    // is and answers 6.
    int32_t openDatabase(bool startTimer,
                         int busyTimeoutMs = OV::PLATFORM::CppSQLite3DB::kDefaultBusyTimeoutMs);

    // Rows matching every token of the text in a text column, the bank name or an attribute; none without
    // a database.
    std::unique_ptr<DBPresetQueryRequest> createSearchRequest(const std::string& text);
    // The stored paths whose file name equals the path's file name.
    std::vector<std::filesystem::path> findSoundFilesByName(const std::filesystem::path& path);

private:
    std::unique_ptr<PresetManagerDB> database;
};

} // namespace OV::SND
