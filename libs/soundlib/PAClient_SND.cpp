// The product-scan client: the load, then the scan, then the wait is over. A failed start or an operation
// that reports an error ends the wait too, so that waiting instruments start their content without other
// products rather than never.
#include "soundlib/PAClient_SND.h"

#include "product-administration/client/ProductAdmin_PA.h"

namespace OV::SND {

namespace {
bool productScanDone = false;
} // namespace

PAClient& PAClient::instance() {
    // A function-local static: made thread-safely on first use, destroyed at process exit.
    static PAClient client;
    return client;
}

bool PAClient::isProductScanDone() {
    return productScanDone;
}

PAClient::~PAClient() {
    OV::PA::productAdminCancelOperation(this, 0, true);
    waiters.clear();
}

void PAClient::onNotification(uint32_t, OV::PA::NotificationData*) {}

void PAClient::finish() {
    productScanDone = true;
    state = Done;
}

void PAClient::onOperationMessage(const OV::PA::OperationRef& reference, OV::PA::eError code,
                                  OV::PA::OperationData*) {
    if (state == Done) return;
    const int32_t kind = reference.operationKind;
    if (kind != OV::PA::OperationLoadProductInfos && kind != OV::PA::OperationProductScan) return;
    if (code != OV::PA::ErrorNone) {
        finish();
        return;
    }
    if (reference.messageKind != OV::PA::MessageCompleted) return;
    if (kind == OV::PA::OperationLoadProductInfos) {
        if (OV::PA::productAdminStartProductScan(this, nullptr, 0, false) != OV::PA::ErrorNone) finish();
        return;
    }
    finish();
}

void PAClient::startLoad() {
    if (productScanDone || state == Loading) return;
    state = Loading;
    if (OV::PA::productAdminStartLoadProductInfos(this, false) != OV::PA::ErrorNone) finish();
}

void PAClient::addWaiter(Instrument* instrument, std::function<void()> callback) {
    waiters[instrument] = std::move(callback);
}

void PAClient::removeWaiter(Instrument* instrument) {
    waiters.erase(instrument);
}

bool PAClient::runWaiter(Instrument* instrument) {
    if (state != Done) return false;
    const auto it = waiters.find(instrument);
    if (it == waiters.end()) return false;
    // Taken out first: the callback may show a message box, whose loop may tick this instrument again.
    std::function<void()> callback = std::move(it->second);
    waiters.erase(it);
    if (callback) callback();
    return true;
}

void PAClient::restart() {
    OV::PA::productAdminCancelOperation(this, 0, true);
    waiters.clear();
    state = Idle;
    productScanDone = false;
}

} // namespace OV::SND
