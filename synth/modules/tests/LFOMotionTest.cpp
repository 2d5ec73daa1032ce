// LFOs: the period in free running at two control rates, in tempo sync (a quarter note at 120 bpm
// repeats every 0.5 s) and under position sync, the crossfade and amount, phase offsets on restart,
// the mono form, the internal envelope it advances, refused settings and the record.
#include "synth/modules/LFOMotion_DSP.h"

#include "ModulationTestSupport.h"
#include "synth/modules/Exp2PitchTable_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/MotionMath_DSP.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;
using TEST::FakeShapes;
using TEST::ReadStream;
using TEST::TestEngine;

// Nonzero, so a lookup that left out the slot number would land on a different source. The motion
// and its internal envelope are registered under this same number, which is how the LFO finds its
// partner.
constexpr int32_t slotIndex = 1;

// Wires one motion, its LFO and an internal envelope to a fake engine. Tests change slots or
// phases on the parts directly and then call motion.tick(), which drives the LFO as its listener
// and fills motion.output, one value per voice. The constructor has already run one tick, so a
// test starts from a prepared state, with four voices, full amount and curve A alone.
class LfoRig {
public:
    LfoRig(float sampleRate = 48000.0f, int32_t blockSize = 32) {
        // The order of the two pushes gives the shape numbers used by setCurveShape: 0 is the
        // ramp, whose point i reads i / 512, and 1 is the constant -0.5. With two shapes loaded, 2
        // is the first invalid number.
        shapes.list(MotionShapeSource::List::lfo).push_back(TEST::rampShape());
        shapes.list(MotionShapeSource::List::lfo).push_back(TEST::constantShape(-0.5f));
        engine.setVoices(4, 8);
        engine.sources[Source::firstMotionSlot + slotIndex] = &motion;
        engine.sources[Source::firstInternalEnvelope + slotIndex] = &internal;
        // The casts give both pointers one type; without them the braced list has no common
        // element type and the loop does not compile.
        for (OV::DSP::OldEffectBase* module : {static_cast<OV::DSP::OldEffectBase*>(&motion),
                                               static_cast<OV::DSP::OldEffectBase*>(&internal)}) {
            // init() and setSampleRate() take no arguments, so the rate and block size have to
            // stand in the fields before they are called.
            module->sampleRate = sampleRate;
            module->blockSize = blockSize;
            module->init();
            module->setSampleRate();
        }
        // Full amount leaves the shape unscaled, so the expected outputs can be read straight off
        // the ramp.
        motion.ampSaturn.setBaseValue(1.0f);
        motion.crossfadeSaturn.setBaseValue(1.0f); // curve A alone
        motion.setListener(&lfo);
        motion.tick();
    }

    double tickTime() const { return static_cast<double>(motion.blockSize) / motion.sampleRate; }
    void setRateHz(double hz) {
        // -108 + 144 x semitones; noteFrequency reads them back.
        const double semitones = 69.0 + 12.0 * std::log2(hz / 440.0);
        motion.rateSaturn.setBaseValue(static_cast<float>((semitones + 108.0) / 144.0));
    }
    // Seconds between two wraps of the ramp on voice v: across its last point the ramp falls back
    // to 0, passing 0.5 downwards once per cycle.
    double measuredPeriod(int32_t v = 0) {
        int32_t wraps = 0;
        int32_t first = 0;
        float previous = motion.output[v];
        for (int32_t t = 1; t < 1000000; ++t) {
            motion.tick();
            if (previous >= 0.5f && motion.output[v] < 0.5f) {
                if (++wraps == 1)
                    first = t;
                else
                    return (t - first) * tickTime();
            }
            previous = motion.output[v];
        }
        return 0.0;
    }

    FakeShapes shapes;
    FakeInstrument instrument;
    // Declaration order matters from here on: the engine takes the instrument's address, and the
    // motion, the envelope and the LFO take the engine's, so each is built after what it points to
    // and destroyed before it.
    TestEngine engine{&instrument};
    MotionBase motion{&engine, slotIndex};
    InternalADMotion internal{&engine, slotIndex};
    LFOMotion lfo{&engine};
};

