// The query base: column set handling, value copies, transactions and the insert and table statements.
#include "soundlib/DBPresetQueryBase_SND.h"

#include "gp/MemoryStream_GP.h"

namespace OV::SND {

// Keeps a set of columns in the order they were added, plus an index by name into the same
// objects. The get, set and list calls look the column up by name and hand the work to it,
// answering false for an unknown name. The insert and table statements walk the list instead, so
// its order decides the order of names, placeholders and bound values. The transaction flag links
// setTransaction with the destructor, which closes what is still open.
DBPresetQueryBase::DBPresetQueryBase(VeskSQLite* connection, std::string tableName,
                                     const DBPresetQueryBase* source)
    : tableName(std::move(tableName)), db(connection) {
    // With a null connection, copyColumns also replaces the table name just given by the source's.
    if (source != nullptr) copyColumns(*source);
}

// A transaction still open is committed, not rolled back, so the connection must outlive this
// object until then. The exception is swallowed because one leaving a destructor would end the
// program.
DBPresetQueryBase::~DBPresetQueryBase() {
    if (transaction) {
        try {
            if (db != nullptr) db->execDML("COMMIT TRANSACTION;");
        } catch (const CppSQLite3Exception&) {
        }
    }
}

// The list owns the column and the map only points to it. Growth of the list moves the owning
// pointers, not the columns, so the map's entries stay valid. The name must be new: a duplicate
// would take over the map entry while both columns stayed in the list.
void DBPresetQueryBase::enterColumn(std::unique_ptr<PresetManagerIndexList> column) {
    column->setDatabase(db);
    columnMap[column->getName()] = column.get();
    columnList.push_back(std::move(column));
}

// The map's pointers stay right because the column objects do not move. Both containers of the
// other object are cleared so that its list and map agree again. The columns keep the connection
// they already had.
void DBPresetQueryBase::takeColumns(DBPresetQueryBase& other) {
    columnList = std::move(other.columnList);
    columnMap = std::move(other.columnMap);
    other.columnList.clear();
    other.columnMap.clear();
}

bool DBPresetQueryBase::addColumn(const std::string& name, int32_t kind, int32_t width) {
    if (columnMap.count(name) != 0) return false;
    // These two kinds ignore the caller's width and are created with 0.
    auto column = createColumn(name, kind, kind == KindEnumSetList || kind == KindTimeStamp ? 0 : width);
    if (column) enterColumn(std::move(column));
    return true;
}

PresetManagerIndexList* DBPresetQueryBase::findColumn(const std::string& name) const {
    const auto it = columnMap.find(name);
    return it != columnMap.end() ? it->second : nullptr;
}

// Copies the definitions (name, kind, width), not the values. It stops at the first name already
// present, and the result only tells whether this object has any column at all.
bool DBPresetQueryBase::copyColumns(const DBPresetQueryBase& source) {
    if (db == nullptr) {
        // The connection has to be adopted before the loop, since enterColumn passes it to each
        // new column.
        db = source.db;
        tableName = source.tableName;
    }
    for (const auto& column : source.columnList) {
        if (!addColumn(column->getName(), column->getType(), column->getWidth())) break;
    }
    return !columnList.empty();
}

void DBPresetQueryBase::clearValues() {
    for (const auto& column : columnList)
        column->clearValue();
}

// Stops at the first column that fails; the columns before it have already done their work.
bool DBPresetQueryBase::syncDB() {
    for (const auto& column : columnList)
        if (!column->checkAndAddEnum()) return false;
    return true;
}

bool DBPresetQueryBase::isModified() const {
    for (const auto& column : columnList)
        if (column->isModified()) return true;
    return false;
}

// Reads through the source's virtual getters, so a result as source loads the values from its
// current row. Columns that are missing, not accepted or unreadable keep their present value here,
// and the answer is still true.
bool DBPresetQueryBase::copyValues(DBPresetQueryBase& source) {
    for (const auto& column : columnList) {
        const int32_t kind = column->getType();
        if (kind == KindPrimaryKey) continue;
        PresetManagerIndexList* from = source.findColumn(column->getName());
        // The source's column is tested, not the one of this object: an override that looks at the
        // modified state sees what changed in the source.
        if (from == nullptr || !acceptsColumn(from) || kind < KindInteger || kind > KindBinaryData) continue;
        const std::string& name = column->getName();
        switch (kind) {
        case KindInteger: {
            int32_t n = 0;
            if (source.getInt(name, n)) column->setInt(n);
            break;
        }
        case KindString:
        case KindTimeStamp:
        case KindDistinctList: {
            std::string text;
            if (source.getText(name, text)) column->setText(text);
            break;
        }
        case KindEnumSetList: {
            std::vector<std::string> names;
            if (source.getList(name, names)) column->setList(names);
            break;
        }
        case KindBinaryData: {
            OV::GP::MemoryStream stream;
            stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 1024, 1024);
            // Leaves the switch only; the loop goes on with the next column.
            if (!source.writeBinaryToStream(name, stream)) break;
            // A memory stream's size is its whole buffer: the copy reads exactly the bytes written.
            OV::GP::MemoryStream written;
            written.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, stream.memoryStorage.data(),
                                             stream.memoryStorage.getPosition());
            column->setBinaryFromStream(written);
            break;
        }
        default:
            break;
        }
    }
    return true;
}

