// The editor's hybrid item: touchpad wheel deltas reach the forms 42 times larger while notched wheels
// pass as they are, and the texture is three times the item's size in whole pixels, unfiltered and
// without antialiasing, whatever the device pixel ratio; at the view sizes the pictures are drawn for, the
// back buffer and the texture have the view's pixels.
#include "synth/panels/ZGLHybridQuickItem_HALVION.h"

#include "framework/EventTarget_UIA.h"
#include "framework/HybridContentManager_UIA.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <QGuiApplication>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace OV::HALVION {
namespace {

void ensureApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "synth_panels_tests";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: the pointing device a synthesised wheel event creates is the
    // application's child, and deleting it among the process's exit handlers crashes.
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}

// The wheel events the forms receive: (delta, vertical).
class WheelRecorder : public ZGL::FormManager {
public:
    bool handleEvent(uint32_t id, UIA::EventData* data) override {
        if (id == UIA::EventId::mouseWheel) {
            const auto* wheel = static_cast<UIA::MouseEventData*>(data);
            seen.emplace_back(wheel->buttonOrDelta, wheel->actionOrVertical);
        }
        return true;
    }
    std::vector<std::pair<int32_t, int32_t>> seen;
};

// Qt's wheel handler, reachable from the test.
struct Probe : ZGLHybridQuickItem {
    using ZGLHybridQuickItem::wheelEvent;
    using ZGLHybridQuickItem::ZGLHybridQuickItem;
};

TEST(ZGLHybridQuickItem, PixelWheelDeltasReachTheFormsTimes42AndAngleDeltasUnchanged) {
    ensureApplication();
    struct Case {
        const char* what;
        QPoint pixels;
        QPoint angle;
        std::vector<std::pair<int32_t, int32_t>> seen;
    } cases[] = {
        {"touchpad, one pixel down", {0, 1}, {0, 0}, {{42, 1}}},
        {"touchpad, pixels on both axes", {-2, 3}, {0, 0}, {{-84, 0}, {126, 1}}},
        {"a notch of a wheel", {0, 0}, {0, 120}, {{120, 1}}},
        // A touchpad's event that carries both: the pixels count.
        {"pixels and angle", {0, 1}, {0, 15}, {{42, 1}}},
    };
    for (const Case& c : cases) {
        WheelRecorder forms;
        Probe item(&forms);
        EXPECT_EQ(item.wheelPixelFactor(), 42);
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), c.pixels, c.angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        item.wheelEvent(&event);
        EXPECT_EQ(forms.seen, c.seen) << c.what;
    }
}

TEST(ZGLHybridQuickItem, TheTextureIsThreeTimesTheItemUnfilteredAtEveryPixelRatio) {
    ensureApplication();
    ZGL::FormManager forms;
    ZGLHybridQuickItem item(&forms);
    EXPECT_FALSE(item.smooth());
    struct Case {
        QSizeF size;
        qreal ratio;
        QSize texture;
    } cases[] = {
        {{633, 267}, 1.0, {1899, 801}},
        {{633, 267}, 2.0, {1899, 801}},
        {{200.4, 99.6}, 1.5, {600, 300}},
    };
    for (const Case& c : cases) {
        item.setAntialiasing(true);
        item.setSize(c.size);
        item.updateTextureSize(c.ratio);
        EXPECT_EQ(item.textureSize(), c.texture)
            << c.size.width() << " x " << c.size.height() << " at " << c.ratio;
        EXPECT_FALSE(item.antialiasing());
    }
}

TEST(ZGLHybridQuickItem, AtADrawnViewSizeTheBackBufferAndTheTextureHaveTheViewsPixels) {
    ensureApplication();
    ZGL::FormManager forms;
    ZGLHybridQuickItem item(&forms);
    UIA::HybridContentManager content;
    content.addItem(&item);
    item.setSize(QSizeF(633, 267));
    item.backBuffer().resize(633, 267, false);
    struct Case {
        float scale;
        QSize texture;
        int32_t scaledPercent; // of the back buffer's larger pixels; 0: none
    } cases[] = {
        {2.0f, {1266, 534}, 200}, {1.5f, {950, 401}, 150},  {1.25f, {1899, 801}, 0},
        {1.0f, {1899, 801}, 0},   {2.0f, {1266, 534}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        content.setScale(c.scale);
        item.updateTextureSize(1.0);
        EXPECT_EQ(item.textureSize(), c.texture);
        const UIA::Picture& buffer = item.backBuffer();
        EXPECT_EQ(buffer.width, 633);
        if (c.scaledPercent == 0) {
            EXPECT_EQ(buffer.scaled, nullptr);
            continue;
        }
        ASSERT_NE(buffer.scaled, nullptr);
        EXPECT_EQ(buffer.scaledPercent, c.scaledPercent);
        EXPECT_EQ(QSize(buffer.scaled->width, buffer.scaled->height), c.texture);
    }
}

} // namespace
} // namespace OV::HALVION
