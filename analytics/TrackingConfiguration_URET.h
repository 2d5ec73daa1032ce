// The tracking configuration: where the worker posts its events and with which project token. The record is
// downloaded as "tracking.cfg" from the configuration server, kept in the registry value
// "uret-configuration" under the client's product key (highest version wins), and rebuilt from there by
// every reader; it has no lock of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <string>

namespace ov::uret {

struct TrackingConfiguration {
    std::string serviceUrl;   // used exactly as stored
    std::string projectToken; // 32 lower-case hexadecimal characters
    uint32_t version = 0;
};

// Build settings.
extern const std::string releaseProjectToken;
extern const std::string testProjectToken;
// "nothing", the release project token, version 0. "nothing" names no server, so posting to it fails.
const TrackingConfiguration& defaultTrackingConfiguration();
// Set to the test project token by a client started in the beta or test mode, before the first download.
extern std::optional<std::string> projectTokenOverride;

// The configuration in effect: the defaults, then the stored configuration, then the token override.
TrackingConfiguration currentConfiguration();
// Reads "uret-configuration" into the record and sets the release project token; false when not stored.
bool loadStoredConfiguration(TrackingConfiguration& configuration);
// The version in decimal, one blank and the service URL.
std::string formatStoredConfiguration(const TrackingConfiguration& configuration);
// Stores the record unless the stored configuration has a higher version; failures are ignored.
void storeConfiguration(const TrackingConfiguration& configuration);
// Reads tracking.cfg text (keys TrackingServiceURL and Version) into the record; false, record unchanged,
// when the file is rejected.
bool parseTrackingConfiguration(std::istream& input, TrackingConfiguration& configuration);

// The URL of the configuration file: the configuration server of the build, or $OV_URET_CONFIG_URL when
// set, followed by "/tracking.cfg".
std::string configurationUrl();
// Starts the download and returns at once; done gets the outcome on a task-pool thread (never when the
// request is cancelled).
void downloadConfiguration(std::function<void(bool)> done);
// The download's completion: a 2xx body that parses is stored; done gets whether that happened.
void handleConfigurationDownload(const std::function<void(bool)>& done, bool success,
                                 const std::string& body);

} // namespace ov::uret
