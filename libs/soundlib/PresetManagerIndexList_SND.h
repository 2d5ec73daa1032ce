// The column objects of the sound database: one class per column kind. A column describes one column of a
// table and carries one value (or one query condition) of it. Failures answer false; no error leaves a
// column operation. Used on one thread at a time, with its connection.
#pragma once

#include "soundlib/ColumnTable_SND.h"
#include "soundlib/VeskSQLite_SND.h"

#include "gp/Stream_GP.h"

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace OV::SND {

class PresetManagerIndexList {
public:
    explicit PresetManagerIndexList(std::string name) : name(std::move(name)) {}
    virtual ~PresetManagerIndexList() = default;
    PresetManagerIndexList(const PresetManagerIndexList&) = delete;
    PresetManagerIndexList& operator=(const PresetManagerIndexList&) = delete;

    virtual int32_t getType() const = 0;
    virtual bool setText(const std::string&) { return false; }
    virtual bool setInt(int32_t) { return false; }
    virtual bool setList(const std::vector<std::string>&) { return false; }
    virtual bool addEnumValue(const std::string&) { return false; }
    virtual bool setBinaryFromStream(OV::GP::Stream&) { return false; }
    virtual bool getText(std::string&) const { return false; }
    virtual bool getInt(int32_t&) const { return false; }
    virtual bool getList(std::vector<std::string>&) const { return false; }
    virtual bool writeBinaryToStream(OV::GP::Stream&) { return false; }
    virtual bool listValues(std::vector<std::string>&, bool /*sorted*/, int32_t /*deviceFilter*/) {
        return false;
    }
    virtual bool setUserFlag(const std::string&, int32_t) { return false; }
    virtual bool checkAndAddEnum() { return true; }
    virtual std::string getSQLType() const = 0;
    // The value as an SQL literal ('%d' or '%q' in quotes); the text stays valid until the next call.
    virtual const std::string& getSQLValue() { return sqlLiteral; }
    // The value as it is bound to a placeholder: the literal's content without quotes.
    virtual std::string getBindValue() const { return std::string(); }
    bool isModified() const { return modified; }
    void clearModified() { modified = false; }
    void setModified() { modified = true; }
    virtual void clearValue() {
        modified = false;
        sqlLiteral.clear();
    }
    virtual int32_t getWidth() const { return 0; }
    void setDatabase(VeskSQLite* connection) { db = connection; }
    VeskSQLite* getDatabase() const { return db; }
    const std::string& getName() const { return name; }

protected:
    std::string sqlLiteral;
    bool modified = false;
    std::string name;
    VeskSQLite* db = nullptr;
};

class PresetManagerPrimaryKey : public PresetManagerIndexList {
public:
    using PresetManagerIndexList::PresetManagerIndexList;
    int32_t getType() const override { return KindPrimaryKey; }
    std::string getSQLType() const override { return "integer primary key"; }
};

class PresetManagerInteger : public PresetManagerIndexList {
public:
    using PresetManagerIndexList::PresetManagerIndexList;
    int32_t getType() const override { return KindInteger; }
    bool setInt(int32_t n) override;
    bool getInt(int32_t& out) const override;
    std::string getSQLType() const override { return "int"; }
    const std::string& getSQLValue() override;
    std::string getBindValue() const override { return std::to_string(value); }
    void clearValue() override;

private:
    int32_t value = 0;
};

class PresetManagerStringIndexList : public PresetManagerIndexList {
public:
    PresetManagerStringIndexList(std::string name, int32_t width);
    int32_t getType() const override { return KindString; }
    bool setText(const std::string& text) override;
    bool getText(std::string& out) const override;
    std::string getSQLType() const override { return sqlType; }
    const std::string& getSQLValue() override;
    std::string getBindValue() const override { return value; }
    void clearValue() override;
    int32_t getWidth() const override { return width; }
    // The raw value, set without marking the column modified (a loaded row's field).
    void assignValue(const std::string& text) { value = text; }
    const std::string& rawValue() const { return value; }

protected:
    std::string sqlType;
    int32_t width;
    std::string value;
};

class PresetManagerTimeStamp : public PresetManagerStringIndexList {
public:
    explicit PresetManagerTimeStamp(std::string name);
    int32_t getType() const override { return KindTimeStamp; }
};

class PresetManagerDistinctList : public PresetManagerStringIndexList {
public:
    using PresetManagerStringIndexList::PresetManagerStringIndexList;
    int32_t getType() const override { return KindDistinctList; }
    bool setText(const std::string& text) override;
    bool setList(const std::vector<std::string>& texts) override;
    bool addEnumValue(const std::string& text) override { return setText(text); }
    bool getList(std::vector<std::string>& out) const override;
    bool listValues(std::vector<std::string>& out, bool sorted, int32_t deviceFilter) override;
    void clearValue() override;

private:
    std::set<std::string> distinct;
};

class PresetManagerEnumSetList : public PresetManagerStringIndexList {
public:
    // Names are 1 to 215 bytes: the token's length byte is the length plus 39, at most 254.
    static constexpr size_t kMaxNameLength = 215;
    static constexpr int kLengthBias = 39;

    PresetManagerEnumSetList(std::string name, std::span<const EnumDefault> defaults);
    int32_t getType() const override { return KindEnumSetList; }
    bool setText(const std::string&) override { return false; }
    bool getText(std::string&) const override { return false; }
    bool setList(const std::vector<std::string>& texts) override;
    bool addEnumValue(const std::string& text) override;
    bool getList(std::vector<std::string>& out) const override;
    bool listValues(std::vector<std::string>& out, bool sorted, int32_t deviceFilter) override;
    bool setUserFlag(const std::string& enumName, int32_t flag) override;
    bool checkAndAddEnum() override;
    void setEnumTableSwitch(bool on) { enumTable = on; }
    bool getEnumTableSwitch() const { return enumTable; }
    std::span<const EnumDefault> getDefaults() const { return defaults; }

    // "{", length byte, name, "}"; empty for a name that cannot be stored.
    static std::string makeToken(const std::string& name);
    static bool isValidName(const std::string& name);
    // Appends the names of an encoded value; a malformed token (length byte below 40, or running past the
    // end) ends the decoding with the names before it.
    static void decodeNames(const std::string& value, std::vector<std::string>& out);

private:
    bool enumExists(const std::string& enumName);
    bool insertEnum(const std::string& enumName, int32_t flag);

    std::span<const EnumDefault> defaults;
    bool enumTable = true;
};

class PresetManagerBinaryData : public PresetManagerIndexList {
public:
    using PresetManagerIndexList::PresetManagerIndexList;
    int32_t getType() const override { return KindBinaryData; }
    bool setBinaryFromStream(OV::GP::Stream& stream) override;
    bool writeBinaryToStream(OV::GP::Stream& stream) override;
    std::string getSQLType() const override { return "BLOB"; }
    const std::string& getSQLValue() override;
    std::string getBindValue() const override;
    void clearValue() override;
    // A loaded row's stored text, set without marking the column modified.
    void assignEncoded(const std::string& text) { binary.setEncoded(text); }

private:
    mutable OV::PLATFORM::CppSQLite3Binary binary;
};

// A new column of that kind, or none for a kind without a class.
std::unique_ptr<PresetManagerIndexList> createColumn(const std::string& name, int32_t kind, int32_t width,
                                                     std::span<const EnumDefault> defaults = {});

} // namespace OV::SND
