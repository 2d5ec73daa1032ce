// Result rows: selection by index, loading on first access, and the write-back of modified columns.
#include "soundlib/DBPresetQueryResult_SND.h"

#include "gp/DebugTrace_GP.h"

#include <utility>

namespace OV::SND {

// Holds a list of row ids and at most one loaded row. selectEntry reads the whole row for one id
// into raw fields, and the getters turn a field into its column's value through loadColumn when
// asked. updateEntry writes the modified columns back and selects the row again. A getter
// therefore needs a successful selectEntry first, unless its column is already modified. Failures
// inside travel as exceptions and become false in the public calls.
DBPresetQueryResult::DBPresetQueryResult(VeskSQLite* connection, std::string tableName,
                                         const DBPresetQueryBase* source)
    : DBPresetQueryBase(connection, std::move(tableName), source) {}

DBPresetQueryResult::DBPresetQueryResult(DBPresetQueryResult&& other) {
    *this = std::move(other);
}

// The transaction flag is not taken over: an open transaction is still closed by the object that
// began it.
DBPresetQueryResult& DBPresetQueryResult::operator=(DBPresetQueryResult&& other) {
    if (this == &other) return *this;
    db = other.db;
    tableName = other.tableName;
    takeColumns(other);
    ids = other.ids;
    currentRow = other.currentRow;
    errorCode = other.errorCode;
    errorMessage = std::move(other.errorMessage);
    rowStatement = std::move(other.rowStatement);
    // Without a handle the other object compiles a new statement if it is used again, instead of
    // running the one moved away.
    rowStatementHandle = std::exchange(other.rowStatementHandle, nullptr);
    row = std::move(other.row);
    rowNamesReprepares = std::exchange(other.rowNamesReprepares, -1);
    rowIndex = std::move(other.rowIndex);
    other.row.clear();
    other.rowIndex.clear();
    onlyModified = false;
    return *this;
}

// Column values are cleared before anything is checked, so write edits with updateEntry before
// selecting another row. After a failure no row is current.
bool DBPresetQueryResult::selectEntry(int32_t n) {
    try {
        clearValues();
        currentRow = -1;
        if (n < 0 || static_cast<size_t>(n) >= ids.size())
            throw CppSQLite3Exception(-1, "selectEntry Field out of range");
        if (db == nullptr) throw CppSQLite3Exception(-1, "Database not Valid!!!!!");
        // One compiled statement serves all selections on a connection; comparing the handle
        // notices a change of connection.
        if (rowStatementHandle == nullptr || rowStatementHandle != db->handle()) {
            rowStatement.finalize();
            // Reset before compiling, so that if compiling throws, the next call tries again.
            rowStatementHandle = nullptr;
            rowStatement =
                db->compileStatement("SELECT * FROM " + tableName + " WHERE " + kPrimaryKeyColumn + " = ?;");
            rowStatementHandle = db->handle();
            rowNamesReprepares = -1;
        }
        rowStatement.bind(1, std::to_string(ids[static_cast<size_t>(n)]));
        CppSQLite3Query query = rowStatement.execQuery();
        // The id was in the list, but the table no longer has a row for it.
        if (query.eof()) throw CppSQLite3Exception(-2, "selectEntry Field empty");
        const int count = query.numFields();
        // SQLite prepares a statement again by itself when the schema has changed, and this
        // happens while it runs, so the count is read after execQuery. If the names were read at
        // count 0 and it is now 1, they are read again even when the number of fields is the same.
        const int reprepares = rowStatement.reprepareCount();
        const bool sameNames = static_cast<size_t>(count) == row.size() && reprepares == rowNamesReprepares;
        // Stays at -1 while the names are being replaced, so an exception halfway forces a full
        // read next time.
        if (!sameNames) rowNamesReprepares = -1;
        row.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            RowField& f = row[static_cast<size_t>(i)];
            if (!sameNames) f.name = query.fieldName(i);
            f.null = query.fieldIsNull(i);
            f.intValue = query.getIntField(i);
            int length = 0;
            // Read as bytes with a length, so zero bytes inside binary data do not cut the value
            // short. A null becomes an empty text.
            const unsigned char* bytes = f.null ? nullptr : query.getBlobField(i, length);
            f.text.assign(bytes != nullptr ? reinterpret_cast<const char*>(bytes) : "",
                          bytes != nullptr ? static_cast<size_t>(length) : 0);
        }
        if (!sameNames) {
            rowIndex.clear();
            for (size_t i = 0; i < row.size(); ++i)
                rowIndex.emplace(row[i].name, i);
        }
        rowNamesReprepares = reprepares;
        // Resetting the statement ends the read.
        query.finalize();
        // Set last, once the row is complete, because field takes any value from 0 up as proof of
        // a loaded row.
        currentRow = n;
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// With A and B modified in table T and id 7, the text is "UPDATE T SET A = ?, B = ?" followed by
// the key condition, and the values are A's, B's and "7". With nothing modified it succeeds
// without touching the database.
bool DBPresetQueryResult::updateEntry() {
    try {
        if (currentRow < 0 || static_cast<size_t>(currentRow) >= ids.size())
            throw CppSQLite3Exception(-1, "selectEntry Field out of range");
        std::string assignments;
        CppSQLite3Binds binds;
        for (const auto& column : columnList) {
            if (!column->isModified()) continue;
            if (!assignments.empty()) assignments += ", ";
            assignments += column->getName() + " = ?";
            binds.push_back(column->getBindValue());
        }
        if (assignments.empty()) return true;
        const uint32_t id = ids[static_cast<size_t>(currentRow)];
        // Makes sure the loaded row is the one the list names before anything is written. The cast
        // lets ids above the signed range match: 3000000000 is read as -1294967296 and converts
        // back.
        if (static_cast<uint32_t>(field(kPrimaryKeyColumn).intValue) != id)
            throw CppSQLite3Exception(-2, "key Value corrupt");
        if (db == nullptr) throw CppSQLite3Exception(OV::PLATFORM::CPPSQLITE_ERROR, "Database not open");
        // Added last because the key's placeholder follows those of the assignments.
        binds.push_back(std::to_string(id));
        db->execDML("UPDATE " + tableName + " SET " + assignments + " WHERE " + kPrimaryKeyColumn + " = ?;",
                    binds);
        // Replaces the edited values by what the database now holds. Its result is not passed on:
        // if the row cannot be read again, the update still counts as done, but no row is current.
        selectEntry(currentRow);
        return true;
    } catch (const CppSQLite3Exception& error) {
        OV::GP::debugTrace("+SND", "sound entry not updated: " + error.errorMessage());
        return false;
    }
}

// Throws instead of returning null, both without a current row and for an unknown name; callers
// need a surrounding catch.
const DBPresetQueryResult::RowField& DBPresetQueryResult::field(std::string_view name) const {
    if (currentRow < 0) throw CppSQLite3Exception(OV::PLATFORM::CPPSQLITE_ERROR, "No current row");
    if (const auto at = rowIndex.find(name); at != rowIndex.end() && at->second < row.size())
        return row[at->second];
    throw CppSQLite3Exception(OV::PLATFORM::CPPSQLITE_ERROR, "Invalid field name requested");
}

// A null answer means the column set lacks the name; a wrong kind or an unusable value throws. A
// negative requiredKind skips the kind check and loads the stored text as it is.
PresetManagerIndexList* DBPresetQueryResult::loadColumn(const std::string& name, int32_t requiredKind) {
    PresetManagerIndexList* column = findColumn(name);
    if (column == nullptr) return nullptr;
    if (requiredKind >= 0 && column->getType() != requiredKind)
        throw CppSQLite3Exception(-1, "Field invalid");
    // A modified value takes precedence over the row, so an edit not yet written is not
    // overwritten by a read.
    if (column->isModified()) return column;
    const RowField& value = field(name);
    switch (requiredKind) {
    case KindEnumSetList:
        // Not marked modified, so it reloads on every call.
        static_cast<PresetManagerEnumSetList*>(column)->assignValue(value.text);
        break;
    case KindBinaryData:
        static_cast<PresetManagerBinaryData*>(column)->assignEncoded(value.text);
        break;
    case KindInteger:
        if (!column->setInt(value.intValue)) throw CppSQLite3Exception(-1, "Field invalid");
        break;
    default:
        if (!column->setText(value.text)) throw CppSQLite3Exception(-1, "Field invalid");
        break;
    }
    return column;
}

bool DBPresetQueryResult::writeBinaryToStream(const std::string& name, OV::GP::Stream& stream) {
    try {
        PresetManagerIndexList* column = loadColumn(name, KindBinaryData);
        return column != nullptr && column->writeBinaryToStream(stream);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool DBPresetQueryResult::getList(const std::string& name, std::vector<std::string>& out) {
    try {
        PresetManagerIndexList* column = loadColumn(name, KindEnumSetList);
        return column != nullptr && column->getList(out);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool DBPresetQueryResult::getInt(const std::string& name, int32_t& out) {
    try {
        PresetManagerIndexList* column = findColumn(name);
        if (column == nullptr) return false;
        // Columns of other kinds pass -2 and are loaded as text; whether that gives a number is
        // left to the column. The returned pointer can be ignored, since the name was found above
        // and other failures throw.
        loadColumn(name, column->getType() == KindInteger ? KindInteger : -2);
        return column->getInt(out);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool DBPresetQueryResult::getText(const std::string& name, std::string& out) {
    try {
        PresetManagerIndexList* column = findColumn(name);
        if (column == nullptr) return false;
        // An integer column is loaded as a number, and the column itself turns it into text.
        loadColumn(name, column->getType() == KindInteger ? KindInteger : -2);
        return column->getText(out);
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// Drops the loaded row on opening and on closing, even if the statement then fails, so callers
// must select an entry again before reading.
bool DBPresetQueryResult::setTransaction(bool open) {
    clearValues();
    currentRow = -1;
    return DBPresetQueryBase::setTransaction(open);
}

// While onlyModified is set, copyValues into this result takes just the columns that are modified
// in the source.
bool DBPresetQueryResult::acceptsColumn(const PresetManagerIndexList* column) const {
    return DBPresetQueryBase::acceptsColumn(column) && (!onlyModified || column->isModified());
}

} // namespace OV::SND
