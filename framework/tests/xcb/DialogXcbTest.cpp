// Dialogs and placements on a real X server: Escape typed through the server ends a dialog only when its
// flags allow it, and a stored placement comes back onto the server's screens.
#include "framework/DialogImplQt_UIA.h"
#include "framework/Dialog_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/Window_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"
#include "testing/GuiTestHarness.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

using namespace OV::UIA;
using OV::TESTING::XTestInput;
using UiaTest::processFor;
using UiaTest::processUntil;

// Gives each test its own Init_UIA and Exit_UIA; a failed start ends the test before its body
// runs.
class DialogXcb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Init_UIA()); }
    void TearDown() override {
        // Objects handed to deleteLater are freed here, while the framework is still up; otherwise
        // they would still be pending when Exit_UIA runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Exit_UIA();
    }
};

TEST_F(DialogXcb, EscapeTypedOnTheServerEndsTheDialogOnlyWhenItsFlagsAllowIt) {
    XTestInput input;
    ASSERT_TRUE(input.isOpen());
    const unsigned escape = input.keycodeOf(XK_Escape);
    // X keycodes start at 8, so zero means the keymap has no Escape key and nothing could be
    // typed.
    ASSERT_NE(escape, 0u);
    struct Case {
        uint32_t flags;
        bool ends;
    } cases[] = {{Dialog::closeEnds, false},
                 {Dialog::cancelEnds, true},
                 {Dialog::closeEnds | Dialog::cancelEnds, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        UiaTest::RecordingWindow<Dialog> dialog;
        dialog.setFlags(c.flags);
        bool active = false, ended = false;
        // createImpl runs the dialog to its end: the checks right after it already expect
        // windowDestroyed. The typing therefore has to be queued from inside windowCreated.
        dialog.onEventHook = [&](uint32_t id, EventData*) {
            if (id != EventId::windowCreated) return -1;
            QTimer::singleShot(0, [&] {
                auto* impl = dynamic_cast<DETAIL::DialogImplQt*>(dialog.implementation());
                QWindow* surface = impl->nativeHandle();
                // XTEST keys go to whichever window has the focus, so typing waits for activation.
                // The result is kept for later, since an ASSERT here would leave just this lambda
                // and the dialog would go on running.
                active = processUntil([&] { return surface->isExposed() && surface->isActive(); });
                input.key(escape, true);
                input.key(escape, false);
                input.sync();
                // A case that should end gets a long timeout; the closeEnds case must sit out its
                // whole wait to show that nothing happens, so that one is short.
                ended = processUntil([&] { return impl->endRequested(); }, c.ends ? 5000 : 300);
                // Without this the refused Escape would leave the dialog open and createImpl would
                // not return.
                if (!ended) dialog.end();
            });
            return -1;
        };
        WindowCreationInfo info;
        info.contentFlags = ContentFlag::size;
        info.rect = {0, 0, 300, 200};
        ASSERT_TRUE(dialog.createImpl(info));
        EXPECT_TRUE(active);
        EXPECT_EQ(ended, c.ends);
        // Escape raises mayCancel once in all three cases, even where the flags then keep the
        // dialog open.
        EXPECT_EQ(dialog.count(EventId::mayCancel), 1);
        EXPECT_EQ(dialog.count(EventId::windowDestroyed), 1);
    }
}

TEST_F(DialogXcb, AStoredPlacementComesBackOntoTheServersScreen) {
    Window window;
    ASSERT_TRUE(window.createImpl(UiaTest::clientWindow(100, 100, 300, 200)));
    window.show(true);
    QWindow* surface = window.implementation()->nativeHandle();
    ASSERT_TRUE(processUntil([&] { return surface->isExposed(); }));
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // The rows run in order and build on each other. Row two is off the screen: it moves to the
    // work area's corner and keeps its size. Row three is 9000 wide: its position is taken but its
    // whole size is refused, height 200 included, so the 420 x 260 of row two stays.
    struct Case {
        int32_t x, y, width, height;
        int32_t wantX, wantY, wantWidth, wantHeight;
    } cases[] = {
        {150, 120, 400, 250, 150, 120, 400, 250},
        {9000, 9000, 420, 260, work.x(), work.y(), 420, 260},
        {200, 100, 9000, 200, 200, 100, 420, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        window.implementation()->setPlacement(WindowPlacement{1, c.x, c.y, c.width, c.height});
        // The server applies a move or resize asynchronously, so the geometry is polled before it
        // is compared.
        ASSERT_TRUE(processUntil([&] {
            return surface->framePosition() == QPoint(c.wantX, c.wantY) &&
                   surface->size() == QSize(c.wantWidth, c.wantHeight);
        })) << surface->framePosition().x()
            << "," << surface->framePosition().y();
        WindowPlacement p;
        window.implementation()->getPlacement(p);
        EXPECT_EQ(p.state, 1);
        EXPECT_EQ((Point{p.x, p.y}), (Point{c.wantX, c.wantY}));
        EXPECT_EQ((Size{p.width, p.height}), (Size{c.wantWidth, c.wantHeight}));
    }
    window.show(false);
    ASSERT_TRUE(processUntil([&] { return !surface->isVisible(); }));
    // State is 1 for the shown window above and 0 once it is hidden.
    WindowPlacement hidden;
    window.implementation()->getPlacement(hidden);
    EXPECT_EQ(hidden.state, 0);
    window.implementation()->destroyWindow();
}

} // namespace
