// Debug trace channel of the MIDI clock (see header).
#include "abFramework/ClockTrace_AB.h"

#include "gp/DebugTrace_GP.h"

#include <cstdarg>
#include <cstdio>

namespace OV::AB {

namespace {

void toDebugTrace(void*, const char* channel, std::string_view line) {
    OV::GP::debugTrace(channel, line);
}

} // namespace

ClockTrace::ClockTrace() : optionGiven(OV::GP::hasCommandLineOption(channel)) {
    setSink(nullptr, nullptr);
}

void ClockTrace::setSink(Sink newSink, void* newContext) {
    sink.store(nullptr, std::memory_order_release);
    context.store(newContext, std::memory_order_relaxed);
    if (!newSink && optionGiven) newSink = toDebugTrace;
    sink.store(newSink, std::memory_order_release);
}

void ClockTrace::write(const char* format, ...) const {
    Sink target = sink.load(std::memory_order_acquire);
    if (!target) return;
    // The longest line (the jitter report) stays well below this with any sane values.
    char line[256];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) return;
    size_t size = static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1;
    target(context.load(std::memory_order_relaxed), channel, std::string_view(line, size));
}

} // namespace OV::AB
