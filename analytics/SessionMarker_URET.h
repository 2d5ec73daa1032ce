// The session marker: the registry value "uret-init" under the application's key is 1 while a session runs
// and 0 after a clean shutdown, so the next start can tell that the previous run ended abnormally.
// Made and removed on the main thread.
#pragma once

#include <memory>
#include <string>

namespace ov::uret {

class SessionMarker {
public:
    // Reads the previous session's marker; when it was not set, sets it for this session.
    explicit SessionMarker(std::string productKey);
    // Clears the marker: this session ended cleanly.
    ~SessionMarker();
    SessionMarker(const SessionMarker&) = delete;
    SessionMarker& operator=(const SessionMarker&) = delete;

    const std::string productKey;
    bool abnormalTermination = false;
};

// The process's marker; installing one destroys the one installed before.
void installSessionMarker(std::unique_ptr<SessionMarker> marker);
void removeSessionMarker();
// Null until a marker is installed.
const SessionMarker* installedSessionMarker();

} // namespace ov::uret
