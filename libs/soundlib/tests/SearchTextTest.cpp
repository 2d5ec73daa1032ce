// Free-text searches through the rows' kept search texts find exactly the rows that comparing the
// searched columns themselves (ov_contains, and for ASCII texts the sqlite3 tool's own instr and lower)
// finds, after the texts were made for rows already there, and as the rows change through this
// connection, the sqlite3 tool or a REPLACE.
#include "SoundDatabaseFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace OV::SND::TESTS {
namespace {

class SearchTexts : public SoundDatabase {
protected:
    void SetUp() override {
        SoundDatabase::SetUp();
        // The unique path of every database file, which a REPLACE of a path removes a row by.
        db->getVeskSQLite().execDML("CREATE UNIQUE INDEX IDX_UNIQUE_INDEX ON OVPresetMgrTable (DocPath);");
        // Rows of a database file made before the kept texts: they are made when it is prepared.
        insert({{{"doc_name", "Warm Bass"},
                 {"DocPath", "/lib/Bass/Warm Bass.hsnd"},
                 {"Author", "Ann"},
                 {"Bankname", "Factory"}},
                {{"Rating", 2}},
                {{"Color", {"Red"}}, {"VP_SubType", {"Harpsichord"}}, {"DeviceType", {"Instrument"}}}});
        insert({{{"doc_name", "Über Pad"}, {"DocPath", "/lib/Über Pad.hsnd"}, {"Author", "Ødegaard"}},
                {},
                {{"VP_Type", {"Synth Pad"}}}});
        insert({{{"doc_name", "ΣΕΙΡΉΝ"}, {"DocPath", "/lib/Seiren.hsnd"}, {"Comment", "ÇA VA, straße"}},
                {},
                {}});
        insert({{{"doc_name", "50% off_cut"}, {"DocPath", "/lib/x.hsnd"}, {"Bankname", "Grand Piano Set"}},
                {},
                {{"Color", {"Blue"}}}});
        insert({{{"doc_name", "Pad"}, {"DocPath", "/other/Pad.hsnd"}, {"Comment", "grand piano"}}, {}, {}});
        // Two columns side by side: "am" ends one and "by" starts the next, which no single column holds.
        insert({{{"doc_name", "Tram"}, {"DocPath", "/t/Tram.hsnd"}, {"Author", "by Bo"}}, {}, {}});
        ASSERT_TRUE(db->prepareSearchText());
        statements.clear();
    }

