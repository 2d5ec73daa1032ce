// The communicator's lifecycle, its operation starts and cancellation, resources and the container
// operations. Runs on the thread that drives product administration, except the two message entries, which
// run on engine threads and only queue.
#include "product-administration/client/StaticCommunicator_PA.h"

#include "product-administration/client/OperationManagerMessage_PA.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/resources/ResourceManager_RD3.h"

namespace OV::PA {

using RD3::Engine;

StaticCommunicator::~StaticCommunicator() {
    disconnect();
}

void StaticCommunicator::onOperationMessage(const OperationRef& reference, eError code, OperationData* data) {
    CommunicationLayer::onOperationMessage(reference, code, data);
}

void StaticCommunicator::onOperationManagerMessage(uint64_t reference, RD3::Operation2::eMessage message,
                                                   uint32_t value, std::shared_ptr<MessageData> data) {
    std::optional<ClientMessage> translated =
        translateOperationManagerMessage(reference, message, value, data);
    if (translated)
        CommunicationLayer::onOperationMessage(translated->reference, translated->code, &translated->data);
}

eError StaticCommunicator::connect() {
    connected = true;
    return ErrorNone;
}

eError StaticCommunicator::disconnect() {
    if (!connected) return ErrorNone;
    if (engineInitialized) deinitEngine();
    connected = false;
    return ErrorNone;
}

eError StaticCommunicator::initEngine() {
    if (!connected) return ErrorNotInitialized;
    Engine& engine = Engine::instance();
    if (const int result = engine.init(); result != 0) return static_cast<eError>(result);
    const eError added = engine.addClient(this);
    if (added == ErrorNone) engineInitialized = true;
    return added;
}

eError StaticCommunicator::deinitEngine() {
    if (!connected) return ErrorNotInitialized;
    if (!engineInitialized) return ErrorNone;
    Engine& engine = Engine::instance();
    if (const eError removed = engine.removeClient(this); removed != ErrorNone) return removed;
    engine.deInit();
    // The engine is down: forwarding now would only reach an engine that answers "not initialised".
    engineInitialized = false;
    return ErrorNone;
}

eError StaticCommunicator::checkEngineVersion(const GP::Version& required) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    return Engine::instance().getVersion() < required ? ErrorEngineTooOld : ErrorNone;
}

int32_t StaticCommunicator::getEngineState() {
    if (!engineInitialized) return 0;
    switch (Engine::instance().getState()) {
    case Engine::NotInitialized:
        return 0;
    case Engine::Ready:
        return 1;
    default:
        return 2;
    }
}

eError StaticCommunicator::fillHandle(eError result, const UPID& upid, ProductHandle& product) {
    product = result == ErrorNone ? ProductHandle(this, upid) : ProductHandle();
    return result;
}

eError StaticCommunicator::checkProductLocation(SNPID& snpid, const std::string& path, int32_t& result) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    return static_cast<eError>(Engine::instance().checkProductLocationImpl(snpid, path, result));
}

eError StaticCommunicator::checkProductLocationAlt(UPID& upid, const std::string& path, int32_t& result) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    return static_cast<eError>(Engine::instance().checkProductLocationImpl(upid, path, result));
}

eError StaticCommunicator::readProductInfoFromContainer(const std::filesystem::path& container,
                                                        ProductHandle& product) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    UPID upid{};
    const auto result = static_cast<eError>(Engine::instance().readProductInfoFromContainer(container, upid));
    if (result == ErrorNone) product = ProductHandle(this, upid);
    return result;
}

eError StaticCommunicator::addProducts(const std::filesystem::path& container,
                                       std::vector<ProductHandle>& added) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    std::vector<UPID> upids;
    const auto result = static_cast<eError>(Engine::instance().addProducts(container, upids, true));
    if (result == ErrorNone)
        for (const UPID& upid : upids)
            added.emplace_back(this, upid);
    return result;
}

eError StaticCommunicator::reservedOperation() {
    return engineInitialized ? ErrorNotSupported : ErrorCommunicatorNotInitialized;
}

eError StaticCommunicator::cancelOperation(ClientBase*, uint32_t kind, bool wait) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    return Engine::instance().cancelOperation(static_cast<int>(kind), wait);
}

eError StaticCommunicator::queryResources(const std::string& type, const std::string& location,
                                          const std::string& name, std::string& value, bool withFallbacks) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    Engine& engine = Engine::instance();
    const std::shared_ptr<RD3::ResourceManager> resources = engine.getResourceManager();
    if (!engine.isInitialized() || !resources) return ErrorNotInitialized;
    return static_cast<eError>(resources->queryResources(type, location, name, value, withFallbacks));
}

eError StaticCommunicator::addResourceTypeFromDescriptor(const ResourceTypeDescriptor& descriptor) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    Engine& engine = Engine::instance();
    const std::shared_ptr<RD3::ResourceManager> resources = engine.getResourceManager();
    if (!engine.isInitialized() || !resources) return ErrorNotInitialized;
    return resources->addResourceTypeFromDescriptor(descriptor) == 0 ? ErrorNone : ErrorNotApplicable;
}

eError StaticCommunicator::startCompleteScan(uint32_t& operationId, bool wait) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    int id = 0;
    const auto result = static_cast<eError>(Engine::instance().startCompleteScan(this, id, wait));
    operationId = static_cast<uint32_t>(id);
    return result;
}

eError StaticCommunicator::startLoadProductInfos(uint32_t& operationId, bool wait) {
    return startLoadProductInfosFrom(operationId, std::string(), wait);
}

eError StaticCommunicator::startLoadProductInfosFrom(uint32_t& operationId, const std::string& path,
                                                     bool wait) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    int id = 0;
    const auto result = static_cast<eError>(Engine::instance().startLoadProductInfos(this, id, path, wait));
    operationId = static_cast<uint32_t>(id);
    return result;
}

eError StaticCommunicator::startProductScan(uint32_t& operationId, SNPID& snpid, int32_t resourceScan,
                                            bool wait) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    int id = 0;
    const auto result =
        static_cast<eError>(Engine::instance().startProductScan(this, id, snpid, resourceScan, "", wait));
    operationId = static_cast<uint32_t>(id);
    return result;
}

eError StaticCommunicator::startProductScanAlt(uint32_t& operationId, UPID& upid, int32_t resourceScan,
                                               bool wait) {
    if (!engineInitialized) return ErrorCommunicatorNotInitialized;
    int id = 0;
    const auto result =
        static_cast<eError>(Engine::instance().startProductScan(this, id, upid, resourceScan, "", wait));
    operationId = static_cast<uint32_t>(id);
    return result;
}

void StaticCommunicator::reservedTrailingOperation() {}

} // namespace OV::PA
