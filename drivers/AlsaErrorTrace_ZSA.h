// ALSA library's own error reports (the lines it prints to stderr when a configuration names a card that is
// not there, a plug-in cannot open, and the like) go into the program's trace, channel "-ALSA", instead of
// stderr. Installed once, before any driver opens ALSA; any thread.
#pragma once

namespace OV::ZSA {

inline constexpr const char* alsaTraceChannel = "-ALSA";

void routeAlsaErrorsToTrace();

} // namespace OV::ZSA
