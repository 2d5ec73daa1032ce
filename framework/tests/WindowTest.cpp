/*
 * Exercises the window classes against a real Qt application: creation, geometry, styles, events,
 * painting, closing, cursors, menus, layered drawing and the standalone frame. Most tests create a
 * window from a creation record, act on it through the window, its implementation or the native Qt
 * surface, then read back Qt's state and the events recorded by the window. Qt delivers shows,
 * paints and state changes through its event loop, so such steps poll with a condition before they
 * check. The fixture replaces the process-wide screen list with one fixed screen, which the
 * expected positions depend on. The two disabled tests need another scale factor or screen layout,
 * and those are fixed when the Qt application starts, so the last two tests run them in processes
 * of their own.
 */
#include "framework/Window_UIA.h"

#include "framework/Init_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/StandaloneWindowImpl_UIA.h"
#include "framework/WindowImplQt_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"
#include "gp/Region_GP.h"
#include "testing/TempFolder.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace OV::UIA;
using OV::GP::Rect;
using UiaTest::ApplicationScope;
using UiaTest::clientWindow;
using UiaTest::processFor;
using UiaTest::processUntil;
using UiaTest::RecordingWindow;

// Counts the size calls a window object makes and reports a fixed geometry.
class CountingImpl : public DETAIL::WindowImpl {
public:
    // Attaches itself to the window, so creating the object is enough to make the window forward
    // its calls here; no native surface is involved.
    CountingImpl(Window* w, std::vector<std::string>& o) : WindowImpl(w), order(o) {
        w->attachImplementation(this);
    }
    // Both flags are ignored: client and outer, logical and physical rectangles are all the same
    // here, so one stored rectangle decides whether a requested size counts as new.
    void getRect(Rect& out, bool, bool) const override { out = rect; }
    // Applies the size to the stored rectangle with the origin kept, so the next size request is
    // compared with the new size.
    void setSize(Size size, bool) override {
        ++setSizeCalls;
        rect.right = rect.left + size.width;
        rect.bottom = rect.top + size.height;
    }
    // Counts without touching the rectangle, so the reported size stays at what the last logical
    // call set.
    void setSizePhysical(Size, bool) override { ++setSizePhysicalCalls; }
    bool isVisible() const override { return visible; }
    // Logs before it changes the visibility, in the same list that the test's event hook writes
    // to, so the list shows whether an event came before or after the call.
    void show(bool v) override {
        order.push_back(v ? "show" : "hide");
        visible = v;
    }
    // At (10, 20) with a size of 400 x 300, from 410 - 10 and 320 - 20.
    Rect rect{10, 20, 410, 320};
    int setSizeCalls = 0, setSizePhysicalCalls = 0;
    bool visible = false;
    // Belongs to the test; holding it by reference puts calls on the implementation and events on
    // the window into one sequence.
    std::vector<std::string>& order;
};

// The screens every test here sees: one 1920 x 1080 screen whose work area ends 40 pixels short.
class WindowFixture : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running. The source has to be in place
    // before the screens are enumerated, or the list would be built from the real ones.
    void SetUp() override {
        ASSERT_TRUE(Init_UIA());
        setScreenSource([] { return std::vector<ScreenRecord>{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}; });
        enumerateScreens();
    }
    // Removes the replacement source and drops the list built from it, so the next user of the
    // screens starts afresh. The deferred deletions are then delivered at once, because no event
    // loop may run between two tests.
    void TearDown() override {
        setScreenSource({});
        forgetScreens();
        // Surfaces of ended windows are deleted by the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Gives what the window last painted, in device pixels. The result is a null image while there is
// no Qt implementation, no backing store or no image behind it, so a caller can poll it or compare
// its size without a separate check. The copy shares its pixels with the store until one of them
// is written to, and so keeps its content when the window paints again.
QImage backingImage(const Window& window) {
    auto* impl = dynamic_cast<DETAIL::WindowImplQt*>(window.implementation());
    if (impl == nullptr || impl->backingStore() == nullptr) return {};
    QPaintDevice* device = impl->backingStore()->paintDevice();
    // The cast below is valid only for a QImage, and a backing store may paint on another kind of
    // device.
    if (device == nullptr || device->devType() != QInternal::Image) return {};
    return *static_cast<QImage*>(device);
}

TEST_F(WindowFixture, WithoutImplementationEveryOperationAnswersItsDefault) {
    // Never created, so there is no implementation behind it and the answers come from the window
    // object alone.
    RecordingWindow<Window> window;
    EXPECT_EQ(window.getPosition(true), (Point{-1, -1}));
    EXPECT_EQ(window.getPosition(false), (Point{-1, -1}));
    EXPECT_EQ(window.getSize(true), (Size{0, 0}));
    EXPECT_EQ(window.getSizePhysical(false), (Size{0, 0}));
    EXPECT_EQ(window.getRect(true), Rect{});
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.focusTopLevel());
    EXPECT_FALSE(window.isHiDpiScaled());
    EXPECT_FALSE(window.isDpiAware());
    EXPECT_FALSE(window.isMixedHosting());
    EXPECT_FALSE(window.isLayered());
    Picture picture;
    UiaTest::makeTestPicture(picture, 4, 4);
    EXPECT_FALSE(window.drawLayered(picture));
    // With no surface to map through, the point comes back unchanged.
    EXPECT_EQ(window.clientPointToScreen(Point{3, 4}), (Point{3, 4}));
    // Nothing to act on: none of these may fail.
    window.setSize(Size{5, 5}, true);
    window.setPosition(Point{1, 1}, false);
    window.update();
    window.updateNow();
    window.invalidateRect(Rect{0, 0, 2, 2});
    OV::GP::Region region;
    window.invalidateRegion(region);
    window.setIcon(1);
    window.setFocus();
    window.setCursor(cursor(CursorIndex::wait));
    window.restoreCursor();
    window.setAutoDelete(true);
    window.setAutoDelete(false);
    // Hiding announces nothing. Showing does, even without an implementation, because such a
    // window counts as hidden.
    window.show(false);
    EXPECT_EQ(window.count(EventId::aboutToShow), 0);
    window.show(true);
    EXPECT_EQ(window.count(EventId::aboutToShow), 1);
    // The recorder has no picture to draw, so the paint event is reported as not handled.
    EXPECT_FALSE(window.onEvent(EventId::paint, nullptr));
}

TEST_F(WindowFixture, SizeCallsHappenOnlyForANewSizeAndShowAnnouncesOnlyAHiddenWindow) {
    RecordingWindow<Window> window;
    std::vector<std::string> order;
    auto* impl = new CountingImpl(&window, order);
    window.setSize(Size{400, 300}, true);
    EXPECT_EQ(impl->setSizeCalls, 0);
    window.setSize(Size{401, 300}, true);
    EXPECT_EQ(impl->setSizeCalls, 1);
    // The logical call before has moved the stored size to 401 x 300, so this physical size is no
    // change. The next one, 402 wide, is.
    window.setSizePhysical(Size{401, 300}, false);
    EXPECT_EQ(impl->setSizePhysicalCalls, 0);
    window.setSizePhysical(Size{402, 300}, false);
    EXPECT_EQ(impl->setSizePhysicalCalls, 1);
    EXPECT_EQ(window.getPosition(true), (Point{10, 20}));

    // The hook notes the visibility at the moment of the event. Hooks in these tests return 1 for
    // an event they answer and -1 for one they leave alone.
    window.onEventHook = [&](uint32_t id, EventData*) {
        if (id == EventId::aboutToShow) order.push_back(impl->visible ? "1000013 visible" : "1000013 hidden");
        return -1;
    };
    window.show(true);
    window.show(true);
    window.show(false);
    // The announcement comes while the window is still hidden and before the implementation shows
    // it. The second show still reaches the implementation but is not announced again.
    EXPECT_EQ(order, (std::vector<std::string>{"1000013 hidden", "show", "show", "hide"}));
    EXPECT_EQ(window.count(EventId::aboutToShow), 1);
}

