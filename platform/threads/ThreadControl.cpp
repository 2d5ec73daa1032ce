// Linux side of thread descriptions and priorities: pthread_setname_np, per-thread nice values and
// SCHED_FIFO for audio threads.
#include "platform/threads/ThreadControl.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace OV::PLATFORM {

namespace {
// Linux keeps nice values per thread, so PRIO_PROCESS with a thread id changes only that thread.
constexpr int lowestNice = 19;
// JACK's own clients run near 70-80; an audio thread of ours sits with them, not above the system's
// watchdogs at the top of the range.
constexpr int realtimePriority = 70;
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

bool realtimeSchedulingSwitchedOff() {
    const char* value = std::getenv("OV_NO_REALTIME");
    return value != nullptr && value[0] != '\0' && !(value[0] == '0' && value[1] == '\0');
}

bool requestRealtimeScheduling(int& error) {
    if (realtimeSchedulingSwitchedOff()) {
        error = ECANCELED;
        return false;
    }
    const int lowest = sched_get_priority_min(SCHED_FIFO);
    const int highest = sched_get_priority_max(SCHED_FIFO);
    int priority = std::clamp(realtimePriority, lowest, highest);
    // An unprivileged user may still hold a real-time limit (the audio group's limits.conf entry).
    if (rlimit limit{}; getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                        rlim_t(priority) > limit.rlim_cur && limit.rlim_cur >= rlim_t(lowest))
        priority = int(limit.rlim_cur);
    sched_param param{};
    param.sched_priority = priority;
    // Per thread: pthread_setschedparam changes the calling thread only.
    error = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    return error == 0;
}

} // namespace OV::PLATFORM
