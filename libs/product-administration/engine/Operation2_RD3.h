// A task-based operation of the engine's operation manager: its handlers (start, abort, listener changes,
// message deliveries) run one at a time on its strand on the task scheduler's workers, and it reports to
// its listeners through messages. Operations live in shared pointers, and every handler holds one, so an
// operation outlives whatever is still queued for it. abort, isRunning and sendMessage may be called from
// any thread.
#pragma once

#include "product-administration/client/MessageData_PA.h"
#include "product-administration/engine/SupportsLogging_RD3.h"
#include "product-administration/engine/Task_RD3.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace OV::RD3 {

class Operation2 : public Task, public SupportsLogging, public std::enable_shared_from_this<Operation2> {
public:
    // Message kinds sent to listeners with an unsigned value and shared message data.
    enum eMessage : int32_t {
        stateChanged = 0, // value: the new state
        progress = 1,
        succeeded = 2,
        failed = 3,
        error = 4, // value: the error code; the data carries an error stack
    };

    enum eState : int32_t {
        Idle = 0,
        Starting = 1, // accepted by the manager, the start handler is queued
        Running = 2,
        Stopped = 5,
        Detached = 6, // the scheduler refused the operation at construction
    };

    using Listener = std::function<void(eMessage, uint32_t, std::shared_ptr<PA::MessageData>)>;

    explicit Operation2(int kind);
    ~Operation2() override;

    // Aborts with waiting, then detaches.
    virtual void cancelAndDetach();
    virtual bool isEquivalent(const Operation2& other) const = 0;

    // 3 when idle or detached; otherwise the first call queues the abort handler. With wait, returns once
    // the operation is idle again. Never call it with wait on the operation's own strand.
    int abort(bool wait);
    bool isRunning() const;
    bool isAbortRequested() const { return abortRequested.load(); }

    // Keyed by the party that registers it; a key already present keeps its listener.
    void addListener(const void* key, Listener listener);
    void removeListener(const void* key);
    // Delivered on the strand, to every listener in key order.
    void sendMessage(eMessage message, uint32_t value, std::shared_ptr<PA::MessageData> data);

    // Called by the manager only: queues the start handler behind everything queued before.
    void postStart();

    int getKind() const { return kind; }
    int32_t getState() const { return state.load(); }
    // The manager moves an accepted operation to Starting under its lock.
    void setState(int32_t value) { state.store(value); }
    int getError() const { return errorCode; }

    // Task id in the low 32 bits, kind in the high 32 bits.
    uint64_t packedReference() const;

protected:
    virtual void onStartImpl() = 0;
    // Not called anywhere in this system.
    virtual void onReserved1Impl() = 0;
    virtual void onReserved2Impl() = 0;
    virtual void onAbortImpl() = 0;
    virtual void stop();
    // The end of the work: succeeded or failed, then back to idle.
    virtual void done(uint32_t value, std::shared_ptr<PA::MessageData> data, bool failed);

private:
    void startHandler();
    void abortHandler();
    void deliverMessage(eMessage message, uint32_t value, const std::shared_ptr<PA::MessageData>& data);
    // Posts with a shared pointer to this operation; false when it is not owned by one or not attached.
    bool postOwned(std::function<void(Operation2&)> handler);

    const int kind;
    std::atomic<int32_t> state{Idle};
    // 1 when the scheduler refused the operation (the field named after the message kind would clash).
    int errorCode = 0;
    std::atomic<bool> abortRequested{false};
    std::atomic<bool> reserved{false};
    // Only touched on the strand.
    std::map<const void*, Listener> listeners;
};

} // namespace OV::RD3
