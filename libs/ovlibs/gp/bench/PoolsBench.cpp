// Cost of the block pools on their hot paths and of typical region work of a repaint.
#include "gp/AtomicRegularAllocator_GP.h"
#include "gp/Region_GP.h"
#include "gp/RegularAllocator_GP.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// Audio side: one event node taken and returned, as an event list does per event.
void BM_AtomicPoolTakeAndReturn(benchmark::State& state) {
    static OV::GP::Atomic::RegularAllocator pool(72, 1000, 1000, 0);
    for (auto _ : state) {
        void* p = pool.allocate();
        benchmark::DoNotOptimize(p);
        pool.deallocate(p);
    }
}
BENCHMARK(BM_AtomicPoolTakeAndReturn)->Threads(1)->Threads(2)->Threads(4);

// A block of events: take 64 nodes, return them all.
void BM_AtomicPoolBurst(benchmark::State& state) {
    OV::GP::Atomic::RegularAllocator pool(72, 1000, 1000, 0);
    std::vector<void*> held(64);
    for (auto _ : state) {
        for (auto& p : held)
            p = pool.allocate();
        for (void* p : held)
            pool.deallocate(p);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_AtomicPoolBurst);

// A form's repaint: collect 32 dirty rectangles, clip them to a window and take out an opaque overlay.
void BM_RegionDirtyArea(benchmark::State& state) {
    auto& nodes = OV::GP::DA::RegularAllocator::regionNodePool();
    nodes.acquirePool();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(0, 900);
    std::uniform_int_distribution<int> extent(8, 120);
    std::vector<OV::GP::Rect> dirty;
    for (int i = 0; i < 32; ++i) {
        const int l = coordinate(random), t = coordinate(random);
        dirty.push_back({l, t, l + extent(random), t + extent(random)});
    }
    OV::GP::Region window, overlay;
    window.addRect({0, 0, 1000, 700});
    overlay.addRect({300, 200, 700, 500});
    for (auto _ : state) {
        OV::GP::Region area;
        for (const auto& r : dirty)
            area.addRect(r);
        area.intersect(area, window);
        area.subtract(area, overlay);
        benchmark::DoNotOptimize(area.getCount());
    }
    window.clear();
    overlay.clear();
    nodes.releasePool();
}
BENCHMARK(BM_RegionDirtyArea);

} // namespace
