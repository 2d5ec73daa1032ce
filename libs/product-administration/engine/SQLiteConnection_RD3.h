// A thin SQL connection over the SQLite C interface, shared by the engine database, the database resource
// finder and the category database. One statement per call, prepared whole and finalized before the call
// returns; values from outside are passed as bound text parameters (?1, ?2, ...), never pasted into the
// statement. Not thread-safe: each owner serialises its own use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace OV::RD3 {

class SQLiteConnection {
public:
    // SQLite's open flags.
    static constexpr int kReadOnly = 1;
    static constexpr int kReadWrite = 2;
    static constexpr int kCreate = 4;

    using Parameters = std::vector<std::string>;

    struct IntTextRow {
        int32_t number = 0; // column 1
        std::string text;   // column 0
    };
    struct Row {
        int32_t number = 0; // column 3
        std::string third;  // column 2
        std::string second; // column 1
        std::string first;  // column 0
    };

    SQLiteConnection() = default;
    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    // Closes an open database first. Without kCreate the path must name an existing entry. The empty path
    // opens a private temporary database.
    bool open(const std::filesystem::path& path, int flags);
    void close();
    bool isOpen() const { return isOpenFlag; }

    // Each query fails, leaving the output untouched, when the connection is closed, the statement does not
    // prepare or bind, or its column count is not the one required. The list and vector queries empty the
    // output, take every row in order and succeed when stepping ends with "done" (rows read until a failure
    // stay). NULL reads as the empty text and as 0.
    bool queryTextList(const std::string& sql, std::list<std::string>& out,
                       const Parameters& parameters = {});
    bool queryTexts(const std::string& sql, std::vector<std::string>& out, const Parameters& parameters = {});
    bool queryIntTextRows(const std::string& sql, std::vector<IntTextRow>& out,
                          const Parameters& parameters = {});
    bool queryRows(const std::string& sql, std::vector<Row>& out, const Parameters& parameters = {});
    // Exactly one column; true, with the value, only when the statement yields exactly one row.
    bool queryInt(const std::string& sql, int32_t& out, const Parameters& parameters = {});

    // A statement without result: stepped until it yields no more rows; true when it ended with "done".
    bool execute(const std::string& sql, const Parameters& parameters = {});

private:
    // The prepared, bound statement when its column count is `columns` (any count when negative), else null.
    sqlite3_stmt* prepare(const std::string& sql, const Parameters& parameters, int columns);

    sqlite3* db = nullptr;
    bool isOpenFlag = false;
};

} // namespace OV::RD3
