// Product-handle queries: a null check, then the communicator.
#include "product-administration/client/ProductHandle_PA.h"

#include "product-administration/client/ProductAdmin_PA.h"
#include "product-administration/client/StaticCommunicator_PA.h"

namespace OV::PA {

bool ProductHandle::isValid() const {
    return communicator != nullptr && !upid.is_nil();
}

eError ProductHandle::getProductName(std::string& name) const {
    return communicator ? communicator->productGetProductName(upid, name) : ErrorNoCommunicator;
}

eError ProductHandle::getSNPID(SNPID& snpid) const {
    return communicator ? communicator->productGetSNPID(upid, snpid) : ErrorNoCommunicator;
}

eError ProductHandle::hasNativeContent(uint32_t application, const GP::Version& applicationVersion,
                                       bool& hasContent) const {
    return communicator
               ? communicator->productHasNativeContent(upid, application, applicationVersion, hasContent)
               : ErrorNoCommunicator;
}

eError ProductHandle::getInstallDir(uint32_t target, std::filesystem::path& folder) const {
    return communicator ? communicator->productGetInstallDir(upid, target, folder) : ErrorNoCommunicator;
}

eError ProductHandle::getContentDir(std::filesystem::path& folder) const {
    return communicator ? communicator->productGetContentDir(upid, folder) : ErrorNoCommunicator;
}

eError ProductHandle::getProductSpecificStringValue(const std::string& key, std::string& value) const {
    return communicator ? communicator->productGetProductSpecificStringValue(upid, key, value)
                        : ErrorNoCommunicator;
}

eError ProductHandle::getNotInstalledBundleParentSNPID(SNPID& parent) const {
    return communicator ? communicator->productGetNotInstalledBundleParentSNPID(upid, parent)
                        : ErrorNoCommunicator;
}

eError ProductHandle::getBundleParent(ProductHandle& parent) const {
    if (!communicator) return ErrorNoCommunicator;
    SNPID parentNumber;
    if (const eError result = communicator->productGetBundleParentID(upid, parentNumber); result != ErrorNone)
        return result;
    return productAdminGetProductBySNPID(parentNumber, parent, true);
}

} // namespace OV::PA
