// The fixed name tables, the installed container-name table and the engine database's table texts.
#include "product-administration/client/Constants_PA.h"
#include "product-administration/client/LibraryContainerNames_RD3.h"
#include "product-administration/client/NameTables_RD3.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <string>
#include <vector>

using namespace OV::RD3;
using OV::PA::SNPID;

TEST(NameTables, Targets) {
    EXPECT_EQ(targetNames.valueOf("VST3"), 256u);
    EXPECT_EQ(targetNames.valueOf("vst"), 0u);
    EXPECT_EQ(targetNames.valueOf("VST"), 2u);
    EXPECT_EQ(targetNames.valueOf("All"), allTargets);
    EXPECT_EQ(targetNames.nameOf(128), "DXi");
    EXPECT_EQ(targetNames.nameOf(3), ""); // a combination of bits has no name
    uint32_t bits = 0;
    for (const NameRow& row : targetNames.getRows())
        if (row.value != allTargets) bits |= row.value;
    EXPECT_EQ(bits, 511u);
}

TEST(NameTables, ProductTypes) {
    const std::pair<const char*, uint32_t> fromText[] = {{"Content", 4}, {"3RDPARTY", 4}, {"bundle", 32},
                                                         {"APP", 1},     {"", 0},         {"apps", 0}};
    for (const auto& [text, value] : fromText)
        EXPECT_EQ(productTypeFromText(text), value) << text;
    const std::pair<uint32_t, const char*> toText[] = {
        {4, "content"}, {0, "empty"}, {3, "empty"}, {16, "driver"}};
    for (const auto& [value, text] : toText)
        EXPECT_EQ(productTypeToText(value), text) << value;
}

TEST(NameTables, HostModesContentTypesAndUpdateCategories) {
    EXPECT_EQ(hostModeNames.valueOf("Both"), 3u);
    EXPECT_EQ(hostModeNames.nameOf(2), "engine");
    EXPECT_EQ(hostModeNames.valueOf("plugin"), 0u);
    EXPECT_EQ(deviceTypeNames().at(7), "Oneshots");
    EXPECT_EQ(deviceTypeNames().size(), 8u);
    EXPECT_EQ(deviceTypeNames().begin()->second, "Projects");
    EXPECT_EQ(updateCategoryNames.valueOf("Manuals and Tutorials"), 5u);
    EXPECT_EQ(updateCategoryNames.nameOf(1), "Additional Software");
}

TEST(LibraryContainerNames, InstalledTableFindsOurTestContainer) {
    const LibraryContainerNames& table = libraryContainerNames();
    ASSERT_TRUE(std::filesystem::exists(LibraryContainerNames::installedTablePath()))
        << LibraryContainerNames::installedTablePath();
    EXPECT_EQ(table.rejectedRows(), 0u);
    EXPECT_EQ(table.snpidOf("Halvion Test Content_part1.qbx"), SNPID(0x710u));
    EXPECT_EQ(table.snpidOf("halvion test content_part1.qbx"), SNPID());
    EXPECT_EQ(table.snpidOf("Unknown Library_part1.qbx"), SNPID());
    EXPECT_EQ(table.namesOf(SNPID(0x710u)), std::vector<std::string>{"Halvion Test Content_part1.qbx"});
    EXPECT_EQ(&table, &libraryContainerNames());
}

TEST(LibraryContainerNames, RowsThatAreNotContainersAreRejected) {
    LibraryContainerNames table;
    table.parse("# comment\r\n"
                "\n"
                "1808\tFirst_part1.qbx\r\n"
                "0x710\tSecond_part1.qbx\n"
                "0x782\tLast.qbx\n"
                "50736\tBeyond.qbx\n" // no product number
                "0\tNone.qbx\n"
                "12x\tBadNumber.qbx\n"
                "0x\tNoDigits.qbx\n"
                "1809 Spaces.qbx\n" // no tab
                "1809\tNoExtension\n"
                "1809\t.qbx\n"
                "1809\tsub/Folder.qbx\n"
                "1809\tFirst_part1.qbx\n" // already in the table
                "1810\tUnterminated.qbx");
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.rejectedRows(), 9u);
    EXPECT_EQ(table.namesOf(SNPID(1808u)), (std::vector<std::string>{"First_part1.qbx", "Second_part1.qbx"}));
    EXPECT_EQ(table.snpidOf("First_part1.qbx"), SNPID(1808u));
    EXPECT_EQ(table.snpidOf("Last.qbx"), SNPID(0x782u));
    EXPECT_EQ(table.snpidOf("Unterminated.qbx"), SNPID(1810u));
    EXPECT_TRUE(table.namesOf(SNPID()).empty());
}

TEST(LibraryContainerNames, UnreadableOrOversizedFilesGiveAnEmptyTable) {
    OV::TESTING::TempFolder folder("ov-pa");
    LibraryContainerNames table;
    EXPECT_FALSE(table.load(folder / "missing.txt"));
    {
        std::ofstream big(folder / "big.txt");
        const std::string row = "1808\tBig.qbx\n";
        for (std::uintmax_t written = 0; written <= LibraryContainerNames::maxFileSize; written += row.size())
            big << row;
    }
    EXPECT_FALSE(table.load(folder / "big.txt"));
    EXPECT_EQ(table.size(), 0u);
    {
        std::ofstream ok(folder / "ok.txt");
        ok << "1808\tSmall.qbx\n";
    }
    EXPECT_TRUE(table.load(folder / "ok.txt"));
    EXPECT_EQ(table.snpidOf("Small.qbx"), SNPID(1808u));
}

TEST(EngineDatabaseTables, TextsCreateTheirTablesAndMayRunAgain) {
    using namespace OV::PA;
    EXPECT_EQ(createInstalledStateTable.size(), 155u);
    EXPECT_EQ(createResourceCacheTable.size(), 202u);
    EXPECT_EQ(createUpdateCacheTable.size(), 126u);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    for (int round = 0; round < 2; ++round)
        for (std::string_view statement :
             {createInstalledStateTable, createResourceCacheTable, createUpdateCacheTable})
            EXPECT_EQ(sqlite3_exec(db, std::string(statement).c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);

    auto columns = [db](const char* table) {
        std::vector<std::string> names;
        sqlite3_stmt* statement = nullptr;
        const std::string query =
            std::string("SELECT name, pk FROM pragma_table_info('") + table + "') ORDER BY cid";
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) != SQLITE_OK) return names;
        while (sqlite3_step(statement) == SQLITE_ROW)
            names.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) +
                            ":" + std::to_string(sqlite3_column_int(statement, 1)));
        sqlite3_finalize(statement);
        return names;
    };
    EXPECT_EQ(columns("inst_state"), (std::vector<std::string>{"upid:1", "version:0"}));
    EXPECT_EQ(columns("rsrc_cache"), (std::vector<std::string>{"level_1:1", "type:2", "version:0"}));
    EXPECT_EQ(columns("upd_cache"), (std::vector<std::string>{"update_id:1"}));
    // The primary key holds: a second row for the same location and type is refused.
    EXPECT_EQ(sqlite3_exec(
                  db,
                  "INSERT INTO rsrc_cache VALUES('a','b','1'); INSERT INTO rsrc_cache VALUES('a','b','2');",
                  nullptr, nullptr, nullptr),
              SQLITE_CONSTRAINT);
    sqlite3_close(db);
}
