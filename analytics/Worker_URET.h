// The upload worker: one thread "URET_Worker" at the lowest priority that takes the tracker's events in
// batches of at most 50, posts each batch to the tracking service and waits for the answer, puts the
// persistent events of a failed batch back and pauses, and sends nothing before one of its own downloads of
// the tracking configuration succeeded. The worker thread holds the mutex except while it waits; start runs
// on a download's completion thread, stop on the main thread (never on the worker thread).
#pragma once

#include "analytics/Tracker_URET.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ov::uret {

class Client;

inline constexpr size_t kBatchSize = 50;

// "ip=1&data=" and the base64 text of the batch as a JSON array, each event with "token" set to the
// project token (set in the batch's entries too).
std::string buildRequestBody(std::vector<QueuedEvent>& batch, const std::string& projectToken);

class Worker {
public:
    Worker(Client& client, Tracker& tracker);
    // A worker that still runs gets the drain time of the timing record to send what is queued.
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Starts the thread unless a stop is requested or it already runs. The flag (the outcome of the
    // download that led here) is ignored.
    void start(bool success);
    // Lets the worker send until deadline (steady-clock nanoseconds), joins it and clears the stop request,
    // also when the worker did not run, so that a later start works.
    void stop(int64_t deadline);
    // Asks the worker to finish once the queue is empty, and wakes it.
    void requestStop();
    // Ends a wait of the worker: something was queued.
    void wake();

    // The outcome of the worker's own configuration download (on a completion thread).
    void confirmConfiguration(bool success);

    bool isRunning();

private:
    void run();
    void sendBatch();
    std::pair<bool, std::string> upload(const std::string& body);
    void refreshConfiguration();
    bool finished();
    template <class Clock, class Duration>
    void waitUntil(std::unique_lock<std::mutex>& held, uint64_t seen,
                   const std::chrono::time_point<Clock, Duration>& until);
    void waitForWake(std::unique_lock<std::mutex>& held, uint64_t seen);

    std::mutex mutex;
    std::condition_variable condition;
    Tracker* tracker;
    std::thread thread;
    bool running = false;
    int64_t deadline = 0;
    std::chrono::nanoseconds pause{0};
    std::atomic<bool> stopRequested{false};
    Client* client;
    std::atomic<bool> busy{false};
    std::string serviceUrl;
    std::string projectToken;
    bool configurationConfirmed = false;
    bool downloadInProgress = false;
    // Raised before every notification: a waiter compares it with the value it saw before looking at the
    // queue, so a wake-up sent without the mutex (tracking threads send them so) is never lost.
    std::atomic<uint64_t> wakeups{0};
};

} // namespace ov::uret
