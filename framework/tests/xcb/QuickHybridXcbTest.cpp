// A Qt Quick hybrid item on a real X server, drawn by Qt Quick's software renderer: what reaches the
// screen (read back with ImageMagick's import) is the back buffer, and a dirty rectangle changes that
// area and nothing else. The same view inside a framework window through the native parent binding.
#include "framework/Init_UIA.h"
#include "framework/NativeParentBinding_UIA.h"
#include "framework/QuickWindow_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/Window_UIA.h"
#include "framework/tests/HybridTestSupport.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace OV::UIA;
using UiaTest::processFor;
using UiaTest::processUntil;
using UiaTest::TestHybridItem;

QString outputFolder() {
    const QByteArray base = qgetenv("OV_TEST_TMP");
    const QString folder = (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) +
                           QString("/uia-xcb-%1").arg(::getpid());
    QDir().mkpath(folder);
    return folder;
}

// The window's pixels as X holds them, through ImageMagick's import.
QImage importWindow(QWindow* window, const QString& name) {
    const QString file = outputFolder() + "/" + name;
    QProcess process;
    process.start("import", {"-window", QString::number(window->winId()), file});
    if (!process.waitForFinished(30000)) return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// Pixels of the grab that differ from the back buffer, within the grab's size.
int differingFromBuffer(const QImage& grab, const Picture& buffer) {
    int differing = 0;
    for (int y = 0; y < std::min(grab.height(), int(buffer.height)); ++y)
        for (int x = 0; x < std::min(grab.width(), int(buffer.width)); ++x)
            differing += (grab.pixel(x, y) & 0xFFFFFFu) != (*buffer.pixelAt(x, y) & 0xFFFFFFu);
    return differing;
}

TEST(QuickHybridXcb, TheScreenShowsTheBackBufferAndADirtyRectangleChangesOnlyItsArea) {
    ASSERT_TRUE(Init_UIA());
    ov::qt::QuickWindow window;
    window.resize(200, 150);
    auto* item = new TestHybridItem(window.contentItem());
    item->setSize(QSizeF(200, 150));
    item->backBuffer().resize(200, 150, false);
    UiaTest::makeTestPicture(item->backBuffer(), 200, 150);
    window.show();
    ASSERT_TRUE(processUntil([&] { return window.isExposed() && !item->clips.empty(); }));
    processFor(200);

    const QImage first = importWindow(&window, "hybrid.png");
    ASSERT_EQ(first.size(), QSize(200, 150));
    EXPECT_EQ(differingFromBuffer(first, item->backBuffer()), 0);

    // The content says one rectangle changed; the item draws it and Qt repaints that area.
    item->clips.clear();
    item->paintColour = 0xFFE0A020;
    item->contentDirty = {{40, 30, 80, 60}};
    item->updateFromContent();
    ASSERT_TRUE(processUntil([&] { return !item->clips.empty(); }));
    processFor(200);
    const QImage second = importWindow(&window, "hybrid-dirty.png");
    ASSERT_EQ(second.size(), QSize(200, 150));
    EXPECT_EQ(differingFromBuffer(second, item->backBuffer()), 0);
    QRect changed;
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            if (first.pixel(x, y) != second.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    EXPECT_EQ(changed, QRect(40, 30, 40, 30));
    EXPECT_EQ(item->clips.front(), QRect(39, 29, 41, 31));
    delete item;
}

TEST(QuickHybridXcb, TheViewInsideAFrameworkWindowSizesItAndShowsTheItem) {
    ASSERT_TRUE(Init_UIA());
    UiaTest::RecordingWindow<Window> parent;
    ASSERT_TRUE(parent.createImpl(UiaTest::clientWindow(0, 0, 64, 64)));
    parent.show(true);
    QWindow* surface = parent.implementation()->nativeHandle();
    ASSERT_TRUE(processUntil([&] { return surface->isExposed(); }));

    QPointer<ov::qt::QuickWindow> view = new ov::qt::QuickWindow;
    auto* item = new TestHybridItem(view->contentItem());
    item->setSize(QSizeF(160, 120));
    item->backBuffer().resize(160, 120, false);
    UiaTest::makeTestPicture(item->backBuffer(), 160, 120);
    ov::qt::NativeParentBinding binding;
    binding.attach(surface->winId(), view, true);
    EXPECT_FALSE(binding.parentIsForeign());
    view->resize(160, 120);
    ASSERT_TRUE(processUntil([&] {
        return parent.implementation()->getSizePhysical(true) == Size{160, 120};
    }));
    ASSERT_TRUE(processUntil([&] { return view->isExposed() && !item->clips.empty(); }));
    processFor(300);
    // The framework window's own pixels now hold the view: X composes the child into its parent.
    const QImage grab = importWindow(surface, "hybrid-in-window.png");
    ASSERT_EQ(grab.size(), QSize(160, 120));
    EXPECT_EQ(differingFromBuffer(grab, item->backBuffer()), 0);

    binding.detach();
    EXPECT_FALSE(view.isNull());
    delete item;
    delete view;
}

// Another program's window as the parent: xev's, found by its name.
TEST(QuickHybridXcb, AnotherProgramsWindowIsWrappedAndFollowsTheView) {
    ASSERT_TRUE(Init_UIA());
    QProcess xev;
    xev.setStandardOutputFile(QProcess::nullDevice());
    // Only key events: xev's default mask redirects its window's resizes and its children's geometry to
    // itself.
    xev.start("xev", {"-geometry", "64x64+300+300", "-bw", "0", "-name", "HalvionForeignParent", "-event",
                      "keyboard"});
    ASSERT_TRUE(xev.waitForStarted());
    QProcess search;
    search.start("xdotool", {"search", "--sync", "--name", "HalvionForeignParent"});
    ASSERT_TRUE(search.waitForFinished(10000));
    const QString found =
        QString::fromLocal8Bit(search.readAllStandardOutput()).trimmed().section('\n', 0, 0);
    bool ok = false;
    const WId foreign = found.toULongLong(&ok);
    ASSERT_TRUE(ok) << found.toStdString();

    QPointer<ov::qt::QuickWindow> view = new ov::qt::QuickWindow;
    auto* item = new TestHybridItem(view->contentItem());
    item->setSize(QSizeF(120, 90));
    item->backBuffer().resize(120, 90, false);
    UiaTest::makeTestPicture(item->backBuffer(), 120, 90);
    {
        ov::qt::NativeParentBinding binding;
        binding.attach(foreign, view, true);
        EXPECT_TRUE(binding.parentIsForeign());
        view->resize(120, 90);
        auto geometry = [&] {
            QProcess info;
            info.start("xwininfo", {"-id", QString::number(foreign)});
            info.waitForFinished(10000);
            const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
            return text.contains("Width: 120") && text.contains("Height: 90");
        };
        EXPECT_TRUE(processUntil(geometry, 5000));
        ASSERT_TRUE(processUntil([&] { return view->isExposed() && !item->clips.empty(); }));
        processFor(300);
        QProcess grab;
        const QString file = outputFolder() + "/hybrid-in-foreign.png";
        grab.start("import", {"-window", QString::number(foreign), file});
        ASSERT_TRUE(grab.waitForFinished(30000));
        const QImage picture = QImage(file).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(picture.size(), QSize(120, 90));
        EXPECT_EQ(differingFromBuffer(picture, item->backBuffer()), 0);
        // The wrapper goes with the binding; the view stays ours.
        binding.detach();
    }
    EXPECT_FALSE(view.isNull());
    delete item;
    delete view;
    xev.kill();
    xev.waitForFinished(5000);
}

} // namespace
