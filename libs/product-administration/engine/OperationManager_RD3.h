// The process-wide manager of task-based operations: starts them for its clients, lets a second client share
// an equivalent running operation, routes their messages to the registered clients and cancels or shuts
// them down. Start, cancel and shutdown run on the caller's thread; routing runs on the scheduler's workers,
// under the manager's mutex, so a client's message callback must not call back into the manager.
#pragma once

#include "product-administration/client/MessageData_PA.h"
#include "product-administration/engine/Operation2_RD3.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace OV::RD3 {

// The recipe of an operation: the manager asks it for a new one.
class OperationDefinition {
public:
    virtual ~OperationDefinition() = default;
    // A new operation (the caller owns it), or null.
    virtual Operation2* create() = 0;
};

class OperationManager {
public:
    // Results of startOperation and cancelOperation.
    enum : int { Ok = 0, InvalidArgument = 2, Refused = 3, NotIdle = 5 };

    class Client {
    public:
        virtual ~Client() = default;
        // reference: task id in the low 32 bits, operation kind in the high 32 bits.
        virtual void onOperationManagerMessage(uint64_t reference, Operation2::eMessage message,
                                               uint32_t value, std::shared_ptr<PA::MessageData> data) = 0;
    };

    static OperationManager& instance();

    // 0 started, or joined an equivalent running operation (its id in id); 2 no client or no operation
    // made; 3 disabled, the client already on the equivalent operation, or the new one detached; 5 the new
    // one is not idle.
    int startOperation(Client* client, OperationDefinition& definition, int& id);
    // 3 disabled or the client not on it; 2 not running; 0 the client left while others stay; otherwise the
    // operation's abort answer.
    int cancelOperation(Client* client, uint32_t id, bool wait);
    // Aborts every running operation, waits until they are idle and forgets them and the clients.
    virtual void shutdown();

    // Sets the enabled flag when clear; false when it was set already.
    bool enable();
    bool isEnabled();
    // False when disabled or when the client is registered already.
    bool registerClient(Client* client);

    // The manager's listener on each operation it started.
    void onOperationMessage(uint64_t reference, Operation2::eMessage message, uint32_t value,
                            std::shared_ptr<PA::MessageData> data);

    bool isRunning(uint32_t id);
    bool hasEnded(uint32_t id);

private:
    OperationManager() = default;
    virtual ~OperationManager();
    OperationManager(const OperationManager&) = delete;
    OperationManager& operator=(const OperationManager&) = delete;

    struct Entry {
        std::shared_ptr<Operation2> operation;
        std::set<Client*> clients;
    };

    bool enabled = false;
    std::map<uint32_t, Entry> running;
    // Ended operations stay alive here until shutdown.
    std::map<uint32_t, Entry> ended;
    std::set<Client*> clients;
    std::mutex mutex;
};

} // namespace OV::RD3
