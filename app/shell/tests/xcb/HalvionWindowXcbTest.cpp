// The main window on a real X server: its first place centred by the editor's size, the place it keeps
// in the registry between runs, a stored place that no screen shows, and the editor's forms inside the
// Qt Quick scene.
#include "abFramework/IInstrument_AB.h"
#include "app/shell/HalvionWindow_HALVION.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/QuickWindow_UIA.h"
#include "framework/StandaloneWindowImpl_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "framework/tests/WindowTestSupport.h"
#include "gp/Registry_GP.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/panels/ZGLHybridQuickItem_HALVION.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using namespace OV;
using HALVION::HalvionWindow;
using OV::TESTING::differing;
using OV::TESTING::keep;
using OV::TESTING::settledGrab;
using UiaTest::processFor;
using UiaTest::processUntil;

// The instrument the editor sits on; the tests play nothing.
class QuietInstrument : public AB::IInstrument {
public:
    QuietInstrument() : IInstrument(nullptr, 0) {}
    void process() override {}
    void activate() override {}
    void channelEnablesChanged() override {}
    void setSampleRate(uint32_t) override {}
    void reset() override {}
};

// Where the X server has a top-level window's outer corner on the screen: the client's corner (xwininfo)
// less the frame a window manager put around it (_NET_FRAME_EXTENTS, through xprop; none without one).
std::optional<QPoint> serverPosition(unsigned long windowId) {
    QProcess info;
    info.start("xwininfo", {"-id", QString::number(windowId)});
    if (!info.waitForFinished(10000)) return std::nullopt;
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(text);
    const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(text);
    if (!x.hasMatch() || !y.hasMatch()) return std::nullopt;
    QPoint at(x.captured(1).toInt(), y.captured(1).toInt());
    QProcess xprop;
    xprop.start("xprop", {"-id", QString::number(windowId), "_NET_FRAME_EXTENTS"});
    if (!xprop.waitForFinished(10000)) return std::nullopt;
    const QString extents = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    const auto frame = QRegularExpression("= (\\d+), (\\d+), (\\d+), (\\d+)").match(extents);
    if (frame.hasMatch()) at -= QPoint(frame.captured(1).toInt(), frame.captured(3).toInt());
    return at;
}

class HalvionWindowXcb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OV::TESTING::guiSkipReason().empty()) GTEST_SKIP() << OV::TESTING::guiSkipReason();
        ASSERT_TRUE(hives.isValid());
        setenv("OV_REGISTRY_USER", hives.filePath("user.db").toLocal8Bit().constData(), 1);
        setenv("OV_REGISTRY_MACHINE", hives.filePath("machine.db").toLocal8Bit().constData(), 1);
        ASSERT_TRUE(GP::Registry::init("Halvion"));
        // These windows show the forms at their own size unless a test picks another.
        ASSERT_TRUE(GP::Registry::writeUInt(HALVION::HalvionEditor::viewSizeValue, 100, 0));
        ASSERT_TRUE(UIA::Init_UIA());
        timers = std::make_unique<UIA::EventTimerManager>();
    }
    void TearDown() override {
        // What the application's loop would delete later goes now: engines, roots and views.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        timers.reset();
        GP::Registry::terminate();
        unsetenv("OV_REGISTRY_USER");
        unsetenv("OV_REGISTRY_MACHINE");
    }

    // A window whose editor shows one form of that size and colour.
    std::unique_ptr<HalvionWindow> open(int32_t width, int32_t height, uint32_t colour = 0xFF2B2F36) {
        auto form = std::make_unique<ZGL::Form>();
        form->setSize(width, height);
        form->setBackgroundColour(colour);
        form->open();
        std::vector<std::unique_ptr<ZGL::Form>> shown;
        shown.push_back(std::move(form));
        return openWith(std::move(shown));
    }
    // A window whose editor shows the forms top to bottom, created and shown.
    std::unique_ptr<HalvionWindow> openWith(std::vector<std::unique_ptr<ZGL::Form>> shown) {
        auto window = std::make_unique<HalvionWindow>(&instrument);
        for (auto& form : shown) {
            window->formManager()->addFormBelow(form.get(), true);
            forms.push_back(std::move(form));
        }
        UIA::WindowCreationInfo info;
        info.setTitle("Halvion");
        if (!window->create(info)) return nullptr;
        window->show(true);
        processUntil([&] { return frameOf(*window) != nullptr && frameOf(*window)->isVisible(); });
        return window;
    }
    static QWidget* frameOf(HalvionWindow& window) {
        auto* impl = dynamic_cast<UIA::DETAIL::StandaloneWindowImpl*>(window.implementation());
        return impl != nullptr ? impl->frame() : nullptr;
    }
    static std::optional<QPoint> placeOf(HalvionWindow& window) {
        QWidget* frame = frameOf(window);
        if (frame == nullptr) return std::nullopt;
        // A window manager frames a new window a little after it shows, and the frame is then put in its
        // place: the position counts once it has held for a quarter of a second.
        std::optional<QPoint> at;
        int held = 0;
        processUntil(
            [&] {
                const std::optional<QPoint> now = serverPosition(frame->winId());
                held = now.has_value() && now == at ? held + 1 : 0;
                at = now;
                processFor(50);
                return held >= 5;
            },
            5000);
        return at;
    }
    // The user closes the window: the frame ends with the window's events.
    void close(std::unique_ptr<HalvionWindow>& window) {
        window->implementation()->destroyWindow();
        processFor(50);
        for (auto& form : forms)
            form->close();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms.clear();
        processFor(50);
    }
    static uint32_t stored(const char* name) {
        uint32_t value = 0;
        GP::Registry::readUInt(name, HalvionWindow::noPosition, value, 0);
        return value;
    }

    QTemporaryDir hives;
    QuietInstrument instrument;
    std::unique_ptr<UIA::EventTimerManager> timers;
    std::vector<std::unique_ptr<ZGL::Form>> forms;
    UiaTest::ApplicationScope scope;
};

