// The editor's timer tick: "TickWithHeaderRefresh" raises the refresh bits of a tick that changes the
// header (the sound's name, the settings, the voices and the page), runs the form manager's tick and paints
// what it made dirty into the frame's picture (goal: under 1 ms a tick). "MeterTick" is the tick of the
// meters and displays alone (bit 0x1) over the whole shown editor, which must touch no value control
// (goal: under 50 us); "MasterMeterTick" is that tick on the browser page, where the macro-and-master
// row's master meters are what it moves (goal: under 20 us). "FullRefreshAndRepaint" refreshes every bit
// and repaints the whole main form into the frame's picture, as a sound change does (goal: under 5 ms a
// panel; the main form holds them all).
// "RandomizeAllSections" is the global page's "Randomize" with every option on: the four sections
// randomised and the host told of every parameter (goal: under 2 ms).
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "abFramework/InterfaceBase_AB.h"
#include "app/forms/HalvionFormManager_HALVION.h"
#include "framework/AsyncEventTarget_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "gp/FileType_GP.h"
#include "gp/Region_GP.h"
#include "gp/Registry_GP.h"
#include "soundlib/Init_SND.h"
#include "synth/modules/Random_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/CenterSubform_HALVION.h"
#include "synth/panels/GlobalSubform_HALVION.h"
#include "synth/panels/MasterSubform_HALVION.h"
#include "synth/panels/StackSubform_HALVION.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"
#include "zgl/tests/FormTestSupport.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace OV::HALVION;

class QuietBridge : public OV::UIA::AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t) override {}
    void stop() override {}
    void* captureThreadDpiContext() override { return nullptr; }
};

class BenchHost : public OV::AB::InterfaceBase {
public:
    BenchHost() : InterfaceBase(0, 2) {}
};

