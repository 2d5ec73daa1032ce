// The main table, the enum tables and the column values as the sqlite3 tool sees them.
#include "SoundDatabaseFixture.h"

#include "soundlib/ColumnTable_SND.h"

#include <atomic>
#include <thread>

namespace OV::SND::TESTS {
namespace {

// Only the start and the end of the CREATE TABLE text are compared; the columns between them are
// covered by their number alone, 25.
TEST_F(SoundDatabase, TableDefinitionText) {
    const std::string schema = sqlite3(".schema OVPresetMgrTable");
    // rfind with position 0 can match only at the very start, so the result is 0 or npos and a
    // definition that merely contains this text fails.
    EXPECT_EQ(schema.rfind("CREATE TABLE OVPresetMgrTable(DocUniqueID integer primary key, doc_version int, "
                           "doc_name varchar, DocPath varchar, ModifyDate TIMESTAMP, GeneralDocType int, ",
                           0),
              0u)
        << schema;
    // The closing ");" ties these three columns to the end of the definition: a column added after
    // VP_Mode breaks the match.
    EXPECT_NE(schema.find("VP_Type varchar, VP_SubType varchar, VP_Mode varchar);"), std::string::npos);
    EXPECT_EQ(sqlite3("SELECT count(*) FROM pragma_table_info('OVPresetMgrTable');"), "25");
    EXPECT_EQ(db->getSchemaVersion(), 279);
}

TEST_F(SoundDatabase, EnumTablesHoldTheirDefaultRowsInOrder) {
    const std::vector<std::pair<std::string, std::string>> counts = {
        {"Color", "10"},   {"Plugins", "7"},      {"DeviceType", "2"},
        {"VP_Type", "38"}, {"VP_SubType", "229"}, {"VP_Mode", "33"}};
    for (const auto& [table, count] : counts)
        EXPECT_EQ(sqlite3("SELECT count(*) FROM " + table + ";"), count) << table;
    EXPECT_EQ(sqlite3("SELECT group_concat(EnumName, ',') FROM Color;"),
              "Blue,Red,Yellow,Orange,Green,Purple,Turquois,Pink,Grey,White");
    // The two groups add up to the 229 rows counted above, so no sub type has a flag other than 1
    // or 2.
    EXPECT_EQ(sqlite3("SELECT UserFlag, count(*) FROM VP_SubType GROUP BY UserFlag;"), "1|160\n2|69");
    EXPECT_EQ(sqlite3("SELECT UserFlag FROM VP_SubType WHERE EnumName = 'Drum&Bass/Breaks';"), "1");
    // Of the 33 modes these are the last five, rows 29 to 33. The single 3 stands third, at row
    // 31, which the next check names.
    EXPECT_EQ(
        sqlite3("SELECT group_concat(UserFlag, '') FROM (SELECT UserFlag FROM VP_Mode WHERE rowid > 28);"),
        "22322");
    EXPECT_EQ(sqlite3("SELECT EnumName FROM VP_Mode WHERE UserFlag = 3;"), "Surround");
    // Seven distinct names in seven rows rule out duplicates, and a maximum of 0 means that no
    // plugin row has a positive flag.
    EXPECT_EQ(sqlite3("SELECT count(DISTINCT EnumName), max(UserFlag) FROM Plugins;"), "7|0");
    // A second sync adds nothing.
    ASSERT_TRUE(db->syncDB());
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Color;"), "10");
}

// The replaced table has the right name but no EnumName column, so its mere existence must not
// make the sync succeed. Once it is dropped, the next sync creates it again with its ten default
// rows.
TEST_F(SoundDatabase, SyncFailsOnADamagedEnumTable) {
    sqlite3("DROP TABLE Color; CREATE TABLE Color (Other int);");
    EXPECT_FALSE(db->syncDB());
    EXPECT_EQ(takeStatements("COMMIT").size(), 1u); // the transaction still ends
    sqlite3("DROP TABLE Color;");
    EXPECT_TRUE(db->syncDB());
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Color;"), "10");
}

TEST_F(SoundDatabase, StoredTypes) {
    // Every column set, then typeof of each as the sqlite3 tool reports it.
    DBPresetQueryInsertEntry entry(db->getConnection(), db->getTableName(), db);
    for (const ColumnDefinition& column : presetColumnTable()) {
        // Both loops end at the first entry whose kind is not positive, so a stored column placed
        // behind such an entry would go untested.
        if (column.kind <= 0) break;
        // The primary key has no branch here: it is left unset, SQLite assigns it, and the second
        // loop still expects an integer.
        if (column.kind == KindInteger) {
            EXPECT_TRUE(entry.setInt(column.name, 7));
        } else if (column.kind == KindString || column.kind == KindDistinctList) {
            EXPECT_TRUE(entry.setText(column.name, "12")); // digits stay text in a varchar column
        } else if (column.kind == KindTimeStamp) {
            // SQLite gives a column declared TIMESTAMP numeric affinity; this value stays text
            // because it does not read as a number.
            EXPECT_TRUE(entry.setText(column.name, "2026-12-27 04:00:00"));
        } else if (column.kind == KindEnumSetList) {
            EXPECT_TRUE(entry.setList(column.name, {"Red"}));
        }
    }
    db->getVeskSQLite().execDML(entry.getSQL(), entry.getSQLBinds());
    for (const ColumnDefinition& column : presetColumnTable()) {
        if (column.kind <= 0) break;
        const bool integer = column.kind == KindPrimaryKey || column.kind == KindInteger;
        EXPECT_EQ(sqlite3(std::string("SELECT typeof(") + column.name + ") FROM OVPresetMgrTable;"),
                  integer ? "integer" : "text")
            << column.name;
    }
    // The hex form shows the exact bytes of a list with one name: 7B 2A is "{*", 52 65 64 is "Red"
    // and 7D is "}", with no terminator stored behind it.
    EXPECT_EQ(sqlite3("SELECT Rating, Color, hex(VP_Type) FROM OVPresetMgrTable;"), "7|{*Red}|7B2A5265647D");
}

TEST(ColumnTable, AllowedValues) {
    const auto& colors = allowedColumnValues("Color");
    EXPECT_EQ(colors.size(), 10u);
    EXPECT_EQ(*colors.begin(), "Blue"); // byte order
    EXPECT_EQ(allowedColumnValues("VP_SubType").size(), 229u);
    EXPECT_EQ(allowedColumnValues("VP_SubType").count("Drum&Bass/Breaks"), 1u);
    // A column without a list of names and a name that is no column both give an empty set, not an
    // error.
    EXPECT_TRUE(allowedColumnValues("Rating").empty());
    EXPECT_TRUE(allowedColumnValues("NoSuchColumn").empty());
    // The same address comes back after lookups of other names, misses included, so a reference a
    // caller holds stays usable.
    EXPECT_EQ(&allowedColumnValues("Color"), &colors);
}

// Run alone in its process (CTest runs each test so), the first call here is the one that fills the map.
TEST(ColumnTableThreads, FirstCallFromManyThreads) {
    std::vector<std::thread> threads;
    std::atomic<int> ready{0};
    std::vector<size_t> sizes(8);
    for (size_t i = 0; i < sizes.size(); ++i)
        threads.emplace_back([&, i] {
            // Each thread counts itself in and spins until all eight have arrived, so that the
            // calls below overlap as closely as possible.
            ++ready;
            while (ready.load() < static_cast<int>(sizes.size())) {
            }
            // Each thread writes its own element of a vector that is no longer resized, so no lock
            // is needed; the joins come before the reads.
            sizes[i] = allowedColumnValues(i % 2 == 0 ? "VP_SubType" : "VP_Mode").size();
        });
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i], i % 2 == 0 ? 229u : 33u);
}

