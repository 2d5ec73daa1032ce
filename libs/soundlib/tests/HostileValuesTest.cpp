// Rows written by another program (here the sqlite3 tool) with values meant to break statements: quotes,
// wildcards, braces, bytes over 127 and damaged tokens. Nothing may crash, and every statement keeps its
// shape with the values as literals.
#include "SoundDatabaseFixture.h"

#include "soundlib/ListCellText_SND.h"

namespace OV::SND::TESTS {
namespace {

class HostileValues : public SoundDatabase {
protected:
    void SetUp() override {
        SoundDatabase::SetUp();
        const std::string out = sqlite3(
            "INSERT INTO OVPresetMgrTable(doc_name, DocPath, Author, Bankname, Color, VP_Type, DeviceType) "
            "VALUES"
            "('x''; DROP TABLE Color; --', '/a/''q''.hsnd', '100%', 'a_b', '{*Red}{' || char(20) || 'Blue}', "
            "  '{', '{1Instrument}'),"
            "('{+Blue}', '/a/%.hsnd', '_', '{', '{' || char(200) || 'short}', '{*Red', '{1Instrument}'),"
            "('caf' || char(233), '/a/' || char(233) || '.hsnd', '\\', '''', 'Red', '}{', '{1Instrument}');"
            "INSERT INTO VP_Type VALUES('Bad''Name', 1);"
            "INSERT INTO VP_Type VALUES('" +
            std::string(300, 'L') +
            "', 1);"
            "INSERT INTO Color VALUES('%', 0);");
        ASSERT_EQ(out, "");
        statements.clear();
    }
};

TEST_F(HostileValues, StatementsKeepTheirShape) {
    // Searching for each hostile text finds the row that holds it and nothing runs but SELECTs.
    const std::vector<std::pair<std::string, std::vector<uint32_t>>> searches = {
        {"x';", {1}},  {"100%", {1}}, {"a_b", {1}}, {"{+Blue}", {2}},
        {"%", {1, 2}}, {"'", {1, 3}}, {"\\", {3}},  {"DROP", {1}}};
    for (const auto& [text, ids] : searches) {
        auto r = master.createSearchRequest(text);
        EXPECT_EQ(r->execute().getIds(), ids) << text;
    }
    for (const auto& sql : takeStatements())
        EXPECT_EQ(sql.rfind("SELECT DocUniqueID FROM OVPresetMgrTable WHERE (ov_contains('", 0), 0u) << sql;
    EXPECT_EQ(sqlite3("SELECT count(*) FROM Color;"), "11");

    DBPresetQueryRequest r = request();
    r.setText("Author", "100%");
    EXPECT_EQ(r.execute().getIds(), std::vector<uint32_t>{1});
    DBPresetQueryRequest quote = request();
    quote.setText("doc_name", "x'; DROP TABLE Color; --");
    EXPECT_EQ(quote.execute().getIds(), std::vector<uint32_t>{1});
    EXPECT_EQ(master.findSoundFilesByName("/b/'q'.hsnd"), std::vector<std::filesystem::path>{"/a/'q'.hsnd"});
    EXPECT_EQ(master.findSoundFilesByName("/b/%.hsnd"), std::vector<std::filesystem::path>{"/a/%.hsnd"});
}

TEST_F(HostileValues, DamagedTokensReadAsFarAsTheyGo) {
    DBPresetQueryRequest all = request();
    DBPresetQueryResult result = all.execute();
    ASSERT_EQ(result.getIds().size(), 3u);
    const std::vector<std::vector<std::string>> colors = {{"Red"}, {}, {}};
    // The closing brace is not needed to read a name.
    const std::vector<std::vector<std::string>> types = {{}, {"Red"}, {}};
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(result.selectEntry(i));
        std::vector<std::string> names;
        EXPECT_TRUE(result.getList("Color", names));
        EXPECT_EQ(names, colors[static_cast<size_t>(i)]) << i;
        names.clear();
        EXPECT_TRUE(result.getList("VP_Type", names));
        EXPECT_EQ(names, types[static_cast<size_t>(i)]) << i;
        std::string text;
        EXPECT_TRUE(result.getText("doc_name", text));
    }
    DBPresetQueryRequest red = request();
    red.addCondition("Color", {"Red"}, 0);
    EXPECT_EQ(red.execute().getIds(), std::vector<uint32_t>{1}); // the bare "Red" of row 3 is no token
}

TEST_F(HostileValues, CountsSurviveBadEnumNames) {
    std::map<std::string, int32_t> counts;
    auto request = db->createFutureLookRequest("VP_Type");
    ASSERT_TRUE(request->countValues("VP_Type", 1, counts, {{"Color", {"Red"}}}));
    EXPECT_EQ(counts["Bad'Name"], 0);
    EXPECT_EQ(counts[std::string(300, 'L')], 0);
    std::map<std::string, int32_t> colorCounts;
    ASSERT_TRUE(db->createFutureLookRequest("Color")->countValues("Color", 1, colorCounts, {}));
    EXPECT_EQ(colorCounts["%"], 0);
    EXPECT_EQ(colorCounts["Red"], 1);
    EXPECT_EQ(colorCounts["Blue"], 0); // "{\x14Blue}" is damaged
}

} // namespace
} // namespace OV::SND::TESTS