// One instrument and its editor's forms for the whole program, settings and folders in a temporary folder.
struct Rig {
    Rig() {
        folder = std::filesystem::temp_directory_path() / ("ov_forms_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ::setenv("OV_REGISTRY_USER", (folder / "user.db").c_str(), 1);
        ::setenv("OV_REGISTRY_MACHINE", (folder / "machine.db").c_str(), 1);
        ::setenv("OV_FOLDER_DOCUMENTS", (folder / "documents").c_str(), 1);
        ::setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "appdata").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "app_forms_bench";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QGuiApplication>(argc, argv);
        OV::GP::Registry::init("Halvion");
        OV::GP::initFileTypeNames();
        OV::SND::Init_SND();
        OV::UIA::createAsyncEventWindow(true);
        timers = std::make_unique<OV::UIA::EventTimerManager>(std::make_unique<QuietBridge>(),
                                                              [] { return int64_t{0}; });
        ready = HalvionInstrument::staticInitAudio().get();
        buildWavetableOrder();
        instrument = std::make_unique<HalvionInstrument>(&host);
        ready = ready && instrument->init();
        ready = ready && OV::ZGL::registerAllResourceSets() &&
                (OV::ZGL::controlTypesRegistered() || OV::ZGL::registerControlTypes());
        registerEditorForms();
        ready = ready && resources.open(1, 1) && resources.loadTables(6000, 6000) &&
                resources.loadTables(20000, 20000);
        manager = std::make_unique<HalvionFormManager>();
        frame = std::make_unique<OV::ZGL::TESTS::TestFrame>(manager.get());
        frame->resourceManager = &resources;
        manager->setInstrument(instrument.get());
        manager->initForms();
        const OV::ZGL::Size size = manager->getShownFormsSize();
        picture.resize(size.width, size.height, true);
        instrument->setText("doc_name", "A sound with a name too long for the preset button to show whole");
    }
    ~Rig() {
        frame.reset();
        manager.reset();
        resources.close();
        instrument->exit();
        instrument.reset();
        timers.reset();
        OV::UIA::destroyAsyncEventWindow();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    std::unique_ptr<QGuiApplication> application;
    BenchHost host;
    std::unique_ptr<OV::UIA::EventTimerManager> timers;
    std::unique_ptr<HalvionInstrument> instrument;
    OV::ZGL::ResourceManager resources;
    std::unique_ptr<HalvionFormManager> manager;
    std::unique_ptr<OV::ZGL::TESTS::TestFrame> frame;
    OV::UIA::Picture picture;
    bool ready = false;
};

Rig& readyRig(benchmark::State& state);

void TickWithHeaderRefresh(benchmark::State& state) {
    Rig& rig = readyRig(state);
    if (!rig.ready) return;
    OV::UIA::EventData tick;
    float load = 10.0f;
    for (auto _ : state) {
        // A new load figure, the name, the settings, the voice count and the page: every header control.
        rig.host.processingLoad = load = load > 90.0f ? 10.0f : load + 5.0f;
        rig.instrument->markForRefresh(refreshSound | refreshProgram | refreshSettings | refreshVoices |
                                           refreshModulationPage,
                                       originUserInterface);
        rig.manager->onTimerTick(&tick);
        OV::GP::Region dirty;
        rig.manager->collectDirtyRegion(dirty);
        rig.manager->paint(rig.picture, dirty,
                           OV::ZGL::FormManager::paintForms | OV::ZGL::FormManager::paintOverlay);
        rig.manager->header.invalidateAll();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TickWithHeaderRefresh)->Unit(benchmark::kMicrosecond);

Rig& readyRig(benchmark::State& state) {
    static Rig rig;
    if (!rig.ready) state.SkipWithError("the instrument or the forms did not start");
    return rig;
}

void MeterTick(benchmark::State& state) {
    Rig& rig = readyRig(state);
    if (!rig.ready) return;
    OV::UIA::EventData tick;
    for (auto _ : state) {
        rig.instrument->markForRefresh(refreshTick, originUserInterface);
        rig.manager->onTimerTick(&tick);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MeterTick)->Unit(benchmark::kMicrosecond);

void MasterMeterTick(benchmark::State& state) {
    Rig& rig = readyRig(state);
    if (!rig.ready) return;
    const int32_t page = rig.instrument->editorPage();
    HalvionInstrumentTestProbe::editorPage(*rig.instrument) = 1;
    rig.manager->updateVisibleForms();
    if (!rig.manager->macroPlusMaster.shown) {
        state.SkipWithError("the browser page shows no macro-and-master row");
        return;
    }
    // A held chord, rendered between ticks (outside the timing) as much as plays between two of the
    // editor's ticks: the engine publishes a new peak whenever its hold time has passed. The rendering
    // makes the iterations slow, so their count is fixed.
    constexpr int blocksPerTick = 7;
    HalvionInstrument& instrument = *rig.instrument;
    if (instrument.outputBlocks.size() == 0) {
        auto block = std::make_unique<OV::AB::AudioBlock>();
        if (!block->allocateChannels(2, 256)) {
            state.SkipWithError("no output block");
            return;
        }
        instrument.outputBlocks.add(std::move(block));
        instrument.outputBlocks.setFrameCounts(256);
    }
    instrument.setSampleRate(44100.0f);
    for (uint8_t key : {48, 55, 64})
        instrument.engineOutsideHost().deliverEvent(OV::AB::MidiEvent::midiMessage(0x90, key, 100));
    auto* master = dynamic_cast<MasterSubform*>(rig.manager->macroPlusMaster.master);
    if (master == nullptr || master->meters[0] == nullptr) {
        state.SkipWithError("the row has no master meters");
        return;
    }
    OV::UIA::EventData tick;
    for (auto _ : state) {
        state.PauseTiming();
        for (int block = 0; block < blocksPerTick; ++block)
            instrument.process();
        state.ResumeTiming();
        instrument.markForRefresh(refreshTick, originUserInterface);
        rig.manager->onTimerTick(&tick);
        benchmark::ClobberMemory();
    }
    for (uint8_t key : {48, 55, 64})
        instrument.engineOutsideHost().deliverEvent(OV::AB::MidiEvent::midiMessage(0x80, key, 0));
    instrument.process();
    HalvionInstrumentTestProbe::editorPage(*rig.instrument) = page;
    rig.manager->updateVisibleForms();
}
BENCHMARK(MasterMeterTick)->Iterations(5000)->Unit(benchmark::kMicrosecond);

void FullRefreshAndRepaint(benchmark::State& state) {
    Rig& rig = readyRig(state);
    if (!rig.ready) return;
    OV::UIA::EventData tick;
    for (auto _ : state) {
        rig.instrument->markForRefresh(refreshEverything, originUserInterface);
        rig.manager->onTimerTick(&tick);
        rig.manager->mainForm.invalidateAll();
        OV::GP::Region dirty;
        rig.manager->collectDirtyRegion(dirty);
        rig.manager->paint(rig.picture, dirty,
                           OV::ZGL::FormManager::paintForms | OV::ZGL::FormManager::paintOverlay);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(FullRefreshAndRepaint)->Unit(benchmark::kMicrosecond);

void RandomizeAllSections(benchmark::State& state) {
    Rig& rig = readyRig(state);
    if (!rig.ready) return;
    auto* area = dynamic_cast<CenterSubform*>(rig.manager->mainForm.children[HalvionMainForm::centre]);
    if (area == nullptr || area->stack == nullptr) {
        state.SkipWithError("the centre stack is missing");
        return;
    }
    auto& global = static_cast<GlobalSubform&>(area->stack->page(StackSubform::global));
    for (OV::ZGL::SwitchControl* option : {global.parameterOption, global.modDepthOption,
                                           global.connectionsOption, global.typeOption, global.matrixOption})
        if (option != nullptr) option->setValue(1);
    OV::DSP::ProjectRandom::seed(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            global.onControlEvent(GlobalSubform::randomiseAllId, OV::ZGL::ControlEvent::changed, nullptr));
    rig.instrument->resetToInitialSound();
}
BENCHMARK(RandomizeAllSections)->Unit(benchmark::kMicrosecond);

} // namespace