TEST(ColumnTable, DeclaredTypes) {
    // Widths from 1 to 10240 give a sized char; 0, a negative width and anything above 10240 fall
    // back to varchar. The pair 10240 and 10241 pins the upper bound.
    const std::vector<std::pair<int32_t, std::string>> widths = {
        {64, "char(64)"}, {0, "varchar"}, {10240, "char(10240)"}, {10241, "varchar"}, {-1, "varchar"}};
    for (const auto& [width, type] : widths) {
        EXPECT_EQ(PresetManagerStringIndexList("a", width).getSQLType(), type);
        EXPECT_EQ(PresetManagerDistinctList("a", width).getSQLType(), type);
    }
    EXPECT_EQ(PresetManagerTimeStamp("a").getSQLType(), "TIMESTAMP");
    EXPECT_EQ(PresetManagerTimeStamp("a").getWidth(), 0);
    EXPECT_EQ(PresetManagerBinaryData("a").getSQLType(), "BLOB");
}

TEST_F(SoundDatabase, AddColumn) {
    DBPresetQueryBase query(db->getConnection(), db->getTableName(), db);
    EXPECT_EQ(query.getColumns().size(), 25u);
    EXPECT_FALSE(query.addColumn("Author", KindString, 0));
    // An unknown kind is reported as success although no column is made, so a caller has to ask
    // findColumn to know whether it exists.
    EXPECT_TRUE(query.addColumn("Other", 9, 0));
    EXPECT_EQ(query.findColumn("Other"), nullptr);
    EXPECT_TRUE(query.addColumn("Wide", KindString, 64));
    EXPECT_EQ(query.findColumn("Wide")->getSQLType(), "char(64)");
}

