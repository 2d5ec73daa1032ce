// The column classes: values, SQL literals, enum-set tokens and the enum tables behind enum-set columns.
// Enum-table statements bind the name; the table name is the column's own, which comes from the column
// table.
#include "soundlib/PresetManagerIndexList_SND.h"

#include <algorithm>
#include <cstdio>

namespace OV::SND {

using OV::PLATFORM::CppSQLite3Buffer;

namespace {

// SQLite's %q doubles each single quote inside the text, so "it's" becomes 'it''s' and cannot end
// the literal early.
std::string quoted(const std::string& text) {
    CppSQLite3Buffer buffer;
    buffer.format("'%q'", text.c_str());
    return std::string(buffer);
}

} // namespace

// ---- integer

bool PresetManagerInteger::setInt(int32_t n) {
    value = n;
    // Setting the value already held still marks the column modified; no comparison is made.
    modified = true;
    return true;
}

bool PresetManagerInteger::getInt(int32_t& out) const {
    out = value;
    return true;
}

const std::string& PresetManagerInteger::getSQLValue() {
    // The number goes in quotes like text, so -5 gives '-5'. SQLite converts it back because the
    // column type "int" has integer affinity.
    sqlLiteral = "'" + std::to_string(value) + "'";
    return sqlLiteral;
}

void PresetManagerInteger::clearValue() {
    // The base call drops the modified flag and the old literal. Afterwards getInt still answers
    // true and delivers 0, so an unset column looks the same as one set to 0.
    PresetManagerIndexList::clearValue();
    value = 0;
}

// ---- text

PresetManagerStringIndexList::PresetManagerStringIndexList(std::string name, int32_t width)
    : PresetManagerIndexList(std::move(name)), width(width) {
    char type[16];
    // A width from 1 to 10240 becomes part of the type, so 64 gives "char(64)". Other widths, such
    // as the 0 passed by the time stamp and enum-set classes, give "varchar". The longest result,
    // "char(10240)", fits the 16 bytes with its terminator.
    if (width >= 1 && width <= 10240)
        std::snprintf(type, sizeof type, "char(%d)", static_cast<int>(width));
    else
        std::snprintf(type, sizeof type, "varchar");
    sqlType = type;
}

bool PresetManagerStringIndexList::setText(const std::string& text) {
    value = text;
    modified = true;
    return true;
}

bool PresetManagerStringIndexList::getText(std::string& out) const {
    out = value;
    return true;
}

const std::string& PresetManagerStringIndexList::getSQLValue() {
    sqlLiteral = quoted(value);
    return sqlLiteral;
}

void PresetManagerStringIndexList::clearValue() {
    PresetManagerIndexList::clearValue();
    value.clear();
}

PresetManagerTimeStamp::PresetManagerTimeStamp(std::string name)
    : PresetManagerStringIndexList(std::move(name), 0) {
    // The base constructor has already set "varchar" for width 0, so this assignment has to come
    // after it, in the body.
    sqlType = "TIMESTAMP";
}

// ---- distinct list

bool PresetManagerDistinctList::setText(const std::string& text) {
    value = text;
    // A single text replaces the whole set, so getList returns exactly this one entry until
    // setList adds more.
    distinct.clear();
    distinct.insert(text);
    modified = true;
    return true;
}

bool PresetManagerDistinctList::setList(const std::vector<std::string>& texts) {
    // An empty list is accepted but changes nothing and leaves the modified flag alone. The early
    // return also protects the front() call below.
    if (texts.empty()) return true;
    // The texts join what the set already holds, and duplicates collapse. For {"Pad", "Bass"} on a
    // cleared column, value becomes "Pad", the first one given, while getList returns "Bass",
    // "Pad" in the set's sorted order.
    distinct.insert(texts.begin(), texts.end());
    value = texts.front();
    modified = true;
    return true;
}

bool PresetManagerDistinctList::getList(std::vector<std::string>& out) const {
    out.assign(distinct.begin(), distinct.end());
    return true;
}

bool PresetManagerDistinctList::listValues(std::vector<std::string>& out, bool sorted, int32_t deviceFilter) {
    if (db == nullptr) return false;
    // Column and table names cannot be bound to placeholders, so they are joined into the text.
    // Each piece ends in a space so that the optional parts below can follow directly.
    std::string sql = "SELECT DISTINCT " + name + " FROM " + kPresetTableName + " WHERE " + name + " <> '' ";
    // Filter 1 selects instruments and any other nonzero filter selects effects; 0 leaves the
    // device type out of the query.
    if (deviceFilter != 0)
        sql += std::string("AND DeviceType LIKE '%") + (deviceFilter == 1 ? "Instrument" : "Effect") + "%' ";
    if (sorted) sql += "ORDER BY " + name;
    sql += ";";
    try {
        // Rows are appended to whatever out already holds. If a later step throws, the result is
        // false but the rows read so far stay in out.
        for (CppSQLite3Query q = db->execQuery(sql); !q.eof(); q.nextRow())
            out.push_back(q.getStringField(0));
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

void PresetManagerDistinctList::clearValue() {
    PresetManagerStringIndexList::clearValue();
    distinct.clear();
}

// ---- enum set

PresetManagerEnumSetList::PresetManagerEnumSetList(std::string name, std::span<const EnumDefault> defaults)
    : PresetManagerStringIndexList(std::move(name), 0), defaults(defaults) {}

bool PresetManagerEnumSetList::isValidName(const std::string& enumName) {
    // The upper limit keeps the length byte within one byte: 215 + 39 = 254. Lengths count bytes,
    // not characters.
    return !enumName.empty() && enumName.size() <= kMaxNameLength && enumName.find('\'') == std::string::npos;
}

std::string PresetManagerEnumSetList::makeToken(const std::string& enumName) {
    if (!isValidName(enumName)) return std::string();
    std::string token;
    // The three extra bytes are the two braces and the length byte. "Bass" has 4 bytes, so its
    // length byte is 4 + 39 = 43, the character '+', and the token is "{+Bass}".
    token.reserve(enumName.size() + 3);
    token.push_back('{');
    token.push_back(static_cast<char>(enumName.size() + kLengthBias));
    token += enumName;
    token.push_back('}');
    return token;
}

void PresetManagerEnumSetList::decodeNames(const std::string& text, std::vector<std::string>& out) {
    size_t at = text.find('{');
    while (at != std::string::npos) {
        if (at + 1 >= text.size()) return;
        // The cast through uint8_t matters where char is signed: a name of 89 bytes or more has a
        // length byte of at least 128, which would otherwise read as negative.
        const int lengthByte = static_cast<uint8_t>(text[at + 1]);
        if (lengthByte < kLengthBias + 1) return;
        const size_t length = static_cast<size_t>(lengthByte - kLengthBias);
        if (at + 2 + length > text.size()) return;
        out.push_back(text.substr(at + 2, length));
        // The search resumes behind the name, so a brace inside a name is not taken for a new
        // token. In "{+Bass}{*Pad}" the first name covers bytes 2 to 5, the search starts at 6 and
        // finds the next token at 7.
        at = text.find('{', at + 2 + length);
    }
}

bool PresetManagerEnumSetList::addEnumValue(const std::string& enumName) {
    if (!isValidName(enumName)) return false;
    const std::string token = makeToken(enumName);
    // A new name enters the enum table with flag 0, which listValues shows under any device
    // filter. The insert's result is not passed on: the name joins the value even if the table
    // could not be written.
    if (enumTable && !enumExists(enumName)) insertEnum(enumName, 0);
    if (value.find(token) == std::string::npos) {
        value += token;
        modified = true;
    }
    return true;
}

bool PresetManagerEnumSetList::setList(const std::vector<std::string>& texts) {
    // The value is built aside, so a name that is too long fails the call and leaves the old value
    // and flag untouched. Empty names and names with a quote are skipped instead.
    std::string built;
    for (const std::string& enumName : texts) {
        if (enumName.empty() || enumName.find('\'') != std::string::npos) continue;
        if (enumName.size() > kMaxNameLength) return false;
        built += makeToken(enumName);
    }
    value = std::move(built);
    modified = true;
    return true;
}

bool PresetManagerEnumSetList::getList(std::vector<std::string>& out) const {
    // Names are appended to out, unlike the distinct list, which replaces its content.
    decodeNames(value, out);
    return true;
}

bool PresetManagerEnumSetList::enumExists(const std::string& enumName) {
    // With the enum table switched off each name counts as present, so callers do not try to
    // insert it.
    if (!enumTable) return true;
    if (db == nullptr) return false;
    try {
        return !db->execQuery("SELECT * FROM " + name + " WHERE EnumName = ?;", {enumName}).eof();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool PresetManagerEnumSetList::insertEnum(const std::string& enumName, int32_t flag) {
    if (!enumTable || db == nullptr) return false;
    try {
        // The values are positional and must follow the column order of the CREATE TABLE in
        // checkAndAddEnum: name first, then flag.
        db->execDML("INSERT INTO " + name + " VALUES(?, ?);", {enumName, std::to_string(flag)});
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool PresetManagerEnumSetList::setUserFlag(const std::string& enumName, int32_t flag) {
    if (db == nullptr) return false;
    try {
        // True means the statement ran. An UPDATE for a name that is not in the table changes no
        // row and still succeeds.
        db->execDML("UPDATE " + name + " SET UserFlag = ? WHERE EnumName = ?;",
                    {std::to_string(flag), enumName});
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool PresetManagerEnumSetList::checkAndAddEnum() {
    // False also covers having nothing to do: table switched off or no defaults given.
    if (!enumTable || defaults.empty() || db == nullptr) return false;
    try {
        if (!db->tableExists(name))
            db->execDML("CREATE TABLE " + name + " (EnumName varchar, UserFlag int);");
        // Only absent defaults are inserted, so a flag changed through setUserFlag survives later
        // calls. The exception thrown on a failed insert is caught just below and becomes the
        // false result.
        for (const EnumDefault& entry : defaults) {
            if (!enumExists(entry.name) && !insertEnum(entry.name, entry.userFlag))
                throw CppSQLite3Exception(-1, "checkAndAddEnum failed!");
        }
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

bool PresetManagerEnumSetList::listValues(std::vector<std::string>& out, bool sorted, int32_t deviceFilter) {
    if (db == nullptr) return false;
    try {
        const std::string sql = "SELECT * FROM " + name + (sorted ? " ORDER BY EnumName;" : ";");
        for (CppSQLite3Query q = db->execQuery(sql); !q.eof(); q.nextRow()) {
            const std::string enumName = q.getStringField("EnumName");
            const int flag = q.getIntField("UserFlag");
            // The flag is a bit mask of device kinds, and 0 means no restriction. A name with flag
            // 2 passes filters 2 and 3 but not filter 1.
            if (deviceFilter == 0 || flag == 0 || (flag & deviceFilter) != 0) out.push_back(enumName);
        }
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

// ---- binary

bool PresetManagerBinaryData::setBinaryFromStream(OV::GP::Stream& stream) {
    if (stream.storage == nullptr) return false;
    try {
        // The size is found by seeking to the end, so the whole storage is read, whatever position
        // the stream had before.
        stream.storage->seek64(0, OV::GP::IStorage::FromEnd);
        const int64_t size = stream.storage->tell64();
        if (size < 0) return false;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        stream.storage->seek64(0, OV::GP::IStorage::FromStart);
        // A short read returns before setBinary, so the column keeps its former data and modified
        // flag.
        if (stream.read(bytes.data(), bytes.size()) != bytes.size()) return false;
        binary.setBinary(bytes.data(), bytes.size());
        modified = true;
        return true;
    } catch (const CppSQLite3Exception&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool PresetManagerBinaryData::writeBinaryToStream(OV::GP::Stream& stream) {
    if (stream.storage == nullptr) return false;
    try {
        const std::vector<uint8_t>& bytes = binary.getBinary();
        stream.storage->seek64(0, OV::GP::IStorage::FromStart);
        return stream.write(bytes.data(), bytes.size()) == bytes.size();
    } catch (const CppSQLite3Exception&) {
        return false;
    }
}

const std::string& PresetManagerBinaryData::getSQLValue() {
    // The encoded text is placed between the quotes without %q, so the encoding itself must never
    // produce a single quote.
    sqlLiteral = "'" + getBindValue() + "'";
    return sqlLiteral;
}

std::string PresetManagerBinaryData::getBindValue() const {
    return binary.getEncoded();
}

void PresetManagerBinaryData::clearValue() {
    PresetManagerIndexList::clearValue();
    binary.clear();
}

// ---- factory

std::unique_ptr<PresetManagerIndexList> createColumn(const std::string& name, int32_t kind, int32_t width,
                                                     std::span<const EnumDefault> defaults) {
    // Width matters only to the string and distinct-list kinds, defaults only to the enum set. The
    // enum set keeps a span, not a copy, so the defaults array must outlive the column. A new
    // column has no connection: call setDatabase before listing values or using the enum table.
    switch (kind) {
    case KindPrimaryKey:
        return std::make_unique<PresetManagerPrimaryKey>(name);
    case KindInteger:
        return std::make_unique<PresetManagerInteger>(name);
    case KindString:
        return std::make_unique<PresetManagerStringIndexList>(name, width);
    case KindTimeStamp:
        return std::make_unique<PresetManagerTimeStamp>(name);
    case KindDistinctList:
        return std::make_unique<PresetManagerDistinctList>(name, width);
    case KindEnumSetList:
        return std::make_unique<PresetManagerEnumSetList>(name, defaults);
    case KindBinaryData:
        return std::make_unique<PresetManagerBinaryData>(name);
    default:
        return nullptr;
    }
}

} // namespace OV::SND
