// The engine's task scheduler: one boost.asio io_context served by 1 to 4 worker threads named
// "RD3 TaskScheduler Worker". The engine starts it in init and stops it in deInit (the caller's thread);
// tasks register from any thread, and each registration adds a worker until there are four.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace OV::RD3 {

class Task;

class TaskScheduler {
public:
    // Results of stop.
    enum : int { Stopped = 0, NotStarted = 2, TasksRegistered = 3 };

    static TaskScheduler& instance();

    // False when already started; otherwise up to four workers are allowed and one is started.
    bool start();
    // 2 when not started, 3 (nothing stopped) while tasks are registered unless force is set, which
    // forgets them. Handlers still queued run out before the workers end; then the io_context is made
    // ready for the next start.
    int stop(bool force = false);

    // The io_context for a new task, or null when not started, for a null task or one already registered.
    boost::asio::io_context* registerTask(Task* task);
    void unregisterTask(Task* task);

    bool isStarted();
    size_t workerCount();

    static constexpr const char* workerThreadName = "RD3 TaskScheduler Worker";

private:
    TaskScheduler() = default;
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    void startWorker();
    void workerMain();

    using WorkGuard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;

    int maxWorkers = 0;
    boost::asio::io_context ioContext;
    std::unique_ptr<WorkGuard> workGuard;
    std::vector<std::shared_ptr<std::thread>> workers;
    // Guards tasks, workers and the work guard: registrations come from any thread.
    std::mutex mutex;
    std::set<Task*> tasks;
};

} // namespace OV::RD3
