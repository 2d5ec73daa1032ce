// Thread descriptions and priorities over the platform's thread layer.
#include "gp/Thread_GP.h"

#include <iostream>
#include <stdexcept>

namespace OV::GP {

// Calls go straight to the PLATFORM layer, which reports failure through its return value: a
// failed naming becomes an exception, while a failed priority change only logs the error code it
// received.
void setCurrentThreadName(std::string name) {
    int error = 0;
    if (!PLATFORM::setCurrentThreadDescription(name, error))
        throw std::runtime_error("Call to SetThreadDescription failed for unknown reason.");
}

ThreadHandle getCurrentThread() {
    return PLATFORM::currentThreadHandle();
}

void setThreadPriorityLowest(ThreadHandle thread) {
    int error = 0;
    if (!PLATFORM::setThreadPriorityLowest(thread, error))
        std::cerr << "Could not set thread priority! error: " << error << std::endl;
}

} // namespace OV::GP
