// Qt's input and focus events on a framework window become the framework's mouse, key, text, modifier and
// command events; Qt events are sent straight to the window's surface (offscreen platform).
#include "framework/Init_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/SystemEvents_UIA.h"
#include "framework/WindowImplQt_UIA.h"
#include "framework/tests/WindowTestSupport.h"
#include "platform/ui/KeyMap.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace OV::UIA;
using UiaTest::ApplicationScope;
using UiaTest::clientWindow;
using UiaTest::RecordingWindow;

// X keycodes (evdev + 8) and keysyms of the keys the tests press.
constexpr quint32 xShiftL = 50, xS = 39, xY = 29, xReturn = 36, xKpEnter = 104, xF5 = 71, xA = 38;
// The letter keysyms are the lower-case Latin-1 codes, so symS is 0x73, 's'. A press with Shift
// held brings the upper-case keysym instead, which is why the Shift+S case below passes 0x53 and
// not symS.
constexpr quint32 symShiftL = 0xffe1, symS = 0x73, symY = 0x79, symReturn = 0xff0d, symKpEnter = 0xff8d,
                  symF5 = 0xffc2, symA = 0x61, symDeadAcute = 0xfe51;

// What one event carried, copied out of its payload.
struct Seen {
    uint32_t id = 0;
    uint32_t code = 0; // key code, modifiers of 1103, or the mouse's modifiers
    int32_t a = 0;     // position code, or x, or command id
    int32_t b = 0;     // first press, or y
    int32_t c = 0;     // mouse button or delta
    int32_t d = 0;     // mouse action or vertical
    std::string text;
};

// Copies each input event it is told of into `seen`, in order of arrival, and answers 1 (handled)
// for the ids listed in `take` and -1 (not handled) for the rest. A test sends Qt events to the
// surface and then compares `seen` with what it expects.
class InputWindow : public RecordingWindow<Window> {
public:
    InputWindow() {
        onEventHook = [this](uint32_t id, EventData* data) {
            // Ids outside 1000 to 1202 are left out, so the window's own events, such as 1000004,
            // do not appear in `seen`, and listing them in `take` has no effect. Tests that need
            // them read `events` instead.
            if (id < 1000 || id > 1202) return -1;
            Seen s;
            s.id = id;
            // The id alone tells which payload `data` points to, and static_cast checks nothing at
            // run time. A new id therefore needs a branch with the matching type; without one it
            // is recorded with its id and zeros.
            if (id >= 1000 && id <= 1005) {
                auto* m = static_cast<MouseEventData*>(data);
                s.code = m->modifiers;
                s.a = m->x;
                s.b = m->y;
                s.c = m->buttonOrDelta;
                s.d = m->actionOrVertical;
            } else if (id == EventId::keyDown || id == EventId::keyUp) {
                auto* k = static_cast<KeyEventData*>(data);
                s.code = k->keyCode;
                s.a = k->positionCode;
                s.b = k->firstPress ? 1 : 0;
            } else if (id == EventId::modifiersChanged) {
                s.code = static_cast<ModifierEventData*>(data)->modifiers;
            } else if (id == EventId::text || id == EventId::deadKey) {
                s.text = static_cast<TextEventData*>(data)->text;
            } else if (id == EventId::command) {
                s.a = static_cast<CommandEventData*>(data)->commandId;
            }
            // The event is recorded before `take` is looked at, so a handled event still shows up.
            // With take = {1102}, a typed letter gives the ids 1100 and 1102, and what the
            // window's answer changes is what follows them.
            seen.push_back(s);
            for (uint32_t t : take)
                if (t == id) return 1;
            return -1;
        };
    }
    std::vector<uint32_t> ids() const {
        std::vector<uint32_t> out;
        for (const Seen& s : seen)
            out.push_back(s.id);
        return out;
    }
    std::vector<Seen> seen;
    std::vector<uint32_t> take; // events this window answers as handled
};

