// Modal dialogs: which of the close box and Escape end them, who owns them, their scale, and that the
// rest of the application (timers, other dialogs) keeps running while one runs.
#include "framework/Dialog_UIA.h"

#include "framework/DialogImplQt_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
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
    void SetUp() override {
        ASSERT_TRUE(Init_UIA());
        setScreenSource([] { return std::vector<ScreenRecord>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}}; });
        enumerateScreens();
    }
    void TearDown() override {
        setScreenSource({});
        forgetScreens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

WindowCreationInfo dialogRecord(int32_t width, int32_t height) {
    WindowCreationInfo info;
    info.contentFlags = ContentFlag::size;
    info.styleFlags = StyleFlag::systemMenu;
    info.rect = {0, 0, width, height};
    return info;
}

DETAIL::DialogImplQt* dialogImpl(const Dialog& dialog) {
    return dynamic_cast<DETAIL::DialogImplQt*>(dialog.implementation());
}

// Runs the dialog modally; `during` runs from the dialog's own loop once it is shown.
bool runDialog(TestDialog& dialog, const WindowCreationInfo& info, std::function<void()> during) {
    auto previous = dialog.onEventHook;
    dialog.onEventHook = [&dialog, during, previous](uint32_t id, EventData* data) {
        if (id == EventId::windowCreated) QTimer::singleShot(0, during);
        return previous ? previous(id, data) : -1;
    };
    return dialog.createImpl(info);
}

void pressEscape(QWindow* surface) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &release);
}

void closeBox(QWindow* surface) {
    QCloseEvent close;
    QCoreApplication::sendEvent(surface, &close);
}

TEST_F(DialogFixture, TheFlagsDecideWhetherTheCloseBoxAndEscapeEndTheDialog) {
    struct Case {
        uint32_t flags;
        bool closeEnds, escapeEnds;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const Case& c : cases) {
        for (const bool byClose : {true, false}) {
            SCOPED_TRACE(std::to_string(c.flags) + (byClose ? " close box" : " Escape"));
            TestDialog dialog;
            dialog.setFlags(c.flags);
            bool endedByAction = false;
            bool stillShownAfterAction = false;
            const bool ran = runDialog(dialog, dialogRecord(300, 200), [&] {
                QWindow* surface = dialog.implementation()->nativeHandle();
                if (byClose)
                    closeBox(surface);
                else
                    pressEscape(surface);
                endedByAction = dialogImpl(dialog)->endRequested();
                stillShownAfterAction = surface->isVisible();
                // Only end closes a dialog that did not allow it.
                if (!endedByAction) dialog.end();
            });
            EXPECT_TRUE(ran);
            EXPECT_EQ(endedByAction, byClose ? c.closeEnds : c.escapeEnds);
            EXPECT_TRUE(stillShownAfterAction);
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
        first = dialog.events.front();
        dialog.events.clear();
        sizeStates.clear();
        dialog.setSize(Size{320, 240}, true);
        UiaTest::processUntil([&] { return !sizeStates.empty(); });
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(surface, &in);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(surface, &out);
        // The window operations have no effect on a dialog.
        dialog.implementation()->maximize();
        dialog.implementation()->destroyWindow();
        EXPECT_TRUE(surface->isVisible());
        Rect restored{1, 2, 3, 4};
        dialog.implementation()->getRestoredRect(restored, false);
        EXPECT_EQ(restored, (Rect{}));
        during = dialog.events;
        dialog.end();
    }));
    EXPECT_EQ(first, EventId::windowCreated);
    EXPECT_EQ(dialog.events.back(), EventId::windowDestroyed);
    EXPECT_NE(std::find(during.begin(), during.end(), EventId::sizeState), during.end());
    for (const auto& [now, before] : sizeStates) {
        EXPECT_EQ(now, 0);
        EXPECT_EQ(before, 0);
    }
    const auto at = [&](uint32_t id) { return std::find(during.begin(), during.end(), id) - during.begin(); };
    ASSERT_LT(at(EventId::windowActivated), during.size());
    EXPECT_LT(at(EventId::windowActivated), at(EventId::focusGained));
    EXPECT_LT(at(EventId::focusGained), at(EventId::focusLost));
    EXPECT_EQ(at(EventId::windowDeactivated), during.size());
    EXPECT_EQ(at(EventId::windowDestroyed), during.size());
}

