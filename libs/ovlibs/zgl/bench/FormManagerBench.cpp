// Form manager repaint benchmark: 60 stacked forms holding 2000 controls in all collect and paint 20
// small invalidations spread over them (goal: under 2 ms), against a full repaint of every form. Main
// thread.
#include "framework/Picture_UIA.h"
#include "gp/Region_GP.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace OV;

// Opaque, as knobs and buttons cover their rectangle.
class FilledControl : public ZGL::Control {
public:
    FilledControl(int32_t controlId, GP::Rect r, uint32_t colour) : colour_(colour) {
        id = controlId;
        rect = r;
        transparent = false;
    }
    void draw(UIA::Picture& picture) override {
        picture.fillRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, colour_);
    }

private:
    uint32_t colour_;
};

// 60 panels of 400 x 60 one below the other; 20 of them hold 34 controls of 20 x 16, the others 33.
struct Editor {
    static constexpr int32_t formCount = 60, width = 400, height = 60;
    // The manager is given plain pointers; the forms themselves are owned by the vector below.
    ZGL::FormManager manager;
    std::vector<std::unique_ptr<ZGL::Form>> forms;
    std::vector<ZGL::Control*> controls;
    UIA::Picture picture;
    GP::Region dirty;

    Editor() {
        for (int32_t f = 0; f < formCount; ++f) {
            auto form = std::make_unique<ZGL::Form>();
            form->setSize(width, height);
            form->setBackgroundColour(0xFF2B2F36);
            // 20 * 34 + 40 * 33 gives the 2000 controls.
            const int32_t n = f < 20 ? 34 : 33;
            for (int32_t i = 0; i < n; ++i) {
                // Rows hold 17 controls, so 34 fill exactly two. The last one starts at x = 4 + 16
                // * 23 = 372 and y = 32 and ends at 392 x 48, inside the 400 x 60 form.
                const int32_t x = 4 + (i % 17) * 23, y = 8 + (i / 17) * 24;
                auto* c =
                    new FilledControl(i + 1, {x, y, x + 20, y + 16}, 0xFF000000u | (0x30507u * (i + f)));
                c->layer = 3 + i % 2;
                form->addControl(c);
                // A flat list across the forms lets the benchmark pick a control by one index. The
                // pointers are for access alone and must not outlive the forms.
                controls.push_back(c);
            }
            form->open();
            manager.addFormBelow(form.get(), true);
            // Moving the unique_ptr leaves the form at the same address, so the pointer given to
            // the manager a line earlier stays valid.
            forms.push_back(std::move(form));
        }
        picture.resize(width, height * formCount, false);
        picture.setOpaque(true);
        // The first full paint happens here, outside the timed loops.
        manager.collectDirtyRegion(dirty);
        manager.paint(picture, dirty, ZGL::FormManager::paintForms | ZGL::FormManager::paintOverlay);
    }
    // The vector of forms is declared after the manager and so destroyed before it. Clearing first
    // keeps the manager from holding pointers to deleted forms.
    ~Editor() { manager.clear(); }
};

void BM_FormManagerCollectAndPaint20Invalidations(benchmark::State& state) {
    Editor editor;
    size_t next = 0;
    const size_t count = editor.controls.size();
    for (auto _ : state) {
        for (int32_t k = 0; k < 20; ++k) {
            editor.controls[next]->invalidate(0);
            // 101 and 2000 share no factor, so all controls are reached before one repeats, which
            // takes 100 iterations. A form holds at most 34 neighbouring indices, and two picks of
            // one iteration are at least 81 apart even across the wrap, so the 20 picks fall in 20
            // different forms.
            next = (next + 101) % count;
        }
        editor.manager.collectDirtyRegion(editor.dirty);
        editor.manager.paint(editor.picture, editor.dirty,
                             ZGL::FormManager::paintForms | ZGL::FormManager::paintOverlay);
        benchmark::DoNotOptimize(editor.picture.pixels);
    }
    state.counters["controls"] = static_cast<double>(count);
}
BENCHMARK(BM_FormManagerCollectAndPaint20Invalidations)->Unit(benchmark::kMicrosecond);

void BM_FormManagerFullRepaint(benchmark::State& state) {
    Editor editor;
    for (auto _ : state) {
        // The forms are marked one by one, then collected and painted together through the
        // manager.
        for (auto& form : editor.forms)
            form->invalidateAll();
        editor.manager.collectDirtyRegion(editor.dirty);
        editor.manager.paint(editor.picture, editor.dirty,
                             ZGL::FormManager::paintForms | ZGL::FormManager::paintOverlay);
        benchmark::DoNotOptimize(editor.picture.pixels);
    }
}
BENCHMARK(BM_FormManagerFullRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
