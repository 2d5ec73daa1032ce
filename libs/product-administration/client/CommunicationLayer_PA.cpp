// Queueing, dispatch and listener registration of the communicator. Producers (engine threads) append under
// the queue lock; dispatch only try-locks it to swap the whole list, so producers never wait for a client.
#include "product-administration/client/CommunicationLayer_PA.h"

#include "product-administration/client/ProductHandle_PA.h"

namespace OV::PA {

namespace {

// Every live communicator, so that a client going away can be taken out of each. Never freed: clients may be
// destroyed during the process's exit, after function-local statics.
struct LayerRegistry {
    std::mutex mutex;
    std::set<CommunicationLayer*> layers;
};

LayerRegistry& layerRegistry() {
    static auto* registry = new LayerRegistry;
    return *registry;
}

} // namespace

CommunicationLayer::CommunicationLayer() {
    LayerRegistry& registry = layerRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    registry.layers.insert(this);
}

CommunicationLayer::~CommunicationLayer() {
    LayerRegistry& registry = layerRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    registry.layers.erase(this);
}

void CommunicationLayer::onNotification(uint32_t kind, NotificationData* data) {
    std::lock_guard<std::mutex> guard(clientMutex);
    for (ClientBase* client : notificationClients)
        client->onNotification(kind, data);
}

void CommunicationLayer::onOperationMessage(const OperationRef& reference, eError code, OperationData* data) {
    std::lock_guard<std::mutex> guard(queueMutex);
    pending.push_back(
        {reference, code, std::make_shared<OperationData>(data != nullptr ? *data : OperationData())});
}

void CommunicationLayer::dispatchPendingMessages() {
    std::vector<PendingMessage> taken;
    {
        std::unique_lock<std::mutex> lock(queueMutex, std::try_to_lock);
        if (!lock.owns_lock()) return;
        taken.swap(pending);
    }
    for (PendingMessage& message : taken) {
        ClientBase* client = nullptr;
        {
            std::lock_guard<std::mutex> guard(listenerMutex);
            const auto found = listeners.find(message.reference.operationId);
            if (found == listeners.end()) continue;
            client = found->second;
            if (message.reference.messageKind == MessageCompleted) listeners.erase(found);
        }
        if (client != nullptr && client != this)
            client->onOperationMessage(message.reference, message.code, message.data.get());
    }
}

eError CommunicationLayer::startOperationForClient(ClientBase* client, const Starter& starter) {
    uint32_t operationId = 0;
    const eError result = starter(operationId);
    if (result != ErrorNone) return result;
    std::lock_guard<std::mutex> guard(listenerMutex);
    listeners[operationId] = client;
    return ErrorNone;
}

size_t CommunicationLayer::pendingMessageCount() {
    std::lock_guard<std::mutex> guard(queueMutex);
    return pending.size();
}

size_t CommunicationLayer::listenerCount() {
    std::lock_guard<std::mutex> guard(listenerMutex);
    return listeners.size();
}

void CommunicationLayer::forgetClient(ClientBase* client) {
    LayerRegistry& registry = layerRegistry();
    std::lock_guard<std::mutex> registryGuard(registry.mutex);
    for (CommunicationLayer* layer : registry.layers) {
        {
            std::lock_guard<std::mutex> guard(layer->listenerMutex);
            std::erase_if(layer->listeners, [&](const auto& entry) { return entry.second == client; });
        }
        std::lock_guard<std::mutex> guard(layer->clientMutex);
        layer->notificationClients.erase(client);
    }
}

eError LoadStarter::operator()(uint32_t& operationId) const {
    return communicator->startLoadProductInfos(operationId, wait);
}

eError ScanStarter::operator()(uint32_t& operationId) const {
    SNPID number = snpid;
    return communicator->startProductScan(operationId, number, resourceScan, wait);
}

} // namespace OV::PA
