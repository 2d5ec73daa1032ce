// The preset master's database side: it owns the sound database object and answers the browser's
// free-text search and the search for sound files by name. Runs on the user-interface thread.
#pragma once

#include "soundlib/PresetManagerDB_SND.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace OV::SND {

class DBPresetMaster {
public:
    PresetManagerDB* getDatabase() const { return database.get(); }
    void setDatabase(std::unique_ptr<PresetManagerDB> db) { database = std::move(db); }

    // Rows matching every token of the text in a text column, the bank name or an attribute; none without
    // a database.
    std::unique_ptr<DBPresetQueryRequest> createSearchRequest(const std::string& text);
    // The stored paths whose file name equals the path's file name.
    std::vector<std::filesystem::path> findSoundFilesByName(const std::filesystem::path& path);

private:
    std::unique_ptr<PresetManagerDB> database;
};

} // namespace OV::SND
