// The program's start and end around a module of the test's own: a start that fails is shown and ends
// with 1 after the module's end, the main loop's result is the program's, and a main loop that throws
// still ends the module before the exception goes on.
#include "app/main/AppModuleStartup_HALVION.h"
#include "framework/AppModule_UIA.h"
#include "framework/IApplication_UIA.h"
#include "gp/MessageBox_GP.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace UIA = OV::UIA;

// Each box shown during a run adds its text here, in order. The list is shared by the whole test
// program, so every test must start from an empty one.
std::vector<std::string> boxes;
// Answers OK at once, so that no box waits for a user during the test.
int32_t recordBox(const OV::GP::MessageBoxRequest& request) {
    boxes.emplace_back(request.text);
    return OV::GP::kAnswerOk;
}

// An application whose main loop answers a value or throws.
class ScriptedApplication : public UIA::IApplication {
public:
    explicit ScriptedApplication(std::function<int()> loop) : loop_(std::move(loop)) {}
    void setAppModule(UIA::AppModule*) override {}
    int run() override { return loop_(); }
    bool init() override { return true; }
    void exit(bool initSucceeded) override { exits.push_back(initSucceeded); }
    void quit() override {}
    void executeAsync(std::function<void()>) override {}
    void setTimerResolution(int) override {}
    int timerResolution() override { return 40; }
    UIA::TimerHandle executeAfter(int64_t, std::function<void()>) override { return {}; }
    void cancel(UIA::TimerHandle) override {}
    // Static because the tests hand their application over as a bare new expression and keep no
    // pointer to it; the record must be readable after the run has ended.
    static inline std::vector<bool> exits;

private:
    std::function<int()> loop_;
};

class RecordingModule : public UIA::AppModule {
public:
    explicit RecordingModule(std::function<bool(RecordingModule&)> start) : start_(std::move(start)) {}
    bool init() override {
        // After the start installed the program's own box.
        OV::GP::setMessageBoxHook(&recordBox);
        return start_(*this);
    }
    // Recording the argument shows whether the start counted as successful; the application is
    // then let go as part of the module's end.
    void exit(bool initSucceeded) override {
        exits.push_back(initSucceeded);
        releaseApplication();
    }
    std::vector<bool> exits;

private:
    std::function<bool(RecordingModule&)> start_;
};

// The module is not passed in: it must already be constructed, since the run finds it by itself.
// The arguments are static, so they outlive the call, and argv ends with a null pointer as main's
// does.
int runProgram() {
    static int argc = 1;
    static char name[] = "halvion";
    static char* argv[] = {name, nullptr};
    return AppModuleStartup::run(argc, argv);
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        boxes.clear();
        ScriptedApplication::exits.clear();
    }
    // Takes the recorder out again, so that later tests do not write into this list.
    void TearDown() override { OV::GP::setMessageBoxHook(nullptr); }
};

TEST_F(Startup, AFailedStartIsShownEndsTheModuleAndAnswersOne) {
    struct Case {
        const char* name;
        std::function<bool(RecordingModule&)> start;
        const char* shown;
    } cases[] = {
        {"init answers false", [](RecordingModule&) { return false; }, "AppModuleStartup::init failed"},
        {"init throws", [](RecordingModule&) -> bool { throw std::runtime_error("no state"); }, "no state"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        // A new module for each case starts with an empty exits list, and the previous one is
        // destroyed before it is made.
        RecordingModule module(c.start);
        EXPECT_EQ(runProgram(), 1) << c.name;
        // Comparing whole vectors also checks the count: exactly one box, which for the throwing
        // start holds the exception's own text.
        EXPECT_EQ(boxes, std::vector<std::string>{c.shown}) << c.name;
        EXPECT_EQ(module.exits, std::vector<bool>{false}) << c.name;
    }
}

// The loop answers 7 because that can be confused neither with 0 nor with the 1 of a failed start.
TEST_F(Startup, TheMainLoopsResultIsTheProgramsAndTheModuleEndsOnce) {
    RecordingModule module(
        [](RecordingModule& m) { return m.setApplication(new ScriptedApplication([] { return 7; })); });
    EXPECT_EQ(runProgram(), 7);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(module.exits, std::vector<bool>{true});
    EXPECT_EQ(ScriptedApplication::exits, std::vector<bool>{true});
}

TEST_F(Startup, AMainLoopThatThrowsStillEndsTheModule) {
    RecordingModule module([](RecordingModule& m) {
        return m.setApplication(new ScriptedApplication([]() -> int { throw std::logic_error("loop"); }));
    });
    EXPECT_THROW(runProgram(), std::logic_error);
    // The value is true although the run failed: it tells how init ended, and init had succeeded
    // before the loop threw.
    EXPECT_EQ(module.exits, std::vector<bool>{true});
    EXPECT_EQ(ScriptedApplication::exits, std::vector<bool>{true});
}

} // namespace
