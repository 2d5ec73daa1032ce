// Synthesizer panel benchmarks: a 1000 x 700 form over a picture holding 300 labels, 100 switches, 60 knobs
// and 20 value edits repaints fully into its back buffer (goal: under 8 ms), and one step of a knob drag
// with the repaint it causes (goal: under 0.3 ms). Main thread.
#include "../tests/ZglTestSupport.h"
#include "framework/EventTarget_UIA.h"
#include "framework/Picture_UIA.h"
#include "gp/Region_GP.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace {

using namespace OV;

// A picture of `frames` frames stacked, each a different opaque shade, listed in the manager as if loaded.
uint32_t addStrip(ZGL::PictureManager& pictures, uint32_t id, int32_t w, int32_t h, uint32_t frames) {
    auto strip = std::make_unique<UIA::Picture>();
    // The frames lie one below the other, so 128 knob frames of 40 x 40 make a picture of 40 x
    // 5120, with frame i starting at y = 40 * i.
    strip->resize(w, h * static_cast<int32_t>(frames), false);
    for (uint32_t i = 0; i < frames; ++i)
        strip->fillRect(0, h * static_cast<int32_t>(i), w, h, 0xFF203040u + i * 0x030201u);
    strip->frameCount = frames;
    strip->setOpaque(true);
    auto entry = pictures.createEntry();
    entry->alphaFromImage = false;
    entry->setFrameCount(frames);
    entry->setHasAlpha(false);
    entry->setResource(std::move(strip));
    // emplace leaves an existing entry in place, so each strip needs an id of its own.
    pictures.entries.emplace(id, std::move(entry));
    return id;
}

// The member order matters: members are destroyed in reverse, so the form goes before the resource
// manager it points to.
struct Panel {
    static constexpr int32_t width = 1000, height = 700;
    ZGL::ResourceManager resources;
    ZGL::Form form;
    UIA::Picture backBuffer;
    ZGL::SelectorControl* knob = nullptr;

    Panel() {
        // Ids of 0 open both managers without tables. This has to come before the next line, since
        // pictureManager() is null until open has created one.
        resources.open(0, 0);
        ZGL::PictureManager& pictures = *resources.pictureManager();
        const uint32_t backdrop = addStrip(pictures, 63001, width, height, 1);
        const uint32_t knobStrip = addStrip(pictures, 63002, 40, 40, 128);
        const uint32_t buttonStrip = addStrip(pictures, 63003, 36, 18, 4);
        const uint32_t font =
            ZGL::TESTS::registerBytes("FNT", ZGL::TESTS::trueTypeFontRecord(ZGL::TESTS::dejaVuData(), 11));
        form.setResourceManager(&resources);
        form.setSize(width, height);
        form.background.kind = ZGL::DETAIL::PanelItem::PicturePanel;
        form.background.picture.id = backdrop;
        form.open();
        // One counter runs through the four groups, giving the controls the ids 1 to 480.
        int32_t id = 1;
        // 300 labels in 20 rows of 15.
        for (int32_t i = 0; i < 300; ++i) {
            auto* label = new ZGL::LabelControl;
            label->id = id++;
            // The last label (i = 299) lands at x = 4 + 14 * 66 = 928 and y = 4 + 19 * 34 = 650,
            // so it ends at 988 x 664, inside the form. The label rows continue below the
            // switches, so knobs and value edits overlap some of them.
            const int32_t x = 4 + (i % 15) * 66, y = 4 + (i / 15) * 34;
            label->rect = {x, y, x + 60, y + 14};
            // The control joins the form before its font is set, because resources are acquired
            // from the manager of the owning form. The groups below keep the same order.
            form.addControl(label);
            label->setBackgroundKind(ZGL::DETAIL::PanelItem::NoPanel);
            label->setFontId(font);
            label->setTextCString(i % 2 == 0 ? "Cutoff" : "Resonance");
        }
        // 100 switches in 5 rows of 20.
        for (int32_t i = 0; i < 100; ++i) {
            auto* button = new ZGL::SwitchControl;
            button->id = id++;
            // The switches fill the gaps between label rows: the first labels end at y = 18, the
            // first switches cover 20 to 38, and the next labels start at 38.
            const int32_t x = 4 + (i % 20) * 49, y = 20 + (i / 20) * 34;
            button->rect = {x, y, x + 36, y + 18};
            form.addControl(button);
            button->setBackgroundKind(ZGL::DETAIL::PanelItem::PicturePanel);
            button->setPictureId(buttonStrip);
        }
        // 60 knobs in 3 rows of 20, below them.
        for (int32_t i = 0; i < 60; ++i) {
            auto* selector = new ZGL::SelectorControl;
            selector->id = id++;
            const int32_t x = 6 + (i % 20) * 49, y = 200 + (i / 20) * 60;
            selector->rect = {x, y, x + 1, y + 1};
            selector->stripKnob = true;
            selector->steps = 1024;
            form.addControl(selector);
            selector->setPictureId(knobStrip);
            // The values run from 0 to 59/60, so the knobs stand at different positions.
            selector->setValue(static_cast<float>(i) / 60.0f);
            // The first knob, at (6, 200), is kept as the one BM_KnobDragStep drags.
            if (knob == nullptr) knob = selector;
        }
        // 20 value edits in a row.
        for (int32_t i = 0; i < 20; ++i) {
            auto* edit = new ZGL::ValueEditControl;
            edit->id = id++;
            const int32_t x = 4 + i * 49, y = 400;
            edit->rect = {x, y, x + 44, y + 16};
            edit->numberFormat = "%.2f";
            edit->setMaximum(ZGL::Value::fromFloat(100.0f));
            form.addControl(edit);
            edit->setBackgroundColour(0xFF2B2F36);
            edit->setFontId(font);
            // The values run from 0 to 19 * 3.7 = 70.3, which stays within the maximum of 100 set
            // above.
            edit->setValue(ZGL::Value::fromFloat(static_cast<float>(i) * 3.7f), false, 0, nullptr, true);
        }
        backBuffer.resize(width, height, false);
        backBuffer.setOpaque(true);
        // Painting once here uses up the invalidations left by the set-up, so the first timed step
        // of a benchmark does not pay for them.
        repaint();
    }
    // The destructor body runs before any member is destroyed, so the controls are deleted while
    // the form and the resource manager still exist.
    ~Panel() { form.deleteAllControls(); }

