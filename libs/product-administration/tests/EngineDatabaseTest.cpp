#include "libs/ovlibs/gp/tests/RegistryTestTools.h"
#include "product-administration/client/Constants_PA.h"
#include "product-administration/engine/EngineDB_RD3.h"
#include "product-administration/engine/SQLiteConnection_RD3.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <list>

using OV::GP::Version;
using OV::RD3::EngineDB;
using OV::RD3::ResourcePackageInfo;
using OV::RD3::SQLiteConnection;
using OV::RD3::toUPID;
using RegistryTestTools::commandOutput;

namespace {

const auto kUpid = toUPID("569049f8-b2dc-477f-973a-8c8c7a95a43e");
const auto kOther = toUPID("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");

// The sqlite3 tool's answer; the statement goes through a file so that no quoting is needed.
std::string sqlite(const std::filesystem::path& db, const std::string& sql) {
    const std::filesystem::path script = db.parent_path() / "query.sql";
    std::ofstream(script, std::ios::binary | std::ios::trunc) << sql;
    return commandOutput("sqlite3 '" + db.string() + "' < '" + script.string() + "' 2>&1");
}

// How the tool shows a table made by one of the schema statements.
std::string shownSchema(std::string_view statement) {
    const std::string text(statement);
    return "CREATE TABLE " + text.substr(text.find("EXISTS ") + 7);
}

class EngineDatabase : public ::testing::Test {
protected:
    OV::TESTING::TempFolder folder{"pa-enginedb"};
    std::filesystem::path file = folder / "pal.db";
};

} // namespace

TEST_F(EngineDatabase, FirstStartMakesTheThreeTablesWithTheirExactText) {
    {
        EngineDB db(file);
        ASSERT_TRUE(db.getConnection().isOpen());
        Version v(9, 9, 9, {}, {});
        EXPECT_EQ(db.getInstalledVersion(kUpid, v), 20);
        EXPECT_TRUE(v == Version(9, 9, 9, {}, {})); // untouched
        EXPECT_EQ(db.setInstalledVersion(kUpid, Version(1, 2, 3, 4)), 0);
    }
    const std::string schema = shownSchema(OV::PA::createInstalledStateTable) +
                               shownSchema(OV::PA::createResourceCacheTable) +
                               shownSchema(OV::PA::createUpdateCacheTable);
    EXPECT_EQ(sqlite(file, ".schema"), schema);

    // A second start finds the tables and keeps the rows.
    EngineDB again(file);
    Version v;
    EXPECT_EQ(again.getInstalledVersion(kUpid, v), 0);
    EXPECT_EQ(v.toText(4), "1.2.3.4");
    EXPECT_EQ(sqlite(file, ".schema"), schema);
}

TEST_F(EngineDatabase, InstalledVersionsOneRowPerProduct) {
    EngineDB db(file);
    EXPECT_EQ(db.setInstalledVersion(kUpid, Version(1, 0, 0, 0)), 0);
    EXPECT_EQ(db.setInstalledVersion(kUpid, Version(2, 1, 0, {"beta", "2"}, {})), 0);
    EXPECT_EQ(db.setInstalledVersion(kOther, Version(3, 0, 1, {}, "build.7")), 0);
    EXPECT_EQ(sqlite(file, "SELECT upid, version FROM inst_state ORDER BY upid;"),
              "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0|3.0.1\n"
              "569049f8-b2dc-477f-973a-8c8c7a95a43e|2.1.0-beta.2\n");
    Version v;
    ASSERT_EQ(db.getInstalledVersion(kUpid, v), 0);
    EXPECT_TRUE(v == Version(2, 1, 0, {"beta", "2"}, {}));
}

TEST_F(EngineDatabase, StoredTextsThatAreNoVersionReadBackEmpty) {
    EngineDB db(file);
    struct Case {
        const char* stored;
        const char* expected;
    };
    for (const Case c : {Case{"1.5.0.\xC3\xA9", "0.0.0.0"}, Case{"not a version", "0.0.0.0"},
                         Case{"", "0.0.0.0"}, Case{"4.2.1.9", "4.2.1.9"}}) {
        sqlite(file, std::string("DELETE FROM inst_state; INSERT INTO inst_state VALUES ('") +
                         OV::RD3::toString(kUpid) + "', '" + c.stored + "');");
        Version v(7, 7, 7, 7);
        ASSERT_EQ(db.getInstalledVersion(kUpid, v), 0) << c.stored;
        EXPECT_EQ(v.toText(4), c.expected) << c.stored;
    }
}

