// The communicator's product queries. Until this communicator has initialised the engine, every query
// answers 4 and leaves its out values alone; the engine behind them is not part of this build yet, so no
// communicator gets that far.
#include "product-administration/client/StaticCommunicator_PA.h"

namespace OV::PA {

StaticCommunicator::~StaticCommunicator() = default;

eError StaticCommunicator::productGetProductName(const UPID&, std::string&) {
    return ErrorCommunicatorNotInitialized;
}

eError StaticCommunicator::productGetSNPID(const UPID&, SNPID&) {
    return ErrorCommunicatorNotInitialized;
}

eError StaticCommunicator::productHasNativeContent(const UPID&, uint32_t, const GP::Version&, bool&) {
    return ErrorCommunicatorNotInitialized;
}

eError StaticCommunicator::productGetInstallDir(const UPID&, uint32_t, std::filesystem::path&) {
    return ErrorCommunicatorNotInitialized;
}

eError StaticCommunicator::productGetContentDir(const UPID&, std::filesystem::path&) {
    return ErrorCommunicatorNotInitialized;
}

eError StaticCommunicator::productGetProductSpecificStringValue(const UPID&, const std::string&,
                                                                std::string&) {
    return ErrorCommunicatorNotInitialized;
}

eError StaticCommunicator::productGetNotInstalledBundleParentSNPID(const UPID&, SNPID&) {
    return ErrorCommunicatorNotInitialized;
}

eError StaticCommunicator::productGetBundleParentID(const UPID&, SNPID&) {
    return ErrorCommunicatorNotInitialized;
}

} // namespace OV::PA
