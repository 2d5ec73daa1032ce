// Requests, results and their SQL as SQLite runs it; entry updates; the searches.
#include "SoundDatabaseFixture.h"

#include <algorithm>
#include <functional>
#include <string>

namespace OV::SND::TESTS {
namespace {

// Runs preset requests, searches and entry updates against a SQLite database filled with four
// sounds, and checks both the ids that come back and the SQL text that was run. Each test starts
// from the same four rows, whose ids 1 to 4 follow the order of insertion and are the numbers
// expected throughout. A request collects conditions, executing it yields a result holding ids,
// and selecting a row of that result makes its columns readable and writable. The recorded
// statements are shared state: a test that looks at the first one must have taken or cleared the
// earlier ones.
class Queries : public SoundDatabase {
protected:
    void SetUp() override {
        SoundDatabase::SetUp();
        // Row 1 has both colours and "Harpsichord", row 2 below only "Red" and "Harp", so
        // whole-name and substring matching give different answers.
        insert(
            {{{"doc_name", "Warm Bass"},
              {"DocPath", "/lib/Bass/Warm Bass.hsnd"},
              {"Author", "Ann"},
              {"Bankname", "Factory"}},
             {{"Rating", 2}},
             {{"Color", {"Red", "Blue"}}, {"VP_SubType", {"Harpsichord"}}, {"DeviceType", {"Instrument"}}}});
        insert(
            {{{"doc_name", "Acid bass"}, {"DocPath", "/lib/Acid bass.hsnd"}, {"Bankname", "Grand Piano Set"}},
             {{"Rating", 5}},
             {{"Color", {"Red"}}, {"VP_SubType", {"Harp"}}, {"DeviceType", {"Instrument"}}}});
        insert({{{"doc_name", "Pad"}, {"DocPath", "/lib/Pad.hsnd"}, {"Comment", "grand piano"}},
                {},
                {{"Color", {"Blue"}}, {"DeviceType", {"Effect"}}}});
        // Row 4 has no Color at all, so a colour condition should not return it, whichever way the
        // names are combined.
        insert({{{"doc_name", "Warm Pad"}, {"DocPath", "/other/Warm Pad.hsnd"}},
                {},
                {{"VP_Type", {"Piano/Keys"}}, {"DeviceType", {"Instrument"}}}});
        // Drops what the inserts recorded, so that a test sees its own statements first.
        statements.clear();
    }

