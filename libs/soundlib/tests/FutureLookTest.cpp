// Look-ahead counts against brute force, the reuse of their temporary tables, and the list operations
// that drive them.
#include "SoundDatabaseFixture.h"

#include "soundlib/ListCellText_SND.h"

#include <random>

namespace OV::SND::TESTS {
namespace {

// Fills the database with 300 generated rows and keeps the same rows in memory, so that counts
// made by SQL can be compared with a plain loop. A request counts, for the values of a column, the
// rows that match a device kind and the ticked conditions; it works from a temporary table that is
// reused while the selection stays the same. The later tests drive the list functions through
// small list classes that return set answers and record what was called on them.
class FutureLook : public SoundDatabase {
protected:
    struct Row {
        std::vector<std::string> types, subTypes, colors;
        bool effect = false;
    };
    std::vector<Row> rows;

    void SetUp() override {
        SoundDatabase::SetUp();
        const std::vector<std::string> types = {"Bass", "Organ", "Synth Pad", "Delay"};
        // Harp is the start of Harpsichord, and Bass, Pad and Delay also occur in type names, so a
        // search for a bare part of a name would give wrong counts.
        const std::vector<std::string> subs = {"Harp", "Harpsichord", "Sub Bass", "Airy Pad", "Mono Delay"};
        const std::vector<std::string> colors = {"Red", "Blue", "Green"};
        // The fixed seed gives the same rows in every run. The exact sizes expected below (160, 69
        // and 19) rest on that data, so adding, removing or reordering a random() call can change
        // them.
        std::mt19937 random(7);
        db->setTransaction(true);
        for (int i = 0; i < 300; ++i) {
            Row row;
            row.effect = random() % 4 == 0;
            // Each row gets exactly one type, so no row here can meet a condition on two types.
            row.types.push_back(types[random() % types.size()]);
            for (const auto& s : subs)
                if (random() % 3 == 0) row.subTypes.push_back(s);
            if (random() % 2 == 0) row.colors.push_back(colors[random() % colors.size()]);
            insert({{{"doc_name", "S" + std::to_string(i)}, {"DocPath", "/s/" + std::to_string(i)}},
                    {},
                    {{"VP_Type", row.types},
                     {"VP_SubType", row.subTypes},
                     {"Color", row.colors},
                     {"DeviceType", {row.effect ? "Effect" : "Instrument"}}}});
            rows.push_back(row);
        }
        db->setTransaction(false);
        // Drops the statements of the setup, so that a test sees only those it causes itself.
        statements.clear();
    }

    static bool has(const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    }