class WindowInput : public ::testing::Test {
protected:
    // Replaces the real screens by one of 1920 x 1080 without reserved edges, so that results do
    // not depend on the machine, and does so before the window is created. The surface exists only
    // after createImpl, so it is fetched last.
    void SetUp() override {
        ASSERT_TRUE(Init_UIA());
        setScreenSource([] { return std::vector<ScreenRecord>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}; });
        enumerateScreens();
        // This setting is reached through a static function and outlives the fixture, so TearDown
        // puts it back to 0.
        AppModule::plugInType() = 1;
        ASSERT_TRUE(window.createImpl(clientWindow(0, 0, 300, 200)));
        window.show(true);
        surface = window.implementation()->nativeHandle();
        ASSERT_NE(surface, nullptr);
        // Creating and showing the window reports events of its own. They are dropped here so that
        // a test's list begins with what the test causes.
        window.events.clear();
    }
    // GoogleTest runs this even when an assertion in SetUp failed, so the window may have no
    // implementation yet; hence the null test.
    void TearDown() override {
        if (window.implementation() != nullptr) window.implementation()->destroyWindow();
        AppModule::plugInType() = 0;
        setScreenSource({});
        forgetScreens();
        // Objects released with deleteLater wait for an event loop, and none is running here. A
        // null receiver means the pending deletions of every object are carried out now, before
        // the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // `held` follows Qt's rule: the buttons down after the event. A press includes its own button
    // and a release leaves it out, so the release of the last button passes Qt::NoButton.
    // sendEvent delivers before it returns, which is why the event can live on the stack and the
    // results can be checked at once.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = {}) {
        QMouseEvent e(type, at, surface->mapToGlobal(at), button, held, mods);
        QCoreApplication::sendEvent(surface, &e);
    }
    // The keycode goes in as Qt's native scan code and the keysym as its native virtual key; the
    // native modifiers are 0. `repeat` sets Qt's auto-repeat flag, which marks the presses and
    // releases produced by holding a key down.
    void key(QEvent::Type type, int qtKey, Qt::KeyboardModifiers mods, quint32 keycode, quint32 keysym,
             const QString& text = {}, bool repeat = false) {
        QKeyEvent e(type, qtKey, mods, keycode, keysym, 0, text, repeat);
        QCoreApplication::sendEvent(surface, &e);
    }

    // Declared before the window because members are destroyed in reverse order: the window goes
    // first, while the application it reports to still exists.
    ApplicationScope scope;
    InputWindow window;
    QWindow* surface = nullptr;
};

