// The session marker "uret-init"; registry failures count as "not set" and are otherwise ignored.
#include "analytics/SessionMarker_URET.h"

#include "analytics/ClientSettings_URET.h"
#include "gp/RegistryKey_GP.h"

namespace ov::uret {

namespace {

// Detects that the previous run ended without cleanup by keeping a flag in the user's registry for
// as long as a marker object lives. The constructor reads the flag before writing it, because
// writing first would make a normal start look like a crash, and the destructor sets it back to
// false. A function-local static owns the installed marker, so removing or replacing it runs that
// destructor.
const char* const kInitValue = "uret-init";

std::unique_ptr<SessionMarker>& markerHolder() {
    static std::unique_ptr<SessionMarker> holder;
    return holder;
}

} // namespace

SessionMarker::SessionMarker(std::string key) : productKey(std::move(key)) {
    using OV::GP::RegistryKey;
    RegistryKey reader;
    bool running = false;
    if (reader.open(productRegistryPath(productKey), RegistryKey::kRead | RegistryKey::kUserRoot) &&
        reader.readBool(kInitValue, running) && running) {
        // The stored value is already true, so there is nothing to write; the destructor still
        // clears it when this session ends.
        abnormalTermination = true;
        return;
    }
    RegistryKey writer;
    if (writer.open(productRegistryPath(productKey), RegistryKey::kRead | RegistryKey::kReadWrite |
                                                         RegistryKey::kCreate | RegistryKey::kUserRoot))
        writer.writeBool(kInitValue, true);
}

SessionMarker::~SessionMarker() {
    using OV::GP::RegistryKey;
    RegistryKey writer;
    if (writer.open(productRegistryPath(productKey), RegistryKey::kRead | RegistryKey::kReadWrite |
                                                         RegistryKey::kCreate | RegistryKey::kUserRoot))
        writer.writeBool(kInitValue, false);
}

void installSessionMarker(std::unique_ptr<SessionMarker> marker) {
    markerHolder().reset();
    markerHolder() = std::move(marker);
}

void removeSessionMarker() {
    markerHolder().reset();
}

const SessionMarker* installedSessionMarker() {
    return markerHolder().get();
}

} // namespace ov::uret
