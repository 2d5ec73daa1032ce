// Text field benchmarks: a multi-line field of about 2,000 characters in about 40 wrapped lines lays its
// text out again and repaints (goal: under 2 ms), and a character typed into it with the repaint it causes
// (goal: under 1 ms). Main thread.
#include "../tests/ZglTestSupport.h"
#include "framework/EventTarget_UIA.h"
#include "framework/Picture_UIA.h"
#include "gp/Region_GP.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

using namespace OV;

std::string sampleText() {
    std::string text;
    for (int i = 0; text.size() < 2000; ++i) {
        text += "the quick brown fox jumps over the lazy dog ";
        if (i % 9 == 8) text += "\n";
    }
    return text.substr(0, 2000);
}

struct Notes {
    static constexpr int32_t width = 420, height = 700;
    ZGL::ResourceManager resources;
    ZGL::Form form;
    UIA::Picture backBuffer;
    ZGL::TextEditControl* edit = nullptr;

    Notes() {
        resources.open(0, 0);
        const uint32_t font =
            ZGL::TESTS::registerBytes("FNT", ZGL::TESTS::trueTypeFontRecord(ZGL::TESTS::dejaVuData(), 11));
        form.setResourceManager(&resources);
        form.setSize(width, height);
        form.setBackgroundColour(0xFF202830);
        form.open();
        edit = new ZGL::TextEditControl;
        edit->id = 1;
        edit->rect = {10, 10, 10 + 280, 10 + 640};
        edit->multiLine = true;
        form.addControl(edit);
        edit->setFontId(static_cast<int32_t>(font));
        edit->setBackgroundColour(0xFFF0F0F0);
        edit->item.kind = ZGL::DETAIL::PanelItem::SolidPanel;
        edit->setText(sampleText());
        backBuffer.resize(width, height, false);
        backBuffer.setOpaque(true);
        repaint();
    }
    ~Notes() { form.deleteAllControls(); }

    void repaint() {
        GP::Region dirty;
        if (form.getDirtyRegion(dirty)) form.paint(backBuffer, dirty);
        form.clearDirty();
    }
};

void BM_MultiLineLayoutAndRepaint(benchmark::State& state) {
    Notes notes;
    // Two texts one character apart: every change lays the whole text out again.
    std::string texts[2] = {sampleText(), sampleText()};
    texts[1][1000] = 'X';
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        notes.edit->setText(texts[which]);
        notes.edit->invalidate(0);
        notes.repaint();
        benchmark::DoNotOptimize(notes.backBuffer.pixels);
    }
    state.counters["lines"] = notes.edit->lineCount();
    state.counters["bytes"] = static_cast<double>(notes.edit->text().size());
}
BENCHMARK(BM_MultiLineLayoutAndRepaint)->Unit(benchmark::kMillisecond);

void BM_TypedCharacterWithRepaint(benchmark::State& state) {
    Notes notes;
    notes.edit->beginEditing();
    notes.edit->caret = 1000;
    const std::string original = notes.edit->text();
    UIA::TextEventData typed;
    typed.text = "x";
    int count = 0;
    for (auto _ : state) {
        if (++count % 200 == 0) {
            // Keep the text near its size: start over in the middle now and then.
            state.PauseTiming();
            notes.edit->setText(original);
            notes.edit->caret = 1000;
            notes.repaint();
            state.ResumeTiming();
        }
        notes.edit->handleEvent(UIA::EventId::text, &typed);
        notes.repaint();
        benchmark::DoNotOptimize(notes.backBuffer.pixels);
    }
    state.counters["lines"] = notes.edit->lineCount();
}
BENCHMARK(BM_TypedCharacterWithRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
