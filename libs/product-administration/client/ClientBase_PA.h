// The interface of a product-administration client. Operation messages reach it on the thread that
// dispatches the communicator's queue; notifications on the engine thread that raised them, so
// onNotification must not block.
#pragma once

#include "product-administration/client/Error_PA.h"
#include "product-administration/client/NotificationData_PA.h"
#include "product-administration/client/OperationData_PA.h"
#include "product-administration/client/OperationRef_PA.h"

#include <cstdint>

namespace OV::PA {

class ClientBase {
public:
    virtual ~ClientBase();
    // The data belongs to the sender and lives only for the call.
    virtual void onNotification(uint32_t kind, NotificationData* data) = 0;
    virtual void onOperationMessage(const OperationRef& reference, eError code, OperationData* data) = 0;
};

} // namespace OV::PA