// Creates one window for each row and reads the outcome from the native surface: its type, the
// flags that must and must not be set, and whether its size is pinned.
TEST_F(WindowFixture, StyleFlagsBecomeQtWindowFlags) {
    struct Case {
        const char* what;
        uint32_t style;
        Qt::WindowType type;
        Qt::WindowFlags want, absent;
        bool fixed;
    };
    const Qt::WindowFlags none;
    // Without the resizable flag a window becomes a fixed tool window, unless notToolWindow or
    // noActivate keeps it an ordinary one. The no-activate row also asks for top-most and expects
    // that hint to be absent, so noActivate wins over topMost.
    const Case cases[] = {
        {"resizable", StyleFlag::resizable, Qt::Window, Qt::WindowTitleHint | Qt::WindowSystemMenuHint, none,
         false},
        {"fixed size is a tool window", 0, Qt::Tool, Qt::WindowTitleHint, none, true},
        {"fixed, not a tool window", StyleFlag::notToolWindow, Qt::Window, Qt::WindowTitleHint, none, true},
        {"top-most", StyleFlag::resizable | StyleFlag::topMost, Qt::Window, Qt::WindowStaysOnTopHint, none,
         false},
        {"top-most too", StyleFlag::resizable | StyleFlag::topMostToo, Qt::Window, Qt::WindowStaysOnTopHint,
         none, false},
        {"no-activate alone", StyleFlag::topMost | StyleFlag::noActivate, Qt::Window,
         Qt::WindowDoesNotAcceptFocus, Qt::WindowStaysOnTopHint, true},
        {"no caption", StyleFlag::resizable | StyleFlag::noCaption, Qt::Window, Qt::WindowSystemMenuHint,
         Qt::WindowTitleHint, false},
        {"no system menu", StyleFlag::resizable | StyleFlag::noSystemMenu, Qt::Window, Qt::WindowTitleHint,
         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint, false},
        {"frameless", StyleFlag::resizable | StyleFlag::frameless, Qt::Window, Qt::FramelessWindowHint, none,
         false},
        {"layered", StyleFlag::resizable | StyleFlag::layered, Qt::Window, Qt::FramelessWindowHint, none,
         false},
    };
    for (const Case& c : cases) {
        Window window;
        ASSERT_TRUE(window.createImpl(clientWindow(100, 100, 200, 150, c.style))) << c.what;
        QWindow* surface = window.implementation()->nativeHandle();
        ASSERT_NE(surface, nullptr) << c.what;
        EXPECT_EQ(surface->type(), c.type) << c.what;
        // Masked with the wanted bits, so further flags that Qt or the window adds do not fail the
        // row. The next check does the same for the bits that must be absent.
        EXPECT_EQ(surface->flags() & c.want, c.want) << c.what;
        EXPECT_EQ(surface->flags() & c.absent, none) << c.what;
        // A fixed size shows as equal minimum and maximum sizes. Comparing with the column rather
        // than testing for true also fails a resizable window that was pinned by mistake.
        EXPECT_EQ(surface->minimumSize() == surface->maximumSize(), c.fixed) << c.what;
        EXPECT_EQ(window.isLayered(), (c.style & StyleFlag::layered) != 0) << c.what;
        // Translucency needs an alpha channel in the requested surface format, and it is asked for
        // exactly when the window is layered.
        EXPECT_EQ(surface->requestedFormat().alphaBufferSize() == 8, window.isLayered()) << c.what;
    }
    // Accepting drops has no Qt window flag to look at, so it is read from the implementation
    // instead of from the table.
    Window dropping;
    ASSERT_TRUE(dropping.createImpl(clientWindow(0, 0, 50, 50, StyleFlag::acceptsDrops)));
    EXPECT_TRUE(dynamic_cast<DETAIL::WindowImplQt*>(dropping.implementation())->acceptsDrops());
}

// Follows one window through creation, resizing and moving, and checks that client, outer, logical
// and screen coordinates agree. The expected values are built from the frame margins the
// implementation reports, so they hold for any frame the platform draws.
TEST_F(WindowFixture, GeometryIsLogicalAndPositionsAreFittedOntoTheScreens) {
    Window window;
    // Too far left and almost below the 1920 x 1080 screen, to force a correction.
    WindowCreationInfo info = clientWindow(-2000, 1060, 800, 300);
    ASSERT_TRUE(window.createImpl(info));
    EXPECT_FALSE(window.isHiDpiScaled());
    EXPECT_EQ(window.getSize(true), (Size{800, 300}));
    // 250 pixels of the width and 50 of the height stay on the screen: 250 - 800 = -550 and 1080 -
    // 50 = 1030.
    EXPECT_EQ(window.getPosition(false), (Point{-550, 1030}));
    window.setSize(Size{640, 480}, true);
    EXPECT_EQ(window.getSize(true), (Size{640, 480}));
    // A physical move far to the left keeps 250 pixels of the outer window on the screen.
    const QMargins m = dynamic_cast<DETAIL::WindowImplQt*>(window.implementation())->frameMarginsPhysical();
    // The fitting works on the outer window, so the margins belong to the width. With margins of
    // zero the expected left edge below would be 250 - 640 = -390.
    const int32_t outerWidth = 640 + m.left() + m.right();
    EXPECT_EQ(window.getSizePhysical(false), (Size{outerWidth, 480 + m.top() + m.bottom()}));
    window.implementation()->setPositionPhysical(Point{-5000, 200}, false);
    EXPECT_EQ(window.getPosition(false), (Point{250 - outerWidth, 200}));
    window.setPosition(Point{100, 120}, false);
    EXPECT_EQ(window.getPosition(false), (Point{100, 120}));
    // The client area starts inside the frame, at the outer position plus the left and top
    // margins.
    const int32_t cx = 100 + m.left(), cy = 120 + m.top();
    EXPECT_EQ(window.getRect(true), (Rect{cx, cy, cx + 640, cy + 480}));
    window.setPosition(Point{300, 200}, true);
    EXPECT_EQ(window.getPosition(true), (Point{300, 200}));
    // Placing the client area at (300, 200) puts the outer corner further left and up by the
    // margins, the reverse of the step before.
    EXPECT_EQ(window.getPosition(false), (Point{300 - m.left(), 200 - m.top()}));
    // Client points and screen points convert both ways.
    const Point onScreen = window.clientPointToScreen(Point{10, 20});
    // The client origin is at (300, 200), so (10, 20) becomes (310, 220). The rectangle below is
    // shifted by the same amount at all four edges.
    EXPECT_EQ(onScreen, (Point{310, 220}));
    EXPECT_EQ(window.implementation()->screenPointToClient(onScreen), (Point{10, 20}));
    EXPECT_EQ(window.implementation()->clientRectToScreen(Rect{1, 2, 3, 4}), (Rect{301, 202, 303, 204}));

    // A size given without the client flag is the outer size, unscaled.
    Window outer;
    WindowCreationInfo whole = clientWindow(10, 10, 300, 200);
    // The helper's record describes a client size; clearing the flag makes the same 300 x 200
    // describe the window with its frame.
    whole.contentFlags &= ~ContentFlag::clientSize;
    ASSERT_TRUE(outer.createImpl(whole));
    EXPECT_EQ(outer.getSizePhysical(false), (Size{300, 200}));
}

