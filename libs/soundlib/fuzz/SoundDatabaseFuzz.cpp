// Fuzz entry: arbitrary bytes as the sound database file, opened the way the program opens it (the page
// and structure check, the schema and its indexes, the scan status, the enum tables brought up to date),
// then its custom data read. Seeds are the database the program builds on its first start, with a sound's
// row and custom data. Any crash, leak, hang or exception is a finding; a damaged file must be refused,
// never opened.
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "testing/TempFolder.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace OV::FUZZ::SoundDatabaseFuzz {

namespace {

const OV::TESTING::TempFolder& scratch() {
    static const OV::TESTING::TempFolder folder("soundlib-fuzz-db");
    return folder;
}

std::filesystem::path inputFile() {
    return scratch() / "input" / "OVHalvionDatabase2_ul";
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    std::error_code ec;
    std::filesystem::remove_all(inputFile().parent_path(), ec);
    std::filesystem::create_directories(inputFile().parent_path(), ec);
    {
        std::ofstream out(inputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    OV::SND::PresetManagerDB db(inputFile());
    if (db.open(false) != 0) return 0;
    char buffer[64];
    db.getCustomData("Fuzz", buffer, sizeof buffer);
    db.setCustomData("Fuzz", "value", 5);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::optional<std::string> saved;
    if (const char* old = std::getenv("OV_FOLDER_LOCAL_APPDATA")) saved = old;
    ::setenv("OV_FOLDER_LOCAL_APPDATA", (scratch() / "appdata").c_str(), 1);
    OV::SND::PresetManagerDB::setProductName("Halvion");
    std::filesystem::path file;
    {
        OV::SND::DBPresetMaster master;
        if (master.openDatabase(false) >= 0 && master.getDatabase() != nullptr) {
            file = master.getDatabase()->getPath();
            master.getDatabase()->setCustomData("Fuzz", "seed", 4);
        }
        master.close();
    }
    if (saved)
        ::setenv("OV_FOLDER_LOCAL_APPDATA", saved->c_str(), 1);
    else
        ::unsetenv("OV_FOLDER_LOCAL_APPDATA");
    if (file.empty()) return {};
    // The same database in small pages, so the replay's every prefix of it costs less.
    sqlite3* connection = nullptr;
    if (sqlite3_open(file.c_str(), &connection) == SQLITE_OK)
        sqlite3_exec(connection, "PRAGMA page_size = 512; VACUUM;", nullptr, nullptr, nullptr);
    sqlite3_close(connection);
    std::ifstream in(file, std::ios::binary);
    return {std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
}

} // namespace OV::FUZZ::SoundDatabaseFuzz
