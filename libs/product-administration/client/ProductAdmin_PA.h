// Product administration as the application reaches it: free functions that own the process's one
// communicator, bring the engine up and down, look products up, start and cancel the engine's loads and
// scans for application clients and deliver their messages. Everything runs on the main thread: init and
// shutdown before and after every other use, the rest in between; the two process-wide values are not
// otherwise protected.
#pragma once

#include "product-administration/client/ClientBase_PA.h"
#include "product-administration/client/Error_PA.h"
#include "product-administration/client/ProductHandle_PA.h"
#include "product-administration/client/ProductInfoFilter_PA.h"
#include "product-administration/client/SNPID_PA.h"

#include "gp/Version_GP.h"

#include <cstdint>
#include <vector>

namespace OV::PA {

class StaticCommunicator;

// The engine version this build requires: 0.11.16.
inline constexpr int32_t requiredEngineVersion = 1100016;

// 0 once initialised (a repeated call does nothing). Otherwise hands the filter (which must outlive the
// engine's initialisation; null accepts every document) to the engine, takes the communicator left by an
// earlier failed call, else the given one, else a new one (owned from now on), connects it, initialises the
// engine and checks its version: the first code that is not 0 is answered (9 for a too-old engine) and the
// facade stays uninitialised.
eError productAdminInit(StaticCommunicator* communicator, const ProductInfoFilter* filter);
// 0 when not initialised; else the communicator's disconnect, and on 0 the communicator is deleted.
eError productAdminShutdown();
bool productAdminIsInitialized();

// The installed product (installed true), or the detected one, with that number; a default handle on any
// code but 0 (3 and 4 leave it untouched).
eError productAdminGetProductBySNPID(SNPID snpid, ProductHandle& product, bool installed);
// Handles of the installed content products relevant to the application and version; the list is cleared
// first unless the answer is 3 or 4.
eError productAdminGetRelevantProducts(uint32_t application, const GP::Version& applicationVersion,
                                       std::vector<ProductHandle>& products, bool withSuperseded);
// Kind 0 stops every running operation without waiting; the client does not select the operation.
eError productAdminCancelOperation(ClientBase* client, uint32_t kind, bool wait);
// The engine's product-information load and product scan (null or empty number: every product;
// resourceScan 1 starts a resource scan when it ends). On 0 the client receives the operation's messages
// from productAdminDispatchMessages.
eError productAdminStartLoadProductInfos(ClientBase* client, bool wait);
eError productAdminStartProductScan(ClientBase* client, const SNPID* snpid, int32_t resourceScan, bool wait);
// Delivers the queued operation messages on the calling thread; nothing without a communicator.
void productAdminDispatchMessages();

} // namespace OV::PA
