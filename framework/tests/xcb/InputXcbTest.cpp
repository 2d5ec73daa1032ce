// A user's pointer and keys through the X server (XTEST) reach a framework window as its mouse, wheel, key
// and modifier events.
#include "framework/Init_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "framework/Picture_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/WindowImplQt_UIA.h"
#include "framework/Window_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"
#include "platform/ui/KeyMap.h"
#include "testing/GuiTestHarness.h"

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cmath>
#include <vector>

namespace {

using namespace OV::UIA;
using OV::TESTING::XTestInput;
using UiaTest::ApplicationScope;
using UiaTest::processFor;
using UiaTest::processUntil;
using UiaTest::RecordingWindow;

struct Seen {
    uint32_t id = 0;
    uint32_t code = 0; // key code, modifiers
    int32_t a = 0;     // position code or x
    int32_t b = 0;     // y
    int32_t c = 0;     // button or delta
    int32_t d = 0;     // action or vertical
};

class InputXcb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Init_UIA());
        AppModule::plugInType() = 1;
        window.onEventHook = [this](uint32_t id, EventData* data) {
            if (id < 1000 || id > 1103) return -1;
            Seen s{id};
            if (id <= 1005) {
                auto* m = static_cast<MouseEventData*>(data);
                s = {id, m->modifiers, m->x, m->y, m->buttonOrDelta, m->actionOrVertical};
            } else if (id == EventId::keyDown || id == EventId::keyUp) {
                auto* k = static_cast<KeyEventData*>(data);
                s = {id, k->keyCode, k->positionCode, k->firstPress ? 1 : 0};
            } else if (id == EventId::modifiersChanged) {
                s.code = static_cast<ModifierEventData*>(data)->modifiers;
            }
            seen.push_back(s);
            return -1;
        };
        ASSERT_TRUE(window.createImpl(UiaTest::clientWindow(100, 100, 300, 200)));
        window.show(true);
        surface = window.implementation()->nativeHandle();
        ASSERT_TRUE(processUntil([&] { return surface->isExposed(); }));
        surface->requestActivate();
        ASSERT_TRUE(processUntil([&] { return surface->isActive(); }));
        ASSERT_TRUE(input.isOpen());
        processFor(100);
        seen.clear();
    }
    void TearDown() override {
        if (window.implementation() != nullptr) window.implementation()->destroyWindow();
        AppModule::plugInType() = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Exit_UIA();
    }
    // The screen pixel of a point given in the window's own pixels, from where the X server has the
    // window: a window manager's frame may put it where Qt's device-independent units cannot say exactly.
    QPoint screenPixel(QPoint inWindow) const {
        QProcess info;
        info.start("xwininfo", {"-id", QString::number(surface->winId())});
        info.waitForFinished(10000);
        const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
        const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(text);
        const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(text);
        if (!x.hasMatch() || !y.hasMatch()) {
            const qreal ratio = surface->devicePixelRatio();
            const QPoint origin = surface->mapToGlobal(QPoint(0, 0));
            return QPoint(static_cast<int>(std::lround(origin.x() * ratio)) + inWindow.x(),
                          static_cast<int>(std::lround(origin.y() * ratio)) + inWindow.y());
        }
        return QPoint(x.captured(1).toInt() + inWindow.x(), y.captured(1).toInt() + inWindow.y());
    }
    void moveInWindow(QPoint p) {
        const QPoint at = screenPixel(p);
        input.moveTo(at.x(), at.y());
    }
    std::vector<Seen> only(uint32_t id) const {
        std::vector<Seen> out;
        for (const Seen& s : seen)
            if (s.id == id) out.push_back(s);
        return out;
    }
    // Waits for the server's events to arrive as Qt events.
    void settle() { processFor(150); }

    ApplicationScope scope;
    RecordingWindow<Window> window;
    QWindow* surface = nullptr;
    XTestInput input;
    std::vector<Seen> seen;
};

TEST_F(InputXcb, ClicksReleasesOutsideAndDoubleClicks) {
    moveInWindow({40, 30});
    input.click(1);
    settle();
    // Pressed inside, released outside: the release is still the window's.
    moveInWindow({50, 50});
    input.button(1, true);
    moveInWindow({-60, 250});
    input.button(1, false);
    settle();
    processFor(600); // past the double-click time
    moveInWindow({20, 20});
    input.click(3);
    input.click(3);
    settle();
    std::vector<std::vector<int32_t>> buttons;
    for (const Seen& s : only(EventId::mouseButton))
        buttons.push_back({s.a, s.b, s.c, s.d});
    const std::vector<std::vector<int32_t>> expected = {
        {40, 30, 1, 1},
        {40, 30, 1, 2},
        {50, 50, 1, 1},
        {-60, 250, 1, 2},
        {20, 20, 2, 1},
        {20, 20, 2, 2},
        // Qt reports the second press of a double click as a press, then the double click.
        {20, 20, 2, 1},
        {20, 20, 2, 3},
        {20, 20, 2, 2},
    };
    EXPECT_EQ(buttons, expected);
    // The drag outside moved under the grab.
    bool capturedOutside = false;
    for (const Seen& s : only(EventId::mouseCaptureMove))
        capturedOutside |= s.a == -60 && s.b == 250;
    EXPECT_TRUE(capturedOutside);
    EXPECT_FALSE(only(EventId::mouseEnter).empty());
}

