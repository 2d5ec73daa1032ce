// A task-based operation of the engine's operation manager: run as handlers on the task scheduler, it reports
// to its listeners through messages.
#pragma once

#include <cstdint>

namespace OV::RD3 {

class Operation2 {
public:
    // Message kinds sent to listeners with an unsigned value and shared message data.
    enum eMessage : int32_t {
        stateChanged = 0, // value: the new state
        progress = 1,
        succeeded = 2,
        failed = 3,
        error = 4, // value: the error code; the data carries an error stack
    };
};

} // namespace OV::RD3
