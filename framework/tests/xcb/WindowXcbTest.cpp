// Framework windows on a real X server: what reaches the screen, read back by X's own tools
// (ImageMagick's import, xprop).
#include "framework/Init_UIA.h"
#include "framework/Picture_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/StandaloneWindowImpl_UIA.h"
#include "framework/WindowImplQt_UIA.h"
#include "framework/Window_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"
#include "gp/MemoryStream_GP.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>

namespace {

using namespace OV::UIA;
using UiaTest::processFor;
using UiaTest::processUntil;
using UiaTest::RecordingWindow;

// Where the grabbed pictures stay for a look: $OV_TEST_TMP/uia-xcb-<pid>, else the temporary folder.
QString outputFolder() {
    const QByteArray base = qgetenv("OV_TEST_TMP");
    // The process id keeps the pictures of the scaled child run, which starts this same
    // executable, apart from its parent's.
    const QString folder = (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) +
                           QString("/uia-xcb-%1").arg(::getpid());
    // mkpath also succeeds on an existing folder, so repeated calls are fine.
    QDir().mkpath(folder);
    return folder;
}

// Runs a tool and returns its standard output. A tool that cannot start or takes over 30 seconds
// gives an empty string, and the exit code is not looked at, so callers check the text or the
// written file. Arguments go over as a list, without shell quoting.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

TEST(WindowXcb, TheScreensAreTheServersScreen) {
    const std::vector<ScreenRecord> records = qtScreens();
    ASSERT_EQ(records.size(), 1u);
    // The server's own answer for its screen.
    const QRegularExpressionMatch size =
        QRegularExpression(R"(dimensions:\s+(\d+)x(\d+) pixels)").match(run("xdpyinfo", {}));
    // Also catches xdpyinfo not running, as its empty output matches nothing. A line with 1280x800
    // pixels would have to give the monitor 0, 0, 1280, 800.
    ASSERT_TRUE(size.hasMatch());
    EXPECT_EQ(records[0].monitor, (OV::GP::Rect{0, 0, size.captured(1).toInt(), size.captured(2).toInt()}));
    // No window manager reserves anything.
    EXPECT_EQ(records[0].work, records[0].monitor);
}

TEST(WindowXcb, APaintedPictureReachesTheScreenPixelForPixel) {
    ASSERT_TRUE(Init_UIA());
    Picture picture;
    UiaTest::makeTestPicture(picture, 160, 120);
    RecordingWindow<Window> window;
    // The window keeps a pointer, so the picture is declared before it and outlives it.
    window.picture = &picture;
    WindowCreationInfo info = UiaTest::clientWindow(0, 0, 160, 120);
    info.setTitle("Halvion Test");
    ASSERT_TRUE(window.createImpl(info));
    DETAIL::WindowImpl* impl = window.implementation();
    // The modified mark is what puts the asterisk behind the title that xprop reads below.
    impl->setModified(true);
    window.setIcon(1);
    window.show(true);
    QWindow* surface = impl->nativeHandle();
    // Exposure alone does not mean that anything was drawn, so a paint by the framework is waited
    // for too.
    ASSERT_TRUE(processUntil([&] { return surface->isExposed() && window.paints > 0; }));
    // Let the server take the last request.
    processFor(200);

    // winId is the X window id; in decimal both import and xprop accept it.
    const QString id = QString::number(surface->winId());
    const QString file = outputFolder() + "/window.png";
    run("import", {"-window", id, file});
    QImage grabbed(file);
    ASSERT_FALSE(grabbed.isNull()) << file.toStdString();
    ASSERT_EQ(grabbed.size(), QSize(160, 120));
    // The mask drops the alpha byte, so colour alone is compared. One wrong pixel is enough to
    // fail.
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            differing += (grabbed.pixel(x, y) & 0xFFFFFFu) != (*picture.pixelAt(x, y) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0) << "grabbed picture: " << file.toStdString();

    EXPECT_EQ(run("xprop", {"-id", id, "-notype", "WM_NAME"}).trimmed(), "WM_NAME = \"Halvion Test*\"");
    // The program icon, the GUI art's 256 x 256 picture.
    const QString icon = run("xprop", {"-id", id, "-notype", "-len", "8", "_NET_WM_ICON"});
    // The property starts with width and height as 32-bit values, so the 8 bytes asked for hold
    // the size and leave out the pixels.
    EXPECT_TRUE(icon.contains("Icon (256 x 256)")) << icon.toStdString();

    // Closing it through the server ends the window.
    surface->close();
    // The close takes effect within the call, with no event processing in between. From here on
    // impl and surface must not be used.
    EXPECT_EQ(window.implementation(), nullptr);
    EXPECT_EQ(window.count(EventId::windowDestroyed), 1);
    Exit_UIA();
}

// A panel of the GUI art, as the editor will show one.
bool loadArt(Picture& picture, const char* name) {
    // Cutting the last part off the program icon's path leaves the art folder: /a/gui/icon.png
    // becomes /a/gui, and the name is put behind it. A file that cannot be opened gives false and
    // leaves the picture untouched.
    QFile file(QString::fromStdString(DETAIL::programIconPath()).section('/', 0, -2) + "/" + name);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    // The stream is opened on the memory of bytes, which lives until the load is done.
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead,
                                    reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()));
    return picture.loadFromStream(stream, true);
}