TEST_F(WindowInput, MouseButtonsMovesAndTheImplicitGrab) {
    // Enter on the first move, then moves; a press takes the grab, which holds until the last release.
    mouse(QEvent::MouseMove, {10, 20}, Qt::NoButton, Qt::NoButton);
    // Fractions are rounded, not cut off: (10.4, 20.6) is expected as (10, 21), where cutting off
    // would give 20.
    mouse(QEvent::MouseButtonPress, {10.4, 20.6}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    mouse(QEvent::MouseMove, {30, 40}, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonPress, {30, 40}, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    // The left button is still down after this release, so the grab goes on and the next move is
    // reported as 1001 although (-50, 500) lies outside the 300 x 200 window. Once the left button
    // is up as well, a move is 1002 again.
    mouse(QEvent::MouseButtonRelease, {30, 40}, Qt::RightButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, {-50, 500}, Qt::NoButton, Qt::LeftButton);
    // Released outside the window: still the window's release.
    mouse(QEvent::MouseButtonRelease, {-50, 500}, Qt::LeftButton, Qt::NoButton);
    mouse(QEvent::MouseMove, {5, 6}, Qt::NoButton, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, {7, 8}, Qt::MiddleButton, Qt::MiddleButton, Qt::ControlModifier);
    mouse(QEvent::MouseButtonRelease, {7, 8}, Qt::MiddleButton, Qt::NoButton);
    // Qt sends the double click in place of a second press. It is expected with action 3, followed
    // by an ordinary release with action 2.
    mouse(QEvent::MouseButtonDblClick, {7, 8}, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {7, 8}, Qt::LeftButton, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(surface, &leave);

    struct Expect {
        uint32_t id;
        int32_t x, y, button, action;
        uint32_t modifiers;
    };
    // The buttons are 1 for left, 2 for right and 4 for middle; the actions are 1 for press, 2 for
    // release and 3 for double click. Thirteen Qt events make fourteen rows, as the first move
    // gives both 1004 and 1002.
    const std::vector<Expect> expected = {
        {1004, 10, 20, 0, 0, 0},
        {1002, 10, 20, 0, 0, 0},
        {1000, 10, 21, 1, 1, Modifier::shift},
        {1001, 30, 40, 0, 0, 0},
        {1000, 30, 40, 2, 1, 0},
        {1000, 30, 40, 2, 2, 0},
        {1001, -50, 500, 0, 0, 0},
        {1000, -50, 500, 1, 2, 0},
        {1002, 5, 6, 0, 0, 0},
        {1000, 7, 8, 4, 1, Modifier::ctrl},
        {1000, 7, 8, 4, 2, 0},
        {1000, 7, 8, 1, 3, 0},
        {1000, 7, 8, 1, 2, 0},
        {1005, 0, 0, 0, 0, 0},
    };
    // Must be an ASSERT: with fewer events than rows, the loop below would read past the end of
    // `seen`.
    ASSERT_EQ(window.seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const Seen& s = window.seen[i];
        EXPECT_EQ(s.id, expected[i].id);
        EXPECT_EQ(s.a, expected[i].x);
        EXPECT_EQ(s.b, expected[i].y);
        EXPECT_EQ(s.c, expected[i].button);
        EXPECT_EQ(s.d, expected[i].action);
        EXPECT_EQ(s.code, expected[i].modifiers);
    }
    // Mouse events stay with the window.
    EXPECT_TRUE(scope.app->events.empty());
}

// The delta is Qt's angle passed on undivided: one notch is 120 and two notches back are -240.
// Shift with {0, 120} keeps the 120 but reports it as horizontal (0). An angle that is already
// horizontal, {120, 0}, stays so with Shift and is not turned back.
TEST_F(WindowInput, WheelNotchesAndShiftMakesThemHorizontal) {
    struct Case {
        QPoint angle;
        Qt::KeyboardModifiers mods;
        int32_t delta, vertical;
    } cases[] = {
        {{0, 120}, {}, 120, 1},
        {{0, -240}, {}, -240, 1},
        {{0, 120}, Qt::ShiftModifier, 120, 0},
        {{120, 0}, Qt::ShiftModifier, 120, 0},
    };
    for (const Case& c : cases) {
        window.seen.clear();
        QWheelEvent e({40, 30}, surface->mapToGlobal(QPointF(40, 30)), {}, c.angle, Qt::NoButton, c.mods,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(surface, &e);
        ASSERT_EQ(window.seen.size(), 1u);
        EXPECT_EQ(window.seen[0].id, EventId::mouseWheel);
        EXPECT_EQ(window.seen[0].c, c.delta);
        EXPECT_EQ(window.seen[0].d, c.vertical);
        EXPECT_EQ(window.seen[0].a, 40);
    }
}

// The press gives the window the mouse, so the first loss of focus must also end the capture. The
// event list is cleared after the press to leave just what focus and raising cause.
TEST_F(WindowInput, FocusActivationCaptureLossAndRaising) {
    mouse(QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::LeftButton);
    window.events.clear();
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(surface, &out);
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(surface, &in);
    QCoreApplication::sendEvent(surface, &out);
    window.implementation()->bringToTop();
    // The focus is lost twice, so 1000006 followed by 1000009 appears twice. 1000007 comes once,
    // since the grab of the press is already gone at the second loss. The closing 1000004 is from
    // bringToTop.
    const std::vector<uint32_t> expected = {1000007, 1000006, 1000009, 1000005,
                                            1000008, 1000006, 1000009, 1000004};
    EXPECT_EQ(window.events, expected);
}

TEST_F(WindowInput, ShiftAloneReportsTheModifierAndAKeyWithoutCharacter) {
    // As X reports them: the state before the event; Qt's modifiers() gives the state after it.
    key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, xShiftL, symShiftL);
    key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier, xShiftL, symShiftL);
    // The modifier change comes before the key-down but after the key-up. The key-down code thus
    // already holds Shift while the key-up code is 0, and both carry position -1, because Shift
    // has no character to name its position by.
    ASSERT_EQ(window.ids(), (std::vector<uint32_t>{1103, 1100, 1101, 1103}));
    EXPECT_EQ(window.seen[0].id, 1103u);
    EXPECT_EQ(window.seen[0].code, Modifier::shift);
    EXPECT_EQ(window.seen[1].id, 1100u);
    EXPECT_EQ(window.seen[1].code, Modifier::shift);
    EXPECT_EQ(window.seen[1].a, -1);
    EXPECT_EQ(window.seen[2].id, 1101u);
    EXPECT_EQ(window.seen[2].code, 0u);
    EXPECT_EQ(window.seen[2].a, -1);
    EXPECT_EQ(window.seen[3].id, 1103u);
    EXPECT_EQ(window.seen[3].code, 0u);
    // Nobody took them: each went on to the application.
    EXPECT_EQ(scope.app->events, (std::vector<uint32_t>{1103, 1100, 1101, 1103}));

    // A key that has neither character nor position, and no modifier held, is not reported.
    window.seen.clear();
    key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 0, 0x1008ff99);
    EXPECT_TRUE(window.seen.empty());
}

// The position follows from the keycode less 8: S is 39 - 8 = 31 and F5 is 71 - 8 = 63. Keypad
// Enter differs: 104 - 8 = 96, yet it is expected at 28 + 0x80 = 156, the main Enter's code plus
// 0x80. Letters are expected in upper case whether the keysym is 0x73 or 0x53.
TEST_F(WindowInput, KeyCodesOfEnterKeypadAndLayouts) {
    struct Case {
        const char* name;
        int qtKey;
        Qt::KeyboardModifiers mods;
        quint32 keycode, keysym;
        uint32_t keyCode;
        int32_t position;
    } cases[] = {
        {"main Enter", Qt::Key_Return, {}, xReturn, symReturn, KeyCode::enter, positionCode(28)},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, xKpEnter, symKpEnter,
         Modifier::keypad | KeyCode::enter, positionCode(28 + 0x80)},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, xS, symS, Modifier::ctrl | 'S', positionCode(31)},
        {"Shift+S keeps the key's character", Qt::Key_S, Qt::ShiftModifier, xS, 0x53, Modifier::shift | 'S',
         positionCode(31)},
        {"F5", Qt::Key_F5, {}, xF5, symF5, KeyCode::f1 + 4, positionCode(63)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.seen.clear();
        key(QEvent::KeyPress, c.qtKey, c.mods, c.keycode, c.keysym);
        // A modifier event can come before the key-down, so the loop searches by id rather than
        // taking the first entry. Without `found`, a case that reported no key-down would pass
        // with nothing checked.
        bool found = false;
        for (const Seen& s : window.seen) {
            if (s.id != EventId::keyDown) continue;
            found = true;
            EXPECT_EQ(s.code, c.keyCode) << std::hex << s.code;
            EXPECT_EQ(s.a, c.position);
        }
        EXPECT_TRUE(found);
        // Sent without modifiers, so that Ctrl or Shift from this case does not stay in force for
        // the next one.
        key(QEvent::KeyRelease, c.qtKey, {}, c.keycode, c.keysym);
    }

    // A German layout: the key at the Y position types 'Z' and keeps its position 'Y'.
    OV::PLATFORM::KeyMap german;
    ASSERT_TRUE(german.load("de"));
    // The cache is filled from the key map alone and belongs to no window, so the German layout
    // would stay in force for later tests. The second half rebuilds it from "us" and shows that
    // the same keycode, 29, then gives 'Y' as its character.
    rebuildKeyCharacterCache(german);
    window.seen.clear();
    key(QEvent::KeyPress, Qt::Key_Z, {}, xY, 0x7a, "z");
    ASSERT_FALSE(window.seen.empty());
    EXPECT_EQ(window.seen[0].id, EventId::keyDown);
    EXPECT_EQ(window.seen[0].code, uint32_t('Z'));
    EXPECT_EQ(window.seen[0].a, 'Y');
    OV::PLATFORM::KeyMap us;
    ASSERT_TRUE(us.load("us"));
    rebuildKeyCharacterCache(us);
    window.seen.clear();
    key(QEvent::KeyPress, Qt::Key_Y, {}, xY, symY, "y");
    ASSERT_FALSE(window.seen.empty());
    EXPECT_EQ(window.seen[0].code, uint32_t('Y'));
}

