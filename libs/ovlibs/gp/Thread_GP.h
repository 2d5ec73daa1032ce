// Description and priority of threads: debuggers, crash reports and `top` show the description;
// background workers lower their own priority. Any thread may call these.
#pragma once

#include "platform/threads/ThreadControl.h"

#include <string>

namespace OV::GP {

using ThreadHandle = PLATFORM::ThreadHandle;

// Names longer than the system keeps are cut, never refused; a name the system still refuses
// raises std::runtime_error.
void setCurrentThreadName(std::string name);

ThreadHandle getCurrentThread();

// Best effort: a refusal is written to the standard error stream, nothing is thrown.
void setThreadPriorityLowest(ThreadHandle thread);

} // namespace OV::GP
