// Starting, routing, cancelling and shutting down task-based operations.
#include "product-administration/engine/OperationManager_RD3.h"

#include "product-administration/engine/TaskScheduler_RD3.h"

#include <chrono>
#include <thread>
#include <vector>

namespace OV::RD3 {

namespace {
constexpr auto kPollPause = std::chrono::milliseconds(10);
} // namespace

OperationManager& OperationManager::instance() {
    // The scheduler is built first so that it outlives the manager, whose operations unregister from it
    // when they are freed.
    TaskScheduler::instance();
    static OperationManager manager;
    return manager;
}

OperationManager::~OperationManager() {
    OperationManager::shutdown();
}

bool OperationManager::enable() {
    std::lock_guard<std::mutex> guard(mutex);
    if (enabled) return false;
    enabled = true;
    return true;
}

bool OperationManager::isEnabled() {
    std::lock_guard<std::mutex> guard(mutex);
    return enabled;
}

bool OperationManager::registerClient(Client* client) {
    std::lock_guard<std::mutex> guard(mutex);
    if (!enabled || !client) return false;
    return clients.insert(client).second;
}

int OperationManager::startOperation(Client* client, OperationDefinition& definition, int& id) {
    if (!isEnabled()) return Refused;
    if (!client) return InvalidArgument;
    std::shared_ptr<Operation2> operation(definition.create());
    if (!operation) return InvalidArgument;

    std::lock_guard<std::mutex> guard(mutex);
    for (auto& [runningId, entry] : running) {
        if (!entry.operation->isEquivalent(*operation)) continue;
        if (!entry.clients.insert(client).second) return Refused;
        id = static_cast<int>(runningId);
        return Ok;
    }
    const uint64_t reference = operation->packedReference();
    // Registered clients hear of the operation through the routing below.
    if (clients.count(client) == 0)
        operation->addListener(client, [client, reference](Operation2::eMessage message, uint32_t value,
                                                           std::shared_ptr<PA::MessageData> data) {
            client->onOperationManagerMessage(reference, message, value, std::move(data));
        });
    operation->addListener(this, [this, reference](Operation2::eMessage message, uint32_t value,
                                                   std::shared_ptr<PA::MessageData> data) {
        onOperationMessage(reference, message, value, std::move(data));
    });
    if (operation->getState() == Operation2::Detached) return Refused;
    if (operation->getState() != Operation2::Idle) return NotIdle;
    operation->setState(Operation2::Starting);
    // Queued behind the listener additions, so both listeners exist before the first message.
    operation->postStart();
    const auto taskId = static_cast<uint32_t>(operation->getId());
    running.emplace(taskId, Entry{operation, {client}});
    id = static_cast<int>(taskId);
    return Ok;
}

int OperationManager::cancelOperation(Client* client, uint32_t id, bool wait) {
    std::shared_ptr<Operation2> operation;
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!enabled) return Refused;
        const auto found = running.find(id);
        if (found == running.end()) return InvalidArgument;
        Entry& entry = found->second;
        if (entry.clients.count(client) == 0) return Refused;
        if (entry.clients.size() >= 2) {
            entry.clients.erase(client);
            return Ok;
        }
        operation = entry.operation;
    }
    return operation->abort(wait);
}

void OperationManager::onOperationMessage(uint64_t reference, Operation2::eMessage message, uint32_t value,
                                          std::shared_ptr<PA::MessageData> data) {
    std::lock_guard<std::mutex> guard(mutex);
    const auto id = static_cast<uint32_t>(reference & 0xffffffffu);
    const auto found = running.find(id);
    if (found == running.end()) return;
    for (Client* client : clients)
        client->onOperationManagerMessage(reference, message, value, data);
    if (message == Operation2::error || (message == Operation2::stateChanged && value == Operation2::Idle)) {
        Entry& entry = found->second;
        if (entry.operation->isAttached()) entry.operation->removeListener(this);
        ended.emplace(id, entry);
        running.erase(found);
    }
}

void OperationManager::shutdown() {
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (!enabled) return;
        for (auto& [id, entry] : running)
            entry.operation->abort(false);
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(mutex);
            if (running.empty()) break;
        }
        std::this_thread::sleep_for(kPollPause);
    }
    std::map<uint32_t, Entry> retired;
    {
        std::lock_guard<std::mutex> guard(mutex);
        retired.swap(ended);
        clients.clear();
        enabled = false;
    }
    // Detached now, so the scheduler holds no task of theirs; handlers still queued for them keep them
    // alive until they have run.
    for (auto& [id, entry] : retired)
        entry.operation->detach();
}

bool OperationManager::isRunning(uint32_t id) {
    std::lock_guard<std::mutex> guard(mutex);
    return running.count(id) != 0;
}

bool OperationManager::hasEnded(uint32_t id) {
    std::lock_guard<std::mutex> guard(mutex);
    return ended.count(id) != 0;
}

} // namespace OV::RD3
