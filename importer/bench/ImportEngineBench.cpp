// The importer's part of the application's start-up and shutdown: initImportEngine builds the default
// graph (goal under 10 ms) and shutdownImportEngine tears it down again (goal under 10 ms). Each is
// timed alone, the other run outside the timing; "goal_ms" carries the goal beside the result.
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/model/ImportEngine_V2IMPORT.h"

#include <benchmark/benchmark.h>

namespace {

using namespace OV::V2IMPORT;

void InitImportEngine(benchmark::State& state) {
    for (auto _ : state) {
        if (!initImportEngine()) state.SkipWithError("no default slot");
        state.PauseTiming();
        shutdownImportEngine();
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 10;
}
BENCHMARK(InitImportEngine)->Unit(benchmark::kMillisecond);

void ShutdownImportEngine(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        if (!initImportEngine()) state.SkipWithError("no default slot");
        state.ResumeTiming();
        shutdownImportEngine();
    }
    if (DESC::importEngine.load() || DESC::registryRoot.load())
        state.SkipWithError("the engine is left behind");
    state.counters["goal_ms"] = 10;
}
BENCHMARK(ShutdownImportEngine)->Unit(benchmark::kMillisecond);

} // namespace