struct PeriodCase {
    float sampleRate;
    // Samples per tick. With the sample rate it sets the control rate: 48000 / 32 is 1500 ticks a
    // second, 44100 / 64 about 689.
    int32_t blockSize;
};

class LfoPeriod : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(LfoPeriod, FreeRunningFollowsTheRate) {
    for (double hz : {0.5, 3.0, 13.7}) {
        LfoRig rig(GetParam().sampleRate, GetParam().blockSize);
        rig.setRateHz(hz);
        rig.motion.tick();
        const double period = rig.measuredPeriod();
        // Compares with the frequency noteFrequency gives for the same semitones, so an error in
        // that conversion cancels out and one tick of measuring error is what remains to allow
        // for.
        EXPECT_NEAR(period, 1.0 / noteFrequency(static_cast<float>(69.0 + 12.0 * std::log2(hz / 440.0))),
                    rig.tickTime() * 1.01)
            << hz;
        // Compares with the rate asked for, which also takes in the pitch conversion, hence the
        // extra 0.1 percent: at 0.5 Hz that is 2 ms on top of the tick.
        EXPECT_NEAR(period, 1.0 / hz, 1.0 / hz * 1e-3 + rig.tickTime() * 1.01) << hz;
    }
}

TEST_P(LfoPeriod, TempoSyncRepeatsPerNoteValue) {
    // The denominator index is a power of two: 2 means a quarter, 3 an eighth. The period is
    // numerator x 240 / (bpm x 2^index) seconds, so 3 eighths at 90 bpm give 3 x 240 / (90 x 8) =
    // 1 s.
    struct Case {
        float bpm;
        int32_t numerator;
        int32_t denominatorIndex;
        double seconds;
    } cases[] = {
        {120.0f, 1, 2, 0.5},  // a quarter note
        {120.0f, 1, 3, 0.25}, // an eighth
        {90.0f, 3, 3, 1.0},   // three eighths at 90 bpm: 1.5 beats
        {140.0f, 2, 1, 1.0 / 140.0 * 60.0 * 4.0},
    };
    for (const Case& c : cases) {
        LfoRig rig(GetParam().sampleRate, GetParam().blockSize);
        rig.motion.setSync(true);
        // Tempo alone has to move the phase here. The position tests below follow the song
        // position with setSync alone, so it must be switched off explicitly.
        rig.motion.setPositionSync(false);
        rig.motion.setNumerator(c.numerator);
        rig.motion.setDenominatorIndex(c.denominatorIndex);
        rig.motion.setTempo(c.bpm);
        rig.motion.tick();
        EXPECT_NEAR(rig.measuredPeriod(), c.seconds, rig.tickTime() * 1.01) << c.bpm << " " << c.numerator;
    }
}

INSTANTIATE_TEST_SUITE_P(TwoRates, LfoPeriod,
                         ::testing::Values(PeriodCase{48000.0f, 32}, PeriodCase{44100.0f, 64}),
                         [](const auto& info) {
                             // The sample rate alone names the test, and names must be unique
                             // within a suite: a further case at 48000 Hz would need its block
                             // size in the name too.
                             return std::to_string(static_cast<int>(info.param.sampleRate));
                         });

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of PeriodCase.
void PrintTo(const PeriodCase& c, std::ostream* os) {
    *os << c.sampleRate << " Hz, " << c.blockSize << " samples per tick";
}

TEST(LfoPositionSync, ThePhaseFollowsTheSongPosition) {
    LfoRig rig;
    rig.motion.setSync(true);
    rig.motion.setNumerator(1); // one cycle per beat
    rig.motion.tick();
    // The positions jump forwards and, from 7.875 to 2.0, backwards: the phase has to come from
    // the position itself and not from steps added up. At 7.875 beats the cycle stands at 0.875,
    // at 2.0 back at 0.
    for (double beats : {0.25, 1.5, 7.875, 2.0, 3.3}) {
        rig.motion.currentPosition.setFromBeats(beats);
        // The tick sets the phase from the position; the next one reads it.
        rig.motion.tick();
        rig.motion.tick();
        const double expected = beats - std::floor(beats);
        for (int32_t v = 0; v < 4; ++v)
            EXPECT_NEAR(rig.motion.output[v], expected, 1e-4) << beats << " voice " << v;
    }
}

