// Window frames and the library's dialog on the offscreen platform: a frame without window, the
// repaint timer and what each tick paints into the back buffer, resizing, closing, cursors, clipboard
// text, and the size, owner and resizable rules of a modal run.
#include "DialogTestSupport.h"
#include "FormTestSupport.h"
#include "framework/ClipBoardFormat_UIA.h"
#include "framework/DialogImplQt_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "xcb/ProcessEvents.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/Dialog_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/Window_ZGL.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace OV::ZGL {
namespace {

using TESTS::mouseAt;
using TESTS::TestControl;

// Drives window frames and modal dialogs by hand and reads the outcome from back buffer pixels,
// sizes and recorded events. Forms are put into a FormManager, a frame built on that manager gets
// its window from createImpl, and from then on a repaint timer paints dirty areas into the back
// buffer. This bridge ignores start and stop, so the timers advance when a test calls tickAll.
// Child frames need the fixture's host window opened first. Dialog tests do their work in the
// during callback, while the modal run is active, and compare the collected values after it.
class SilentBridge : public UIA::AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t) override {}
    void stop() override {}
    void* captureThreadDpiContext() override { return nullptr; }
};

using TESTS::processUntil;

// Drops the alpha byte, so expected colours are written as 0xRRGGBB. The pixel pointer is used
// unchecked: the caller makes sure that the point lies inside a painted buffer.
uint32_t rgb(const UIA::Picture& picture, int32_t x, int32_t y) {
    return *picture.pixelAt(x, y) & 0xFFFFFFu;
}

// Answers the same form it was given, so that a call can stand directly in the argument of
// addFormBelow.
Form& sized(Form& form, int32_t w, int32_t h, uint32_t colour) {
    form.setSize(w, h);
    form.setBackgroundColour(colour);
    form.open();
    return form;
}

// Takes the next colour on every tick it is subscribed to.
class TickingControl : public TestControl {
public:
    TickingControl(int32_t controlId, GP::Rect r) : TestControl(controlId, r) {}
    // The base takes the form first, because the subscription is made for a control that already
    // has its owner.
    void setOwner(Form* form) override {
        TestControl::setOwner(form);
        subscribeTimer(1, 0);
    }
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        if (eventId != UIA::EventId::timer) return TestControl::handleEvent(eventId, data);
        // The step is raised before it is used: the first tick picks colours[1], 0xA0A010, and the
        // second colours[0], 0x10A010. Without the invalidate that follows, the frame would have
        // no dirty area to paint.
        colour = colours[++step % 2];
        invalidate(0);
        return true;
    }
    uint32_t colours[2] = {0xFF10A010, 0xFFA0A010};
    int step = 0;
};

// Gives each test one made-up screen of 1920x1080 with 40 rows kept out of its work area, so that
// results do not depend on the machine's real screens.
class WindowFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UIA::Init_UIA());
        UIA::setScreenSource([] {
            return std::vector<UIA::ScreenRecord>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
        });
        UIA::enumerateScreens();
        // The keyboard grab is shared by the whole process, so it is cleared before and after a
        // test to keep one test's popup from affecting the next.
        UIA::setKeyboardCaptured(false);
    }
    void TearDown() override {
        UIA::setKeyboardCaptured(false);
        UIA::setScreenSource({});
        UIA::forgetScreens();
        // Objects given to deleteLater wait for an event loop, and none runs between tests, so
        // their deletion is delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A top-level window of that client size for child frames to live in.
    bool openHost(int32_t w, int32_t h) {
        UIA::WindowCreationInfo info;
        info.contentFlags =
            UIA::ContentFlag::size | UIA::ContentFlag::position | UIA::ContentFlag::clientSize;
        // The rectangle holds edges, not a size: a host of 200x150 gives {50, 50, 250, 200}.
        info.rect = {50, 50, 50 + w, 50 + h};
        info.styleFlags = UIA::StyleFlag::resizable;
        if (!host.createImpl(info)) return false;
        host.show(true);
        return true;
    }

    // The clock stands still at 0. Members are destroyed in reverse order, so the host declared
    // below goes while the timer manager still exists.
    UIA::EventTimerManager timers{std::make_unique<SilentBridge>(), [] { return int64_t{0}; }};
    UIA::Window host;
};