TEST(WindowXcb, TheStandaloneFrameShowsItsMenuBarAboveTheContentWindow) {
    ASSERT_TRUE(Init_UIA());
    {
        // The inner block destroys the windows, menus and application scope before Exit_UIA runs.
        UiaTest::ApplicationScope scope;
        HMenuBar bar;
        bar.create();
        HMenu fileMenu, view;
        fileMenu.create();
        fileMenu.insertItem(-1, "&Open...", 101, 0, 0);
        fileMenu.insertItem(-1, "E&xit", CommandId::quit, 0, 0);
        view.create();
        view.insertItem(-1, "&Zoom Window", CommandId::zoomWindow, 0, 0);
        bar.insertSubmenu(-1, "&File", fileMenu);
        bar.insertSubmenu(-1, "&View", view);
        // Nothing hands the bar to the frame directly; it comes from the application, so it is set
        // before the frame is created.
        scope.app->setMenuBar(bar);

        Picture panel;
        ASSERT_TRUE(loadArt(panel, "18-IDP_T4_BG_OSC1.png"));
        const int w = panel.width, h = panel.height;
        RecordingWindow<StandaloneWindow> frame;
        WindowCreationInfo info = UiaTest::clientWindow(0, 0, w, h, StyleFlag::resizable);
        info.setTitle("Halvion");
        ASSERT_TRUE(frame.createImpl(info));
        frame.setIcon(1);
        RecordingWindow<Window> content;
        content.picture = &panel;
        ASSERT_TRUE(content.createImpl(UiaTest::clientWindow(0, 0, w, h)));
        // The content starts as a window of its own and is placed in the frame before the frame is
        // shown.
        frame.setContentWindow(&content);
        frame.show(true);
        // The cast gives access to the outer frame and its menu bar. The grab below needs the
        // outer window, since the content's own would not include the bar.
        auto* impl = dynamic_cast<DETAIL::StandaloneWindowImpl*>(frame.implementation());
        ASSERT_TRUE(processUntil([&] { return content.paints > 0 && impl->frame()->isVisible(); }));
        processFor(300);

        // The bar's height is measured, not assumed. With a height of 22, row 0 of the panel is
        // row 22 of the grab, and the grab is h + 22 high.
        const int menuHeight = impl->menuBar()->height();
        EXPECT_GT(menuHeight, 0);
        const QString id = QString::number(impl->frame()->winId());
        const QString file = outputFolder() + "/frame.png";
        run("import", {"-window", id, file});
        QImage grabbed(file);
        ASSERT_FALSE(grabbed.isNull()) << file.toStdString();
        // The size must hold before the loops read pixels up to row h + menuHeight - 1.
        ASSERT_EQ(grabbed.size(), QSize(w, h + menuHeight));
        int differing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                differing +=
                    (grabbed.pixel(x, y + menuHeight) & 0xFFFFFFu) != (*panel.pixelAt(x, y) & 0xFFFFFFu);
        EXPECT_EQ(differing, 0) << "grabbed frame: " << file.toStdString();
        // The bar carries its labels: more than one colour in it.
        QSet<QRgb> colours;
        for (int y = 0; y < menuHeight; ++y)
            for (int x = 0; x < w; ++x)
                colours.insert(grabbed.pixel(x, y));
        EXPECT_GT(colours.size(), 4);
        // No setModified call was made here, so the title has no asterisk.
        EXPECT_EQ(run("xprop", {"-id", id, "-notype", "WM_NAME"}).trimmed(), "WM_NAME = \"Halvion\"");
    }
    Exit_UIA();
}