TEST_F(WindowFixture, TitlesShowTheModifiedMarkAndTheProgramIconIsTheGuiArtIcon) {
    Window window;
    WindowCreationInfo info = clientWindow(0, 0, 100, 100);
    info.setTitle("Init Patch");
    ASSERT_TRUE(window.createImpl(info));
    auto* impl = window.implementation();
    QWindow* surface = impl->nativeHandle();
    EXPECT_EQ(surface->title(), "Init Patch");
    // Title and modified state are kept apart: the mark is put behind whatever title is current,
    // survives a change of title and goes when the state is cleared.
    impl->setModified(true);
    EXPECT_EQ(surface->title(), "Init Patch*");
    impl->setTitle("Bass");
    EXPECT_EQ(surface->title(), "Bass*");
    impl->setModified(false);
    EXPECT_EQ(surface->title(), "Bass");
    // A null title acts as an empty one. The modified state is off by now, so no mark is left over
    // either.
    impl->setTitle(nullptr);
    EXPECT_EQ(surface->title(), "");

    EXPECT_TRUE(surface->icon().isNull());
    // Icon number 2 leaves the surface without an icon; number 1, set below, loads the program
    // icon.
    window.setIcon(2);
    EXPECT_TRUE(surface->icon().isNull());
    // Checked before the icon is loaded, so a missing file is reported with its path and not as an
    // empty icon.
    ASSERT_TRUE(std::filesystem::exists(DETAIL::programIconPath())) << DETAIL::programIconPath();
    window.setIcon(1);
    ASSERT_FALSE(surface->icon().isNull());
    EXPECT_TRUE(surface->icon().availableSizes().contains(QSize(256, 256)));
}

// Compares pixels in the backing store with the picture the recorder draws, then does the same for
// a window whose paint event nobody handles.
TEST_F(WindowFixture, ExposeFillsTheDeviceContextAndAnUnhandledPaintShowsTheBackground) {
    Picture picture;
    UiaTest::makeTestPicture(picture, 120, 90);
    RecordingWindow<Window> window;
    window.picture = &picture;
    ASSERT_TRUE(window.createImpl(clientWindow(20, 20, 120, 90)));
    window.show(true);
    ASSERT_TRUE(processUntil([&] { return window.paints > 0; }));
    const QImage shown = backingImage(window);
    ASSERT_EQ(shown.size(), QSize(120, 90));
    // Three corners and one inner point catch a shifted, clipped or scaled picture. The alpha byte
    // is forced to 0xFF because only the colours are compared.
    for (const QPoint p : {QPoint(0, 0), QPoint(119, 0), QPoint(57, 43), QPoint(119, 89)})
        EXPECT_EQ(shown.pixel(p) | 0xFF000000u, *picture.pixelAt(p.x(), p.y())) << p.x() << "," << p.y();

    // Invalidation repaints; a region repaints its rectangles.
    const int before = window.paints;
    window.update();
    ASSERT_TRUE(processUntil([&] { return window.paints > before; }));
    OV::GP::Region region;
    region.addRect(Rect{0, 0, 10, 10});
    region.addRect(Rect{50, 50, 60, 60});
    const int again = window.paints;
    window.invalidateRegion(region);
    window.updateNow();
    // Exactly one more paint: the two separate rectangles are handled together, and updateNow
    // paints before it returns, as no events are processed in between.
    EXPECT_EQ(window.paints, again + 1);

    // Has no picture, so its paint event stays unhandled and the background colour from the record
    // must fill the surface. The sampled point is the centre of the 40 x 30 window.
    RecordingWindow<Window> plain;
    WindowCreationInfo info = clientWindow(200, 20, 40, 30);
    info.contentFlags |= ContentFlag::background;
    info.backgroundColour = 0x336699;
    ASSERT_TRUE(plain.createImpl(info));
    plain.show(true);
    ASSERT_TRUE(processUntil([&] { return plain.count(EventId::paint) > 0; }));
    EXPECT_EQ(backingImage(plain).pixel(20, 15) | 0xFF000000u, 0xFF336699u);
}

TEST_F(WindowFixture, ClosingTheMainWindowAsksTheApplicationAndAVetoKeepsIt) {
    ApplicationScope scope;
    // The first question whether to quit is refused and the second accepted, so one window goes
    // through both outcomes.
    scope.app->vetoes = 1;
    RecordingWindow<MainWindow> window;
    ASSERT_TRUE(window.createImpl(clientWindow(0, 0, 100, 100)));
    window.show(true);
    QWindow* surface = window.implementation()->nativeHandle();
    // Qt's close returns false when the close event was ignored. The window must then be
    // untouched: still created, still visible, and the application still running.
    EXPECT_FALSE(surface->close());
    EXPECT_EQ(scope.app->quitQueries, 1);
    EXPECT_EQ(scope.app->lastSource, &window);
    EXPECT_NE(window.implementation(), nullptr);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(scope.app->quitRequested());

    surface->close();
    EXPECT_EQ(scope.app->quitQueries, 2);
    // The implementation is gone as soon as close returns, while the window object lives on and,
    // as checked at the end, answers with its defaults again.
    EXPECT_EQ(window.implementation(), nullptr);
    EXPECT_EQ(window.count(EventId::windowDestroyed), 1);
    // The program ends with its main window, without asking again.
    EXPECT_TRUE(scope.app->quitRequested());
    EXPECT_EQ(scope.app->quitQueries, 2);
    EXPECT_EQ(window.getPosition(false), (Point{-1, -1}));
}

// Quits by command instead of by closing the window. The application asks once, then ends the
// frame itself; a second question during that teardown would show in the count.
TEST_F(WindowFixture, TheQuitCommandDestroysTheMainWindowAndAsksOnce) {
    ApplicationScope scope;
    RecordingWindow<StandaloneWindow> frame;
    ASSERT_TRUE(frame.createImpl(clientWindow(0, 0, 300, 200, 0)));
    // Creating a standalone window makes it the application's main window, which is how the
    // command finds it.
    EXPECT_EQ(scope.app->mainWindow(), &frame);
    CommandEventData quit;
    quit.commandId = CommandId::quit;
    EXPECT_TRUE(scope.app->handleEvent(EventId::command, &quit, 0));
    EXPECT_EQ(frame.implementation(), nullptr);
    EXPECT_EQ(scope.app->mainWindow(), nullptr);
    EXPECT_TRUE(scope.app->quitRequested());
    EXPECT_EQ(scope.app->quitQueries, 1);
    EXPECT_EQ(frame.count(EventId::windowDestroyed), 1);
}