TEST_F(InputXcb, WheelNotchesAreVerticalUnlessShiftIsHeld) {
    moveInWindow({10, 10});
    input.click(4);
    settle();
    const unsigned shift = input.keycodeOf(XK_Shift_L);
    input.key(shift, true);
    input.click(4);
    input.key(shift, false);
    settle();
    const auto wheels = only(EventId::mouseWheel);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].c, 120);
    EXPECT_EQ(wheels[0].d, 1);
    EXPECT_EQ(wheels[1].d, 0);
    EXPECT_EQ(wheels[1].code & Modifier::shift, Modifier::shift);
}

TEST_F(InputXcb, ShiftAloneAndTheTwoEnterKeys) {
    const unsigned shift = input.keycodeOf(XK_Shift_L);
    input.key(shift, true);
    input.key(shift, false);
    settle();
    std::vector<std::vector<int64_t>> events;
    for (const Seen& s : seen)
        events.push_back({s.id, s.code, s.id == EventId::modifiersChanged ? 0 : s.a});
    const std::vector<std::vector<int64_t>> expected = {
        {1103, Modifier::shift, 0}, {1100, Modifier::shift, -1}, {1101, 0, -1}, {1103, 0, 0}};
    EXPECT_EQ(events, expected);

    seen.clear();
    for (unsigned long sym : {XK_Return, XK_KP_Enter}) {
        const unsigned code = input.keycodeOf(sym);
        input.key(code, true);
        input.key(code, false);
    }
    settle();
    const auto downs = only(EventId::keyDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].code, KeyCode::enter);
    EXPECT_EQ(downs[1].code, Modifier::keypad | KeyCode::enter);
    EXPECT_EQ(downs[0].b, 1);
}

TEST_F(InputXcb, AfterSwitchingToAGermanLayoutTheYPositionTypesZ) {
    const auto setLayout = [](const char* layout) {
        return QProcess::execute("setxkbmap", {"-display", qEnvironmentVariable("DISPLAY"), layout});
    };
    ASSERT_EQ(setLayout("de"), 0);
    processFor(200);
    constexpr unsigned yPosition = 21 + 8; // evdev KEY_Y
    input.key(yPosition, true);
    input.key(yPosition, false);
    settle();
    EXPECT_EQ(setLayout("us"), 0);
    processFor(200);
    const auto downs = only(EventId::keyDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].code, uint32_t('Z'));
    EXPECT_EQ(downs[0].a, 'Y');
}

// The key tables follow the keymap the server holds, not the layout names the system was set up with:
// after the server switched to a German layout the Y position types Z, for a key without keysym too.
TEST_F(InputXcb, TheKeyTablesAreBuiltFromTheServersLiveKeymap) {
    const auto setLayout = [](const char* layout) {
        return QProcess::execute("setxkbmap", {"-display", qEnvironmentVariable("DISPLAY"), layout});
    };
    constexpr unsigned yPosition = 21 + 8; // evdev KEY_Y
    struct Case {
        const char* layout;
        uint32_t keysym;
        uint32_t keyCode;
    } cases[] = {{"de", XK_z, 'Z'}, {"us", XK_y, 'Y'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ASSERT_EQ(setLayout(c.layout), 0);
        processFor(100);
        OV::PLATFORM::KeyMap live;
        ASSERT_TRUE(live.loadFromServer());
        EXPECT_EQ(live.baseKeysym(yPosition), c.keysym);
        // A layout change reaches the window: its tables are refilled from the server's map.
        QEvent changed(QEvent::KeyboardLayoutChange);
        QCoreApplication::sendEvent(surface, &changed);
        EXPECT_EQ(keyPressCodes(yPosition, 0, 0, false).keyCode, c.keyCode);
    }
}

// A host of kind 8 keeps Alt from its plug-in's window: there the Alt bit comes from the key held on the
// server, for mouse and key events alike; any other host reports what the event carries.
TEST_F(InputXcb, UnderHostKindEightAltHeldOnTheServerSetsTheAltBit) {
    const unsigned altKey = input.keycodeOf(XK_Alt_L);
    ASSERT_NE(altKey, 0u);
    struct Case {
        uint32_t hostKind;
        bool altHeld;
        uint32_t modifiers;
    } cases[] = {{8, true, Modifier::alt}, {8, false, 0}, {1, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hostKind << (c.altHeld ? " Alt held" : ""));
        AppModule::plugInType() = c.hostKind;
        if (c.altHeld) input.key(altKey, true);
        input.sync();
        seen.clear();
        // The event itself carries no Alt, as under a host that takes the key.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), surface->mapToGlobal(QPointF(20, 20)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
        if (c.altHeld) input.key(altKey, false);
        input.sync();
        const auto moves = only(EventId::mouseMove);
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.back().code, c.modifiers);
        settle();
    }
}

