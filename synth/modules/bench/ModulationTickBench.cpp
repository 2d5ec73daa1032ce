// Cost of one control tick of every modulation source at 64 voices: the four envelopes, the four
// motion slots (two LFOs, a performer and a stepper), the free internal envelope, the vibrato, the
// nine key-tracking sources and the three unison modulators. Each benchmark also counts the
// allocations inside its timed loop and fails when there is one.
#include "testing/AllocationCounter.h"

#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/Glide_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/KTRSaturnModulator_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/MotionShapeSource_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"
#include "synth/modules/UnisonoSaturnModulator_DSP.h"
#include "synth/modules/VibratoModulator_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace OV::HALVION;

// The constructor makes this object the current shape source and the destructor clears that
// pointer, so one instance should live at a time and outlast everything that reads shapes through
// it.
class Shapes : public MotionShapeSource {
public:
    Shapes() {
        // A full sine period spans 511 steps, so a point 511 repeats point 0 up to rounding.
        for (int32_t i = 0; i < shapePoints; ++i)
            sine[i] = static_cast<float>(std::sin(i * 2.0 * M_PI / 511.0));
        MotionShapeSource::setCurrent(this);
    }
    ~Shapes() override { MotionShapeSource::setCurrent(nullptr); }
    int32_t shapeCount(List) const override { return 1; }
    const float* points(List, int32_t index) const override { return index == 0 ? sine : nullptr; }
    const float* vibratoSine() const override { return sine; }
    float sine[shapePoints];
};

// A 64-voice rig wired the way tick() needs it: the constructor places the sources in
// engine.sources, prepares them, sets parameters, starts the voices and then runs ticks to age
// them. The synced argument changes only the slots' sync setting.
struct Modulation {
    explicit Modulation(bool synced) {
        // The counts must agree: 64 voices at four lanes a group make 16 groups.
        engine.voiceCount.store(64);
        engine.voiceGroupCount = 16;
        engine.fullVoiceGroups = 16;
        engine.maxVoices.store(64);
        engine.unisonCount = 4;
        for (int32_t n = 0; n < 4; ++n) {
            envelopes.push_back(std::make_unique<EnvelopeMotion>(&engine, n));
            slots.push_back(std::make_unique<MotionBase>(&engine, n));
            engine.sources[n] = envelopes.back().get();
            engine.sources[4 + n] = slots.back().get();
        }
        for (int32_t n = 0; n < 5; ++n) {
            internal.push_back(std::make_unique<InternalADMotion>(&engine, n));
            engine.sources[8 + n] = internal.back().get();
        }
        for (int32_t n = 0; n < 9; ++n) {
            keyTracking.push_back(std::make_unique<KTRSaturnModulator>(&engine, &glide));
            engine.sources[25 + n] = keyTracking.back().get();
        }
        // Empty entries are skipped; the constructor has filled 0 to 12 and 25 to 33. Rate and
        // block size are set before init() and setSampleRate() run.
        for (auto* s : engine.sources) {
            if (!s) continue;
            s->sampleRate = 48000.0f;
            s->blockSize = 16;
            s->init();
            s->setSampleRate();
        }
        // The vibrato is not placed in engine.sources, so the loop above does not prepare it.
        vibrato.sampleRate = 48000.0f;
        vibrato.blockSize = 16;
        vibrato.init();
        vibrato.setSampleRate();
        vibrato.depthSaturn.setBaseValue(0.5f);
        for (OrSaturn* spread : {&pitchSpread, &positionSpread, &panSpread})
            spread->setup(&engine, 129, 1);
        for (UnisonoSaturnModulator* u : {&unisonPitch, &unisonPosition, &unisonPan})
            u->setOn(true);

        // The slots are all of one type; the listener decides which motion each one runs.
        slots[0]->setListener(&lfoA);
        slots[1]->setListener(&lfoB);
        slots[2]->setListener(&performer);
        slots[3]->setListener(&stepper);
        for (auto& slot : slots) {
            slot->ampSaturn.setBaseValue(1.0f);
            slot->rateSaturn.setBaseValue(0.7f);
            slot->setSync(synced);
            // Every rate is itself modulated by an envelope, as sounds often do.
            slot->rateSaturn.setSlotSource(0, 0);
            slot->rateSaturn.setSlotAmount(0, 0.1f);
        }
        for (int32_t s = 0; s < 16; ++s) {
            stepper.setStepValue(s, static_cast<float>(s) / 16.0f);
            stepper.setStepGlide(s, s % 2 == 0);
            performer.setStepShapeLevel(s, 0, 1.0f);
        }
        envelopes[1]->setLinear(true);
        envelopes[2]->setLoopCount(40);
        envelopes[3]->setLoopCount(0);
        for (int32_t v = 0; v < 64; ++v) {
            for (auto& e : envelopes)
                e->startVoice(v, 40 + v, 100, true);
            for (auto& slot : slots)
                slot->startVoice(v, v);
            for (auto& i : internal)
                i->startVoice(v);
            for (auto& k : keyTracking)
                k->startVoice(v, static_cast<float>(40 + v), 0.0f);
            for (UnisonoSaturnModulator* u : {&unisonPitch, &unisonPosition, &unisonPan})
                u->startVoice(v, v % 4);
        }
        // Spread the voices over the stages.
        for (int32_t t = 0; t < 3000; ++t) {
            tick();
            // 47 is odd, so the 64 releases at t = 0, 47 and so on to 2961 hit each voice once. As
            // 64 is a multiple of 4, voice v is released in envelope v % 4 only: t = 47 releases
            // voice 47 in envelope 3.
            if (t % 47 == 0) envelopes[t % 4]->releaseVoice(t % 64);
        }
    }

