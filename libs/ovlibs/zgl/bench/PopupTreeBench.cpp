// Object box and tree benchmarks: a keystroke that refilters 10,000 names (goal: under 5 ms), the same
// with the drop-down reopened in a form manager's overlay, and a hit test of the last row of a tree of
// 10,000 expanded nodes scrolled to its end (goal: under 0.5 ms). Texts measure in DejaVu Sans at 12
// pixels.
#include "framework/EventTarget_UIA.h"
#include "zgl/Core/src/Controls/ObjectBoxControl_ZGL.h"
#include "zgl/Core/src/Controls/TreeControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/tests/FormTestSupport.h"
#include "zgl/tests/ZglTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace OV;

uint32_t benchFont() {
    static const uint32_t id = ZGL::TESTS::registerBytes(
        "FNT", ZGL::TESTS::trueTypeFontRecord(ZGL::TESTS::dejaVuData(), 12, 0xFF101010));
    return id;
}

// Preset-like names: a category word, a character word and a number.
std::vector<std::string> presetNames(size_t count) {
    static const char* const first[] = {"Bass",    "Lead",  "Pad",   "Pluck", "Keys",  "Brass",
                                        "Strings", "Arp",   "Drum",  "Synth", "Organ", "Bell",
                                        "Choir",   "Sweep", "Noise", "Wobble"};
    static const char* const second[] = {"Warm",   "Dark",    "Bright", "Soft",    "Hard",
                                         "Wide",   "Deep",    "Glass",  "Vintage", "Modern",
                                         "Analog", "Digital", "Airy",   "Dirty",   "Clean"};
    std::mt19937 random(7);
    std::vector<std::string> names;
    names.reserve(count);
    for (size_t i = 0; i < count; ++i)
        names.push_back(std::string(second[random() % 15]) + " " + first[random() % 16] + " " +
                        std::to_string(random() % 1000));
    return names;
}

struct BoxInForms {
    ZGL::ResourceManager resources;
    ZGL::FormManager manager;
    ZGL::TESTS::TestFrame frame{&manager};
    ZGL::Form form;
    std::vector<std::string> names = presetNames(10000);
    ZGL::ObjectBoxControl* box = new ZGL::ObjectBoxControl;

    BoxInForms() {
        resources.open(0, 0);
        frame.setResourceManager(&resources);
        form.setResourceManager(&resources);
        form.setSize(800, 600);
        manager.addFormBelow(&form, true);
        form.open();
        box->rect = {20, 20, 220, 40};
        box->setNames(&names);
        box->setSubstringMatching(true);
        box->dropDown.setFontId(static_cast<int32_t>(benchFont()));
        form.addControl(box);
        box->beginEditing();
    }
    ~BoxInForms() {
        manager.hideOverlayControl();
        form.deleteAllControls();
        manager.clear();
    }
    void type(const char* text) {
        UIA::TextEventData typed;
        typed.text = text;
        box->handleEvent(UIA::EventId::text, &typed);
    }
    void backspace() {
        UIA::KeyEventData key;
        key.keyCode = 2;
        key.firstPress = true;
        box->handleEvent(UIA::EventId::keyDown, &key);
    }
};

// The filter alone: "dark p" (two terms) over 10,000 names.
void BM_ObjectBoxRefilter(benchmark::State& state) {
    ZGL::ObjectBoxControl box;
    const std::vector<std::string> names = presetNames(10000);
    box.setNames(&names);
    box.setSubstringMatching(true);
    box.setText(state.range(0) == 0 ? "dark pl" : "wob");
    for (auto _ : state) {
        box.filter();
        benchmark::DoNotOptimize(box.bestMatch);
    }
    state.counters["matches"] = static_cast<double>(box.matches.size());
}
BENCHMARK(BM_ObjectBoxRefilter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One keystroke in a box with 10,000 names: the text changes, the names are refiltered and the drop-down
// reopens with the matches; the next iteration takes the character back.
// Arg 0: "dark p" + "l" (a narrow result); arg 1: "a" + "r" (thousands of matches in the drop-down).
void BM_ObjectBoxKeystroke(benchmark::State& state) {
    BoxInForms f;
    const bool broad = state.range(0) == 1;
    for (const char* c :
         broad ? std::vector<const char*>{"a"} : std::vector<const char*>{"d", "a", "r", "k", " ", "p"})
        f.type(c);
    for (auto _ : state) {
        f.type(broad ? "r" : "l");
        benchmark::DoNotOptimize(f.box->bestMatch);
        state.PauseTiming();
        f.backspace();
        state.ResumeTiming();
    }
    if (!f.box->isDropDownOpen()) state.SkipWithError("the drop-down did not open");
    state.counters["matches"] = static_cast<double>(f.box->matches.size());
}
BENCHMARK(BM_ObjectBoxKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

struct TreeView {
    ZGL::ResourceManager resources;
    ZGL::Form form;
    ZGL::TreeControl* tree = new ZGL::TreeControl;
    std::vector<ZGL::TreeControl::Node*> nodes;

    TreeView() {
        resources.open(0, 0);
        form.setResourceManager(&resources);
        form.setSize(400, 400);
        form.open();
        tree->rect = {0, 0, 400, 400};
        form.addControl(tree);
        if (!tree->setFontId(tree->rowItem.font, static_cast<int32_t>(benchFont()))) std::abort();
        // 100 folders of 99 entries each, every folder expanded: 10,000 shown rows with the root.
        for (int f = 0; f < 100; ++f) {
            ZGL::TreeControl::Node* folder =
                tree->addNode(tree->root(), "Folder " + std::to_string(f), nullptr, false);
            folder->expanded = true;
            for (int e = 0; e < 99; ++e)
                nodes.push_back(tree->addNode(folder, "Entry " + std::to_string(e), nullptr, false));
        }
        tree->invalidate(0);
        int32_t w = 0, h = 0;
        tree->getContentSize(w, h);
        tree->scrollTo(0, -h, false);
    }
};

void BM_TreeHitTestLastRow(benchmark::State& state) {
    TreeView view;
    const ZGL::Point last{view.tree->view.left + 30, view.tree->view.bottom - 3};
    for (auto _ : state) {
        const ZGL::TreeControl::Hit hit = view.tree->nodeAtPoint(last);
        benchmark::DoNotOptimize(hit.node);
    }
    if (view.tree->nodeAtPoint(last).node != view.nodes.back()) state.SkipWithError("not the last node");
}
BENCHMARK(BM_TreeHitTestLastRow)->Unit(benchmark::kMicrosecond);

} // namespace