TEST_F(HalvionWindowXcb, TheFirstStartIsCentredByTheEditorsSize) {
    auto window = open(400, 300);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->editor()->size(), (UIA::Size{400, 300}));
    EXPECT_EQ(window->getSize(true), (UIA::Size{400, 300}));
    const auto at = placeOf(*window);
    ASSERT_TRUE(at.has_value());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(*at, QPoint((screen.width() - 400) / 2, (screen.height() - 300) / 2));
    // The program's icon, the GUI art's 256 x 256 picture, as the server has it.
    QProcess xprop;
    xprop.start("xprop",
                {"-id", QString::number(frameOf(*window)->winId()), "-notype", "-len", "8", "_NET_WM_ICON"});
    ASSERT_TRUE(xprop.waitForFinished(10000));
    const QString icon = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    EXPECT_TRUE(icon.contains("Icon (256 x 256)")) << icon.toStdString();
    // The main window's option word: a right press raises it, nothing else.
    EXPECT_EQ(window->windowOption(), 1);
    EXPECT_EQ(window->implementation()->windowOptions(), 1u);
    close(window);
}

// Disabled in the normal run: it needs QT_SCALE_FACTOR=2, which the test below sets for a run of its own.
TEST_F(HalvionWindowXcb, DISABLED_AtTwiceTheDensityPlacesAreDeviceIndependent) {
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    // Centred on the device-independent screen, half the server's in each direction.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int32_t x = (screen.width() - 300) / 2, y = (screen.height() - 200) / 2;
    // Client areas sit on even pixels here: beside a window manager's frame of odd width the frame's
    // corner may be a pixel off.
    const auto near = [](std::optional<QPoint> at, QPoint expected) {
        return at.has_value() && std::abs(at->x() - expected.x()) <= 1 &&
               std::abs(at->y() - expected.y()) <= 1;
    };
    auto window = open(300, 200);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(near(placeOf(*window), QPoint(2 * x, 2 * y)));
    close(window);
    EXPECT_EQ(stored(HalvionWindow::xValue), uint32_t(x));
    EXPECT_EQ(stored(HalvionWindow::yValue), uint32_t(y));

    // A stored place is device-independent: twice as far on the server, and the same when closed again.
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionWindow::xValue, 100, 0));
    ASSERT_TRUE(GP::Registry::writeUInt(HalvionWindow::yValue, 80, 0));
    window = open(300, 200);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(near(placeOf(*window), QPoint(200, 160)));
    close(window);
    EXPECT_EQ(stored(HalvionWindow::xValue), 100u);
    EXPECT_EQ(stored(HalvionWindow::yValue), 80u);
}

