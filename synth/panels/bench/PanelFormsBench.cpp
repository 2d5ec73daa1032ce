// The oscillator, pitch, pitch page, noise, feedback, filter, key-tracking, modulation-oscillator,
// modulator, envelope, attack/decay, effect, amplifier, routing, voicing and global panels from their
// records: a full refresh and a repaint of the whole form with its child panels into its picture, as when
// the main form opens (goal: under 5 ms each). The panels stand without an instrument, so the refresh is
// that of their child panels; the pitch panel is attached to a slot of its own with both rows assigned.
// The instrument's header comes before Qt's: the engine's modules name members "slots".
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/ADShapeSubform_HALVION.h"
#include "synth/panels/AmpSubform_HALVION.h"
#include "synth/panels/BypassSubform_HALVION.h"
#include "synth/panels/DelaySyncSubform_HALVION.h"
#include "synth/panels/EnvelopeADSRDisplayControl_HALVION.h"
#include "synth/panels/EnvelopeSubform_HALVION.h"
#include "synth/panels/FXSubform_HALVION.h"
#include "synth/panels/FeedbackSubform_HALVION.h"
#include "synth/panels/FiltermodulSubform_HALVION.h"
#include "synth/panels/FiltersSubform_HALVION.h"
#include "synth/panels/FlowSubform_HALVION.h"
#include "synth/panels/GlobalSubform_HALVION.h"
#include "synth/panels/InsertSubform_HALVION.h"
#include "synth/panels/KTRSubform_HALVION.h"
#include "synth/panels/LFOShapeSubform_HALVION.h"
#include "synth/panels/LFOSubform_HALVION.h"
#include "synth/panels/MacroSubforms_HALVION.h"
#include "synth/panels/MasterSubform_HALVION.h"
#include "synth/panels/Mix2F1Subform_HALVION.h"
#include "synth/panels/ModulationOnlySubform_HALVION.h"
#include "synth/panels/ModulationSubform_HALVION.h"
#include "synth/panels/ModulatorIOSubform_HALVION.h"
#include "synth/panels/MotionSpeedSyncSubform_HALVION.h"
#include "synth/panels/MotionSwitchSubform_HALVION.h"
#include "synth/panels/NoiseSubform_HALVION.h"
#include "synth/panels/OscPitchSubform_HALVION.h"
#include "synth/panels/PanelRegistry_HALVION.h"
#include "synth/panels/PerformerSubform_HALVION.h"
#include "synth/panels/PiecewiseLinearCurveControl_HALVION.h"
#include "synth/panels/PitchSubform_HALVION.h"
#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/SelectModulatorSubform_HALVION.h"
#include "synth/panels/ShapeControls_HALVION.h"
#include "synth/panels/StepEditors_HALVION.h"
#include "synth/panels/StepperSubform_HALVION.h"
#include "synth/panels/VoiceSubform_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"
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
    // A slot of oscillator 1's pitch with an envelope and a macro, each in its colour.
    FixedEditorViews views;
    if constexpr (std::is_base_of_v<SaturnBaseSubform, Panel>) {
        ModulationSlotState slot;
        slot.subSlotCount = 2;
        slot.parameterId = idNumber(ParameterId::osc1Pitch);
        slot.subSlots[0] = {1, 0.3f, false, 0, 0xFF00A1FF};
        slot.subSlots[1] = {15, -0.2f, false, 0, 0xFFFFD526};
        slot.baseValue = 0.5f;
        const ModulationSlotKey key = ModulationSlotKey::of(ParameterId::osc1Pitch);
        views.modulationSlots.push_back({key, slot});
        panel.showViewsOf(&views);
        panel.attachSaturn(key);
    }
    // The key-tracking page in its filter view with two curves of 16 points each, their handles placed
    // and the play line shown.
    if constexpr (std::is_same_v<Panel, KTRSubform>) {
        // The ends and 14 points between them, the second curve's a little to the right.
        for (int32_t c = 0; c < 2; ++c) {
            KeyCurveState curve;
            curve.pointCount = KeyCurveState::maxPoints;
            for (int32_t i = 0; i < curve.pointCount; ++i) {
                const float x = i == 0 ? 0.0f : i == 15 ? 1.0f : float(i) / 15.0f + (c == 0 ? -0.01f : 0.01f);
                curve.points[i] = {x, c == 0 ? 0.3f + 0.05f * float(i % 3) : 0.1f + 0.02f * float(i)};
            }
            views.keyCurves[size_t(1 + c)] = curve;
        }
        panel.showViewsOf(&views);
        panel.setMode(KTRSubform::filterView);
        if (panel.curve == nullptr) {
            state.SkipWithError("the curve display is missing");
            return;
        }
        panel.curve->setKeyPosition(0.5f);
    }
    // The performer page with a curve and a level in each row of every step, so that every row and
    // connector draws; the stepper page with a value in every step.
    if constexpr (std::is_same_v<Panel, PerformerSubform> || std::is_same_v<Panel, StepperSubform>) {
        static const bool tables = HalvionInstrument::staticInitAudio().get();
        if (!tables || panel.editor == nullptr) {
            state.SkipWithError("the table archive or the step editor is missing");
            return;
        }
        for (int32_t s = 0; s < PerformerStepperFrameBaseSubform::stepCount; ++s) {
            if (auto* e = dynamic_cast<PerformerElementSubform*>(panel.editor->elements[size_t(s)])) {
                for (int32_t r = 0; r < 2; ++r) {
                    if (e->rows[size_t(r)] == nullptr) continue;
                    e->rows[size_t(r)]->setShapeIndex((s + 5 * r) % 16);
                    e->rows[size_t(r)]->setValue(0.3f + 0.04f * float(s));
                }
            } else if (auto* st = dynamic_cast<StepperElementSubform*>(panel.editor->elements[size_t(s)])) {
                if (st->amount != nullptr) st->amount->setValue(float(s) / 15.0f);
            }
        }
    }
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

