// The task scheduler's workers and registrations.
#include "product-administration/engine/TaskScheduler_RD3.h"

#include "gp/Thread_GP.h"

#include <exception>

namespace OV::RD3 {

namespace {
constexpr int kMaxWorkers = 4;
} // namespace

TaskScheduler& TaskScheduler::instance() {
    static TaskScheduler scheduler;
    return scheduler;
}

TaskScheduler::~TaskScheduler() {
    stop(true);
}

bool TaskScheduler::start() {
    std::lock_guard<std::mutex> guard(mutex);
    if (workGuard) return false;
    maxWorkers = kMaxWorkers;
    workGuard = std::make_unique<WorkGuard>(ioContext.get_executor());
    startWorker();
    return true;
}

void TaskScheduler::startWorker() {
    workers.push_back(std::make_shared<std::thread>([this] { workerMain(); }));
}

void TaskScheduler::workerMain() {
    try {
        GP::setCurrentThreadName(workerThreadName);
    } catch (const std::exception&) {
        // An unnamed worker works as well.
    }
    while (!ioContext.stopped()) {
        try {
            ioContext.run();
            return;
        } catch (const std::exception&) {
            // A failing handler must not take the worker with it.
        }
    }
}

int TaskScheduler::stop(bool force) {
    std::vector<std::shared_ptr<std::thread>> ending;
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!workGuard) return NotStarted;
        if (!tasks.empty() && !force) return TasksRegistered;
        tasks.clear();
        workGuard.reset();
        ending.swap(workers);
    }
    // Without the guard run returns once the queue is empty, so handlers still queued (the last messages of
    // ended operations, which hold their operation) run instead of being dropped with it.
    for (const auto& worker : ending)
        if (worker->joinable()) worker->join();
    ioContext.stop();
    ioContext.restart();
    return Stopped;
}

boost::asio::io_context* TaskScheduler::registerTask(Task* task) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!workGuard || !task) return nullptr;
    if (!tasks.insert(task).second) return nullptr;
    if (static_cast<int>(workers.size()) < maxWorkers) startWorker();
    return &ioContext;
}

void TaskScheduler::unregisterTask(Task* task) {
    std::lock_guard<std::mutex> guard(mutex);
    if (workGuard) tasks.erase(task);
}

bool TaskScheduler::isStarted() {
    std::lock_guard<std::mutex> guard(mutex);
    return workGuard != nullptr;
}

size_t TaskScheduler::workerCount() {
    std::lock_guard<std::mutex> guard(mutex);
    return workers.size();
}

} // namespace OV::RD3