// Disabled in the normal run: it needs QT_SCALE_FACTOR=2, which the test below sets for a run of its own.
TEST(WindowXcb, DISABLED_AtTwiceTheDensityAHiDpiWindowShowsItsPictureOneToOne) {
    // Proves that the scale factor took effect; at any other ratio the sizes below would mean
    // nothing.
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    ASSERT_TRUE(Init_UIA());
    Picture picture;
    // The picture has the window's size in device pixels: 100 x 80 logical at ratio 2 is 200 x
    // 160.
    UiaTest::makeTestPicture(picture, 200, 160);
    RecordingWindow<Window> sharp;
    sharp.picture = &picture;
    WindowCreationInfo info = UiaTest::clientWindow(0, 0, 100, 80);
    info.hiDpi = true;
    info.wholeScale = true;
    ASSERT_TRUE(sharp.createImpl(info));
    // A window that lets Qt stretch it: a flat picture of its logical size covers twice as many pixels.
    Picture flat;
    // One opaque colour survives any interpolation unchanged, so the stretched result can be
    // compared exactly.
    flat.resize(100, 80, false);
    flat.setHasAlpha(false);
    flat.fill(0xFF2A6FB0u);
    RecordingWindow<Window> stretched;
    stretched.picture = &flat;
    // Placed at x 400, clear of the first window, because a grab would show whatever covers it.
    ASSERT_TRUE(stretched.createImpl(UiaTest::clientWindow(400, 0, 100, 80)));
    sharp.show(true);
    stretched.show(true);
    ASSERT_TRUE(processUntil([&] { return sharp.paints > 0 && stretched.paints > 0; }));
    processFor(200);

    const QString sharpFile = outputFolder() + "/hidpi-200.png";
    run("import", {"-window", QString::number(sharp.implementation()->nativeHandle()->winId()), sharpFile});
    const QImage grabbed(sharpFile);
    ASSERT_EQ(grabbed.size(), QSize(200, 160)) << sharpFile.toStdString();
    int differing = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 200; ++x)
            differing += (grabbed.pixel(x, y) & 0xFFFFFFu) != (*picture.pixelAt(x, y) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0) << "grabbed: " << sharpFile.toStdString();

    const QString stretchedFile = outputFolder() + "/stretched-200.png";
    run("import",
        {"-window", QString::number(stretched.implementation()->nativeHandle()->winId()), stretchedFile});
    const QImage wide(stretchedFile);
    ASSERT_EQ(wide.size(), QSize(200, 160)) << stretchedFile.toStdString();
    // Both extreme corners and the middle: the colour must reach the last pixel, 199, 159, and not
    // stop at the logical size.
    for (const QPoint p : {QPoint(0, 0), QPoint(199, 159), QPoint(100, 80)})
        EXPECT_EQ(wide.pixel(p) & 0xFFFFFFu, 0x2A6FB0u) << p.x() << "," << p.y();
    Exit_UIA();
}

// Qt reads QT_SCALE_FACTOR when the application object is made, so this process cannot change its
// own scale and starts itself again for the one test.
TEST(WindowXcb, AtTwiceTheDensity) {
    QProcess child;
    // A copy of the whole environment, so the child still finds the display and the output folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", "2");
    child.setProcessEnvironment(env);
    // Merged, so that a failure message below carries the child's error output as well.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=WindowXcb.DISABLED_AtTwiceTheDensityAHiDpiWindowShowsItsPictureOneToOne"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Exit code 0 is also what a filter that matches no test gives; this line proves that the one
    // test ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The stacking list as a window manager publishes it on the root window (this server runs none); an empty
// list removes it.
void publishStacking(const std::vector<uint32_t>& bottomFirst) {
    // Uses Qt's own connection and the first screen's root window. The ASSERT below leaves just
    // this helper, not the test that called it.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char name[] = "_NET_CLIENT_LIST_STACKING";
    // The 0 lets the server create the atom if no one has yet. The length leaves out the
    // terminating zero, and the reply is ours to free.
    xcb_intern_atom_reply_t* a =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    ASSERT_NE(a, nullptr);
    // Format 32 makes the length a count of window ids, not of bytes. Replace mode drops the
    // previous list.
    if (bottomFirst.empty())
        xcb_delete_property(c, root, a->atom);
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, a->atom, XCB_ATOM_WINDOW, 32,
                            static_cast<uint32_t>(bottomFirst.size()), bottomFirst.data());
    free(a);
    // xcb buffers requests; the flush sends the new list off before the caller asks for a
    // placement.
    xcb_flush(c);
}

