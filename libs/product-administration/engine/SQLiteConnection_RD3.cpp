// SQLite statements: prepare, bind every value as text, step, finalize.
#include "product-administration/engine/SQLiteConnection_RD3.h"

#include <sqlite3.h>

#include <memory>
#include <system_error>

namespace OV::RD3 {

namespace {

struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

int32_t columnInt(sqlite3_stmt* statement, int column) {
    return static_cast<int32_t>(sqlite3_column_int(statement, column));
}

// Steps through every row, handing each to `take`; true when stepping ended with "done".
template <typename Take> bool stepRows(sqlite3_stmt* statement, Take take) {
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW)
        take(statement);
    return result == SQLITE_DONE;
}

} // namespace

SQLiteConnection::~SQLiteConnection() {
    close();
    if (db != nullptr) sqlite3_close_v2(db);
}

bool SQLiteConnection::open(const std::filesystem::path& path, int flags) {
    if (isOpenFlag) close();
    if ((flags & kCreate) == 0) {
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error)) || error) return false;
    }
    if (db != nullptr) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (result != SQLITE_OK || handle == nullptr) {
        // A failed open may still hand out a handle, which must be freed.
        if (handle != nullptr) sqlite3_close_v2(handle);
        return false;
    }
    db = handle;
    isOpenFlag = true;
    return true;
}

void SQLiteConnection::close() {
    if (!isOpenFlag) return;
    if (sqlite3_close(db) == SQLITE_OK) {
        db = nullptr;
        isOpenFlag = false;
    }
}

sqlite3_stmt* SQLiteConnection::prepare(const std::string& sql, const Parameters& parameters, int columns) {
    if (!isOpenFlag) return nullptr;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK ||
        raw == nullptr)
        return nullptr;
    Statement statement(raw);
    if (columns >= 0 && sqlite3_column_count(raw) != columns) return nullptr;
    if (static_cast<size_t>(sqlite3_bind_parameter_count(raw)) != parameters.size()) return nullptr;
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (sqlite3_bind_text(raw, static_cast<int>(i + 1), parameters[i].data(),
                              static_cast<int>(parameters[i].size()), SQLITE_TRANSIENT) != SQLITE_OK)
            return nullptr;
    }
    return statement.release();
}

bool SQLiteConnection::queryTextList(const std::string& sql, std::list<std::string>& out,
                                     const Parameters& parameters) {
    Statement statement(prepare(sql, parameters, 1));
    if (!statement) return false;
    out.clear();
    return stepRows(statement.get(), [&](sqlite3_stmt* s) { out.push_back(columnText(s, 0)); });
}

bool SQLiteConnection::queryTexts(const std::string& sql, std::vector<std::string>& out,
                                  const Parameters& parameters) {
    Statement statement(prepare(sql, parameters, 1));
    if (!statement) return false;
    out.clear();
    return stepRows(statement.get(), [&](sqlite3_stmt* s) { out.push_back(columnText(s, 0)); });
}

bool SQLiteConnection::queryIntTextRows(const std::string& sql, std::vector<IntTextRow>& out,
                                        const Parameters& parameters) {
    Statement statement(prepare(sql, parameters, 2));
    if (!statement) return false;
    out.clear();
    return stepRows(statement.get(), [&](sqlite3_stmt* s) {
        out.push_back(IntTextRow{columnInt(s, 1), columnText(s, 0)});
    });
}

bool SQLiteConnection::queryRows(const std::string& sql, std::vector<Row>& out,
                                 const Parameters& parameters) {
    Statement statement(prepare(sql, parameters, 4));
    if (!statement) return false;
    out.clear();
    return stepRows(statement.get(), [&](sqlite3_stmt* s) {
        out.push_back(Row{columnInt(s, 3), columnText(s, 2), columnText(s, 1), columnText(s, 0)});
    });
}

bool SQLiteConnection::queryInt(const std::string& sql, int32_t& out, const Parameters& parameters) {
    Statement statement(prepare(sql, parameters, 1));
    if (!statement) return false;
    if (sqlite3_step(statement.get()) != SQLITE_ROW) return false;
    const int32_t value = columnInt(statement.get(), 0);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) return false;
    out = value;
    return true;
}

bool SQLiteConnection::execute(const std::string& sql, const Parameters& parameters) {
    Statement statement(prepare(sql, parameters, -1));
    if (!statement) return false;
    return stepRows(statement.get(), [](sqlite3_stmt*) {});
}

} // namespace OV::RD3
