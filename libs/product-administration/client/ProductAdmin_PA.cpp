// The facade's process-wide communicator and flag, and its functions.
#include "product-administration/client/ProductAdmin_PA.h"

#include "product-administration/client/StaticCommunicator_PA.h"
#include "product-administration/engine/Engine_RD3.h"

namespace OV::PA {

namespace {

StaticCommunicator* globalCommunicator = nullptr;
bool initializedFlag = false;

} // namespace

eError productAdminInit(StaticCommunicator* communicator, const ProductInfoFilter* filter) {
    if (initializedFlag) return ErrorNone;
    RD3::Engine::instance().setInitContext(reinterpret_cast<uintptr_t>(filter));
    // One left by an earlier failed call is used again; the argument is then ignored.
    if (globalCommunicator == nullptr)
        globalCommunicator = communicator != nullptr ? communicator : new StaticCommunicator;
    if (const eError connected = globalCommunicator->connect(); connected != ErrorNone) return connected;
    if (const eError started = globalCommunicator->initEngine(); started != ErrorNone) return started;
    if (globalCommunicator->checkEngineVersion(GP::Version::fromInteger(requiredEngineVersion)) != ErrorNone)
        return ErrorEngineTooOld;
    initializedFlag = true;
    return ErrorNone;
}

eError productAdminShutdown() {
    if (!initializedFlag) return ErrorNone;
    if (const eError disconnected = globalCommunicator->disconnect(); disconnected != ErrorNone)
        return disconnected;
    delete globalCommunicator;
    globalCommunicator = nullptr;
    initializedFlag = false;
    return ErrorNone;
}

bool productAdminIsInitialized() {
    return initializedFlag;
}

eError productAdminGetProductBySNPID(SNPID snpid, ProductHandle& product, bool installed) {
    if (!initializedFlag) return ErrorNotInitialized;
    return globalCommunicator->getInstalledOrDetectedProduct(snpid, product, installed);
}

eError productAdminGetRelevantProducts(uint32_t application, const GP::Version& applicationVersion,
                                       std::vector<ProductHandle>& products, bool withSuperseded) {
    if (!initializedFlag) return ErrorNotInitialized;
    return globalCommunicator->getRelevantProducts(application, applicationVersion, products, withSuperseded);
}

eError productAdminCancelOperation(ClientBase* client, uint32_t kind, bool wait) {
    if (!initializedFlag) return ErrorNotInitialized;
    return globalCommunicator->cancelOperation(client, kind, wait);
}

eError productAdminStartLoadProductInfos(ClientBase* client, bool wait) {
    if (!initializedFlag) return ErrorNotInitialized;
    return globalCommunicator->startOperationForClient(client, LoadStarter{globalCommunicator, wait});
}

eError productAdminStartProductScan(ClientBase* client, const SNPID* snpid, int32_t resourceScan, bool wait) {
    if (!initializedFlag) return ErrorNotInitialized;
    return globalCommunicator->startOperationForClient(
        client, ScanStarter{globalCommunicator, snpid != nullptr ? *snpid : SNPID(), resourceScan, wait});
}

void productAdminDispatchMessages() {
    if (globalCommunicator != nullptr) globalCommunicator->dispatchPendingMessages();
}

} // namespace OV::PA
