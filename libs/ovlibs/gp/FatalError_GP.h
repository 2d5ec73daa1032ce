// The last resort when a component meets a state it cannot continue from: a message box with the reporting
// source's file and line, then the end of the process with exit code 1. Any thread.
#pragma once

#include <cstdint>

namespace OV::GP {

// Shows "Error <file>:<line>" (followed by an empty line and the message when there is one) in an OK box
// captioned with the application name, closes the C streams and ends the process with exit code 1, running
// no destructors. Texts that are not 7-bit ASCII or are 1024 bytes and longer count as absent. While one
// report is under way, a second one (from any thread) shows nothing and never returns.
[[noreturn]] void reportFatalError(const char* file, int32_t line, const char* message);

} // namespace OV::GP
