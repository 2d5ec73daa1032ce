// The tracking configuration: defaults, the stored copy under the version rule, the configuration file's
// parser and its download.
#include "analytics/TrackingConfiguration_URET.h"

#include "analytics/BuildSettings_URET.h"
#include "analytics/ClientSettings_URET.h"
#include "analytics/Client_URET.h"
#include "gp/RegistryKey_GP.h"

#include <boost/program_options.hpp>

#include <cstdlib>
#include <sstream>

namespace ov::uret {

namespace {

// Combines built-in defaults, a registry value and a downloaded file into the address, token and
// version that uploads use. A download is parsed into a fresh record and stored unless the
// registry holds a higher version. Readers do not get that record handed to them:
// currentConfiguration rebuilds one from the defaults, the stored text and the token override, so
// a new address takes effect at the next rebuild. The stored text holds no token, which is why
// loading fills in the release token.
const char* const kConfigurationValue = "uret-configuration";

bool readStoredText(std::string& text) {
    OV::GP::RegistryKey key;
    if (!key.open(productRegistryPath(clientSettings().productKey),
                  OV::GP::RegistryKey::kRead | OV::GP::RegistryKey::kUserRoot))
        return false;
    return key.readStringByName(kConfigurationValue, text);
}

} // namespace

const std::string releaseProjectToken = build::kReleaseProjectToken;
const std::string testProjectToken = build::kTestProjectToken;
std::optional<std::string> projectTokenOverride;

const TrackingConfiguration& defaultTrackingConfiguration() {
    static const TrackingConfiguration defaults{"nothing", build::kReleaseProjectToken, 0};
    return defaults;
}

TrackingConfiguration currentConfiguration() {
    TrackingConfiguration configuration = defaultTrackingConfiguration();
    loadStoredConfiguration(configuration);
    // Has to come last, because loading a stored configuration resets the token to the release
    // one.
    if (projectTokenOverride) configuration.projectToken = *projectTokenOverride;
    return configuration;
}

bool loadStoredConfiguration(TrackingConfiguration& configuration) {
    std::string text;
    if (!readStoredText(text)) return false;
    std::istringstream input(text);
    // A new stream takes the global locale, whose digit grouping could change how the number is
    // read.
    input.imbue(std::locale::classic());
    uint32_t version = 0;
    // A text that does not start with a number leaves the version 0 and the URL as it was.
    if (input >> version) {
        std::string url;
        // Extraction stops at white space, so "7 nothing" gives version 7 and the URL "nothing",
        // while "7" alone gives version 7 and keeps the URL the caller passed in.
        if (input >> url) configuration.serviceUrl = std::move(url);
    }
    configuration.version = version;
    configuration.projectToken = releaseProjectToken;
    return true;
}

std::string formatStoredConfiguration(const TrackingConfiguration& configuration) {
    return std::to_string(configuration.version) + " " + configuration.serviceUrl;
}

void storeConfiguration(const TrackingConfiguration& configuration) {
    TrackingConfiguration stored;
    // An equal version is written again, so a changed URL under the same number is accepted: with
    // version 5 stored, 5 replaces it and 4 is dropped. When nothing is stored, the record is
    // written whatever its version.
    if (loadStoredConfiguration(stored) && configuration.version < stored.version) return;
    OV::GP::RegistryKey key;
    if (key.open(productRegistryPath(clientSettings().productKey),
                 OV::GP::RegistryKey::kRead | OV::GP::RegistryKey::kReadWrite | OV::GP::RegistryKey::kCreate |
                     OV::GP::RegistryKey::kUserRoot))
        key.writeStringByName(kConfigurationValue, formatStoredConfiguration(configuration));
}

bool parseTrackingConfiguration(std::istream& input, TrackingConfiguration& configuration) {
    namespace po = boost::program_options;
    po::options_description options("Allowed options");
    options.add_options()("TrackingServiceURL", po::value<std::string>())("Version", po::value<uint32_t>());
    try {
        // The last argument disallows unregistered options, so a key other than the two above
        // throws and the file is rejected.
        const po::parsed_options parsed = po::parse_config_file(input, options, false);
        // The number conversion takes "-1" as 4294967295, which would outrank every later configuration.
        for (const po::option& option : parsed.options)
            if (option.string_key == "Version" && !option.value.empty() && !option.value.front().empty() &&
                option.value.front().front() == '-')
                return false;
        po::variables_map map;
        // Values are converted here, so a version that is not a number throws before the record is
        // touched. That is what leaves the record unchanged on rejection.
        po::store(parsed, map);
        po::notify(map);
        // A key missing from the file leaves its field as the caller passed it in.
        if (map.count("TrackingServiceURL") != 0)
            configuration.serviceUrl = map["TrackingServiceURL"].as<std::string>();
        if (map.count("Version") != 0) configuration.version = map["Version"].as<uint32_t>();
        return true;
    } catch (const po::error&) {
        return false;
    }
}

std::string configurationUrl() {
    std::string server = build::kConfigurationServer;
    // A variable that is set but empty counts as unset.
    if (const char* override = std::getenv("OV_URET_CONFIG_URL"); override != nullptr && *override != '\0')
        server = override;
    // Trailing slashes are removed so that the joined path has exactly one: "host/cfg//" becomes
    // "host/cfg/tracking.cfg".
    while (!server.empty() && server.back() == '/')
        server.pop_back();
    return server + "/tracking.cfg";
}

void downloadConfiguration(std::function<void(bool)> done) {
    Client::instance().httpGet(configurationUrl(), [done = std::move(done)](bool success, std::string body) {
        handleConfigurationDownload(done, success, body);
    });
}

void handleConfigurationDownload(const std::function<void(bool)>& done, bool success,
                                 const std::string& body) {
    if (success) {
        std::istringstream input(body);
        TrackingConfiguration configuration;
        // A 2xx answer that is no configuration file (an error page of a proxy, say) is a failed download:
        // storing it as an empty version-0 record would end the worker's downloads for good.
        success = parseTrackingConfiguration(input, configuration);
        // From here success means that the body was also parsed. A record that storeConfiguration
        // drops for its lower version still reports true, since the configuration already stored
        // is the newer one.
        if (success) {
            configuration.projectToken = releaseProjectToken;
            storeConfiguration(configuration);
        }
    }
    if (done) done(success);
}

} // namespace ov::uret