TEST_F(DialogFixture, ADialogWithoutOwnerTakesTheFirstTopLevelWindowThatIsNotAPopup) {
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
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(std::abs(alone.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(alone.center().y() - screen.center().y()), 1);

    Window popup;
    ASSERT_TRUE(popup.createImpl(clientWindow(10, 10, 100, 100, StyleFlag::frameless)));
    EXPECT_EQ(ownerOfRunningDialog(dialogRecord(300, 200)).first, popup.implementation()->nativeHandle());

    Window normal;
    ASSERT_TRUE(normal.createImpl(clientWindow(200, 150, 800, 600)));
    auto [owner, centred] = ownerOfRunningDialog(dialogRecord(300, 200));
    EXPECT_EQ(owner, normal.implementation()->nativeHandle());
    const QRect around = normal.implementation()->nativeHandle()->frameGeometry();
    EXPECT_LE(std::abs(centred.center().x() - around.center().x()), 1);
    EXPECT_LE(std::abs(centred.center().y() - around.center().y()), 1);

    // A given owner whose window is gone: the dialog still runs, without owner.
    Window gone;
    ASSERT_TRUE(gone.createImpl(clientWindow(10, 10, 100, 100)));
    gone.implementation()->destroyWindow();
    WindowCreationInfo owned = dialogRecord(300, 200);
    owned.contentFlags |= ContentFlag::owner;
    owned.owner = &gone;
    EXPECT_EQ(ownerOfRunningDialog(owned).first, nullptr);
}

TEST_F(DialogFixture, TimersTickDuringTheModalRunAndADialogOpenedFromADialogRunsAndReturns) {
    EventTimerManager timers;
    struct Ticker : EventTarget {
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
    int ticksWhenInnerOpened = -1, ticksWhenInnerReturned = -1;
    bool innerRan = false;
    ticker.onTick = [&] {
        if (ticksWhenInnerOpened >= 0 && ticker.ticks >= ticksWhenInnerOpened + 3 &&
            inner.implementation() != nullptr)
            inner.end();
    };
    ASSERT_TRUE(runDialog(outer, dialogRecord(300, 200), [&] {
        ticksWhenInnerOpened = ticker.ticks;
        innerRan = runDialog(inner, dialogRecord(200, 100), [] {});
        ticksWhenInnerReturned = ticker.ticks;
        outer.end();
    }));
    EventTimerManager::removeTimer(&ticker, node);
    EXPECT_TRUE(innerRan);
    EXPECT_GE(ticksWhenInnerReturned, ticksWhenInnerOpened + 3);
    EXPECT_EQ(inner.count(EventId::windowDestroyed), 1);
    EXPECT_EQ(outer.count(EventId::windowDestroyed), 1);
}

// Disabled in the normal run: it needs QT_SCALE_FACTOR=1.5 from the process's start.
TEST_F(DialogFixture, DISABLED_ALogicalSizeGrowsByTheScaleAndAPhysicalOneStays) {
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
    struct Case {
        uint32_t extraFlags;
        Size pixels;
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
            shown = dialog.getSizePhysical(true);
            dialog.end();
        }));
        EXPECT_EQ(shown, c.pixels);
    }
}

TEST(DialogScale, UnderQtScaleFactor15) {
    UiaTest::runInOwnProcess("DialogFixture.DISABLED_ALogicalSizeGrowsByTheScaleAndAPhysicalOneStays",
                             {{"QT_SCALE_FACTOR", "1.5"}});
}

} // namespace