// A device's relative motion reaches the window the pointer is in as event 1006: the pointer's last
// position, and the raw counts times 0.019 x 10^1.747 (the default mouse speed).
TEST_F(InputXcb, RelativeMotionOfTheDeviceArrivesAsRawMouseEvents) {
    std::vector<RawMouseEventData> raws;
    auto recording = window.onEventHook;
    window.onEventHook = [&raws, recording](uint32_t id, EventData* data) {
        if (id == EventId::rawMouseMove) raws.push_back(*static_cast<RawMouseEventData*>(data));
        return recording(id, data);
    };
    moveInWindow(QPoint(40, 30));
    settle();
    ASSERT_FALSE(only(EventId::mouseMove).empty());
    const Seen last = only(EventId::mouseMove).back();
    raws.clear();

    input.moveBy(5, -3);
    settle();
    const double factor = 0.019 * std::pow(10.0, 1.747);
    ASSERT_EQ(raws.size(), 1u);
    // The device's report comes before the pointer's move it makes: the position is the one before it.
    EXPECT_EQ(raws[0].x, last.a);
    EXPECT_EQ(raws[0].y, last.b);
    EXPECT_DOUBLE_EQ(raws[0].dx, 5 * factor);
    EXPECT_DOUBLE_EQ(raws[0].dy, -3 * factor);

    // A child window the pointer is in hears it, not its parent.
    RecordingWindow<ChildWindow> child;
    std::vector<RawMouseEventData> childRaws;
    child.onEventHook = [&childRaws](uint32_t id, EventData* data) {
        if (id == EventId::rawMouseMove) childRaws.push_back(*static_cast<RawMouseEventData*>(data));
        return -1;
    };
    WindowCreationInfo inside = UiaTest::clientWindow(150, 100, 100, 80);
    inside.contentFlags = ContentFlag::size | ContentFlag::position | ContentFlag::owner;
    inside.owner = &window;
    ASSERT_TRUE(child.createImpl(inside));
    settle();
    moveInWindow(QPoint(200, 140));
    settle();
    raws.clear();
    input.moveBy(1, 1);
    settle();
    EXPECT_TRUE(raws.empty());
    EXPECT_EQ(childRaws.size(), 1u);
    child.implementation()->destroyWindow();

    // Another window that the pointer is not in hears nothing; a window that left the pointer neither.
    moveInWindow(QPoint(500, 500));
    settle();
    raws.clear();
    input.moveBy(2, 2);
    settle();
    EXPECT_TRUE(raws.empty());
}

TEST_F(InputXcb, TheHarnessReadsBackWhatTheWindowPainted) {
    Picture picture;
    UiaTest::makeTestPicture(picture, 300, 200);
    window.picture = &picture;
    window.implementation()->updateNow();
    ASSERT_TRUE(processUntil([&] { return window.paints > 0; }));
    processFor(150);
    const QImage grabbed = OV::TESTING::grabWindow(surface->winId());
    ASSERT_EQ(grabbed.size(), QSize(300, 200));
    int differing = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            differing += (grabbed.pixel(x, y) & 0xFFFFFFu) != (*picture.pixelAt(x, y) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0);
}

// Run in a process of its own at QT_SCALE_FACTOR=1.5 by the test below.
TEST_F(InputXcb, DISABLED_AtOneAndAHalfAClickIsReportedInLogicalUnits) {
    ASSERT_DOUBLE_EQ(surface->devicePixelRatio(), 1.5);
    moveInWindow({150, 75});
    input.click(1);
    settle();
    const auto buttons = only(EventId::mouseButton);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].a, 100);
    EXPECT_EQ(buttons[0].b, 50);
}

TEST(InputXcbScaled, AtOneAndAHalfAClickIsReportedInLogicalUnits) {
    UiaTest::runInOwnProcess("InputXcb.DISABLED_AtOneAndAHalfAClickIsReportedInLogicalUnits",
                             {{"QT_SCALE_FACTOR", "1.5"}, {"QT_QPA_PLATFORM", "xcb"}});
}

} // namespace
