// The Qt Quick frame on the offscreen platform with Qt Quick's software renderer: its client size and
// resizing, the window and coordinates through its item and host, cursors, the overlay hooks, events
// reaching the forms, ticks pulling the dirty area, the owned manager's end, the same pixels as a
// child-window frame showing the same forms, and a text field answering the input method as it does in a
// window frame.
#include "FormTestSupport.h"
#include "framework/AppModule_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/HybridContentManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/Window_UIA.h"
#include "zgl/Core/src/App_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/QuickHybridItemFrame_ZGL.h"
#include "zgl/Core/src/Forms/Window_ZGL.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace OV::ZGL {
namespace {

using TESTS::mouseAt;
using TESTS::TestControl;

// Starts no real timer, so ticks come only from a test that calls tickAll itself. That keeps the
// number of ticks, and with it the colours the tests expect, exact.
class SilentBridge : public UIA::AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t) override {}
    void stop() override {}
    void* captureThreadDpiContext() override { return nullptr; }
};

// The view's owner: a framework window and a size adjustment that can be switched on.
class TestHost : public UIA::HybridContentHost {
public:
    // With the factor at 1.0 sizes pass unchanged. The coordinate test raises it to see which
    // conversions go through the host.
    QSizeF adjustSize(const QSizeF& size) override { return size * factor; }
    UIA::WindowBase* window() override { return frameworkWindow; }
    void activate() override { ++activations; }
    bool sizeChanged() override { return false; }
    void scaleChanged() override {}
    void managerChanged() override {}

    // Borrowed and null until a test sets it. The test's window has to live as long as the host
    // may be asked for it.
    UIA::WindowBase* frameworkWindow = nullptr;
    double factor = 1.0;
    int activations = 0;
};

// Counts the hooks the frame forwards its overlay operations to.
class HookedFrame : public QuickHybridItemFrame {
public:
    using QuickHybridItemFrame::QuickHybridItemFrame;
    void firstHook() override { ++first; }
    void secondHook() override { ++second; }
    int first = 0, second = 0;
};

// Takes the next colour on every tick.
class TickingControl : public TestControl {
public:
    TickingControl(int32_t controlId, GP::Rect r) : TestControl(controlId, r) {}
    // The timer subscription is made when the control gets its form, after the base class has
    // dealt with the new owner.
    void setOwner(Form* form) override {
        TestControl::setOwner(form);
        subscribeTimer(1, 0);
    }
    bool handleEvent(uint32_t eventId, UIA::EventData* data) override {
        // Other events go on to TestControl, whose record of received events the mouse test
        // counts.
        if (eventId != UIA::EventId::timer) return TestControl::handleEvent(eventId, data);
        // The step is raised before it is tested, so the first tick gives 0xFFA0A010, the second
        // 0xFF10A010, and so on in turn. Before the first tick the control keeps the colour it got
        // from TestControl.
        colour = (++step % 2) != 0 ? 0xFFA0A010 : 0xFF10A010;
        invalidate(0);
        return true;
    }
    int step = 0;
};

// Two stacked forms of 200 × 60 and 200 × 90, each with a control; the lower one changes on every tick.
struct TestForms {
    // The lower form starts at y = 60, below the top one, so the ticking control's 20 to 50
    // becomes 80 to 110 in the frame. The point (130, 95) used by the tests therefore hits it at
    // (130, 35) in form coordinates. Together the forms fill 200 × 150, the size of the test view.
    explicit TestForms(FormManager& m) {
        top.setSize(200, 60);
        top.setBackgroundColour(0xFF202830);
        top.open();
        mark = new TestControl(1, {20, 10, 80, 40});
        mark->colour = 0xFFE08020;
        top.addControl(mark);
        lower.setSize(200, 90);
        lower.setBackgroundColour(0xFF506070);
        lower.open();
        ticking = new TickingControl(2, {100, 20, 160, 50});
        lower.addControl(ticking);
        // The order of these two calls sets the stacking: the form added second lies below the
        // first.
        m.addFormBelow(&top, true);
        m.addFormBelow(&lower, true);
    }
    // The forms are members, so they live exactly as long as this object. The tests declare the
    // manager before it and the frame after it, which ends the frame first, then the forms, then
    // the manager.
    Form top, lower;
    TestControl* mark = nullptr;
    TickingControl* ticking = nullptr;
};

