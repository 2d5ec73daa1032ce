// The result of a request: the row ids it found and one current row, read whole by selectEntry, whose
// columns load from it on first access. updateEntry writes the modified columns back to the current row. Used
// on one thread at a time.
#pragma once

#include "soundlib/DBPresetQueryBase_SND.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace OV::SND {

class DBPresetQueryResult : public DBPresetQueryBase {
public:
    static constexpr size_t kReservedIds = 40960;

    DBPresetQueryResult() = default;
    DBPresetQueryResult(VeskSQLite* connection, std::string tableName, const DBPresetQueryBase* source);
    // Takes over the other's columns, ids and current row; the other keeps no columns.
    DBPresetQueryResult(DBPresetQueryResult&& other);
    DBPresetQueryResult& operator=(DBPresetQueryResult&& other);

    bool selectEntry(int32_t n);
    bool updateEntry();

    bool writeBinaryToStream(const std::string& name, OV::GP::Stream& stream) override;
    bool getList(const std::string& name, std::vector<std::string>& out) override;
    bool getInt(const std::string& name, int32_t& out) override;
    bool getText(const std::string& name, std::string& out) override;
    bool setTransaction(bool open) override;
    bool acceptsColumn(const PresetManagerIndexList* column) const override;

    const std::vector<uint32_t>& getIds() const { return ids; }
    std::vector<uint32_t>& editIds() { return ids; }
    int32_t getCurrentRow() const { return currentRow; }
    void setOnlyModified(bool on) { onlyModified = on; }
    // A request that failed (a refused search, an SQL error) answers no ids and says so here; an empty
    // list without an error is an answer that found nothing.
    bool failed() const { return errorCode != 0; }
    int32_t getErrorCode() const { return errorCode; }
    const std::string& getErrorMessage() const { return errorMessage; }
    void setError(int32_t code, std::string message) {
        errorCode = code;
        errorMessage = std::move(message);
    }

private:
    // Loads a column that is not modified from the current row; raises -1 "Field invalid".
    PresetManagerIndexList* loadColumn(const std::string& name, int32_t requiredKind);

    // The current row as read: each field's name, whether it is NULL, its integer and its text. The row is
    // copied out and its statement reset at once, so that a shown row holds no read lock on the file (a
    // writer on another connection would wait for it).
    struct RowField {
        std::string name;
        bool null = true;
        int intValue = 0;
        std::string text;
    };
    const RowField& field(std::string_view name) const;

    // Compiled once per connection handle and run again for every row (a list reads row after row).
    OV::PLATFORM::CppSQLite3Statement rowStatement;
    sqlite3* rowStatementHandle = nullptr;
    // The fields' names are taken again only when the statement's columns may have changed.
    int rowNamesReprepares = -1;
    std::vector<RowField> row;
    std::map<std::string, size_t, std::less<>> rowIndex;
    std::vector<uint32_t> ids;
    int32_t currentRow = -1;
    bool onlyModified = false;
    int32_t errorCode = 0;
    std::string errorMessage;
};

// A result with a map that the browser's result list fills and reads.
class BufferedDBPresetQueryResult : public DBPresetQueryResult {
public:
    using DBPresetQueryResult::DBPresetQueryResult;
    explicit BufferedDBPresetQueryResult(DBPresetQueryResult&& other)
        : DBPresetQueryResult(std::move(other)) {}
    std::map<int32_t, std::map<std::string, std::string>>& getBuffer() { return buffer; }

private:
    std::map<int32_t, std::map<std::string, std::string>> buffer;
};

} // namespace OV::SND
