// Speed of a hybrid item's paint after one small change: the item draws the 40 × 20 dirty rectangle into
// its 1000 × 700 back buffer and hands the buffer to Qt's painter, clipped to the update rectangle as Qt
// Quick's software renderer clips it (the goal: well under a millisecond).
#include "framework/QuickHybridItem_UIA.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace OV::UIA;

class BenchItem : public QuickHybridItem {
public:
    bool deliverEvent(uint32_t, EventData*) override { return false; }
    void contentDirtyRegion(OV::GP::Region& region) override { region.addRect(next); }
    void renderDirty() override {
        const OV::GP::Rect b = dirtyRegion().getBounds();
        backBuffer().fillRect(b.left, b.top, b.right - b.left, b.bottom - b.top, colour);
        colour ^= 0x00FFFFFF;
    }
    OV::GP::Rect next;
    uint32_t colour = 0xFF336699;
};

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "ov_uia_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

void BM_HybridItemPaintAfterSmallChange(benchmark::State& state) {
    application();
    BenchItem item;
    item.setSize(QSizeF(1000, 700));
    item.backBuffer().resize(1000, 700, false);
    item.backBuffer().fill(0xFF202020);
    QImage target(1000, 700, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        const int x = (step * 37) % 960, y = (step * 23) % 680;
        ++step;
        item.next = {x, y, x + 40, y + 20};
        item.updateFromContent();
        QPainter painter(&target);
        painter.setClipRect(QRect(x - 1, y - 1, 41, 21));
        item.paint(&painter);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HybridItemPaintAfterSmallChange)->Unit(benchmark::kMicrosecond);

} // namespace
