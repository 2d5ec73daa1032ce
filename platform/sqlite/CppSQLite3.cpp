// The SQLite object layer. Every failure becomes a CppSQLite3Exception; nothing here catches.
#include "platform/sqlite/CppSQLite3.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <new>
#include <utility>

namespace OV::PLATFORM {

namespace {

[[noreturn]] void raise(sqlite3* db, int rc) {
    throw CppSQLite3Exception(rc, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

[[noreturn]] void raise(const char* message) {
    throw CppSQLite3Exception(CPPSQLITE_ERROR, message);
}

std::string expanded(sqlite3_stmt* stmt) {
    char* text = sqlite3_expanded_sql(stmt);
    std::string out = text != nullptr ? text : "";
    sqlite3_free(text);
    return out;
}

} // namespace

// ---- query

CppSQLite3Query::CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool eof, bool ownsStatement)
    : db(db), stmt(stmt), atEnd(eof), ownsStatement(ownsStatement) {}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : db(std::exchange(other.db, nullptr)), stmt(std::exchange(other.stmt, nullptr)),
      atEnd(std::exchange(other.atEnd, true)), ownsStatement(other.ownsStatement) {}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) noexcept {
    if (this != &other) {
        finalize();
        db = std::exchange(other.db, nullptr);
        stmt = std::exchange(other.stmt, nullptr);
        atEnd = std::exchange(other.atEnd, true);
        ownsStatement = other.ownsStatement;
    }
    return *this;
}

CppSQLite3Query::~CppSQLite3Query() {
    finalize();
}

void CppSQLite3Query::checkStatement() const {
    if (stmt == nullptr) raise("Null Virtual Machine pointer");
}

void CppSQLite3Query::checkIndex(int index) const {
    checkStatement();
    if (index < 0 || index >= sqlite3_column_count(stmt)) raise("Invalid field index requested");
}

bool CppSQLite3Query::eof() const {
    checkStatement();
    return atEnd;
}

void CppSQLite3Query::nextRow() {
    checkStatement();
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        atEnd = true;
    } else if (rc != SQLITE_ROW) {
        atEnd = true;
        raise(db, rc);
    }
}

void CppSQLite3Query::finalize() {
    if (stmt != nullptr) {
        if (ownsStatement)
            sqlite3_finalize(stmt);
        else
            sqlite3_reset(stmt);
    }
    stmt = nullptr;
    atEnd = true;
}

int CppSQLite3Query::numFields() const {
    checkStatement();
    return sqlite3_column_count(stmt);
}

int CppSQLite3Query::fieldIndex(std::string_view name) const {
    checkStatement();
    const int count = sqlite3_column_count(stmt);
    for (int i = 0; i < count; ++i) {
        const char* field = sqlite3_column_name(stmt, i);
        if (field != nullptr && name == field) return i;
    }
    raise("Invalid field name requested");
}

const char* CppSQLite3Query::fieldName(int index) const {
    checkIndex(index);
    return sqlite3_column_name(stmt, index);
}

int CppSQLite3Query::fieldDataType(int index) const {
    checkIndex(index);
    return sqlite3_column_type(stmt, index);
}

bool CppSQLite3Query::fieldIsNull(int index) const {
    return fieldDataType(index) == SQLITE_NULL;
}

int CppSQLite3Query::getIntField(int index, int nullValue) const {
    if (fieldIsNull(index)) return nullValue;
    return sqlite3_column_int(stmt, index);
}

int CppSQLite3Query::getIntField(std::string_view name, int nullValue) const {
    return getIntField(fieldIndex(name), nullValue);
}

std::string CppSQLite3Query::getStringField(int index, std::string_view nullValue) const {
    if (fieldIsNull(index)) return std::string(nullValue);
    const auto* text = sqlite3_column_text(stmt, index);
    const int length = sqlite3_column_bytes(stmt, index);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text), length) : std::string();
}

std::string CppSQLite3Query::getStringField(std::string_view name, std::string_view nullValue) const {
    return getStringField(fieldIndex(name), nullValue);
}

const unsigned char* CppSQLite3Query::getBlobField(int index, int& length) const {
    checkIndex(index);
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, index));
    length = sqlite3_column_bytes(stmt, index);
    return data;
}

// ---- statement

CppSQLite3Statement::CppSQLite3Statement(CppSQLite3Statement&& other) noexcept
    : db(std::exchange(other.db, nullptr)), stmt(std::exchange(other.stmt, nullptr)),
      trace(std::exchange(other.trace, nullptr)) {}

