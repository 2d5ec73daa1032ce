// The engine-side face of a client: messages of task-based operations (from the operation manager) and of the
// engine's own operations. Called on the operations' threads.
#pragma once

#include "product-administration/client/Error_PA.h"
#include "product-administration/client/OperationData_PA.h"
#include "product-administration/client/OperationRef_PA.h"
#include "product-administration/engine/OperationManager_RD3.h"

namespace OV::RD3 {

class EngineClient : public OperationManager::Client {
public:
    ~EngineClient() override;
    virtual void onOperationMessage(const PA::OperationRef& reference, PA::eError code,
                                    PA::OperationData* data) = 0;
};

} // namespace OV::RD3