    // Envelopes go first because the slots' rates are modulated by one of them, so the slots can
    // use this tick's values.
    void tick() {
        for (auto& e : envelopes)
            e->process();
        for (auto& slot : slots)
            slot->tick();
        // Of the five internal envelopes only the last is advanced here, though all five were
        // started.
        internal[4]->tick();
        vibrato.tick();
        // The unison pitch ticks after this loop, so key tracking works with the output of the
        // previous tick.
        for (auto& k : keyTracking)
            k->tick(unisonPitch.output);
        unisonPitch.tick();
        unisonPosition.tick();
        unisonPan.tick();
    }

    // Members are built in this order and destroyed in reverse: shapes comes first so that it
    // outlives its readers, and engine precedes the members that take its address.
    Shapes shapes;
    OV::HALVION::TEST::FakeInstrument instrument;
    EngineContext engine{&instrument};
    DummyGlide glide{&engine};
    std::vector<std::unique_ptr<EnvelopeMotion>> envelopes;
    std::vector<std::unique_ptr<MotionBase>> slots;
    std::vector<std::unique_ptr<InternalADMotion>> internal;
    std::vector<std::unique_ptr<KTRSaturnModulator>> keyTracking;
    LFOMotion lfoA{&engine};
    LFOMotion lfoB{&engine};
    PerformerMotion performer{&engine};
    StepperMotion stepper{&engine};
    VibratoModulator vibrato{&engine};
    OrSaturn pitchSpread, positionSpread, panSpread;
    UnisonoSaturnModulator unisonPitch{&engine, &pitchSpread};
    UnisonoSaturnModulator unisonPosition{&engine, &positionSpread};
    UnisonoSaturnModulator unisonPan{&engine, &panSpread};
};

void runTicks(benchmark::State& state, bool synced) {
    Modulation modulation(synced);
    // Releases and restarts inside the loop keep the stage machine busy.
    int32_t n = 0;
    // Read after Modulation is built, so the allocations of its set-up do not count.
    const long before = AllocationCounter::count();
    for (auto _ : state) {
        modulation.tick();
        // v takes the old n and the tests below the advanced one: the pass that makes n 8 starts
        // voice 7, the one that makes it 16 releases voice 15, each in all four envelopes.
        const int32_t v = n++ % 64;
        if (n % 16 == 0) {
            for (auto& e : modulation.envelopes)
                e->releaseVoice(v);
        } else if (n % 16 == 8) {
            for (auto& e : modulation.envelopes)
                e->startVoice(v, 60, 100, true);
        }
    }
    // The difference is taken before state.counters is touched, since adding a counter may itself
    // allocate.
    const long allocations = AllocationCounter::count() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("the control tick allocated");
}

void BM_ModulationTickFree(benchmark::State& state) {
    runTicks(state, false);
}
void BM_ModulationTickSynced(benchmark::State& state) {
    runTicks(state, true);
}

BENCHMARK(BM_ModulationTickFree);
BENCHMARK(BM_ModulationTickSynced);

} // namespace