TEST_F(WindowInput, TextAndDeadKeys) {
    key(QEvent::KeyPress, Qt::Key_A, {}, xA, symA, "a");
    // This press carries no text, so the accent U+00B4 that is expected with 1104 has to come from
    // the key itself.
    key(QEvent::KeyPress, Qt::Key_Dead_Acute, {}, 21, symDeadAcute);
    // Control characters (Ctrl+A) are no text.
    key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, xA, symA, QString(QChar(1)));
    std::vector<std::pair<uint32_t, std::string>> texts;
    for (const Seen& s : window.seen)
        if (s.id == EventId::text || s.id == EventId::deadKey) texts.emplace_back(s.id, s.text);
    const std::vector<std::pair<uint32_t, std::string>> expected = {{1102, "a"}, {1104, "\u00B4"}};
    EXPECT_EQ(texts, expected);
}

TEST_F(WindowInput, AcceleratorsAtKeyDownWithCtrlAndAfterUnhandledTextForPlainKeys) {
    // An accelerator is registered under the code that a key-down reports: modifier bits joined
    // with the upper-case character, or a function key's code. F5 is f1 + 4.
    scope.app->accelerators().add(Modifier::ctrl | 'S', 501);
    scope.app->accelerators().add('A', 502);
    scope.app->accelerators().add(KeyCode::f1 + 4, 503);
    struct Case {
        const char* name;
        int qtKey;
        Qt::KeyboardModifiers mods;
        quint32 keycode, keysym;
        QString text;
        std::vector<uint32_t> take;
        bool repeat;
        std::vector<uint32_t> ids;
        int32_t command;
    } cases[] = {
        {"Ctrl+S at key-down",
         Qt::Key_S,
         Qt::ControlModifier,
         xS,
         symS,
         QString(QChar(0x13)),
         {},
         false,
         {1103, 1100, 1200},
         501},
        {"plain letter after its text", Qt::Key_A, {}, xA, symA, "a", {}, false, {1100, 1102, 1200}, 502},
        {"taken text runs no accelerator", Qt::Key_A, {}, xA, symA, "a", {1102}, false, {1100, 1102}, 0},
        {"taken key runs no accelerator", Qt::Key_A, {}, xA, symA, "a", {1100}, false, {1100, 1102}, 0},
        {"a repeat runs no accelerator", Qt::Key_A, {}, xA, symA, "a", {}, true, {1100, 1102}, 0},
        {"function key at key-down", Qt::Key_F5, {}, xF5, symF5, {}, {}, false, {1100, 1200}, 503},
    };
    // With Ctrl or a function key, the command 1200 directly follows the key-down. With a plain
    // letter it waits for the text, so that a window which takes 1100 or 1102, such as one with a
    // text field, keeps the letter for itself. Taking the key-down does not hold back the text:
    // 1102 still comes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.seen.clear();
        window.take = c.take;
        key(QEvent::KeyPress, c.qtKey, c.mods, c.keycode, c.keysym, c.text, c.repeat);
        EXPECT_EQ(window.ids(), c.ids);
        // Stays 0 when no command event came, which is what the rows without 1200 expect; the
        // registered commands begin at 501.
        int32_t command = 0;
        for (const Seen& s : window.seen)
            if (s.id == EventId::command) command = s.a;
        EXPECT_EQ(command, c.command);
        window.take.clear();
        // The release without modifiers takes Ctrl back. Otherwise the row after Ctrl+S would
        // begin with 1103, the modifier change, and not with 1100.
        key(QEvent::KeyRelease, c.qtKey, {}, c.keycode, c.keysym);
    }
}