TEST_F(WindowFrameTest, AFrameWithoutWindowAnswersNullAndDrawsNothing) {
    // createImpl is never called here, so the frame has its forms but no window, and each call
    // below has to cope with that.
    FormManager m;
    ZGL::Window<UIA::ChildWindow> frame(nullptr, &m, false);
    EXPECT_EQ(m.frame, &frame);
    EXPECT_EQ(frame.window(), nullptr);
    EXPECT_EQ(frame.ownerWindow(), nullptr);
    EXPECT_TRUE(frame.hasNoSurface());
    Form form;
    m.addFormBelow(&sized(form, 100, 50, 0xFF404040), true);
    EXPECT_EQ(frame.clientSize(), (Size{0, 0})) << "nothing to size yet";
    frame.repaintAll(true);
    // A tick without a surface must pass without creating a back buffer, as the null pixels below
    // show.
    UIA::TimerEventData tick;
    frame.handleEvent(UIA::EventId::timer, &tick, 0);
    EXPECT_EQ(frame.backBuffer.pixels, nullptr);
    EXPECT_EQ(frame.timer, nullptr);
    EXPECT_FALSE(timers.hasTimers());
}

TEST_F(WindowFrameTest, TheTimerPaintsTheDirtyAreaIntoTheBackBufferAndCloseStopsIt) {
    ASSERT_TRUE(openHost(200, 150));
    FormManager m;
    ZGL::Window<UIA::ChildWindow> frame(nullptr, &m, false);
    Form form;
    sized(form, 120, 80, 0xFF203040);
    // It sets no colour of its own, so until the first tick it shows TestControl's 0x336699, which
    // the first pixel check at (20, 20) relies on.
    auto* ticking = new TickingControl(1, {10, 10, 30, 30});
    form.addControl(ticking);
    auto* other = new TestControl(2, {60, 10, 80, 30});
    other->colour = 0xFF602020;
    form.addControl(other);
    m.addFormBelow(&form, true);

    UIA::WindowCreationInfo info;
    info.owner = &host;
    ASSERT_TRUE(frame.createImpl(info));
    frame.show(true);
    EXPECT_EQ(frame.window(), static_cast<UIA::WindowBase*>(&frame));
    ASSERT_NE(frame.timer, nullptr) << "the repaint timer starts on creation";
    EXPECT_EQ(frame.timer->period, timers.basePeriod());
    EXPECT_EQ(frame.timer->priority, -10);
    ASSERT_EQ(frame.backBuffer.width, 200) << "the back buffer has the client size";
    ASSERT_EQ(frame.backBuffer.height, 150);
    EXPECT_EQ(rgb(frame.backBuffer, 100, 50), 0x203040u) << "the forms are painted at once";
    EXPECT_EQ(rgb(frame.backBuffer, 20, 20), 0x336699u);
    EXPECT_EQ(rgb(frame.backBuffer, 150, 100), 0x000000u) << "outside every form";

    // One call serves both sides: the control changes its colour on the tick, and the frame paints
    // that change before the call returns.
    timers.tickAll();
    EXPECT_EQ(rgb(frame.backBuffer, 20, 20), 0xA0A010u) << "the tick's change is painted";
    // Only the dirty area is painted: a mark elsewhere survives the next tick.
    *frame.backBuffer.pixelAt(70, 20) = 0xFFFF00FFu;
    timers.tickAll();
    EXPECT_EQ(rgb(frame.backBuffer, 20, 20), 0x10A010u);
    // The point lies in the second control, which did not change; a full repaint would have put
    // its 0x602020 back over the mark.
    EXPECT_EQ(rgb(frame.backBuffer, 70, 20), 0xFF00FFu);

    // Moves with a button held reach the forms as plain moves.
    std::vector<uint32_t> seen;
    // Records the event and then calls Control's handler by its qualified name, which goes past
    // TestControl's override instead of entering it again.
    other->hook = [&](uint32_t id, UIA::EventData* data) {
        seen.push_back(id);
        return other->Control::handleEvent(id, data);
    };
    // The point (65, 15) lies inside the second control's rectangle {60, 10, 80, 30}, so the
    // recording hook sees the event.
    UIA::MouseEventData drag = mouseAt(65, 15, 1, 0);
    frame.handleEvent(UIA::EventId::mouseCaptureMove, &drag, 0);
    EXPECT_NE(std::find(seen.begin(), seen.end(), UIA::EventId::mouseMove), seen.end());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), UIA::EventId::mouseCaptureMove), seen.end());

    // Closing ends the popup's keyboard grab and the timer.
    form.setPopupControl(other, true);
    // The grab has to be in place here, or the check after destroyWindow would pass without
    // showing anything.
    ASSERT_TRUE(UIA::isKeyboardCaptured());
    frame.implementation()->destroyWindow();
    EXPECT_FALSE(UIA::isKeyboardCaptured());
    EXPECT_EQ(m.popupControl(), nullptr);
    EXPECT_EQ(frame.timer, nullptr);
    EXPECT_FALSE(timers.hasTimers());
    // The frame object outlives its window and is back in the state it had before createImpl.
    EXPECT_EQ(frame.window(), nullptr);
}

