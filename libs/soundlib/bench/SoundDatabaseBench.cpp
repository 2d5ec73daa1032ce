// Speed of the browser's database work over 100,000 generated rows: an attribute request sorted by name
// (goal under 50 ms), a two-token free-text search (under 150 ms; the 13 searched columns of every row
// case folded by ov_contains, one row in ten holding letters beyond ASCII), the same with letters
// beyond ASCII in the search, the same search by SQLite's own LIKE (ASCII folding only) for comparison,
// and the look-ahead counts of the 229 sub-types over a selection of 10,000 rows (under 250 ms, the
// temporary table rebuilt every time).
#include "soundlib/ColumnTable_SND.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "testing/TempFolder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

using namespace OV::SND;

constexpr int kRows = 100000;
// Ten instrument types of equal share give selections of 10,000 rows.
const std::vector<std::string> kTypes = {"Piano/Keys", "Organ", "Synth Lead", "Synth Pad", "Synth Misc",
                                         "Guitar",     "Bass",  "Drums",      "Brass",     "Vocal"};

struct Library {
    OV::TESTING::TempFolder folder{"soundlib-bench"};
    DBPresetMaster master;
    PresetManagerDB* db = nullptr;

    Library() {
        const auto file = folder / "OVHalvionDatabase2_ul";
        master.setDatabase(std::make_unique<PresetManagerDB>(file));
        db = master.getDatabase();
        db->defineColumns();
        db->getVeskSQLite().open(file.string());
        DBPresetQueryTableDefinition definition(db->getConnection(), db->getTableName(), db);
        db->getVeskSQLite().execDML(definition.getSQL());
        db->syncDB();
        // The indexes every database file has.
        db->getVeskSQLite().execDML("CREATE UNIQUE INDEX IDX_UNIQUE_INDEX ON OVPresetMgrTable (DocPath);");
        db->getVeskSQLite().execDML(
            "CREATE INDEX IDX_NORMAL_INDEX ON OVPresetMgrTable (DeviceType,GeneralDocType,"
            "doc_name,Color,Rating,Playcount,VP_Type,VP_SubType,VP_Mode);");

        std::vector<std::string> subTypes;
        for (const EnumDefault& e : presetColumnTable()[23].defaults)
            if (e.userFlag == 1) subTypes.push_back(e.name);
        const std::vector<std::string> colors = {"Blue", "Red", "Yellow", "Green"};
        const std::vector<std::string> words = {"Warm",   "Bright", "Dark", "Soft",  "Glass", "Night",
                                                "Analog", "Deep",   "Wide", "Pulse", "Dust",  "Velvet"};
        std::mt19937 random(1);
        db->setTransaction(true);
        for (int i = 0; i < kRows; ++i) {
            DBPresetQueryInsertEntry entry(db->getConnection(), db->getTableName(), db);
            const std::string name = words[random() % words.size()] + " " + words[random() % words.size()] +
                                     " " + std::to_string(i);
            entry.setText("doc_name", name);
            entry.setText("DocPath", "/library/Bank" + std::to_string(i % 40) + "/" + name + ".hsnd");
            entry.setText("Author", i % 3 == 0 ? "Studio Orvalis" : "Guest Designer");
            entry.setText("Bankname", "Bank " + std::to_string(i % 40));
            entry.setText("Comment", i % 10 == 0 ? "Für die Bühne" : "made for the benchmark");
            entry.setInt("Rating", static_cast<int32_t>(random() % 6));
            entry.setList("VP_Type", {kTypes[static_cast<size_t>(i) % kTypes.size()]});
            entry.setList("VP_SubType",
                          {subTypes[random() % subTypes.size()], subTypes[random() % subTypes.size()]});
            entry.setList("Color", {colors[random() % colors.size()]});
            entry.setList("DeviceType", {"Instrument"});
            db->getVeskSQLite().execDML(entry.getSQL(), entry.getSQLBinds());
        }
        db->setTransaction(false);
    }
};

Library& library() {
    static Library instance;
    return instance;
}

void BM_TwoEnumConditionsSortedByName(benchmark::State& state) {
    PresetManagerDB& db = *library().db;
    size_t found = 0;
    for (auto _ : state) {
        DBPresetQueryRequest request(db.getConnection(), db.getTableName(), &db);
        request.addCondition("VP_Type", {"Bass"}, 0);
        request.addCondition("Color", {"Red"}, 0);
        found = request.execute("doc_name").getIds().size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_TwoEnumConditionsSortedByName)->Unit(benchmark::kMillisecond);

void BM_TwoTokenFreeTextSearch(benchmark::State& state) {
    DBPresetMaster& master = library().master;
    size_t found = 0;
    for (auto _ : state) {
        found = master.createSearchRequest("warm bass")->execute().getIds().size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_TwoTokenFreeTextSearch)->Unit(benchmark::kMillisecond);

void BM_TwoTokenFreeTextSearchBeyondAscii(benchmark::State& state) {
    DBPresetMaster& master = library().master;
    size_t found = 0;
    for (auto _ : state) {
        found = master.createSearchRequest("FÜR bühne")->execute().getIds().size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_TwoTokenFreeTextSearchBeyondAscii)->Unit(benchmark::kMillisecond);

// The two-token search as SQLite's own LIKE runs it, which folds ASCII letters only: the price of the
// folding is the difference to BM_TwoTokenFreeTextSearch.
void BM_TwoTokenSearchWithoutFolding(benchmark::State& state) {
    PresetManagerDB& db = *library().db;
    std::string where;
    CppSQLite3Binds binds;
    for (const char* token : {"%warm%", "%bass%"}) {
        std::string part;
        for (const auto& column : db.getColumns()) {
            const int32_t kind = column->getType();
            if (kind != KindString && kind != KindDistinctList && kind != KindEnumSetList) continue;
            part += (part.empty() ? "" : " OR ") + column->getName() + " LIKE ?";
            binds.push_back(token);
        }
        where += (where.empty() ? "(" : " AND (") + part + ")";
    }
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (CppSQLite3Query q = db.getVeskSQLite().execQuery(
                 "SELECT DocUniqueID FROM OVPresetMgrTable WHERE " + where + ";", binds);
             !q.eof(); q.nextRow())
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = static_cast<double>(found);
}
BENCHMARK(BM_TwoTokenSearchWithoutFolding)->Unit(benchmark::kMillisecond);

void BM_SubTypeCountsOverTenThousandRows(benchmark::State& state) {
    PresetManagerDB& db = *library().db;
    size_t round = 0;
    for (auto _ : state) {
        // Alternating selections, so every round fills the temporary table anew.
        std::map<std::string, int32_t> counts;
        auto request = db.createFutureLookRequest("VP_SubType");
        request->countValues("VP_SubType", 1, counts, {{"VP_Type", {kTypes[round++ % 2]}}});
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_SubTypeCountsOverTenThousandRows)->Unit(benchmark::kMillisecond);

} // namespace
