// Tests of fatal errors, the message box, debug traces and the audio-thread services.
#include "gp/DebugTrace_GP.h"
#include "gp/FatalError_GP.h"
#include "gp/LibraryState_GP.h"
#include "gp/MessageBox_GP.h"
#include "gp/RealtimeSection_GP.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cfenv>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <xmmintrin.h>

namespace {

using namespace OV::GP;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

// A box that writes what it was asked to show between markers, so a test can see the exact text.
std::atomic<int> boxesShown{0};
// The number comes from the incremented counter, so the first box of a process prints as box#1 and
// a test can tell one box from two.
int32_t printingBox(const MessageBoxRequest& request) {
    const int number = ++boxesShown;
    std::fprintf(stderr, "[box#%d buttons=%d icon=%d caption=%.*s]%.*s[end]\n", number,
                 static_cast<int>(request.buttonCount), static_cast<int>(request.icon),
                 static_cast<int>(request.caption.size()), request.caption.data(),
                 static_cast<int>(request.text.size()), request.text.data());
    return kAnswerOk;
}

class FatalErrorDeathTest : public ::testing::Test {
protected:
    // The threadsafe style starts the test binary again for the death statement instead of only
    // forking, so each EXPECT_EXIT begins with fresh globals: boxesShown is 0 and no hook is left
    // over from another case.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FatalErrorDeathTest, TheDefaultBoxGoesToStderrAndTheProcessEndsWithCode1) {
    // No hook is set here, so the default box does the output. The pattern is anchored at both
    // ends, which means that one line has to be everything the process writes to stderr.
    EXPECT_EXIT(reportFatalError("Init_GP", 65, nullptr), ::testing::ExitedWithCode(1),
                "^Orvalis: Error Init_GP:65\n$");
}

TEST_F(FatalErrorDeathTest, TheBoxShowsFileLineAndMessage) {
    struct Case {
        const char* file;
        int32_t line;
        const char* message;
        std::string shown;
    };
    // The two lengths sit on either side of a limit. A message of 1024 characters is left out
    // altogether, while one of 1023 is kept and then cut to what the prefix leaves: "Error
    // f:-7\n\n" takes 12 characters, so 1011 of the message remain and the whole text is 1023
    // long.
    static const std::string longText(1024, 'x');
    static const std::string almostLong(1023, 'y');
    // A null message ends the text after the line number, while an empty one still adds the blank
    // line. Text with bytes outside ASCII is not shown: such a message is dropped, and such a file
    // name turns into (null), just as a null name does. The rows that start with "]" also prove
    // that nothing stands between caption and text.
    const std::vector<Case> cases = {
        {"Init_GP", 65, nullptr, "[box#1 buttons=1 icon=0 caption=Orvalis]Error Init_GP:65[end]"},
        {"gp/Table_DSP.cpp", 12, "table broken", "]Error gp/Table_DSP.cpp:12\n\ntable broken[end]"},
        {"a.cpp", 3, "caf\xC3\xA9", "]Error a.cpp:3[end]"},
        {"caf\xC3\xA9.cpp", 4, "m", "]Error (null):4\n\nm[end]"},
        {nullptr, 5, "", "]Error (null):5\n\n[end]"},
        {"f", 6, longText.c_str(), "]Error f:6[end]"},
        {"f", -7, almostLong.c_str(), "]Error f:-7\n\n" + almostLong.substr(0, 1023 - 12) + "[end]"},
    };
    for (const Case& c : cases) {
        // The hook is set inside the statement because only the child process runs it; the
        // parent's hook stays as it was.
        EXPECT_EXIT(
            {
                setMessageBoxHook(&printingBox);
                reportFatalError(c.file, c.line, c.message);
            },
            ::testing::ExitedWithCode(1), HasSubstr(c.shown))
            << c.shown;
    }
}

TEST_F(FatalErrorDeathTest, TheCaptionIsTheApplicationName) {
    // applicationName is overwritten in the child only, so the other tests in this process still
    // see the default name.
    EXPECT_EXIT(
        {
            std::snprintf(applicationName, sizeof applicationName, "%s", "Halvion");
            setMessageBoxHook(&printingBox);
            reportFatalError("x", 1, nullptr);
        },
        ::testing::ExitedWithCode(1), HasSubstr("caption=Halvion]"));
}

// The box of the first report stays open while another thread reports too: that thread shows nothing and
// never returns, and the first report still ends the process.
int32_t boxThatWaitsForASecondReport(const MessageBoxRequest& request) {
    printingBox(request);
    // The flag is static because the detached thread may still refer to it after this function has
    // returned; a local would be gone by then.
    static std::atomic<bool> secondReturned{false};
    std::thread second([] {
        reportFatalError("second.cpp", 2, nullptr);
        // Reached only if reportFatalError returns, which is exactly what the test rules out.
        secondReturned = true;
    });
    // The second thread is expected to hang inside its report. Joining it would hang this box as
    // well, and destroying a thread that is still joinable would call std::terminate.
    second.detach();
    // Gives the second report time to start and, if it were going to, to print or return before
    // the flag is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::fprintf(stderr, secondReturned ? "second returned\n" : "second held\n");
    return kAnswerOk;
}

TEST_F(FatalErrorDeathTest, AConcurrentSecondReportShowsNothingAndNeverReturns) {
    // The absence of box#2 and of second.cpp matters as much as the text that is present: the held
    // thread must not reach the hook, and the exit code must still come from the first report.
    EXPECT_EXIT(
        {
            setMessageBoxHook(&boxThatWaitsForASecondReport);
            reportFatalError("first.cpp", 1, nullptr);
        },
        ::testing::ExitedWithCode(1),
        AllOf(HasSubstr("[box#1"), HasSubstr("Error first.cpp:1[end]"), HasSubstr("second held"),
              Not(HasSubstr("[box#2")), Not(HasSubstr("second.cpp"))));
}

// Records the request of the last box and answers with a chosen code.
MessageBoxRequest lastRequest;
std::string lastText;
std::string lastCaption;
// A global that outlives a test, so a test that changes it has to put kAnswerOk back.
int32_t nextAnswer = kAnswerOk;
int32_t recordingBox(const MessageBoxRequest& request) {
    lastRequest = request;
    // The characters are copied while the hook runs, so tests can compare them after
    // showMessageBox has returned without relying on what the request's text still refers to.
    lastText.assign(request.text);
    lastCaption.assign(request.caption);
    return nextAnswer;
}

class MessageBoxTest : public ::testing::Test {
protected:
    // The hook is process-wide. Keeping the previous one and restoring it in TearDown lets tests
    // outside this fixture reach the default box again.
    void SetUp() override { previous = setMessageBoxHook(&recordingBox); }
    void TearDown() override { setMessageBoxHook(previous); }
    MessageBoxHook previous = nullptr;
};

TEST_F(MessageBoxTest, ButtonSetsAndTheirDefaultButton) {
    struct Case {
        int32_t buttons;
        int32_t defaultButton;
        std::vector<int32_t> shown;
        int32_t defaultIndex;
    };
    // The default button is asked for by a code, not by an index: 1 lands on Cancel wherever it
    // sits, at index 1 in set 1 and at index 2 in set 3. A code without a button in the set falls
    // back to index 0, and an unknown set such as 9 or -1 becomes a lone OK.
    const std::vector<Case> cases = {
        {0, 7, {kAnswerOk}, 0},
        {0, 1, {kAnswerOk}, 0},
        {9, 7, {kAnswerOk}, 0},
        {-1, -1, {kAnswerOk}, 0},
        {1, 1, {kAnswerOk, kAnswerCancel}, 1},
        {1, 0, {kAnswerOk, kAnswerCancel}, 0},
        {2, 3, {kAnswerYes, kAnswerNo}, 1},
        {2, 2, {kAnswerYes, kAnswerNo}, 0},
        {3, 3, {kAnswerYes, kAnswerNo, kAnswerCancel}, 1},
        {3, 1, {kAnswerYes, kAnswerNo, kAnswerCancel}, 2},
        {3, 7, {kAnswerYes, kAnswerNo, kAnswerCancel}, 0},
        {4, 1, {kAnswerRetry, kAnswerCancel}, 1},
        {4, 5, {kAnswerRetry, kAnswerCancel}, 0},
        {5, 5, {kAnswerAbort, kAnswerRetry, kAnswerIgnore}, 1},
        {5, 6, {kAnswerAbort, kAnswerRetry, kAnswerIgnore}, 2},
        {5, 4, {kAnswerAbort, kAnswerRetry, kAnswerIgnore}, 0},
    };
    for (const Case& c : cases) {
        showMessageBox("text", c.buttons, c.defaultButton, 0, "Caption");
        // Only the first buttonCount entries are compared; what the rest of the array holds is
        // left open.
        std::vector<int32_t> shown(lastRequest.buttons.begin(),
                                   lastRequest.buttons.begin() + lastRequest.buttonCount);
        EXPECT_EQ(shown, c.shown) << c.buttons << "/" << c.defaultButton;
        EXPECT_EQ(lastRequest.defaultIndex, c.defaultIndex) << c.buttons << "/" << c.defaultButton;
    }
}

TEST_F(MessageBoxTest, IconsCaptionAndAnswers) {
    // -1 and 5 lie just outside the accepted range 1 to 4 and come through as 0.
    for (int32_t icon : {-1, 0, 1, 2, 3, 4, 5}) {
        showMessageBox("t", 0, 7, icon, nullptr);
        EXPECT_EQ(lastRequest.icon, icon >= 1 && icon <= 4 ? icon : 0);
    }
    EXPECT_EQ(lastCaption, applicationName);
    // The length of 9 is given explicitly because the literal has a zero byte in the middle; built
    // from the pointer alone, the view would end after "two".
    showMessageBox(std::string_view("two\0parts", 9), 0, 7, 0, "Own");
    EXPECT_EQ(lastText, std::string("two\0parts", 9));
    EXPECT_EQ(lastCaption, "Own");

    nextAnswer = kAnswerYes;
    EXPECT_EQ(showMessageBox("Save?", 2, 7, 3, nullptr), kAnswerYes);
    // An answer code out of range is turned into kAnswerOk, even though set 2 has no OK button, so
    // a caller has to expect that value from a yes/no box too.
    nextAnswer = 42;
    EXPECT_EQ(showMessageBox("Save?", 2, 7, 3, nullptr), kAnswerOk);
    nextAnswer = -3;
    EXPECT_EQ(showMessageBox("Save?", 2, 7, 3, nullptr), kAnswerOk);
    nextAnswer = kAnswerOk;
}

TEST(MessageBox, WithoutAGuiTheBoxIsWrittenToStderrAndAnsweredByItsDefault) {
    ::testing::internal::CaptureStderr();
    // Set 3 with default code 1 makes Cancel the default button, and that is what comes back
    // without anyone choosing.
    const int32_t answer = showMessageBox("Replace the sound?", 3, 1, 3, "Halvion");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Halvion: Replace the sound?\n");
    EXPECT_EQ(answer, kAnswerCancel);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(showMessageBox("Done", 0, 7, 4, "Halvion"), kAnswerOk);
    ::testing::internal::GetCapturedStderr();
}

TEST(DebugTrace, OnlyPlusChannelsAndNoChannelWrite) {
    struct Case {
        const char* channel;
        bool enabled;
        const char* written;
    };
    // A leading plus enables a channel and the rest of its name becomes the prefix, so a bare "+"
    // writes an empty name before the colon. A null or empty channel writes the text without a
    // prefix. Names with a minus or with no sign write nothing.
    const std::vector<Case> cases = {
        {nullptr, true, "loading\n"}, {"", true, "loading\n"}, {"+Preset", true, "Preset: loading\n"},
        {"+", true, ": loading\n"},   {"-Preset", false, ""},  {"-ZSA.MIDI.Clock", false, ""},
        {"Preset", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(traceChannelEnabled(c.channel), c.enabled) << (c.channel ? c.channel : "null");
        ::testing::internal::CaptureStderr();
        debugTrace(c.channel, "loading");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written) << (c.channel ? c.channel : "null");
    }
    DETAIL::clearTraceChannels();
    // "-Preset" was already queried in the loop, so this shows that clearing the channels does not
    // turn it on.
    EXPECT_FALSE(traceChannelEnabled("-Preset"));
}

TEST(DebugTrace, ALongLineIsWrittenWhole) {
    const std::string text(5000, 'x');
    ::testing::internal::CaptureStderr();
    debugTrace("+Preset", text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Preset: " + text + "\n");
}

TEST(CommandLine, AnOptionIsAnArgumentWrittenWithItsMinus) {
    // Holds only while no command line is recorded in this process, so it has to come before the
    // first recordCommandLine call.
    EXPECT_FALSE(hasCommandLineOption("-ZSA.MIDI.Clock")) << "nothing recorded yet";
    const char* argv[] = {"-ZSA.MIDI.Fake", "-ZSA.MIDI.Clock", "Typewriter.ohsv", "-", nullptr};
    // The count of 4 leaves out the closing null pointer, and entry 0 is the program name, which
    // is not searched.
    recordCommandLine(4, argv);
    struct Case {
        const char* option;
        bool given;
    };
    // Null, empty and plus names count as given without any search. A name with a minus must equal
    // a whole argument, case included, and a name without a sign is refused even when that very
    // argument was passed.
    const std::vector<Case> cases = {
        {"-ZSA.MIDI.Clock", true},
        {"-", true},
        {nullptr, true},
        {"", true},
        {"+ZSA.MIDI.Clock", true},
        {"+", true},
        {"-ZSA.MIDI.Fake", false}, // the program's own name
        {"-zsa.midi.clock", false},
        {"-ZSA.MIDI", false},
        {"ZSA.MIDI.Clock", false},
        {"Typewriter.ohsv", false},
        {"-Typewriter.ohsv", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasCommandLineOption(c.option), c.given) << (c.option ? c.option : "null");

    const char* other[] = {"halvion", "-Preset"};
    // A new recording replaces the old one instead of adding to it.
    recordCommandLine(2, other);
    EXPECT_FALSE(hasCommandLineOption("-ZSA.MIDI.Clock"));
    EXPECT_TRUE(hasCommandLineOption("-Preset"));
    // Recording nothing empties the list, which also restores the state the first check of this
    // test relies on when the tests are repeated in one process.
    recordCommandLine(0, nullptr);
    EXPECT_FALSE(hasCommandLineOption("-Preset"));
}

TEST(DebugTrace, NoCategoryHasALogger) {
    for (const char* category : {"ab", "uia", "uia.hidpi", "gp", "gp.resource.tracker", "ovxml"})
        EXPECT_EQ(findLogger(internName(category)), nullptr) << category;
    EXPECT_EQ(findLogger(InternedName()), nullptr);
}

TEST(RealtimeSection, TheMarkerBelongsToItsThread) {
    EXPECT_FALSE(isInRealtimeSection());
    enterRealtimeSection();
    EXPECT_TRUE(isInRealtimeSection());
    // Starts as true so that the check below passes only if the other thread really ran and stored
    // false.
    bool otherThread = true;
    // The join comes before the read, so the captured reference stays valid and the two threads do
    // not race on the flag.
    std::thread([&] { otherThread = isInRealtimeSection(); }).join();
    EXPECT_FALSE(otherThread);
    leaveRealtimeSection();
    EXPECT_FALSE(isInRealtimeSection());
}

uint16_t x87ControlWord() {
    uint16_t control = 0;
    asm volatile("fnstcw %0" : "=m"(control));
    return control;
}

// The no-wait form of the instruction stores the status word without first handling pending
// exceptions, so reading the flags does not disturb them.
uint16_t x87StatusWord() {
    uint16_t status = 0;
    asm volatile("fnstsw %0" : "=m"(status));
    return status;
}

TEST(RealtimeSection, AudioFloatingPointModeFlushesDenormals) {
    // The mode under test changes the floating-point state of the whole thread, so the environment
    // is saved here and put back before the test ends.
    std::fenv_t saved;
    ASSERT_EQ(std::fegetenv(&saved), 0);
    const unsigned mxcsrBefore = _mm_getcsr();
    // Leave a pending x87 exception flag for the mode to clear.
    volatile long double zero = 0.0L;
    // A long double division runs on the x87 unit and sets its divide-by-zero flag; volatile keeps
    // the compiler from folding it away.
    volatile long double quotient = 1.0L / zero;
    (void)quotient;

    setAudioFloatingPointMode();
    // 0x9FC0 is 0x8000 (flush results to zero) plus 0x1F80 (all exceptions masked) plus 0x0040
    // (denormal inputs read as zero), with rounding to nearest and no exception flag set.
    EXPECT_EQ(_mm_getcsr(), 0x9FC0u);
    // The mask picks the exception masks, precision and rounding fields and skips the reserved
    // bits. 0x033F means all exceptions masked, extended precision and rounding to nearest.
    EXPECT_EQ(x87ControlWord() & 0x0F3F, 0x033F);
    EXPECT_EQ(x87StatusWord() & 0x3F, 0);
    volatile float tiny = 1e-39f; // a denormal
    volatile float product = tiny * 1.0f;
    EXPECT_EQ(product, 0.0f);

    ASSERT_EQ(std::fesetenv(&saved), 0);
    // The low six bits are sticky exception flags that arithmetic may set, so only the control
    // bits are compared.
    EXPECT_EQ(_mm_getcsr() & ~0x3Fu, mxcsrBefore & ~0x3Fu);
    volatile float kept = tiny * 1.0f;
    EXPECT_NE(kept, 0.0f);
}

} // namespace