TEST_F(WindowFrameTest, AResizedWindowRepaintsEverythingAndASingleResizableFormFollows) {
    ASSERT_TRUE(openHost(200, 150));
    FormManager m;
    ZGL::Window<UIA::ChildWindow> frame(nullptr, &m, false);
    Form form;
    sized(form, 200, 150, 0xFF305030);
    form.setResizable(true, {50, 40});
    m.addFormBelow(&form, true);
    UIA::WindowCreationInfo info;
    info.owner = &host;
    ASSERT_TRUE(frame.createImpl(info));
    frame.show(true);
    frame.setClientSize(160, 100);
    // The new size arrives through window events, so the test processes them until the buffer has
    // changed instead of checking right after the call.
    ASSERT_TRUE(processUntil([&] { return frame.backBuffer.width == 160; })) << frame.backBuffer.width;
    EXPECT_EQ(frame.backBuffer.height, 100);
    EXPECT_EQ(form.getSize(), (Size{160, 100})) << "the form follows its frame";
    EXPECT_EQ(rgb(frame.backBuffer, 150, 90), 0x305030u) << "repainted at the new size";
    // A form that changes on its own makes the frame follow it (two forms cannot follow the frame).
    Form second;
    m.addFormBelow(&sized(second, 160, 30, 0xFF503030), true);
    // The forms stand one below the other, so the frame needs 100 + 30 = 130 rows; the width of
    // 160 is common to both.
    ASSERT_TRUE(processUntil([&] { return frame.clientSize() == Size{160, 130}; }));
    ASSERT_TRUE(processUntil([&] { return frame.backBuffer.height == 130; }));
    EXPECT_EQ(form.getSize(), (Size{160, 100}));
    // This form is declared after the manager and the frame and therefore destroyed before them,
    // so it is taken out of the list first.
    m.removeForm(&second);
}

TEST_F(WindowFrameTest, CursorsAndClipboardTextGoThroughTheFramework) {
    ASSERT_TRUE(openHost(100, 100));
    FormManager m;
    ZGL::Window<UIA::ChildWindow> frame(nullptr, &m, false);
    Form form;
    auto* c = new TestControl(1, {0, 0, 50, 50});
    form.addControl(c);
    m.addFormBelow(&sized(form, 100, 100, 0xFF202020), true);
    UIA::WindowCreationInfo info;
    info.owner = &host;
    ASSERT_TRUE(frame.createImpl(info));

    EXPECT_EQ(frame.standardCursor(UIA::CursorIndex::iBeam), UIA::cursor(UIA::CursorIndex::iBeam));
    // An index without a cursor gives null instead of some default shape.
    EXPECT_EQ(frame.standardCursor(99), nullptr);
    form.setCursor(c, UIA::CursorIndex::iBeam);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    form.restoreCursor();
    // Qt keeps override cursors on a stack for the whole application; null means that the form's
    // cursor was taken off and nothing remains on it.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    frame.setKeyboardCaptured(true);
    EXPECT_TRUE(UIA::isKeyboardCaptured());
    frame.setKeyboardCaptured(false);
    EXPECT_FALSE(frame.isKeyboardCaptured());
    EXPECT_EQ(frame.currentMouseButtons(), 0u);

    UIA::markQtInput();
    // The umlaut is two UTF-8 bytes. The escape \xA4 ends before the g because that is no hex
    // digit; a letter from a to f there would be read into it.
    frame.setClipboardText("S\xC3\xA4gezahn 1");
    EXPECT_EQ(frame.clipboardText(), std::optional<std::string>("S\xC3\xA4gezahn 1"));

    // Losing the capture or the focus has a control event of its own, while gaining the focus has
    // none, which the empty optional expresses.
    EXPECT_EQ(frame.translateWindowEvent(UIA::EventId::captureLost), ControlEvent::changed);
    EXPECT_EQ(frame.translateWindowEvent(UIA::EventId::focusLost), ControlEvent::focus);
    EXPECT_EQ(frame.translateWindowEvent(UIA::EventId::focusGained), std::nullopt);
    EXPECT_FALSE(frame.handleWindowEvent(UIA::EventId::mouseMove, nullptr).handled);
    EXPECT_TRUE(frame.handleWindowEvent(UIA::EventId::broughtToTop, nullptr).handled);
}

