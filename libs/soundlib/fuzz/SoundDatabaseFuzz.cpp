// Fuzz entry: arbitrary bytes as the sound database file, opened the way the program opens it (its columns
// defined, the page and structure check, the schema and its indexes, the scan status, the enum tables
// brought up to date, the kept search texts made), then read as the browser reads it: the searches it sends
// (the empty field, a word through the kept texts, a word holding the texts' separator through the columns)
// sorted by name, the first rows' texts, and the custom data. Seeds are the database the program builds on
// its first start, with a sound's row and custom data, and that database with rows whose text is not UTF-8
// (which once ended the process inside a search function). Any crash, leak, hang or exception is a finding;
// a damaged file must be refused, never opened.
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/DBPresetQueryRequest_SND.h"
#include "soundlib/DBPresetQueryResult_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "testing/TempFolder.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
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

const std::filesystem::path& inputFile() {
    static const std::filesystem::path file = [] {
        const std::filesystem::path made = scratch() / "input" / "OVHalvionDatabase2_ul";
        std::error_code ec;
        std::filesystem::create_directories(made.parent_path(), ec);
        return made;
    }();
    return file;
}

// The input as the database file, with none of the files SQLite keeps beside a database (the log and
// its index, a rollback journal) that the last input's connection may have left: as a file copied in
// fresh. (An open makes nothing else in the folder; emptying and making the folder again per input
// cost a quarter of the replay.)
void writeInput(const uint8_t* data, size_t size) {
    static const std::string file = inputFile().string();
    for (const char* side : {"-wal", "-shm", "-journal"})
        ::unlink((file + side).c_str());
    // An input that cannot be written would be replayed as another: the replay stops, saying why.
    const auto fail = [] {
        std::perror(("SoundDatabaseFuzz: cannot write " + file).c_str());
        std::abort();
    };
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) fail();
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) fail();
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) fail();
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    writeInput(data, size);
    OV::SND::DBPresetMaster master;
    master.setDatabase(std::make_unique<OV::SND::PresetManagerDB>(inputFile()));
    OV::SND::PresetManagerDB& db = *master.getDatabase();
    db.defineColumns();
    if (db.open(false) != 0) return 0;
    const std::string separated = std::string("a") + OV::SND::kSearchTextSeparator + "b";
    for (const std::string& text : {std::string(), std::string("a"), std::string("\xC3\xA9 1"), separated}) {
        std::unique_ptr<OV::SND::DBPresetQueryRequest> request = master.createSearchRequest(text);
        if (request == nullptr) continue;
        OV::SND::DBPresetQueryResult result = request->execute("doc_name");
        const size_t shown = std::min<size_t>(result.getIds().size(), 20);
        for (size_t row = 0; row < shown; ++row) {
            std::string value;
            if (!result.selectEntry(static_cast<int32_t>(row))) continue;
            for (const char* column : {"DocPath", "doc_name", "Author", "Bankname", "VP_Type", "Color"})
                result.getText(column, value);
        }
    }
    char buffer[64];
    db.getCustomData("Fuzz", buffer, sizeof buffer);
    db.setCustomData("Fuzz", "value", 5);
    master.close();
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
        sqlite3_exec(connection, "PRAGMA journal_mode = DELETE; PRAGMA page_size = 512; VACUUM;", nullptr,
                     nullptr, nullptr);
    sqlite3_close(connection);
    std::vector<std::vector<uint8_t>> out;
    const auto read = [&] {
        std::ifstream in(file, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    read();
    // The reproducer: rows another program wrote with text that is not UTF-8, whose search texts the open
    // makes and whose folding the searches run.
    if (sqlite3_open(file.c_str(), &connection) == SQLITE_OK)
        sqlite3_exec(connection,
                     "INSERT INTO OVPresetMgrTable (DocPath, doc_name, Author, Bankname) VALUES "
                     "('/a/' || CAST(X'C3' AS TEXT) || '.ohsv', 'Bad' || CAST(X'80' AS TEXT) || 'Lead', "
                     "CAST(X'EDA080' AS TEXT), CAST(X'FF' AS TEXT)), ('/b.ohsv', CAST(X'F8808080' AS TEXT), "
                     "'Bo', 'Bank 1');",
                     nullptr, nullptr, nullptr);
    sqlite3_close(connection);
    read();
    return out;
}

} // namespace OV::FUZZ::SoundDatabaseFuzz
