// The built program on a screen smaller than its window at 200 %: a display of the test's own of
// 1920 x 1080 under a window manager, where the window takes the largest view size that fits and stays
// on the work area, at a start and when the view size is chosen from the header's menu.
#include "ProgramPlaces.h"
#include "ProgramRun.h"

#include "testing/GuiTestHarness.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using OV::APPTEST::dialogTitle;
using OV::APPTEST::editorPoint;
using OV::APPTEST::isMainWindow;
using OV::APPTEST::isMessageBox;
using OV::APPTEST::percentOf;
using OV::APPTEST::pointToViewSizeEntry;
using OV::APPTEST::ProgramRun;
using OV::APPTEST::runTool;
using OV::APPTEST::synthPageSize;
using OV::APPTEST::viewSize200Entry;
using OV::APPTEST::waitFor;
using OV::APPTEST::WindowInfo;

constexpr int screenWidth = 1920, screenHeight = 1080;
// The first start's settings dialog's OK button.
constexpr QPoint okButton{453, 323};

// The display of the test's own, with openbox on it where Debian's package is installed; the program
// and the X tools the test runs go to it.
class ProgramLook : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OV::TESTING::guiSkipReason().empty()) GTEST_SKIP() << OV::TESTING::guiSkipReason();
        small.screen = std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24";
        ASSERT_TRUE(small.start()) << "no Xvfb of the test's own";
        const char* current = std::getenv("DISPLAY");
        previous = current != nullptr ? current : "";
        ::setenv("DISPLAY", small.display().c_str(), 1);
        if (runTool("command -v openbox >/dev/null") == 0) {
            manager.setProgram("openbox");
            manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            manager.start();
            ASSERT_TRUE(manager.waitForStarted(10000));
            // Openbox publishes its work area once it manages the screen.
            ASSERT_TRUE(
                waitFor([] { return runTool("xprop -root _NET_WORKAREA | grep -q ' = '") == 0; }, 10s));
        }
    }
    void TearDown() override {
        if (manager.state() != QProcess::NotRunning) {
            manager.terminate();
            if (!manager.waitForFinished(5000)) manager.kill();
        }
        if (!previous.empty()) ::setenv("DISPLAY", previous.c_str(), 1);
    }

    // The whole frame (the window manager's too) on the screen.
    static void expectOnScreen(const WindowInfo& w, const char* when) {
        const QPoint corner = ProgramRun::framePosition(w).value_or(QPoint(w.x, w.y));
        EXPECT_GE(corner.x(), 0) << when;
        EXPECT_GE(corner.y(), 0) << when;
        EXPECT_LE(w.x + w.width, screenWidth) << when << ": " << w.x << " + " << w.width;
        EXPECT_LE(w.y + w.height, screenHeight) << when << ": " << w.y << " + " << w.height;
    }
    // The main window once it shows the editor at that view size.
    static std::optional<WindowInfo> waitForViewSize(ProgramRun& run, int percent) {
        std::optional<WindowInfo> shown;
        waitFor(
            [&] {
                shown = run.waitForWindow(isMainWindow, 0ms);
                return shown && shown->width == percentOf(synthPageSize().width(), percent);
            },
            10s);
        if (shown && shown->width != percentOf(synthPageSize().width(), percent)) {
            ADD_FAILURE() << "the window is " << shown->width << " x " << shown->height << ", not at "
                          << percent << " %";
            return std::nullopt;
        }
        return shown;
    }
    static void dismissBoxes(ProgramRun& run) {
        std::chrono::milliseconds limit = 5s;
        while (run.waitForWindow(isMessageBox, limit)) {
            ProgramRun::key("Return");
            limit = 1s;
            std::this_thread::sleep_for(300ms);
        }
    }

    OV::TESTING::XvfbServer small;
    QProcess manager;
    std::string previous;
};

// 200 % (1916 x 1337 with its menu bar) does not fit 1920 x 1080: chosen from the header's menu the
// window takes 150 % and moves onto the screen; the next start, with 200 % stored, opens there too.
TEST_F(ProgramLook, AViewSizeTooLargeForTheScreenTakesTheLargestThatFitsOnTheScreen) {
    ProgramRun run;
    ASSERT_TRUE(run.start());
    const auto dialog = run.waitForWindow([](const WindowInfo& w) { return w.title == dialogTitle; }, 60s);
    ASSERT_TRUE(dialog.has_value()) << run.errorOutput();
    ProgramRun::click(*dialog, okButton.x(), okButton.y());
    auto window = waitForViewSize(run, 125);
    ASSERT_TRUE(window.has_value()) << run.errorOutput();
    dismissBoxes(run);
    expectOnScreen(*window, "at the first start");

    // File > "View Size..." > "200%".
    const QPoint twoHundred = pointToViewSizeEntry(*window, viewSize200Entry, 125);
    // The header's menus in the menu bar's look: the palette's panel ground, the open entry on the
    // accent's deep face (right of the entries' texts, in the forms' pixels).
    const QImage menu = run.screenshot(*window, "look-view-size-menu");
    const auto near = [&](QPoint form, int r, int g, int b) {
        const QPoint at = OV::APPTEST::editorPoint(*window, form, 125);
        const QRgb c = menu.pixel(at);
        return std::abs(qRed(c) - r) < 8 && std::abs(qGreen(c) - g) < 8 && std::abs(qBlue(c) - b) < 8;
    };
    EXPECT_TRUE(near({240, OV::APPTEST::headerExitEntry.y()}, 0x2b, 0x2f, 0x36)) << "the menu's ground";
    EXPECT_TRUE(near({240, OV::APPTEST::headerViewSizeEntry.y()}, 0x63, 0x3a, 0x0a)) << "the open entry";
    ProgramRun::click(*window, twoHundred.x(), twoHundred.y());
    window = waitForViewSize(run, 150);
    ASSERT_TRUE(window.has_value());
    // The window manager has placed the frame once the size settles.
    std::this_thread::sleep_for(1s);
    window = run.waitForWindow(isMainWindow, 0ms);
    ASSERT_TRUE(window.has_value());
    expectOnScreen(*window, "after 200 % was chosen");
    run.screenshot(*window, "look-200-on-1080");
    std::string stored;
    runTool("sqlite3 '" + run.registryFile().string() +
                "' \"SELECT hex(data) FROM vals WHERE name = 'ViewSize'\"",
            &stored);
    EXPECT_EQ(stored, "C8000000\n") << "the chosen view size is what is stored";

    ASSERT_TRUE(ProgramRun::requestClose(*window));
    ASSERT_TRUE(run.waitForExit(10s).has_value());
    ASSERT_TRUE(run.start());
    window = waitForViewSize(run, 150);
    ASSERT_TRUE(window.has_value()) << run.errorOutput();
    dismissBoxes(run);
    std::this_thread::sleep_for(1s);
    window = run.waitForWindow(isMainWindow, 0ms);
    ASSERT_TRUE(window.has_value());
    expectOnScreen(*window, "at the next start");
    run.screenshot(*window, "look-start-200-on-1080");
    ASSERT_TRUE(ProgramRun::requestClose(*window));
    const auto exitCode = run.waitForExit(10s);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0) << run.errorOutput();
}

} // namespace