// The layer count is the number of windows of the same layer kind directly above a window in the
// window manager's stacking list, up to the first of another kind; the kinds of the windows above come from
// the properties they show the window manager (a utility window, one kept above).
TEST(WindowXcb, TheLayerCountFollowsTheStackingListTheWindowManagerPublishes) {
    ASSERT_TRUE(Init_UIA());
    // Fixed-size windows are tool windows (kind 5); a resizable top-most one is kind 4, a plain one 0.
    Window toolA, toolB, toolC, topA, topB, plain;
    struct Made {
        Window* window;
        uint32_t style;
    } made[] = {{&toolA, 0},
                {&toolB, 0},
                {&toolC, 0},
                {&topA, StyleFlag::resizable | StyleFlag::topMost},
                {&topB, StyleFlag::resizable | StyleFlag::topMost},
                {&plain, StyleFlag::resizable}};
    for (const Made& m : made) {
        ASSERT_TRUE(m.window->createImpl(UiaTest::clientWindow(0, 0, 80, 60, m.style)));
        m.window->show(true);
    }
    // The plain window is shown last, on top of the others at the same spot, so its exposure
    // stands for all six.
    ASSERT_TRUE(processUntil([&] { return plain.implementation()->nativeHandle()->isExposed(); }));
    const auto id = [](const Window& w) {
        return static_cast<uint32_t>(w.implementation()->nativeHandle()->winId());
    };
    const auto placementOf = [](const Window& w) {
        WindowPlacement p;
        w.implementation()->getPlacement(p);
        return p;
    };
    const uint32_t foreign = 0x7FFFFFu; // a window of another client, without properties: kind 0

    // For toolA under toolB, foreign and toolC the walk counts toolB, stops at foreign and never
    // reaches toolC: 1. The plain row lists its window twice, so one of equal kind lies above it,
    // yet kind 0 still counts 0. A window missing from the list keeps its kind, which comes from
    // the window itself.
    struct Case {
        const char* what;
        std::vector<uint32_t> stack;
        const Window* window;
        int32_t kind, count;
    } cases[] = {
        {"two tool windows above", {id(toolA), id(toolB), id(toolC)}, &toolA, 5, 2},
        {"one above", {id(toolA), id(toolB), id(toolC)}, &toolB, 5, 1},
        {"the top one", {id(toolA), id(toolB), id(toolC)}, &toolC, 5, 0},
        {"another kind stops the count", {id(toolA), id(plain), id(toolB), id(toolC)}, &toolA, 5, 0},
        {"another client's window stops it", {id(toolA), id(toolB), foreign, id(toolC)}, &toolA, 5, 1},
        {"kept-above windows count their own", {id(topA), id(topB), id(toolC)}, &topA, 4, 1},
        {"a plain window counts nothing", {id(plain), id(plain), id(toolA)}, &plain, 0, 0},
        {"a window the list lacks", {id(toolB), id(toolC)}, &toolA, 5, 0},
        {"no list", {}, &toolA, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        publishStacking(c.stack);
        // No events are processed after publishing, so getPlacement has to read the list at the
        // time of the call.
        const WindowPlacement p = placementOf(*c.window);
        EXPECT_EQ(p.layerKind, c.kind);
        EXPECT_EQ(p.layerCount, c.count);
    }
    // The root window outlives the test, so a list left there would name destroyed windows to
    // whoever reads it next.
    publishStacking({});
    for (const Made& m : made)
        m.window->implementation()->destroyWindow();
}

} // namespace