TEST(LfoPositionSync, ARestartingVoiceCountsFromItsStart) {
    LfoRig rig;
    rig.motion.setSync(true);
    rig.motion.setNumerator(1);
    rig.motion.setRestart(true);
    rig.lfo.setPhase(0, 0.125f);
    rig.motion.tick();
    rig.motion.currentPosition.setFromBeats(10.75);
    // The voice must start while the song stands at 10.75, since the start captures the position.
    // The part kept is the one within the cycle, 0.75 x 512 = 384 points; the ten whole beats drop
    // out.
    rig.motion.startVoice(2, 2);
    EXPECT_NEAR(rig.lfo.syncOffset[2], 0.75f * 512.0f, 1e-3f);
    // At beat 11 the song's own phase is 0. Taking off the 384 points of the start and adding the
    // offset's 64 gives -320, the same place in the cycle as 192, so the ramp reads 0.375.
    rig.motion.currentPosition.setFromBeats(11.0);
    rig.motion.tick();
    rig.motion.tick();
    // A quarter of a beat after the start, plus the phase offset.
    EXPECT_NEAR(rig.motion.output[2], 0.25 + 0.125, 1e-4);
}

TEST(LfoPositionSync, WithoutRestartAVoiceStartLeavesThePhaseToTheSong) {
    LfoRig rig;
    rig.motion.setSync(true);
    rig.motion.setNumerator(1);
    rig.motion.tick();
    rig.motion.currentPosition.setFromBeats(4.5);
    rig.motion.tick();
    // No tick runs between this copy and the check, so any difference would come from startVoice
    // itself and exact equality can be asked for.
    const float before = rig.lfo.phase[1];
    rig.motion.startVoice(1, 1);
    EXPECT_EQ(rig.lfo.phase[1], before);
    EXPECT_EQ(rig.lfo.syncOffset[1], 0.0f);
}