CppSQLite3Statement& CppSQLite3Statement::operator=(CppSQLite3Statement&& other) noexcept {
    if (this != &other) {
        finalize();
        db = std::exchange(other.db, nullptr);
        stmt = std::exchange(other.stmt, nullptr);
        trace = std::exchange(other.trace, nullptr);
    }
    return *this;
}

CppSQLite3Statement::~CppSQLite3Statement() {
    finalize();
}

void CppSQLite3Statement::checkStatement() const {
    if (stmt == nullptr) raise("Null Virtual Machine pointer");
}

void CppSQLite3Statement::bind(int index, std::string_view text) {
    checkStatement();
    const int rc =
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) raise(db, rc);
}

void CppSQLite3Statement::bind(int index, int value) {
    checkStatement();
    const int rc = sqlite3_bind_int(stmt, index, value);
    if (rc != SQLITE_OK) raise(db, rc);
}

void CppSQLite3Statement::bindAll(const CppSQLite3Binds& values) {
    for (size_t i = 0; i < values.size(); ++i)
        bind(static_cast<int>(i + 1), values[i]);
}

void CppSQLite3Statement::traceRun() const {
    if (trace != nullptr && *trace) (*trace)(expanded(stmt));
}

CppSQLite3Query CppSQLite3Statement::execQuery() {
    checkStatement();
    traceRun();
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return CppSQLite3Query(db, stmt, true, false);
    if (rc == SQLITE_ROW) return CppSQLite3Query(db, stmt, false, false);
    sqlite3_reset(stmt);
    raise(db, rc);
}

int CppSQLite3Statement::execDML() {
    checkStatement();
    traceRun();
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        sqlite3_reset(stmt);
        raise(db, rc);
    }
    const int changes = sqlite3_changes(db);
    sqlite3_reset(stmt);
    return changes;
}

void CppSQLite3Statement::reset() {
    checkStatement();
    sqlite3_reset(stmt);
}

void CppSQLite3Statement::finalize() {
    if (stmt != nullptr) sqlite3_finalize(stmt);
    stmt = nullptr;
}

int CppSQLite3Statement::reprepareCount() const {
    checkStatement();
    return sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
}

std::string CppSQLite3Statement::expandedSQL() const {
    checkStatement();
    return expanded(stmt);
}

// ---- connection

CppSQLite3DB::~CppSQLite3DB() {
    close();
}

void CppSQLite3DB::open(const std::string& path) {
    close();
    sqlite3* handle = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        sqlite3_close(handle);
        throw CppSQLite3Exception(rc, message);
    }
    db = handle;
    sqlite3_extended_result_codes(db, 0);
    setBusyTimeout(busyTimeoutMs);
}

void CppSQLite3DB::close() {
    if (db != nullptr) {
        // Statements still open elsewhere keep the connection alive until they are finalized.
        sqlite3_close_v2(db);
        db = nullptr;
    }
}

void CppSQLite3DB::setBusyTimeout(int milliseconds) {
    busyTimeoutMs = milliseconds;
    if (db != nullptr) sqlite3_busy_timeout(db, milliseconds);
}

void CppSQLite3DB::checkDB() const {
    if (db == nullptr) raise("Database not open");
}

void CppSQLite3DB::setStatementTrace(std::function<void(const std::string&)> trace) {
    statementTrace = std::move(trace);
}

sqlite3_stmt* CppSQLite3DB::compile(const std::string& sql, const CppSQLite3Binds& binds, bool traced) {
    checkDB();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) raise(db, rc);
    if (stmt == nullptr) raise("Null Virtual Machine pointer"); // an empty statement text
    for (size_t i = 0; i < binds.size(); ++i) {
        const int brc = sqlite3_bind_text(stmt, static_cast<int>(i + 1), binds[i].data(),
                                          static_cast<int>(binds[i].size()), SQLITE_TRANSIENT);
        if (brc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            raise(db, brc);
        }
    }
    if (traced && statementTrace) statementTrace(expanded(stmt));
    return stmt;
}

bool CppSQLite3DB::tableExists(std::string_view table) {
    return execScalar("select count(*) from sqlite_master where type='table' and name=?",
                      {std::string(table)}) > 0;
}

int CppSQLite3DB::execDML(const std::string& sql, const CppSQLite3Binds& binds) {
    sqlite3_stmt* stmt = compile(sql, binds);
    int rc = sqlite3_step(stmt);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) raise(db, rc);
    return sqlite3_changes(db);
}