bool DBPresetQueryBase::setBinaryFromStream(const std::string& name, OV::GP::Stream& stream) {
    auto* column = findColumn(name);
    return column != nullptr && column->setBinaryFromStream(stream);
}

bool DBPresetQueryBase::setList(const std::string& name, const std::vector<std::string>& texts) {
    auto* column = findColumn(name);
    return column != nullptr && column->setList(texts);
}

bool DBPresetQueryBase::setInt(const std::string& name, int32_t n) {
    auto* column = findColumn(name);
    return column != nullptr && column->setInt(n);
}

bool DBPresetQueryBase::setText(const std::string& name, const std::string& text) {
    auto* column = findColumn(name);
    return column != nullptr && column->setText(text);
}

bool DBPresetQueryBase::addEnumValue(const std::string& name, const std::string& text) {
    auto* column = findColumn(name);
    return column != nullptr && column->addEnumValue(text);
}

bool DBPresetQueryBase::writeBinaryToStream(const std::string& name, OV::GP::Stream& stream) {
    auto* column = findColumn(name);
    return column != nullptr && column->writeBinaryToStream(stream);
}

bool DBPresetQueryBase::getList(const std::string& name, std::vector<std::string>& out) {
    auto* column = findColumn(name);
    return column != nullptr && column->getList(out);
}

bool DBPresetQueryBase::getInt(const std::string& name, int32_t& out) {
    auto* column = findColumn(name);
    return column != nullptr && column->getInt(out);
}

bool DBPresetQueryBase::getText(const std::string& name, std::string& out) {
    auto* column = findColumn(name);
    return column != nullptr && column->getText(out);
}

bool DBPresetQueryBase::listValues(const std::string& name, std::vector<std::string>& out, bool sorted,
                                   int32_t deviceFilter) {
    auto* column = findColumn(name);
    return column != nullptr && column->listValues(out, sorted, deviceFilter);
}

bool DBPresetQueryBase::setUserFlag(const std::string& name, const std::string& enumName, int32_t flag) {
    auto* column = findColumn(name);
    return column != nullptr && column->setUserFlag(enumName, flag);
}

// Calls do not nest: after two opens, a single close commits. A request for the present state
// succeeds without running a statement, but a null connection fails before that test.
bool DBPresetQueryBase::setTransaction(bool open) {
    try {
        if (db == nullptr) throw CppSQLite3Exception(-1, "Database not Valid!!!!!");
        if (open == transaction) return true;
        db->execDML(open ? "BEGIN TRANSACTION;" : "COMMIT TRANSACTION;");
        // Set only once the statement has run. If BEGIN fails, for instance because the connection
        // is already inside a transaction, the flag stays false and the destructor does not commit
        // a transaction begun elsewhere.
        transaction = open;
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// The transaction flag is left alone, so close an open transaction first; otherwise its COMMIT
// would go to the new connection.
void DBPresetQueryBase::setDatabase(VeskSQLite* connection) {
    db = connection;
    for (const auto& column : columnList)
        column->setDatabase(connection);
}

// The base has no statement of its own and empties both text and values, so nothing from an
// earlier call remains.
const std::string& DBPresetQueryBase::getSQL() {
    sqlText.clear();
    sqlBinds.clear();
    return sqlText;
}

void DBPresetQueryBase::clearModified() {
    for (const auto& column : columnList)
        column->clearModified();
}

// Makes the next insert or update write columns whose value was not changed. Returns the number of
// columns.
int32_t DBPresetQueryBase::setAllModified() {
    for (const auto& column : columnList)
        column->setModified();
    return static_cast<int32_t>(columnList.size());
}

bool DBPresetQueryBase::acceptsColumn(const PresetManagerIndexList* column) const {
    return column != nullptr && column->getType() != KindPrimaryKey;
}

int64_t DBPresetQueryInsertEntry::insert() {
    try {
        if (db == nullptr) return 0;
        // getSQL must come before the call below because it also fills sqlBinds.
        const std::string& sql = getSQL();
        db->execDML(sql, sqlBinds);
        // Asked directly after the insert, since another insert on the same connection would
        // change the answer.
        return db->lastRowId();
    } catch (const CppSQLite3Exception&) {
        return 0;
    }
}

// With Name and Bank modified in table T, this gives "INSERT INTO T (Name, Bank) VALUES (?, ?);"
// and two values in that order. With nothing modified both lists are empty, which SQLite rejects
// as a syntax error, so insert answers 0.
const std::string& DBPresetQueryInsertEntry::getSQL() {
    sqlBinds.clear();
    std::string names;
    std::string values;
    for (const auto& column : columnList) {
        if (column->getType() <= KindPrimaryKey || !column->isModified()) continue;
        if (!names.empty()) {
            names += ", ";
            values += ", ";
        }
        names += column->getName();
        values += "?";
        sqlBinds.push_back(column->getBindValue());
    }
    sqlText = "INSERT INTO " + tableName + " (" + names + ") VALUES (" + values + ");";
    return sqlText;
}

// Names and types go into the text itself because SQLite can bind only values. The list of values
// is cleared and stays empty.
const std::string& DBPresetQueryTableDefinition::getSQL() {
    sqlBinds.clear();
    sqlText = "CREATE TABLE " + tableName + "(";
    for (size_t i = 0; i < columnList.size(); ++i) {
        if (i > 0) sqlText += ", ";
        sqlText += columnList[i]->getName() + " " + columnList[i]->getSQLType();
    }
    sqlText += ");";
    return sqlText;
}

} // namespace OV::SND
