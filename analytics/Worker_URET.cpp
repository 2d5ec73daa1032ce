// The worker thread's loop, its send step and the upload of one body.
#include "analytics/Worker_URET.h"

#include "analytics/AsyncHttpResult_URET.h"
#include "analytics/ClientTiming_URET.h"
#include "analytics/Client_URET.h"
#include "analytics/EventJson_URET.h"
#include "analytics/Names_URET.h"
#include "analytics/TrackingConfiguration_URET.h"
#include "gp/Base64_GP.h"
#include "gp/Thread_GP.h"

#include <memory>

namespace ov::uret {

namespace {

// Runs one background thread that takes events off the tracker's queue in batches, posts them and
// puts failed persistent ones back. The loop first sends until it is stopped, then drains the
// queue until a deadline, then waits a bounded time for its own configuration download. It holds
// the mutex except inside the condition waits, even during an upload, so the methods that lock the
// mutex wait until then. Other threads reach it through atomic flags and a wake counter.
std::chrono::steady_clock::time_point steadyPoint(int64_t nanoseconds) {
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds));
}

} // namespace

std::string buildRequestBody(std::vector<QueuedEvent>& batch, const std::string& projectToken) {
    std::vector<web::json::value> events;
    events.reserve(batch.size());
    for (QueuedEvent& entry : batch) {
        // The token is added at sending time, so an event restored from an earlier session goes
        // out with the token now in effect.
        setEventJsonProperty(entry.event, kPropToken, projectToken);
        // Copied, not moved, because sendBatch still needs the batch's event to requeue it after a
        // failed upload.
        events.push_back(entry.event);
    }
    return "ip=1&data=" + OV::GP::base64Encode(web::json::value::array(std::move(events)).serialize());
}

// Both are kept as plain pointers, so the client and the tracker have to outlive the worker.
Worker::Worker(Client& owner, Tracker& events) : tracker(&events), client(&owner) {}

Worker::~Worker() {
    bool wasRunning = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        wasRunning = running;
    }
    // Called after the lock above is released, because stop locks the same mutex, which is not
    // recursive.
    if (wasRunning) stop(steadyNow() + clientTiming().drainTime.count());
}

bool Worker::isRunning() {
    std::lock_guard<std::mutex> lock(mutex);
    return running;
}

void Worker::start(bool) {
    if (stopRequested.load()) return;
    std::lock_guard<std::mutex> lock(mutex);
    if (running || thread.joinable()) return;
    // Set before the thread exists, because run leaves its sending loop as soon as it finds this
    // false. The new thread cannot look before start returns, since run locks the mutex held here.
    running = true;
    try {
        thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread: the events stay queued and are saved at shutdown.
        running = false;
    }
}

void Worker::stop(int64_t until) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running) {
            // requestStop may have set the flag with no thread running; left set, it would make
            // start return without doing anything.
            stopRequested.exchange(false);
            return;
        }
        running = false;
        // Changed together with running under the mutex, so the loop that sees running false also
        // sees the deadline for draining.
        deadline = until;
    }
    requestStop();
    // Joined without the mutex, because the thread needs it to come out of its waits and finish.
    if (thread.joinable()) thread.join();
    thread = std::thread();
    stopRequested.exchange(false);
}

void Worker::requestStop() {
    stopRequested.exchange(true);
    wake();
}

void Worker::wake() {
    wakeups.fetch_add(1);
    condition.notify_all();
}

void Worker::confirmConfiguration(bool success) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        configurationConfirmed = success;
        downloadInProgress = false;
        // sendBatch set this when it began the download; clearing it lets batches go out. After a
        // failure the configuration stays unconfirmed, so the next sendBatch starts another
        // download once the pause is over.
        busy.exchange(false);
        if (!success) pause = clientTiming().failurePause;
    }
    wake();
}

void Worker::refreshConfiguration() {
    // Rebuilt on each pass of the loops, so a configuration stored by a download is used without a
    // restart.
    TrackingConfiguration configuration = currentConfiguration();
    serviceUrl = std::move(configuration.serviceUrl);
    projectToken = std::move(configuration.projectToken);
}

bool Worker::finished() {
    // downloadInProgress is a plain field, so callers hold the mutex. A pending download counts as
    // unfinished work even when the queue is empty.
    return stopRequested.load() && tracker->queueEmpty() && !downloadInProgress;
}

template <class Clock, class Duration>
void Worker::waitUntil(std::unique_lock<std::mutex>& held, uint64_t seen,
                       const std::chrono::time_point<Clock, Duration>& until) {
    condition.wait_until(held, until, [&] { return wakeups.load() != seen; });
}