TEST(LfoOutput, CrossfadeAndAmount) {
    // The crossfade mixes linearly: 0.5 gives 0.5 x 0.25 + 0.5 x -0.5 = -0.125. The amount acts
    // squared: 0.5 scales by 0.25, so 0.25 becomes 0.0625.
    struct Case {
        float crossfadeParameter;
        float amount;
        float expected; // curve A reads 0.25 (the ramp at phase 128), curve B -0.5
    } cases[] = {
        {1.0f, 1.0f, 0.25f},   {0.0f, 1.0f, -0.5f}, {0.5f, 1.0f, -0.125f},
        {1.0f, 0.5f, 0.0625f}, {0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        LfoRig rig;
        rig.lfo.setCurveShape(1, 1);
        rig.motion.crossfadeSaturn.setBaseValue(c.crossfadeParameter);
        rig.motion.ampSaturn.setBaseValue(c.amount);
        rig.motion.rateSaturn.setBaseValue(0.0f);
        for (int32_t v = 0; v < 4; ++v) {
            // Phases count shape points from 0 to 512, not fractions of a cycle, and each curve
            // has its own. Setting just one would leave the other curve at an arbitrary point.
            rig.lfo.phase[v] = 128.0f;
            rig.lfo.phaseB[v] = 128.0f;
        }
        rig.motion.tick();
        for (int32_t v = 0; v < 4; ++v)
            EXPECT_NEAR(rig.motion.output[v], c.expected, 1e-6f) << c.crossfadeParameter << " " << c.amount;
    }
}

// A crossfade and an amount alike in every group are squared and complemented once a tick. Two
// twins play the LFO's two groups, each one of them in its only group. Moved after a still stretch,
// and made to differ between the groups (a per-voice input on the LFO, the group's value as the
// twin's own), the slots must leave the LFO and the twins with the same bits.
TEST(LfoOutput, LevelsWorkedOutOnceATickFollowTheirSlots) {
    LfoRig once;
    LfoRig twins[2];
    constexpr float step = 0.125f;
    // Voices 0 to 3 get 0 and voices 4 to 7 get 0.125, so the value is constant inside a group of
    // four lanes and differs between the two groups.
    alignas(16) float spread[EngineContext::voiceLanes] = {};
    for (int32_t v = 0; v < EngineContext::voiceLanes; ++v)
        spread[v] = step * static_cast<float>(v / 4);
    // f(rig, its first voice's number in the LFO).
    auto all = [&](const std::function<void(LfoRig&, int32_t)>& f) {
        f(once, 0);
        f(twins[0], 0);
        f(twins[1], 4);
    };
    // Eight voices fill two groups on the LFO. The twins keep the four voices of the rig's
    // constructor, one group each.
    once.engine.setVoices(8, 8);
    all([](LfoRig& rig, int32_t first) {
        rig.lfo.setCurveShape(1, 1);
        rig.setRateHz(3.0);
        for (int32_t v = 0; v < 8; ++v) {
            // first + v is the voice's number on the LFO, so lane 0 of the second twin starts at
            // 37 x 4 = 148, exactly where voice 4 does.
            rig.lfo.phase[v] = 37.0f * static_cast<float>(first + v);
            rig.lfo.phaseB[v] = 11.0f * static_cast<float>(first + v);
        }
    });
    float crossfade = 0.3f;
    float amount = 0.7f;
    bool spreadCrossfade = false;
    bool spreadAmount = false;
    // Sends the current values to all three rigs. The LFO gets the difference as a per-voice input
    // on its base value, the second twin as 0.125 added to its base value; the null pointer takes
    // the input away again.
    auto apply = [&] {
        all([&](LfoRig& rig, int32_t first) {
            const bool twin = &rig != &once;
            const float own = step * static_cast<float>(first / 4);
            rig.motion.crossfadeSaturn.setBaseValue(crossfade + (twin && spreadCrossfade ? own : 0.0f));
            rig.motion.ampSaturn.setBaseValue(amount + (twin && spreadAmount ? own : 0.0f));
        });
        once.motion.crossfadeSaturn.setOffsetInput(spreadCrossfade ? spread : nullptr);
        once.motion.ampSaturn.setOffsetInput(spreadAmount ? spread : nullptr);
    };
    struct Change {
        const char* name;
        std::function<void()> change;
    };
    // The changes add up, because each one writes captured variables that keep their values: the
    // last rows still run with crossfade 0.8 and amount 0.4.
    const Change changes[] = {
        {"the start", [] {}},
        {"the crossfade moves", [&] { crossfade = 0.8f; }},
        {"the amount moves", [&] { amount = 0.4f; }},
        {"the crossfade differs between the groups", [&] { spreadCrossfade = true; }},
        {"the crossfade is one value again", [&] { spreadCrossfade = false; }},
        {"the amount differs between the groups", [&] { spreadAmount = true; }},
        {"the amount is one value again", [&] { spreadAmount = false; }},
    };
    for (const Change& c : changes) {
        c.change();
        apply();
        // At 3 Hz a tick moves about one point, so the 200 ticks of one change cover some 205
        // points and all seven nearly three cycles, wraps included.
        for (int32_t t = 0; t < 200; ++t) {
            all([](LfoRig& rig, int32_t) { rig.motion.tick(); });
            // Voice 6, for example, is compared with lane 2 of twin 1. Comparing bits also tells 0
            // from -0, which a float comparison would treat as equal.
            for (int32_t v = 0; v < 8; ++v)
                ASSERT_EQ(std::bit_cast<uint32_t>(once.motion.output[v]),
                          std::bit_cast<uint32_t>(twins[v / 4].motion.output[v % 4]))
                    << c.name << ", tick " << t << ", voice " << v;
        }
    }
}

TEST(LfoOutput, CurveBOnCurveAsShapeFollowsItsOwnPhase) {
    // Curve B alone, on the shape of curve A; its phase departs from curve A's in one lane at a time.
    for (int32_t apart = 0; apart < 4; ++apart) {
        // Both curves read the ramp here. If curve A's reading were reused for B while one lane's
        // phase differs, that lane would give 0.25 instead of 384 / 512 = 0.75, so the departure
        // is tried in each lane.
        LfoRig rig;
        rig.motion.crossfadeSaturn.setBaseValue(0.0f);
        rig.motion.rateSaturn.setBaseValue(0.0f);
        for (int32_t v = 0; v < 4; ++v) {
            rig.lfo.phase[v] = 128.0f;
            rig.lfo.phaseB[v] = v == apart ? 384.0f : 128.0f;
        }
        rig.motion.tick();
        for (int32_t v = 0; v < 4; ++v)
            EXPECT_NEAR(rig.motion.output[v], v == apart ? 0.75f : 0.25f, 1e-6f) << apart << " " << v;
    }
}

TEST(LfoOutput, LanesBeyondTheVoiceCountAreSilent) {
    LfoRig rig;
    // Three voices leave the last lane of the first group unused. Its phase is set like the
    // others, so a 0 there comes from the voice count and not from the shape.
    rig.engine.setVoices(3, 8);
    for (float& p : rig.lfo.phase)
        p = 256.0f;
    rig.motion.tick();
    EXPECT_NEAR(rig.motion.output[2], 0.5f, 1e-6f);
    EXPECT_EQ(rig.motion.output[3], 0.0f);
}

TEST(LfoOutput, EachLaneWrapsAndStepsOnItsOwn) {
    LfoRig rig;
    rig.engine.setVoices(7, 8);
    rig.setRateHz(3.0);
    rig.motion.tick();
    // Lane 1 of the second group has run past the cycle and lane 3 is beyond the voice count.
    const float start[8] = {10.0f, 20.0f, 30.0f, 40.0f, 100.0f, 515.5f, -2.5f, 700.0f};
    // Voice 5 wraps from 515.5 to 3.5 and voice 6 from -2.5 to 509.5, while voice 7 has to keep
    // 700 untouched.
    for (int32_t v = 0; v < 8; ++v)
        rig.lfo.phase[v] = rig.lfo.phaseB[v] = start[v];
    rig.motion.tick();
    // The tick wraps the phase, reads the shape there and then adds the step. Hence the outputs
    // below match the wrapped start and the stored phases are already one step further.
    const float step = rig.motion.rate[0] * rig.motion.pointsPerTick;
    const float wrapped[7] = {10.0f, 20.0f, 30.0f, 40.0f, 100.0f, 3.5f, 509.5f};
    for (int32_t v = 0; v < 7; ++v) {
        EXPECT_EQ(rig.lfo.phase[v], wrapped[v] + step) << "voice " << v;
        EXPECT_EQ(rig.lfo.phaseB[v], wrapped[v] + step) << "voice " << v;
        EXPECT_NEAR(rig.motion.output[v], wrapped[v] / 512.0f, 1e-6f) << "voice " << v;
    }
    EXPECT_EQ(rig.lfo.phase[7], 700.0f);
    EXPECT_EQ(rig.motion.output[7], 0.0f);
}

// Positions across one shape, each lane against the point it stands on and the next one.
TEST(LfoShapeRead, EveryLaneInterpolatesTowardsItsNextPoint) {
    std::array<float, 512> points{};
    // The sine with a slow drift keeps neighbouring points different, so reading a wrong point or
    // a wrong neighbour shows in the result.
    for (int32_t i = 0; i < 512; ++i)
        points[static_cast<size_t>(i)] =
            std::sin(0.37f * static_cast<float>(i)) + 0.001f * static_cast<float>(i);
    const float nan = std::nanf("");
    const float positions[] = {0.0f,    -0.0f,     0.25f,  1.5f,   137.75f, 255.999f, 510.5f, 511.0f,
                               511.75f, 511.9999f, 512.0f, 600.0f, -0.25f,  -300.0f,  nan,    3.0e9f};
    for (bool wrap : {true, false}) {
        // Takes the positions four at a time, so their number must stay a multiple of four or the
        // last group would read past the array.
        for (size_t k = 0; k < std::size(positions); k += 4) {
            const OV::DSP::Float4 p(positions[k], positions[k + 1], positions[k + 2], positions[k + 3]);
            const OV::DSP::Float4 read = readShapeLanes(points.data(), p, wrap);
            for (int32_t lane = 0; lane < 4; ++lane) {
                const float x = positions[k + static_cast<size_t>(lane)];
                // Anything outside 0 to 512 reads point 0 and is not wrapped: 600 gives point 0,
                // not 88. NaN fails both comparisons and ends there too. This has to come before
                // the conversion below, which is undefined for NaN or 3.0e9.
                const float inside = x >= 0.0f && x < 512.0f ? x : 0.0f;
                const int32_t i = static_cast<int32_t>(inside);
                // After the last point, wrapping leads to point 0 and holding leads to point 511
                // itself. At 511.75 the first gives a value three quarters of the way to point 0,
                // the second exactly point 511.
                const int32_t next = i < 511 ? i + 1 : wrap ? 0 : 511;
                const float a = points[static_cast<size_t>(i)];
                const float expected =
                    a + (points[static_cast<size_t>(next)] - a) * (inside - static_cast<float>(i));
                EXPECT_EQ(std::bit_cast<uint32_t>(read.lane(lane)), std::bit_cast<uint32_t>(expected))
                    << "position " << x << (wrap ? ", wrapping" : ", held at the end");
            }
            const OV::DSP::Float4 missing = readShapeLanes(nullptr, p, wrap);
            for (int32_t lane = 0; lane < 4; ++lane)
                EXPECT_EQ(std::bit_cast<uint32_t>(missing.lane(lane)), 0u);
        }
    }
}

TEST(LfoOutput, MonoGivesEveryVoiceVoiceZerosValue) {
    LfoRig rig;
    rig.motion.setMono(true);
    rig.motion.tick();
    rig.lfo.phase[0] = 64.0f;
    rig.lfo.phase[1] = 300.0f;
    rig.motion.rateSaturn.setBaseValue(0.0f);
    rig.motion.tick();
    // Covers all 64 lanes although the rig has four voices: in mono the lanes beyond the count
    // carry voice 0's 64 / 512 = 0.125 as well. Voice 1's phase of 300 must not show anywhere.
    for (int32_t v = 0; v < 64; ++v)
        EXPECT_NEAR(rig.motion.output[v], 0.125f, 1e-6f) << v;
}

TEST(LfoRestart, PhaseOffsetsStartTheCurves) {
    LfoRig rig;
    rig.motion.setRestart(true);
    rig.motion.tick();
    // The lowest rate moves the phase by about 0.005 points a tick, so what is read and stored
    // after the tick is still practically the start point.
    rig.motion.rateSaturn.setBaseValue(0.0f);
    rig.lfo.setPhase(0, 1.0f);
    rig.lfo.setPhase(1, 0.25f);
    rig.motion.startVoice(3, 3);
    EXPECT_EQ(rig.lfo.phase[3], 512.0f);
    EXPECT_EQ(rig.lfo.phaseB[3], 128.0f);
    rig.motion.tick();
    // 512 wraps to point 0 at the read.
    EXPECT_NEAR(rig.motion.output[3], 0.0f, 1e-3f);
    // The stored phase is wrapped as well as the read: 512 has become 0 plus one small step.
    EXPECT_LT(rig.lfo.phase[3], 1.0f);
}

TEST(LfoRestart, ResetAllLeavesRestartingPhasesAlone) {
    LfoRig rig;
    rig.motion.setRestart(true);
    rig.motion.tick();
    for (int32_t v = 0; v < 64; ++v)
        rig.lfo.phase[v] = static_cast<float>(v);
    rig.lfo.resetAll();
    for (int32_t v = 0; v < 64; ++v)
        EXPECT_EQ(rig.lfo.phase[v], static_cast<float>(v));
}

TEST(LfoRestart, FreeRunningResetsStartBothCurvesFromOneRandomPoint) {
    LfoRig rig;
    rig.lfo.setPhase(0, 0.25f);
    rig.lfo.setPhase(1, 0.5f);
    rig.lfo.resetAll();
    std::vector<float> phases;
    for (int32_t v = 0; v < 64; ++v) {
        const float a = rig.lfo.phase[v];
        const float b = rig.lfo.phaseB[v];
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 512.0f);
        // The offsets lie 0.25 of a cycle apart, so curve B runs 128 points ahead. Adding 512
        // before fmod covers a B that has wrapped: a = 500 and b = 116 give -384 + 512 = 128.
        EXPECT_NEAR(std::fmod(b - a + 512.0f, 512.0f), 128.0f, 1e-3f) << v;
        phases.push_back(a);
    }
    // std::unique compares neighbours, so sorting must come first; two voices started at the same
    // point would then shorten the range.
    std::sort(phases.begin(), phases.end());
    EXPECT_EQ(std::unique(phases.begin(), phases.end()), phases.end());
}

