// Turns a message of a task-based operation (from the engine's operation manager) into the message a client
// receives: operation reference, result code and operation record. The communicator queues the result like
// the messages of the engine's own operations. Runs on the task-scheduler worker; no shared state.
#pragma once

#include "product-administration/client/Error_PA.h"
#include "product-administration/client/MessageData_PA.h"
#include "product-administration/client/OperationData_PA.h"
#include "product-administration/client/OperationRef_PA.h"
#include "product-administration/engine/Operation2_RD3.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace OV::PA {

struct ClientMessage {
    OperationRef reference;
    eError code = ErrorNone;
    OperationData data;
};

// The client's operation kind for an operation-manager kind (0 for a kind without one).
int32_t clientOperationKind(uint32_t managerKind);

// The result code of an error message with the given value.
eError errorCodeForManagerError(uint32_t value);

// `reference` holds the operation id in its lower and the operation-manager kind in its upper 32 bits. No
// message for a state message other than 4 (working) and 5 (aborting).
std::optional<ClientMessage> translateOperationManagerMessage(uint64_t reference,
                                                              RD3::Operation2::eMessage message,
                                                              uint32_t value,
                                                              const std::shared_ptr<MessageData>& payload);

} // namespace OV::PA
