// Clients and thread-based operations of the engine.
#include "product-administration/engine/EngineBase_RD3.h"

#include "product-administration/client/OperationRef_PA.h"

#include <exception>
#include <vector>

namespace OV::RD3 {

namespace {

// An operation is freed only after its completion event is set: its thread is inside complete until then,
// even when the engine has already retired it.
std::shared_ptr<Operation> own(Operation* operation) {
    return std::shared_ptr<Operation>(operation, [](Operation* owned) {
        if (owned->getState() != Operation::Idle) owned->wait();
        delete owned;
    });
}

} // namespace

PA::eError EngineBase::addClient(PA::ClientBase* client) {
    std::lock_guard<std::mutex> guard(clientMutex);
    if (!client || !clients.insert(client).second) return PA::ErrorNotApplicable;
    return PA::ErrorNone;
}

PA::eError EngineBase::removeClient(PA::ClientBase* client) {
    std::lock_guard<std::mutex> guard(clientMutex);
    if (!client || clients.erase(client) == 0) return PA::ErrorNotApplicable;
    return PA::ErrorNone;
}

void EngineBase::notifyClients(uint32_t kind, PA::NotificationData* data) {
    std::lock_guard<std::mutex> guard(clientMutex);
    for (PA::ClientBase* client : clients)
        client->onNotification(kind, data);
}

size_t EngineBase::clientCount() {
    std::lock_guard<std::mutex> guard(clientMutex);
    return clients.size();
}

size_t EngineBase::operationCount() {
    std::lock_guard<std::recursive_mutex> guard(operationMutex);
    return operations.size();
}

void EngineBase::onOperationCompleted(Operation*, PA::eError, PA::OperationData*) {}

void EngineBase::onOperationMessage(Operation* operation, int32_t messageKind, PA::eError code,
                                    PA::OperationData* data) {
    // Declared before the lock, so the previous completed operation is freed after it is released.
    std::shared_ptr<Operation> previous;
    std::lock_guard<std::recursive_mutex> guard(operationMutex);
    const auto found = operations.find(operation);
    if (found == operations.end()) return;
    const PA::OperationRef reference{static_cast<uint32_t>(operation->getId()), operation->getKind(),
                                     messageKind};
    if (found->second.client) found->second.client->onOperationMessage(reference, code, data);
    if (messageKind != PA::MessageCompleted) return;
    onOperationCompleted(operation, code, data);
    previous = std::move(lastCompleted);
    lastCompleted = found->second.operation;
    operations.erase(found);
}

Operation* EngineBase::findOperationLocked(int kind) {
    for (const auto& [operation, registered] : operations)
        if (operation->getKind() == kind) return operation;
    return nullptr;
}

Operation* EngineBase::findOperation(int kind) {
    std::lock_guard<std::recursive_mutex> guard(operationMutex);
    return findOperationLocked(kind);
}

int EngineBase::startOperation(PA::ClientBase* client, int& id, Operation* operation, bool wait) {
    std::shared_ptr<Operation> held;
    {
        std::lock_guard<std::recursive_mutex> guard(operationMutex);
        if (findOperationLocked(operation->getKind())) {
            delete operation;
            return PA::ErrorAlreadyRunning;
        }
        // Registered before it starts: a fast operation may complete before startImpl returns, and its
        // completion must find its client.
        held = own(operation);
        operations.emplace(operation, RegisteredOperation{client, held});
    }
    auto unregister = [&] {
        std::lock_guard<std::recursive_mutex> guard(operationMutex);
        operations.erase(operation);
    };
    operation->resetEvent();
    operation->setState(Operation::Running);
    int code = 0;
    try {
        code = operation->startImpl();
    } catch (...) {
        unregister();
        operation->setState(Operation::Completed);
        operation->setEvent();
        throw;
    }
    if (code != 0) {
        unregister();
        operation->setState(Operation::Completed);
        operation->setEvent();
        return code;
    }
    id = operation->getId();
    if (!wait) return 0;
    held->wait();
    return held->getResult();
}

PA::eError EngineBase::cancelOperation(int kind, bool wait) {
    if (kind == 0) {
        std::shared_ptr<Operation> forgotten;
        {
            std::lock_guard<std::recursive_mutex> guard(operationMutex);
            for (const auto& [operation, registered] : operations)
                operation->abort();
            forgotten = std::move(lastCompleted);
        }
        return PA::ErrorNone;
    }
    Operation* operation = findOperation(kind);
    if (!operation) return PA::ErrorNone;
    std::shared_ptr<Operation> held;
    {
        std::lock_guard<std::recursive_mutex> guard(operationMutex);
        const auto found = operations.find(operation);
        if (found == operations.end()) return PA::ErrorNotApplicable;
        held = found->second.operation;
        held->abort();
    }
    if (wait) held->wait();
    return PA::ErrorNone;
}

void EngineBase::deInit() {
    std::vector<std::shared_ptr<Operation>> aborted;
    std::shared_ptr<Operation> forgotten;
    {
        std::lock_guard<std::recursive_mutex> guard(operationMutex);
        while (!operations.empty()) {
            const auto first = operations.begin();
            first->first->abort();
            aborted.push_back(first->second.operation);
            operations.erase(first);
        }
    }
    for (const auto& operation : aborted)
        operation->wait();
    aborted.clear();
    {
        std::lock_guard<std::recursive_mutex> guard(operationMutex);
        forgotten = std::move(lastCompleted);
    }
}

} // namespace OV::RD3
