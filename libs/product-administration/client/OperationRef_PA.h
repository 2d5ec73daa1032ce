// Which operation a message belongs to, and which of its messages it is.
#pragma once

#include <cstdint>

namespace OV::PA {

// Operation kinds as clients see them.
enum : int32_t {
    OperationLoadProductInfos = 1,
    OperationProductScan = 2,
    OperationCompleteScan = 3,
    OperationResourceScan = 7,
};

// Message kinds.
enum : int32_t {
    MessageProgress = 1,
    // A task-based operation reported that it is aborting.
    MessageAborting = 2,
    // The operation's last message: it has ended.
    MessageCompleted = 3,
};

struct OperationRef {
    // The id that starting the operation answered.
    uint32_t operationId = 0;
    int32_t operationKind = 0;
    int32_t messageKind = 0;
    bool operator==(const OperationRef&) const = default;
};

} // namespace OV::PA