// Covers three ways to end: from inside a handler, by the user's close, and without automatic
// deletion.
TEST_F(WindowFixture, AutoDeleteDeletesTheWindowAfterTheOutermostHandler) {
    bool deleted = false;
    auto* window = new RecordingWindow<Window>;
    // The recorder reports its own destruction through this flag, which lives in the test, so it
    // can be read after the window object is gone.
    window->deleted = &deleted;
    window->setAutoDelete(true);
    ASSERT_TRUE(window->createImpl(clientWindow(0, 0, 80, 60)));
    bool aliveAfterDestroy = false;
    // The hook belongs to the window it destroys. Deleting the object at once would pull both away
    // while this code is still running, so the implementation must go immediately but the object
    // only once the handler has returned.
    window->onEventHook = [&](uint32_t id, EventData*) {
        if (id == EventId::command) {
            window->implementation()->destroyWindow();
            aliveAfterDestroy = !deleted && window->implementation() == nullptr;
            return 1;
        }
        return -1;
    };
    CommandEventData command;
    command.commandId = 1;
    // Delivered through the implementation, as every window event is.
    window->implementation()->sendEvent(EventId::command, &command, false);
    EXPECT_TRUE(aliveAfterDestroy);
    EXPECT_TRUE(deleted);

    // Closed by the user: deleted as well, nobody deletes it explicitly.
    bool closedDeleted = false;
    auto* closed = new RecordingWindow<Window>;
    closed->deleted = &closedDeleted;
    ASSERT_TRUE(closed->createImpl(clientWindow(0, 0, 80, 60)));
    // Set after creation this time, and before it in the first case; both orders must work.
    closed->setAutoDelete(true);
    closed->show(true);
    closed->implementation()->nativeHandle()->close();
    EXPECT_TRUE(closedDeleted);

    // Without autoDelete the object stays, without implementation.
    RecordingWindow<Window> kept;
    ASSERT_TRUE(kept.createImpl(clientWindow(0, 0, 80, 60)));
    kept.implementation()->destroyWindow();
    EXPECT_EQ(kept.implementation(), nullptr);
    // The complete list, in order: even a window that was never shown is asked for its size limits
    // after creation and is told of its end once.
    EXPECT_EQ(kept.events,
              (std::vector<uint32_t>{EventId::windowCreated, EventId::sizeLimits, EventId::windowDestroyed}));
}

// Creating a window from inside another window's creation event must not mix up the two, and a
// failed creation must leave the object usable for another attempt.
TEST_F(WindowFixture, CreationIsReentrantAndAGoneOwnerFailsIt) {
    RecordingWindow<Window> first;
    Window second;
    bool secondMade = false;
    first.onEventHook = [&](uint32_t id, EventData*) {
        // Runs while the first window's creation is still in progress, so any state shared between
        // creations would be overwritten here.
        if (id == EventId::windowCreated) secondMade = second.createImpl(clientWindow(50, 50, 60, 60));
        return -1;
    };
    ASSERT_TRUE(first.createImpl(clientWindow(0, 0, 60, 60)));
    EXPECT_TRUE(secondMade);
    EXPECT_NE(second.implementation()->nativeHandle(), nullptr);
    EXPECT_NE(first.implementation()->nativeHandle(), second.implementation()->nativeHandle());

    Window owner;
    ASSERT_TRUE(owner.createImpl(clientWindow(0, 0, 200, 200)));
    // The owner object still exists but has lost its implementation, so there is no surface left
    // to attach an owned window to.
    owner.implementation()->destroyWindow();
    Window owned;
    WindowCreationInfo info = clientWindow(10, 10, 50, 50);
    info.contentFlags |= ContentFlag::owner;
    info.owner = &owner;
    EXPECT_FALSE(owned.createImpl(info));
    // After the failure the owned window has an implementation but no native surface, which is why
    // the size is zero and why a later attempt is still allowed.
    EXPECT_EQ(owned.implementation()->nativeHandle(), nullptr);
    EXPECT_EQ(owned.getSize(true), (Size{0, 0}));
    // A child window without an owner has no parent to live in, so its creation fails too.
    ChildWindow orphan;
    EXPECT_FALSE(orphan.createImpl(WindowCreationInfo{}));

    // One native window a window: a second creation is refused, a failed one may be tried again.
    QWindow* firstSurface = first.implementation()->nativeHandle();
    EXPECT_FALSE(first.createImpl(clientWindow(0, 0, 60, 60)));
    EXPECT_EQ(first.implementation()->nativeHandle(), firstSurface);
    Window newOwner;
    ASSERT_TRUE(newOwner.createImpl(clientWindow(0, 0, 200, 200)));
    // The same record as in the failed attempt with only the owner exchanged, which shows that the
    // failure left nothing behind in the window.
    info.owner = &newOwner;
    EXPECT_TRUE(owned.createImpl(info));
    EXPECT_EQ(owned.owner(), &newOwner);
    EXPECT_EQ(owned.getSize(true), (Size{50, 50}));
}

// The record names an owner and gives no geometry, so the child takes its rectangle from the
// owner's client area.
TEST_F(WindowFixture, AChildCoversItsOwnersClientAreaAndEndsWithIt) {
    Window owner;
    ASSERT_TRUE(owner.createImpl(clientWindow(100, 100, 300, 200)));
    RecordingWindow<ChildWindow> child;
    WindowCreationInfo info;
    info.owner = &owner;
    ASSERT_TRUE(child.createImpl(info));
    EXPECT_EQ(child.owner(), &owner);
    EXPECT_EQ(child.implementation()->nativeHandle()->parent(), owner.implementation()->nativeHandle());
    // Relative to the owner: it starts at (0, 0) although the owner itself stands at (100, 100) on
    // the screen.
    EXPECT_EQ(child.getRect(true), (Rect{0, 0, 300, 200}));
    // Reads as an implication: if the owner is visible, the child must be too.
    EXPECT_TRUE(child.isVisible() || !owner.isVisible());
    // Destroying the owner must also take the child's implementation and tell the child. The child
    // object itself belongs to the test and stays.
    owner.implementation()->destroyWindow();
    EXPECT_EQ(child.count(EventId::windowDestroyed), 1);
    EXPECT_EQ(child.implementation(), nullptr);
}

TEST_F(WindowFixture, PreferredSizeAndSizeState) {
    RecordingWindow<Window> window;
    // The window asks for its preferred size with an event whose data the handler fills in;
    // returning 1 says that the answer is valid.
    window.onEventHook = [](uint32_t id, EventData* data) {
        if (id != EventId::preferredSize) return -1;
        auto* size = static_cast<SizeEventData*>(data);
        size->width = 320;
        size->height = 200;
        return 1;
    };
    ASSERT_TRUE(window.createImpl(clientWindow(0, 0, 100, 100)));
    auto* impl = window.implementation();
    EXPECT_FALSE(impl->isAtPreferredSize());
    impl->fitToPreferredSize();
    EXPECT_EQ(window.getSize(true), (Size{320, 200}));
    EXPECT_TRUE(impl->isAtPreferredSize());
    window.show(true);
    impl->maximize();
    // The window system reports the new state through events, so the state is polled instead of
    // being read straight after the call.
    ASSERT_TRUE(processUntil([&] { return impl->isMaximized(); }));
    EXPECT_FALSE(impl->isNormal());
    // A maximised window is not at its preferred size.
    EXPECT_FALSE(impl->isAtPreferredSize());
    impl->restore();
    ASSERT_TRUE(processUntil([&] { return impl->isNormal(); }));
    // At least one for maximising and one for restoring; a platform may report intermediate
    // changes as well.
    EXPECT_GE(window.count(EventId::sizeState), 2);
}

