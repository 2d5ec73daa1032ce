// Events, the application-start event and the two clock providers.
#include "analytics/Event_URET.h"

#include "analytics/Client_URET.h"
#include "analytics/Names_URET.h"
#include "analytics/SessionMarker_URET.h"

#include <chrono>

namespace ov::uret {

Event::Event(std::string name, bool persistent) : persistent(persistent) {
    PropertyMap map;
    map[kJsonEvent] = std::move(name);
    map[kJsonProperties] = PropertyMap();
    body = std::move(map);
}

PropertyMap& Event::properties() {
    PropertyMap& map = boost::get<PropertyMap>(body);
    auto it = map.find(kJsonProperties);
    if (it == map.end()) throw boost::bad_get();
    return boost::get<PropertyMap>(it->second);
}

PropertyValue& Event::property(const std::string& key) {
    return properties()[key];
}

bool Event::hasProperty(const std::string& key) {
    return properties().count(key) != 0;
}

Event makeApplicationStartEvent() {
    Event event(kEventApplicationStart, true);
    const SessionMarker* marker = installedSessionMarker();
    event.property(kPropAbnormalTermination) =
        int64_t{marker != nullptr && marker->abnormalTermination ? 1 : 0};
    return event;
}

PropertyValue timeProvider(void*) {
    using namespace std::chrono;
    return int64_t{duration_cast<seconds>(system_clock::now().time_since_epoch()).count()};
}

PropertyValue uptimeProvider(void*) {
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    return int64_t{(now - Client::instance().startTime) / 1000000000};
}

} // namespace ov::uret
