// Cost of tracking one event on the calling thread: 40 super properties and 5 providers to add, the JSON
// form to build and the queue entry to append. The registry lives in a temporary folder; no worker runs,
// so the queue is emptied outside the timed part.
#include "analytics/ClientSettings_URET.h"
#include "analytics/Client_URET.h"
#include "testing/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace ov::uret;

void ClientTrack(benchmark::State& state) {
    OV::TESTING::TempFolder folder("uret-bench");
    setenv("OV_REGISTRY_USER", (folder.path() / "user.db").c_str(), 1);
    setenv("OV_REGISTRY_MACHINE", (folder.path() / "machine.db").c_str(), 1);
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Super property " + std::to_string(i);
        if (i % 3 == 0)
            Client::setSuperProperty(name, int64_t{i} * 1000003);
        else if (i % 3 == 1)
            Client::setSuperProperty(name, std::string("a typical text value of a property"));
        else
            Client::setSuperProperty(name, i * 0.5);
    }
    for (int i = 0; i < 5; ++i)
        Client::registerPropertyProvider("Provider " + std::to_string(i),
                                         [i](void*) -> PropertyValue { return int64_t{i}; });
    // The setting is read once and cached, as in a running program.
    Client::isTransferAllowed();
    int64_t tracked = 0;
    for (auto _ : state) {
        Event event("Content load", false);
        event.property("Content type") = std::string("Sound");
        Client::track(std::move(event));
        if (++tracked % 1000 == 0) {
            state.PauseTiming();
            Client::instance().tracker.takeBatch(1000);
            state.ResumeTiming();
        }
    }
    Client::instance().tracker.takeBatch(1000000);
    unsetenv("OV_REGISTRY_USER");
    unsetenv("OV_REGISTRY_MACHINE");
}
BENCHMARK(ClientTrack)->Unit(benchmark::kMicrosecond);

} // namespace