    // The reference count: a row counts when its device kind fits, it has the subtype and it has
    // every type asked for. An empty type list lets each row through, while {"Bass", "Organ"}
    // gives 0.
    int32_t bruteCount(const std::string& subType, bool effect, const std::vector<std::string>& types) {
        int32_t n = 0;
        for (const Row& row : rows) {
            if (row.effect != effect || !has(row.subTypes, subType)) continue;
            bool all = true;
            for (const auto& t : types)
                all = all && has(row.types, t);
            if (all) ++n;
        }
        return n;
    }
};

TEST_F(FutureLook, CountsEqualBruteForce) {
    struct Case {
        int32_t deviceFilter;
        std::vector<std::string> types;
    };
    for (const Case& c : std::vector<Case>{{1, {}}, {1, {"Bass"}}, {2, {"Delay"}}, {1, {"Bass", "Organ"}}}) {
        auto request = db->createFutureLookRequest("VP_SubType");
        std::map<std::string, int32_t> counts;
        std::map<std::string, std::vector<std::string>> conditions;
        conditions["VP_Type"] = c.types;
        conditions["Color"] = {}; // nothing ticked: no condition
        ASSERT_TRUE(request->countValues("VP_SubType", c.deviceFilter, counts, conditions));
        // The size depends on the device kind and not on the types: the Bass and Organ case
        // matches no generated row and still has 160 entries, so values with a count of 0 stay in
        // the map.
        EXPECT_EQ(counts.size(), c.deviceFilter == 1 ? 160u : 69u);
        for (const char* sub : {"Harp", "Harpsichord", "Sub Bass", "Airy Pad", "Mono Delay", "Cello"})
            if (counts.count(sub) != 0) {
                EXPECT_EQ(counts[sub], bruteCount(sub, c.deviceFilter == 2, c.types)) << sub;
            }
    }
}

TEST_F(FutureLook, TemporaryTableMadeOncePerSelection) {
    EXPECT_EQ(db->getFutureLookBaseName().rfind("FutureLook", 0), 0u);
    const std::string table = db->getFutureLookBaseName() + "VP_Type";
    // Each pass makes a new request object, so finding one CREATE afterwards shows that the table
    // outlives the request.
    for (int i = 0; i < 2; ++i) {
        std::map<std::string, int32_t> counts;
        ASSERT_TRUE(db->createFutureLookRequest("VP_Type")->countValues("VP_Type", 1, counts, {}));
    }
    const auto created = takeStatements("CREATE TEMP TABLE");
    ASSERT_EQ(created.size(), 1u);
    // The device condition searches for a whole enum-set token: Instrument has 10 letters, and 10
    // + 39 = 49 is the character '1' before the name.
    EXPECT_EQ(created[0].rfind("CREATE TEMP TABLE " + table +
                                   " AS SELECT VP_Type FROM OVPresetMgrTable WHERE "
                                   "(instr(DeviceType, '{1Instrument}') > 0)",
                               0),
              0u)
        << created[0];
    std::map<std::string, int32_t> counts;
    ASSERT_TRUE(
        db->createFutureLookRequest("VP_Type")->countValues("VP_Type", 1, counts, {{"Color", {"Red"}}}));
    // A new selection replaces the table.
    const auto all = takeStatements();
    // The Color condition changed the selection, so the old table is dropped and one new table is
    // made under the same name.
    EXPECT_EQ(std::count(all.begin(), all.end(), "DROP TABLE " + table + ";"), 1);
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const std::string& s) { return s.rfind("CREATE TEMP TABLE", 0) == 0; }),
              1);
}

TEST_F(FutureLook, SecondDatabaseObjectHasItsOwnNumber) {
    PresetManagerDB other(file);
    other.defineColumns();
    const std::string mine = db->getFutureLookBaseName();
    // Skips the 10 letters of "FutureLook" to reach the number: "FutureLook4" gives 4, and the
    // second object must then use 5. The differing names keep the tables of the two objects apart.
    const int first = std::stoi(mine.substr(10));
    EXPECT_EQ(other.getFutureLookBaseName(), "FutureLook" + std::to_string(first + 1));
}

// The attribute list of a browser form, as the counting needs it.
struct AttributeList : SelectAttributesListFields {
    PresetManagerDB* db = nullptr;
    bool counting = true;
    int32_t formState = 0;
    std::string column = "VP_Type";
    std::vector<std::string> values = {"Bass", "Organ"};
    std::map<std::string, std::vector<std::string>> ticked;
    bool getCountingFlag() const override { return counting; }
    PresetManagerDB* getListDatabase() const override { return db; }
    const std::string& getAttributeColumn() const override { return column; }
    const std::vector<std::string>& getValues() const override { return values; }
    void collectConditions(std::map<std::string, std::vector<std::string>>& out) const override {
        // insert leaves a column that is already in the map as it is; it does not replace its
        // names.
        out.insert(ticked.begin(), ticked.end());
    }
    int32_t getDeviceType() const override { return 1; }
    int32_t getFormState() const override { return formState; }
};

