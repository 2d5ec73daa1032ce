// Cost of the block-size report that the instrument makes from the audio thread for every block: it must
// stay one store, with no lock and no allocation (the "allocations" counter must read 0).
#include "analytics/Mixpanel_HALVION.h"
#include "testing/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

void SetBufferSize(benchmark::State& state) {
    uint32_t frames = 64;
    long allocations = 0;
    for (auto _ : state) {
        // Counted around the call alone: the benchmark's own loop start may allocate.
        const long before = AllocationCounter::count();
        OV::HALVION::mixpanel::setBufferSize(frames);
        allocations += AllocationCounter::count() - before;
        frames = frames == 64 ? 128 : 64;
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = double(allocations);
    if (allocations != 0) state.SkipWithError("setBufferSize allocated");
}
BENCHMARK(SetBufferSize);

} // namespace
