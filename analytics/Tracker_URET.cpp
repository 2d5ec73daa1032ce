// The tracker's stores, its queue, and the restore and save of the data file.
#include "analytics/Tracker_URET.h"

#include "analytics/EventJson_URET.h"
#include "analytics/JsonFile_URET.h"
#include "analytics/Names_URET.h"

namespace ov::uret {

void Tracker::setProperty(std::string name, PropertyValue value) {
    std::lock_guard<std::mutex> guard(lock);
    providers.erase(name);
    superProperties[std::move(name)] = std::move(value);
}

void Tracker::addPropertyProvider(std::string name, PropertyProvider provider) {
    std::lock_guard<std::mutex> guard(lock);
    superProperties.erase(name);
    providers[std::move(name)] = std::move(provider);
}

void Tracker::enqueue(Event event, void* context, EventCompletion completion) {
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [name, value] : superProperties)
        if (!event.hasProperty(name)) event.property(name) = value;
    for (const auto& [name, provider] : providers)
        if (!event.hasProperty(name)) event.property(name) = provider(context);
    web::json::value json = toJson(event.body);
    setEventJsonProperty(json, kPropWasCached, uint64_t{0});
    queue.push_back(QueuedEvent{std::move(json), event.persistent, std::move(completion)});
}

void Tracker::requeue(web::json::value eventJson) {
    std::lock_guard<std::mutex> guard(lock);
    queue.push_back(QueuedEvent{std::move(eventJson), true, {}});
}

std::vector<web::json::value> Tracker::takeSavedEvents() {
    std::vector<web::json::value> saved;
    {
        std::deque<QueuedEvent> taken;
        {
            std::lock_guard<std::mutex> guard(lock);
            taken.swap(queue);
        }
        for (QueuedEvent& entry : taken)
            if (entry.persistent) saved.push_back(std::move(entry.event));
    }
    const size_t n = saved.size();
    const uint64_t m = dataFile.maxSavedEvents;
    if (n <= m) return saved;
    const size_t newest = n - static_cast<size_t>(m);
    size_t cut = newest;
    // A session that straddles the cut is dropped whole, so the saved events begin at a session's start;
    // when that would leave nothing (the newest session alone holds more than are kept) its newest events
    // are kept.
    const int32_t session = eventJsonIntProperty(saved[cut - 1], dataFile.sessionPropertyName);
    if (session != 0)
        while (cut < n && eventJsonIntProperty(saved[cut], dataFile.sessionPropertyName) == session)
            ++cut;
    if (cut == n) cut = newest;
    saved.erase(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut));
    return saved;
}

std::vector<QueuedEvent> Tracker::takeBatch(size_t count) {
    std::lock_guard<std::mutex> guard(lock);
    const size_t taken = std::min(count, queue.size());
    std::vector<QueuedEvent> batch(
        std::make_move_iterator(queue.begin()),
        std::make_move_iterator(queue.begin() + static_cast<std::ptrdiff_t>(taken)));
    queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(taken));
    return batch;
}

bool Tracker::queueEmpty() const {
    std::lock_guard<std::mutex> guard(lock);
    return queue.empty();
}

size_t Tracker::queueSize() const {
    std::lock_guard<std::mutex> guard(lock);
    return queue.size();
}

void Tracker::loadSavedEvents() {
    if (dataFile.path.empty() || dataFile.maxSavedEvents == 0) return;
    try {
        web::json::value document = readJsonFile(dataFile.path);
        if (!document.is_array()) return;
        // No more than are kept are taken back, the newest of them: a file written by anything else cannot
        // fill the queue.
        web::json::array& elements = document.as_array();
        const size_t count = elements.size();
        const size_t first =
            count > dataFile.maxSavedEvents ? count - static_cast<size_t>(dataFile.maxSavedEvents) : 0;
        for (size_t i = first; i < count; ++i) {
            web::json::value& element = elements.at(i);
            if (!isEventJson(element)) continue;
            setEventJsonProperty(element, kPropWasCached, uint64_t{1});
            requeue(std::move(element));
        }
    } catch (const std::exception&) {
        // A missing or broken data file only loses the previous session's unsent events.
    }
}

void Tracker::saveQueuedEvents() {
    if (dataFile.path.empty() || dataFile.maxSavedEvents == 0) return;
    try {
        std::vector<web::json::value> saved = takeSavedEvents();
        writeJsonFile(dataFile.path, web::json::value::array(std::move(saved)));
    } catch (const std::exception&) {
        // A data file that cannot be written loses this session's unsent events, as its absence would.
    }
}

} // namespace ov::uret
