// Thread descriptions and scheduling priority for the calling thread or a given one, on Linux
// through pthread_setname_np, setpriority and sched_setscheduler. Any thread may call these.
#pragma once

#include <cstdint>
#include <string_view>

namespace OV::PLATFORM {

// The kernel's thread id; it names one thread of this process to the scheduler calls below.
using ThreadHandle = std::int64_t;

ThreadHandle currentThreadHandle();

// The kernel keeps at most 15 bytes of a thread's name; a longer name is cut there, never refused.
// A cut does not split a UTF-8 sequence, and the name ends at an embedded NUL.
inline constexpr std::size_t maxThreadDescriptionBytes = 15;

// The name as it is stored: cut as described above.
std::string_view fitThreadDescription(std::string_view name);

// False (with errno-style code in error) when the system refuses the name.
bool setCurrentThreadDescription(std::string_view name, int& error);

// The lowest scheduling priority a thread can have here (nice 19); best effort. False (with the
// errno code in error) when the system refuses.
bool setThreadPriorityLowest(ThreadHandle thread, int& error);

// Asks for real-time scheduling (SCHED_FIFO) of the calling thread, the audio threads' request; best
// effort. The priority is high but below the top of the range and within RLIMIT_RTPRIO where that is
// lower. OV_NO_REALTIME set to anything but "" or "0" turns the request off (answers false with
// ECANCELED): a test stream that never paces would otherwise spin at real-time priority. False (with the
// errno code in error) when the system refuses.
bool requestRealtimeScheduling(int& error);

// Whether OV_NO_REALTIME turns the real-time request off.
bool realtimeSchedulingSwitchedOff();

} // namespace OV::PLATFORM
