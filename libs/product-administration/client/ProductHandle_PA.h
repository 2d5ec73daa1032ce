// A product as the application keeps it: the communicator that answers questions about it and its UPID.
// Copied freely; valid only while the communicator lives. Queries run on the caller's thread.
#pragma once

#include "product-administration/client/Error_PA.h"
#include "product-administration/client/SNPID_PA.h"
#include "product-administration/client/UPID_RD3.h"

#include "gp/Version_GP.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace OV::PA {

class StaticCommunicator;

class ProductHandle {
public:
    ProductHandle() = default;
    ProductHandle(StaticCommunicator* communicator, const UPID& upid)
        : communicator(communicator), upid(upid) {}

    // A communicator and a UPID that is not nil.
    bool isValid() const;
    StaticCommunicator* getCommunicator() const { return communicator; }
    const UPID& getUPID() const { return upid; }

    bool operator==(const ProductHandle&) const = default;

    // Each asks the communicator's query of the same name for this UPID and answers its code unchanged; a
    // handle without communicator answers 14 and writes nothing.
    eError getProductName(std::string& name) const;
    eError getSNPID(SNPID& snpid) const;
    eError hasNativeContent(uint32_t application, const GP::Version& applicationVersion,
                            bool& hasContent) const;
    eError getInstallDir(uint32_t target, std::filesystem::path& folder) const;
    eError getContentDir(std::filesystem::path& folder) const;
    eError getProductSpecificStringValue(const std::string& key, std::string& value) const;
    eError getNotInstalledBundleParentSNPID(SNPID& parent) const;
    // The installed bundle this product belongs to. The parent's number comes from the communicator (its
    // code answered, the out handle untouched, when that fails: 12 for a product in no bundle); the parent
    // itself is looked up as an installed product through the facade (3 when it is not initialised, 20 and
    // a default handle when the parent is not installed).
    eError getBundleParent(ProductHandle& parent) const;

private:
    StaticCommunicator* communicator = nullptr;
    UPID upid{};
};

} // namespace OV::PA