void Worker::waitForWake(std::unique_lock<std::mutex>& held, uint64_t seen) {
    condition.wait(held, [&] { return wakeups.load() != seen; });
}

void Worker::run() {
    try {
        OV::GP::setCurrentThreadName("URET_Worker");
    } catch (const std::exception&) {
        // An unnamed worker works the same.
    }
    OV::GP::setThreadPriorityLowest(OV::GP::getCurrentThread());
    const ClientTiming& timing = clientTiming();
    std::unique_lock<std::mutex> held(mutex);
    try {
        // Sending phase.
        while (running) {
            // Read before the state is checked: a wake counted between here and the wait's first
            // test makes that wait return at once.
            const uint64_t seen = wakeups.load();
            if (finished()) break;
            refreshConfiguration();
            if (pause.count() != 0) {
                // One wait uses up the pause, capped at longestWait. A wake, such as that of a
                // stop request, cuts it short, and the next pass tries again.
                if (pause.count() > 0)
                    waitUntil(held, seen,
                              std::chrono::steady_clock::now() + std::min(pause, timing.longestWait));
                pause = std::chrono::nanoseconds(0);
                continue;
            }
            if (tracker->queueEmpty() || busy.load()) {
                waitForWake(held, seen);
                continue;
            }
            sendBatch();
        }
        // Draining phase: until the deadline of the stop.
        while (steadyNow() < deadline) {
            const uint64_t seen = wakeups.load();
            if (finished()) return;
            refreshConfiguration();
            if (!tracker->queueEmpty() && !busy.load()) {
                sendBatch();
                continue;
            }
            const auto limit = std::chrono::steady_clock::now() + timing.longestWait;
            waitUntil(held, seen, std::min(steadyPoint(deadline), limit));
        }
        // Last phase: a download of the worker's own still calls back into it, but only until the deadline
        // plus the upload wait, so a download that never answers cannot hold shutdown.
        const auto giveUp = steadyPoint(deadline) + timing.uploadWait;
        // The waits release the mutex, which confirmConfiguration needs in order to clear
        // downloadInProgress.
        while (downloadInProgress && std::chrono::steady_clock::now() < giveUp) {
            const uint64_t seen = wakeups.load();
            waitUntil(held, seen, giveUp);
        }
    } catch (const std::exception&) {
        // Nothing leaves the thread; what is still queued is saved at shutdown.
    }
}

void Worker::sendBatch() {
    if (!configurationConfirmed && !downloadInProgress) {
        // Marking the worker busy makes the branch below skip this round, so no event is taken off
        // the queue until the download has answered.
        busy.exchange(true);
        downloadInProgress = true;
        // The callback holds a weak reference, so an answer that arrives after the client is gone
        // does nothing, and one that arrives earlier keeps the client alive during the call.
        downloadConfiguration([weak = client->weakSelf()](bool success) {
            if (const std::shared_ptr<Client> owner = weak.lock())
                owner->worker.confirmConfiguration(success);
        });
    }
    if (!busy.load()) {
        std::vector<QueuedEvent> batch = tracker->takeBatch(kBatchSize);
        const std::string body = buildRequestBody(batch, projectToken);
        const auto [success, text] = upload(body);
        for (QueuedEvent& entry : batch) {
            // A persistent event goes to the back of the queue without its completion, which is
            // told of this failure below and not called again for a later attempt. Other events
            // are dropped after one failed try.
            if (!success && entry.persistent) {
                removeEventJsonProperty(entry.event, kPropToken);
                tracker->requeue(std::move(entry.event));
            }
            // Runs on the worker thread with the mutex held, so a completion must not call
            // isRunning, start or stop.
            if (entry.completion) {
                try {
                    entry.completion(success, text);
                } catch (const std::exception&) {
                    // A caller's completion cannot stop the worker.
                }
            }
        }
    }
    wake();
}

std::pair<bool, std::string> Worker::upload(const std::string& body) {
    const auto result = std::make_shared<AsyncHttpResult>();
    busy.exchange(true);
    client->httpPost(serviceUrl, body, AsyncHttpResult::completion(result));
    result->waitFor(static_cast<uint32_t>(clientTiming().uploadWait.count()));
    busy.exchange(false);
    // The sending loop reads this on its next pass and waits before the requeued events are tried
    // again.
    if (!result->success) pause = clientTiming().failurePause;
    return {result->success, result->text};
}

} // namespace ov::uret