TEST_F(EngineDatabase, ResourceVersionsByLevelOneKeyAndType) {
    EngineDB db(file);
    const ResourcePackageInfo quoted("1.2.0", "O'Brien", "Pad's \"Best\"", "preset");
    const ResourcePackageInfo own("2.0", "", "Factory", "preset");
    EXPECT_FALSE(db.hasResourceVersion(quoted));
    EXPECT_FALSE(db.isResourceUpToDate(quoted));
    EXPECT_EQ(db.setResourceVersion(quoted), 0);
    EXPECT_EQ(db.setResourceVersion(own), 0);
    EXPECT_TRUE(db.hasResourceVersion(quoted));
    EXPECT_EQ(sqlite(file, "SELECT level_1, type, version FROM rsrc_cache ORDER BY level_1;"),
              "Factory|preset|2.0.0.0\nO'Brien|Pad's \"Best\"|preset|1.2.0.0\n");

    struct Case {
        const char* version;
        bool upToDate;
    };
    for (const Case c : {Case{"1.2.0", true}, Case{"1.1.9", true}, Case{"1.2.1", false}, Case{"2", false}})
        EXPECT_EQ(
            db.isResourceUpToDate(ResourcePackageInfo(c.version, "O'Brien", "Pad's \"Best\"", "preset")),
            c.upToDate)
            << c.version;
    // The same product of another type is another row; an update keeps one row.
    EXPECT_FALSE(db.hasResourceVersion(ResourcePackageInfo("1.2.0", "O'Brien", "Pad's \"Best\"", "wave")));
    EXPECT_EQ(db.setResourceVersion(ResourcePackageInfo("1.3.0", "O'Brien", "Pad's \"Best\"", "preset")), 0);
    EXPECT_EQ(sqlite(file, "SELECT COUNT(*), MAX(version) FROM rsrc_cache WHERE level_1 LIKE 'O%';"),
              "1|1.3.0.0\n");

    // A package without product or type is refused and runs nothing.
    EXPECT_EQ(db.setResourceVersion(ResourcePackageInfo("1.0", "V", "", "preset")), 12);
    EXPECT_EQ(db.setResourceVersion(ResourcePackageInfo("1.0", "V", "P", "")), 12);
    EXPECT_FALSE(db.hasResourceVersion(ResourcePackageInfo("1.0", "", "", "")));
    EXPECT_EQ(sqlite(file, "SELECT COUNT(*) FROM rsrc_cache;"), "2\n");
}

TEST_F(EngineDatabase, AFileThatCannotBeOpenedFailsEveryOperation) {
    EngineDB db(folder / "missing" / "pal.db");
    EXPECT_FALSE(db.getConnection().isOpen());
    Version v;
    EXPECT_EQ(db.getInstalledVersion(kUpid, v), 20);
    EXPECT_EQ(db.setInstalledVersion(kUpid, Version(1, 0, 0, 0)), 25);
    const ResourcePackageInfo package("1.0", "V", "P", "preset");
    EXPECT_EQ(db.setResourceVersion(package), 25);
    EXPECT_FALSE(db.hasResourceVersion(package));
    EXPECT_FALSE(db.isResourceUpToDate(package));
}

TEST_F(EngineDatabase, PackageVersionTextMustBeAscii) {
    EXPECT_EQ(ResourcePackageInfo("1.2.3", "", "P", "t").version.toText(3), "1.2.3");
    EXPECT_TRUE(ResourcePackageInfo("1.2.\xC3\xA9", "", "P", "t").version.isEmpty());
    EXPECT_EQ(ResourcePackageInfo("1", "", "P", "t").makeLevel1Key(), "P");
    EXPECT_EQ(ResourcePackageInfo("1", "V", "P", "t").makeLevel1Key(), "V|P");
}

TEST_F(EngineDatabase, ConnectionQueryShapes) {
    SQLiteConnection connection;
    EXPECT_FALSE(connection.open(file, SQLiteConnection::kReadWrite)); // no create flag, no file
    int32_t number = -1;
    EXPECT_FALSE(connection.queryInt("SELECT 1;", number));
    ASSERT_TRUE(connection.open(file, SQLiteConnection::kReadWrite | SQLiteConnection::kCreate));
    ASSERT_TRUE(connection.execute("CREATE TABLE t (a TEXT, b INTEGER, c TEXT, d INTEGER);"));
    ASSERT_TRUE(
        connection.execute("INSERT INTO t VALUES (?1, 2, ?2, 4), (NULL, NULL, 'z', 8);", {"x'1", "y"}));

    EXPECT_TRUE(connection.queryInt("SELECT COUNT(*) FROM t;", number));
    EXPECT_EQ(number, 2);
    number = -1;
    EXPECT_FALSE(connection.queryInt("SELECT d FROM t;", number));                  // two rows
    EXPECT_FALSE(connection.queryInt("SELECT b, d FROM t;", number));               // two columns
    EXPECT_FALSE(connection.queryInt("SELECT d FROM t WHERE a = 'none';", number)); // no row
    EXPECT_FALSE(connection.queryInt("SELECT d FROM t WHERE a = ?1;", number));     // parameter missing
    EXPECT_EQ(number, -1);
    EXPECT_TRUE(connection.queryInt("SELECT d FROM t WHERE a = ?1;", number, {"x'1"}));
    EXPECT_EQ(number, 4);

    std::list<std::string> list{"stale"};
    EXPECT_TRUE(connection.queryTextList("SELECT a FROM t ORDER BY d;", list));
    EXPECT_EQ(list, (std::list<std::string>{"x'1", ""}));
    std::vector<std::string> texts{"stale"};
    EXPECT_FALSE(connection.queryTexts("SELECT a, b FROM t;", texts));
    EXPECT_EQ(texts, std::vector<std::string>{"stale"});
    std::vector<SQLiteConnection::IntTextRow> pairs;
    EXPECT_TRUE(connection.queryIntTextRows("SELECT a, b FROM t ORDER BY d;", pairs));
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].text, "x'1");
    EXPECT_EQ(pairs[0].number, 2);
    EXPECT_EQ(pairs[1].number, 0); // NULL
    std::vector<SQLiteConnection::Row> rows;
    EXPECT_TRUE(connection.queryRows("SELECT a, b, c, d FROM t ORDER BY d;", rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].first, "");
    EXPECT_EQ(rows[1].second, "");
    EXPECT_EQ(rows[1].third, "z");
    EXPECT_EQ(rows[1].number, 8);
    EXPECT_FALSE(connection.queryRows("SELECT a, b, c FROM t;", rows));
    EXPECT_FALSE(connection.execute("NOT SQL"));
    connection.close();
    EXPECT_FALSE(connection.isOpen());
    EXPECT_FALSE(connection.execute("SELECT 1;"));
}
