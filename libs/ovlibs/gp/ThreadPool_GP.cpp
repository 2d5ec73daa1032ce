// Fixed-size worker pool; the pending count is what the destructor waits on.
#include "gp/ThreadPool_GP.h"

#include <system_error>

namespace OV::GP {

std::unique_ptr<ThreadPool> ThreadPool::create(int threadCount) {
    if (threadCount < 1) return nullptr;
    std::unique_ptr<ThreadPool> pool(new ThreadPool);
    try {
        pool->threads.reserve(static_cast<std::size_t>(threadCount));
        for (int i = 0; i < threadCount; ++i)
            pool->threads.emplace_back([p = pool.get()] { p->workerMain(); });
    } catch (const std::exception&) {
        // The destructor stops and joins the threads that did start.
        return nullptr;
    }
    return pool;
}

bool ThreadPool::submit(WorkItem* item) {
    if (!item) return false;
    item->pool = this;
    pendingCount.fetch_add(1);
    bool accepted = false;
    if (item->callable) {
        std::lock_guard lock(mutex);
        if (!stopping) {
            try {
                queue.push_back(item);
                accepted = true;
            } catch (const std::bad_alloc&) {
            }
        }
    }
    if (!accepted) {
        // Not run: the count it raised must come down again, or the destructor would wait for it forever.
        finishItem(item);
        return false;
    }
    workAvailable.notify_one();
    return true;
}

void ThreadPool::finishItem(WorkItem* item) {
    int before;
    {
        std::lock_guard lock(mutex);
        before = pendingCount.fetch_sub(1);
    }
    if (before == 1) idle.notify_all();
    delete item;
}

void ThreadPool::workerMain() {
    for (;;) {
        WorkItem* item = nullptr;
        {
            std::unique_lock lock(mutex);
            workAvailable.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            item = queue.front();
            queue.pop_front();
        }
        // Work must not take the pool's thread down with it; a failed item still counts as done.
        try {
            item->callable->invoke();
        } catch (...) {
        }
        finishItem(item);
    }
}

ThreadPool::~ThreadPool() {
    {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return pendingCount.load() == 0; });
        stopping = true;
    }
    workAvailable.notify_all();
    for (auto& thread : threads)
        thread.join();
}

} // namespace OV::GP
