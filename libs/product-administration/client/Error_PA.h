// The result codes of product administration: one list for the facade, the communicator, the engine and the
// handles. Every operation answers one of these instead of raising an error.
#pragma once

#include <cstdint>

namespace OV::PA {

enum eError : int32_t {
    ErrorNone = 0,
    // A failure without a more precise code; also an operation-manager failure that has no code of its own.
    ErrorFailed = 1,
    ErrorNotSupported = 2,
    // Product administration (the facade), the engine, or a not connected communicator is not initialised.
    ErrorNotInitialized = 3,
    // The communicator has not initialised the engine.
    ErrorCommunicatorNotInitialized = 4,
    // No product scan has completed yet.
    ErrorDatabaseNotReady = 7,
    ErrorEngineTooOld = 9,
    // The engine's data is held by a scan and the caller asked not to wait.
    ErrorBusy = 11,
    // An invalid client, target, definition or descriptor; a request that does not apply to the product.
    ErrorNotApplicable = 12,
    // Something the request needs has not run yet.
    ErrorPrecondition = 13,
    // A product handle without communicator.
    ErrorNoCommunicator = 14,
    ErrorValueNotFound = 18,
    ErrorProductNotFound = 20,
    ErrorAlreadyRunning = 21,
    // Storing a folder failed, a container holds no product info, or the category cache is unavailable.
    ErrorStoreFailed = 22,
    ErrorAborted = 23,
    // The operation manager refused to start a task-based operation.
    ErrorStartRefused = 24,
    // A category or engine-database query failed.
    ErrorQueryFailed = 25,
    // An operation-manager failure reported with its own code 10.
    ErrorOperationManager = 26,
};

} // namespace OV::PA
