// The user's decision whether usage data may leave the machine: "uret-allow-transfer" under the product
// key, else under "Shared", read once and cached in the client settings. Any thread may read it.
#pragma once

#include "analytics/ClientSettings_URET.h"

namespace ov::uret {

// The cached state, read from the registry on first use (never Uncached). Threads that ask during the
// first read wait for it, so none acts on a denial that is still being read.
TransferState readTransferSetting();

// Stores the state in the cache and writes it under the product key (a failed write is ignored).
void storeTransferSetting(bool allowed);

} // namespace ov::uret
