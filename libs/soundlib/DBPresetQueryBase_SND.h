// The base of every query object of the sound database: a column set bound to a connection and a table,
// carrying one value or condition per column and building the SQL of its purpose. Statements keep their
// values out of the text: getSQL gives the text with placeholders and getSQLBinds the values for them.
// Used on one thread at a time; a query object never locks.
#pragma once

#include "soundlib/PresetManagerIndexList_SND.h"
#include "soundlib/VeskSQLite_SND.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::SND {

class DBPresetQueryBase {
public:
    DBPresetQueryBase() = default;
    DBPresetQueryBase(VeskSQLite* connection, std::string tableName,
                      const DBPresetQueryBase* source = nullptr);
    virtual ~DBPresetQueryBase();
    DBPresetQueryBase(const DBPresetQueryBase&) = delete;
    DBPresetQueryBase& operator=(const DBPresetQueryBase&) = delete;

    virtual bool copyColumns(const DBPresetQueryBase& source);
    virtual void clearValues();
    virtual bool syncDB();
    virtual bool isModified() const;
    virtual bool addOrUpdateFile(const std::filesystem::path&) { return false; }
    virtual bool copyValues(DBPresetQueryBase& source);
    virtual bool setBinaryFromStream(const std::string& name, OV::GP::Stream& stream);
    virtual bool setList(const std::string& name, const std::vector<std::string>& texts);
    virtual bool setInt(const std::string& name, int32_t n);
    virtual bool setText(const std::string& name, const std::string& text);
    virtual bool addEnumValue(const std::string& name, const std::string& text);
    virtual bool writeBinaryToStream(const std::string& name, OV::GP::Stream& stream);
    virtual bool getList(const std::string& name, std::vector<std::string>& out);
    virtual bool getInt(const std::string& name, int32_t& out);
    virtual bool getText(const std::string& name, std::string& out);
    virtual bool listValues(const std::string& name, std::vector<std::string>& out, bool sorted,
                            int32_t deviceFilter);
    virtual bool setUserFlag(const std::string& name, const std::string& enumName, int32_t flag);
    virtual bool setTransaction(bool open);
    void setDatabase(VeskSQLite* connection);
    // The statement text with "?" for every value; the values are getSQLBinds, in order.
    virtual const std::string& getSQL();
    const CppSQLite3Binds& getSQLBinds() const { return sqlBinds; }
    void clearModified();
    int32_t setAllModified();
    virtual bool acceptsColumn(const PresetManagerIndexList* column) const;

    // Adds a column of that kind; false when the name is taken. A kind without a class adds nothing.
    bool addColumn(const std::string& name, int32_t kind, int32_t width);
    PresetManagerIndexList* findColumn(const std::string& name) const;
    const std::vector<std::unique_ptr<PresetManagerIndexList>>& getColumns() const { return columnList; }
    VeskSQLite* getConnection() const { return db; }
    const std::string& getTableName() const { return tableName; }

protected:
    void enterColumn(std::unique_ptr<PresetManagerIndexList> column);
    void takeColumns(DBPresetQueryBase& other);

    std::string tableName;
    std::string sqlText;
    CppSQLite3Binds sqlBinds;
    std::map<std::string, PresetManagerIndexList*> columnMap;
    std::vector<std::unique_ptr<PresetManagerIndexList>> columnList;
    VeskSQLite* db = nullptr;
    bool transaction = false;
};

// INSERT of the modified columns; the row id is left to SQLite.
class DBPresetQueryInsertEntry : public DBPresetQueryBase {
public:
    using DBPresetQueryBase::DBPresetQueryBase;
    const std::string& getSQL() override;
    // Runs the insert on the connection: the new row's id, 0 on a database error.
    int64_t insert();
};

// CREATE TABLE of every column with its declared type.
class DBPresetQueryTableDefinition : public DBPresetQueryBase {
public:
    using DBPresetQueryBase::DBPresetQueryBase;
    const std::string& getSQL() override;
};

} // namespace OV::SND
