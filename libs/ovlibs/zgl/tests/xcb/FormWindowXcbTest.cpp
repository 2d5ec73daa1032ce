// A window frame on a real X server: the forms' pixels on screen after the first tick, XTEST input at
// the control under the pointer in its form's coordinates with the held button seen by the frame, and
// an invalidation that changes only its own region on screen.
#include "../FormTestSupport.h"
#include "ProcessEvents.h"
#include "framework/Init_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace OV::ZGL {
namespace {

using TESTS::TestControl;

using TESTS::processUntil;

// Kept for a look: $OV_TEST_TMP/zgl-xcb/<name>.png.
void keep(const QImage& image, const char* name) {
    const QByteArray base = qgetenv("OV_TEST_TMP");
    const QString folder = (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/zgl-xcb";
    QDir().mkpath(folder);
    image.save(folder + "/" + name + ".png");
}

// The server's pixels of the frame, once they equal the back buffer (the server may take a moment).
QImage grabShowing(TESTING::FormWindow& window) {
    QImage grabbed;
    processUntil(
        [&] {
            grabbed = TESTING::grabWindow(window.windowId());
            if (grabbed.isNull() || grabbed.width() < window.backBuffer.width) return false;
            for (int32_t y = 0; y < window.backBuffer.height; ++y)
                for (int32_t x = 0; x < window.backBuffer.width; ++x)
                    if ((grabbed.pixel(x, y) & 0xFFFFFFu) != (*window.backBuffer.pixelAt(x, y) & 0xFFFFFFu))
                        return false;
            return true;
        },
        2000);
    return grabbed;
}

// Waits until the window has stopped painting (exposes after mapping repaint the whole window): half a
// second without a paint, since on a loaded machine the server's last exposes can come late.
void settle(TESTING::FormWindow& window) {
    QElapsedTimer quiet, total;
    quiet.start();
    total.start();
    int paints = window.paints;
    while (quiet.elapsed() < 500 && total.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (window.paints != paints) {
            paints = window.paints;
            quiet.restart();
        }
    }
}

class FormWindowXcb : public testing::Test {
protected:
    void SetUp() override {
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        ASSERT_TRUE(UIA::Init_UIA());
        sizedForm(top, 240, 60, 0xFF2B2F36);
        sizedForm(bottom, 240, 90, 0xFF3A4F6A);
        knob = new TestControl(1, {20, 10, 60, 40});
        knob->colour = 0xFFE8A030;
        top.addControl(knob);
        button = new TestControl(2, {100, 20, 160, 50});
        button->colour = 0xFF30B070;
        bottom.addControl(button);
        ASSERT_TRUE(window.open(60, 60, 240, 150));
        window.forms.addFormBelow(&top, true);
        window.forms.addFormBelow(&bottom, true);
    }
    void TearDown() override { window.forms.clear(); }

    static void sizedForm(Form& form, int32_t w, int32_t h, uint32_t colour) {
        form.setSize(w, h);
        form.setBackgroundColour(colour);
        form.open();
    }

    TESTING::FormWindow window;
    Form top, bottom;
    TestControl* knob = nullptr;
    TestControl* button = nullptr;
};

TEST_F(FormWindowXcb, TheFormsPixelsAreOnScreenAfterTheFirstTick) {
    ASSERT_TRUE(window.tick()) << "the first tick paints every form";
    const QImage grabbed = grabShowing(window);
    ASSERT_FALSE(grabbed.isNull());
    keep(grabbed, "frame-first-tick");
    struct Probe {
        int x, y;
        uint32_t colour;
        const char* what;
    };
    const Probe probes[] = {
        {5, 5, 0x2B2F36, "top form"},       {30, 20, 0xE8A030, "its control"},
        {5, 100, 0x3A4F6A, "bottom form"},  {120, 90, 0x30B070, "its control at y + 60"},
        {239, 149, 0x3A4F6A, "last pixel"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(grabbed.pixel(p.x, p.y) & 0xFFFFFFu, p.colour) << p.what;
    // A window manager may still expose the window late on a loaded machine, and the next tick repaints
    // that rightly: let those pass, then a tick with nothing invalid must paint nothing.
    settle(window);
    for (int late = 0; late < 3 && window.tick(); ++late) {
    }
    EXPECT_FALSE(window.tick()) << "nothing changed since";
}

TEST_F(FormWindowXcb, PointerInputReachesTheControlInFormCoordinatesAndTheFrameSeesTheHeldButton) {
    window.tick();
    std::vector<Point> presses;
    uint32_t heldDuringPress = 0;
    button->hook = [&](uint32_t id, UIA::EventData* data) {
        if (id != UIA::EventId::mouseButton) return button->Control::handleEvent(id, data);
        const auto* m = static_cast<UIA::MouseEventData*>(data);
        if (m->actionOrVertical == 1) presses.push_back({m->x, m->y});
        return true;
    };
    QWindow* surface = window.implementation()->nativeHandle();
    TESTING::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    const QPoint at = surface->mapToGlobal(QPoint(130, 95));
    input.moveTo(at.x(), at.y());
    input.button(1, true);
    input.sync();
    ASSERT_TRUE(processUntil([&] { return !presses.empty(); }));
    heldDuringPress = window.currentMouseButtons();
    input.button(1, false);
    input.sync();
    processUntil([&] { return window.currentMouseButtons() == 0; }, 2000);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], (Point{130, 35})) << "window (130, 95) is (130, 35) in the bottom form";
    EXPECT_EQ(heldDuringPress, 1u) << "the left button, as Qt reports it";
    EXPECT_EQ(window.currentMouseButtons(), 0u);
}

TEST_F(FormWindowXcb, AnInvalidationChangesOnlyItsRegionOnScreen) {
    // A late expose from a loaded server adds a paint of its own, which shows the whole back buffer: such
    // a round proves nothing and is run again with the next colour.
    const uint32_t colours[] = {0xFFD04040, 0xFF40D040, 0xFF4040D0};
    for (int round = 0; round < 3; ++round) {
        window.tick();
        settle(window);
        const QImage before = grabShowing(window);
        ASSERT_FALSE(before.isNull());
        const int paintsBefore = window.paints;
        // A mark in the back buffer outside the invalidated area must not reach the screen.
        const uint32_t unmarked = *window.backBuffer.pixelAt(200, 5);
        *window.backBuffer.pixelAt(200, 5) = 0xFFFF00FFu;
        button->colour = colours[round];
        button->invalidate(0);
        ASSERT_TRUE(window.tick());
        QImage after;
        processUntil(
            [&] {
                after = TESTING::grabWindow(window.windowId());
                return !after.isNull() && (after.pixel(120, 90) & 0xFFFFFFu) == (colours[round] & 0xFFFFFFu);
            },
            2000);
        *window.backBuffer.pixelAt(200, 5) = unmarked;
        if (window.paints > paintsBefore + 1 && round < 2) continue;
        keep(after, "frame-after-invalidation");
        ASSERT_EQ(after.size(), before.size());
        GP::Rect changed{after.width(), after.height(), 0, 0};
        int count = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    ++count;
                    changed = {std::min(changed.left, x), std::min(changed.top, y),
                               std::max(changed.right, x + 1), std::max(changed.bottom, y + 1)};
                }
        EXPECT_EQ(changed, (GP::Rect{100, 80, 160, 110})) << "the control's rectangle in the window";
        EXPECT_EQ(count, 60 * 30);
        EXPECT_EQ(after.pixel(200, 5), before.pixel(200, 5)) << "the mark outside stayed off screen";
        return;
    }
}

} // namespace
} // namespace OV::ZGL
