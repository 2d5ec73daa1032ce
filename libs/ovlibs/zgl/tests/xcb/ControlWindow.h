// The fixture of the control tests on a real X server: one open form filling a test window, XTEST input at
// form coordinates, stepped ticks, and the server's pixels read back (each shot is also kept as a PNG in
// $OV_TEST_TMP/zgl-xcb for a look).
#pragma once

#include "../ControlTestSupport.h"
#include "ProcessEvents.h"
#include "framework/Init_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace OV::ZGL::TESTS {

class ControlWindow : public ::testing::Test {
protected:
    static constexpr uint32_t backgroundRgb = 0x203040;

    void SetUp() override {
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        ASSERT_TRUE(UIA::Init_UIA());
        ASSERT_TRUE(resources.open(0, 0));
        window = std::make_unique<TESTING::FormWindow>();
        ASSERT_TRUE(window->open(40, 40, width, height));
        form.setResourceManager(&resources);
        form.setSize(width, height);
        form.setBackgroundColour(0xFF000000u | backgroundRgb);
        window->forms.addForm(&form, {0, 0, width, height}, true);
        form.open();
        ASSERT_TRUE(input.isOpen());
    }

    void TearDown() override {
        if (window != nullptr) window->forms.clear();
        form.deleteAllControls();
        window.reset();
    }

    PictureManager& pictures() { return *resources.pictureManager(); }

    // The pointer to form point (x, y).
    void moveTo(int32_t x, int32_t y) {
        const QPoint at = window->implementation()->nativeHandle()->mapToGlobal(QPoint(x, y));
        input.moveTo(at.x(), at.y());
        input.sync();
    }
    void button(unsigned b, bool down) {
        input.button(b, down);
        input.sync();
    }

    // One tick painted and shown, then the window's pixels as the server holds them.
    QImage shot(const std::string& name) {
        window->tick();
        processFor(50);
        const QImage grabbed = TESTING::grabWindow(window->windowId());
        const QByteArray base = qgetenv("OV_TEST_TMP");
        const QString folder =
            (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/zgl-xcb";
        QDir().mkpath(folder);
        grabbed.save(folder + "/" + QString::fromStdString(name) + ".png");
        return grabbed;
    }

    static uint32_t rgb(const QImage& image, int32_t x, int32_t y) { return image.pixel(x, y) & 0xFFFFFFu; }

    int32_t width = 320;
    int32_t height = 200;
    ResourceManager resources;
    std::unique_ptr<TESTING::FormWindow> window;
    Form form;
    TESTING::XTestInput input;
};

} // namespace OV::ZGL::TESTS
