// The transfer setting in the registry store.
#include "analytics/TransferSetting_URET.h"

#include "analytics/Names_URET.h"
#include "gp/RegistryKey_GP.h"

#include <mutex>

namespace ov::uret {

namespace {

// Answers from a cached state whether usage data may be sent, and goes to the registry only while
// that state is Uncached. The first read and a store change the cache under one mutex, so a slow
// first read cannot overwrite a decision stored meanwhile.
const char* const kAllowTransferValue = "uret-allow-transfer";

bool readAt(const std::string& productKey, bool& allowed) {
    OV::GP::RegistryKey key;
    return key.open(productRegistryPath(productKey),
                    OV::GP::RegistryKey::kRead | OV::GP::RegistryKey::kUserRoot) &&
           key.readBool(kAllowTransferValue, allowed);
}

std::mutex& firstReadMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace

TransferState readTransferSetting() {
    ClientSettings& settings = clientSettings();
    TransferState state = settings.transferState.load();
    if (state != TransferState::Uncached) return state;
    std::lock_guard<std::mutex> guard(firstReadMutex());
    // Checked again because another thread may have finished the read, or stored a decision, while
    // this one waited for the mutex.
    state = settings.transferState.load();
    if (state != TransferState::Uncached) return state;
    bool allowed = false;
    // readAt reports whether a value was found, not what it says. A false under the product key
    // therefore ends the search as Denied, even if the shared key holds true.
    if (readAt(settings.productKey, allowed) || readAt(kSharedKey, allowed))
        state = allowed ? TransferState::Allowed : TransferState::Denied;
    else
        state = TransferState::NotSet;
    settings.transferState.store(state);
    return state;
}

void storeTransferSetting(bool allowed) {
    ClientSettings& settings = clientSettings();
    {
        std::lock_guard<std::mutex> guard(firstReadMutex());
        settings.transferState.store(allowed ? TransferState::Allowed : TransferState::Denied);
    }
    // The cache already holds the decision, so readers in this process see it whether or not the
    // write succeeds.
    OV::GP::RegistryKey key;
    if (key.open(productRegistryPath(settings.productKey),
                 OV::GP::RegistryKey::kRead | OV::GP::RegistryKey::kReadWrite | OV::GP::RegistryKey::kCreate |
                     OV::GP::RegistryKey::kUserRoot))
        key.writeBool(kAllowTransferValue, allowed);
}

} // namespace ov::uret
