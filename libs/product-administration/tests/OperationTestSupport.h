// Test doubles of the engine's operations and clients: a recording client of the engine and of the operation
// manager, a thread-based operation held by a gate, a task-based one held the same way, and the polling
// wait the threaded tests use.
#pragma once

#include "product-administration/client/ClientBase_PA.h"
#include "product-administration/engine/Operation2_RD3.h"
#include "product-administration/engine/OperationManager_RD3.h"
#include "product-administration/engine/Operation_RD3.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace OperationTestSupport {

// Polls until the condition holds; false after five seconds.
inline bool eventually(const std::function<bool()>& condition) {
    // The steady clock keeps the deadline right when the system time is changed during a test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the deadline, so one that already holds returns at once. It
    // may run many times, and callers use that: some dispatch messages or try a lock inside it.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Keeps what arrives so that a test can look at it later. The callbacks and the readers take the
// same mutex, and the readers return copies, so messages may arrive on another thread while a test
// examines its result.
class RecordingClient : public OV::PA::ClientBase {
public:
    void onNotification(uint32_t kind, OV::PA::NotificationData*) override {
        std::lock_guard<std::mutex> guard(mutex);
        notifications.push_back(kind);
    }
    // The operation data is not kept; just the reference and the code outlive the call.
    void onOperationMessage(const OV::PA::OperationRef& reference, OV::PA::eError code,
                            OV::PA::OperationData*) override {
        std::lock_guard<std::mutex> guard(mutex);
        messages.push_back({reference, code});
    }
    std::vector<uint32_t> notificationKinds() {
        std::lock_guard<std::mutex> guard(mutex);
        return notifications;
    }
    size_t countOf(uint32_t kind) {
        std::lock_guard<std::mutex> guard(mutex);
        size_t count = 0;
        for (uint32_t k : notifications)
            count += k == kind;
        return count;
    }
    struct Message {
        OV::PA::OperationRef reference;
        OV::PA::eError code;
    };
    std::vector<Message> operationMessages() {
        std::lock_guard<std::mutex> guard(mutex);
        return messages;
    }

private:
    std::mutex mutex;
    std::vector<uint32_t> notifications;
    std::vector<Message> messages;
};

// What a test operation leaves behind when it is freed.
struct Probe {
    // Set by the test to open the gate; the other fields are written by the operations. Operations
    // hold the probe through a shared_ptr, so it can still be read after they are freed.
    std::atomic<bool> release{false};
    std::atomic<bool> destroyed{false};
    // -1 stands for "not freed yet", as it does for "not completed yet" in completedWith.
    std::atomic<int32_t> finalState{-1};
    std::atomic<bool> eventSetAtEnd{false};
    std::atomic<int> completedWith{-1};
    std::atomic<int> abortCalls{0};
    std::atomic<bool> started{false};
};

// Runs on its own thread until released or asked to abort; then completes with 0 or 23.
class GatedOperation : public OV::RD3::Operation {
public:
    // A startResult other than 0 makes the start fail. With useThread false the start succeeds but
    // no thread runs, so nothing in this class completes the operation.
    GatedOperation(OV::RD3::EngineBase* engine, int kind, std::shared_ptr<Probe> probe, int startResult = 0,
                   bool useThread = true)
        : Operation(engine, kind), probe(std::move(probe)), startResult(startResult), useThread(useThread) {}
    ~GatedOperation() override {
        // The worker itself may be the one that frees the operation, and a thread cannot join
        // itself, so it is detached then. In the other case it is joined, because destroying a
        // joinable std::thread ends the process.
        if (worker.joinable()) {
            if (worker.get_id() == std::this_thread::get_id())
                worker.detach();
            else
                worker.join();
        }
        probe->finalState = getState();
        probe->eventSetAtEnd = hasCompleted();
        // Set last: a test that waits for destroyed can then rely on finalState and eventSetAtEnd.
        probe->destroyed = true;
    }
    int startImpl() override {
        if (startResult != 0 || !useThread) return startResult;
        worker = std::thread([this] {
            while (!probe->release && getState() != AbortRequested)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The state is read again after the loop, so an abort wins when release and abort come
            // together.
            const int code = getState() == AbortRequested ? OV::PA::ErrorAborted : 0;
            // Recorded before complete, because the operation may be freed once it has completed.
            probe->completedWith = code;
            complete(code, OV::PA::OperationData(code, code ? "aborted" : ""));
        });
        return 0;
    }

private:
    std::shared_ptr<Probe> probe;
    const int startResult;
    const bool useThread;
    std::thread worker;
};

// Works until released or asked to abort, then succeeds.
class GatedOperation2 : public OV::RD3::Operation2 {
public:
    GatedOperation2(int kind, std::shared_ptr<Probe> probe) : Operation2(kind), probe(std::move(probe)) {}
    ~GatedOperation2() override { probe->destroyed = true; }
    // Two operations count as the same work when their kinds are equal; the probe takes no part.
    bool isEquivalent(const Operation2& other) const override { return other.getKind() == getKind(); }

protected:
    void onStartImpl() override {
        // Lets a test wait until the operation is really running before it releases or aborts it.
        probe->started = true;
        while (!probe->release && !isAbortRequested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        done(0, nullptr, false);
    }
    void onReserved1Impl() override {}
    void onReserved2Impl() override {}
    // Just counts the call; the loop in onStartImpl notices the abort through isAbortRequested.
    void onAbortImpl() override { ++probe->abortCalls; }

private:
    std::shared_ptr<Probe> probe;
};

class GatedDefinition : public OV::RD3::OperationDefinition {
public:
    GatedDefinition(int kind, std::shared_ptr<Probe> probe) : kind(kind), probe(std::move(probe)) {}
    // Each call makes a new operation, but they all write to the same probe.
    OV::RD3::Operation2* create() override { return new GatedOperation2(kind, probe); }

private:
    const int kind;
    std::shared_ptr<Probe> probe;
};

// Records the manager's messages under a mutex, as RecordingClient does for the engine's, and
// leaves out the payload.
class RecordingManagerClient : public OV::RD3::OperationManager::Client {
public:
    struct Message {
        uint64_t reference;
        OV::RD3::Operation2::eMessage message;
        uint32_t value;
        // Lets a test compare the whole received sequence, order included, in one expectation.
        bool operator==(const Message&) const = default;
    };
    void onOperationManagerMessage(uint64_t reference, OV::RD3::Operation2::eMessage message, uint32_t value,
                                   std::shared_ptr<OV::PA::MessageData>) override {
        std::lock_guard<std::mutex> guard(mutex);
        messages.push_back({reference, message, value});
    }
    std::vector<Message> received() {
        std::lock_guard<std::mutex> guard(mutex);
        return messages;
    }

private:
    std::mutex mutex;
    std::vector<Message> messages;
};

} // namespace OperationTestSupport
