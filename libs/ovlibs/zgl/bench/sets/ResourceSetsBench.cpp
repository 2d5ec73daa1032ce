// Registering the embedded resource sets at start-up: it only records spans (goal: under 2 ms). The registry
// keeps entries for the life of the process, so the registration is timed once per run.
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RegisterAllResourceSets(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(OV::ZGL::registerAllResourceSets());
}
BENCHMARK(BM_RegisterAllResourceSets)->Iterations(1)->Unit(benchmark::kMicrosecond);

} // namespace
