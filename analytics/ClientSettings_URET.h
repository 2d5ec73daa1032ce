// The analytics client's settings: the registry sub-key of the running application below
// "Software\Orvalis\" in the user hive ("Shared" outside a client session). Written only on the main thread
// when a session starts or ends, before and after the threads that read it.
#pragma once

#include <string>

namespace ov::uret {

struct ClientSettings {
    std::string productKey = "Shared";
};

// The process-wide settings.
ClientSettings& clientSettings();

// "Software\Orvalis\" followed by the sub-key.
std::string productRegistryPath(const std::string& productKey);

} // namespace ov::uret
