// The analytics client's settings: the registry sub-key of the running application below
// "Software\Orvalis\" in the user hive ("Shared" outside a client session), and the cached transfer
// setting. The key is written only on the main thread when a session starts or ends, before and after the
// threads that read it; the transfer state is atomic, since any thread that tracks reads it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace ov::uret {

enum class TransferState : int32_t {
    Uncached = 0, // not read since the process or the session started or ended
    NotSet = 1,   // neither key holds the value: the user never decided, which refuses the transfer
    Denied = 2,
    Allowed = 3,
};

struct ClientSettings {
    std::string productKey = "Shared";
    std::atomic<TransferState> transferState{TransferState::Uncached};
};

// The process-wide settings.
ClientSettings& clientSettings();

// "Software\Orvalis\" followed by the sub-key.
std::string productRegistryPath(const std::string& productKey);

} // namespace ov::uret
