#include "gp/ThreadPool_GP.h"
#include "gp/Thread_GP.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using OV::GP::ThreadPool;
using OV::GP::WorkItem;

namespace {

// Counts the callables that were destroyed, so a test can see that the pool frees every item.
struct Tracked {
    std::atomic<int>* destroyed;
    std::function<void()> body;
    Tracked(std::atomic<int>& d, std::function<void()> b) : destroyed(&d), body(std::move(b)) {}
    Tracked(Tracked&& o) noexcept : destroyed(o.destroyed), body(std::move(o.body)) { o.destroyed = nullptr; }
    ~Tracked() {
        if (destroyed) destroyed->fetch_add(1);
    }
    void operator()() { body(); }
};

TEST(ThreadPool, CreateNeedsAtLeastOneThread) {
    EXPECT_EQ(ThreadPool::create(0), nullptr);
    EXPECT_EQ(ThreadPool::create(-3), nullptr);
    // Without pending work the destructor returns at once.
    auto pool = ThreadPool::create(2);
    ASSERT_NE(pool, nullptr);
    pool.reset();
}

TEST(ThreadPool, DestructionWaitsForRunningAndQueuedWork) {
    auto pool = ThreadPool::create(1);
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> completed{0};
    std::atomic<int> destroyed{0};

    ASSERT_TRUE(pool->submit(WorkItem::create(Tracked(destroyed, [&, released] {
        started.set_value();
        released.wait();
        completed.fetch_add(1);
    }))));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(pool->submit(WorkItem::create(Tracked(destroyed, [&] { completed.fetch_add(1); }))));
    started.get_future().wait();

    std::thread destroyer([&] { pool.reset(); });
    release.set_value();
    destroyer.join();
    EXPECT_EQ(completed.load(), 3);
    EXPECT_EQ(destroyed.load(), 3);
}

TEST(ThreadPool, OneThreadRunsItemsOneAtATimeInOrder) {
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    {
        auto pool = ThreadPool::create(1);
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(pool->submit(WorkItem::create([&, i] {
                if (running.fetch_add(1) != 0) overlapped = true;
                order.push_back(i);
                std::this_thread::yield();
                running.fetch_sub(1);
            })));
        }
    }
    EXPECT_FALSE(overlapped.load());
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i)
        expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(order, expected);
}

TEST(ThreadPool, AllThreadsRunAtOnce) {
    constexpr int threadCount = 4;
    std::latch together(threadCount);
    std::atomic<int> met{0};
    {
        auto pool = ThreadPool::create(threadCount);
        for (int i = 0; i < threadCount; ++i) {
            ASSERT_TRUE(pool->submit(WorkItem::create([&] {
                together.count_down();
                // Bounded so that a pool with fewer threads fails instead of hanging.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!together.try_wait() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                if (together.try_wait()) met.fetch_add(1);
            })));
        }
    }
    EXPECT_EQ(met.load(), threadCount);
}

TEST(ThreadPool, RefusedAndFailingItemsLeaveNothingPending) {
    std::atomic<int> ran{0};
    std::atomic<int> destroyed{0};
    {
        auto pool = ThreadPool::create(2);
        EXPECT_FALSE(pool->submit(nullptr));
        // Refused: deleted without running, and the destructor below must not wait for it.
        EXPECT_FALSE(pool->submit(new WorkItem));
        ASSERT_TRUE(pool->submit(WorkItem::create([] { throw std::runtime_error("work failed"); })));
        ASSERT_TRUE(pool->submit(WorkItem::create(Tracked(destroyed, [&] { ran.fetch_add(1); }))));
        // Work may submit further work while the pool is being destroyed.
        ASSERT_TRUE(pool->submit(WorkItem::create([&, p = pool.get()] {
            p->submit(WorkItem::create(Tracked(destroyed, [&] { ran.fetch_add(1); })));
        })));
    }
    EXPECT_EQ(ran.load(), 2);
    EXPECT_EQ(destroyed.load(), 2);
}

std::string threadComm() {
    std::ifstream in("/proc/thread-self/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

int threadNice() {
    std::ifstream in("/proc/thread-self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fields after the command name, which may hold spaces and ends at the last ')': state is field 3,
    // nice field 19.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 19; ++i)
        fields >> field;
    return std::stoi(field);
}

template <typename F> void onNewThread(F f) {
    std::thread thread(f);
    thread.join();
}

TEST(ThreadName, NamesAreCutToWhatTheSystemKeeps) {
    struct Case {
        std::string name;
        std::string stored;
    };
    const Case cases[] = {
        {"DBScan", "DBScan"},
        {"", ""},
        {"URET_Worker", "URET_Worker"},
        {"ExactlyFifteen!", "ExactlyFifteen!"},
        {"RD3 TaskScheduler Worker", "RD3 TaskSchedul"},
        // Eight two-byte characters: the cut falls inside the eighth and takes it out whole.
        {"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4",
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"},
        {std::string("Pre\0Post", 8), "Pre"},
    };
    for (const Case& c : cases) {
        std::string stored;
        bool threw = false;
        onNewThread([&] {
            try {
                OV::GP::setCurrentThreadName(c.name);
            } catch (...) {
                threw = true;
            }
            stored = threadComm();
        });
        EXPECT_FALSE(threw) << c.name;
        EXPECT_EQ(stored, c.stored) << c.name;
    }
}

TEST(ThreadName, LowestPriorityIsNiceNineteen) {
    int nice = 0;
    std::string errors;
    onNewThread([&] {
        testing::internal::CaptureStderr();
        OV::GP::setThreadPriorityLowest(OV::GP::getCurrentThread());
        errors = testing::internal::GetCapturedStderr();
        nice = threadNice();
    });
    EXPECT_EQ(nice, 19);
    EXPECT_EQ(errors, "");
}

TEST(ThreadName, ARefusedPriorityIsOnlyReported) {
    // Thread ids stay below the kernel's pid limit (at most 2^22), so this one names no thread.
    const OV::GP::ThreadHandle noThread = 2000000000;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(OV::GP::setThreadPriorityLowest(noThread));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Could not set thread priority! error: " + std::to_string(ESRCH) + "\n");
}

} // namespace