using TESTS::EndingDialog;

TEST_F(WindowFrameTest, ADialogIsResizableOnlyForOneResizableFormThatFollowsIt) {
    struct Case {
        const char* what;
        int forms;
        bool resizable;
        uint32_t style;
        bool opensResizable;
    };
    // A dialog opens resizable when it holds a single form, that form is resizable and the style
    // does not ask for a fixed size; the last three rows each break one of these conditions.
    const Case cases[] = {
        {"one resizable form", 1, true, 0, true},
        {"two resizable forms", 2, true, 0, false},
        {"one fixed form", 1, false, 0, false},
        {"one resizable form, fixed size asked", 1, true, UIA::StyleFlag::fixedSize, false},
    };
    for (const Case& c : cases) {
        EndingDialog dialog(nullptr, nullptr, true);
        Form forms[2];
        for (int i = 0; i < c.forms; ++i) {
            sized(forms[i], 160, 60, i == 0 ? 0xFF304050 : 0xFF503040);
            forms[i].setResizable(c.resizable, {80, 30});
            dialog.formManager->addFormBelow(&forms[i], true);
        }
        // The values are collected during the run and compared later, because the child frame's
        // window no longer exists once runModal has returned.
        bool ran = false, resizable = false;
        Size childSize;
        uint32_t topPixel = 0, bottomPixel = 0;
        dialog.during = [&] {
            ran = true;
            const QWindow* surface = dialog.implementation()->nativeHandle();
            // Qt has no plain flag for this: a window of fixed size has equal minimum and maximum
            // sizes, so a difference means that it can be resized.
            resizable = surface->minimumSize() != surface->maximumSize();
            childSize = dialog.frame.clientSize();
            processUntil([&] { return dialog.frame.backBuffer.pixels != nullptr; });
            // Guards the unchecked pixel reads. If the buffer is missing or too short, both
            // colours stay 0 and the comparisons below fail instead of reading outside it.
            if (dialog.frame.backBuffer.height >= 60 * c.forms) {
                topPixel = rgb(dialog.frame.backBuffer, 5, 5);
                // Five rows above the lower end: row 55 of a single form, or row 115, which lies
                // in the second form when there are two.
                bottomPixel = rgb(dialog.frame.backBuffer, 5, 60 * c.forms - 5);
            }
        };
        dialog.setResult(0x142);
        UIA::WindowCreationInfo record;
        record.styleFlags = c.style | UIA::StyleFlag::systemMenu;
        // 0x142 & 0xFF leaves 0x42, so a caller cannot get results above 255 back from the run.
        EXPECT_EQ(dialog.runModal(record), 0x42) << c.what << ": the result's low 8 bits";
        // Without this a run that never reached the callback would be judged by the initial
        // values, and those already match the rows that expect a fixed size.
        ASSERT_TRUE(ran) << c.what;
        EXPECT_EQ(resizable, c.opensResizable) << c.what;
        EXPECT_EQ(childSize, (Size{160, 60 * c.forms})) << c.what << ": the child frame has the forms' size";
        EXPECT_EQ(topPixel, 0x304050u) << c.what << ": the forms are shown";
        EXPECT_EQ(bottomPixel, c.forms == 2 ? 0x503040u : 0x304050u) << c.what;
        EXPECT_EQ(dialog.frame.window(), nullptr) << c.what << ": the child went with the dialog";
    }
}

