// One analytics event: a body map holding the event name under "event" and the event's own properties
// under "properties", and whether the event survives a failed upload and the end of the process.
// Built on the thread that tracks it, then handed over by value.
#pragma once

#include "analytics/PropertyValue_URET.h"

#include <string>

namespace ov::uret {

struct Event {
    Event(std::string name, bool persistent);

    // The property stored under key, inserted as nothing when missing. Throws boost::bad_get when the body
    // has lost its shape (never for an event built by the constructor).
    PropertyValue& property(const std::string& key);
    bool hasProperty(const std::string& key);

    PropertyValue body;
    bool persistent = false;

private:
    PropertyMap& properties();
};

// The "Application start" event, with "Abnormal termination" 1 when the previous session did not end
// through the client's shutdown.
Event makeApplicationStartEvent();

// Providers; both ignore their context. Whole seconds since 1970-01-01 UTC, and whole seconds since the
// client's start time.
PropertyValue timeProvider(void* context);
PropertyValue uptimeProvider(void* context);

} // namespace ov::uret
