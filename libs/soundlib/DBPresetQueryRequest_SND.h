// A request: conditions on columns, giving the ids of the rows that meet them. Conditions become SQL with
// placeholders; column and table names come only from the column set. The look-ahead request counts, for
// every value of one attribute, how many rows of the current selection carry it. Used on one thread at a
// time.
#pragma once

#include "soundlib/DBPresetQueryResult_SND.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OV::SND {

class DBPresetQueryRequest : public DBPresetQueryBase {
public:
    // The error code of a request that was refused before it ran (refuse).
    static constexpr int32_t kRefusedRequest = -5;

    // The conditions' values are bound; enum-set columns never write into enum tables from here.
    DBPresetQueryRequest(VeskSQLite* connection, std::string tableName, const DBPresetQueryBase* source);

    // Equality with the text (" = ?").
    bool setText(const std::string& name, const std::string& text) override;
    // Mode 0 joins the names of one enum-set condition with AND, any other mode with OR.
    bool addCondition(const std::string& name, const std::vector<std::string>& texts, int32_t mode);
    // Kind 0 equal, 1 ends with, 2 contains, 3 starts with; the text keeps its own wildcards.
    bool addLikeCondition(const std::string& name, const std::string& text, int32_t kind);
    // A case-insensitive contains match of the text taken literally; on enum-set columns too, where it
    // looks into the names. Both sides are folded by the simple lower-case mapping of every letter
    // (the connection's ov_contains), so "über" matches "Über". Joined by OR, the columns of one text
    // are tested in one ov_contains call.
    bool addContainsCondition(const std::string& name, const std::string& text);
    // Makes execute answer an error with this message and run nothing.
    void refuse(std::string message) { refusal = std::move(message); }
    void setOrFlag(bool on) { orFlag = on; }
    void addIntersectClause(std::string clause, CppSQLite3Binds binds);
    // Whole statements, one per direction, that give the ids (and sort values) of the rows of the request's
    // only clause sorted by the column, then by DocUniqueID; they run in place of the clause while the
    // request sorts by that column and has no other condition.
    void setSortedForm(std::string column, std::string ascending, std::string descending,
                       CppSQLite3Binds binds);
    size_t getIntersectClauseCount() const { return intersectClauses.size(); }

    virtual std::string getSelectColumns() const { return kPrimaryKeyColumn; }
    virtual std::string getIntersectColumns() const { return kPrimaryKeyColumn; }
    const std::string& getSQL() override;
    // The conditions of the modified columns; false when there is none.
    bool buildWhere(std::string& clause, CppSQLite3Binds& binds) const;

    // An unknown sort column runs unsorted. A failing statement gives an empty result that carries the
    // error (DBPresetQueryResult::failed).
    DBPresetQueryResult execute(std::string_view sortColumn = {}, bool descending = false);

protected:
    std::string sortColumn;
    int32_t sortDescending = 0;
    bool orFlag = false;
    std::map<std::string, int32_t> conditionModes;
    std::vector<std::pair<std::string, CppSQLite3Binds>> intersectClauses;
    // Bound values of the text columns' condition fragments, and the contains conditions, by column.
    std::map<std::string, std::string> conditionValues;
    std::map<std::string, std::string> containsValues;
    std::string refusal;
    struct SortedForm {
        std::string column;
        std::string statements[2]; // ascending, descending
        CppSQLite3Binds binds;
    } sortedForm;
};

// A look-ahead table of a database object: a temporary table and the statement it was filled with.
struct FutureLookEntry {
    std::string tableName;
    std::string queryText; // expanded statement text; empty while the table does not exist
};

class DBFutureLookRequest : public DBPresetQueryRequest {
public:
    DBFutureLookRequest(VeskSQLite* connection, std::string tableName, const DBPresetQueryBase* source,
                        FutureLookEntry* entry);

    std::string getSelectColumns() const override { return selectColumns.empty() ? "*" : selectColumns; }
    std::string getIntersectColumns() const override { return intersectColumns; }

    // Counts the rows of the selection (conditions: column name -> ticked values) per value of the column.
    bool countValues(const std::string& name, int32_t deviceFilter, std::map<std::string, int32_t>& counts,
                     const std::map<std::string, std::vector<std::string>>& conditions);

private:
    FutureLookEntry* entry;
    std::string intersectColumns;
    std::string selectColumns;
};

} // namespace OV::SND
