// Modal dialogs: which of the close box and Escape end them, who owns them, their scale, and that the
// rest of the application (timers, other dialogs) keeps running while one runs.
#include "framework/Dialog_UIA.h"

#include "framework/DialogImplQt_UIA.h"
#include "framework/DialogTemplate_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace OV::UIA;
using OV::GP::Rect;
using UiaTest::clientWindow;
using UiaTest::RecordingWindow;

using TestDialog = RecordingWindow<Dialog>;

class DialogFixture : public ::testing::Test {
protected:
    // Replaces the real screens with one of 1920 × 1080 whose work area is 40 pixels shorter. The
    // list is built from the source, so the source has to be set before enumerateScreens.
    void SetUp() override {
        ASSERT_TRUE(Init_UIA());
        setScreenSource([] { return std::vector<ScreenRecord>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}}; });
        enumerateScreens();
    }
    // Takes the fixed source out again and drops the screens read from it, so later tests do not
    // inherit them. Deferred deletions are flushed by hand because outside a running event loop Qt
    // would leave those objects waiting.
    void TearDown() override {
        setScreenSource({});
        forgetScreens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Flags a size but no position, so a dialog made from it is centred. Without clientSize the
// numbers mean the whole window, frame included. Tests that need a position or an owner add the
// flags themselves.
WindowCreationInfo dialogRecord(int32_t width, int32_t height) {
    WindowCreationInfo info;
    info.contentFlags = ContentFlag::size;
    info.styleFlags = StyleFlag::systemMenu;
    info.rect = {0, 0, width, height};
    return info;
}

// Gives null when the dialog has no implementation, so it is of use only while the dialog runs.
DETAIL::DialogImplQt* dialogImpl(const Dialog& dialog) {
    return dynamic_cast<DETAIL::DialogImplQt*>(dialog.implementation());
}

// Runs the dialog modally; `during` runs from the dialog's own loop once it is shown.
bool runDialog(TestDialog& dialog, const WindowCreationInfo& info, std::function<void()> during) {
    // Keeps a hook the test has already installed; the new one calls it for each event, so the
    // test must set its own hook before calling runDialog.
    auto previous = dialog.onEventHook;
    // The callback and the earlier hook are captured by value because this hook stays on the
    // dialog after runDialog has returned.
    dialog.onEventHook = [&dialog, during, previous](uint32_t id, EventData* data) {
        // The zero timer puts the callback off until an event loop runs. Called directly, it would
        // run in the middle of the creation event, before the dialog's modal loop has started.
        if (id == EventId::windowCreated) QTimer::singleShot(0, during);
        return previous ? previous(id, data) : -1;
    };
    // Returns only once the dialog has ended, so the callback, or something it starts, must end
    // the dialog or the test hangs here.
    return dialog.createImpl(info);
}

// Both events are delivered synchronously and straight to the window, so neither keyboard focus
// nor the platform matters and the effect can be checked as soon as this returns.
void pressEscape(QWindow* surface) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &release);
}

// Sends the event a click on the close box would lead to, synchronously, so the caller can check
// right afterwards whether an end was requested.
void closeBox(QWindow* surface) {
    QCloseEvent close;
    QCoreApplication::sendEvent(surface, &close);
}

