// Cost of the control tick of the sections: the seven section smoothers at 64 voices (targets,
// steps and the eight ramp steps of a 16-sample tick), and the master section (two effects mapping
// and ramping their parameters, the equalizer). The "allocations" counter counts every allocation
// made inside the timed loops and must stay 0: these run on the audio thread.
#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/SaturnSmoother_DSP.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/modules/SingleInsert_DSP.h"
#include "synth/modules/SingleMasterEQ_DSP.h"
#include "synth/modules/SingleMasterEffect_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"
#include "testing/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <new>

namespace {

using namespace OV::HALVION;

// An engine context with every source present and moving, 64 voices, and slots that carry sources.
struct Sections {
    // Fills every source with its own fixed pattern before any slot refers to one. The value is (n
    // * 64 + v) % 89 over 89, so it stays in [0, 1) and differs between neighbouring voices:
    // source 2, voice 10 gives 138 % 89 = 49, about 0.55.
    Sections() {
        for (int32_t n = 0; n < Source::count; ++n) {
            modulators.emplace_back(std::make_unique<SaturnModulator>());
            // The engine gets a plain pointer; the deque of unique_ptr keeps the ownership and the
            // address stays put as more modulators are added.
            engine.sources[n] = modulators.back().get();
            for (int32_t v = 0; v < 64; ++v)
                engine.sources[n]->output[v] = static_cast<float>((n * 64 + v) % 89) / 89.0f;
        }
        engine.voiceCount.store(64);
        engine.masterRate = 44100.0f;
        // Pi over the master rate, so it must change together with the 44100 above; the filter
        // rate below is three times that rate.
        engine.masterFrequencyFactor = 3.14159265f / 44100.0f;
        engine.filterRate = 132300.0f;
        engine.tempo = 120.0f;
    }

    // Makes a slot owned by this struct and hands out a plain pointer, valid as long as the struct
    // lives. Each slot has one source from 0 to 12, and those with an even number a second one
    // with a negative amount. For i = 14 the sources are 14 % 13 = 1 and 13 + 14 % 8 = 19.
    Saturn* routedSlot(int32_t i) {
        slots.emplace_back(std::make_unique<Saturn>());
        Saturn& s = *slots.back();
        s.setup(&engine, 60 + i, 2);
        s.setBaseValue(0.5f);
        s.setSlotSource(0, i % 13);
        s.setSlotAmount(0, 0.3f);
        if (i % 2 == 0) {
            s.setSlotSource(1, 13 + i % 8);
            s.setSlotAmount(1, -0.2f);
        }
        return &s;
    }
    // Replaces each slot pointer of the smoother with a freshly routed slot. The counter is taken
    // by reference, so numbering runs on from one smoother to the next and no two slots are set up
    // with the same number.
    template <class S> void wire(S& smoother, int32_t& i) {
        for (Saturn*& slot : smoother.slots)
            slot = routedSlot(i++);
        smoother.setVoiceCount(64);
        // One eighth, matching the eight stepRamp() calls the benchmark makes per tick: 8 * 0.125
        // = 1.
        smoother.setTiming(1, OV::DSP::Float4(0.125f));
    }

    TEST::FakeInstrument instrument;
    EngineContext engine{&instrument};
    std::deque<std::unique_ptr<SaturnModulator>> modulators;
    // Declared after the engine, so the slots are destroyed first, while the engine they were set
    // up with still exists.
    std::deque<std::unique_ptr<Saturn>> slots;
};

void BM_SectionSmoothersTick64Voices(benchmark::State& state) {
    Sections sections;
    AmpSaturnSmoother amp;
    NoiseXFadesSaturnSmoother noise;
    OscSaturnSmoother osc;
    ModSaturnSmoother mod;
    FilterSaturnSmoother filter;
    InsertSaturnSmoother insert;
    MasterSectionSaturnSmoother master;
    int32_t i = 0;
    sections.wire(amp, i);
    sections.wire(noise, i);
    sections.wire(osc, i);
    sections.wire(mod, i);
    sections.wire(filter, i);
    sections.wire(insert, i);
    sections.wire(master, i);
    const SaturnModulator* vibrato = sections.engine.sources[Source::random];
    // wire() only fills the slots, so these extra source pointers are set by hand before the first
    // tick.
    osc.vibrato = mod.vibrato = filter.vibrato = insert.vibrato = vibrato;
    master.unisonPan = sections.engine.sources[Source::velocity];
    master.setBypassGain(0.8f);

    // Taken after all the wiring, so the allocations of the setup stay out of the count.
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        // Targets come before steps for each smoother, and all seven are prepared before the first
        // ramp step. The source outputs stay constant during this loop.
        osc.updateTargets();
        osc.computeSteps();
        amp.updateTargets();
        amp.computeSteps();
        noise.updateTargets();
        noise.computeSteps();
        mod.updateTargets();
        mod.computeSteps();
        filter.updateTargets(0, 10);
        filter.computeSteps();
        insert.updateTargets();
        insert.computeSteps();
        master.updateTargets();
        master.computeSteps();
        for (int32_t step = 0; step < 8; ++step) {
            amp.stepRamp();
            noise.stepRamp();
            filter.stepRamp();
            osc.stepRamp();
            mod.stepRamp();
            insert.stepRamp();
            master.stepRamp();
        }
        // Reading a ramped value keeps the compiler from dropping the work. Index 15 is the last
        // of the 16 groups of four that 64 voices need.
        benchmark::DoNotOptimize(master.voices[15][2].current[3]);
    }
    // A total over the whole run, not a figure per iteration. The right side is evaluated before
    // the counter's map entry is created, so that entry is not counted.
    state.counters["allocations"] = static_cast<double>(AllocationCounter::count() - before);
}
BENCHMARK(BM_SectionSmoothersTick64Voices);

