// A thin object layer over libsqlite3: a connection, a stepping query, a prepared statement, a printf-style
// buffer that knows SQLite's %q, a binary buffer with the text encoding that stored blobs use, and the one
// exception type all of them raise. Values reach SQL only through bind calls or %q; callers paste nothing
// else. An object is used by one thread at a time; SQLite's file locks and the busy time-out serialise
// connections to one file.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace OV::PLATFORM {

// The wrapper's own failures carry this code; SQLite's result codes pass through unchanged.
inline constexpr int CPPSQLITE_ERROR = 1000;

class CppSQLite3Exception {
public:
    CppSQLite3Exception(int code, std::string message) : code(code), message(std::move(message)) {}
    int errorCode() const { return code; }
    const std::string& errorMessage() const { return message; }

private:
    int code;
    std::string message;
};

// Values bound to the placeholders of a statement, in order; every one is bound as text, which SQLite
// compares by the column's affinity.
using CppSQLite3Binds = std::vector<std::string>;

class CppSQLite3Query {
public:
    CppSQLite3Query() = default;
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool eof, bool ownsStatement = true);
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query&& other) noexcept;
    ~CppSQLite3Query();

    bool eof() const;
    void nextRow();
    void finalize();

    int numFields() const;
    int fieldIndex(std::string_view name) const;
    const char* fieldName(int index) const;
    // SQLite's storage class of the field in the current row (1 integer ... 5 null).
    int fieldDataType(int index) const;
    bool fieldIsNull(int index) const;

    int getIntField(int index, int nullValue = 0) const;
    int getIntField(std::string_view name, int nullValue = 0) const;
    // Text of the field, or nullValue for NULL; bytes are returned as stored, whatever their encoding.
    std::string getStringField(int index, std::string_view nullValue = "") const;
    std::string getStringField(std::string_view name, std::string_view nullValue = "") const;
    const unsigned char* getBlobField(int index, int& length) const;

private:
    void checkStatement() const;
    void checkIndex(int index) const;

    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    bool atEnd = true;
    bool ownsStatement = true;
};

class CppSQLite3Statement {
public:
    CppSQLite3Statement() = default;
    using Trace = std::function<void(const std::string&)>;
    // The trace, when given, is the connection's and must outlive the statement.
    CppSQLite3Statement(sqlite3* db, sqlite3_stmt* stmt, const Trace* trace = nullptr)
        : db(db), stmt(stmt), trace(trace) {}
    CppSQLite3Statement(CppSQLite3Statement&& other) noexcept;
    CppSQLite3Statement& operator=(CppSQLite3Statement&& other) noexcept;
    ~CppSQLite3Statement();

    // Placeholders count from 1.
    void bind(int index, std::string_view text);
    void bind(int index, int value);
    void bindAll(const CppSQLite3Binds& values);
    // Steps the statement; the query borrows the statement, which stays with this object.
    CppSQLite3Query execQuery();
    int execDML();
    void reset();
    void finalize();
    // The statement text with the bound values put in as literals.
    std::string expandedSQL() const;
    // How often SQLite compiled the statement again since it was made (a schema change does that; its
    // columns may differ afterwards).
    int reprepareCount() const;

private:
    void checkStatement() const;
    void traceRun() const;

    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    const Trace* trace = nullptr;
};

class CppSQLite3DB {
public:
    static constexpr int kDefaultBusyTimeoutMs = 60000;

    CppSQLite3DB() = default;
    virtual ~CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;

    // Opens (creating when missing) the file at the UTF-8 path; closes a previous connection first.
    virtual void open(const std::string& path);
    void close();
    bool isOpen() const { return db != nullptr; }
    void setBusyTimeout(int milliseconds);

    bool tableExists(std::string_view table);
    // Runs statements without a result; answers the number of changed rows.
    int execDML(const std::string& sql, const CppSQLite3Binds& binds = {});
    CppSQLite3Query execQuery(const std::string& sql, const CppSQLite3Binds& binds = {});
    // The first field of the first row as an integer; "Invalid scalar query" without one.
    int execScalar(const std::string& sql, const CppSQLite3Binds& binds = {});
    CppSQLite3Statement compileStatement(const std::string& sql);
    int64_t lastRowId() const;

    // Receives the expanded text of every statement this connection runs, with its bound values (for
    // diagnostics and tests); compiled statements report each run.
    void setStatementTrace(std::function<void(const std::string&)> trace);

    sqlite3* handle() const { return db; }

private:
    void checkDB() const;
    sqlite3_stmt* compile(const std::string& sql, const CppSQLite3Binds& binds, bool traced = true);

    sqlite3* db = nullptr;
    int busyTimeoutMs = kDefaultBusyTimeoutMs;
    std::function<void(const std::string&)> statementTrace;
};

// A formatted text owned by the buffer; %q doubles apostrophes, %Q also quotes (or gives NULL).
class CppSQLite3Buffer {
public:
    CppSQLite3Buffer() = default;
    ~CppSQLite3Buffer();
    CppSQLite3Buffer(const CppSQLite3Buffer&) = delete;
    CppSQLite3Buffer& operator=(const CppSQLite3Buffer&) = delete;

    // SQLite's own printf: the compiler's format check does not know %q, so it is not declared printf-like.
    const char* format(const char* fmt, ...);
    operator const char*() const { return text != nullptr ? text : ""; }
    void clear();

private:
    char* text = nullptr;
};

// Binary data and its stored text form: an offset byte, then each byte minus the offset, with 0, 1 and 39
// (the apostrophe) escaped as two-byte pairs, so the text has neither zero bytes nor apostrophes.
class CppSQLite3Binary {
public:
    void setBinary(const uint8_t* data, size_t length);
    void setEncoded(std::string_view encoded);
    // Raises "Cannot decode binary" (1000) for a malformed text.
    const std::vector<uint8_t>& getBinary();
    const std::string& getEncoded();
    size_t getBinaryLength() { return getBinary().size(); }
    void clear();

    static std::string encode(const uint8_t* data, size_t length);
    static bool decode(std::string_view encoded, std::vector<uint8_t>& out);

private:
    std::vector<uint8_t> binary;
    std::string encoded;
    bool isEncoded = false; // which of the two forms is current
};

} // namespace OV::PLATFORM
