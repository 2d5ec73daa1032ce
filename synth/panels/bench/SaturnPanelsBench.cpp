// The six Saturn slot panels from their records, each over a slot of its own with every sub-slot
// assigned (one source of each kind): a full refresh and a repaint of the whole form into its picture,
// as when a panel page opens (goal: under 5 ms each).
#include "synth/panels/PanelRegistry_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace OV::HALVION;

// The resource sets, the control types and the panel classes, registered once as the program does.
OV::ZGL::ResourceManager& resources() {
    static OV::ZGL::ResourceManager* manager = [] {
        static int argc = 1;
        static char name[] = "synth_panels_bench";
        static char* argv[] = {name, nullptr};
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
        if (!OV::ZGL::registerAllResourceSets()) std::abort();
        if (!OV::ZGL::controlTypesRegistered() && !OV::ZGL::registerControlTypes()) std::abort();
        registerPanelClasses();
        auto* m = new OV::ZGL::ResourceManager;
        if (!m->open(1, 1)) std::abort();
        return m;
    }();
    return *manager;
}

template <typename Panel> void RefreshAndRepaint(benchmark::State& state) {
    OV::ZGL::ResourceManager& manager = resources();
    Panel panel;
    panel.setResourceManager(&manager);
    if (!panel.loadFromResource(Panel::formId)) {
        state.SkipWithError("the form did not load");
        return;
    }
    panel.open();
    // An envelope, a macro and a key group, each in its colour.
    const int32_t sources[3] = {1, 15, 22};
    const uint32_t colours[3] = {0xFF00A1FF, 0xFFFFD526, 0xFFEFDB00};
    ModulationSlotState slot;
    slot.subSlotCount = static_cast<int32_t>(state.range(0));
    for (int32_t k = 0; k < slot.subSlotCount; ++k)
        slot.subSlots[k] = {sources[k], k % 2 == 0 ? 0.3f : -0.2f, false, 0, colours[k]};
    slot.baseValue = 0.5f;
    FixedEditorViews views;
    const ModulationSlotKey key = ModulationSlotKey::of(ParameterId::osc1Position);
    views.modulationSlots.push_back({key, slot});
    panel.showViewsOf(&views);
    panel.attachSaturn(key);
    OV::UIA::Picture picture;
    picture.resize(panel.size.width, panel.size.height, false);
    OV::GP::Region all;
    all.addRect(panel.formRect());
    for (auto _ : state) {
        panel.refresh(refreshEverything);
        panel.invalidateAll();
        panel.paint(picture, all);
        panel.clearDirty();
        benchmark::DoNotOptimize(picture.pixelAt(0, 0));
    }
    panel.close();
}

BENCHMARK(RefreshAndRepaint<Saturn1Subform>)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshAndRepaint<Saturn2Subform>)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshAndRepaint<Saturn3Subform>)->Arg(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshAndRepaint<SaturnFaderSubform>)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshAndRepaint<SaturnFaderOrSubform>)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RefreshAndRepaint<SaturnOrSubform>)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