// Keyboard capture and the override cursor are state of the whole process, so the fixture resets
// them around the tests. Frames that need a host are connected with place(), and render() gives
// the pixels Qt shows.
class QuickFrameTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(UIA::Init_UIA());
        UIA::setKeyboardCaptured(false);
        view.resize(200, 150);
        // Grants a requested size unchanged, so the tests can expect exactly the size they hand to
        // place().
        contentManager.sizeRequestHandler = [](const QSizeF& s) { return s; };
    }
    void TearDown() override {
        // Qt keeps override cursors on a stack for the whole application. The loop empties it, so
        // a cursor left by a failed test does not reach the next one.
        while (QGuiApplication::overrideCursor() != nullptr)
            QGuiApplication::restoreOverrideCursor();
        UIA::setKeyboardCaptured(false);
        // Objects given to deleteLater are not destroyed by processEvents, so their deletion is
        // forced here instead of running into a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The frame's item in the view, registered with the view's content manager, at that size.
    void place(QuickHybridItemFrame& frame, int32_t w, int32_t h) {
        // The item joins the content manager before it is sized. A frame outside a content manager
        // has no window, as the construction test checks.
        contentHost.setManager(&contentManager);
        contentManager.addItem(&frame);
        frame.setClientSize(w, h);
    }
    // Lets Qt render the view and answers its pixels.
    QImage render() {
        // Pending events run first, so updates that are already posted are part of the grabbed
        // picture. The conversion gives one known pixel format whatever the platform returns.
        QCoreApplication::processEvents();
        return view.grabWindow().convertToFormat(QImage::Format_RGB32);
    }

    // The clock stands still at 0, so passing time has no part in the tests.
    UIA::EventTimerManager timers{std::make_unique<SilentBridge>(), [] { return int64_t{0}; }};
    QQuickWindow view;
    // The host outlives the manager, whose end detaches it.
    TestHost contentHost;
    UIA::HybridContentManager contentManager;
};

TEST_F(QuickFrameTest, TheClientSizeIsTheItemsSizeRaisedToWholeUnits) {
    struct Case {
        double w, h;
        Size expected;
    };
    // The values tell rounding up from rounding to nearest: 100.2 gives 101 and 0.01 gives 1.
    // Whole numbers stay as they are, and 0 stays 0 instead of being raised to 1.
    const Case cases[] = {
        {100.2, 50.0, {101, 50}}, {100.0, 50.0, {100, 50}}, {0.01, 0.0, {1, 0}}, {99.9, 49.5, {100, 50}}};
    FormManager m;
    QuickHybridItemFrame frame(&m);
    for (const Case& c : cases) {
        frame.setSize(QSizeF(c.w, c.h));
        EXPECT_EQ(frame.clientSize(), c.expected) << c.w << " x " << c.h;
    }
}

