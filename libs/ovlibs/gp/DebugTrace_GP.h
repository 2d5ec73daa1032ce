// Developer traces and the category loggers. A trace channel such as "-Preset" writes only when enabled, and
// the program enables none; a channel beginning with "+" (or no channel) always writes. Traces go to
// stderr, where a developer on this platform reads them. No category has a logger. Any thread.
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

// The logger of a log category, null when it has none.
std::shared_ptr<spdlog::logger> findLogger(InternedName category);

namespace DETAIL {
// Empties the set of enabled trace channels; the library's shutdown calls it.
void clearTraceChannels();
} // namespace DETAIL

} // namespace OV::GP