TEST_F(DialogFixture, TheFlagsDecideWhetherTheCloseBoxAndEscapeEndTheDialog) {
    // Bit 1 of the flags lets the close box end the dialog and bit 2 lets Escape do so; the two
    // are independent, and 3 allows both.
    struct Case {
        uint32_t flags;
        bool closeEnds, escapeEnds;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        for (const bool byClose : {true, false}) {
            SCOPED_TRACE(std::to_string(c.flags) + (byClose ? " close box" : " Escape"));
            // A new dialog for each pass, since the event counts below must cover a single run.
            TestDialog dialog;
            dialog.setFlags(c.flags);
            bool endedByAction = false;
            bool stillShownAfterAction = false;
            const bool ran = runDialog(dialog, dialogRecord(300, 200), [&] {
                // Fetched inside the run because the implementation is null once the dialog has
                // ended.
                QWindow* surface = dialog.implementation()->nativeHandle();
                if (byClose)
                    closeBox(surface);
                else
                    pressEscape(surface);
                // Read before the fallback end below, which would otherwise hide whether the
                // action itself had requested the end.
                endedByAction = dialogImpl(dialog)->endRequested();
                // Ending is only a request at this point: the window stays visible until control
                // is back in the dialog's loop, whether or not the action was allowed.
                stillShownAfterAction = surface->isVisible();
                // Only end closes a dialog that did not allow it.
                if (!endedByAction) dialog.end();
            });
            EXPECT_TRUE(ran);
            EXPECT_EQ(endedByAction, byClose ? c.closeEnds : c.escapeEnds);
            EXPECT_TRUE(stillShownAfterAction);
            // Each way asks its own question exactly once, also when the answer is no. The
            // fallback end asks neither, or the refused cases would count 2 or show the other
            // event.
            EXPECT_EQ(dialog.count(byClose ? EventId::mayClose : EventId::mayCancel), 1);
            EXPECT_EQ(dialog.count(byClose ? EventId::mayCancel : EventId::mayClose), 0);
            // Both ways end the same way: the run returns, the result is untouched, the window is gone.
            EXPECT_EQ(dialog.result(), -1);
            EXPECT_EQ(dialog.count(EventId::windowDestroyed), 1);
            EXPECT_EQ(dialog.implementation(), nullptr);
        }
    }
}

TEST_F(DialogFixture, TheDialogHearsItsCreationSizeFocusAndEnd) {
    TestDialog dialog;
    std::vector<std::pair<int32_t, int32_t>> sizeStates;
    // Set before runDialog, which chains it. It only notes the size states and returns -1, the
    // same value runDialog's hook gives when there is no earlier one.
    dialog.onEventHook = [&](uint32_t id, EventData* data) {
        if (id == EventId::sizeState) {
            auto* s = static_cast<SizeStateEventData*>(data);
            sizeStates.emplace_back(s->newState, s->previousState);
        }
        return -1;
    };
    std::vector<uint32_t> during;
    uint32_t first = 0;
    ASSERT_TRUE(runDialog(dialog, dialogRecord(300, 200), [&] {
        QWindow* surface = dialog.implementation()->nativeHandle();
        // The first event must be read before the list is cleared. Clearing drops what creation
        // sent, so the checks on the copy below see only what the following steps cause.
        first = dialog.events.front();
        dialog.events.clear();
        sizeStates.clear();
        dialog.setSize(Size{320, 240}, true);
        // The new size may reach the dialog only through the event loop, so events are processed
        // until a size state has been noted.
        UiaTest::processUntil([&] { return !sizeStates.empty(); });
        // Focus changes are sent by hand, so the order of events does not depend on whether the
        // platform really gives the window focus.
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(surface, &in);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(surface, &out);
        // The window operations have no effect on a dialog.
        dialog.implementation()->maximize();
        dialog.implementation()->destroyWindow();
        EXPECT_TRUE(surface->isVisible());
        // Starts from non-zero values so that the check shows the call writes an empty rectangle
        // and does not just leave its argument alone.
        Rect restored{1, 2, 3, 4};
        dialog.implementation()->getRestoredRect(restored, false);
        EXPECT_EQ(restored, (Rect{}));
        // Copied before end, so a windowDestroyed found in this copy could only come from the
        // destroyWindow call above.
        during = dialog.events;
        dialog.end();
    }));
    EXPECT_EQ(first, EventId::windowCreated);
    EXPECT_EQ(dialog.events.back(), EventId::windowDestroyed);
    EXPECT_NE(std::find(during.begin(), during.end(), EventId::sizeState), during.end());
    // A plain resize reports 0 for both the new and the previous state.
    for (const auto& [now, before] : sizeStates) {
        EXPECT_EQ(now, 0);
        EXPECT_EQ(before, 0);
    }
    // Gives the event's first index, or the size of the list when it did not occur; the checks
    // below use that size to mean "absent".
    const auto at = [&](uint32_t id) { return std::find(during.begin(), during.end(), id) - during.begin(); };
    // Gaining focus brings windowActivated first and then focusGained. Losing it brings focusLost
    // but no windowDeactivated, which is why that event is expected to be absent.
    ASSERT_LT(at(EventId::windowActivated), during.size());
    EXPECT_LT(at(EventId::windowActivated), at(EventId::focusGained));
    EXPECT_LT(at(EventId::focusGained), at(EventId::focusLost));
    EXPECT_EQ(at(EventId::windowDeactivated), during.size());
    EXPECT_EQ(at(EventId::windowDestroyed), during.size());
}