TEST_F(WindowFixture, SystemCommandsZoomAnUnmaximisedWindowAndTellTheWindowOfTheToolbar) {
    ApplicationScope scope;
    RecordingWindow<Window> window;
    window.onEventHook = [](uint32_t id, EventData* data) {
        if (id != EventId::preferredSize) return -1;
        *static_cast<SizeEventData*>(data) = SizeEventData{{}, 250, 180};
        return 1;
    };
    ASSERT_TRUE(window.createImpl(clientWindow(0, 0, 100, 100)));
    auto* impl = dynamic_cast<DETAIL::WindowImplQt*>(window.implementation());
    window.show(true);
    impl->maximize();
    // The command is accepted while the window is maximised but must not resize it. The size of
    // 100 x 100 after restoring shows that nothing was stored for later either.
    EXPECT_TRUE(impl->runSystemCommand(CommandId::zoomWindow));
    impl->restore();
    EXPECT_EQ(window.getSize(true), (Size{100, 100}));
    EXPECT_TRUE(impl->runSystemCommand(CommandId::zoomWindow));
    EXPECT_EQ(window.getSize(true), (Size{250, 180}));

    EXPECT_TRUE(impl->runSystemCommand(CommandId::showToolbar));
    // The toolbar command reaches the window as an ordinary command event, and the application
    // must not see it, unlike the commands of the menu bar.
    EXPECT_EQ(window.count(EventId::command), 1);
    EXPECT_EQ(std::count(scope.app->events.begin(), scope.app->events.end(), EventId::command), 0);
    // Quitting is not a system command, so it is refused here and left to the caller to pass on.
    EXPECT_FALSE(impl->runSystemCommand(CommandId::quit));
}

// Style flags 0x40000 and 0x20000 end the system menu with a separator, "Show &Toolbar" and "&Zoom Window";
// its choices are system commands (zoom fits a normal window, the toolbar goes to the window alone), the
// zoom entry is enabled only while the window is normal, and Alt+Space opens the menu.
TEST_F(WindowFixture, TheSystemMenuEntriesOfTheStyleFlagsAreSystemCommands) {
    struct Case {
        const char* what;
        uint32_t style;
        std::vector<int32_t> ids; // 0 for the separator
        std::vector<std::string> texts;
    } cases[] = {
        {"both",
         StyleFlag::zoomWindowItem | StyleFlag::showToolbarItem,
         {0, 30311, 30301},
         {"", "Show &Toolbar", "&Zoom Window"}},
        {"zoom only", StyleFlag::zoomWindowItem, {0, 30301}, {"", "&Zoom Window"}},
        {"toolbar only", StyleFlag::showToolbarItem, {0, 30311}, {"", "Show &Toolbar"}},
    };
    // Builds the menu for each combination of flags and reads ids and texts side by side, so the
    // order and the leading separator are checked too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window;
        ASSERT_TRUE(window.createImpl(clientWindow(0, 0, 100, 100, StyleFlag::resizable | c.style)));
        auto* impl = dynamic_cast<DETAIL::WindowImplQt*>(window.implementation());
        ASSERT_NE(impl->systemMenu(), nullptr);
        HPopupMenu menu(impl->systemMenu());
        std::vector<int32_t> ids;
        std::vector<std::string> texts;
        // The wrapper and Qt's action list share their indices, separators included; the separator
        // appears as id 0 with an empty text.
        for (int32_t i = 0; i < menu.itemCount(); ++i) {
            ids.push_back(menu.itemId(i));
            texts.push_back(impl->systemMenu()->actions().at(i)->text().toStdString());
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(texts, c.texts);
    }
    Window plain;
    ASSERT_TRUE(plain.createImpl(clientWindow(0, 0, 100, 100, StyleFlag::resizable)));
    // Without either style flag no menu is made, and asking to show one reports failure.
    EXPECT_EQ(dynamic_cast<DETAIL::WindowImplQt*>(plain.implementation())->systemMenu(), nullptr);
    EXPECT_FALSE(dynamic_cast<DETAIL::WindowImplQt*>(plain.implementation())->showSystemMenu());

    ApplicationScope scope;
    RecordingWindow<Window> window;
    window.onEventHook = [](uint32_t id, EventData* data) {
        if (id != EventId::preferredSize) return -1;
        *static_cast<SizeEventData*>(data) = SizeEventData{{}, 250, 180};
        return 1;
    };
    ASSERT_TRUE(window.createImpl(clientWindow(
        0, 0, 100, 100, StyleFlag::resizable | StyleFlag::zoomWindowItem | StyleFlag::showToolbarItem)));
    auto* impl = dynamic_cast<DETAIL::WindowImplQt*>(window.implementation());
    QMenu* menu = impl->systemMenu();
    // Index 0 is the separator, so the two entries start at 1.
    QAction* toolbar = menu->actions().at(1);
    QAction* zoom = menu->actions().at(2);
    window.show(true);

    impl->maximize();
    ASSERT_TRUE(processUntil([&] { return impl->isMaximized(); }));
    // Drops what creation, showing and maximising recorded, so that only the events of the menu's
    // opening are compared.
    window.events.clear();
    // Emitting the signal by hand runs the same preparation as a real opening, without a popup on
    // the screen.
    emit menu->aboutToShow();
    // One event for the menu, then one for each of the two entries; the separator gets none.
    const std::vector<uint32_t> opening = {1202, 1201, 1201};
    EXPECT_EQ(window.events, opening);
    EXPECT_FALSE(zoom->isEnabled());
    // Qt ignores a trigger on a disabled action, so the window is not even asked for its preferred
    // size.
    zoom->trigger();
    EXPECT_EQ(window.count(EventId::preferredSize), 0);
    impl->restore();
    ASSERT_TRUE(processUntil([&] { return impl->isNormal(); }));
    // The entry is still disabled from the last opening, and opening the menu again brings it up
    // to date with the restored window.
    emit menu->aboutToShow();
    EXPECT_TRUE(zoom->isEnabled());
    zoom->trigger();
    EXPECT_EQ(window.getSize(true), (Size{250, 180}));

    toolbar->trigger();
    EXPECT_EQ(window.count(EventId::command), 1);
    EXPECT_EQ(std::count(scope.app->events.begin(), scope.app->events.end(), EventId::command), 0);

    // Sent straight to the surface with native key data as well, the way the platform would
    // deliver Alt+Space.
    QKeyEvent altSpace(QEvent::KeyPress, Qt::Key_Space, Qt::AltModifier, 65, XK_space, 0, " ");
    QCoreApplication::sendEvent(impl->nativeHandle(), &altSpace);
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    impl->destroyWindow();
}

