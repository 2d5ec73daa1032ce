// Debug trace channel of the MIDI clock and its tempo estimator.
// Audio thread: a line is formatted into a stack buffer and handed on, so tracing never allocates; nothing
// is formatted at all while the channel is off. The lines go to the debug trace when the program was
// started with the channel's option; a sink attached instead (tests) takes them whatever the command line.
#pragma once

#include <atomic>
#include <string_view>

namespace OV::AB {

class ClockTrace {
public:
    // Called on the thread that traces (the audio thread for the clocks).
    using Sink = void (*)(void* context, const char* channel, std::string_view line);

    static constexpr const char* channel = "-ZSA.MIDI.Clock";

    // Main thread, after the command line was recorded: asks for the channel's option once, so that the
    // audio thread never looks it up.
    ClockTrace();

    // Main thread, before the clock is stepped; a null sink returns to the debug trace.
    void setSink(Sink sink, void* context);
    bool enabled() const { return sink.load(std::memory_order_acquire) != nullptr; }

    void write(const char* format, ...) const __attribute__((format(printf, 2, 3)));

private:
    const bool optionGiven;
    std::atomic<Sink> sink{nullptr};
    std::atomic<void*> context{nullptr};
};

} // namespace OV::AB