BENCHMARK(PanelRefreshAndRepaint<WTOscSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<OscPitchSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<PitchSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<NoiseSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<InsertSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<FXSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<DelaySyncSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<FeedbackSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<FiltermodulSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<FiltersSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<Mix2F1Subform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<KTRSourceSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<KTRSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<ModulationSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<ModulationOnlySubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<ModulatorIOSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<SelectModulatorSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<EnvelopeSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<ADShapeSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<MasterSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<BypassSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<AmpSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<FlowSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<VoiceSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<GlobalSubform>)->Unit(benchmark::kMicrosecond);
// Goal for both: under 5 ms.
BENCHMARK(PanelRefreshAndRepaint<PerformerSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<StepperSubform>)->Unit(benchmark::kMicrosecond);

// A painting drag over the performer's upper row crossing from one step into the next: the move, the
// left and entered elements' notices, the entered row's level following the pointer, and the repaint of
// both steps with their connectors (goal: under 1 ms).
void PerformerPaintingCrossing(benchmark::State& state) {
    OV::ZGL::ResourceManager& manager = resources();
    static const bool tables = HalvionInstrument::staticInitAudio().get();
    PerformerShapeSubform frame;
    frame.setResourceManager(&manager);
    if (!tables || !frame.loadFromResource(PerformerShapeSubform::formId)) {
        state.SkipWithError("the form or the table archive did not load");
        return;
    }
    frame.open();
    for (int32_t s = 0; s < PerformerStepperFrameBaseSubform::stepCount; ++s)
        if (auto* e = dynamic_cast<PerformerElementSubform*>(frame.elements[size_t(s)]))
            for (ShapeControl* row : e->rows)
                if (row != nullptr) row->setShapeIndex(s % 16);
    auto* first = dynamic_cast<PerformerElementSubform*>(frame.elements[0]);
    if (first == nullptr || first->rows[0] == nullptr) {
        state.SkipWithError("the step elements are missing");
        return;
    }
    OV::UIA::Picture picture;
    picture.resize(frame.size.width, frame.size.height, false);
    const int32_t y = frame.findControl(frame.elementIds[0])->rect.top + first->rows[0]->rect.top + 10;
    frame.painting = PerformerStepperFrameBaseSubform::paintUpper;
    frame.paintedStep = 0;
    OV::UIA::MouseEventData mouse;
    mouse.y = y;
    int32_t step = 0;
    for (auto _ : state) {
        const int32_t s = 1 + step++ % 15;
        mouse.x = s * PerformerStepperFrameBaseSubform::elementPitch + 15;
        mouse.y = y + (step % 2);
        frame.handleMouseEvent(OV::UIA::EventId::mouseMove, &mouse);
        frame.refresh(refreshSettings);
        OV::GP::Region area;
        area.addRect({mouse.x - 45, 0, mouse.x + 16, frame.size.height});
        frame.paint(picture, area);
        frame.clearDirty();
        benchmark::DoNotOptimize(picture.pixelAt(mouse.x, y));
        if (s == 15) frame.paintedStep = 0;
    }
    frame.painting = PerformerStepperFrameBaseSubform::notPainting;
    frame.close();
}
BENCHMARK(PerformerPaintingCrossing)->Unit(benchmark::kMicrosecond);
// The LFO page, its curve panel, the modulators' tab row, the rate and sync block and the macro panels.
BENCHMARK(PanelRefreshAndRepaint<LFOSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<LFOShapeSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<MotionSwitchSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<MotionSpeedSyncSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<MacroControlSubform>)->Unit(benchmark::kMicrosecond);
BENCHMARK(PanelRefreshAndRepaint<MacroControlWideSubform>)->Unit(benchmark::kMicrosecond);

