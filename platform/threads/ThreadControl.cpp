// Linux side of thread descriptions and priorities: pthread_setname_np and per-thread nice values.
#include "platform/threads/ThreadControl.h"

#include <cerrno>
#include <limits>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace OV::PLATFORM {

namespace {
// Linux keeps nice values per thread, so PRIO_PROCESS with a thread id changes only that thread.
constexpr int lowestNice = 19;
} // namespace

ThreadHandle currentThreadHandle() {
    return static_cast<ThreadHandle>(gettid());
}

std::string_view fitThreadDescription(std::string_view name) {
    if (const auto nul = name.find('\0'); nul != std::string_view::npos) name = name.substr(0, nul);
    if (name.size() <= maxThreadDescriptionBytes) return name;
    std::size_t cut = maxThreadDescriptionBytes;
    // Step back over continuation bytes so the kept part ends on a whole character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

bool setCurrentThreadDescription(std::string_view name, int& error) {
    const std::string fitted(fitThreadDescription(name));
    error = pthread_setname_np(pthread_self(), fitted.c_str());
    return error == 0;
}

bool setThreadPriorityLowest(ThreadHandle thread, int& error) {
    if (thread <= 0 || thread > std::numeric_limits<pid_t>::max()) {
        error = ESRCH;
        return false;
    }
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(thread), lowestNice) != 0) {
        error = errno;
        return false;
    }
    error = 0;
    return true;
}

} // namespace OV::PLATFORM
