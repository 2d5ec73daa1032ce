// Cost of one control tick's Saturn evaluation at 64 voices: every slot evaluated for all 16 lane
// groups. "EngineList" runs the engine's own slots; "FullEngine" adds stand-ins for the slots of the
// oscillators, filters, inserts, effects, equalizer, vibrato, envelopes and motions with their
// sub-slot counts, 105 slots in all; "WithEdits" also edits one slot per tick, so that one change
// word is taken and one kernel chosen again.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

namespace {

using namespace OV::HALVION;

struct FullEngine {
    FullEngine() {
        engine.sampleRate = 44100.0f;
        engine.blockSize = 16;
        engine.init();
        for (int32_t n = 0; n < Source::count; ++n) {
            if (!engine.sources[n]) engine.sources[n] = new SaturnModulator();
            for (int32_t v = 0; v < 64; ++v)
                engine.sources[n]->output[v] = static_cast<float>((n * 64 + v) % 97) / 97.0f;
        }
        engine.setMaxVoices(64);
        engine.setVoiceCount(64, false);

        // Typical routing: most slots carry one or two sources, some use a scaler.
        int32_t i = 0;
        for (Saturn* slot : engine.saturnSlots())
            route(*slot, i++);

        // Stand-ins for the slots the modules own, with the modules' sub-slot counts.
        const struct {
            int32_t count;
            int32_t subSlots;
        } modules[] = {
            {3, 2},  // oscillator pitch
            {6, 3},  // oscillator position and second parameter
            {2, 1},  // vibrato rate and depth
            {4, 2},  // master equalizer
            {8, 2},  // master effects
            {4, 2},  // inserts
            {4, 3},  // filter cutoff and bandwidth
            {2, 2},  // filter resonance
            {36, 1}, // envelopes
            {16, 1}, // LFO, stepper and performer slots
        };
        for (const auto& m : modules) {
            for (int32_t k = 0; k < m.count; ++k) {
                moduleSlots.emplace_back(std::make_unique<Saturn>());
                Saturn& slot = *moduleSlots.back();
                slot.setup(&engine, 60 + i, m.subSlots);
                route(slot, i++);
                all.push_back(&slot);
            }
        }
        for (Saturn* slot : engine.saturnSlots())
            all.push_back(slot);
    }

    static void route(Saturn& slot, int32_t i) {
        slot.setBaseValue(0.5f);
        slot.setSlotSource(0, i % 13);
        slot.setSlotAmount(0, 0.3f);
        if (slot.slotCount.load() >= 2 && i % 2 == 0) {
            slot.setSlotSource(1, 13 + i % 8);
            slot.setSlotAmount(1, -0.2f);
        }
        if (slot.slotCount.load() == 3 && i % 3 == 0) {
            slot.setSlotSource(2, 21);
            slot.setSlotMode(0, 1);
            slot.setSlotMode(2, 1);
        }
        (void)slot.evaluate(0);
    }

    TEST::FakeInstrument instrument;
    HalvionAudio engine{&instrument};
    std::deque<std::unique_ptr<Saturn>> moduleSlots;
    std::vector<Saturn*> all;
};

void evaluateTick(const std::vector<Saturn*>& slots, int32_t groups) {
    for (Saturn* slot : slots) {
        for (int32_t g = 0; g < groups; ++g)
            benchmark::DoNotOptimize(slot->evaluate(g));
    }
}

void BM_SaturnEvaluateEngineList(benchmark::State& state) {
    FullEngine full;
    for (auto _ : state)
        evaluateTick(full.engine.saturnSlots(), full.engine.voiceGroupCount);
    state.counters["slots"] = static_cast<double>(full.engine.saturnSlots().size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(full.engine.saturnSlots().size()) * 16);
}
BENCHMARK(BM_SaturnEvaluateEngineList);

void BM_SaturnEvaluateFullEngine(benchmark::State& state) {
    FullEngine full;
    for (auto _ : state)
        evaluateTick(full.all, full.engine.voiceGroupCount);
    state.counters["slots"] = static_cast<double>(full.all.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(full.all.size()) * 16);
}
BENCHMARK(BM_SaturnEvaluateFullEngine);

void BM_SaturnEvaluateFullEngineWithEdits(benchmark::State& state) {
    FullEngine full;
    size_t next = 0;
    bool mute = false;
    for (auto _ : state) {
        full.all[next]->setSlotMute(0, mute);
        next = (next + 1) % full.all.size();
        mute = next == 0 ? !mute : mute;
        evaluateTick(full.all, full.engine.voiceGroupCount);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(full.all.size()) * 16);
}
BENCHMARK(BM_SaturnEvaluateFullEngineWithEdits);

} // namespace
