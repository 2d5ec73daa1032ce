// Tests of the SQLite object layer: the stored text form of binary data, bound values, error codes.
#include "platform/sqlite/CppSQLite3.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace OV::PLATFORM;

std::vector<uint8_t> allBytes() {
    std::vector<uint8_t> out;
    for (int i = 0; i < 256; ++i)
        out.push_back(static_cast<uint8_t>(i));
    return out;
}

TEST(SQLiteBinary, EncodingKeepsEveryByteAndAvoidsZeroAndApostrophe) {
    const std::vector<std::vector<uint8_t>> cases = {
        {}, {0}, {1}, {39}, {0, 1, 39, 255}, allBytes(), std::vector<uint8_t>(1000, 0x27)};
    for (const auto& input : cases) {
        const std::string text = CppSQLite3Binary::encode(input.data(), input.size());
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_EQ(text.find('\''), std::string::npos);
        EXPECT_LE(text.size(), input.size() * 257 / 254 + 3);
        std::vector<uint8_t> back;
        ASSERT_TRUE(CppSQLite3Binary::decode(text, back));
        EXPECT_EQ(back, input);
    }
    EXPECT_EQ(CppSQLite3Binary::encode(nullptr, 0), "x");
}

TEST(SQLiteBinary, OffsetChosenFromTheRarestNeighbours) {
    // Bytes 0..2 and 40 are present: offset 1 would need escapes for 1, 2 and 40; offset 3 needs none.
    const std::vector<uint8_t> input = {0, 1, 2, 40};
    const std::string text = CppSQLite3Binary::encode(input.data(), input.size());
    EXPECT_EQ(static_cast<uint8_t>(text[0]), 3);
    EXPECT_EQ(text.size(), 5u); // no escape pairs
}

TEST(SQLiteBinary, MalformedTextRaisesCannotDecode) {
    CppSQLite3Binary binary;
    binary.setEncoded(std::string("\x05\x01\x07", 3));
    try {
        binary.getBinary();
        FAIL() << "no error";
    } catch (const CppSQLite3Exception& e) {
        EXPECT_EQ(e.errorCode(), CPPSQLITE_ERROR);
        EXPECT_EQ(e.errorMessage(), "Cannot decode binary");
    }
    std::vector<uint8_t> out;
    EXPECT_FALSE(CppSQLite3Binary::decode(std::string("\x05\x01", 2), out)); // escape cut off
}

class SQLiteConnection : public ::testing::Test {
protected:
    OV::TESTING::TempFolder folder{"sqlite"};
    CppSQLite3DB db;
    void SetUp() override { db.open((folder / "t.db").string()); }
};

TEST_F(SQLiteConnection, BoundValuesStayValues) {
    db.execDML("CREATE TABLE t(a varchar, b int);");
    const std::string hostile = "x'); DROP TABLE t; --";
    db.execDML("INSERT INTO t VALUES(?, ?);", {hostile, "7"});
    EXPECT_TRUE(db.tableExists("t"));
    EXPECT_FALSE(db.tableExists("t' OR '1'='1"));
    CppSQLite3Query q = db.execQuery("SELECT * FROM t WHERE a = ?;", {hostile});
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.getStringField("a"), hostile);
    EXPECT_EQ(q.getIntField("b"), 7);
    EXPECT_EQ(q.fieldDataType(q.fieldIndex("b")), 1); // int affinity turns the bound text into an integer
    q.nextRow();
    EXPECT_TRUE(q.eof());
}

TEST_F(SQLiteConnection, ExpandedTextShowsLiterals) {
    std::vector<std::string> seen;
    db.setStatementTrace([&](const std::string& sql) { seen.push_back(sql); });
    db.execDML("CREATE TABLE t(a varchar);");
    db.execDML("INSERT INTO t VALUES(?);", {"O'Neil"});
    CppSQLite3Statement st = db.compileStatement("SELECT count(*) FROM t WHERE a = ?;");
    st.bind(1, "x");
    st.execQuery();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1], "INSERT INTO t VALUES('O''Neil');");
    EXPECT_EQ(seen[2], "SELECT count(*) FROM t WHERE a = 'x';"); // each run, with its values
}

TEST_F(SQLiteConnection, ErrorsCarryTheirCodes) {
    struct Case {
        std::function<void()> run;
        int code;
        std::string message;
    };
    db.execDML("CREATE TABLE t(a varchar);");
    const std::vector<Case> cases = {
        {[&] { db.execQuery("SELECT * FROM t;").getIntField("missing"); }, 1000,
         "Invalid field name requested"},
        {[&] { db.execQuery("SELECT * FROM t;").fieldDataType(3); }, 1000, "Invalid field index requested"},
        {[&] { db.execScalar("SELECT * FROM t;"); }, 1000, "Invalid scalar query"},
        {[&] { CppSQLite3Query().eof(); }, 1000, "Null Virtual Machine pointer"},
        {[&] {
             CppSQLite3DB closed;
             closed.execDML("SELECT 1;");
         },
         1000, "Database not open"},
        {[&] { db.execDML("SELECT * FROM nowhere;"); }, 1, "no such table: nowhere"},
    };
    for (const auto& c : cases) {
        try {
            c.run();
            ADD_FAILURE() << c.message << ": no error";
        } catch (const CppSQLite3Exception& e) {
            EXPECT_EQ(e.errorCode(), c.code) << c.message;
            EXPECT_EQ(e.errorMessage(), c.message);
        }
    }
}

TEST_F(SQLiteConnection, PreparedStatementRebinds) {
    db.execDML("CREATE TABLE t(a varchar);");
    for (const char* v : {"a", "b", "b"})
        db.execDML("INSERT INTO t VALUES(?);", {v});
    CppSQLite3Statement st = db.compileStatement("SELECT COUNT(*) FROM t WHERE a = ?;");
    for (auto [value, count] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}, {"c", 0}}) {
        st.bind(1, value);
        EXPECT_EQ(st.execQuery().getIntField(0), count);
        st.reset();
    }
}

TEST(SQLiteBuffer, QuotesWithPercentQ) {
    CppSQLite3Buffer buffer;
    EXPECT_STREQ(buffer.format("'%q' '%d'", "O'Neil", 5), "'O''Neil' '5'");
}

} // namespace
