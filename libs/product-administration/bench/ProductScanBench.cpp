// Speed of the engine's complete scan over 1,000 installed content products (their documents in the
// installer folder, their registry keys with content folder and version). Goal: under 1 s per scan, the
// update-mode reload of the documents and the detection of every product included. BM_FirstCompleteScan
// is the scan that meets every product for the first time (it writes each one's installed-products cache
// entry and, in the resource scan that follows, each one's inst_state row); BM_CompleteScan the scans after
// it, which find every product already known.
#include "EngineBenchSupport.h"

#include "product-administration/client/Error_PA.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/ProductDB_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kProducts = 1000;

void completeScans(benchmark::State& state, bool first) {
    EngineBenchSupport::Machine machine(kProducts);
    OV::RD3::Engine& engine = OV::RD3::Engine::instance();
    if (engine.init() != 0) {
        state.SkipWithError("engine init failed");
        return;
    }
    EngineBenchSupport::Client client;
    engine.addClient(&client);
    int id = 0;
    if (!first) {
        // A new scan cancels the resource scan with waiting, and that one does not stop before it ends.
        engine.startCompleteScan(&client, id, true);
        client.waitForResourceScans(1);
    }
    for (auto _ : state) {
        const int ended = client.resourceScansEnded.load();
        if (engine.startCompleteScan(&client, id, true) != OV::PA::ErrorNone)
            state.SkipWithError("scan failed");
        state.PauseTiming();
        client.waitForResourceScans(ended + 1);
        state.ResumeTiming();
    }
    {
        std::lock_guard<std::recursive_mutex> guard(engine.getProductDBMutex());
        if (engine.getProductDB()->size() != kProducts) state.SkipWithError("not every product was detected");
    }
    engine.removeClient(&client);
    engine.deInit();
    OV::RD3::TaskScheduler::instance().stop(true);
}
void BM_FirstCompleteScan(benchmark::State& state) {
    completeScans(state, true);
}
BENCHMARK(BM_FirstCompleteScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CompleteScan(benchmark::State& state) {
    completeScans(state, false);
}
BENCHMARK(BM_CompleteScan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