TEST_F(QuickFrameTest, ConstructionShowsTheManagerAndTurnsButtonMovesIntoPlainMoves) {
    FormManager m;
    QuickHybridItemFrame frame(&m, view.contentItem());
    EXPECT_EQ(frame.parentItem(), view.contentItem());
    EXPECT_EQ(frame.content, &m);
    EXPECT_EQ(frame.formManager, &m);
    EXPECT_EQ(m.frame, &frame);
    // The manager is a local variable here, so the frame must not take it over by default.
    EXPECT_FALSE(frame.ownsManager);
    EXPECT_FALSE(frame.reportButtonMoves());
    EXPECT_FALSE(frame.hasNoSurface());
    EXPECT_EQ(frame.window(), nullptr) << "no content manager yet";

    // The frame's resource manager is the application's, when the application is the library's.
    struct Module : UIA::AppModule {
        bool init() override { return true; }
        void exit(bool) override {}
    } module;
    ASSERT_EQ(UIA::AppModule::instance(), &module);
    auto* app = new App;
    ASSERT_TRUE(module.setApplication(app));
    // This frame is made after the application is set and finds its resource manager. The earlier
    // frame looked during its own construction and still has none, which the check after next
    // confirms.
    QuickHybridItemFrame withApp(&m);
    EXPECT_EQ(withApp.resourceManager, &app->resourceManager);
    EXPECT_EQ(frame.resourceManager, nullptr) << "made without the library's application";
    // withApp was built on the same manager, so frame is connected to it again before the switch
    // to another manager is checked.
    frame.setFormManager(&m, false);

    // Another manager: the item shows it and the first one has no frame any more.
    FormManager other;
    // The link runs both ways, frame to manager and manager to frame. A switch has to set both
    // ends for the new manager and clear the old manager's end, or the old one would go on
    // pointing at a frame that no longer shows it.
    frame.setFormManager(&other, false);
    EXPECT_EQ(frame.content, &other);
    EXPECT_EQ(other.frame, &frame);
    EXPECT_EQ(m.frame, nullptr);
    // Null is accepted and leaves the frame without content, with the last manager's link cleared.
    frame.setFormManager(nullptr, false);
    EXPECT_EQ(other.frame, nullptr);
    EXPECT_EQ(frame.content, nullptr);
}

TEST_F(QuickFrameTest, ResizingSizesTheBackBufferThenTheItemAndItsTexture) {
    FormManager m;
    TestForms forms(m);
    QuickHybridItemFrame frame(&m, view.contentItem());
    place(frame, 120, 80);
    EXPECT_EQ(frame.backBuffer().width, 120);
    EXPECT_EQ(frame.backBuffer().height, 80);
    EXPECT_TRUE(frame.backBuffer().isOpaque());
    EXPECT_EQ(frame.width(), 120.0);
    EXPECT_EQ(frame.height(), 80.0);
    EXPECT_EQ(frame.textureSize(), QSize(120, 80));
    // This is read before anything is rendered, so the request for a full paint has not been used
    // up yet.
    EXPECT_TRUE(frame.fullRepaintPending()) << "a new buffer is painted whole";
    EXPECT_EQ(frame.clientSize(), (Size{120, 80}));
}

TEST_F(QuickFrameTest, WindowFocusAndCoordinatesGoThroughTheItemAndItsHost) {
    UIA::Window frameworkWindow;
    contentHost.frameworkWindow = &frameworkWindow;
    FormManager m;
    QuickHybridItemFrame frame(&m, view.contentItem());
    place(frame, 100, 60);
    frame.setPosition(QPointF(10, 20));
    EXPECT_EQ(frame.window(), static_cast<UIA::WindowBase*>(&frameworkWindow));
    EXPECT_EQ(frame.ownerWindow(), static_cast<UIA::WindowBase*>(&frameworkWindow));

    // The item's position is added to the point: 5 + 10 and 5 + 20.
    EXPECT_EQ(frame.clientPointToWindow({5, 5}), (Point{15, 25}));
    contentHost.factor = 1.5;
    // The adjustment applies to the sum and not to the point alone: (15, 25) × 1.5 is (22.5,
    // 37.5), which rounds to (23, 38). Scaling before adding the position would give (17.5, 27.5).
    EXPECT_EQ(frame.clientPointToWindow({5, 5}), (Point{23, 38})) << "through the host's adjustment, rounded";
    view.setPosition(300, 200);
    // The factor is still 1.5, yet the expected point is Qt's own mapping of the item. The screen
    // conversion thus leaves the host's adjustment out. Asking Qt also avoids relying on where the
    // platform really put the view.
    const QPointF global = frame.mapToGlobal(QPointF(5, 5));
    EXPECT_EQ(frame.clientPointToScreen({5, 5}), (Point{static_cast<int32_t>(std::lround(global.x())),
                                                        static_cast<int32_t>(std::lround(global.y()))}));

    frame.takeFocus();
    frame.giveFocusBack();
    EXPECT_EQ(contentHost.activations, 2) << "both activate the host's view";

    contentManager.removeItem(&frame);
    // The host still has its framework window at this point. The answer turns null because the
    // frame reaches the host through the content manager.
    EXPECT_EQ(frame.window(), nullptr) << "without content manager";
}