// Checks the route of a menu bar command, first the main window and then the application, and that
// the zoom entry is enabled or disabled each time the menu opens.
TEST_F(WindowFixture, MenuCommandsReachTheMainWindowFirstAndTheZoomItemFollowsItsState) {
    ApplicationScope scope;
    HMenuBar bar;
    bar.create();
    HMenu view;
    view.create();
    view.insertItem(-1, "&Zoom", CommandId::zoomWindow, 0, 0);
    view.insertItem(-1, "&Other", 4711, 0, 0);
    bar.insertSubmenu(-1, "&View", view);
    // Handed over before the frame is created, because the frame takes the application's menu bar
    // when it is made.
    scope.app->setMenuBar(bar);
    RecordingWindow<StandaloneWindow> frame;
    ASSERT_TRUE(frame.createImpl(clientWindow(0, 0, 300, 200, StyleFlag::resizable)));
    auto* menu = qobject_cast<QMenu*>(view.handle());
    QAction* zoom = menu->actions().at(0);
    QAction* other = menu->actions().at(1);

    other->trigger();
    EXPECT_EQ(frame.count(EventId::command), 1);
    // Not taken by the frame: the application gets it too.
    EXPECT_EQ(std::count(scope.app->events.begin(), scope.app->events.end(), EventId::command), 1);

    frame.show(true);
    emit menu->aboutToShow();
    EXPECT_TRUE(zoom->isEnabled());
    EXPECT_EQ(frame.count(EventId::menuOpen), 1);
    // One for each of the two entries in the menu.
    EXPECT_EQ(frame.count(EventId::menuItemPrepare), 2);
    frame.implementation()->maximize();
    ASSERT_TRUE(processUntil([&] { return frame.implementation()->isMaximized(); }));
    emit menu->aboutToShow();
    EXPECT_FALSE(zoom->isEnabled());
    // Only the zoom entry depends on the window's state; an ordinary command stays enabled.
    EXPECT_TRUE(other->isEnabled());
}

TEST_F(WindowFixture, TheCreationRecordChoosesTheContextAndWhetherTheWindowScales) {
    // The context belongs to the whole process, so it is set up here and reset at the end to keep
    // it from reaching other tests.
    initProcessDpiContext();
    Window owner;
    WindowCreationInfo ownerInfo = clientWindow(0, 0, 300, 300);
    // A scaled owner that allows mixed hosting, which lets a child differ from it in scaling.
    ownerInfo.hiDpi = true;
    ownerInfo.mixedHosting = true;
    ASSERT_TRUE(owner.createImpl(ownerInfo));
    EXPECT_TRUE(owner.isMixedHosting());
    struct Case {
        const char* what;
        bool hiDpi, useProcess, child;
        bool scaled, aware;
    };
    // Scaling follows either hiDpi or the process context. A child without hiDpi stays unscaled
    // although its owner scales, so the setting is not inherited.
    const Case cases[] = {
        {"plain", false, false, false, false, false},
        {"hiDpi", true, false, false, true, true},
        {"process context without hiDpi", false, true, false, true, true},
        {"child of a mixed owner without hiDpi", false, false, true, false, false},
        {"child of a mixed owner with hiDpi", true, false, true, true, true},
    };
    for (const Case& c : cases) {
        WindowCreationInfo info = clientWindow(10, 10, 50, 50);
        info.hiDpi = c.hiDpi;
        info.useProcessDpiContext = c.useProcess;
        info.owner = &owner;
        info.contentFlags |= ContentFlag::owner;
        Window plain;
        ChildWindow child;
        // A reference to the one that is created in this round; the other object stays without an
        // implementation.
        Window& window = c.child ? child : plain;
        ASSERT_TRUE(c.child ? child.createImpl(info) : plain.createImpl(info)) << c.what;
        EXPECT_EQ(window.isHiDpiScaled(), c.scaled) << c.what;
        EXPECT_EQ(window.isDpiAware(), c.aware) << c.what;
    }
    DETAIL::resetProcessDpiContext();
}

TEST_F(WindowFixture, ALayeredWindowShowsItsPictureTranslucentAtThePicturesSize) {
    Picture picture;
    picture.resize(40, 30, false);
    picture.setHasAlpha(true);
    picture.fill(0x80FF8000u); // orange at half alpha
    RecordingWindow<Window> window;
    // Created at 10 x 10 on purpose: drawing the 40 x 30 picture must resize the window to fit it.
    ASSERT_TRUE(window.createImpl(clientWindow(0, 0, 10, 10, StyleFlag::resizable | StyleFlag::layered)));
    ASSERT_TRUE(window.drawLayered(picture));
    EXPECT_EQ(window.getSize(true), (Size{40, 30}));
    window.show(true);
    // The surface can have its new size before anything is painted on it, so the wait also asks
    // for a pixel that is not black.
    ASSERT_TRUE(processUntil([&] {
        const QImage image = backingImage(window);
        return image.size() == QSize(40, 30) && (image.pixel(20, 15) & 0xFFFFFFu) != 0;
    }));
    const QImage shown = backingImage(window);
    // Premultiplied on the surface (a surface without alpha shows it over black).
    const uint32_t raw = reinterpret_cast<const uint32_t*>(shown.constScanLine(15))[20];
    // Each colour is multiplied by the alpha 0x80 / 0xFF: 0xFF becomes 0x80, 0x80 becomes 0x40 and
    // 0 stays 0. The value is read from the scan line because QImage::pixel would undo the
    // multiplication.
    EXPECT_EQ(raw & 0xFFFFFFu, 0x804000u);
    // Without an alpha channel the top byte carries no information, so it is checked only when
    // there is one.
    if (shown.hasAlphaChannel()) {
        EXPECT_EQ(raw >> 24, 0x80u);
    }
    // Layered windows do not ask for paints, and a window that is not layered refuses the picture.
    EXPECT_EQ(window.count(EventId::paint), 0);
    Window plain;
    ASSERT_TRUE(plain.createImpl(clientWindow(0, 0, 10, 10)));
    EXPECT_FALSE(plain.drawLayered(picture));
}

