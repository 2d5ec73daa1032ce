// A thread-based engine operation: it runs on a thread of its own (started by startImpl), reports its
// completion to the engine on that thread and then sets its manual-reset completion event, which callers
// may wait on. abort may be called from any thread; the work checks getState at its own check points.
#pragma once

#include "product-administration/client/OperationData_PA.h"
#include "product-administration/engine/SupportsLogging_RD3.h"

#include "platform/threads/ManualResetEvent.h"

#include <atomic>
#include <cstdint>

namespace OV::RD3 {

class EngineBase;

class Operation : public SupportsLogging {
public:
    enum eState : int32_t { Idle = 0, Running = 1, AbortRequested = 2, Completed = 3 };

    Operation(EngineBase* engine, int kind);
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    ~Operation() override;

    // Asks a running operation to stop at its next check point.
    virtual void abort();
    // Starts the work; 0 on success. Called by the engine with the state already 1.
    virtual int startImpl() = 0;

    // Reports the result once: logs it, keeps a copy of the data, hands the completion to the engine,
    // then sets the state to 3 and the event. Later calls do nothing.
    void complete(int code, const PA::OperationData& data);
    // Blocks until the operation has completed.
    void wait();
    bool hasCompleted();

    // Ids start at 10000 and are never handed out twice in a process.
    int getId() const { return id; }
    int getKind() const { return kind; }
    int32_t getState() const { return state.load(); }
    int getResult() const { return result; }
    const PA::OperationData& getData() const { return data; }

    // Used by the engine's start only.
    void setState(int32_t value) { state.store(value); }
    void resetEvent() { event.reset(); }
    void setEvent() { event.set(); }

private:
    const int id;
    std::atomic<int32_t> state{Idle};
    int result = 0;
    PA::OperationData data;
    EngineBase* const engine;
    const int kind;
    std::atomic<bool> completing{false};
    PLATFORM::ManualResetEvent event;
};

} // namespace OV::RD3