TEST_F(HalvionWindowXcb, AtTwiceTheDensity) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_SCALE_FACTOR", "2");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=HalvionWindowXcb.DISABLED_AtTwiceTheDensityPlacesAreDeviceIndependent"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The view's size in percent scales the scene through its root item (Qt 6.4 has no window scale).
TEST_F(HalvionWindowXcb, AViewSizeOfTwiceTheFormsScalesTheEditorAndTheScene) {
    auto window = std::make_unique<HalvionWindow>(&instrument);
    auto form = std::make_unique<ZGL::Form>();
    form->setSize(200, 100);
    form->setBackgroundColour(0xFF3A4F6A);
    form->open();
    window->formManager()->addFormBelow(form.get(), true);
    forms.push_back(std::move(form));
    // The view size the user picked last time; the editor reads it as it opens.
    ASSERT_TRUE(GP::Registry::writeUInt(HALVION::HalvionEditor::viewSizeValue, 200, 0));
    UIA::WindowCreationInfo info;
    ASSERT_TRUE(window->create(info));
    window->show(true);
    EXPECT_EQ(window->editor()->size(), (UIA::Size{400, 200}));
    ASSERT_TRUE(processUntil([&] { return window->getSize(true) == UIA::Size{400, 200}; }));
    HALVION::HalvionEditor* editor = window->halvionEditor();
    ASSERT_NE(editor->rootItem(), nullptr);
    EXPECT_DOUBLE_EQ(editor->rootItem()->scale(), 2.0);
    EXPECT_EQ(editor->hybridItem()->size(), QSizeF(200, 100));
    const unsigned long frameId = frameOf(*window)->winId();
    EXPECT_TRUE(processUntil([&] {
        const QImage now = OV::TESTING::grabWindow(frameId);
        return now.width() >= 400 && now.height() >= 200 && (now.pixel(390, 190) & 0xFFFFFFu) == 0x3A4F6Au &&
               (now.pixel(5, 5) & 0xFFFFFFu) == 0x3A4F6Au;
    }));
    close(window);
}

// A panel along the top and one on the left, as a desktop announces them to Qt.
TEST_F(HalvionWindowXcb, CentringKeepsClearOfTheScreensPanels) {
    const OV::TESTING::ScreenWorkArea workArea(QRect(100, 40, 1180, 984));
    if (!workArea.refusal().empty()) GTEST_SKIP() << workArea.refusal();
    auto window = open(400, 300);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(placeOf(*window), QPoint(100 + (1180 - 400) / 2, 40 + (984 - 300) / 2));
    close(window);
}

TEST_F(HalvionWindowXcb, ClosedAfterAMoveItOpensAgainAtTheSamePlace) {
    auto window = open(360, 240);
    ASSERT_NE(window, nullptr);
    window->setPosition(UIA::Point{123, 87}, false);
    ASSERT_TRUE(processUntil([&] { return serverPosition(frameOf(*window)->winId()) == QPoint(123, 87); }));
    close(window);
    EXPECT_EQ(stored(HalvionWindow::xValue), 123u);
    EXPECT_EQ(stored(HalvionWindow::yValue), 87u);

    // Closing the main window ends the program.
    EXPECT_TRUE(scope.app->quitRequested());

    window = open(360, 240);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(placeOf(*window), QPoint(123, 87));
    close(window);
}