TEST_F(QuickFrameTest, CursorsUseTheOverrideCursorAndOverlaysTheHooks) {
    FormManager m;
    HookedFrame frame(&m);
    const QCursor cross(Qt::CrossCursor), hand(Qt::PointingHandCursor);
    frame.setCursor(&cross);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    frame.setCursor(&hand);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor) << "changed, not stacked";
    frame.restoreCursor();
    // One restore has to be enough after two cursors were set. Had the second been pushed on Qt's
    // stack, the cross would be back here instead of null.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    frame.setCursor(&cross);
    frame.setCursor(nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "null restores";

    GP::Rect r{0, 0, 30, 20};
    frame.placeOverlay(r);
    frame.removeOverlay();
    EXPECT_EQ(frame.first, 1);
    EXPECT_EQ(frame.second, 1);
    // The rectangle is handed over as a variable that can be changed, so this checks that placing
    // the overlay left it alone.
    EXPECT_EQ(r, (GP::Rect{0, 0, 30, 20}));
}

TEST_F(QuickFrameTest, QtsMouseEventsReachTheControlInFormCoordinatesAsPlainMoves) {
    FormManager m;
    TestForms forms(m);
    QuickHybridItemFrame frame(&m, view.contentItem());
    place(frame, 200, 150);
    // The view is shown and its events are handled before the mouse events are sent to it.
    view.show();
    QCoreApplication::processEvents();

    // The events go to the view, and Qt finds the item under the position. Local and scene
    // position are equal because the view itself is the receiver.
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, at, view.mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
    };
    send(QEvent::MouseButtonPress, {130, 95}, Qt::LeftButton, Qt::LeftButton);
    // A move names no button of its own, and the held left button appears only in the button
    // state. This is the case the frame has to report as a plain move.
    send(QEvent::MouseMove, {135, 96}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {135, 96}, Qt::LeftButton, Qt::NoButton);
    const auto& seen = forms.ticking->received;
    // One event for the press and one for the release.
    EXPECT_EQ(forms.ticking->count(UIA::EventId::mouseButton), 2u);
    EXPECT_GE(forms.ticking->count(UIA::EventId::mouseMove), 1u);
    EXPECT_EQ(forms.ticking->count(UIA::EventId::mouseCaptureMove), 0u) << "a held button moves as 1002";
    EXPECT_EQ(forms.mark->count(UIA::EventId::mouseButton), 0u);
    ASSERT_FALSE(seen.empty());

    // The position in the lower form's coordinates (it starts at y = 60).
    Point at{-1, -1};
    // The hook is set after the counted events, so it sees only the press delivered below. It
    // calls Control's version by name, because the virtual call would lead through TestControl
    // back into the hook.
    forms.ticking->hook = [&](uint32_t id, UIA::EventData* data) {
        if (id == UIA::EventId::mouseButton) {
            auto* mouse = static_cast<UIA::MouseEventData*>(data);
            at = {mouse->x, mouse->y};
        }
        return forms.ticking->Control::handleEvent(id, data);
    };
    UIA::MouseEventData press = mouseAt(130, 95);
    // Goes straight to the frame without Qt, so this part checks the frame's translation alone: y
    // = 95 less the 60 of the top form is 35.
    frame.deliverEvent(UIA::EventId::mouseButton, &press);
    EXPECT_EQ(at, (Point{130, 35}));
}