void BM_MasterSectionTick(benchmark::State& state) {
    Sections sections;
    SingleMasterEffect effects[2];
    SingleMasterEQ eq;
    for (int32_t n = 0; n < 2; ++n) {
        effects[n].attach(&sections.engine, n);
        effects[n].bindSlots();
        effects[n].sampleRate = 22050.0f;
        effects[n].blockSize = 64;
        effects[n].setSampleRate();
        for (int32_t k = 0; k < 4; ++k) {
            effects[n].slots[k].setBaseValue(0.3f + 0.1f * static_cast<float>(k));
            // Sources 4 to 7, the same four that the timed loop moves; changing one range without
            // the other would leave slots with a constant input.
            effects[n].slots[k].setSlotSource(0, 4 + k);
            effects[n].slots[k].setSlotAmount(0, 0.2f);
        }
    }
    effects[0].setType(0, false);  // reverb
    effects[1].setType(12, false); // synced delay
    eq.attach(&sections.engine);
    eq.sampleRate = 22050.0f;
    eq.blockSize = 64;
    eq.setSampleRate();
    eq.setOn(true);

    // The sources move a little every tick, so the ramps keep working.
    float phase = 0.0f;
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        // The test looks at the old value, so phase may pass 1 by up to one step before it returns
        // to 0, about every hundred ticks.
        phase = phase > 1.0f ? 0.0f : phase + 0.01f;
        for (int32_t n = 4; n < 8; ++n)
            sections.engine.sources[n]->output[0] = phase;
        effects[0].controlUpdate();
        effects[1].controlUpdate();
        eq.controlUpdate(false);
        for (int32_t step = 0; step < 8; ++step) {
            effects[0].stepRamps();
            effects[1].stepRamps();
            eq.stepRamp();
        }
        benchmark::DoNotOptimize(effects[0].state.ramps.vectors[1].current[0]);
    }
    state.counters["allocations"] = static_cast<double>(AllocationCounter::count() - before);
}
BENCHMARK(BM_MasterSectionTick);

void BM_InsertVoiceStartAndMove(benchmark::State& state) {
    Sections sections;
    SingleInsert insert;
    // The insert's lanes as the voice chain would hold them (here one record after the other, no delay
    // lines: the kind measured needs none).
    std::unique_ptr<InsertLanes[]> lanes(new InsertLanes[16]);
    // 16 records of four lanes cover the 64 voices. The stride is the size of one record, as they
    // lie back to back.
    insert.attachLanes(LaneView<InsertLanes>(lanes.get(), sizeof(InsertLanes), 16));
    insert.attach(&sections.engine);
    insert.bindSlots(0);
    insert.sampleRate = 22050.0f;
    insert.blockSize = 64;
    insert.setSampleRate();
    insert.setType(4, false);
    int32_t lane = 0;
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        insert.resetLane(lane);
        insert.setVoiceKey(lane, 0.5f);
        // The two numbers add up to 63, which is odd, so a lane is never paired with itself: 0
        // goes with 63, 31 with 32.
        insert.copyVoice(lane, 63 - lane);
        lane = (lane + 1) % 64;
        // The lane has already moved on here, so this reads the next one: lane 6 is record 1,
        // position 2.
        benchmark::DoNotOptimize(lanes[lane / 4].amount.lane(lane % 4));
    }
    state.counters["allocations"] = static_cast<double>(AllocationCounter::count() - before);
}
BENCHMARK(BM_InsertVoiceStartAndMove);

} // namespace
