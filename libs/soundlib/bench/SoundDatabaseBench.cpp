// Speed of the browser's database work over 100,000 generated rows: an attribute request sorted by name
// (goal under 50 ms), a two-token free-text search (under 150 ms; the 13 searched columns of every row
// case folded by ov_contains, one row in ten holding letters beyond ASCII), the same with letters
// beyond ASCII in the search, the same search by SQLite's own LIKE (ASCII folding only) for comparison,
// and the look-ahead counts of the 229 sub-types over a selection of 10,000 rows (under 250 ms, the
// temporary table rebuilt every time).
#include "GeneratedLibrary.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

using namespace OV::SND;
using OV::SND::BENCH::kTypes;
using OV::SND::BENCH::library;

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
