// The Qt Quick frame on a real X server, drawn by Qt Quick's software renderer: the same forms show the
// same pixels as in a child-window frame, XTEST input reaches the control under the pointer in its
// form's coordinates, and a control's change reaches the screen only in its own rectangle.
#include "../FormTestSupport.h"
#include "ProcessEvents.h"
#include "framework/Init_UIA.h"
#include "framework/QuickWindow_UIA.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/QuickHybridItemFrame_ZGL.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <functional>

namespace OV::ZGL {
namespace {

using TESTS::TestControl;

using TESTS::processFor;
using TESTS::processUntil;

// Kept for a look: $OV_TEST_TMP/zgl-xcb/<name>.png.
void keep(const QImage& image, const char* name) {
    // An unset or empty variable falls back to the system's temporary folder.
    const QByteArray base = qgetenv("OV_TEST_TMP");
    const QString folder = (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/zgl-xcb";
    QDir().mkpath(folder);
    image.save(folder + "/" + name + ".png");
}

// Counts pixels whose colour differs, ignoring alpha. Different sizes give -1, so a comparison
// with 0 fails instead of reading outside the smaller image.
int differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += (a.pixel(x, y) & 0xFFFFFFu) != (b.pixel(x, y) & 0xFFFFFFu);
    return count;
}

// Two stacked forms of 240 × 60 and 240 × 90, each with a control.
struct TestForms {
    // The manager receives the addresses of the two member forms, so it must be cleared before
    // this struct is destroyed. The bottom form starts at y 60 in the view, which puts the
    // button's rectangle at (100, 80) to (160, 110) there.
    explicit TestForms(FormManager& m) {
        sized(top, 240, 60, 0xFF2B2F36);
        knob = new TestControl(1, {20, 10, 60, 40});
        knob->colour = 0xFFE8A030;
        top.addControl(knob);
        sized(bottom, 240, 90, 0xFF3A4F6A);
        button = new TestControl(2, {100, 20, 160, 50});
        button->colour = 0xFF30B070;
        bottom.addControl(button);
        m.addFormBelow(&top, true);
        m.addFormBelow(&bottom, true);
    }
    static void sized(Form& form, int32_t w, int32_t h, uint32_t colour) {
        form.setSize(w, h);
        form.setBackgroundColour(colour);
        form.open();
    }
    Form top, bottom;
    TestControl* knob = nullptr;
    TestControl* button = nullptr;
};

class QuickFrameXcb : public testing::Test {
protected:
    void SetUp() override {
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        ASSERT_TRUE(UIA::Init_UIA());
        view.resize(240, 150);
        // The child-window test asks for x 60 and a width of 240, which ends at 300, so a view at
        // 320 stays clear of it.
        view.setPosition(320, 60);
        frame = new QuickHybridItemFrame(&manager, view.contentItem());
        frame->setClientSize(240, 150);
        view.show();
        ASSERT_TRUE(processUntil([&] { return view.isExposed(); }));
    }
    void TearDown() override {
        // The frame was built on the manager and on the view's content item, so it goes before
        // both. After a skipped SetUp it is still null, and deleting null does nothing.
        delete frame;
        manager.clear();
    }
    // The view's pixels once they hold the probe's colour and Qt has stopped painting.
    QImage grabView(int x, int y, uint32_t colour) {
        QImage grabbed;
        // The result of the wait is dropped: after three seconds without the colour a picture is
        // still returned, and the caller's pixel checks have to fail on it. The size is tested
        // before the pixel is read, because an early grab may be too small.
        processUntil(
            [&] {
                grabbed = TESTING::grabWindow(view.winId());
                return grabbed.width() >= 240 && grabbed.height() >= 150 &&
                       (grabbed.pixel(x, y) & 0xFFFFFFu) == colour;
            },
            3000);
        // The probe's colour may show before the rest is painted, so the view is grabbed again
        // after a pause.
        processFor(100);
        return TESTING::grabWindow(view.winId()).copy(0, 0, 240, 150);
    }

