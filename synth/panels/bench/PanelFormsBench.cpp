// The oscillator, pitch, pitch page, noise, feedback, filter and key-tracking panels from their records: a
// full refresh and a repaint of the whole form with its child panels into its picture, as when the main form
// opens (goal: under 5 ms each). The panels stand without an instrument, so the refresh is that of their
// child panels; the pitch panel is attached to a slot of its own with both rows assigned.
#include "synth/modules/PiecewiseLinearCurve_DSP.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/panels/FeedbackSubform_HALVION.h"
#include "synth/panels/FiltermodulSubform_HALVION.h"
#include "synth/panels/FiltersSubform_HALVION.h"
#include "synth/panels/KTRSubform_HALVION.h"
#include "synth/panels/Mix2F1Subform_HALVION.h"
#include "synth/panels/NoiseSubform_HALVION.h"
#include "synth/panels/OscPitchSubform_HALVION.h"
#include "synth/panels/PanelRegistry_HALVION.h"
#include "synth/panels/PiecewiseLinearCurveControl_HALVION.h"
#include "synth/panels/PitchSubform_HALVION.h"
#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include "framework/EventTarget_UIA.h"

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

template <typename Panel> void PanelRefreshAndRepaint(benchmark::State& state) {
    OV::ZGL::ResourceManager& manager = resources();
    Panel panel;
    panel.setResourceManager(&manager);
    if (!panel.loadFromResource(Panel::formId)) {
        state.SkipWithError("the form did not load");
        return;
    }
    panel.open();
    Saturn slot;
    if constexpr (std::is_base_of_v<SaturnBaseSubform, Panel>) {
        slot.slotCount.store(2);
        slot.parameterId.store(8);
        slot.setSlotSource(0, 1);
        slot.setSlotAmount(0, 0.3f);
        slot.setSlotSource(1, 15);
        slot.setSlotAmount(1, -0.2f);
        slot.setBaseValue(0.5f);
        panel.attachSaturn(&slot);
    }
    OV::UIA::Picture picture;
    picture.resize(panel.size.width, panel.size.height, false);
    OV::GP::Region all;
    all.addRect(panel.formRect());
    for (auto _ : state) {
        panel.refresh(0x0FFFFFFF);
        panel.invalidateAll();
        panel.paint(picture, all);
        panel.clearDirty();
        benchmark::DoNotOptimize(picture.pixelAt(0, 0));
    }
    panel.close();
}

BENCHMARK(PanelRefreshAndRepaint<WTOscSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<OscPitchSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<PitchSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<NoiseSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<FeedbackSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<FiltermodulSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<FiltersSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<Mix2F1Subform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<KTRSourceSubform>)->Unit(benchmark::kMicrosecond);

// The key-tracking page in its filter view with two curves of 16 points each, their handles placed
// and the play line shown: a full refresh and a repaint of the whole page (goal: under 5 ms).
void KeyTrackingPageRefreshAndRepaint(benchmark::State& state) {
    OV::ZGL::ResourceManager& manager = resources();
    KTRSubform page;
    page.setResourceManager(&manager);
    if (!page.loadFromResource(KTRSubform::formId) || (page.open(), page.curve == nullptr)) {
        state.SkipWithError("the form did not load");
        return;
    }
    page.setMode(KTRSubform::filterView);
    PiecewiseLinearCurve a(nullptr), b(nullptr);
    for (int32_t i = 1; i <= 11; ++i) {
        a.beginEdit();
        a.insertPoint(float(i) / 12.0f - 0.01f, 0.3f + 0.05f * float(i % 3));
        a.publish();
        b.beginEdit();
        b.insertPoint(float(i) / 12.0f + 0.01f, 0.1f + 0.02f * float(i));
        b.publish();
    }
    page.curve->setCurveA(&a);
    page.curve->setCurveB(&b);
    page.curve->setKeyPosition(0.5f);
    OV::UIA::Picture picture;
    picture.resize(page.size.width, page.size.height, false);
    OV::GP::Region all;
    all.addRect(page.formRect());
    for (auto _ : state) {
        page.refresh(0x0FFFFFFF);
        page.invalidateAll();
        page.paint(picture, all);
        page.clearDirty();
        benchmark::DoNotOptimize(picture.pixelAt(0, 0));
    }
    page.close();
}
BENCHMARK(KeyTrackingPageRefreshAndRepaint)->Unit(benchmark::kMicrosecond);

// One step of a drag on the pitch read-out, from the move event to the repainted read-out (goal: under
// 0.3 ms).
void PitchReadoutDragStep(benchmark::State& state) {
    OV::ZGL::ResourceManager& manager = resources();
    OscPitchSubform panel;
    panel.setResourceManager(&manager);
    if (!panel.loadFromResource(OscPitchSubform::formId) || (panel.open(), panel.readout == nullptr)) {
        state.SkipWithError("the form did not load");
        return;
    }
    PitchValueControl& readout = *panel.readout;
    OV::UIA::Picture picture;
    picture.resize(panel.size.width, panel.size.height, false);
    OV::GP::Region area;
    area.addRect(readout.rect);
    OV::UIA::MouseEventData mouse;
    mouse.x = readout.rect.left + 4;
    mouse.y = (readout.rect.top + readout.rect.bottom) / 2;
    mouse.buttonOrDelta = 1;
    mouse.actionOrVertical = 1;
    readout.handleEvent(OV::UIA::EventId::mouseButton, &mouse);
    int32_t step = 0;
    for (auto _ : state) {
        // Up and down by a few pixels: whole semitones each way.
        mouse.y += (step++ % 8) < 4 ? -1 : 1;
        readout.handleEvent(OV::UIA::EventId::mouseMove, &mouse);
        panel.paint(picture, area);
        panel.clearDirty();
        benchmark::DoNotOptimize(picture.pixelAt(readout.rect.left, readout.rect.top));
    }
    mouse.actionOrVertical = 2;
    readout.handleEvent(OV::UIA::EventId::mouseButton, &mouse);
    panel.close();
}
BENCHMARK(PitchReadoutDragStep)->Unit(benchmark::kMicrosecond);

} // namespace
