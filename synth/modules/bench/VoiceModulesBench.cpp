// Cost of the voice modules' audio-side work at 64 voices: the oscillators' control tick (a
// wavetable switch with the phases moved into the kind's range, voice starts, the drift step and the
// restart of the started lanes, on a lane store of their own), filter type switches with voice starts
// and moves, and the modulation oscillator re-routing its destinations. Each benchmark counts the
// allocations inside its timed loop and fails when there is one.
#include "testing/AllocationCounter.h"

#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/FilterPack_DSP.h"
#include "synth/modules/ModulationOscillator_DSP.h"
#include "synth/modules/WavetableOSC_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace OV::HALVION;

// The oscillators' lanes of 16 groups, kept group by group as the engine's voice chain keeps them.
struct LaneGroup {
    OscillatorLanes oscillators[3];
    ModulationOscillatorLanes modulation;
};

struct VoiceModules {
    VoiceModules() {
        engine.voiceCount.store(64);
        engine.voiceGroupCount = 16;
        engine.oscillators = oscillators.get();
        engine.filterPack = filters.get();
        engine.modulationOscillator = &modulation;
        for (int32_t i = 0; i < WavetableOSC::oscillatorCount; ++i)
            oscillators->attachLanes(
                i, LaneView<OscillatorLanes>(&lanes[0].oscillators[i], sizeof(LaneGroup), 16));
        modulation.attachLanes(
            LaneView<ModulationOscillatorLanes>(&lanes[0].modulation, sizeof(LaneGroup), 16));
        oscillators->attach(&engine);
        filters->attach(&engine);
        modulation.init(&engine);
        filters->sampleRate = 24000.0f;
        filters->setSampleRate();
        oscillators->driftPeriod = 0;
    }

    std::unique_ptr<LaneGroup[]> laneStore = std::make_unique<LaneGroup[]>(16);
    LaneGroup* lanes = laneStore.get();
    OV::HALVION::TEST::FakeInstrument instrument;
    EngineContext engine{&instrument};
    std::unique_ptr<WavetableOSC> oscillators = std::make_unique<WavetableOSC>(engine.randomSeeds);
    std::unique_ptr<FilterPack> filters = std::make_unique<FilterPack>();
    ModulationOscillator modulation{engine.randomSeeds};
};

void finish(benchmark::State& state, long before, const char* what) {
    const long allocations = AllocationCounter::count() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError(what);
}

void BM_OscillatorControlTick(benchmark::State& state) {
    VoiceModules m;
    int32_t n = 0;
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        // Alternating between a special kind and a wavetable converts every active group's phases.
        m.oscillators->setWavetable(n % 3, (n & 1) ? 86 : 2, false, true);
        for (int32_t k = 0; k < 8; ++k)
            m.oscillators->startVoice((n * 8 + k) % 64, false);
        m.oscillators->controlUpdate();
        m.oscillators->setPhaseRange(n % 3, (n & 1) != 0);
        m.oscillators->refreshDrift();
        m.oscillators->prepareStartedLanes();
        ++n;
    }
    finish(state, before, "the oscillators' control tick allocated");
}

void BM_FilterTypeSwitch(benchmark::State& state) {
    VoiceModules m;
    int32_t n = 0;
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        // Comb and Acid in turn: every switch into the comb clears the lines of the lanes in use.
        m.filters->setType(n & 1, (n & 2) ? 10 : 12, false);
        m.filters->resetLane(n % 64);
        m.filters->copyVoice((n + 5) % 64, n % 64);
        ++n;
    }
    finish(state, before, "a filter type switch allocated");
}

void BM_ModulationRouting(benchmark::State& state) {
    VoiceModules m;
    int32_t n = 0;
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        m.modulation.setRingModSource(n % 3);
        m.modulation.setPositionSource((n + 1) % 3);
        m.modulation.setFilterFmTarget(n & 1);
        m.modulation.setOffRequest((n % 8) == 7);
        benchmark::DoNotOptimize(m.modulation.controlUpdate());
        m.modulation.routeLanes();
        ++n;
    }
    finish(state, before, "re-routing the modulation oscillator allocated");
}

BENCHMARK(BM_OscillatorControlTick);
BENCHMARK(BM_FilterTypeSwitch);
BENCHMARK(BM_ModulationRouting);

} // namespace
