// The process-wide client settings.
#include "analytics/ClientSettings_URET.h"

namespace ov::uret {

ClientSettings& clientSettings() {
    static ClientSettings settings;
    return settings;
}

std::string productRegistryPath(const std::string& productKey) {
    return "Software\\Orvalis\\" + productKey;
}

} // namespace ov::uret