TEST_F(QuickFrameTest, TheSameFormsGiveTheSamePixelsAsInAChildWindowFrame) {
    // The child-window frame in a framework window of the same client size.
    UIA::Window host;
    UIA::WindowCreationInfo hostInfo;
    hostInfo.contentFlags =
        UIA::ContentFlag::size | UIA::ContentFlag::position | UIA::ContentFlag::clientSize;
    // The flags make the rectangle describe the client area: 250 - 50 by 200 - 50 is 200 × 150,
    // the size of the view.
    hostInfo.rect = {50, 50, 250, 200};
    ASSERT_TRUE(host.createImpl(hostInfo));
    host.show(true);
    FormManager windowManager;
    TestForms windowForms(windowManager);
    ZGL::Window<UIA::ChildWindow> windowFrame(nullptr, &windowManager, false);
    UIA::WindowCreationInfo childInfo;
    // No rectangle is given for the child. The check of its client size below makes sure that it
    // covers 200 × 150, which the pixel loop relies on for both pictures.
    childInfo.owner = &host;
    ASSERT_TRUE(windowFrame.createImpl(childInfo));
    windowFrame.show(true);
    ASSERT_EQ(windowFrame.clientSize(), (Size{200, 150}));

    // Each frame gets a manager and forms of its own, since a manager points to a single frame.
    FormManager quickManager;
    TestForms quickForms(quickManager);
    QuickHybridItemFrame frame(&quickManager, view.contentItem());
    place(frame, 200, 150);
    view.show();

    // Compares what Qt shows for one frame with the back buffer of the other. The mask leaves out
    // the top byte, which carries no visible colour. A wrong size ends only this lambda and not
    // the test, as an assertion returns from the function it stands in.
    auto expectSame = [&](const char* when) {
        const QImage shown = render();
        ASSERT_EQ(shown.size(), QSize(200, 150)) << when;
        // Differences are counted and checked once, so a broken picture gives one failure with a
        // number and not thousands of messages.
        int differing = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x)
                if ((shown.pixel(x, y) & 0xFFFFFFu) != (*windowFrame.backBuffer.pixelAt(x, y) & 0xFFFFFFu))
                    ++differing;
        EXPECT_EQ(differing, 0) << when;
    };
    expectSame("first paint");
    // No tick has happened yet, so the control still shows the colour it was made with.
    EXPECT_EQ(render().pixel(130, 95) & 0xFFFFFFu, 0x336699u) << "the lower form's control";
    EXPECT_EQ(render().pixel(50, 25) & 0xFFFFFFu, 0xE08020u) << "the top form's control";

    // A tick of each: only the ticking control changes, in both.
    timers.tickAll();
    contentManager.notifyContentChanged();
    EXPECT_EQ(quickForms.ticking->step, 1);
    // This must be read before the next render, since painting empties the region, as the check
    // after the comparison shows.
    EXPECT_FALSE(frame.dirtyRegion().isEmpty()) << "the tick's change waits for Qt's paint";
    const QImage afterTick = render();
    // Step 1 is odd and gives 0xA0A010. The y value is written as 35 in the lower form plus the 60
    // of the form above it.
    EXPECT_EQ(afterTick.pixel(130, 35 + 60) & 0xFFFFFFu, 0xA0A010u);
    expectSame("after a tick");
    EXPECT_TRUE(frame.dirtyRegion().isEmpty()) << "painted";

    // The overlay is painted over the forms in both.
    TestControl windowOverlay(9, {150, 100, 190, 140}), quickOverlay(9, {150, 100, 190, 140});
    // Both overlays are local controls that the managers only point to. They are hidden at the end
    // of the test, before they go out of scope.
    windowOverlay.colour = quickOverlay.colour = 0xFFF0F0F0;
    ASSERT_TRUE(windowManager.showOverlayControl(&windowOverlay));
    ASSERT_TRUE(quickManager.showOverlayControl(&quickOverlay));
    // This second tick also moves both ticking controls to step 2, so the comparison below covers
    // their other colour as well as the overlay.
    timers.tickAll();
    contentManager.notifyContentChanged();
    // The point lies inside the overlay's 150 to 190 by 100 to 140, where otherwise the lower
    // form's background would show.
    EXPECT_EQ(render().pixel(170, 120) & 0xFFFFFFu, 0xF0F0F0u);
    expectSame("with the overlay");
    windowManager.hideOverlayControl();
    quickManager.hideOverlayControl();
}