TEST_F(WindowFrameTest, AResizedDialogResizesItsChildFrameAndItsResizableFormFollows) {
    EndingDialog dialog(nullptr, nullptr, true);
    Form form;
    sized(form, 160, 60, 0xFF304050);
    form.setResizable(true, {80, 30});
    dialog.formManager->addFormBelow(&form, true);
    QSize minimum;
    Size childSize, formSize;
    int32_t bufferWidth = 0;
    dialog.during = [&] {
        QWindow* surface = dialog.implementation()->nativeHandle();
        minimum = surface->minimumSize();
        // The dialog's own Qt window is resized, not the child frame, so the size has to pass from
        // the dialog to the child and from there to the form.
        surface->resize(220, 100);
        // Form and back buffer need not change in the same step, so the wait ends when both have
        // the new width.
        processUntil([&] {
            return form.getSize() == Size{220, 100} && dialog.frame.backBuffer.width == 220;
        });
        childSize = dialog.frame.clientSize();
        formSize = form.getSize();
        bufferWidth = dialog.frame.backBuffer.width;
    };
    dialog.runModal(UIA::WindowCreationInfo{});
    EXPECT_EQ(minimum, QSize(80, 30)) << "the dialog's minimum is its form's";
    EXPECT_EQ(childSize, (Size{220, 100})) << "the child frame covers the dialog";
    EXPECT_EQ(formSize, (Size{220, 100})) << "the form follows";
    EXPECT_EQ(bufferWidth, 220);
}

TEST_F(WindowFrameTest, EscapeInTheChildFrameCancelsTheDialogUnlessAFormTakesIt) {
    struct Case {
        const char* what;
        bool controlTakesEscape;
        uint32_t flags;
        bool ends;
    };
    // Escape ends the dialog when no control takes it and cancelEnds is set; closeEnds alone is
    // not enough.
    const Case cases[] = {
        {"nobody takes it", false, UIA::Dialog::closeEnds | UIA::Dialog::cancelEnds, true},
        {"a control takes it", true, UIA::Dialog::closeEnds | UIA::Dialog::cancelEnds, false},
        {"the dialog may not be cancelled", false, UIA::Dialog::closeEnds, false},
    };
    for (const Case& c : cases) {
        EndingDialog dialog(nullptr, nullptr, true);
        dialog.setFlags(c.flags);
        Form form;
        sized(form, 100, 50, 0xFF304050);
        auto* edit = new TestControl(1, {0, 0, 50, 50});
        // Answering true for the key marks it as taken, which keeps it from the dialog; false lets
        // it go on.
        edit->hook = [&](uint32_t id, UIA::EventData*) {
            return id == UIA::EventId::keyDown && c.controlTakesEscape;
        };
        form.addControl(edit);
        dialog.formManager->addFormBelow(&form, true);
        bool ended = false;
        dialog.during = [&] {
            UIA::KeyEventData escape;
            escape.keyCode = UIA::KeyCode::escape;
            escape.firstPress = true;
            // The key is given to the child frame, where it meets the forms first and reaches the
            // dialog when they leave it.
            dialog.frame.handleEvent(UIA::EventId::keyDown, &escape, 0);
            // Read inside the callback, because the modal run comes to an end in all three cases,
            // and a later look could not tell Escape from that.
            ended = dynamic_cast<UIA::DETAIL::DialogImplQt*>(dialog.implementation())->endRequested();
        };
        dialog.runModal(UIA::WindowCreationInfo{});
        EXPECT_EQ(ended, c.ends) << c.what;
        EXPECT_EQ(edit->count(UIA::EventId::keyDown), 1u) << c.what << ": the forms are asked first";
    }
}