TEST_F(FutureLook, ValueCountsOfAnAttributeList) {
    AttributeList list;
    list.db = db;
    std::map<std::string, int32_t> counts;
    collectValueCounts(list, 1, counts);
    // The list offers only Bass and Organ, but the result holds entries for other values of the
    // column too.
    EXPECT_EQ(counts.size(), 19u);
    int32_t bass = 0;
    // Effects are left out because the list reports device type 1, the instruments.
    for (const Row& row : rows)
        bass += !row.effect && has(row.types, "Bass");
    EXPECT_EQ(counts["Bass"], bass);

    // Each of these alone turns the counting off: the flag, a null database, form state 1 or kind
    // 0. The listed values then get 1 each instead of a real count.
    const std::vector<std::function<void(AttributeList&, int32_t&)>> offs = {
        [](AttributeList& l, int32_t&) { l.counting = false; },
        [](AttributeList& l, int32_t&) { l.db = nullptr; },
        [](AttributeList& l, int32_t&) { l.formState = 1; },
        [](AttributeList&, int32_t& kind) { kind = 0; },
    };
    for (const auto& off : offs) {
        // A fresh list for each case, so that one switch is tested at a time.
        AttributeList l;
        l.db = db;
        int32_t kind = 1;
        off(l, kind);
        std::map<std::string, int32_t> ones;
        collectValueCounts(l, kind, ones);
        EXPECT_EQ(ones, (std::map<std::string, int32_t>{{"Bass", 1}, {"Organ", 1}}));
    }
}

// The result list of the browser: a column set per loaded row and a cache per row in folder mode.
struct ResultList : FixColumnListFields {
    DBPresetQueryBase* columns = nullptr;
    std::map<int32_t, std::map<std::string, std::string>> cache;
    std::vector<std::string> names = {"doc_name", "Rating", "Color", "Missing"};
    int32_t selected = 5, listState = 0, cacheState = 0, loads = 0, refreshes = 0;
    std::vector<int32_t> refilled;
    DBPresetQueryBase& getRowColumns() override { return *columns; }
    // operator[] makes an empty cache on the first visit, so the pointer is never null, and map
    // elements stay in place when other rows are added.
    std::map<std::string, std::string>* getRowCellCache(int32_t row) override { return &cache[row]; }
    const std::vector<std::string>& getColumnNames() const override { return names; }
    int32_t getSelectedRow() const override { return selected; }
    void setSelectedRow(int32_t row) override { selected = row; }
    void setListState(int32_t state) override { listState = state; }
    void setCacheState(int32_t state) override { cacheState = state; }
    // Counts the call and reports success, as the raised counter is above 0.
    bool loadRowFile(int32_t) override { return ++loads > 0; }
    void refillRows(const std::vector<int32_t>& rowList) override { refilled = rowList; }
    void sendRefresh() override { ++refreshes; }
};

TEST_F(FutureLook, CellTexts) {
    DBPresetQueryBase row(db->getConnection(), db->getTableName(), db);
    row.setText("doc_name", "Warm");
    row.setInt("Rating", 4);
    row.setList("Color", {"Red", "Blue"});
    ResultList list;
    list.columns = &row;
    struct Case {
        int32_t index;
        std::string text;
        bool number;
    };
    for (const Case& c : std::vector<Case>{{0, "Warm", false},
                                           {1, "", true},
                                           {2, "Red, Blue", false},
                                           {3, "???", false},
                                           {9, "???", false}}) {
        ListCell cell;
        getCellText(list, 0, c.index, cell);
        EXPECT_EQ(cell.text, c.text) << c.index;
        EXPECT_EQ(cell.isNumber, c.number);
        if (c.number) {
            EXPECT_EQ(cell.number, 4);
        }
    }
    EXPECT_EQ(list.loads, 5);
    ListCell cached;
    // The column now holds a new text, but the cell still shows "Warm": the cached text wins over
    // the columns.
    row.setText("doc_name", "Changed");
    getCellText(list, 0, 0, cached);
    EXPECT_EQ(cached.text, "Warm");
    EXPECT_EQ(list.cacheState, -1);
    // The cache holds text for number columns too, although the cell itself carried the number 4.
    EXPECT_EQ(list.cache[0]["Rating"], "4");

    // Row 5, selected before the call, is the one refilled, so the selection has to be read before
    // it is reset to -1.
    refreshKeepingPosition(list);
    EXPECT_EQ(list.refilled, std::vector<int32_t>{5});
    EXPECT_EQ(list.selected, -1);
    EXPECT_EQ(list.listState, 2);
    EXPECT_EQ(list.refreshes, 1);
}

} // namespace
} // namespace OV::SND::TESTS
