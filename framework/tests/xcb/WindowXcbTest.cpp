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
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QWindow>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace OV::UIA;
using UiaTest::processFor;
using UiaTest::processUntil;
using UiaTest::RecordingWindow;

// Where the grabbed pictures stay for a look: $OV_TEST_TMP/uia-xcb-<pid>, else the temporary folder.
QString outputFolder() {
    const QByteArray base = qgetenv("OV_TEST_TMP");
    const QString folder = (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) +
                           QString("/uia-xcb-%1").arg(::getpid());
    QDir().mkpath(folder);
    return folder;
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

TEST(WindowXcb, TheScreensAreTheServersScreen) {
    const std::vector<ScreenRecord> records = qtScreens();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].monitor, (OV::GP::Rect{0, 0, 1280, 1024}));
    // No window manager reserves anything.
    EXPECT_EQ(records[0].work, records[0].monitor);
}

TEST(WindowXcb, APaintedPictureReachesTheScreenPixelForPixel) {
    ASSERT_TRUE(Init_UIA());
    Picture picture;
    UiaTest::makeTestPicture(picture, 160, 120);
    RecordingWindow<Window> window;
    window.picture = &picture;
    WindowCreationInfo info = UiaTest::clientWindow(0, 0, 160, 120);
    info.setTitle("Halvion Test");
    ASSERT_TRUE(window.createImpl(info));
    DETAIL::WindowImpl* impl = window.implementation();
    impl->setModified(true);
    window.setIcon(1);
    window.show(true);
    QWindow* surface = impl->nativeHandle();
    ASSERT_TRUE(processUntil([&] { return surface->isExposed() && window.paints > 0; }));
    // Let the server take the last request.
    processFor(200);

    const QString id = QString::number(surface->winId());
    const QString file = outputFolder() + "/window.png";
    run("import", {"-window", id, file});
    QImage grabbed(file);
    ASSERT_FALSE(grabbed.isNull()) << file.toStdString();
    ASSERT_EQ(grabbed.size(), QSize(160, 120));
    int differing = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            differing += (grabbed.pixel(x, y) & 0xFFFFFFu) != (*picture.pixelAt(x, y) & 0xFFFFFFu);
    EXPECT_EQ(differing, 0) << "grabbed picture: " << file.toStdString();

    EXPECT_EQ(run("xprop", {"-id", id, "-notype", "WM_NAME"}).trimmed(), "WM_NAME = \"Halvion Test*\"");
    // The program icon, the GUI art's 256 x 256 picture.
    const QString icon = run("xprop", {"-id", id, "-notype", "-len", "8", "_NET_WM_ICON"});
    EXPECT_TRUE(icon.contains("Icon (256 x 256)")) << icon.toStdString();

    // Closing it through the server ends the window.
    surface->close();
    EXPECT_EQ(window.implementation(), nullptr);
    EXPECT_EQ(window.count(EventId::windowDestroyed), 1);
    Exit_UIA();
}

// A panel of the GUI art, as the editor will show one.
bool loadArt(Picture& picture, const char* name) {
    QFile file(QString::fromStdString(DETAIL::programIconPath()).section('/', 0, -2) + "/" + name);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead,
                                    reinterpret_cast<const uint8_t*>(bytes.data()), size_t(bytes.size()));
    return picture.loadFromStream(stream, true);
}

TEST(WindowXcb, TheStandaloneFrameShowsItsMenuBarAboveTheContentWindow) {
    ASSERT_TRUE(Init_UIA());
    {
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
        frame.setContentWindow(&content);
        frame.show(true);
        auto* impl = dynamic_cast<DETAIL::StandaloneWindowImpl*>(frame.implementation());
        ASSERT_TRUE(processUntil([&] { return content.paints > 0 && impl->frame()->isVisible(); }));
        processFor(300);

        const int menuHeight = impl->menuBar()->height();
        EXPECT_GT(menuHeight, 0);
        const QString id = QString::number(impl->frame()->winId());
        const QString file = outputFolder() + "/frame.png";
        run("import", {"-window", id, file});
        QImage grabbed(file);
        ASSERT_FALSE(grabbed.isNull()) << file.toStdString();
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
        EXPECT_EQ(run("xprop", {"-id", id, "-notype", "WM_NAME"}).trimmed(), "WM_NAME = \"Halvion\"");
    }
    Exit_UIA();
}

} // namespace
