// Repainted control texts: a cached translation costs one lookup by address.
#include <benchmark/benchmark.h>

#include <string>

#include "gp/LocalizedStrings_GP.h"

namespace {

// Times two lookups of the same text: one in a table that has already translated eight keys before
// the loop starts, the other a search by text in a table to which nothing was added.
void BM_TranslateCachedLiteral(benchmark::State& state) {
    OV::GP::SharedStringTable table("bench-no-catalogue");
    for (const char* key : {"Open", "Save", "Save As...", "Cancel", "OK", "Browse", "Filter", "Master"})
        table.translate(key);
    for (auto _ : state)
        benchmark::DoNotOptimize(&table.translate("Browse"));
}
BENCHMARK(BM_TranslateCachedLiteral);

void BM_FindByText(benchmark::State& state) {
    OV::GP::LocalizedStrings table;
    for (auto _ : state)
        benchmark::DoNotOptimize(table.find("Browse"));
}
BENCHMARK(BM_FindByText);

} // namespace