// The envelope graph after one step of a drag on its attack: the new time laid out, the generators
// sized, the curves drawn over the graph's rectangle (goal: under 1 ms), the sustain loop morphing
// between two shapes of the table archive.
void EnvelopeDisplayRepaintAfterDrag(benchmark::State& state) {
    OV::ZGL::ResourceManager& manager = resources();
    EnvelopeSubform panel;
    panel.setResourceManager(&manager);
    if (!panel.loadFromResource(EnvelopeSubform::formId) || (panel.open(), panel.display == nullptr)) {
        state.SkipWithError("the form did not load");
        return;
    }
    EnvelopeADSRDisplayControl& display = *panel.display;
    using D = EnvelopeADSRDisplayControl;
    const float times[D::stageCount] = {0.0f, 0.2f, 0.5f, 0.4f, 0.3f};
    const float levels[D::stageCount] = {0.0f, 1.0f, 0.6f, 0.4f, 0.0f};
    for (int32_t k = 0; k < D::stageCount; ++k) {
        display.setStageTime(k, times[k]);
        if (k > 0) display.setStageLevel(k, levels[k]);
    }
    static const bool tables = HalvionInstrument::staticInitAudio().get();
    if (!tables || envelopeShapeCount() < 2) {
        state.SkipWithError("the table archive did not load");
        return;
    }
    display.setMorphShapes(0, 1);
    display.setLoopMorph(0.4f);
    display.update();
    OV::UIA::Picture picture;
    picture.resize(panel.size.width, panel.size.height, false);
    OV::GP::Region area;
    area.addRect(display.rect);
    int32_t step = 0;
    for (auto _ : state) {
        display.setStageTime(D::attack, 0.2f + 0.01f * static_cast<float>(step++ % 16));
        display.update();
        panel.paint(picture, area);
        panel.clearDirty();
        benchmark::DoNotOptimize(picture.pixelAt(display.rect.left, display.rect.top));
    }
    panel.close();
}
BENCHMARK(EnvelopeDisplayRepaintAfterDrag)->Unit(benchmark::kMicrosecond);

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
