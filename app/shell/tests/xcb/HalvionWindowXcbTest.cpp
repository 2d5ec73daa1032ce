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
#include "testing/GuiTestHarness.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Forms/QuickHybridItemFrame_ZGL.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using namespace OV;
using HALVION::HalvionWindow;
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

// Where the X server has a window's top-left corner on the screen.
std::optional<QPoint> serverPosition(unsigned long windowId) {
    QProcess info;
    info.start("xwininfo", {"-id", QString::number(windowId)});
    if (!info.waitForFinished(10000)) return std::nullopt;
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(text);
    const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(text);
    if (!x.hasMatch() || !y.hasMatch()) return std::nullopt;
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

class HalvionWindowXcb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OV::TESTING::guiSkipReason().empty()) GTEST_SKIP() << OV::TESTING::guiSkipReason();
        ASSERT_TRUE(hives.isValid());
        setenv("OV_REGISTRY_USER", hives.filePath("user.db").toLocal8Bit().constData(), 1);
        setenv("OV_REGISTRY_MACHINE", hives.filePath("machine.db").toLocal8Bit().constData(), 1);
        ASSERT_TRUE(GP::Registry::init("Halvion"));
        ASSERT_TRUE(UIA::Init_UIA());
        timers = std::make_unique<UIA::EventTimerManager>();
    }
    void TearDown() override {
        timers.reset();
        GP::Registry::terminate();
        unsetenv("OV_REGISTRY_USER");
        unsetenv("OV_REGISTRY_MACHINE");
    }

    // A window whose editor shows one form of that size and colour, created and shown.
    std::unique_ptr<HalvionWindow> open(int32_t width, int32_t height, uint32_t colour = 0xFF2B2F36) {
        auto window = std::make_unique<HalvionWindow>(&instrument);
        auto form = std::make_unique<ZGL::Form>();
        form->setSize(width, height);
        form->setBackgroundColour(colour);
        form->open();
        window->formManager()->addFormBelow(form.get(), true);
        forms.push_back(std::move(form));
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
        std::optional<QPoint> at;
        processUntil([&] { return (at = serverPosition(frame->winId())).has_value(); }, 3000);
        return at;
    }
    // The user closes the window: the frame ends with the window's events.
    void close(std::unique_ptr<HalvionWindow>& window) {
        window->implementation()->destroyWindow();
        processFor(50);
        for (auto& form : forms)
            form->close();
        window.reset();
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
    EXPECT_EQ(*at, QPoint((1280 - 400) / 2, (1024 - 300) / 2));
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

    window = open(360, 240);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(placeOf(*window), QPoint(123, 87));
    close(window);
}

TEST_F(HalvionWindowXcb, StoredPositionsThatNoScreenShowsOrOnlyOneValueOpenOnTheScreen) {
    const QPoint centred((1280 - 300) / 2, (1024 - 200) / 2);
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
            EXPECT_LE(at->x(), 1280 - 250);
            EXPECT_GE(at->y(), 0);
            EXPECT_LE(at->y(), 1024 - 50);
        }
        close(window);
    }
}

} // namespace
