// The engine's client set and its registry of thread-based operations: starting them, routing their
// messages to the clients that started them, cancelling them and aborting them all. Clients are added and
// removed on the caller's thread; operation messages arrive on the operations' threads and are routed under
// the operation mutex (taken before the client mutex).
#pragma once

#include "product-administration/client/ClientBase_PA.h"
#include "product-administration/client/Error_PA.h"
#include "product-administration/client/NotificationData_PA.h"
#include "product-administration/client/OperationData_PA.h"
#include "product-administration/engine/Operation_RD3.h"
#include "product-administration/engine/SupportsLogging_RD3.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace OV::RD3 {

class EngineBase : public SupportsLogging {
public:
    virtual int init() { return 0; }
    // Aborts every registered operation and returns once they have all completed; their completions reach
    // no client.
    virtual void deInit();
    // 12 for null or a client already registered.
    virtual PA::eError addClient(PA::ClientBase* client);
    // 12 for null or a client not registered.
    virtual PA::eError removeClient(PA::ClientBase* client);
    // From an operation's thread: hands the message to the client that started the operation; a completion
    // (kind 3) also retires the operation.
    virtual void onOperationMessage(Operation* operation, int32_t messageKind, PA::eError code,
                                    PA::OperationData* data);
    virtual void onOperationCompleted(Operation* operation, PA::eError code, PA::OperationData* data);

    // Every client, in set order, on the calling thread; the data belongs to the caller.
    void notifyClients(uint32_t kind, PA::NotificationData* data);

    // Takes the operation over. 21 when one of its kind is registered (it is deleted unstarted); a failed
    // start's code (the operation is deleted); otherwise 0, or with wait the operation's result.
    int startOperation(PA::ClientBase* client, int& id, Operation* operation, bool wait);
    // The first registered operation of the kind, or null.
    Operation* findOperation(int kind);
    // Kind 0 asks every operation to abort and forgets the last completed one; another kind aborts that
    // operation (12 when it left the registry meanwhile) and with wait returns after it completed.
    PA::eError cancelOperation(int kind, bool wait);

    size_t clientCount();
    size_t operationCount();

protected:
    struct RegisteredOperation {
        PA::ClientBase* client = nullptr;
        // Shared, so that a caller waiting for the operation keeps it alive however it leaves the registry.
        std::shared_ptr<Operation> operation;
    };

    std::set<PA::ClientBase*> clients;
    std::mutex clientMutex;
    std::map<Operation*, RegisteredOperation> operations;
    std::shared_ptr<Operation> lastCompleted;
    // Recursive: a client may start an operation from its completion call, which runs under it.
    std::recursive_mutex operationMutex;

private:
    Operation* findOperationLocked(int kind);
};

} // namespace OV::RD3