TEST_F(QuickFrameTest, AnOwnedManagerClosesItsPopupAndGoesWithTheFrame) {
    Form form;
    form.setSize(100, 60);
    form.open();
    auto* popup = new TestControl(1, {10, 10, 40, 30});
    form.addControl(popup);
    bool deleted = false;
    struct Watched : FormManager {
        explicit Watched(bool& flag) : deleted(flag) {}
        // The flag is a reference to the test's own variable, so it can still be read after the
        // manager is gone.
        ~Watched() override { deleted = true; }
        bool& deleted;
    };
    // Created with new because the frame below is told to own it and deletes it. A manager on the
    // stack would be destroyed twice.
    auto* owned = new Watched(deleted);
    owned->addFormBelow(&form, true);
    {
        QuickHybridItemFrame frame(owned, view.contentItem(), true);
        EXPECT_TRUE(frame.ownsManager);
        form.setPopupControl(popup, true);
        // Without a grab at this point, the check after the block would pass even if closing the
        // popup did nothing.
        ASSERT_TRUE(UIA::isKeyboardCaptured());
    }
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(UIA::isKeyboardCaptured()) << "the popup's keyboard grab ended";
    EXPECT_TRUE(view.contentItem()->childItems().isEmpty()) << "the item is gone";
}

TEST_F(QuickFrameTest, AnEditingTextFieldAnswersTheInputMethodAndTakesWhatItCommits) {
    // The same field in a child-window frame and in the Quick frame, each frame at 20, 30 in its host.
    auto fieldForm = [](Form& form) {
        form.setSize(200, 100);
        form.setBackgroundColour(0xFF202020);
        form.open();
        auto* edit = new TextEditControl;
        edit->setId(1);
        edit->setRect({10, 10, 150, 30});
        form.addControl(edit);
        return edit;
    };
    UIA::Window host;
    UIA::WindowCreationInfo hostInfo;
    // The host's client area is 240 × 130, and the child from (20, 30) to (220, 130) fits in it at
    // 200 × 100, the size of the form and of the Quick frame.
    hostInfo.contentFlags =
        UIA::ContentFlag::size | UIA::ContentFlag::position | UIA::ContentFlag::clientSize;
    hostInfo.rect = {50, 50, 290, 180};
    ASSERT_TRUE(host.createImpl(hostInfo));
    host.show(true);
    FormManager windowManager;
    Form windowForm;
    TextEditControl* windowEdit = fieldForm(windowForm);
    windowManager.addFormBelow(&windowForm, true);
    ZGL::Window<UIA::ChildWindow> windowFrame(nullptr, &windowManager, false);
    UIA::WindowCreationInfo childInfo;
    childInfo.owner = &host;
    childInfo.contentFlags = UIA::ContentFlag::size | UIA::ContentFlag::position | UIA::ContentFlag::owner;
    childInfo.rect = {20, 30, 220, 130};
    ASSERT_TRUE(windowFrame.createImpl(childInfo));
    windowFrame.show(true);
    // Queries for the window frame are sent to its Qt window, just as those for the Quick frame
    // are sent to the view.
    QWindow* surface = windowFrame.implementation()->nativeHandle();
    ASSERT_NE(surface, nullptr);

    FormManager quickManager;
    Form quickForm;
    TextEditControl* edit = fieldForm(quickForm);
    quickManager.addFormBelow(&quickForm, true);
    QuickHybridItemFrame frame(&quickManager, view.contentItem());
    place(frame, 200, 100);
    frame.setPosition(QPointF(20, 30));
    view.setPosition(300, 200);
    view.show();
    QCoreApplication::processEvents();
    // An assertion and not an expectation, because without the focus the questions below would
    // never reach the frame.
    ASSERT_EQ(view.activeFocusItem(), &frame) << "the view's keyboard goes to the frame";

    // Qt's input method asks the view, which hands the question to its focused item.
    auto askQuick = [&](Qt::InputMethodQuery query) {
        // The receiver writes its answer into the event, and sendEvent returns after it was
        // handled, so the value can be read at once. A query nobody answers gives an empty value,
        // which converts to false.
        QInputMethodQueryEvent event(query);
        QCoreApplication::sendEvent(&view, &event);
        return event.value(query);
    };
    auto askWindow = [&](Qt::InputMethodQuery query) {
        QInputMethodQueryEvent event(query);
        QCoreApplication::sendEvent(surface, &event);
        return event.value(query);
    };
    auto send = [&](QInputMethodEvent& event) { QCoreApplication::sendEvent(&view, &event); };

    EXPECT_FALSE(frame.flags().testFlag(QQuickItem::ItemAcceptsInputMethod));
    EXPECT_FALSE(askQuick(Qt::ImEnabled).toBool()) << "no field edits: the input method stays off";
    QInputMethodEvent early;
    early.setCommitString(QStringLiteral("x"));
    send(early);
    EXPECT_EQ(edit->item.text, "") << "a field that does not edit takes no committed text";

    // Both fields are brought to the same state, text first and selection last. With "ab" fully
    // selected the anchor is at 0 and the caret at 2.
    for (TextEditControl* field : {windowEdit, edit}) {
        field->setText("ab");
        field->beginEditing();
        field->selectAll();
    }
    EXPECT_TRUE(frame.flags().testFlag(QQuickItem::ItemAcceptsInputMethod)) << "while the field edits";
    EXPECT_TRUE(askQuick(Qt::ImEnabled).toBool());
    EXPECT_EQ(askQuick(Qt::ImAnchorPosition).toInt(), 0);
    EXPECT_EQ(askQuick(Qt::ImCursorPosition).toInt(), 2);
    // The input method's windows go below the field's bottom-left corner, in the item's coordinates
    // wherever the item and its view are.
    const QRectF corner = askQuick(Qt::ImCursorRectangle).toRectF();
    // The field covers (10, 10) to (150, 30) in its form, so the corner is (10, 30). Neither the
    // item's offset of (20, 30) nor the view's position may be added to it.
    EXPECT_DOUBLE_EQ(corner.left(), 10.0);
    EXPECT_DOUBLE_EQ(corner.bottom(), 30.0);
    // Both frames answer alike.
    for (Qt::InputMethodQuery query :
         {Qt::ImEnabled, Qt::ImCursorRectangle, Qt::ImCursorPosition, Qt::ImAnchorPosition, Qt::ImHints})
        EXPECT_EQ(askQuick(query), askWindow(query)) << "query " << int(query);

    // Pending text changes nothing; committed text replaces the selection as typed text does and the
    // caret follows it.
    QInputMethodEvent pending(QStringLiteral("e"), {});
    // The event carries only pending text and no commit string, so the field keeps both its text
    // and its selection for the next step.
    send(pending);
    EXPECT_EQ(edit->item.text, "ab");
    QInputMethodEvent accent;
    accent.setCommitString(QString::fromUtf8("\xC3\xA9"));
    send(accent);
    // The whole text was selected, so the committed character replaces "ab" and is not added to
    // it.
    EXPECT_EQ(edit->item.text, "\xC3\xA9");
    EXPECT_EQ(edit->caret, 2) << "after both bytes of the character";
    // This event carries the same letter as pending and as committed text. It must arrive once:
    // the caret goes from byte 2 to 3, not to 4.
    QInputMethodEvent more(QStringLiteral("t"), {});
    more.setCommitString(QStringLiteral("t"));
    send(more);
    EXPECT_EQ(edit->item.text, "\xC3\xA9t");
    EXPECT_EQ(edit->caret, 3);

    // Ending the edit has to withdraw the item's input method flag again, so Qt stops treating the
    // frame as a text target.
    for (TextEditControl* field : {windowEdit, edit})
        field->commit();
    EXPECT_FALSE(frame.flags().testFlag(QQuickItem::ItemAcceptsInputMethod));
    EXPECT_FALSE(askQuick(Qt::ImEnabled).toBool()) << "the field that ended its edit is no target";
    windowManager.removeForm(&windowForm);
    quickManager.removeForm(&quickForm);
}

} // namespace
} // namespace OV::ZGL