TEST_F(SoundDatabase, ListValuesWithDeviceFilter) {
    std::vector<std::string> devices;
    // The filter value 2 does not shorten the list of device types itself: both names come back,
    // in table order.
    ASSERT_TRUE(db->listValues("DeviceType", devices, false, 2));
    EXPECT_EQ(devices, (std::vector<std::string>{"Instrument", "Effect"}));
    std::vector<std::string> modes;
    // Filter 1 leaves 19 of the 33 modes. Surround, flag 3 at row 31, passes while the two rows
    // behind it, flag 2, drop out, which makes it the last entry.
    ASSERT_TRUE(db->listValues("VP_Mode", modes, false, 1));
    EXPECT_EQ(modes.size(), 19u);
    EXPECT_EQ(modes.back(), "Surround");
    std::vector<std::string> sorted;
    ASSERT_TRUE(db->listValues("Color", sorted, true, 0));
    EXPECT_EQ(sorted.front(), "Blue");
    // Yellow comes last only when sorted; in table order the list would end with White.
    EXPECT_EQ(sorted.back(), "Yellow");

    insert({{{"Bankname", "Zeta"}}, {}, {{"DeviceType", {"Instrument"}}}});
    insert({{{"Bankname", "Alpha"}}, {}, {{"DeviceType", {"Effect"}}}});
    insert({{{"Bankname", "Alpha"}}, {}, {{"DeviceType", {"Instrument"}}}});
    std::vector<std::string> banks;
    ASSERT_TRUE(db->listValues("Bankname", banks, true, 0));
    // Alpha is stored in two rows but listed once.
    EXPECT_EQ(banks, (std::vector<std::string>{"Alpha", "Zeta"}));
    banks.clear();
    // With filter 2 only the Effect row counts: Zeta has just an Instrument row and disappears,
    // while Alpha stays through its Effect row.
    ASSERT_TRUE(db->listValues("Bankname", banks, true, 2));
    EXPECT_EQ(banks, (std::vector<std::string>{"Alpha"}));
}

TEST_F(SoundDatabase, UserFlagAndNewEnumNames) {
    // The quote in the name must not end the SQL text early, and an update that matches no row
    // still counts as success.
    ASSERT_TRUE(db->setUserFlag("Color", "O'Neil", 2)); // no row, no harm
    ASSERT_TRUE(db->setUserFlag("Color", "Red", 2));
    EXPECT_EQ(sqlite3("SELECT UserFlag FROM Color WHERE EnumName = 'Red';"), "2");
    // The database's own columns enter a new name into the enum table; a request's never do.
    ASSERT_TRUE(db->addEnumValue("Color", "Mauve"));
    DBPresetQueryRequest r = request();
    ASSERT_TRUE(r.addEnumValue("Color", "Teal"));
    // The ten default colors take rows 1 to 10, so anything above was added later. Teal is missing
    // although its call returned true: the request accepts the name without writing it to the
    // table.
    EXPECT_EQ(sqlite3("SELECT group_concat(EnumName) FROM Color WHERE rowid > 10;"), "Mauve");
}

} // namespace
} // namespace OV::SND::TESTS
