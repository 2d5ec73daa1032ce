// The sound database's connection: the SQLite layer's connection with a pointer to the database object
// that owns it. Used by one thread at a time (the owner's).
#pragma once

#include "platform/sqlite/CppSQLite3.h"

#include <sqlite3.h>

namespace OV::SND {

class PresetManagerDB;

// The SQL function every connection of the sound database has: ov_contains(pattern, value, ...) is 1
// when one of the values contains the pattern, both folded to lower case by the foundation's simple case
// mapping (OV::GP::toLowerUtf8; the caller folds the pattern the same way), so that searches ignore
// the case of any letter and not only of ASCII ones; the pattern is taken literally. One call tests
// every searched column of a row, which keeps the search within the browser's time.
inline constexpr const char* kContainsFunction = "ov_contains";
// The kept search text of a row: ov_search_text(value, ...) folds every value as ov_contains folds it and
// joins them by the separator (a NUL inside a value becomes the separator too); ov_holds(text, pattern,
// ...) is 1 when the text holds every pattern byte for byte. A pattern without the separator then lies in
// the kept text exactly when one of the values holds it.
inline constexpr const char* kSearchTextFunction = "ov_search_text";
inline constexpr const char* kHoldsFunction = "ov_holds";
inline constexpr char kSearchTextSeparator = '\x1f';

class VeskSQLite : public OV::PLATFORM::CppSQLite3DB {
public:
    explicit VeskSQLite(PresetManagerDB* owner = nullptr) : owner(owner) {}
    PresetManagerDB* getOwner() const { return owner; }
    // Temporary tables (the look-ahead copies of a selection) stay in memory: they are scanned once per
    // counted value and would otherwise go through a temporary file. Registers the searches' functions.
    void open(const std::string& path) override;

private:
    PresetManagerDB* owner;
};

// A write transaction around a read and the write that depends on it (a row's insert-or-update, a
// custom-data entry's replacement), so that another connection's write cannot fall between the two.
// Immediate: two deferred readers that both go on to write would see one of them fail at once rather
// than wait. Inside a transaction that is already open (a scan's write group) it adds nothing. Rolled
// back unless commit() ran.
class WriteTransaction {
public:
    explicit WriteTransaction(OV::PLATFORM::CppSQLite3DB& connection)
        : connection(connection),
          own(connection.isOpen() && sqlite3_get_autocommit(connection.handle()) != 0) {
        if (own) connection.execDML("BEGIN IMMEDIATE TRANSACTION;");
    }
    ~WriteTransaction() {
        if (!own) return;
        try {
            connection.execDML("ROLLBACK TRANSACTION;");
        } catch (const OV::PLATFORM::CppSQLite3Exception&) {
        }
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    void commit() {
        if (!own) return;
        connection.execDML("COMMIT TRANSACTION;");
        own = false;
    }

private:
    OV::PLATFORM::CppSQLite3DB& connection;
    bool own;
};

using OV::PLATFORM::CppSQLite3Binds;
using OV::PLATFORM::CppSQLite3Exception;
using OV::PLATFORM::CppSQLite3Query;
using OV::PLATFORM::CppSQLite3Statement;

} // namespace OV::SND
