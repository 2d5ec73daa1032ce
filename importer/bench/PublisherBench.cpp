// Cost of the publisher's paths on the owner thread: a publication with no subscriber, delivery to
// a few subscribers, and a post drained at once. "allocations" counts operator new inside the timed
// loop; the publication without subscribers and the recycled post (no record) fail when it is not 0.
#include "testing/AllocationCounter.h"

#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/framework/Publisher_V2IMPORT.h"
#include "platform/threads/ThreadControl.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace OV::V2IMPORT;

class BenchPublisher : public DESC::Publisher {
public:
    void getDefaultName(std::string& text) const override { text.clear(); }
};

class Listener : public DESC::Subscriber {
public:
    int receive(std::uint64_t, int, const MessageData*) override { return ++count, 0; }
    long count = 0;
};

struct OwnerThread {
    OwnerThread() { DESC::ownerThreadId = static_cast<std::int32_t>(OV::PLATFORM::currentThreadHandle()); }
    ~OwnerThread() { DESC::ownerThreadId = 0; }
};

void PublishWithoutSubscribers(benchmark::State& state) {
    OwnerThread owner;
    BenchPublisher publisher;
    publisher.init();
    long allocated = 0;
    for (auto _ : state) {
        const long before = AllocationCounter::count();
        benchmark::DoNotOptimize(publisher.publish(&publisher, 11, nullptr, OV::AB::eThreadCurrent));
        allocated += AllocationCounter::count() - before;
    }
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("a publication without subscribers allocated");
}
BENCHMARK(PublishWithoutSubscribers);

void PublishToSubscribers(benchmark::State& state) {
    OwnerThread owner;
    BenchPublisher publisher;
    publisher.init();
    std::vector<Listener> listeners(static_cast<std::size_t>(state.range(0)));
    for (Listener& listener : listeners)
        publisher.subscribe(&listener, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(publisher.publish(&publisher, 11, nullptr, OV::AB::eThreadCurrent));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PublishToSubscribers)->Arg(1)->Arg(8)->Arg(64);

void PostAndDrain(benchmark::State& state) {
    OwnerThread owner;
    BenchPublisher publisher;
    publisher.init();
    Listener listener;
    publisher.subscribe(&listener, 0);
    // The first delivery enters the subscription into the map, which allocates once.
    publisher.publish(&publisher, 11, nullptr, OV::AB::eThreadCurrent);
    long allocated = 0;
    for (auto _ : state) {
        const long before = AllocationCounter::count();
        publisher.publish(&publisher, 11, nullptr, OV::AB::eThreadPosted);
        DESC::processPostedMessages();
        allocated += AllocationCounter::count() - before;
    }
    state.counters["allocations"] = static_cast<double>(allocated);
    if (allocated != 0) state.SkipWithError("a recycled post allocated");
}
BENCHMARK(PostAndDrain);

} // namespace
