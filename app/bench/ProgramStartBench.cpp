// How long the built program takes from exec to its main window on the screen, and from the window's
// close to the process's end, on an Xvfb of its own with a JACK device stored by a first start (so no
// settings dialog opens). The program's goals: under 1.5 s to the window, under 0.5 s to the end.
#include "app/main/tests/xcb/ProgramRun.h"

#include "testing/GuiTestHarness.h"
#include "testing/JackTestServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using OV::APPTEST::ProgramRun;
using OV::APPTEST::WindowInfo;
using Clock = std::chrono::steady_clock;

bool isMainWindow(const WindowInfo& w) {
    return w.title == "Halvion - Orvalis";
}
bool isDialog(const WindowInfo& w) {
    return w.title == "Audio and MIDI Settings";
}
bool isMessageBox(const WindowInfo& w) {
    return w.title == "Halvion" && w.width > 200 && w.height < 300;
}

struct Setting {
    std::unique_ptr<OV::TESTING::JackTestServer> server;
    std::unique_ptr<ProgramRun> run;
    bool ready = false;
};
Setting* setting = nullptr;

void dismissBoxes(ProgramRun& run, std::chrono::milliseconds limit) {
    while (const auto box = run.waitForWindow(isMessageBox, limit)) {
        ProgramRun::key("Return");
        limit = 1s;
        std::this_thread::sleep_for(300ms);
    }
}

// The first start stores the JACK device the dialog opened.
bool firstStart(ProgramRun& run) {
    if (!run.start()) return false;
    const auto dialog = run.waitForWindow(isDialog, 60s);
    if (!dialog) return false;
    dismissBoxes(run, 20s);
    ProgramRun::click(*dialog, 453, 323);
    const auto window = run.waitForWindow(isMainWindow, 30s);
    if (!window) return false;
    dismissBoxes(run, 2s);
    ProgramRun::requestClose(*window);
    return run.waitForExit(10s) == 0;
}

// Each iteration starts the program and closes it again; the manual time is the phase measured.
void runPhases(benchmark::State& state, bool measureStart) {
    if (setting == nullptr || !setting->ready) {
        state.SkipWithError("no display or JACK server, or the first start failed");
        return;
    }
    ProgramRun& run = *setting->run;
    for (auto _ : state) {
        const auto started = Clock::now();
        if (!run.start()) {
            state.SkipWithError("the program did not start");
            return;
        }
        const auto window = run.waitForWindow(isMainWindow, 30s);
        const auto shown = Clock::now();
        if (!window) {
            state.SkipWithError("no main window");
            return;
        }
        const auto closing = Clock::now();
        ProgramRun::requestClose(*window);
        const auto code = run.waitForExit(10s);
        const auto ended = Clock::now();
        if (code != 0) {
            state.SkipWithError("the program did not end with 0");
            return;
        }
        const auto phase = measureStart ? shown - started : ended - closing;
        state.SetIterationTime(std::chrono::duration<double>(phase).count());
    }
}

void BM_ExecToMainWindow(benchmark::State& state) {
    runPhases(state, true);
    state.SetLabel("goal: under 1.5 s");
}
void BM_CloseToExit(benchmark::State& state) {
    runPhases(state, false);
    state.SetLabel("goal: under 0.5 s");
}
BENCHMARK(BM_ExecToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CloseToExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    OV::TESTING::XvfbServer display;
    Setting prepared;
    if (const char* given = std::getenv("OV_TEST_DISPLAY"); given != nullptr && *given != '\0') {
        setenv("DISPLAY", given, 1);
        prepared.ready = true;
    } else if (display.start()) {
        setenv("DISPLAY", display.display().c_str(), 1);
        prepared.ready = true;
    }
    if (prepared.ready) {
        prepared.server = std::make_unique<OV::TESTING::JackTestServer>("bench");
        prepared.run = std::make_unique<ProgramRun>();
        prepared.run->setEnv("JACK_DEFAULT_SERVER", prepared.server->name);
        prepared.ready = prepared.server->ready && firstStart(*prepared.run);
    }
    setting = &prepared;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setting = nullptr;
    return 0;
}