TEST_F(HalvionWindowXcb, StoredPositionsThatNoScreenShowsOrOnlyOneValueOpenOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint centred((screen.width() - 300) / 2, (screen.height() - 200) / 2);
    const struct {
        const char* name;
        std::optional<uint32_t> x, y;
        int32_t scope;
        std::optional<QPoint> expected; // none: anywhere on the screen
    } cases[] = {
        {"only x", 200u, std::nullopt, 0, centred},
        {"only y", std::nullopt, 200u, 0, centred},
        {"off every screen", 5000u, 4000u, 0, std::nullopt},
        {"left of every screen", uint32_t(-2000), 100u, 0, std::nullopt},
        {"in the machine's store", 40u, 60u, 1, QPoint(40, 60)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GP::Registry::deleteValue(HalvionWindow::xValue, 0);
        GP::Registry::deleteValue(HalvionWindow::yValue, 0);
        GP::Registry::deleteValue(HalvionWindow::xValue, 1);
        GP::Registry::deleteValue(HalvionWindow::yValue, 1);
        if (c.x) {
            ASSERT_TRUE(GP::Registry::writeUInt(HalvionWindow::xValue, *c.x, c.scope));
        }
        if (c.y) {
            ASSERT_TRUE(GP::Registry::writeUInt(HalvionWindow::yValue, *c.y, c.scope));
        }
        auto window = open(300, 200);
        ASSERT_NE(window, nullptr);
        const auto at = placeOf(*window);
        ASSERT_TRUE(at.has_value());
        if (c.expected) {
            EXPECT_EQ(*at, *c.expected);
        } else {
            // Enough of the window to take hold of it is on the screen.
            EXPECT_GE(at->x(), -300 + 250);
            EXPECT_LE(at->x(), screen.width() - 250);
            EXPECT_GE(at->y(), 0);
            EXPECT_LE(at->y(), screen.height() - 50);
        }
        close(window);
    }
}

TEST_F(HalvionWindowXcb, TheHeaderFormDrawnByTheFrameworkShowsInsideTheQuickSceneAtItsPlace) {
    ASSERT_TRUE(ZGL::registerAllResourceSets());
    if (!ZGL::controlTypesRegistered()) {
        ASSERT_TRUE(ZGL::registerControlTypes());
    }
    // The header on top of a form with a picture and labels, so that a form out of place shows.
    ZGL::ResourceManager mainSet, splashSet;
    ASSERT_TRUE(mainSet.open(1, 1));
    ASSERT_TRUE(splashSet.open(10000, 10000));
    const auto load = [](ZGL::ResourceManager& set, int32_t id) {
        auto form = std::make_unique<ZGL::Form>();
        form->setResourceManager(&set);
        EXPECT_TRUE(form->loadFromResource(id)) << id;
        form->open();
        return form;
    };
    const auto headerAndSplash = [&] {
        std::vector<std::unique_ptr<ZGL::Form>> shown;
        shown.push_back(load(mainSet, 52));
        shown.push_back(load(splashSet, 10001));
        return shown;
    };

    // The same forms in a framework window frame: what the library draws.
    QImage expected;
    int32_t width = 0, height = 0;
    {
        OV::TESTING::FormWindow reference;
        auto shown = headerAndSplash();
        for (auto& form : shown)
            reference.forms.addFormBelow(form.get(), true);
        const ZGL::Size size = reference.forms.getShownFormsSize();
        width = size.width;
        height = size.height;
        ASSERT_EQ(width, std::max(shown[0]->size.width, shown[1]->size.width));
        ASSERT_EQ(height, shown[0]->size.height + shown[1]->size.height);
        ASSERT_TRUE(reference.open(0, 0, width, height));
        reference.tick();
        expected = settledGrab(reference.windowId(), QRect(0, 0, width, height));
        reference.forms.clear();
        for (auto& form : shown)
            form->close();
    }
    keep(expected, "shell-xcb/header-in-frame");
    // The reference's own timer manager has gone: the main window's editor timer needs one again.
    timers.reset();
    timers = std::make_unique<UIA::EventTimerManager>();

    auto window = openWith(headerAndSplash());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->editor()->size(), (UIA::Size{width, height}));
    HALVION::HalvionEditor* editor = window->halvionEditor();
    ASSERT_NE(editor->quickWindow(), nullptr);
    ASSERT_NE(editor->rootItem(), nullptr);
    EXPECT_EQ(editor->hybridItem()->parentItem(), editor->rootItem());
    ASSERT_TRUE(processUntil([&] { return editor->quickWindow()->isExposed(); }));
    const QImage shown = settledGrab(frameOf(*window)->winId(), QRect(0, 0, width, height));
    keep(shown, "shell-xcb/header-in-main-window");
    EXPECT_EQ(differing(shown, expected), 0);

    // A change of the form reaches the screen through the window's editor timer alone.
    // (150, 37) is the header's own background, below its controls.
    ZGL::Form& header = *forms.front();
    header.setBackgroundKind(1);
    header.setBackgroundColour(0xFFE0A020);
    header.invalidateAll();
    const unsigned long frameId = frameOf(*window)->winId();
    EXPECT_TRUE(processUntil([&] {
        const QImage now = OV::TESTING::grabWindow(frameId);
        return now.width() > 150 && (now.pixel(150, 37) & 0xFFFFFFu) == 0xE0A020u;
    }));
    const QImage changed = settledGrab(frameId, QRect(0, 0, width, height));
    keep(changed, "shell-xcb/header-changed");
    const int32_t headerHeight = header.size.height;
    EXPECT_EQ(differing(changed.copy(0, headerHeight, width, height - headerHeight),
                        expected.copy(0, headerHeight, width, height - headerHeight)),
              0)
        << "the form below stays as it was";
    close(window);
}

} // namespace