TEST_F(WindowFixture, CursorsAreTheApplicationsOverrideCursor) {
    Window window;
    ASSERT_TRUE(window.createImpl(clientWindow(0, 0, 50, 50)));
    // The override cursor is shared by the whole application, so one left behind by something else
    // would falsify the checks below.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    window.setCursor(cursor(CursorIndex::wait));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // A second cursor replaces the first instead of stacking on it.
    window.setCursor(cursor(CursorIndex::iBeam));
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    // One call must be enough after two cursors were set; had they been stacked, the wait cursor
    // would show again. The second call finds nothing to restore and must do no harm.
    window.restoreCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    window.restoreCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // A window that ends with its cursor set takes it away.
    window.setCursor(cursor(CursorIndex::cross));
    window.implementation()->destroyWindow();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Takes the frame through its life: creation with the application's menu bar, content window,
// resizing, full screen and back, a new menu bar, and closing.
TEST_F(WindowFixture, TheStandaloneFrameHoldsTheMenuBarAndTheContentWindow) {
    ApplicationScope scope;
    HMenuBar bar;
    bar.create();
    HMenu file;
    file.create();
    file.insertItem(-1, "E&xit", CommandId::quit, 0, 0);
    bar.insertSubmenu(-1, "&File", file);
    scope.app->setMenuBar(bar);

    RecordingWindow<StandaloneWindow> frame;
    WindowCreationInfo info = clientWindow(40, 40, 500, 300, 0);
    info.setTitle("Halvion");
    ASSERT_TRUE(frame.createImpl(info));
    auto* impl = dynamic_cast<DETAIL::StandaloneWindowImpl*>(frame.implementation());
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(scope.app->mainWindow(), &frame);
    EXPECT_EQ(impl->menuBar(), bar.handle());
    EXPECT_EQ(impl->frame()->windowTitle(), "Halvion");
    // The height depends on the font and style in use, so it is measured and the geometry below is
    // derived from it.
    const int menuHeight = impl->menuBar()->sizeHint().height();
    // A first menu bar does not take its room from the area below it.
    EXPECT_EQ(impl->frame()->height(), 300 + menuHeight);
    // No content window has been set yet, so there is nothing to resize.
    EXPECT_FALSE(impl->resizeContent(800));

    RecordingWindow<Window> content;
    ASSERT_TRUE(content.createImpl(clientWindow(0, 0, 500, 280)));
    frame.setContentWindow(&content);
    frame.show(true);
    ASSERT_TRUE(
        processUntil([&] { return impl->frame()->isVisible() && impl->contentContainer()->isVisible(); }));
    // The content starts directly below the menu bar and keeps its own 280 pixels of height, not
    // the 300 of the frame.
    EXPECT_EQ(impl->contentContainer()->geometry(), QRect(0, menuHeight, 500, 280));

    // A wider frame widens the content, which keeps its height; the frame hears 1000003 with zeros.
    frame.onEventHook = [&](uint32_t id, EventData* data) {
        if (id == EventId::sizeState) {
            auto* state = static_cast<SizeStateEventData*>(data);
            EXPECT_EQ(state->newState, 0);
            EXPECT_EQ(state->previousState, 0);
        }
        return -1;
    };
    // The height already includes the menu bar, so only the width changes, from 500 to 700.
    frame.setSize(Size{700, 300 + menuHeight}, true);
    ASSERT_TRUE(processUntil([&] { return impl->contentContainer()->width() == 700; }));
    EXPECT_EQ(impl->contentContainer()->height(), 280);
    EXPECT_GE(frame.count(EventId::sizeState), 1);
    // The container is resized first and the native surface inside it follows through the event
    // loop, so it needs a wait of its own.
    ASSERT_TRUE(processUntil([&] { return content.implementation()->nativeHandle()->width() == 700; }));

    // Full screen on the chosen screen without the menu bar, and back.
    const Rect before = frame.getRect(true);
    impl->enterFullScreen();
    // The implementation reports full screen as soon as it is asked for, while the widget gets
    // there only after events have been processed.
    EXPECT_TRUE(impl->isFullScreen());
    ASSERT_TRUE(processUntil([&] { return impl->frame()->isFullScreen(); }));
    EXPECT_FALSE(impl->menuBar()->isVisible());
    EXPECT_EQ(impl->frame()->geometry(), QGuiApplication::primaryScreen()->geometry());
    impl->leaveFullScreen();
    EXPECT_FALSE(impl->isFullScreen());
    ASSERT_TRUE(processUntil([&] { return !impl->frame()->isFullScreen(); }));
    EXPECT_TRUE(impl->menuBar()->isVisible());
    // Leaving full screen must bring back the exact rectangle, so the frame has to remember it
    // before entering.
    EXPECT_EQ(frame.getRect(true), before);

    // A new bar replaces the old one, which is destroyed.
    QPointer<QMenuBar> old(impl->menuBar());
    HMenuBar second;
    second.create();
    impl->setMenu(second);
    EXPECT_EQ(impl->menuBar(), second.handle());
    // The old bar is deleted with deleteLater, so the deletion has to be delivered by hand before
    // the guarded pointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());

    // Closing the frame ends the content window with it, each with its own 1000001.
    impl->frame()->close();
    EXPECT_EQ(frame.implementation(), nullptr);
    EXPECT_EQ(frame.count(EventId::windowDestroyed), 1);
    EXPECT_EQ(content.count(EventId::windowDestroyed), 1);
    EXPECT_EQ(content.implementation(), nullptr);
    EXPECT_TRUE(scope.app->quitRequested());
}

// With QT_SCALE_FACTOR=1.5 (set by the test below, which runs this one in a process of its own).
// Disabled in the normal run: it needs a process whose Qt application was made with that factor.
TEST_F(WindowFixture, DISABLED_ScaledHiDpiWindowsScaleThemselvesOthersAreStretched) {
    // All numbers below assume this factor, so the test stops here if it was started without it.
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.5);
    // Drawn at the whole-number scale (2 x 400 x 300), shown at 1.5: the picture fills the 600 x 450 pixels.
    Picture picture;
    picture.resize(800, 600, false);
    picture.setHasAlpha(false);
    picture.fill(0xFF3080C0u);
    RecordingWindow<Window> scaled;
    scaled.picture = &picture;
    WindowCreationInfo info = clientWindow(10, 10, 400, 300);
    info.hiDpi = true;
    info.wholeScale = true;
    ASSERT_TRUE(scaled.createImpl(info));
    auto* impl = scaled.implementation();
    EXPECT_TRUE(scaled.isHiDpiScaled());
    EXPECT_FLOAT_EQ(impl->scaleFactor(), 1.5f);
    // The scale of 1.5 is rounded up to a whole number for drawing, and the result is then reduced
    // to the real size.
    EXPECT_FLOAT_EQ(impl->wholeScaleFactor(), 2.0f);
    // 96 x 1.5.
    EXPECT_EQ(impl->getDpi(), 144u);
    EXPECT_EQ(scaled.getSize(true), (Size{400, 300}));
    // 400 x 1.5 by 300 x 1.5.
    EXPECT_EQ(scaled.getSizePhysical(true), (Size{600, 450}));
    // The client rectangle is logical; the window rectangle of a top-level window stays in screen pixels.
    Rect client, windowLogical, windowPhysical;
    impl->getRect(client, true, false);
    EXPECT_EQ((Size{client.right - client.left, client.bottom - client.top}), (Size{400, 300}));
    impl->getRect(windowLogical, false, false);
    impl->getRect(windowPhysical, false, true);
    EXPECT_EQ(windowLogical, windowPhysical);
    EXPECT_GE(windowPhysical.right - windowPhysical.left, 600);
    // A placement is in 96-per-inch units, as Qt's device-independent ones.
    WindowPlacement placement;
    impl->getPlacement(placement);
    EXPECT_EQ((Size{placement.width, placement.height}), (Size{400, 300}));
    placement.state = 1;
    placement.width = 200;
    placement.height = 100;
    impl->setPlacement(placement);
    // The placement's 200 x 100 units are multiplied by 1.5.
    EXPECT_EQ(scaled.getSizePhysical(true), (Size{300, 150}));
    // Puts the size back to 400 x 300 and keeps the position, because the pixel checks below rely
    // on 600 x 450.
    impl->setPlacement(WindowPlacement{1, placement.x, placement.y, 400, 300});
    scaled.show(true);
    ASSERT_TRUE(processUntil([&] { return scaled.paints > 0; }));
    const QImage shown = backingImage(scaled);
    ASSERT_EQ(shown.size(), QSize(600, 450));
    // The picture has a single colour, so the points at the edges show that the reduced picture
    // reaches the last row and column.
    for (const QPoint p : {QPoint(0, 0), QPoint(599, 449), QPoint(300, 225), QPoint(599, 0)})
        EXPECT_EQ(shown.pixel(p) | 0xFF000000u, 0xFF3080C0u) << p.x() << "," << p.y();

    // Without wholeScale the whole-number scale stays 1.
    Window fractional;
    WindowCreationInfo noWhole = clientWindow(10, 10, 400, 300);
    noWhole.hiDpi = true;
    ASSERT_TRUE(fractional.createImpl(noWhole));
    EXPECT_FLOAT_EQ(fractional.implementation()->wholeScaleFactor(), 1.0f);

    // A physical size is not scaled. Qt sizes windows in whole device-independent units, so at 1.5 not
    // every pixel size is reachable: 402 is exact, 400 would come out as 401.
    RecordingWindow<Window> physical;
    WindowCreationInfo phys = clientWindow(10, 10, 402, 300);
    phys.hiDpi = true;
    phys.contentFlags |= ContentFlag::physicalSize;
    ASSERT_TRUE(physical.createImpl(phys));
    // 402 / 1.5 = 268 and 300 / 1.5 = 200 are whole units. 400 / 1.5 is about 266.7; rounded to
    // 267 units it gives 400.5 pixels, hence 401.
    EXPECT_EQ(physical.getSizePhysical(true), (Size{402, 300}));
    physical.show(true);
    ASSERT_TRUE(processUntil([&] { return physical.count(EventId::paint) > 0; }));
    EXPECT_EQ(backingImage(physical).size(), QSize(402, 300));

    // A size without the client flag is the outer size, not scaled either (one that whole units reach).
    Window outer;
    WindowCreationInfo whole = clientWindow(10, 10, 300, 204);
    whole.hiDpi = true;
    whole.contentFlags &= ~ContentFlag::clientSize;
    ASSERT_TRUE(outer.createImpl(whole));
    // 300 / 1.5 = 200 and 204 / 1.5 = 136, so both survive the trip through whole units.
    EXPECT_EQ(outer.getSizePhysical(false), (Size{300, 204}));

    // Not HiDPI: scale 1.0, logical units are Qt's, Qt stretches the surface.
    Window stretched;
    ASSERT_TRUE(stretched.createImpl(clientWindow(10, 10, 400, 300)));
    EXPECT_FALSE(stretched.isHiDpiScaled());
    EXPECT_FLOAT_EQ(stretched.implementation()->scaleFactor(), 1.0f);
    EXPECT_EQ(stretched.getSize(true), (Size{400, 300}));
    // The surface has 400 x 300 of Qt's units, and Qt enlarges it on the screen; the window itself
    // still counts in a scale of 1.
    EXPECT_EQ(stretched.implementation()->nativeHandle()->size(), QSize(400, 300));
}