TEST_F(WindowInput, AHeldKeyIsAFirstPressThenRepeatsWithOneRelease) {
    key(QEvent::KeyPress, Qt::Key_A, {}, xA, symA, "a");
    // Holding a key makes Qt send release and press pairs marked as repeats. The repeated release
    // must vanish and the repeated press arrive with firstPress 0, so four Qt events become three:
    // (1100, 1), (1100, 0), (1101, 0).
    key(QEvent::KeyRelease, Qt::Key_A, {}, xA, symA, "a", true);
    key(QEvent::KeyPress, Qt::Key_A, {}, xA, symA, "a", true);
    key(QEvent::KeyRelease, Qt::Key_A, {}, xA, symA, "a");
    std::vector<std::pair<uint32_t, int32_t>> keys;
    for (const Seen& s : window.seen)
        if (s.id == EventId::keyDown || s.id == EventId::keyUp) keys.emplace_back(s.id, s.b);
    EXPECT_EQ(keys, (std::vector<std::pair<uint32_t, int32_t>>{{1100, 1}, {1100, 0}, {1101, 0}}));
}

TEST(WindowSizeLimits, TheWindowsLimitsBecomeQtsMinimumAndMaximumAtMost16000) {
    ASSERT_TRUE(Init_UIA());
    ApplicationScope scope;
    struct Case {
        SizeLimitsEventData limits;
        QSize minimum, maximum;
    };
    SizeLimitsEventData both;
    both.flags = SizeLimitsEventData::hasMinimum | SizeLimitsEventData::hasMaximum;
    both.minWidth = 120;
    both.minHeight = 80;
    both.maxWidth = 800;
    both.maxHeight = 600;
    // Gives a maximum but no minimum, so Qt's minimum stays (0, 0). Each side is capped on its
    // own: 100000 and 20000 both become 16000.
    SizeLimitsEventData huge;
    huge.flags = SizeLimitsEventData::hasMaximum;
    huge.maxWidth = 100000;
    huge.maxHeight = 20000;
    const Case cases[] = {{both, {120, 80}, {800, 600}}, {huge, {0, 0}, {16000, 16000}}};
    for (const Case& c : cases) {
        RecordingWindow<Window> window;
        // The window is asked for its limits through an event: it gets a payload with no flags
        // set, fills it in and answers 1. The hook has to be in place before createImpl, since the
        // surface carries the limits as soon as that call returns.
        window.onEventHook = [&c](uint32_t id, EventData* data) {
            if (id != EventId::sizeLimits) return -1;
            auto* limits = static_cast<SizeLimitsEventData*>(data);
            EXPECT_EQ(limits->flags, 0u);
            *limits = c.limits;
            return 1;
        };
        ASSERT_TRUE(window.createImpl(clientWindow(0, 0, 300, 200)));
        QWindow* surface = window.implementation()->nativeHandle();
        EXPECT_EQ(surface->minimumSize(), c.minimum);
        EXPECT_EQ(surface->maximumSize(), c.maximum);
        if (window.implementation() != nullptr) window.implementation()->destroyWindow();
    }
    // Carries out the deletions left by both windows while the application scope still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

namespace {

using namespace OV::UIA;

// Keeps the sleep calls in a list of their own, as they arrive through virtual functions and not
// as event ids in `events`.
struct SleepyApplication : UiaTest::RecordingApplication {
    void onSuspend() override { order.push_back("suspend"); }
    void onResume() override { order.push_back("resume"); }
    std::vector<std::string> order;
};

TEST(SystemEvents, ActivationChangesAndSleepReachTheApplication) {
    // The module is used directly here, so that the test can install its own application class.
    UiaTest::ApplicationScope::Module module;
    auto* app = new SleepyApplication;
    module.setApplication(app);
    // From a known state: whatever the program was, it is now not active.
    DETAIL::applicationStateChanged(Qt::ApplicationInactive);
    app->events.clear();
    // Five state changes give three events, because just a switch between active and not active
    // counts. The second Active changes nothing, and neither does Hidden after Inactive, as the
    // application was already not active.
    DETAIL::applicationStateChanged(Qt::ApplicationActive);
    DETAIL::applicationStateChanged(Qt::ApplicationActive);
    DETAIL::applicationStateChanged(Qt::ApplicationInactive);
    DETAIL::applicationStateChanged(Qt::ApplicationHidden);
    DETAIL::applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(app->events,
              (std::vector<uint32_t>{EventId::appActivated, EventId::appDeactivated, EventId::appActivated}));
    DETAIL::sleepStateChanged(true);
    DETAIL::sleepStateChanged(false);
    EXPECT_EQ(app->order, (std::vector<std::string>{"suspend", "resume"}));
    // Goes back to not active while the application can still receive the event, then releases it;
    // `app` is not used after that.
    DETAIL::applicationStateChanged(Qt::ApplicationInactive);
    module.releaseApplication();
}

} // namespace

namespace {

using namespace OV::UIA;

// A control that hides the cursor while dragging can drag on past the screen's edge: the cursor goes back
// to the centre and the positions carry the jump.
TEST_F(WindowInput, AnEndlessDragMovesTheHiddenCursorBackAndKeepsCounting) {
    QScreen* primary = QGuiApplication::primaryScreen();
    // These come from Qt's own screen and not from the 1920 x 1080 one set in SetUp, since QCursor
    // works in Qt's coordinates.
    const QPoint centre = primary->geometry().center();
    const QRect desktop = primary->virtualGeometry();
    const QCursor blank(Qt::BlankCursor);
    window.implementation()->setCursor(&blank);
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    const QPoint edge(desktop.left(), centre.y());
    // Sending a mouse event does not move the cursor, so it is placed at the edge by hand. The
    // event and the cursor then agree, as they would in a real drag.
    QCursor::setPos(primary, edge);
    const QPoint local = surface->mapFromGlobal(edge);
    mouse(QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(QCursor::pos(primary), centre);
    // The next move from the centre is reported where the cursor would be without the jump.
    mouse(QEvent::MouseMove, surface->mapFromGlobal(centre - QPoint(5, 0)), Qt::NoButton, Qt::LeftButton);
    ASSERT_FALSE(window.seen.empty());
    EXPECT_EQ(window.seen.back().id, EventId::mouseCaptureMove);
    // The jump is added back. If the edge is at x = 0 and the centre at x = 400, a move to 395 is
    // reported as 395 - 400 = -5, five pixels beyond the edge, so the drag continues without a
    // leap.
    EXPECT_EQ(window.seen.back().a, local.x() - 5);
    EXPECT_EQ(window.seen.back().b, local.y());
    // The release ends the offset; a visible cursor is never moved.
    mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
    window.implementation()->restoreCursor();
    mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    QCursor::setPos(primary, edge);
    mouse(QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(QCursor::pos(primary), edge);
    EXPECT_EQ(window.seen.back().a, local.x());
    mouse(QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
}

} // namespace

namespace {

// The option word: a right press raises the window before it is reported only while its bit is set, and
// characters typed with Alt reach the accelerators only while theirs is. A word set before the window
// has an implementation reaches the implementation made later.
TEST_F(WindowInput, TheOptionWordDecidesTheRightPressRaiseAndAltAccelerators) {
    // The word is changed on a live window here and must take effect at the very next press. The
    // initial word contains the raise bit but not the Alt bit: its right press gives 1000004 and
    // then 1000, and Alt+A ends with the text 1102 and no command.
    scope.app->accelerators().add(Modifier::alt | 'A', 601);
    struct Case {
        const char* name;
        int32_t option;
        Qt::MouseButton button;
        std::vector<uint32_t> pressIds;
        std::vector<uint32_t> altTypingIds;
    } cases[] = {
        {"the initial word", WindowOption::initial, Qt::RightButton, {1000004, 1000}, {1103, 1100, 1102}},
        {"no option", 0, Qt::RightButton, {1000}, {1103, 1100, 1102}},
        {"a left press never raises",
         WindowOption::bringToTopOnRightClick,
         Qt::LeftButton,
         {1000},
         {1103, 1100, 1102}},
        {"Alt accelerators",
         WindowOption::altKeyAccelerators,
         Qt::RightButton,
         {1000},
         {1103, 1100, 1102, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.setWindowOption(c.option);
        EXPECT_EQ(window.windowOption(), c.option);
        EXPECT_EQ(window.implementation()->windowOptions(), uint32_t(c.option));
        window.events.clear();
        mouse(QEvent::MouseButtonPress, {5, 5}, c.button, c.button);
        std::vector<uint32_t> pressIds;
        // Read from `events`, since `seen` leaves out 1000004. Other window events are filtered
        // away, so the comparison is about whether the raise comes, and that it comes before the
        // press.
        for (uint32_t id : window.events)
            if (id == 1000 || id == 1000004) pressIds.push_back(id);
        EXPECT_EQ(pressIds, c.pressIds);
        mouse(QEvent::MouseButtonRelease, {5, 5}, c.button, Qt::NoButton);
        window.seen.clear();
        key(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, xA, symA, "a");
        EXPECT_EQ(window.ids(), c.altTypingIds);
        // Releases the key with no modifiers, so that Alt is reported as a fresh change, 1103, in
        // the next case too.
        key(QEvent::KeyRelease, Qt::Key_A, {}, xA, symA);
    }

    RecordingWindow<Window> later;
    later.setWindowOption(WindowOption::altKeyAccelerators);
    ASSERT_TRUE(later.createImpl(clientWindow(0, 0, 50, 50)));
    EXPECT_EQ(later.implementation()->windowOptions(), WindowOption::altKeyAccelerators);
    // Switches on one bit and must leave the others alone: the Alt bit set before creation is
    // still there afterwards.
    later.implementation()->setReportNonClientClicks(true);
    EXPECT_EQ(later.implementation()->windowOptions(),
              WindowOption::altKeyAccelerators | WindowOption::reportNonClientClicks);
    later.implementation()->destroyWindow();
}

} // namespace
