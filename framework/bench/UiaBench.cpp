// Speed of the framework's hot paths: a cross-thread post (from a thread other than the main thread, with
// the main thread draining between batches) and one tick of a hundred timers. Both must not allocate;
// the "allocations" counters show it.
#include "framework/AsyncEventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "platform/folders/MonotonicClock.h"
#include "testing/AllocationCounter.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace OV::UIA;

class Sink : public AsyncEventTarget<EventTarget> {
public:
    bool onEvent(uint32_t, EventData*) override { return ++count != 0; }
    uint64_t count = 0;
};

// A poster thread that posts one batch each time the main thread asks and times it.
class Poster {
public:
    explicit Poster(uint32_t target) : target_(target), thread_([this] { run(); }) {}
    ~Poster() {
        request_.store(-1);
        thread_.join();
    }
    // Posts `count` events on the poster thread; the nanoseconds they took and the allocations meanwhile.
    void batch(int count, double& ns, long& allocations, bool& allTaken) {
        done_.store(false);
        request_.store(count);
        while (!done_.load())
            std::this_thread::yield();
        ns = ns_;
        allocations = allocations_;
        allTaken = allTaken_;
    }

private:
    void run() {
        for (;;) {
            int n = 0;
            while ((n = request_.load()) == 0)
                std::this_thread::yield();
            if (n < 0) return;
            request_.store(0);
            const long before = AllocationCounter::count();
            bool all = true;
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < n; ++i)
                all = postAsyncEvent(target_, 10100) && all;
            const auto end = std::chrono::steady_clock::now();
            allocations_ = AllocationCounter::count() - before;
            ns_ = std::chrono::duration<double, std::nano>(end - start).count();
            allTaken_ = all;
            done_.store(true);
        }
    }

    uint32_t target_;
    std::atomic<int> request_{0};
    std::atomic<bool> done_{false};
    double ns_ = 0;
    long allocations_ = 0;
    bool allTaken_ = true;
    std::thread thread_;
};

// Time per batch; ns_per_post is the figure to read. A batch of one pays the eventfd write that a burst
// shares.
void BM_PostAsyncEventFromAnotherThread(benchmark::State& state) {
    const int batch = static_cast<int>(state.range(0));
    Sink sink;
    Poster poster(sink.asyncId());
    long allocations = 0;
    bool allTaken = true;
    double totalNs = 0;
    for (auto _ : state) {
        double ns = 0;
        long a = 0;
        bool taken = true;
        poster.batch(batch, ns, a, taken);
        allocations += a;
        allTaken = allTaken && taken;
        totalNs += ns;
        state.SetIterationTime(ns * 1e-9);
        DETAIL::drainAsyncEvents(asyncEventQueueCapacity);
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["ns_per_post"] = totalNs / (static_cast<double>(state.iterations()) * batch);
    if (!allTaken) state.SkipWithError("a post was refused");
}
BENCHMARK(BM_PostAsyncEventFromAnotherThread)->Arg(1)->Arg(1000)->UseManualTime();

class Counter : public EventTarget {
public:
    bool onEvent(uint32_t id, EventData*) override { return id == EventId::timer && ++ticks != 0; }
    uint64_t ticks = 0;
};

class NoBridge final : public AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t) override {}
    void stop() override {}
    void* captureThreadDpiContext() override { return nullptr; }
};

void BM_TickAll100Timers(benchmark::State& state) {
    EventTimerManager manager(std::make_unique<NoBridge>(), OV::PLATFORM::monotonicMicroseconds);
    static Counter targets[100];
    const int32_t periods[] = {0, 20, 40, 160, 667, 10240};
    for (int i = 0; i < 100; ++i)
        manager.add(&targets[i], periods[i % 6], i % 3 == 0 ? -10 : 0);
    const long before = AllocationCounter::count();
    for (auto _ : state)
        manager.tickAll();
    state.counters["allocations"] = static_cast<double>(AllocationCounter::count() - before);
}
BENCHMARK(BM_TickAll100Timers);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!createAsyncEventWindow(false)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroyAsyncEventWindow();
    return 0;
}