TEST(LfoInternalEnvelope, AdvancesWithTheLfo) {
    LfoRig rig;
    EXPECT_EQ(rig.lfo.internalEnvelope(), &rig.internal);
    rig.internal.setAttack(0.0f);
    rig.internal.setDecay(0.5f);
    rig.internal.startVoice(0);
    // At the peak from the start: the first tick shows it and turns to the decay.
    rig.motion.tick();
    EXPECT_EQ(rig.internal.output[0], 1.0f);
    EXPECT_EQ(rig.internal.step[0], rig.internal.decayStep.load());
    // Two more ticks bring just one decay step into the output, because a tick shows the level
    // before moving it: the second tick still shows 1. The step carries its own sign and is
    // therefore added.
    rig.motion.tick();
    rig.motion.tick();
    EXPECT_NEAR(rig.internal.output[0], 1.0f + rig.internal.decayStep.load(), 1e-6f);
    rig.motion.setListener(nullptr);
    EXPECT_EQ(rig.lfo.internalEnvelope(), nullptr);
}

TEST(LfoSettings, RefusedValuesKeepTheOldOnes) {
    LfoRig rig;
    rig.lfo.setCurveShape(0, 1);
    // Each of these three calls has one bad argument: a shape number past the end, a curve other
    // than 0 or 1, and a negative shape.
    rig.lfo.setCurveShape(0, 2); // the number of loaded shapes
    rig.lfo.setCurveShape(2, 0);
    rig.lfo.setCurveShape(1, -1);
    EXPECT_EQ(rig.lfo.curveShape[0].load(), 1u);
    EXPECT_EQ(rig.lfo.curveShape[1].load(), 0u);
    // Offsets are limited where shapes are refused: 1.5 is stored as 1.0, not dropped in favour of
    // the old value.
    rig.lfo.setPhase(0, 1.5f);
    rig.lfo.setPhase(1, -2.0f);
    EXPECT_EQ(rig.lfo.phaseOffset[0].load(), 1.0f);
    EXPECT_EQ(rig.lfo.phaseOffset[1].load(), 0.0f);
}

