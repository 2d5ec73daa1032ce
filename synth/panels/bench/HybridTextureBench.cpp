// The editor's texture at 200 %: after one knob's change (a 40 x 40 dirty rectangle of the main form,
// 958 x 619) the hybrid item draws the rectangle into its back buffer and hands the buffer to the painter
// of its texture, clipped to the rectangle as Qt Quick's software renderer clips it (goal: under 4 ms):
// argument 0 without a view size (a texture three times the forms' size), 200 with the view at 200 %,
// where the back buffer has pixels of that size and the texture their size.
#include "synth/panels/ZGLHybridQuickItem_HALVION.h"

#include "framework/HybridContentManager_UIA.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace OV::HALVION;

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "synth_panels_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

// The editor's item whose forms changed one knob: the knob's rectangle is dirty and drawn anew.
class KnobChange : public ZGLHybridQuickItem {
public:
    using ZGLHybridQuickItem::ZGLHybridQuickItem;
    void contentDirtyRegion(OV::GP::Region& region) override { region.addRect(next); }
    void renderDirty() override {
        const OV::GP::Rect b = dirtyRegion().getBounds();
        backBuffer().fillRect(b.left, b.top, b.right - b.left, b.bottom - b.top, colour);
        colour ^= 0x00FFFFFF;
    }
    OV::GP::Rect next;
    uint32_t colour = 0xFF336699;
};

void TexturePaintAfterOneKnob(benchmark::State& state) {
    application();
    constexpr int width = 958, height = 619;
    OV::ZGL::FormManager forms;
    KnobChange item(&forms);
    OV::UIA::HybridContentManager content;
    if (state.range(0) != 0) {
        content.addItem(&item);
        content.setScale(float(state.range(0)) / 100.0f);
    }
    item.setSize(QSizeF(width, height));
    item.backBuffer().resize(width, height, false);
    item.updateTextureSize(2.0);
    const QSize texture = item.textureSize();
    item.backBuffer().fill(0xFF1D2025);
    QImage target(texture, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::black);
    int step = 0;
    for (auto _ : state) {
        const int x = (step * 37) % (width - 40), y = (step * 23) % (height - 40);
        ++step;
        item.next = {x, y, x + 40, y + 40};
        item.updateFromContent();
        QPainter painter(&target);
        painter.scale(double(texture.width()) / width, double(texture.height()) / height);
        painter.setClipRect(QRect(x - 1, y - 1, 42, 42));
        item.paint(&painter);
    }
    state.counters["texture_px"] = double(texture.width()) * texture.height();
}
BENCHMARK(TexturePaintAfterOneKnob)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
