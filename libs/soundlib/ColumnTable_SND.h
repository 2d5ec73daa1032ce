// The sound database's main table as data: the column kinds, the 25 columns in definition order with the
// default rows of the enum-set columns' enum tables, the table name and the schema version. Constant after
// start; safe on any thread.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace OV::SND {

// Kind numbers as stored in the column table; each has its column class.
enum ColumnKind : int32_t {
    KindIndexList = 0, // abstract base, never a real column
    KindPrimaryKey = 1,
    KindInteger = 2,
    KindString = 3,
    KindTimeStamp = 4,
    KindDistinctList = 5,
    KindEnumSetList = 6,
    KindBinaryData = 7,
};

// A known value of an enum-set column: the user flag says where it applies (0 everywhere, bit 1
// instruments, bit 2 effects).
struct EnumDefault {
    const char* name;
    int32_t userFlag;
};

struct ColumnDefinition {
    int32_t kind;
    const char* name;
    int32_t width; // 0 everywhere: every text column is declared "varchar"
    std::span<const EnumDefault> defaults;
};

inline constexpr const char* kPresetTableName = "OVPresetMgrTable";
inline constexpr int32_t kPresetSchemaVersion = 279;
inline constexpr const char* kPrimaryKeyColumn = "DocUniqueID";

// The columns in definition order, followed by one record of kind 0 that ends the table.
std::span<const ColumnDefinition> presetColumnTable();

// The default values of an enum-set column of the table as a byte-ordered set; the shared empty set for any
// other name. Built once per process on first use.
const std::set<std::string>& allowedColumnValues(std::string_view columnName);

} // namespace OV::SND
