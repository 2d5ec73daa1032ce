/*
 * Checks when the clock's trace channel is on and where its lines go. A test records a made-up
 * command line, then builds a trace, which writes either to the debug trace or to an attached
 * sink. The recorded command line outlives a single trace, so the fixture clears it after each
 * test.
 */
#include "abFramework/ClockTrace_AB.h"
#include "gp/DebugTrace_GP.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OV::AB::ClockTrace;

namespace {

struct ClockTraceTest : ::testing::Test {
    ~ClockTraceTest() override { OV::GP::recordCommandLine(0, nullptr); }

    // Puts a program name in front, as in argv, so the given arguments start at index 1.
    static void startedWith(std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), "halvion");
        OV::GP::recordCommandLine(int(arguments.size()), arguments.data());
    }
    // The context is the address of the test's vector, which must outlive the attached sink. The
    // line is copied into a string because the view need not stay valid after the call.
    static void collect(void* context, const char* channel, std::string_view line) {
        EXPECT_STREQ(channel, "-ZSA.MIDI.Clock");
        static_cast<std::vector<std::string>*>(context)->emplace_back(line);
    }
};

TEST_F(ClockTraceTest, TheChannelIsOnOnlyWhenTheProgramWasStartedWithItsOption) {
    struct Case {
        std::vector<const char*> arguments;
        bool enabled;
    };
    // The option has to match in full: neither the shorter -ZSA.MIDI nor a leading plus turns the
    // channel on, but its place among the arguments does not matter.
    const std::vector<Case> cases = {
        {{}, false},
        {{"Typewriter.ohsv"}, false},
        {{"-ZSA.MIDI"}, false},
        {{"+ZSA.MIDI.Clock"}, false},
        {{"-ZSA.MIDI.Clock"}, true},
        {{"Typewriter.ohsv", "-ZSA.MIDI.Clock"}, true},
    };
    for (const Case& c : cases) {
        startedWith(c.arguments);
        ClockTrace trace;
        EXPECT_EQ(trace.enabled(), c.enabled) << c.arguments.size() << " arguments";
        // A sink takes the lines whatever the command line; detaching it returns to the debug trace.
        std::vector<std::string> lines;
        trace.setSink(collect, &lines);
        EXPECT_TRUE(trace.enabled());
        trace.write("Tempo change to %f detected!", 120.0);
        EXPECT_EQ(lines, std::vector<std::string>{"Tempo change to 120.000000 detected!"});
        trace.setSink(nullptr, nullptr);
        EXPECT_EQ(trace.enabled(), c.enabled);
    }
}

TEST_F(ClockTraceTest, WithTheOptionALineGoesToTheDebugTrace) {
    startedWith({"-ZSA.MIDI.Clock"});
    ClockTrace trace;
    ::testing::internal::CaptureStderr();
    // The expected text comes from a direct call with the number already formatted, so the test
    // does not depend on how the debug trace decorates a line.
    OV::GP::debugTrace(ClockTrace::channel, "No sync on start/continue, using Tempo of 98.000000!");
    const std::string direct = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    trace.write("No sync on start/continue, using Tempo of %f!", 98.0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), direct);
}

TEST_F(ClockTraceTest, ALineLongerThanTheBufferIsCut) {
    ClockTrace trace;
    std::vector<std::string> lines;
    trace.setSink(collect, &lines);
    // Of the 400 characters 255 arrive, which leaves one byte of a 256-byte buffer for the
    // terminator.
    const std::string text(400, 'j');
    trace.write("%s", text.c_str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], text.substr(0, 255));
}

} // namespace