CppSQLite3Query CppSQLite3DB::execQuery(const std::string& sql, const CppSQLite3Binds& binds) {
    sqlite3_stmt* stmt = compile(sql, binds);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return CppSQLite3Query(db, stmt, true);
    if (rc == SQLITE_ROW) return CppSQLite3Query(db, stmt, false);
    sqlite3_finalize(stmt);
    raise(db, rc);
}

int CppSQLite3DB::execScalar(const std::string& sql, const CppSQLite3Binds& binds) {
    CppSQLite3Query query = execQuery(sql, binds);
    if (query.eof() || query.numFields() < 1) raise("Invalid scalar query");
    return query.getIntField(0);
}

CppSQLite3Statement CppSQLite3DB::compileStatement(const std::string& sql) {
    return CppSQLite3Statement(db, compile(sql, {}, false), &statementTrace);
}

int64_t CppSQLite3DB::lastRowId() const {
    checkDB();
    return sqlite3_last_insert_rowid(db);
}

// ---- buffer

CppSQLite3Buffer::~CppSQLite3Buffer() {
    clear();
}

void CppSQLite3Buffer::clear() {
    sqlite3_free(text);
    text = nullptr;
}

const char* CppSQLite3Buffer::format(const char* fmt, ...) {
    clear();
    va_list args;
    va_start(args, fmt);
    text = sqlite3_vmprintf(fmt, args);
    va_end(args);
    if (text == nullptr) raise("Cannot allocate memory");
    return text;
}

// ---- binary

void CppSQLite3Binary::setBinary(const uint8_t* data, size_t length) {
    try {
        binary.assign(data, data + length);
    } catch (const std::bad_alloc&) {
        raise("Cannot allocate memory");
    }
    isEncoded = false;
}

void CppSQLite3Binary::setEncoded(std::string_view text) {
    try {
        encoded.assign(text);
    } catch (const std::bad_alloc&) {
        raise("Cannot allocate memory");
    }
    isEncoded = true;
}

const std::vector<uint8_t>& CppSQLite3Binary::getBinary() {
    if (isEncoded) {
        std::vector<uint8_t> out;
        if (!decode(encoded, out)) raise("Cannot decode binary");
        binary = std::move(out);
        isEncoded = false;
    }
    return binary;
}

const std::string& CppSQLite3Binary::getEncoded() {
    if (!isEncoded) {
        encoded = encode(binary.data(), binary.size());
        isEncoded = true;
    }
    return encoded;
}

void CppSQLite3Binary::clear() {
    binary.clear();
    encoded.clear();
    isEncoded = false;
}

std::string CppSQLite3Binary::encode(const uint8_t* data, size_t length) {
    if (length == 0) return "x";
    std::array<size_t, 256> count{};
    for (size_t i = 0; i < length; ++i)
        ++count[data[i]];
    // The offset whose three escaped neighbours (0, 1 and the apostrophe after subtraction) are rarest.
    int e = 0;
    size_t best = length;
    for (int i = 1; i < 256; ++i) {
        if (i == '\'') continue;
        const size_t sum = count[i] + count[(i + 1) & 0xff] + count[(i + '\'') & 0xff];
        if (sum < best) {
            best = sum;
            e = i;
            if (sum == 0) break;
        }
    }
    std::string out;
    try {
        out.reserve(length * 257 / 254 + 3);
    } catch (const std::bad_alloc&) {
        raise("Cannot allocate memory");
    }
    out.push_back(static_cast<char>(e));
    for (size_t i = 0; i < length; ++i) {
        const int d = (data[i] - e) & 0xff;
        if (d == 0) {
            out.push_back(1);
            out.push_back(1);
        } else if (d == 1) {
            out.push_back(1);
            out.push_back(2);
        } else if (d == '\'') {
            out.push_back(1);
            out.push_back(3);
        } else {
            out.push_back(static_cast<char>(d));
        }
    }
    return out;
}

bool CppSQLite3Binary::decode(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    if (text.empty()) return false;
    const int e = static_cast<uint8_t>(text[0]);
    out.reserve(text.size() - 1);
    for (size_t i = 1; i < text.size(); ++i) {
        int c = static_cast<uint8_t>(text[i]);
        if (c == 0) break; // the stored form ends at its terminating zero
        if (c == 1) {
            if (++i >= text.size()) return false;
            const int next = static_cast<uint8_t>(text[i]);
            if (next == 1)
                c = 0;
            else if (next == 2)
                c = 1;
            else if (next == 3)
                c = '\'';
            else
                return false;
        }
        out.push_back(static_cast<uint8_t>((c + e) & 0xff));
    }
    return true;
}

} // namespace OV::PLATFORM