    ov::qt::QuickWindow view;
    FormManager manager;
    // Declared after manager, because its constructor already adds the forms there. Members are
    // destroyed in reverse order, so the forms die first, which is why TearDown clears the
    // manager.
    TestForms forms{manager};
    QuickHybridItemFrame* frame = nullptr;
};

TEST_F(QuickFrameXcb, TheFormsShowTheSamePixelsAsInAChildWindowFrame) {
    TESTING::FormWindow window;
    TestForms windowForms(window.forms);
    // Locals are destroyed in reverse order, so this clears the window's manager before
    // windowForms goes, even when an ASSERT below leaves the test early.
    struct Clear {
        FormManager& m;
        ~Clear() { m.clear(); }
    } clearFirst{window.forms};
    ASSERT_TRUE(window.open(60, 60, 240, 150));
    ASSERT_TRUE(window.tick());
    QImage inWindow;
    processUntil(
        [&] {
            inWindow = TESTING::grabWindow(window.windowId());
            // The probe (120, 90) is (120, 30) in the bottom form, inside the button.
            return !inWindow.isNull() && (inWindow.pixel(120, 90) & 0xFFFFFFu) == 0x30B070u;
        },
        3000);
    processFor(100);
    inWindow = TESTING::grabWindow(window.windowId()).copy(0, 0, 240, 150);

    const QImage inView = grabView(120, 90, 0x30B070u);
    keep(inView, "quick-frame");
    EXPECT_EQ(inView.pixel(30, 20) & 0xFFFFFFu, 0xE8A030u) << "the top form's control";
    EXPECT_EQ(differing(inView, inWindow), 0) << "the same pixels in both frames";
}

TEST_F(QuickFrameXcb, PointerInputReachesTheControlInFormCoordinates) {
    // The picture is not needed; the call waits until the button is on the screen before input is
    // sent.
    grabView(120, 90, 0x30B070u);
    std::vector<Point> presses;
    // The hook records events whose actionOrVertical is 1 and swallows the other button events, so
    // the release below must not add a second entry.
    forms.button->hook = [&](uint32_t id, UIA::EventData* data) {
        if (id != UIA::EventId::mouseButton) return forms.button->Control::handleEvent(id, data);
        const auto* m = static_cast<UIA::MouseEventData*>(data);
        if (m->actionOrVertical == 1) presses.push_back({m->x, m->y});
        return true;
    };
    TESTING::XTestInput input;
    ASSERT_TRUE(input.isOpen());
    // XTEST moves the pointer in screen coordinates, so the view's point is mapped first.
    const QPoint at = view.mapToGlobal(QPoint(130, 95));
    input.moveTo(at.x(), at.y());
    input.button(1, true);
    input.sync();
    ASSERT_TRUE(processUntil([&] { return !presses.empty(); }));
    input.button(1, false);
    input.sync();
    // Leaves time for an unwanted second press to arrive before the count is checked.
    processFor(100);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], (Point{130, 35})) << "view (130, 95) is (130, 35) in the bottom form";
}

TEST_F(QuickFrameXcb, AControlsChangeReachesTheScreenOnlyInItsRectangle) {
    const QImage before = grabView(120, 90, 0x30B070u);
    forms.button->colour = 0xFFD04040;
    // The colour is a plain field and setting it announces nothing, so the control is invalidated
    // and the frame told by hand.
    forms.button->invalidate(0);
    frame->contentChanged();
    const QImage after = grabView(120, 90, 0xD04040u);
    keep(after, "quick-frame-after-change");
    // Starts inside out, so the first differing pixel sets all four sides. Right and bottom are
    // exclusive, hence the + 1 below. With no difference it stays inside out and the comparison
    // fails.
    GP::Rect changed{after.width(), after.height(), 0, 0};
    int count = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y)) {
                ++count;
                changed = {std::min(changed.left, x), std::min(changed.top, y),
                           std::max(changed.right, x + 1), std::max(changed.bottom, y + 1)};
            }
    EXPECT_EQ(changed, (GP::Rect{100, 80, 160, 110})) << "the control's rectangle in the view";
    // Two opposite corner pixels would be enough for the bounds above; the count shows that the
    // whole 60 by 30 area changed.
    EXPECT_EQ(count, 60 * 30);
}

} // namespace
} // namespace OV::ZGL
