// Event targets that other threads address by a small id. A thread posts (target id, event id); the main
// thread delivers the event id with an empty payload. Posting never locks or allocates, so the audio thread
// may post; a full queue, or a post before Init_UIA, answers false.
//
// Registering and unregistering are allowed on any thread. Delivery holds no lock, so a delivered event may
// register or unregister targets (its own included). Unregistering from another thread waits for a
// delivery of that target in progress; from the main thread it never waits.
#pragma once

#include "framework/EventTarget_UIA.h"

#include <cstdint>

namespace OV::UIA {

// Events the queue holds before posts are refused.
inline constexpr uint32_t asyncEventQueueCapacity = 16384;

// Ids start at 1 and are never reused; 0 when there is no registry.
uint32_t registerAsyncEventTarget(EventTarget* target);
// Nothing when there is no registry or the id is not registered.
void unregisterAsyncEventTarget(uint32_t id);

// Any thread; true when the event was queued.
bool postAsyncEvent(uint32_t targetId, uint32_t eventId);
// Mode 1 on the main thread delivers at once and answers 1 when a target took it (0 when none is
// registered under the id); every other call posts and answers 1 when queued.
int32_t sendAsyncEvent(uint32_t targetId, uint32_t eventId, int32_t mode);
// Main thread: delivers one event; false (with a trace line) when no target has that id.
bool dispatchAsyncEvent(uint32_t eventId, uint32_t targetId);

// Makes a new registry and queue (replacing a previous one); unless registryOnly, also the wake-up that
// drains the queue from the Qt loop of the calling thread, which becomes the main thread. False when the
// wake-up cannot be made or there is no Qt application object.
bool createAsyncEventWindow(bool registryOnly);
// Drops the registrations without telling the targets, then the queue and its wake-up.
void destroyAsyncEventWindow();

namespace DETAIL {
// Delivers what the queue holds, at most `limit` events (the wake-up calls this); the number delivered
// or dropped.
uint32_t drainAsyncEvents(uint32_t limit);
} // namespace DETAIL

// The base of an event target that other threads post to. Its id is registered at construction and
// unregistered at destruction. A class whose onEvent uses its own members should call
// unregisterAsyncEventTarget(asyncId()) first in its own destructor, so that a delivery in progress on
// the main thread ends before those members go.
template <class Base = EventTarget> class AsyncEventTarget : public Base {
public:
    template <class... Args> explicit AsyncEventTarget(Args&&... args) : Base(static_cast<Args&&>(args)...) {
        asyncId_ = registerAsyncEventTarget(this);
    }
    ~AsyncEventTarget() override { unregisterAsyncEventTarget(asyncId_); }
    AsyncEventTarget(const AsyncEventTarget&) = delete;
    AsyncEventTarget& operator=(const AsyncEventTarget&) = delete;

    uint32_t asyncId() const { return asyncId_; }

private:
    uint32_t asyncId_ = 0;
};

} // namespace OV::UIA