TEST_F(DialogFixture, ADialogWithoutOwnerTakesTheFirstTopLevelWindowThatIsNotAPopup) {
    // Runs a dialog that ends itself at once and returns its owner and frame. Both are read during
    // the run, because afterwards there is no window to ask.
    const auto ownerOfRunningDialog = [](const WindowCreationInfo& info) {
        TestDialog dialog;
        QWindow* owner = nullptr;
        QRect frame;
        EXPECT_TRUE(runDialog(dialog, info, [&] {
            owner = dialog.implementation()->nativeHandle()->transientParent();
            frame = dialog.implementation()->nativeHandle()->frameGeometry();
            dialog.end();
        }));
        return std::make_pair(owner, frame);
    };
    // Nothing to own it: centred on the primary screen.
    auto [none, alone] = ownerOfRunningDialog(dialogRecord(300, 200));
    EXPECT_EQ(none, nullptr);
    // The centre is compared with Qt's own primary screen, not with the screen list set up by the
    // fixture.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of tolerance, since halving whole-number sizes can round the two centres
    // differently.
    EXPECT_LE(std::abs(alone.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(alone.center().y() - screen.center().y()), 1);

    Window popup;
    ASSERT_TRUE(popup.createImpl(clientWindow(10, 10, 100, 100, StyleFlag::frameless)));
    // With no other window open, even a frameless one becomes the owner.
    EXPECT_EQ(ownerOfRunningDialog(dialogRecord(300, 200)).first, popup.implementation()->nativeHandle());

    Window normal;
    ASSERT_TRUE(normal.createImpl(clientWindow(200, 150, 800, 600)));
    auto [owner, centred] = ownerOfRunningDialog(dialogRecord(300, 200));
    // The frameless window is still open and was made first, yet the ordinary one is preferred,
    // and the dialog is now centred on that window instead of the screen.
    EXPECT_EQ(owner, normal.implementation()->nativeHandle());
    const QRect around = normal.implementation()->nativeHandle()->frameGeometry();
    EXPECT_LE(std::abs(centred.center().x() - around.center().x()), 1);
    EXPECT_LE(std::abs(centred.center().y() - around.center().y()), 1);

    // A given owner whose window is gone: the dialog still runs, without owner.
    Window gone;
    ASSERT_TRUE(gone.createImpl(clientWindow(10, 10, 100, 100)));
    // Destroys only the native window; the Window object lives on, so the owner pointer in the
    // record stays valid.
    gone.implementation()->destroyWindow();
    WindowCreationInfo owned = dialogRecord(300, 200);
    owned.contentFlags |= ContentFlag::owner;
    owned.owner = &gone;
    // Both windows from above are still open, so null also shows that the search for an owner is
    // not used to replace one that was given.
    EXPECT_EQ(ownerOfRunningDialog(owned).first, nullptr);
}

TEST_F(DialogFixture, TimersTickDuringTheModalRunAndADialogOpenedFromADialogRunsAndReturns) {
    EventTimerManager timers;
    struct Ticker : EventTarget {
        // Reports only timer events as handled. The counter goes up before onTick runs, so the
        // callback already sees the current tick.
        bool onEvent(uint32_t id, EventData*) override {
            if (id != EventId::timer) return false;
            ++ticks;
            if (onTick) onTick();
            return true;
        }
        int ticks = 0;
        std::function<void()> onTick;
    } ticker;
    EventTimerManager::Node* node = EventTimerManager::addTimer(&ticker, 40, 0);
    ASSERT_NE(node, nullptr);

    TestDialog outer, inner;
    // -1 marks "not opened yet"; until the outer dialog's callback sets the count, ticks must not
    // try to end the inner dialog.
    int ticksWhenInnerOpened = -1, ticksWhenInnerReturned = -1;
    bool innerRan = false;
    ticker.onTick = [&] {
        // Ends the inner dialog three ticks after it was opened: opened at tick 2, it ends at tick
        // 5. Ticks go on after that, so the check for an implementation keeps end from being
        // called on a dialog that has gone.
        if (ticksWhenInnerOpened >= 0 && ticker.ticks >= ticksWhenInnerOpened + 3 &&
            inner.implementation() != nullptr)
            inner.end();
    };
    ASSERT_TRUE(runDialog(outer, dialogRecord(300, 200), [&] {
        ticksWhenInnerOpened = ticker.ticks;
        // The inner dialog's callback is empty, so only the timer can end it. If ticks stopped
        // during a nested modal run, this call would not return.
        innerRan = runDialog(inner, dialogRecord(200, 100), [] {});
        // Reached only after the inner run has returned, while the outer dialog is still running;
        // the outer one is ended last.
        ticksWhenInnerReturned = ticker.ticks;
        outer.end();
    }));
    // The timer refers to the local ticker, whose callback refers to other locals, so it is
    // removed before they go out of scope.
    EventTimerManager::removeTimer(&ticker, node);
    EXPECT_TRUE(innerRan);
    EXPECT_GE(ticksWhenInnerReturned, ticksWhenInnerOpened + 3);
    EXPECT_EQ(inner.count(EventId::windowDestroyed), 1);
    EXPECT_EQ(outer.count(EventId::windowDestroyed), 1);
}

// The template: the frame by the style flags, centred unless a position is given, the size and the
// position in dialog units of the base units (integer division), a position with an owner relative to its
// client area, and a size of the whole window widened by the frame.
TEST(DialogTemplate, TheStyleSizeAndPositionFollowTheRecordInDialogUnits) {
    using namespace DialogStyle;
    // With clientSize the numbers are those of the client area, and the frame is not added to
    // them.
    constexpr uint32_t size = ContentFlag::size | ContentFlag::clientSize;
    // The frame's sides are 4 left, 24 top, 4 right and 4 bottom, together 8 across and 28 down.
    // The whole-window case expects just that much more than the client-size case: 208 against 200
    // and 178 against 150.
    const Rect frame{4, 24, 4, 4};
    struct Case {
        const char* what;
        uint32_t styleFlags, contentFlags;
        Rect rect;
        DialogBaseUnits units;
        // Where the owner's client area starts; it is subtracted from the position before the
        // conversion. With origin 100, 150 becomes 50 pixels or 25 units, and 90 becomes -10
        // pixels or -5 units, so a position left of the owner stays negative.
        Point ownerOrigin;
        // noCaption swaps caption for popup, resizable swaps modalFrame for thickFrame, and
        // frameless together with resizable leaves neither frame. A given position drops the
        // centre style.
        uint32_t style;
        // Horizontal units are pixels * 4 / base width, vertical ones pixels * 8 / base height.
        // For 400 × 300 with base 8 × 16 that is 200 × 150; with base 7 × 15 it is 1600 / 7 = 228,
        // remainder dropped, by 160. Without a size flag the size is 100 × 100 units.
        int16_t x, y, cx, cy;
    } cases[] = {
        {"plain", 0, 0, {}, {8, 16}, {}, caption | centre | modalFrame, 0, 0, 100, 100},
        {"no caption", StyleFlag::noCaption, 0, {}, {8, 16}, {}, popup | centre | modalFrame, 0, 0, 100, 100},
        {"resizable",
         StyleFlag::resizable,
         0,
         {},
         {8, 16},
         {},
         caption | centre | thickFrame,
         0,
         0,
         100,
         100},
        {"frameless resizable",
         StyleFlag::resizable | StyleFlag::frameless,
         0,
         {},
         {8, 16},
         {},
         caption | centre,
         0,
         0,
         100,
         100},
        {"close box",
         StyleFlag::systemMenu,
         0,
         {},
         {8, 16},
         {},
         caption | centre | modalFrame | systemMenu,
         0,
         0,
         100,
         100},
        {"client size",
         0,
         size,
         {0, 0, 400, 300},
         {8, 16},
         {},
         caption | centre | modalFrame,
         0,
         0,
         200,
         150},
        {"whole units only",
         0,
         size,
         {0, 0, 400, 300},
         {7, 15},
         {},
         caption | centre | modalFrame,
         0,
         0,
         228,
         160},
        {"a whole-window size takes the frame",
         0,
         ContentFlag::size,
         {0, 0, 400, 300},
         {8, 16},
         {},
         caption | centre | modalFrame,
         0,
         0,
         208,
         178},
        {"position",
         0,
         ContentFlag::position,
         {50, 60, 50, 60},
         {8, 16},
         {},
         caption | modalFrame,
         25,
         30,
         100,
         100},
        {"position by the owner",
         0,
         ContentFlag::position | ContentFlag::owner,
         {150, 260, 150, 260},
         {8, 16},
         {100, 200},
         caption | modalFrame,
         25,
         30,
         100,
         100},
        {"left of the owner",
         0,
         ContentFlag::position | ContentFlag::owner,
         {90, 200, 90, 200},
         {8, 16},
         {100, 200},
         caption | modalFrame,
         -5,
         0,
         100,
         100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowCreationInfo record;
        record.styleFlags = c.styleFlags;
        record.contentFlags = c.contentFlags;
        record.rect = c.rect;
        // Needs no window: the base units, the owner's origin and the frame are passed in, so the
        // results do not depend on fonts or the platform.
        const DialogTemplate t = buildDialogTemplate(record, c.units, c.ownerOrigin, frame);
        EXPECT_EQ(t.style, c.style);
        EXPECT_EQ(t.extendedStyle, 0u);
        EXPECT_EQ((std::vector<int16_t>{t.x, t.y, t.cx, t.cy}), (std::vector<int16_t>{c.x, c.y, c.cx, c.cy}));
        EXPECT_TRUE(t.title.empty());
    }
}

// The title is cut at 256 UTF-16 units, never inside a pair; the bytes are the in-memory template: style,
// extended style, no controls, the four coordinates, empty menu and class, the title with its zero.
TEST(DialogTemplate, TheTitleIsCutAt256UnitsAndTheBytesAreTheTemplate) {
    WindowCreationInfo record;
    record.setTitle(std::string(300, 'a').c_str());
    EXPECT_EQ(buildDialogTemplate(record, {}, {}, {}).title, std::u16string(256, u'a'));
    // A clef (two units) at units 256 and 257 goes whole.
    record.setTitle((std::string(255, 'a') + "\xF0\x9D\x84\x9E").c_str());
    // 255 letters and the pair make 257 units. A plain cut at 256 would leave half a pair at the
    // end, so the result has 255 units, one fewer than the limit.
    EXPECT_EQ(buildDialogTemplate(record, {}, {}, {}).title, std::u16string(255, u'a'));

    record.setTitle("Hi");
    record.contentFlags |= ContentFlag::size | ContentFlag::clientSize;
    // 16 × 32 pixels with base units 8 × 16 are 16 * 4 / 8 = 8 by 32 * 8 / 16 = 16 units, the two
    // sizes found in the bytes below.
    record.rect = {0, 0, 16, 32};
    const DialogTemplate t = buildDialogTemplate(record, {8, 16}, {}, {});
    // Values are stored low byte first, so the width 8 appears as 8, 0 and each title letter is
    // followed by a 0. Position, menu and class are zero here and still take up their places, so a
    // field added or dropped would shift all that follows it.
    const std::vector<uint8_t> expected = {0x80, 0x08, 0xC0, 0x00, 0, 0, 0, 0, 0,   0, 0,   0, 0, 0,
                                           8,    0,    16,   0,    0, 0, 0, 0, 'H', 0, 'i', 0, 0, 0};
    EXPECT_EQ(t.bytes(), expected);
    EXPECT_EQ(t.titleUtf8(), "Hi");
}

// Dialog units follow the font: half of the letters' average advance rounded up, and the line height; a
// font of twice the size has about twice the units.
TEST(DialogTemplate, TheBaseUnitsFollowTheDialogFontsCharacterSize) {
    // Sizes are set in pixels, which keeps the measured units independent of the screen's
    // resolution.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    const DialogBaseUnits small = dialogBaseUnits(font);
    font.setPixelSize(24);
    const DialogBaseUnits large = dialogBaseUnits(font);
    EXPECT_GT(small.width, 2);
    EXPECT_GT(small.height, 10);
    // Each size is measured and rounded by itself, so doubling the font need not double the units
    // exactly; 2 units of difference are allowed.
    EXPECT_NEAR(large.width, 2 * small.width, 2);
    EXPECT_NEAR(large.height, 2 * small.height, 2);
    // Without an argument the application's font is measured.
    const DialogBaseUnits app = dialogBaseUnits();
    EXPECT_EQ(app.height, QFontMetrics(QGuiApplication::font()).height());
}

// A dialog is made from its template: its frame and close box, centred without a position, and at the
// given position (the owner's client area does not move it again); its title as the template cuts it.
TEST_F(DialogFixture, TheDialogIsMadeFromItsTemplate) {
    Window owner;
    ASSERT_TRUE(owner.createImpl(clientWindow(200, 150, 800, 600)));
    owner.show(true);
    struct Case {
        const char* what;
        uint32_t styleFlags;
        // A positioned case also gets an owner. Its style flags are 0, so it has a title bar but
        // no close box.
        bool positioned;
        bool titleBar, closeBox;
    } cases[] = {
        {"caption and close box", StyleFlag::systemMenu, false, true, true},
        {"no caption", StyleFlag::noCaption, false, false, false},
        {"at a position", 0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDialog dialog;
        WindowCreationInfo info = dialogRecord(300, 200);
        // Replaces the systemMenu flag that dialogRecord sets, so the close box depends on the
        // case alone.
        info.styleFlags = c.styleFlags;
        info.setTitle(std::string(300, 'x').c_str());
        if (c.positioned) {
            info.contentFlags |= ContentFlag::position | ContentFlag::owner;
            info.owner = &owner;
            // Keeps the 300 × 200 size: 560 - 260 and 430 - 230. The position is in screen
            // coordinates, while the owner's client area is at 200, 150; adding that origin twice
            // would put the dialog at 460, 380.
            info.rect = {260, 230, 560, 430};
        }
        // Filled in during the run and checked after it, when the window no longer exists.
        Qt::WindowFlags flags;
        QPoint at;
        std::string title;
        DialogTemplate made;
        ASSERT_TRUE(runDialog(dialog, info, [&] {
            QWindow* surface = dialog.implementation()->nativeHandle();
            flags = surface->flags();
            at = surface->framePosition();
            title = surface->title().toStdString();
            // The template kept by the running dialog, so the checks cover both what was computed
            // and what the window made of it.
            made = dynamic_cast<DETAIL::DialogImplQt*>(dialog.implementation())->dialogTemplate();
            dialog.end();
        }));
        EXPECT_EQ(flags.testFlag(Qt::WindowTitleHint), c.titleBar);
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.closeBox);
        // A dialog is either centred or positioned, so the style bit must be the opposite of the
        // case's flag.
        EXPECT_EQ((made.style & DialogStyle::centre) != 0, !c.positioned);
        EXPECT_EQ(title, std::string(256, 'x'));
        if (c.positioned) {
            EXPECT_EQ(at, QPoint(260, 230));
        }
    }
    owner.implementation()->destroyWindow();
}

// Disabled in the normal run: it needs QT_SCALE_FACTOR=1.5 from the process's start.
TEST_F(DialogFixture, DISABLED_ALogicalSizeGrowsByTheScaleAndAPhysicalOneStays) {
    // Stops the test at once when it is run without the scale factor, as the expected pixel sizes
    // hold only at 1.5.
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
    struct Case {
        uint32_t extraFlags;
        Size pixels;
        // The width put in the record; the height is 300 in both cases. Logical 400 × 300 becomes
        // 600 × 450 pixels. Physical 402 × 300 stays as it is, because 402 / 1.5 = 268 and 300 /
        // 1.5 = 200 are whole numbers.
        int32_t width;
    } cases[] = {{0, {600, 450}, 400},
                 // Qt sizes windows in whole device-independent units: at 1.5, 402 pixels are exact where
                 // 400 would come out as 401.
                 {ContentFlag::physicalSize, {402, 300}, 402}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extraFlags);
        TestDialog dialog;
        WindowCreationInfo info = dialogRecord(c.width, 300);
        info.hiDpi = true;
        info.contentFlags |= c.extraFlags;
        Size shown;
        ASSERT_TRUE(runDialog(dialog, info, [&] {
            // Measured while the dialog is shown, since there is no window to measure after the
            // run.
            shown = dialog.getSizePhysical(true);
            dialog.end();
        }));
        EXPECT_EQ(shown, c.pixels);
    }
}

// Qt reads QT_SCALE_FACTOR when the application object is set up, so setting it in this process
// would come too late. The disabled test is therefore run by name in a new process with the
// variable already set.
TEST(DialogScale, UnderQtScaleFactor15) {
    UiaTest::runInOwnProcess("DialogFixture.DISABLED_ALogicalSizeGrowsByTheScaleAndAPhysicalOneStays",
                             {{"QT_SCALE_FACTOR", "1.5"}});
}

} // namespace
