// The tracker: the properties every event receives (fixed super properties and computed providers), the
// queue of events in their JSON form waiting for the worker, and the settings of the data file that keeps
// unsent events from one session to the next. Any thread may track; the worker thread is the queue's only
// consumer. Lock order: the worker's mutex before the tracker's lock; providers run under the lock and must
// not call back into the client.
#pragma once

#include "analytics/Event_URET.h"

#include <cpprest/json.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ov::uret {

struct DataFileSettings {
    std::filesystem::path path;  // empty: no data file
    uint64_t maxSavedEvents = 0; // 0: nothing is saved or restored
    std::string sessionPropertyName;
};

// Told the outcome of the upload of its event: (success, the answer or the error text).
using EventCompletion = std::function<void(bool success, std::string text)>;

struct QueuedEvent {
    web::json::value event; // {"event": name, "properties": {...}}
    bool persistent = false;
    EventCompletion completion;
};

class Tracker {
public:
    Tracker() = default;
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    // A name lives in one of the two stores: storing it in one removes it from the other.
    void setProperty(std::string name, PropertyValue value);
    // The provider must not be empty.
    void addPropertyProvider(std::string name, PropertyProvider provider);

    // Completes the event's properties (its own win, then super properties, then providers called with
    // context), adds "Was cached" 0 and appends it to the queue.
    void enqueue(Event event, void* context, EventCompletion completion);
    // Appends a persistent entry without completion (restored, or put back after a failed upload).
    void requeue(web::json::value eventJson);
    // Empties the queue (no completion is called) and returns its persistent events, at most the newest
    // maxSavedEvents of them, starting at a session boundary (inside the newest session when that alone
    // holds more).
    std::vector<web::json::value> takeSavedEvents();
    // Removes up to count entries from the front of the queue, in queue order.
    std::vector<QueuedEvent> takeBatch(size_t count);
    bool queueEmpty() const;
    size_t queueSize() const;

    // Restores the data file's events at start (the newest maxSavedEvents at most), saves the persistent
    // queue at shutdown; both do nothing without a path or with a limit of 0, and lose the events quietly
    // on any file error.
    void loadSavedEvents();
    void saveQueuedEvents();

    // Written on the main thread before the client starts; read at start and shutdown.
    DataFileSettings dataFile;

private:
    mutable std::mutex lock;
    std::deque<QueuedEvent> queue;
    PropertyMap superProperties;
    std::map<std::string, PropertyProvider> providers;
};

} // namespace ov::uret
