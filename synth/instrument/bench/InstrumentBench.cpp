// The instrument's share of the audio thread. "ProcessBlock" runs process (the channel walk, the
// analytics frame count, the render and the channels given back) and "RenderBlock" the engine's
// render alone on the same buffers, four voices held. "ProcessWithoutRender" is process of a block of
// no frames: everything process adds to the render (goal: under 1 us). "ApplyPendingValues" hands all
// 202 values of a loaded sound to the engine (goal: under 30 us). "CaptureLearnedController" is the block
// whose control change completes a MIDI learn: the controller bound and the parameter moved. Each fails
// when operator new ran inside the measured calls.
#include "testing/AllocationCounter.h"

#include "abFramework/InterfaceBase_AB.h"
#include "abFramework/MidiEvent_AB.h"
#include "framework/AsyncEventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "gp/FileType_GP.h"
#include "gp/Registry_GP.h"
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/ParameterValueBlock_HALVION.h"
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/instrument/MidiControllerMap_HALVION.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "synth/modules/StaticTables_DSP.h"

#include "soundlib/Init_SND.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace OV::HALVION;

constexpr uint32_t blockFrames = 512;

class QuietBridge : public OV::UIA::AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t) override {}
    void stop() override {}
    void* captureThreadDpiContext() override { return nullptr; }
};

class BenchHost : public OV::AB::InterfaceBase {
public:
    BenchHost() : InterfaceBase(2, 2) {}
};

// One instrument for the whole program, playing four held notes, with its settings and folders in a
// temporary folder.
struct Rig {
    Rig() {
        folder =
            std::filesystem::temp_directory_path() / ("ov_instrument_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ::setenv("OV_REGISTRY_USER", (folder / "user.db").c_str(), 1);
        ::setenv("OV_REGISTRY_MACHINE", (folder / "machine.db").c_str(), 1);
        ::setenv("OV_FOLDER_DOCUMENTS", (folder / "documents").c_str(), 1);
        ::setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "appdata").c_str(), 1);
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
        auto block = std::make_unique<OV::AB::AudioBlock>();
        block->allocateChannels(2, blockFrames);
        instrument->outputBlocks.add(std::move(block));
        instrument->outputBlocks.setFrameCounts(blockFrames);
        for (uint8_t note : {48, 55, 60, 64})
            instrument->engineOutsideHost().deliverEvent(OV::AB::MidiEvent::midiMessage(0x90, note, 100));
        for (int i = 0; i < 20; ++i)
            instrument->process();
    }
    ~Rig() {
        instrument->exit();
        instrument.reset();
        timers.reset();
        OV::UIA::destroyAsyncEventWindow();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::filesystem::path folder;
    BenchHost host;
    std::unique_ptr<OV::UIA::EventTimerManager> timers;
    std::unique_ptr<HalvionInstrument> instrument;
    bool ready = false;
};

Rig& rig() {
    static Rig r;
    return r;
}

template <class F> void measure(benchmark::State& state, F&& step) {
    if (!rig().ready) {
        state.SkipWithError("the instrument did not start");
        return;
    }
    const long before = AllocationCounter::threadCount();
    for (auto _ : state) {
        step();
        benchmark::ClobberMemory();
    }
    if (AllocationCounter::threadCount() != before) state.SkipWithError("allocated on the audio path");
}

void ProcessBlock(benchmark::State& state) {
    measure(state, [] { rig().instrument->process(); });
}

void RenderBlock(benchmark::State& state) {
    OV::AB::AudioBlock& block = rig().instrument->outputBlocks.block(0);
    measure(state, [&] {
        rig().instrument->engineOutsideHost().render(block.channel(0), block.channel(1), blockFrames);
    });
}

void ProcessWithoutRender(benchmark::State& state) {
    HalvionInstrument& instrument = *rig().instrument;
    instrument.outputBlocks.setCurrentFrames(0);
    measure(state, [&] { instrument.process(); });
    instrument.outputBlocks.setCurrentFrames(blockFrames);
}

void ApplyPendingValues(benchmark::State& state) {
    HalvionInstrument& instrument = *rig().instrument;
    for (int32_t id = 0; id < HalvionInstrument::parameterTotal; ++id)
        HalvionInstrumentTestProbe::values(instrument).pendingValues[id] =
            HalvionInstrumentTestProbe::values(instrument).values[id];
    measure(state, [&] {
        HalvionInstrumentTestProbe::values(instrument).pendingFlag.store(1, std::memory_order_release);
        benchmark::DoNotOptimize(instrument.applyPendingValues());
    });
}

void CaptureLearnedController(benchmark::State& state) {
    if (!rig().ready) {
        state.SkipWithError("the instrument did not start");
        return;
    }
    HalvionInstrument& instrument = *rig().instrument;
    constexpr int32_t learned = 10;
    constexpr uint8_t controller = 20;
    long allocations = 0;
    uint8_t value = 0;
    for (auto _ : state) {
        // The editor's part, on the main thread, is not measured.
        state.PauseTiming();
        instrument.handleLearnCommand(0, learned);
        state.ResumeTiming();
        const long before = AllocationCounter::threadCount();
        instrument.engineOutsideHost().deliverEvent(OV::AB::MidiEvent::midiMessage(0xB0, controller, value));
        instrument.process();
        allocations += AllocationCounter::threadCount() - before;
        value = static_cast<uint8_t>((value + 1) & 0x7F);
    }
    if (instrument.midiControllerMap()->parameterFor(controller) != learned)
        state.SkipWithError("the control change learned nothing");
    else if (allocations != 0)
        state.SkipWithError("allocated on the audio path");
    instrument.handleLearnCommand(2, learned);
}

BENCHMARK(ProcessBlock);
BENCHMARK(RenderBlock);
BENCHMARK(ProcessWithoutRender);
BENCHMARK(ApplyPendingValues);
BENCHMARK(CaptureLearnedController);

} // namespace
