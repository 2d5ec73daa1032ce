// The process-wide timing record and the client's clock.
#include "analytics/ClientTiming_URET.h"

namespace ov::uret {

ClientTiming& clientTiming() {
    static ClientTiming timing;
    return timing;
}

int64_t steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace ov::uret