    // Gives the ids alone. A statement that fails also gives an empty list, so a test that must
    // tell failure from "nothing found" has to look at the result itself.
    std::vector<uint32_t> run(DBPresetQueryRequest& r, std::string_view sort = {}, bool descending = false) {
        return r.execute(sort, descending).getIds();
    }
};

TEST_F(Queries, StatementTexts) {
    // With no condition and no sort column the statement has neither WHERE nor ORDER BY.
    DBPresetQueryRequest all = request();
    EXPECT_EQ(run(all).size(), 4u);
    EXPECT_EQ(takeStatements("SELECT DocUniqueID"),
              std::vector<std::string>{"SELECT DocUniqueID FROM OVPresetMgrTable;"});

    // Kind 2 looks for the text anywhere in the column. The sort column is selected second and
    // ordered by its position, with the id as tie-breaker: "Acid bass" (2) comes before "Warm
    // Bass" (1).
    DBPresetQueryRequest like = request();
    ASSERT_TRUE(like.addLikeCondition("doc_name", "bass", 2));
    EXPECT_EQ(run(like, "doc_name"), (std::vector<uint32_t>{2, 1})); // LIKE ignores case
    EXPECT_EQ(takeStatements("SELECT DocUniqueID"),
              std::vector<std::string>{"SELECT DocUniqueID, doc_name FROM OVPresetMgrTable WHERE doc_name "
                                       "LIKE '%bass%' ORDER BY 2 ASC, 1 ASC;"});
    // Descending turns both sort keys round, the id included, so rows with equal names are
    // reversed too.
    EXPECT_EQ(run(like, "doc_name", true), (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(takeStatements("SELECT DocUniqueID").at(0).ends_with("'%bass%' ORDER BY 2 DESC, 1 DESC;"));
    // An unknown sort column is dropped from both the column list and the ordering; the request
    // still runs, unsorted.
    run(like, "NoSuchColumn", true);
    EXPECT_EQ(takeStatements("SELECT DocUniqueID").at(0),
              "SELECT DocUniqueID FROM OVPresetMgrTable WHERE doc_name LIKE '%bass%';");

    // Kind 0 asks for equality, 1 for the text at the end and 3 for the text at the start; kind 2
    // is covered above.
    const std::vector<std::pair<int32_t, std::string>> kinds = {
        {0, "doc_name = 'Pad'"}, {1, "doc_name LIKE '%Pad'"}, {3, "doc_name LIKE 'Pad%'"}};
    for (const auto& [kind, fragment] : kinds) {
        DBPresetQueryRequest r = request();
        ASSERT_TRUE(r.addLikeCondition("doc_name", "Pad", kind));
        run(r);
        EXPECT_EQ(takeStatements("SELECT DocUniqueID").at(0),
                  "SELECT DocUniqueID FROM OVPresetMgrTable WHERE " + fragment + ";");
    }
    // A kind outside 0 to 3 is refused and leaves the request as it was, with no half-made
    // condition behind.
    DBPresetQueryRequest bad = request();
    EXPECT_FALSE(bad.addLikeCondition("doc_name", "Pad", 4));
    EXPECT_FALSE(bad.isModified());
}

TEST_F(Queries, EnumConditionsMatchWholeNames) {
    struct Case {
        std::vector<std::string> names;
        int32_t mode;
        std::string clause;
        std::vector<uint32_t> ids;
    };
    // Mode 0 joins the names with AND, mode 1 with OR. Only row 1 has both colours, while rows 1,
    // 2 and 3 have at least one of them.
    const std::vector<Case> cases = {
        {{"Red", "Blue"}, 0, "(instr(Color, '{*Red}') > 0 AND instr(Color, '{+Blue}') > 0)", {1}},
        {{"Red", "Blue"}, 1, "(instr(Color, '{*Red}') > 0 OR instr(Color, '{+Blue}') > 0)", {1, 2, 3}},
    };
    for (const auto& c : cases) {
        DBPresetQueryRequest r = request();
        ASSERT_TRUE(r.addCondition("Color", c.names, c.mode));
        EXPECT_EQ(run(r), c.ids);
        EXPECT_EQ(takeStatements("SELECT DocUniqueID").at(0),
                  "SELECT DocUniqueID FROM OVPresetMgrTable WHERE " + c.clause + ";");
    }
    // The braces around a stored name are part of the text looked for, so "Harp" cannot match the
    // beginning of "Harpsichord" in row 1.
    DBPresetQueryRequest harp = request();
    ASSERT_TRUE(harp.addCondition("VP_SubType", {"Harp"}, 0));
    EXPECT_EQ(run(harp), std::vector<uint32_t>{2}); // not Harpsichord
    // instr compares letters exactly, unlike LIKE, so the condition is accepted but "red" finds no
    // row.
    DBPresetQueryRequest lower = request();
    ASSERT_TRUE(lower.addCondition("Color", {"red"}, 0));
    EXPECT_TRUE(run(lower).empty());

    // The two requests above left their statements untaken; without this, the first one found
    // below would be theirs.
    statements.clear();
    DBPresetQueryRequest both = request();
    both.addCondition("Color", {"Red"}, 0);
    // The number is written as quoted text, and the comparison still works because the column
    // converts it to a number. Conditions on different columns are joined with AND.
    both.setInt("Rating", 5);
    EXPECT_EQ(run(both), std::vector<uint32_t>{2});
    EXPECT_EQ(
        takeStatements("SELECT DocUniqueID").at(0),
        "SELECT DocUniqueID FROM OVPresetMgrTable WHERE (instr(Color, '{*Red}') > 0) AND Rating = '5';");
    // An empty list of names is no condition: it neither adds a clause nor excludes every row.
    DBPresetQueryRequest empty = request();
    empty.addCondition("Color", {}, 0);
    empty.setText("doc_name", "Pad");
    EXPECT_EQ(run(empty), std::vector<uint32_t>{3});
    EXPECT_EQ(takeStatements("SELECT DocUniqueID").at(0),
              "SELECT DocUniqueID FROM OVPresetMgrTable WHERE doc_name = 'Pad';");
}

TEST_F(Queries, FailingStatementGivesEmptyResult) {
    // Made while the table still has its name, so that the failure comes when the request is
    // executed.
    DBPresetQueryRequest r = request();
    db->getVeskSQLite().execDML("ALTER TABLE OVPresetMgrTable RENAME TO Gone;");
    EXPECT_TRUE(r.execute().getIds().empty());
    // A table whose third row fails while the statement steps, after two ids came back.
    db->getVeskSQLite().execDML(
        "CREATE VIEW OVPresetMgrTable AS SELECT CASE WHEN DocUniqueID > 2 THEN "
        "abs(-9223372036854775807 - 1) ELSE DocUniqueID END AS DocUniqueID FROM Gone;");
    // The view passes ids 1 and 2 through; for id 3, abs of the smallest 64-bit integer overflows
    // and SQLite reports an error on that step. The two ids already read must not be returned as
    // if they were the full answer.
    DBPresetQueryRequest stepping(db->getConnection(), db->getTableName(), nullptr);
    EXPECT_TRUE(stepping.execute().getIds().empty());
    // Shows that the view really fails midway and not at the start: the query stands on row 1, the
    // first nextRow reaches id 2, and the second one throws.
    CppSQLite3Query raw = db->getVeskSQLite().execQuery("SELECT DocUniqueID FROM OVPresetMgrTable;");
    raw.nextRow();
    EXPECT_EQ(raw.getIntField(0), 2);
    EXPECT_THROW(raw.nextRow(), CppSQLite3Exception);
}

TEST_F(Queries, SelectEntryAndLoadOnce) {
    DBPresetQueryRequest r = request();
    DBPresetQueryResult result = r.execute("doc_name");
    ASSERT_EQ(result.getIds().size(), 4u);
    // With four ids the valid rows are 0 to 3; the values just outside are refused and leave no
    // row current.
    for (int32_t n : {-1, 4}) {
        EXPECT_FALSE(result.selectEntry(n)) << n;
        EXPECT_EQ(result.getCurrentRow(), -1);
    }
    ASSERT_TRUE(result.selectEntry(0)); // "Acid bass"
    std::string name;
    ASSERT_TRUE(result.getText("doc_name", name));
    EXPECT_EQ(name, "Acid bass");
    int32_t rating = 0;
    ASSERT_TRUE(result.getInt("Rating", rating));
    EXPECT_EQ(rating, 5);
    std::vector<std::string> colors;
    ASSERT_TRUE(result.getList("Color", colors));
    EXPECT_EQ(colors, std::vector<std::string>{"Red"});
    // A list can be read only from a column that holds one, and an unknown column is refused.
    EXPECT_FALSE(result.getList("doc_name", colors));
    EXPECT_FALSE(result.getText("Nope", name));
    // Changes the table behind the result. The values loaded at selection stay as they were until
    // the row is selected again, even when it is the same row.
    db->getVeskSQLite().execDML("UPDATE OVPresetMgrTable SET doc_name = 'Changed';");
    ASSERT_TRUE(result.getText("doc_name", name));
    EXPECT_EQ(name, "Acid bass");
    ASSERT_TRUE(result.selectEntry(0));
    ASSERT_TRUE(result.getText("doc_name", name));
    EXPECT_EQ(name, "Changed");
}

// A result runs one row statement row after row; the row stays readable when the result moves, and a
// connection opened again is read through a statement of its own.
TEST_F(Queries, RowsReadInTurnThroughAMoveAndAReopenedConnection) {
    DBPresetQueryRequest r = request();
    DBPresetQueryResult result = r.execute("doc_name");
    // Turns a failed selection or read into "(none)", which equals no expected name, so either
    // failure shows up in the comparison.
    const auto nameOf = [](DBPresetQueryResult& from, int32_t row) {
        std::string name;
        return from.selectEntry(row) && from.getText("doc_name", name) ? name : std::string("(none)");
    };
    // The second pass goes back from row 3 to row 0, so the row statement has to work again after
    // it has been run for the last row.
    const std::vector<std::string> expected{"Acid bass", "Pad", "Warm Bass", "Warm Pad"};
    for (int pass = 0; pass < 2; ++pass)
        for (int32_t row : {0, 1, 2, 3})
            EXPECT_EQ(nameOf(result, row), expected[size_t(row)]) << pass;

    // Selected before the move, because the current row is what must survive it.
    ASSERT_TRUE(result.selectEntry(2));
    DBPresetQueryResult moved = std::move(result);
    std::string name;
    ASSERT_TRUE(moved.getText("doc_name", name));
    EXPECT_EQ(name, "Warm Bass");
    EXPECT_EQ(nameOf(moved, 3), "Warm Pad");

    // The old connection's row is let go at the next selection, which reads through the new connection
    // (here to a copy of the file): it sees a change made there.
    db->getVeskSQLite().close();
    // Copied only after the connection is closed, so nothing is writing to the file meanwhile.
    const std::filesystem::path copy = folder / "copy.db";
    std::filesystem::copy_file(file, copy);
    // The file's rows written since its last checkpoint are in its write log, which belongs to the copy.
    if (std::filesystem::path log = file.string() + "-wal"; std::filesystem::exists(log))
        std::filesystem::copy_file(log, copy.string() + "-wal");
    db->getVeskSQLite().open(copy.string());
    // The result still holds the ids gathered through the first connection; they fit because the
    // copy has the same rows.
    EXPECT_EQ(nameOf(moved, 0), "Acid bass");
    // Changes the copy only. A read that still went to the first file would give "Pad" for row 1.
    db->getVeskSQLite().execDML("UPDATE OVPresetMgrTable SET doc_name = 'Renamed' WHERE doc_name = 'Pad';");
    EXPECT_EQ(nameOf(moved, 1), "Renamed");
}

TEST_F(Queries, UpdateEntryWritesModifiedColumns) {
    DBPresetQueryRequest r = request();
    r.setText("doc_name", "Pad");
    DBPresetQueryResult result = r.execute();
    ASSERT_EQ(result.getIds(), std::vector<uint32_t>{3});
    EXPECT_FALSE(result.updateEntry()); // no current row
    ASSERT_TRUE(result.selectEntry(0));
    // Removes the statements of the query and the selection, leaving only what updateEntry runs.
    statements.clear();
    EXPECT_TRUE(result.updateEntry()); // nothing modified, nothing run
    EXPECT_TRUE(takeStatements("UPDATE").empty());
    // Both changed columns go into one UPDATE, which finds its row by id and leaves the other
    // columns out.
    result.setText("Author", "x");
    result.setInt("Rating", 3);
    ASSERT_TRUE(result.updateEntry());
    EXPECT_EQ(takeStatements("UPDATE"),
              std::vector<std::string>{
                  "UPDATE OVPresetMgrTable SET Author = 'x', Rating = '3' WHERE DocUniqueID = '3';"});
    // The value was sent as '3' in quotes, but the column stores it as an integer.
    EXPECT_EQ(sqlite3("SELECT Author, Rating, typeof(Rating) FROM OVPresetMgrTable WHERE DocUniqueID = 3;"),
              "x|3|integer");
    // The apostrophe would end the SQL string early if it were not escaped; reading the name back
    // shows it arrived whole.
    result.setText("Author", "O'Neil");
    ASSERT_TRUE(result.updateEntry());
    EXPECT_EQ(sqlite3("SELECT Author FROM OVPresetMgrTable WHERE DocUniqueID = 3;"), "O'Neil");
    std::string author;
    ASSERT_TRUE(result.getText("Author", author)); // selected again
    EXPECT_EQ(author, "O'Neil");
    // A refused update is told in one trace line with the database's own text.
    struct Refusal {
        const char* what;
        std::function<void()> arrange;
        const char* text;
    };
    // The order matters: closing the database has to come last, since the loop selects a row
    // through it before each case.
    const Refusal refusals[] = {
        {"a trigger aborts it",
         [&] {
             db->getVeskSQLite().execDML("CREATE TRIGGER locked BEFORE UPDATE ON OVPresetMgrTable "
                                         "BEGIN SELECT RAISE(ABORT, 'entries are locked'); END;");
         },
         "entries are locked"},
        {"the database is closed", [&] { db->getVeskSQLite().close(); }, "Database not open"},
    };
    for (const Refusal& r : refusals) {
        // Selected before the refusal is arranged, so that updateEntry fails because of the
        // database and not for want of a current row.
        ASSERT_TRUE(result.selectEntry(0)) << r.what;
        result.setText("Author", "y");
        r.arrange();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(result.updateEntry()) << r.what;
        const std::string trace = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(trace.find(r.text), std::string::npos) << r.what << ": " << trace;
        EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << r.what << ": " << trace;
    }
    // Neither refused "y" was stored. This read works although the database object was closed by
    // the last case.
    EXPECT_EQ(sqlite3("SELECT Author FROM OVPresetMgrTable WHERE DocUniqueID = 3;"), "O'Neil");
}

// Searches in any letter case the case mapping knows, refused with a NUL, cut to their stated length,
// and an SQL error told as an error rather than as "no sounds".
TEST_F(Queries, SearchesMeanWhatTheySay) {
    // Rows 5 and 6. Their text lies in different columns (name, author, comment), so the searches
    // below also show which columns are looked at.
    insert({{{"doc_name", "Über Pad"}, {"DocPath", "/lib/Über Pad.hsnd"}, {"Author", "Ødegaard"}}, {}, {}});
    insert({{{"doc_name", "ΣΕΙΡΉΝ"}, {"DocPath", "/lib/Seiren.hsnd"}, {"Comment", "ÇA VA"}}, {}, {}});
    struct Case {
        std::string text;
        std::vector<uint32_t> ids;
    };
    // Letter case is ignored but accents count: "ÜBER" finds "Über Pad" while "uber" does not.
    // With several words, each must occur in the row, though not in the same column.
    const std::vector<Case> cases = {
        {"über", {5}}, {"ÜBER", {5}},  {"über pad", {5}}, {"ødegaard", {5}}, {"σειρήν", {6}},
        {"ça", {6}},   {"Ça va", {6}}, {"uber", {}},      {"warm", {1, 4}},  {"WARM Bass", {1}},
    };
    for (const auto& c : cases) {
        const DBPresetQueryResult result = master.createSearchRequest(c.text)->execute();
        EXPECT_FALSE(result.failed()) << c.text << ": " << result.getErrorMessage();
        EXPECT_EQ(result.getIds(), c.ids) << c.text;
    }

    // A NUL would end the bound pattern early and find everything; the search is refused instead.
    for (const std::string& text :
         {std::string(1, '\0'), std::string("warm\0", 5), std::string("\0warm", 5)}) {
        // The strings above are built with an explicit length, as a plain literal would stop at
        // the NUL and never carry it into the search.
        const DBPresetQueryResult result = master.createSearchRequest(text)->execute();
        EXPECT_TRUE(result.failed()) << text.size();
        // The code of its own lets a caller tell a refused search from one that matched nothing.
        EXPECT_EQ(result.getErrorCode(), DBPresetQueryRequest::kRefusedRequest);
        EXPECT_TRUE(result.getIds().empty());
    }

    // Beyond SQLite's limits (expression depth, pattern length) the search is cut, and still answers.
    std::string thousandWords;
    // All the words ask for the same thing, so rows 1 and 4 are right however many of them survive
    // the cut.
    for (int i = 0; i < 1000; ++i)
        thousandWords += i % 2 == 0 ? "warm " : "Warm ";
    // Builds exactly n words, n - 1 times "a" and then the last: words(3, "pad") gives "a a pad".
    auto words = [](size_t n, const std::string& last) {
        std::string text;
        for (size_t i = 0; i + 1 < n; ++i)
            text += "a ";
        return text + last;
    };
    // Each expected list shows where the cut fell. Had "pad" survived after the blanks, only row 4
    // would be left. "a" occurs in all six rows, so the final word alone decides: "pad" at the
    // limit narrows the answer to 3, 4 and 5, while "zzz", which matches nothing, has no effect
    // one word beyond it.
    const std::vector<Case> cut = {
        {thousandWords, {1, 4}},
        {"warm " + std::string(60000, ' ') + "pad", {1, 4}},        // "pad" lies beyond the bytes kept
        {words(DBPresetMaster::kMaxSearchWords, "pad"), {3, 4, 5}}, // the last word kept
        {words(DBPresetMaster::kMaxSearchWords + 1, "zzz"), {1, 2, 3, 4, 5, 6}}, // the word cut off
    };
    for (const auto& c : cut) {
        const DBPresetQueryResult result = master.createSearchRequest(c.text)->execute();
        EXPECT_FALSE(result.failed()) << c.text.size() << ": " << result.getErrorMessage();
        EXPECT_EQ(result.getIds(), c.ids) << c.text.size();
    }
    // A cut in the middle of a character keeps the character out whole.
    const std::string accents = std::string(DBPresetMaster::kMaxSearchBytes - 1, 'a') + "ü";
    // "ü" takes two bytes in UTF-8 and starts on the last byte allowed, so the limit falls between
    // its two halves.
    const DBPresetQueryResult accentResult = master.createSearchRequest(accents)->execute();
    EXPECT_FALSE(accentResult.failed()) << accentResult.getErrorMessage();

    // An SQL error is an error.
    sqlite3("ALTER TABLE OVPresetMgrTable RENAME TO Elsewhere;");
    // The request can still be made without the table; the error appears on execution and carries
    // SQLite's own message.
    const DBPresetQueryResult broken = master.createSearchRequest("warm")->execute();
    EXPECT_TRUE(broken.failed());
    EXPECT_NE(broken.getErrorMessage().find("no such table"), std::string::npos) << broken.getErrorMessage();
}

TEST_F(Queries, FreeTextSearch) {
    // Each word gives one clause. Words are separated by blanks, so a comma without one leaves
    // "piano,grand" a single word.
    auto one = master.createSearchRequest("piano, grand");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->getIntersectClauseCount(), 2u);
    auto glued = master.createSearchRequest("piano,grand");
    EXPECT_EQ(glued->getIntersectClauseCount(), 1u);

    struct Case {
        std::string text;
        std::vector<uint32_t> ids;
    };
    // Words match as substrings here, so "harp" finds "Harpsichord" as well, unlike the enum
    // condition, which needs the whole name. Text without any word sets no condition.
    const std::vector<Case> cases = {
        {"grand piano", {2, 3}}, // bank name and comment
        {"WARM", {1, 4}},        // any case
        {"warm bass", {1}},      // every token
        {"harp", {1, 2}},        // inside the attribute names
        {"100%", {}},            // wildcards taken literally
        {"_", {}},
        {"   ", {1, 2, 3, 4}}, // no tokens: everything
    };
    for (const auto& c : cases) {
        auto r = master.createSearchRequest(c.text);
        EXPECT_EQ(r->execute().getIds(), c.ids) << c.text;
    }
    // The searches above recorded statements too; the one examined next must be the first.
    statements.clear();
    master.createSearchRequest("50%_off")->execute();
    const std::string sql = takeStatements("SELECT DocUniqueID").at(0);
    // One call per token tests every searched column; the text is taken literally, never as a pattern.
    EXPECT_NE(sql.find("WHERE (ov_contains('50%_off', doc_name, DocPath, "), std::string::npos) << sql;
    EXPECT_NE(sql.find(", Bankname, "), std::string::npos);
    EXPECT_EQ(sql.find(" LIKE "), std::string::npos);

    // A master made without a database has nothing to search and returns a null request, which
    // callers must check for.
    DBPresetMaster none;
    EXPECT_EQ(none.createSearchRequest("x"), nullptr);
}

TEST_F(Queries, FindSoundFilesByName) {
    // Only the file name counts, not the folder, and it must match as a whole: "/other/Warm
    // Pad.hsnd" also ends in "Pad.hsnd" but is not returned.
    EXPECT_EQ(master.findSoundFilesByName("/anywhere/Pad.hsnd"),
              std::vector<std::filesystem::path>{"/lib/Pad.hsnd"});
    EXPECT_EQ(master.findSoundFilesByName("/x/Warm Pad.hsnd"),
              std::vector<std::filesystem::path>{"/other/Warm Pad.hsnd"});
    EXPECT_TRUE(master.findSoundFilesByName("/x/Nothing.hsnd").empty());
}

} // namespace
} // namespace OV::SND::TESTS
