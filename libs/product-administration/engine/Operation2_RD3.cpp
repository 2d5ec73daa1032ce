// The handlers of a task-based operation.
#include "product-administration/engine/Operation2_RD3.h"

#include <chrono>
#include <thread>

namespace OV::RD3 {

namespace {
constexpr auto kPollPause = std::chrono::milliseconds(10);
} // namespace

Operation2::Operation2(int kind) : kind(kind) {
    if (!Task::attach()) {
        state.store(Detached);
        errorCode = 1;
    }
}

Operation2::~Operation2() {
    // No handler can be queued any more (each holds the operation), so nothing would end a wait here.
    if (isAttached()) abort(false);
    Task::detach();
}

bool Operation2::postOwned(std::function<void(Operation2&)> handler) {
    std::shared_ptr<Operation2> self = weak_from_this().lock();
    if (!self) return false;
    return post([self = std::move(self), handler = std::move(handler)] { handler(*self); });
}

void Operation2::cancelAndDetach() {
    abort(true);
    Task::detach();
}

int Operation2::abort(bool wait) {
    const int32_t current = state.load();
    if (current == Idle || current == Detached) return 3;
    if (!abortRequested.exchange(true)) {
        reserved.store(false);
        postOwned([](Operation2& operation) { operation.abortHandler(); });
    }
    if (wait)
        while (isRunning())
            std::this_thread::sleep_for(kPollPause);
    return 0;
}

bool Operation2::isRunning() const {
    const int32_t current = state.load();
    return current != Idle && current != Detached;
}

void Operation2::addListener(const void* key, Listener listener) {
    postOwned([key, listener = std::move(listener)](Operation2& operation) {
        operation.listeners.emplace(key, listener);
    });
}

void Operation2::removeListener(const void* key) {
    postOwned([key](Operation2& operation) { operation.listeners.erase(key); });
}

void Operation2::sendMessage(eMessage message, uint32_t value, std::shared_ptr<PA::MessageData> data) {
    postOwned([message, value, data = std::move(data)](Operation2& operation) {
        operation.deliverMessage(message, value, data);
    });
}

void Operation2::deliverMessage(eMessage message, uint32_t value,
                                const std::shared_ptr<PA::MessageData>& data) {
    for (const auto& [key, listener] : listeners)
        listener(message, value, data);
}

void Operation2::postStart() {
    postOwned([](Operation2& operation) { operation.startHandler(); });
}

void Operation2::startHandler() {
    const int32_t current = state.load();
    if (current != Running && current != Detached) {
        state.store(Running);
        sendMessage(stateChanged, Running, nullptr);
    }
    if (isAttached()) onStartImpl();
}

void Operation2::abortHandler() {
    if (isAttached()) onAbortImpl();
}

void Operation2::stop() {
    reserved.store(false);
    const int32_t current = state.load();
    if (current != Stopped && current != Detached) {
        state.store(Stopped);
        sendMessage(stateChanged, Stopped, nullptr);
    }
}

void Operation2::done(uint32_t value, std::shared_ptr<PA::MessageData> data, bool failedRun) {
    sendMessage(failedRun ? failed : succeeded, value, std::move(data));
    const int32_t current = state.load();
    if (current != Idle && current != Detached) {
        state.store(Idle);
        sendMessage(stateChanged, Idle, nullptr);
    }
}

uint64_t Operation2::packedReference() const {
    return (static_cast<uint64_t>(static_cast<uint32_t>(kind)) << 32) | static_cast<uint32_t>(getId());
}

} // namespace OV::RD3