TEST_F(WindowFrameTest, ADialogWithoutOwnerInItsRecordIsOwnedByItsOwnerContainersWindow) {
    FormManager ownerForms;
    ZGL::Window<UIA::PopupWindow> ownerFrame(nullptr, &ownerForms, false);
    UIA::WindowCreationInfo ownerInfo;
    ownerInfo.contentFlags = UIA::ContentFlag::size | UIA::ContentFlag::position;
    ownerInfo.rect = {100, 100, 400, 300};
    ASSERT_TRUE(ownerFrame.createImpl(ownerInfo));
    ownerFrame.show(true);
    ASSERT_NE(ownerFrame.window(), nullptr);

    // The first argument is the owner container. The record passed to runModal names no owner, so
    // the window has to come from this frame.
    EndingDialog dialog(&ownerFrame, nullptr, true);
    Form form;
    dialog.formManager->addFormBelow(&sized(form, 120, 40, 0xFF304050), true);
    const QWindow* transientParent = nullptr;
    dialog.during = [&] { transientParent = dialog.implementation()->nativeHandle()->transientParent(); };
    // A result of -1 has all bits set, and its low 8 bits are 0xFF.
    EXPECT_EQ(dialog.runModal(UIA::WindowCreationInfo{}), 0xFF) << "never given a result: -1";
    // Qt's transient parent is compared by address with the owner frame's native window, which
    // shows that ownership reaches the platform window.
    EXPECT_EQ(transientParent, ownerFrame.implementation()->nativeHandle());
}

TEST_F(WindowFrameTest, AnEditingTextFieldAnswersTheInputMethodAndTakesWhatItCommits) {
    ASSERT_TRUE(openHost(200, 100));
    FormManager m;
    ZGL::Window<UIA::ChildWindow> frame(nullptr, &m, false);
    Form form;
    sized(form, 200, 100, 0xFF202020);
    auto* edit = new TextEditControl;
    edit->setId(1);
    edit->setRect({10, 10, 150, 30});
    form.addControl(edit);
    m.addFormBelow(&form, true);
    UIA::WindowCreationInfo info;
    info.owner = &host;
    ASSERT_TRUE(frame.createImpl(info));
    frame.show(true);
    QWindow* surface = frame.implementation()->nativeHandle();
    ASSERT_NE(surface, nullptr);
    // sendEvent delivers before it returns, so the event can live on the stack and its answer can
    // be read right away.
    auto ask = [&](Qt::InputMethodQuery query) {
        QInputMethodQueryEvent event(query);
        QCoreApplication::sendEvent(surface, &event);
        return event.value(query);
    };

    EXPECT_FALSE(ask(Qt::ImEnabled).toBool()) << "no field edits: the input method stays off";
    edit->setText("ab");
    edit->beginEditing();
    // Selecting all of "ab" puts the anchor at 0 and the cursor at 2, and it also decides that the
    // later commit replaces the whole text.
    edit->selectAll();
    EXPECT_TRUE(ask(Qt::ImEnabled).toBool());
    EXPECT_EQ(ask(Qt::ImAnchorPosition).toInt(), 0);
    EXPECT_EQ(ask(Qt::ImCursorPosition).toInt(), 2);
    // Its windows go below the field's bottom-left corner.
    const QRectF corner = ask(Qt::ImCursorRectangle).toRectF();
    // These are the left and bottom edges of the field's rectangle {10, 10, 150, 30}.
    EXPECT_DOUBLE_EQ(corner.left(), 10.0);
    EXPECT_DOUBLE_EQ(corner.bottom(), 30.0);

    // Committed text replaces the selection as typed text does; pending text changes nothing.
    QInputMethodEvent pending(QStringLiteral("e"), {});
    QCoreApplication::sendEvent(surface, &pending);
    EXPECT_EQ(edit->item.text, "ab");
    QInputMethodEvent committed;
    committed.setCommitString(QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    QCoreApplication::sendEvent(surface, &committed);
    // Nothing of "ab" is left, since all of it was selected; the new text has three characters in
    // five UTF-8 bytes.
    EXPECT_EQ(edit->item.text, "\xC3\xA9t\xC3\xA9");

    // Ends the edit while the window stays open, so the next answer depends on the editing state
    // and not on a missing window.
    edit->commit();
    EXPECT_FALSE(ask(Qt::ImEnabled).toBool()) << "the field that ended its edit is no target";
    m.removeForm(&form);
}

} // namespace
} // namespace OV::ZGL