    // The rows (in id order) of the plain comparison: for every word a contains condition on each searched
    // column.
    std::vector<uint32_t> compared(const std::vector<std::string>& words) {
        DBPresetQueryRequest r = request();
        for (const std::string& word : words) {
            DBPresetQueryRequest part = request();
            part.setOrFlag(true);
            for (const std::string& name : db->getSearchedColumns())
                part.addContainsCondition(name, word);
            std::string clause;
            CppSQLite3Binds binds;
            if (part.buildWhere(clause, binds)) r.addIntersectClause(clause, binds);
        }
        std::vector<uint32_t> ids = r.execute().getIds();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The same by the sqlite3 tool for ASCII words: instr on its ASCII lower case; in id order, or in the
    // order the tool gives for the order clause.
    std::vector<uint32_t> comparedByTool(const std::vector<std::string>& words,
                                         const std::string& order = {}) {
        std::string where;
        for (const std::string& word : words) {
            std::string quoted;
            for (char c : word)
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            std::string part;
            for (const std::string& name : db->getSearchedColumns())
                part += (part.empty() ? "" : " OR ") + ("instr(lower(" + name + "), '" + quoted + "') > 0");
            where += (where.empty() ? " WHERE (" : " AND (") + part + ")";
        }
        std::vector<uint32_t> ids;
        const std::string out = sqlite3("SELECT DocUniqueID FROM OVPresetMgrTable" + where +
                                        (order.empty() ? "" : " ORDER BY ") + order + ";");
        size_t at = 0;
        while (at < out.size()) {
            const size_t end = std::min(out.find('\n', at), out.size());
            ids.push_back(static_cast<uint32_t>(std::stoul(out.substr(at, end - at))));
            at = end + 1;
        }
        if (order.empty()) std::sort(ids.begin(), ids.end());
        return ids;
    }

    std::vector<uint32_t> searched(const std::string& text) {
        std::vector<uint32_t> ids = master.createSearchRequest(text)->execute().getIds();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    struct Case {
        std::string text;
        std::vector<std::string> words; // the text's words as the search splits it
        bool ascii;                     // the sqlite3 tool folds it the same way
    };
    const std::vector<Case> cases = {
        {"warm", {"warm"}, true},
        {"WARM bass", {"warm", "bass"}, true},
        {"über", {"über"}, false},
        {"ÜBER pad", {"über", "pad"}, false},
        {"ødegaard", {"ødegaard"}, false},
        {"σειρήν", {"σειρήν"}, false},
        {"ça", {"ça"}, false},
        {"STRASSE", {"strasse"}, true}, // the simple mapping leaves ß as it is
        {"straße", {"straße"}, false},
        {"50%", {"50%"}, true},
        {"%", {"%"}, true},
        {"_", {"_"}, true},
        {"off_cut", {"off_cut"}, true},
        {"grand piano", {"grand", "piano"}, true},
        {"grand,piano", {"grand,piano"}, true}, // the first word ends at a blank only
        {"pad grand,piano", {"pad", "grand", "piano"}, true},
        {"harp", {"harp"}, true},   // inside an attribute's name
        {"{*red", {"{*red"}, true}, // the stored form of an attribute
        {"ambo", {"ambo"}, true},
        {"nothing", {"nothing"}, true},
        {"", {}, true},
        {"   ", {}, true},
    };

    // Every case finds the rows of the plain comparison, and of the sqlite3 tool where it folds alike.
    void expectAllCases(const std::string& when) {
        for (const Case& c : cases) {
            const std::vector<uint32_t> ids = searched(c.text);
            EXPECT_EQ(ids, compared(c.words)) << when << ": " << c.text;
            if (c.ascii) {
                EXPECT_EQ(ids, comparedByTool(c.words)) << when << ": " << c.text;
            }
        }
    }
};

TEST_F(SearchTexts, FindTheRowsOfThePlainComparison) {
    expectAllCases("prepared");
    EXPECT_EQ(searched("warm"), (std::vector<uint32_t>{1}));
    EXPECT_EQ(searched("über"), (std::vector<uint32_t>{2}));
    EXPECT_TRUE(searched("ambo").empty());
    // The kept texts answer, and no column is compared row by row.
    statements.clear();
    searched("Warm bass");
    const std::vector<std::string> selects = takeStatements("SELECT DocUniqueID");
    ASSERT_EQ(selects.size(), 1u);
    EXPECT_NE(selects[0].find(PresetManagerDB::kSearchTextTable), std::string::npos) << selects[0];
    EXPECT_EQ(selects[0].find(kContainsFunction), std::string::npos) << selects[0];
    EXPECT_EQ(
        sqlite3("SELECT count(*) FROM DBSearchTextTable; SELECT count(*) FROM DBSearchTextPendingTable;"),
        "6\n0");
}

TEST_F(SearchTexts, FollowTheRowsAsTheyChange) {
    // Through this connection: a renamed row is found by its new name only, an attribute by its new value.
    DBPresetQueryRequest r = request();
    r.setText("doc_name", "Pad");
    DBPresetQueryResult result = r.execute();
    ASSERT_TRUE(result.selectEntry(0));
    result.setText("doc_name", "Velvet Keys");
    ASSERT_TRUE(result.updateEntry());
    DBPresetQueryRequest byId = request();
    byId.setText("doc_name", "Über Pad");
    DBPresetQueryResult second = byId.execute();
    ASSERT_TRUE(second.selectEntry(0));
    second.setList("VP_Type", {"Organ"});
    ASSERT_TRUE(second.updateEntry());
    EXPECT_EQ(searched("velvet"), (std::vector<uint32_t>{5}));
    EXPECT_EQ(searched("organ"), (std::vector<uint32_t>{2}));
    EXPECT_TRUE(searched("synth pad").empty());
    expectAllCases("changed here");

    // By another program, which knows nothing of the kept texts: an update, a delete, an insert and a
    // REPLACE that takes a row's path (and so removes that row without its delete trigger).
    ASSERT_EQ(
        sqlite3("UPDATE OVPresetMgrTable SET Author = 'Nina Warm' WHERE DocUniqueID = 3;"
                "DELETE FROM OVPresetMgrTable WHERE DocUniqueID = 4;"
                "INSERT INTO OVPresetMgrTable (doc_name, DocPath) VALUES ('Warm Choir', '/n/Choir.hsnd');"
                "INSERT OR REPLACE INTO OVPresetMgrTable (doc_name, DocPath) "
                "VALUES ('Cold Tram', '/t/Tram.hsnd');"),
        "");
    EXPECT_EQ(searched("warm"), (std::vector<uint32_t>{1, 3, 7}));
    EXPECT_EQ(searched("tram"), (std::vector<uint32_t>{8}));
    EXPECT_TRUE(searched("50%").empty());
    expectAllCases("changed by another program");

    // Made anew for the noted rows, the texts answer the same.
    EXPECT_NE(sqlite3("SELECT count(*) FROM DBSearchTextPendingTable;"), "0");
    db->refreshSearchText(db->getVeskSQLite());
    EXPECT_EQ(sqlite3("SELECT count(*) FROM DBSearchTextPendingTable;"), "0");
    expectAllCases("made anew");
    EXPECT_EQ(searched("tram"), (std::vector<uint32_t>{8}));
}

// Kept texts that another program dropped, or made for other columns, are not searched; the search
// compares the columns, and preparing again makes them for this program's columns.
TEST_F(SearchTexts, GoneOrForeignTextsAreNotSearched) {
    for (const char* change : {"DROP TABLE DBSearchTextTable;", "DROP TRIGGER DBSearchTextUpdate;",
                               "DROP TRIGGER DBSearchTextUpdate; CREATE TRIGGER DBSearchTextUpdate AFTER "
                               "UPDATE OF doc_name ON OVPresetMgrTable BEGIN SELECT 1; END;"}) {
        ASSERT_TRUE(db->prepareSearchText()) << change;
        ASSERT_EQ(sqlite3(change), "") << change;
        ASSERT_EQ(sqlite3("UPDATE OVPresetMgrTable SET Comment = 'warm air' WHERE DocUniqueID = 6;"), "");
        EXPECT_FALSE(db->hasSearchText()) << change;
        EXPECT_EQ(searched("warm"), (std::vector<uint32_t>{1, 6})) << change;
        expectAllCases(change);
        ASSERT_TRUE(db->prepareSearchText()) << change;
        EXPECT_TRUE(db->hasSearchText()) << change;
        statements.clear();
        EXPECT_EQ(searched("warm"), (std::vector<uint32_t>{1, 6})) << change;
        EXPECT_NE(takeStatements("SELECT DocUniqueID").at(0).find(PresetManagerDB::kSearchTextTable),
                  std::string::npos)
            << change;
        ASSERT_EQ(sqlite3("UPDATE OVPresetMgrTable SET Comment = NULL WHERE DocUniqueID = 6;"), "");
    }
}

// A search sorted by a column lists its rows as the sqlite3 tool sorts them by that column and then by id,
// both in the one direction: by name through the kept texts' own order, by another column through the
// main table; rows of one name, a row without a name, and rows another program changed since their texts
// were made (new, renamed, given no name) take their places in it.
TEST_F(SearchTexts, SortedAsTheToolSortsTheRows) {
    insert(
        {{{"doc_name", "Warm Bass"}, {"DocPath", "/lib/Bass/Warm Bass 2.hsnd"}, {"Author", "Bo"}}, {}, {}});
    insert({{{"doc_name", "Pad"}, {"DocPath", "/lib/Pad.hsnd"}, {"Comment", "a warm pad"}}, {}, {}});
    db->refreshSearchText(db->getVeskSQLite());
    ASSERT_EQ(
        sqlite3("UPDATE OVPresetMgrTable SET doc_name = NULL WHERE DocUniqueID = 6;"
                "UPDATE OVPresetMgrTable SET doc_name = 'A Warm Pad' WHERE DocUniqueID = 5;"
                "INSERT INTO OVPresetMgrTable (doc_name, DocPath, Author) VALUES ('Warm Bass', '/n/W.hsnd', "
                "'Bo');"
                "INSERT INTO OVPresetMgrTable (DocPath, Comment) VALUES ('/n/nameless.hsnd', 'warm');"),
        "");
    const std::vector<std::pair<std::string, std::vector<std::string>>> texts = {
        {"warm", {"warm"}},
        {"pad", {"pad"}},
        {"a", {"a"}},
        {"bo", {"bo"}},
        {"warm bass", {"warm", "bass"}},
        // The emptied field (or one of blanks only) lists every row.
        {"", {}},
        {"  ", {}}};
    for (const char* when : {"noted rows", "made anew"}) {
        for (const auto& [text, words] : texts)
            for (const char* direction : {" ASC", " DESC"})
                for (const char* column : {"doc_name", "Author"}) {
                    const std::vector<uint32_t> ids =
                        master.createSearchRequest(text)->execute(column, direction[1] == 'D').getIds();
                    EXPECT_EQ(ids, comparedByTool(words, std::string(column) + direction + ", DocUniqueID" +
                                                             direction))
                        << when << ": " << text << " by " << column << direction;
                }
        db->refreshSearchText(db->getVeskSQLite());
    }
    // Sorted by name, the search reads the kept texts alone, the emptied field's too (no text tested).
    for (const char* text : {"warm", ""}) {
        statements.clear();
        master.createSearchRequest(text)->execute("doc_name", true);
        const std::vector<std::string> selects = takeStatements("SELECT DocUniqueID");
        ASSERT_EQ(selects.size(), 1u) << text;
        EXPECT_TRUE(selects[0].starts_with(std::string("SELECT DocUniqueID, SortName FROM ") +
                                           PresetManagerDB::kSearchTextTable))
            << selects[0];
        EXPECT_EQ(selects[0].find(kHoldsFunction) == std::string::npos, *text == '\0') << selects[0];
    }
}

// A word that holds the kept texts' separator could match across two columns there: it compares the
// columns. A value holding the separator or a NUL is still found only inside itself.
TEST_F(SearchTexts, SeparatorsInWordsAndValues) {
    ASSERT_EQ(sqlite3("UPDATE OVPresetMgrTable SET Comment = 'a' || char(31) || 'b' || char(0) || 'c' "
                      "WHERE DocUniqueID = 1;"),
              "");
    const std::string separator(1, kSearchTextSeparator);
    const std::vector<std::pair<std::string, std::vector<uint32_t>>> texts = {
        {"am" + separator + "by", {}},
        {"a" + separator + "b", {1}},
        {separator + "b", {1}},
        {"b" + separator, {}},
        {"bc", {}},
        {"b", {1, 2, 3, 4, 6}},
    };
    for (const auto& [text, ids] : texts) {
        EXPECT_EQ(searched(text), ids) << text;
        EXPECT_EQ(searched(text), compared({text})) << text;
    }
}

} // namespace
} // namespace OV::SND::TESTS
