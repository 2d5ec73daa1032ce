// Form repaint benchmarks: a form of 200 controls collects and paints 20 small invalidations (goal: under
// 1 ms), against a repaint of the whole form. Main thread.
#include "framework/Picture_UIA.h"
#include "gp/Region_GP.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace OV;

// An opaque control that fills its rectangle, as knobs and buttons cover theirs.
class FilledControl : public ZGL::Control {
public:
    FilledControl(int32_t controlId, GP::Rect r, uint32_t colour) : colour_(colour) {
        id = controlId;
        rect = r;
        transparent = false;
    }
    void draw(UIA::Picture& picture) override {
        // Width and height are plain differences, so right and bottom lie just outside the filled
        // area.
        picture.fillRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, colour_);
    }

private:
    uint32_t colour_;
};

// 20 × 10 controls of 36 × 24 in a 800 × 300 panel, on two layers.
struct Panel {
    static constexpr int32_t width = 800, height = 300;
    ZGL::Form form;
    UIA::Picture picture;
    Panel() {
        form.setSize(width, height);
        form.setBackgroundColour(0xFF202830);
        for (int32_t i = 0; i < 200; ++i) {
            // The last control (i = 199) starts at x = 10 + 19 * 39 = 751 and y = 10 + 9 * 28 =
            // 262 and ends at 787 x 286, inside the panel. The steps of 39 and 28 leave gaps of 3
            // and 4 pixels, so no two controls overlap.
            const int32_t x = 10 + (i % 20) * 39, y = 10 + (i / 20) * 28;
            // The largest product, 0x10305 * 199 = 0xC958E3, fits in 24 bits, so each colour keeps
            // the alpha of 0xFF.
            auto* c = new FilledControl(i + 1, {x, y, x + 36, y + 24}, 0xFF000000u | (0x10305u * i));
            c->layer = i % 2 == 0 ? 3 : 4;
            form.addControl(c);
        }
        form.open();
        picture.resize(width, height, true);
        picture.setOpaque(true);
        GP::Region out;
        form.getDirtyRegion(out);
        form.paint(picture, out);
    }
};

void BM_FormCollectAndPaint20Invalidations(benchmark::State& state) {
    Panel panel;
    GP::Region out;
    int32_t next = 0;
    for (auto _ : state) {
        for (int32_t k = 0; k < 20; ++k) {
            panel.form.controls[static_cast<size_t>(next)]->invalidate(0);
            // 37 and 200 share no factor, so the walk reaches all 200 controls before one repeats.
            // The 20 controls of an iteration are therefore distinct and scattered: 0, 37, 74 and
            // so on.
            next = (next + 37) % 200;
        }
        panel.form.getDirtyRegion(out);
        panel.form.paint(panel.picture, out);
        // Without this, the invalidations of earlier iterations would still be pending, and the
        // loop would no longer measure 20 at a time.
        panel.form.clearDirty();
        benchmark::DoNotOptimize(panel.picture.pixels);
    }
}
BENCHMARK(BM_FormCollectAndPaint20Invalidations)->Unit(benchmark::kMicrosecond);

void BM_FormFullRepaint(benchmark::State& state) {
    Panel panel;
    GP::Region out;
    for (auto _ : state) {
        // Marks the whole form each time, as the baseline for the benchmark of small
        // invalidations.
        panel.form.invalidateAll();
        panel.form.getDirtyRegion(out);
        panel.form.paint(panel.picture, out);
        benchmark::DoNotOptimize(panel.picture.pixels);
    }
}
BENCHMARK(BM_FormFullRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
