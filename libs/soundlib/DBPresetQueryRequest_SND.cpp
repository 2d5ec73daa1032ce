// Requests: WHERE clauses with bound values, execution into a result, and the look-ahead counts.
// Enum-set conditions match a whole stored token with instr, which is case-sensitive and cannot mistake
// one name for part of a longer one.
#include "soundlib/DBPresetQueryRequest_SND.h"

#include "gp/TextConversion_GP.h"

#include <algorithm>

namespace OV::SND {

DBPresetQueryRequest::DBPresetQueryRequest(VeskSQLite* connection, std::string tableName,
                                           const DBPresetQueryBase* source)
    : DBPresetQueryBase(connection, std::move(tableName), source) {
    orFlag = false;
    for (const auto& column : columnList)
        if (column->getType() == KindEnumSetList)
            static_cast<PresetManagerEnumSetList*>(column.get())->setEnumTableSwitch(false);
}

bool DBPresetQueryRequest::setText(const std::string& name, const std::string& text) {
    return addLikeCondition(name, text, 0);
}

bool DBPresetQueryRequest::addCondition(const std::string& name, const std::vector<std::string>& texts,
                                        int32_t mode) {
    PresetManagerIndexList* column = findColumn(name);
    if (column == nullptr) return false;
    conditionModes[name] = mode;
    return column->setList(texts);
}

bool DBPresetQueryRequest::addLikeCondition(const std::string& name, const std::string& text, int32_t kind) {
    PresetManagerIndexList* column = findColumn(name);
    if (column == nullptr) return false;
    std::string fragment;
    std::string value;
    switch (kind) {
    case 0:
        fragment = " = ?";
        value = text;
        break;
    case 1:
        fragment = " LIKE ?";
        value = "%" + text;
        break;
    case 2:
        fragment = " LIKE ?";
        value = "%" + text + "%";
        break;
    case 3:
        fragment = " LIKE ?";
        value = text + "%";
        break;
    default:
        return false;
    }
    if (!column->setText(fragment)) return false;
    conditionValues[name] = value;
    return true;
}

bool DBPresetQueryRequest::addContainsCondition(const std::string& name, const std::string& text) {
    PresetManagerIndexList* column = findColumn(name);
    if (column == nullptr || text.empty()) return false;
    std::string folded = text;
    OV::GP::toLowerRepairedUtf8(folded);
    containsValues[name] = std::move(folded);
    return true;
}

void DBPresetQueryRequest::addIntersectClause(std::string clause, CppSQLite3Binds binds) {
    intersectClauses.emplace_back(std::move(clause), std::move(binds));
}

bool DBPresetQueryRequest::buildWhere(std::string& clause, CppSQLite3Binds& binds) const {
    clause.clear();
    binds.clear();
    const char* joiner = orFlag ? " OR " : " AND ";
    for (const auto& columnPtr : columnList) {
        PresetManagerIndexList* column = columnPtr.get();
        const std::string& name = column->getName();
        if (const auto contains = containsValues.find(name); contains != containsValues.end()) {
            // Joined by OR, every column searched for the same text goes into the call of its first column.
            std::string columns = name;
            if (orFlag) {
                bool first = true;
                for (const auto& other : columnList) {
                    const auto found = containsValues.find(other->getName());
                    if (found == containsValues.end() || found->second != contains->second) continue;
                    if (other.get() == column) break;
                    first = false;
                    break;
                }
                if (!first) continue;
                for (const auto& other : columnList) {
                    if (other.get() == column) continue;
                    const auto found = containsValues.find(other->getName());
                    if (found != containsValues.end() && found->second == contains->second)
                        columns += ", " + other->getName();
                }
            }
            if (!clause.empty()) clause += joiner;
            clause += std::string(kContainsFunction) + "(?, " + columns + ")";
            binds.push_back(contains->second);
            continue;
        }
        if (!column->isModified()) continue;
        const int32_t kind = column->getType();
        if (kind == KindEnumSetList) {
            std::vector<std::string> names;
            column->getList(names);
            if (names.empty()) continue;
            if (!clause.empty()) clause += joiner;
            const auto mode = conditionModes.find(name);
            const bool any = mode != conditionModes.end() && mode->second != 0;
            clause += "(";
            for (size_t i = 0; i < names.size(); ++i) {
                if (i > 0) clause += any ? " OR " : " AND ";
                clause += "instr(" + name + ", ?) > 0";
                binds.push_back(PresetManagerEnumSetList::makeToken(names[i]));
            }
            clause += ")";
            continue;
        }
        if (!clause.empty()) clause += joiner;
        if (kind == KindString || kind == KindTimeStamp) {
            std::string fragment;
            column->getText(fragment);
            clause += name + fragment;
            const auto value = conditionValues.find(name);
            // A fragment without a bound value is a plain value set through the column itself.
            if (value != conditionValues.end())
                binds.push_back(value->second);
            else {
                clause = clause.substr(0, clause.size() - fragment.size()) + " = ?";
                binds.push_back(fragment);
            }
        } else {
            clause += name + " = ?";
            binds.push_back(column->getBindValue());
        }
    }
    return !clause.empty();
}

void DBPresetQueryRequest::setSortedForm(std::string column, std::string ascending, std::string descending,
                                         CppSQLite3Binds binds) {
    sortedForm = {std::move(column), {std::move(ascending), std::move(descending)}, std::move(binds)};
}

const std::string& DBPresetQueryRequest::getSQL() {
    std::string where;
    CppSQLite3Binds whereBinds;
    buildWhere(where, whereBinds);
    // The sorted form stands for the one search clause it was made with, or for none (every row).
    if (!sortedForm.column.empty() && sortColumn == sortedForm.column && where.empty() &&
        intersectClauses.size() <= 1) {
        sqlText = sortedForm.statements[sortDescending != 0 ? 1 : 0] + ";";
        sqlBinds = sortedForm.binds;
        return sqlText;
    }
    sqlBinds = std::move(whereBinds);
    const std::string sort = sortColumn.empty() ? std::string() : ", " + sortColumn;
    sqlText = "SELECT " + getSelectColumns() + sort + " FROM " + tableName;
    if (intersectClauses.empty()) {
        if (!where.empty()) sqlText += " WHERE " + where;
    } else {
        // Every clause selects from the same table by its own id, so intersecting their selections is
        // the conjunction of the clauses; in one WHERE clause SQLite tests a row against the next clause
        // only while it still matches, and builds no temporary index per clause.
        std::string all = where.empty() ? std::string() : "(" + where + ")";
        for (const auto& [clause, binds] : intersectClauses) {
            all += (all.empty() ? "(" : " AND (") + clause + ")";
            sqlBinds.insert(sqlBinds.end(), binds.begin(), binds.end());
        }
        sqlText += " WHERE " + all;
    }
    // Rows of equal sort values follow their ids in the same direction, so both directions are one order
    // read from either end.
    const char* direction = sortDescending != 0 ? " DESC" : " ASC";
    if (!sortColumn.empty()) sqlText += std::string(" ORDER BY 2") + direction + ", 1" + direction;
    sqlText += ";";
    return sqlText;
}

DBPresetQueryResult DBPresetQueryRequest::execute(std::string_view sort, bool descending) {
    DBPresetQueryResult result(db, tableName, this);
    if (!sort.empty() && findColumn(std::string(sort)) != nullptr) {
        sortColumn = std::string(sort);
        sortDescending = descending ? 1 : 0;
    } else {
        sortColumn.clear();
    }
    std::vector<uint32_t>& ids = result.editIds();
    ids.reserve(DBPresetQueryResult::kReservedIds);
    try {
        if (db == nullptr) throw CppSQLite3Exception(-1, "Database not Valid!!!!!");
        if (!refusal.empty()) throw CppSQLite3Exception(kRefusedRequest, refusal);
        const std::string& sql = getSQL();
        for (CppSQLite3Query q = db->execQuery(sql, sqlBinds); !q.eof(); q.nextRow())
            ids.push_back(static_cast<uint32_t>(q.getIntField(0)));
    } catch (const CppSQLite3Exception& e) {
        // A partial list would look like a complete answer.
        ids.clear();
        result.setError(e.errorCode() != 0 ? e.errorCode() : -1, e.errorMessage());
    }
    return result;
}

// ---- look-ahead

DBFutureLookRequest::DBFutureLookRequest(VeskSQLite* connection, std::string tableName,
                                         const DBPresetQueryBase* source, FutureLookEntry* entry)
    : DBPresetQueryRequest(connection, std::move(tableName), source), entry(entry) {}

bool DBFutureLookRequest::countValues(const std::string& name, int32_t deviceFilter,
                                      std::map<std::string, int32_t>& counts,
                                      const std::map<std::string, std::vector<std::string>>& conditions) {
    PresetManagerIndexList* column = findColumn(name);
    if (column == nullptr || entry == nullptr || db == nullptr) return false;
    std::vector<std::string> values;
    if (!listValues(name, values, false, deviceFilter)) return false;
    intersectColumns = name;
    // The copy needs only the counted column; copying whole rows made every count scan read them all.
    selectColumns = name;
    addEnumValue("DeviceType", deviceFilter == 1 ? "Instrument" : "Effect");
    for (const auto& [conditionColumn, texts] : conditions)
        if (!texts.empty()) addCondition(conditionColumn, texts, 0);
    try {
        const std::string sql = getSQL();
        CppSQLite3Statement select = db->compileStatement(sql);
        select.bindAll(sqlBinds);
        const std::string expanded = select.expandedSQL();
        select.finalize();
        if (expanded != entry->queryText) {
            if (!entry->queryText.empty()) {
                entry->queryText.clear();
                db->execDML("DROP TABLE " + entry->tableName + ";");
            }
            db->execDML("CREATE TEMP TABLE " + entry->tableName + " AS " + sql, sqlBinds);
            entry->queryText = expanded;
        }
        // One pass over the look-ahead table per column: every value starts at 0, each row adds one to
        // every value it holds (a plain column's value, or the names of a list column's tokens, each once).
        const bool distinct = column->getType() == KindDistinctList;
        for (const std::string& value : values)
            counts[value] = 0;
        if (distinct) {
            for (CppSQLite3Query q = db->execQuery("SELECT " + name + ", COUNT(*) FROM " + entry->tableName +
                                                   " GROUP BY " + name + ";");
                 !q.eof(); q.nextRow())
                if (auto it = counts.find(q.getStringField(0)); it != counts.end())
                    it->second = q.getIntField(1);
            return true;
        }
        std::vector<std::string> names;
        for (CppSQLite3Query q = db->execQuery("SELECT " + name + " FROM " + entry->tableName + ";");
             !q.eof(); q.nextRow()) {
            names.clear();
            PresetManagerEnumSetList::decodeNames(q.getStringField(0), names);
            std::sort(names.begin(), names.end());
            names.erase(std::unique(names.begin(), names.end()), names.end());
            for (const std::string& held : names)
                if (auto it = counts.find(held); it != counts.end()) ++it->second;
        }
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

} // namespace OV::SND