TEST(LfoRecord, RoundTripsAndReadsTheSingleOffsetOfVersionOne) {
    LfoRig rig;
    rig.lfo.setPhase(0, 0.3f);
    rig.lfo.setPhase(1, 0.6f);
    rig.lfo.setCurveShape(0, 1);
    const std::vector<uint8_t> bytes = TEST::recordOf(rig.lfo);
    EXPECT_EQ(bytes, TEST::Bytes().u32(2).f32(0.3f).f32(0.6f).u32(1).u32(0).data);

    // A fresh rig holds the default settings, so equal bytes afterwards show that the values came
    // out of the record.
    LfoRig other;
    ReadStream in(bytes);
    ASSERT_TRUE(other.lfo.readState(in.stream, originUserInterface));
    EXPECT_EQ(TEST::recordOf(other.lfo), bytes);

    // Version 1 has one offset, which goes to both curves, followed by the two shapes. This must
    // be read after the version 2 record: the shape kept in place of 7 is the 1 loaded there,
    // which a fresh rig would not have.
    ReadStream old(TEST::Bytes().u32(1).f32(0.4f).u32(7).u32(1).data);
    ASSERT_TRUE(other.lfo.readState(old.stream, originUserInterface));
    EXPECT_EQ(other.lfo.phaseOffset[0].load(), 0.4f);
    EXPECT_EQ(other.lfo.phaseOffset[1].load(), 0.4f);
    EXPECT_EQ(other.lfo.curveShape[0].load(), 1u); // 7 is no shape: kept
    EXPECT_EQ(other.lfo.curveShape[1].load(), 1u);
    // The shorter record must be consumed exactly, or whatever follows it in a stream would be
    // read from the wrong place.
    EXPECT_TRUE(old.atEnd());

    // Ends after the first offset, so the read has to report failure.
    ReadStream cut(TEST::Bytes().u32(2).f32(0.4f).data);
    EXPECT_FALSE(other.lfo.readState(cut.stream, originUserInterface));
}

} // namespace
} // namespace OV::HALVION
