// A pool with a fixed number of worker threads. Any thread may submit work; the work runs on the
// pool's threads, in submission order, and destroying the pool waits until every submitted item
// has run to its end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace OV::GP {

class ThreadPool;

namespace DETAIL {

// Type-erased work of a WorkItem.
class WorkCallable {
public:
    // Ends the callable; with free, its memory goes back to the heap as well.
    virtual void destroy(bool free) = 0;
    virtual void invoke() = 0;

protected:
    ~WorkCallable() = default;
};

template <typename F> class WorkCallableOf final : public WorkCallable {
public:
    explicit WorkCallableOf(F&& f) : function(std::move(f)) {}
    explicit WorkCallableOf(const F& f) : function(f) {}
    void destroy(bool free) override {
        if (free)
            delete this;
        else
            this->~WorkCallableOf();
    }
    void invoke() override { function(); }

private:
    F function;
};

} // namespace DETAIL

// One unit of work. A submitted item belongs to the pool, which deletes it (and its callable) once it
// has run, or at once when the submission is refused.
struct WorkItem {
    DETAIL::WorkCallable* callable = nullptr;
    ThreadPool* pool = nullptr;

    WorkItem() = default;
    WorkItem(const WorkItem&) = delete;
    WorkItem& operator=(const WorkItem&) = delete;
    ~WorkItem() {
        if (callable) callable->destroy(true);
    }

    template <typename F> static WorkItem* create(F&& function) {
        std::unique_ptr<WorkItem> item(new WorkItem);
        item->callable = new DETAIL::WorkCallableOf<std::decay_t<F>>(std::forward<F>(function));
        return item.release();
    }
};

class ThreadPool {
public:
    // Null when threadCount is below 1 or the threads cannot be started.
    static std::unique_ptr<ThreadPool> create(int threadCount);

    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Takes ownership of the item. False when it is refused (null, without a callable, or the pool is
    // shutting down): a refused item is deleted without running and leaves no pending count behind.
    bool submit(WorkItem* item);

    // Waits for all pending work, queued items included, then ends the threads.
    ~ThreadPool();

private:
    ThreadPool() = default;
    void workerMain();
    void finishItem(WorkItem* item);

    std::vector<std::thread> threads;
    std::deque<WorkItem*> queue;
    std::condition_variable workAvailable;
    bool stopping = false;

    std::condition_variable idle;
    // Guards the queue, the stopping flag, the wait on idle and the decrement of pendingCount.
    std::mutex mutex;
    std::atomic<int> pendingCount{0};
};

} // namespace OV::GP
