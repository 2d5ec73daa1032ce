// The one object through which the application talks to the product-administration engine. Its product
// queries run on the caller's thread; each answers 4 until this communicator has initialised the engine.
#pragma once

#include "product-administration/client/Error_PA.h"
#include "product-administration/client/SNPID_PA.h"
#include "product-administration/client/UPID_RD3.h"

#include "gp/Version_GP.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace OV::PA {

class StaticCommunicator {
public:
    StaticCommunicator() = default;
    StaticCommunicator(const StaticCommunicator&) = delete;
    StaticCommunicator& operator=(const StaticCommunicator&) = delete;
    virtual ~StaticCommunicator();

    bool isConnected() const { return connected; }
    bool isEngineInitialized() const { return engineInitialized; }

    // Product queries: the product's UPID first, then the query's own arguments and out values.
    virtual eError productGetProductName(const UPID& upid, std::string& name);
    virtual eError productGetSNPID(const UPID& upid, SNPID& snpid);
    virtual eError productHasNativeContent(const UPID& upid, uint32_t application,
                                           const GP::Version& applicationVersion, bool& hasContent);
    virtual eError productGetInstallDir(const UPID& upid, uint32_t target, std::filesystem::path& folder);
    virtual eError productGetContentDir(const UPID& upid, std::filesystem::path& folder);
    virtual eError productGetProductSpecificStringValue(const UPID& upid, const std::string& key,
                                                        std::string& value);
    virtual eError productGetNotInstalledBundleParentSNPID(const UPID& upid, SNPID& parent);
    virtual eError productGetBundleParentID(const UPID& upid, SNPID& parent);

protected:
    bool connected = false;
    // Set once this communicator has initialised the engine and registered with it.
    bool engineInitialized = false;
};

} // namespace OV::PA