    void repaint() {
        GP::Region dirty;
        // When nothing is dirty the paint is skipped. The dirty state is cleared in either case,
        // so the next call sees only invalidations made after this one.
        if (form.getDirtyRegion(dirty)) form.paint(backBuffer, dirty);
        form.clearDirty();
    }
};

void BM_PanelFullRepaint(benchmark::State& state) {
    Panel panel;
    for (auto _ : state) {
        // The repaint clears the dirty state, so the whole form has to be marked again in each
        // iteration; otherwise later iterations would find nothing to paint.
        panel.form.invalidateAll();
        panel.repaint();
        benchmark::DoNotOptimize(panel.backBuffer.pixels);
    }
    state.counters["controls"] = static_cast<double>(panel.form.controls.size());
}
BENCHMARK(BM_PanelFullRepaint)->Unit(benchmark::kMillisecond);

void BM_KnobDragStep(benchmark::State& state) {
    Panel panel;
    ZGL::SelectorControl& knob = *panel.knob;
    UIA::MouseEventData mouse;
    // An offset of 20 in both directions is the centre of a 40 x 40 knob frame.
    mouse.x = knob.rect.left + 20;
    mouse.y = knob.rect.top + 20;
    mouse.buttonOrDelta = 1;
    mouse.actionOrVertical = 1;
    // The drag is begun and its repaint done before the loop, so the timing covers moves alone.
    knob.handleEvent(UIA::EventId::mouseButton, &mouse);
    panel.repaint();
    int32_t step = 0;
    for (auto _ : state) {
        // Up and down over 40 pixels, one pixel per step: each step moves the knob to another frame.
        mouse.y = knob.rect.top + 20 - (step < 40 ? step : 80 - step);
        // The offset climbs from 0 to 40 at step 40 and falls back to 1 at step 79, then wraps to
        // 0. Neighbouring steps thus differ by exactly one pixel, also across the wrap. The
        // pointer climbs to 20 pixels above the knob's top edge, which is possible because the
        // events go straight to the knob.
        step = (step + 1) % 80;
        knob.handleEvent(UIA::EventId::mouseMove, &mouse);
        panel.repaint();
        benchmark::DoNotOptimize(panel.backBuffer.pixels);
    }
    // The drag is ended outside the loop, at the position of the last move.
    mouse.actionOrVertical = 2;
    knob.handleEvent(UIA::EventId::mouseButton, &mouse);
}
BENCHMARK(BM_KnobDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
