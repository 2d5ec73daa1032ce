// The waits of the analytics client in one record: the time an upload may take to answer, the pause after
// a failure, the send window of shutdown and opting out, the drain time of a worker destroyed while it
// runs, the polling step of settling requests and the longest single wait. Tests shorten them before the
// client starts; afterwards the record is only read.
#pragma once

#include <chrono>

namespace ov::uret {

struct ClientTiming {
    std::chrono::milliseconds uploadWait{10000};
    std::chrono::nanoseconds failurePause{std::chrono::seconds(300)};
    std::chrono::nanoseconds sendWindow{std::chrono::milliseconds(50)};
    std::chrono::nanoseconds drainTime{std::chrono::seconds(5)};
    std::chrono::nanoseconds settleStep{std::chrono::milliseconds(10)};
    // Ten days: a longer wait could overflow the clock arithmetic of a condition variable.
    std::chrono::nanoseconds longestWait{std::chrono::seconds(864000)};
};

// The process-wide record.
ClientTiming& clientTiming();

// Steady-clock nanoseconds: the client's time base.
int64_t steadyNow();

} // namespace ov::uret
