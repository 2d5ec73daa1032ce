// Developer traces, the command-line options that switch them on, and the category loggers. A trace channel
// such as "-Preset" writes only when enabled, and the program enables none; a channel beginning with "+" (or
// no channel) always writes. Traces go to stderr, where a developer on this platform reads them, and never
// allocate, so the audio thread may trace. No category has a logger. Any thread.
#pragma once

#include "gp/InternedName_GP.h"

#include <memory>
#include <string_view>

namespace spdlog {
class logger;
}

namespace OV::GP {

bool traceChannelEnabled(const char* channel);

// Writes the text as one line: with a "+" channel as "<channel without +>: <text>", with no channel as the
// text alone; other channels write nothing.
void debugTrace(const char* channel, std::string_view text);

// Keeps the program's arguments (after the program name) for hasCommandLineOption; main calls it first,
// before any other thread starts. A second call replaces the first.
void recordCommandLine(int argc, const char* const* argv);

// True when the program was started with an argument equal to `option`, which is written with its leading
// "-" ("-ZSA.MIDI.Clock"; any other text is no option and answers false); a null, empty or "+"-prefixed
// option answers true, like the always-on trace channels. Takes a lock: callers on the audio thread ask
// once, beforehand.
bool hasCommandLineOption(const char* option);

// The logger of a log category, null when it has none.
std::shared_ptr<spdlog::logger> findLogger(InternedName category);

namespace DETAIL {
// Empties the set of enabled trace channels; the library's shutdown calls it.
void clearTraceChannels();
} // namespace DETAIL

} // namespace OV::GP
