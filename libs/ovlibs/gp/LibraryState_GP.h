// Process-wide state of the library that its start sets and every part of it reads: the application name
// (the caption of message boxes, among others) and whether the process runs with the rights to write the
// machine-wide settings. Written on the main thread during start-up only, read anywhere afterwards.
#pragma once

namespace OV::GP {

// The name given to the library start, at most 255 bytes and always terminated; the maker's name until then.
extern char applicationName[256];

// True when the process may write machine-wide settings itself (on Linux: it runs as root); registry keys
// then open machine keys directly instead of asking for elevation.
extern bool processIsElevated;

} // namespace OV::GP