// Disabled in the normal run: it needs the two offscreen screens that the test below configures.
TEST(WindowDensity, DISABLED_AHiDpiWindowMovedToADenserScreenHearsTheNewScale) {
    // Initialised here because the test does without the fixture, whose replaced screen list would
    // hide the two configured screens.
    ASSERT_TRUE(Init_UIA());
    const QList<QScreen*> all = QGuiApplication::screens();
    ASSERT_EQ(all.size(), 2);
    // The list is in physical pixels, the configuration's: Qt shows the right screen as 500 x 400 units.
    forgetScreens();
    ASSERT_EQ(screens().size(), 2u);
    EXPECT_FALSE(screensVertical());
    // The density of 2 halves the size in Qt's units, 1000 x 800 to 500 x 400, but the origin
    // stays at 1000.
    EXPECT_EQ(all[1]->geometry(), QRect(1000, 0, 500, 400));
    EXPECT_EQ(screens()[1].monitor, (Rect{1000, 0, 2000, 800}));
    // The point lies to the right of both screens, so the nearer right one must be chosen.
    EXPECT_EQ(findNearestScreen(2500, 100).monitor, (Rect{1000, 0, 2000, 800}));

    RecordingWindow<Window> window;
    std::vector<float> scales;
    window.onEventHook = [&](uint32_t id, EventData* data) {
        if (id == EventId::scaleChanged) scales.push_back(static_cast<ScaleEventData*>(data)->scale);
        return -1;
    };
    WindowCreationInfo info = clientWindow(100, 100, 200, 150);
    info.hiDpi = true;
    info.wholeScale = true;
    ASSERT_TRUE(window.createImpl(info));
    window.show(true);
    EXPECT_FLOAT_EQ(window.implementation()->scaleFactor(), 1.0f);
    QWindow* surface = window.implementation()->nativeHandle();
    // Moved through Qt and not through the window's own calls, so the window learns of the new
    // density only from Qt's notification.
    surface->setScreen(all[1]);
    surface->setPosition(all[1]->geometry().topLeft() + QPoint(50, 50));
    ASSERT_TRUE(processUntil([&] { return !scales.empty(); }));
    // Exactly one notification: a second one for the same move would make the list longer.
    EXPECT_EQ(scales, std::vector<float>{2.0f});
    EXPECT_FLOAT_EQ(window.implementation()->scaleFactor(), 2.0f);
    // 96 x 2.
    EXPECT_EQ(window.implementation()->getDpi(), 192u);
    // The logical client size stays; the pixels double.
    EXPECT_EQ(window.getSize(true), (Size{200, 150}));
    EXPECT_EQ(window.getSizePhysical(true), (Size{400, 300}));

    // Full screen goes to the screen nearest the centre of the focus window: here the right one.
    {
        ApplicationScope scope;
        // Stands on the left screen, so going to the right one can only come from the focus
        // window.
        StandaloneWindow frame;
        ASSERT_TRUE(frame.createImpl(clientWindow(50, 50, 300, 200, StyleFlag::resizable)));
        frame.show(true);
        surface->requestActivate();
        // The focus must have arrived before full screen is entered, because the target screen is
        // chosen at that moment.
        ASSERT_TRUE(processUntil([&] { return QGuiApplication::focusWindow() == surface; }));
        auto* impl = dynamic_cast<DETAIL::StandaloneWindowImpl*>(frame.implementation());
        impl->enterFullScreen();
        ASSERT_TRUE(processUntil([&] { return impl->frame()->isFullScreen(); }));
        EXPECT_EQ(impl->frame()->screen(), all[1]);
        EXPECT_EQ(impl->frame()->geometry(), all[1]->geometry());
        impl->leaveFullScreen();
        EXPECT_FALSE(impl->isFullScreen());
    }
    forgetScreens();
}

TEST(WindowScale, UnderQtScaleFactor15) {
    // Qt reads the factor when the application object is made, so it has to be in the environment
    // of a new process; the running one cannot change it.
    UiaTest::runInOwnProcess("WindowFixture.DISABLED_ScaledHiDpiWindowsScaleThemselvesOthersAreStretched",
                             {{"QT_SCALE_FACTOR", "1.5"}});
}

TEST(WindowScale, MovingToAScreenOfTwiceTheDensity) {
    OV::TESTING::TempFolder folder("uia-screens");
    const std::filesystem::path config = folder / "screens.json";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the new process reads it. The right screen gets the density 192 / 96 = 2 and the left
    // one 96 / 96 = 1.
    std::ofstream(config) << R"({"screens": [
        {"name": "Left", "x": 0, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96},
        {"name": "Right", "x": 1000, "y": 0, "width": 1000, "height": 800, "logicalDpi": 192, "logicalBaseDpi": 96}
    ]})";
    // The offscreen platform plugin takes its screens from the file named in its configfile
    // parameter, so no real second screen is needed.
    UiaTest::runInOwnProcess(
        "WindowDensity.DISABLED_AHiDpiWindowMovedToADenserScreenHearsTheNewScale",
        {{"QT_QPA_PLATFORM", QString("offscreen:configfile=") + QString::fromStdString(config.string())}});
}

} // namespace
