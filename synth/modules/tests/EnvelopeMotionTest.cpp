// Envelopes: the stage sequence and each stage's duration at two control rates against the stage
// rates' formulas, the stage outputs against their formulas, loops and morphs, gate modes, the
// quick fade, level scaling, and the state record.
#include "synth/modules/EnvelopeMotion_DSP.h"

#include "ModulationTestSupport.h"
#include "synth/modules/Exp2PitchTable_DSP.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;
using TEST::FakeShapes;
using TEST::hzOfNote;
using TEST::ReadStream;
using TEST::TestEngine;
using Stage = EnvelopeMotion::Stage;

// Seconds of the exponential segments at time value t, from the definition.
double tau(double t) {
    // The time value acts as an exponent: 0 gives about 0.0004 s, 0.3 about 0.047 s and 1 about
    // 15.08 s.
    return 0.0044825342 * std::pow(3364.1682, t) - 0.0040825345;
}

// One tick lasts blockSize / sampleRate: about 1.45 ms for 64 samples at 44100 Hz and 0.167 ms for
// 16 samples at 96000 Hz. Stage times in seconds must come out alike at both.
struct Rate {
    float sampleRate;
    int32_t blockSize;
};

// GoogleTest finds this function through the namespace of Rate and uses it to print the parameter
// of a failing test, in place of the raw bytes of the struct.
void PrintTo(const Rate& rate, std::ostream* os) {
    *os << rate.sampleRate << " Hz, " << rate.blockSize << " samples per tick";
}

// One envelope on a test engine, with known settings from which each test changes what it needs.
// Helpers take times in ticks, and tickTime turns them into seconds.
class EnvelopeRig {
public:
    // setSampleRate takes no arguments, so the rate and block size must be stored in the envelope
    // before it is called.
    explicit EnvelopeRig(Rate rate = {44100.0f, 64}) {
        engine.setVoices(1);
        envelope.sampleRate = rate.sampleRate;
        envelope.blockSize = rate.blockSize;
        envelope.init();
        envelope.setSampleRate();
        // A curve-free start: no delay, attack, decay, loop and release mid-range.
        setSlot(envelope.delaySaturn, 0.0f);
        setSlot(envelope.attackTimeSaturn, 0.5f);
        setSlot(envelope.attackLevelSaturn, 1.0f);
        setSlot(envelope.decayTimeSaturn, 0.3f);
        setSlot(envelope.decayLevelSaturn, 0.4f);
        setSlot(envelope.loopRateSaturn, 0.5f);
        setSlot(envelope.sustainLevelSaturn, 0.7f);
        setSlot(envelope.loopMorphSaturn, 0.0f);
        setSlot(envelope.releaseTimeSaturn, 0.2f);
    }

    // Static, so that callbacks that receive only an EnvelopeMotion can use it without a rig.
    static void setSlot(Saturn& slot, float x) { slot.setBaseValue(x); }

    double tickTime() const { return static_cast<double>(envelope.blockSize) / envelope.sampleRate; }
    int32_t stage(int32_t v = 0) const { return envelope.stage[v]; }
    float out(int32_t v = 0) const { return envelope.output[v]; }

    // Ticks until voice 0 leaves `s` (bounded).
    int32_t ticksIn(int32_t s, int32_t limit = 2000000) {
        int32_t n = 0;
        // The tick that leaves the stage is counted too. The result is 0 if voice 0 is not in the
        // stage, and equals the limit if the stage does not end in time, so a hold can be run for
        // a chosen number of ticks.
        while (envelope.stage[0] == s && n < limit) {
            envelope.process();
            ++n;
        }
        return n;
    }

    // The order of these members matters: the engine is built with a pointer to the instrument and
    // the envelope with a pointer to the engine, and they are destroyed in reverse.
    FakeInstrument instrument;
    TestEngine engine{&instrument};
    // The 2 comes back as the first number of the pairs in engine.done when a voice ends.
    EnvelopeMotion envelope{&engine, 2};
};

// Seconds voice 0 spends in stage `s` equal 1 / R to within one tick.
void expectDuration(EnvelopeRig& rig, int32_t s, double expectedSeconds) {
    // Checked first because ticksIn answers 0 for a voice in another stage, which would look like
    // a very short stage. A failed assertion leaves this helper but not the test that called it.
    ASSERT_EQ(rig.stage(), s);
    const double seconds = rig.ticksIn(s) * rig.tickTime();
    // A stage can end only on a tick, so one tick of error is allowed, with 1 percent of slack.
    // The relative part covers rounding that adds up over long stages.
    EXPECT_NEAR(seconds, expectedSeconds, rig.tickTime() * 1.01 + expectedSeconds * 1e-5) << "stage " << s;
}

class EnvelopeAtRate : public ::testing::TestWithParam<Rate> {};

TEST_P(EnvelopeAtRate, RunsDelayAttackDecayLoopHoldReleaseInTheirTimes) {
    EnvelopeRig rig(GetParam());
    // The curve is x * exp(-y * p) - z, with a starting slope of -x * y per unit of position. A
    // stage lasting x * y * tau seconds therefore begins to fall at the rate of an exponential
    // with time constant tau, which is why that product appears in the expected times.
    const EnvelopeMotion::Curve c = rig.envelope.attackCurve;
    rig.setSlot(rig.envelope.delaySaturn, 0.5f);
    rig.setSlot(rig.envelope.attackTimeSaturn, 0.6f);
    rig.envelope.startVoice(0, 60, 127, true);

    // The delay grows with the cube of its value: 0.5 cubed is 0.125, which gives about 0.2882 s.
    expectDuration(rig, Stage::delay, 2.3046875 * 0.125 + 0.0001);
    // The attack grows with the fourth power: 0.6 gives 0.1296 * 9.21875 + 0.0001, about 1.1948 s.
    expectDuration(rig, Stage::attackRising, 9.21875 * std::pow(0.6, 4) + 0.0001);
    // Loop count 1: the decay is the curved one, followed by one pass of the loop.
    expectDuration(rig, Stage::decayCurved, c.x * c.y * tau(0.3));
    // The loop rate is mapped to a note number, here about -21.46, and then to a frequency. A
    // larger slot value gives a lower note and so a longer pass.
    const double loopHz = hzOfNote(33.311935 - 109.55139 * 0.5);
    expectDuration(rig, Stage::loop, 1.0 / loopHz);
    EXPECT_EQ(rig.stage(), Stage::hold);
    // A hold does not end by itself, so this runs the full 50 ticks.
    rig.ticksIn(Stage::hold, 50);
    EXPECT_NEAR(rig.out(), 0.7f, 1e-6f); // the sustain level after a forward pass

    rig.envelope.releaseVoice(0);
    expectDuration(rig, Stage::release, c.x * c.y * tau(0.2));
    EXPECT_EQ(rig.stage(), Stage::idle);
    EXPECT_EQ(rig.out(), 0.0f);
    // The voice must be reported once, as the pair of the envelope's number and the voice.
    ASSERT_EQ(rig.engine.done.size(), 1u);
    EXPECT_EQ(rig.engine.done[0], std::make_pair(2, 0));
}

TEST_P(EnvelopeAtRate, LinearSegmentsAndTheQuickFadeTakeTheirTimes) {
    EnvelopeRig rig(GetParam());
    rig.envelope.setLinear(true);
    // With no loop to run, the decay goes straight into the hold at the decay level.
    rig.envelope.setLoopCount(0);
    rig.envelope.startVoice(0, 60, 127, true);
    expectDuration(rig, Stage::attackRising, 9.21875 * std::pow(0.5, 4) + 0.0001);
    // The linear decay uses the attack's formula: 0.3 to the fourth power is 0.0081, which gives
    // about 0.0748 s.
    expectDuration(rig, Stage::decayLinear, 9.21875 * std::pow(0.3, 4) + 0.0001);
    EXPECT_EQ(rig.stage(), Stage::hold);
    // A tick writes its output from the state it started in, so one tick that begins in the hold
    // is needed before the output shows the hold level.
    rig.envelope.process();
    EXPECT_NEAR(rig.out(), 0.4f, 1e-6f); // the decay level
    rig.envelope.fadeOutVoice(0);
    // The fade lasts 10 ms whatever the tick length: about 7 ticks at the first rate and 60 at the
    // second.
    expectDuration(rig, Stage::quickFade, 0.01);
    EXPECT_EQ(rig.stage(), Stage::idle);
}

TEST_P(EnvelopeAtRate, ExponentialDecayFallsWithItsTimeConstant) {
    EnvelopeRig rig(GetParam());
    rig.envelope.setLoopCount(0);
    rig.setSlot(rig.envelope.attackTimeSaturn, 0.0f);
    rig.envelope.startVoice(0, 60, 127, true);
    // No attack time: straight into the endless decay.
    ASSERT_EQ(rig.stage(), Stage::decayExponential);
    const double t = tau(0.3);
    // At 44100 Hz this is 137 ticks, or 0.1988 s. With a time constant of about 0.0472 s the
    // remaining 0.6 shrinks to about 0.0089, so the expected output is near 0.4089.
    const int32_t ticks = static_cast<int32_t>(0.2 / rig.tickTime());
    for (int32_t i = 0; i <= ticks; ++i)
        rig.envelope.process();
    // The output of the last tick used the level after `ticks` decay steps.
    const double expected = 0.4 + 0.6 * std::exp(-ticks * rig.tickTime() / t);
    EXPECT_NEAR(rig.out(), expected, 2e-4);
    // The exponential decay keeps approaching its level and does not finish by itself; the voice
    // needs a release to leave it.
    EXPECT_EQ(rig.stage(), Stage::decayExponential);
    rig.envelope.releaseVoice(0);
    EXPECT_EQ(rig.stage(), Stage::release);
}

INSTANTIATE_TEST_SUITE_P(TwoRates, EnvelopeAtRate, ::testing::Values(Rate{44100.0f, 64}, Rate{96000.0f, 16}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // rate is cut to an integer, giving the suffixes 44100 and 96000.
                             return std::to_string(static_cast<int>(info.param.sampleRate));
                         });

// The loop takes its shapes once a tick: a shape chosen between two ticks is the one the next tick
// reads, in every group that loops.
TEST(EnvelopeOutputs, ALoopReadsTheShapeChosenBeforeItsTick) {
    // The order of the pushes gives the indexes used below: the ramp is 0 and the constant 1.
    FakeShapes shapes;
    shapes.list(MotionShapeSource::List::envelope).push_back(TEST::rampShape());
    shapes.list(MotionShapeSource::List::envelope).push_back(TEST::constantShape(0.5f));
    EnvelopeRig rig({48000.0f, 32});
    EnvelopeMotion& e = rig.envelope;
    // Voices are processed four at a time, so eight voices fill two groups, and voices 0 and 5
    // checked below come from different ones.
    rig.engine.setVoices(8);
    // The large count keeps the voices looping while the shape is swapped.
    e.setLoopCount(1000);
    for (int32_t v = 0; v < 8; ++v)
        e.startVoice(v, 60, 127, true);
    for (int32_t tick = 0; tick < 200000 && e.stage[7] != Stage::loop; ++tick)
        e.process();
    ASSERT_EQ(e.stage[0], Stage::loop);
    ASSERT_EQ(e.stage[7], Stage::loop);
    e.process();
    // The constant shape would give 0.5 * 0.3 + 0.4 = 0.55. The ramp must give something else
    // here, or the check after the swap would prove nothing.
    EXPECT_NE(e.output[5], (0.5f * (0.7f - 0.4f) + 0.4f)) << "the ramp";
    // The morph amount is 0, so the output follows the first of the two shapes, the one replaced
    // here.
    e.setMorphShape(0, 1);
    e.process();
    for (int32_t v : {0, 5})
        EXPECT_FLOAT_EQ(e.output[v], 0.5f * (0.7f - 0.4f) + 0.4f) << "the constant shape, voice " << v;
}

// Every tick's output against the stage's formula at the position the tick started from.
TEST(EnvelopeOutputs, FollowTheStageFormulas) {
    FakeShapes shapes;
    shapes.list(MotionShapeSource::List::envelope).push_back(TEST::rampShape());
    shapes.list(MotionShapeSource::List::envelope).push_back(TEST::constantShape(0.5f));
    EnvelopeRig rig({48000.0f, 32});
    EnvelopeMotion& e = rig.envelope;
    // Puts the constant shape in the second place. With the morph at 0.25 the loop reads three
    // quarters of the ramp and one quarter of the constant.
    e.setMorphShape(1, 1);
    rig.setSlot(e.loopMorphSaturn, 0.25f);
    e.setLoopCount(2);
    e.setVelocityAmount(0.5f);
    e.startVoice(0, 60, 64, true);
    // Velocity 64 at amount 0.5 loses half of the missing 63 / 127, which leaves a scale of about
    // 0.752.
    const float scale = (1.0f - (1.0f - 64.0f / 127.0f) * 0.5f);
    EXPECT_FLOAT_EQ(e.levelScale[0], scale);

    const EnvelopeMotion::Curve c = e.attackCurve;
    std::vector<int32_t> seen;
    for (int32_t tick = 0; tick < 200000 && e.stage[0] != Stage::idle; ++tick) {
        const int32_t s = e.stage[0];
        // Position and start level are read before process, because the tick writes its output
        // from them and then moves on.
        const double p = e.position[0];
        const double start = e.startLevel[0];
        // A stage is noted once on entry, so the list can be compared with the expected sequence
        // however many ticks a stage takes.
        if (seen.empty() || seen.back() != s) seen.push_back(s);
        // The hold would last forever, so it is released at the next tick number divisible by 500.
        // In that tick s still says hold, and the hold formula still fits: a release at position 0
        // gives the start level times 1, which is the held level.
        if (s == Stage::hold && seen.size() > 1 && tick % 500 == 0) e.releaseVoice(0);
        e.process();
        // The factor shared by the curved stages, falling from 1 at position 0 to about 0 at
        // position 1.
        const double k = c.x * std::exp(-c.y * p) - c.z;
        // Stages without a case below compare the output with itself and so pass unchecked.
        double expected = e.output[0];
        switch (s) {
        case Stage::attackRising:
            expected = 1.0 * p * scale;
            break;
        case Stage::decayCurved:
            expected = std::clamp(scale * (0.4 + 0.6 * k), 0.0, 1.0);
            break;
        case Stage::loop: {
            // The ramp read with interpolation is p itself, up to its last point, 511 / 512.
            const double u = std::min(p * 512.0, 511.0) / 512.0;
            // Halfway along, this is 0.5 * 0.75 + 0.125 = 0.5, so the level is 0.55 before
            // scaling. The same formula serves the pass back, because it depends on the position
            // and not on the direction.
            const double shape = u * 0.75 + 0.5 * 0.25;
            expected = std::clamp((shape * (0.7 - 0.4) + 0.4) * scale, 0.0, 1.0);
            break;
        }
        case Stage::hold:
            expected = 0.4 * scale; // two passes end back at the decay level
            break;
        case Stage::release:
            // No scale here: the start level was taken from an output that already contains it.
            expected = start * k;
            break;
        default:
            break;
        }
        // The tick that ends the release leaves the voice idle and silent.
        if (e.stage[0] == Stage::idle) expected = 0.0;
        ASSERT_NEAR(e.output[0], expected, 2e-4) << "stage " << s << " position " << p << " start " << start;
    }
    const std::vector<int32_t> sequence = {Stage::attackRising, Stage::decayCurved, Stage::loop,
                                           Stage::hold,         Stage::release,     Stage::idle};
    // The loop above stops as soon as the voice is idle, so idle is not recorded; it is left off
    // the expected list and checked separately.
    EXPECT_EQ(seen, std::vector<int32_t>(sequence.begin(), sequence.end() - 1));
    EXPECT_EQ(e.stage[0], Stage::idle);
}

TEST(EnvelopeOutputs, CurveConstantsRunFromOneToZero) {
    EnvelopeRig rig;
    const EnvelopeMotion::Curve c = rig.envelope.attackCurve;
    // At position 0 the exponential is 1, leaving x - z. It has to be 1, or the level would jump
    // on entering a curved stage.
    EXPECT_NEAR(c.x - c.z, 1.0f, 1e-6f);
    // At position 1 the curve has to be close to 0, so that a release ends without an audible
    // step.
    EXPECT_NEAR(c.x * std::exp(-c.y) - c.z, 0.0f, 1e-4f);
    // Other tests use the attack curve's constants for the release time as well, so the two curves
    // have to agree.
    EXPECT_EQ(c.x, rig.envelope.releaseCurve.x);
}

TEST(EnvelopeOutputs, AttackFromAboveFallsToTheAttackLevel) {
    for (bool linear : {false, true}) {
        EnvelopeRig rig;
        EnvelopeMotion& e = rig.envelope;
        e.setFromZero(false);
        e.setLinear(linear);
        rig.setSlot(e.attackLevelSaturn, 0.5f);
        // Written directly, as though the voice were still sounding at 0.9. That is above the
        // attack level of 0.5, so the attack has to fall.
        e.output[0] = 0.9f;
        e.startVoice(0, 60, 127, true);
        EXPECT_EQ(e.stage[0], linear ? Stage::attackFromAboveLinear : Stage::attackFromAboveCurved);
        EXPECT_FLOAT_EQ(e.startLevel[0], 0.9f);
        // The first tick outputs position 0 and so repeats the start level, which means that the
        // restart makes no click.
        e.process();
        EXPECT_NEAR(e.output[0], 0.9f, 1e-5f);
        rig.ticksIn(e.stage[0]);
        // The last tick of the stage still shows the level one step before the end, hence the wide
        // tolerance.
        EXPECT_NEAR(e.output[0], 0.5f, 0.01f) << linear;
    }
}

TEST(EnvelopeOutputs, ARisingStartContinuesFromTheCurrentLevel) {
    EnvelopeRig rig;
    EnvelopeMotion& e = rig.envelope;
    e.setFromZero(false);
    e.output[0] = 0.25f;
    e.startVoice(0, 60, 127, true);
    EXPECT_EQ(e.stage[0], Stage::attackRising);
    // The attack goes to 1.0, so a voice already at 0.25 joins it a quarter of the way along
    // instead of dropping to 0.
    EXPECT_FLOAT_EQ(e.position[0], 0.25f);
    e.process();
    EXPECT_FLOAT_EQ(e.output[0], 0.25f);
}

// One row of the table: the note and settings put in, and the level scale expected to come out.
struct ScaleCase {
    int32_t note;
    int32_t velocity;
    float velocityAmount;
    float keyTracking;
    float levelScale;
};

TEST(EnvelopeLevels, VelocityAndKeyTrackingScaleTheLevels) {
    const ScaleCase cases[] = {
        {60, 127, 1.0f, 1.0f, 1.0f},  {60, 127, 0.3f, 0.0f, 1.0f}, {60, 0, 1.0f, 0.0f, 0.0f},
        {60, 0, 0.5f, 0.0f, 0.5f},    {70, 127, 0.0f, 1.0f, 1.0f}, {85, 127, 0.0f, 1.0f, 0.5f},
        {100, 127, 0.0f, 1.0f, 0.0f}, {85, 0, 0.5f, 0.5f, 0.375f},
    };
    for (const ScaleCase& c : cases) {
        EnvelopeRig rig;
        rig.envelope.setVelocityAmount(c.velocityAmount);
        rig.envelope.setKeyTracking(c.keyTracking);
        rig.envelope.startVoice(0, c.note, c.velocity, true);
        EXPECT_NEAR(rig.envelope.levelScale[0], c.levelScale, 1e-6f) << c.note << " " << c.velocity;
    }
}

TEST(EnvelopeLevels, ZeroScaleWithoutFromZeroSkipsTheAttack) {
    EnvelopeRig rig;
    rig.envelope.setFromZero(false);
    rig.envelope.setKeyTracking(1.0f);
    // Note 100 at full tracking gives a scale of 0, so the attack would aim at 0, where the voice
    // already is. The start goes on to the decay.
    rig.envelope.startVoice(0, 100, 127, true);
    EXPECT_EQ(rig.stage(), Stage::decayCurved);
    // About 2.9 s at the rig's default rate. Every output must be exactly 0, whatever stage the
    // voice has reached by then.
    for (int i = 0; i < 2000; ++i) {
        rig.envelope.process();
        ASSERT_EQ(rig.out(), 0.0f);
    }
}

TEST(EnvelopeLoops, CountsDecideWhereTheLoopEnds) {
    // Passes alternate in direction between the decay level 0.4 and the sustain level 0.7, so an
    // odd count ends at 0.7 and an even one at 0.4. A count of 33 loops without end.
    struct Case {
        int32_t loops;
        int32_t passes; // stage-8 entries before the hold, -1 for none within the test
        float holdLevel;
    } cases[] = {{1, 1, 0.7f}, {2, 2, 0.4f}, {3, 3, 0.7f}, {33, -1, 0.0f}};
    for (const Case& c : cases) {
        // A tick of 8 samples at 8000 Hz lasts 1 ms, so the limit of 100000 ticks below stands for
        // 100 s.
        EnvelopeRig rig({8000.0f, 8});
        rig.setSlot(rig.envelope.loopRateSaturn, 0.1f); // about 10 Hz passes
        rig.setSlot(rig.envelope.attackTimeSaturn, 0.1f);
        rig.envelope.setLoopCount(c.loops);
        rig.envelope.startVoice(0, 60, 127, true);
        int32_t passes = 0;
        float previousDirection = 0.0f;
        for (int i = 0; i < 100000 && rig.stage() != Stage::hold; ++i) {
            rig.envelope.process();
            // The remembered direction is 0 outside the loop, so entering it counts as the first
            // pass, and each turn changes the direction and counts as another.
            if (rig.stage() == Stage::loop && rig.envelope.direction[0] != previousDirection) ++passes;
            previousDirection = rig.stage() == Stage::loop ? rig.envelope.direction[0] : 0.0f;
        }
        if (c.passes < 0) {
            EXPECT_EQ(rig.stage(), Stage::loop) << c.loops;
            // The counter still stands at 33 after many passes, which shows that this value is not
            // counted down.
            EXPECT_EQ(rig.envelope.loopsLeft[0], 33);
            continue;
        }
        EXPECT_EQ(passes, c.passes) << c.loops;
        // The hold level appears in the output only after a tick that started in the hold.
        rig.envelope.process();
        EXPECT_NEAR(rig.out(), c.holdLevel, 1e-6f) << c.loops;
    }
}

TEST(EnvelopeLoops, ChangingTheCountEndsLoopsThatCannotCountDown) {
    EnvelopeRig rig;
    rig.envelope.setLinear(true);
    // A count of 40 is in the endless range, so the voice is still looping after the 3000 ticks
    // below.
    rig.envelope.setLoopCount(40);
    rig.envelope.startVoice(0, 60, 127, true);
    rig.ticksIn(Stage::attackRising);
    rig.ticksIn(Stage::decayLinear);
    ASSERT_EQ(rig.stage(), Stage::loop);
    for (int i = 0; i < 3000; ++i)
        rig.envelope.process();
    ASSERT_EQ(rig.stage(), Stage::loop);
    // The setter leaves the voice alone; the next process call picks up the change and sets the
    // passes left to 0. The voice then finishes the pass it is in and holds.
    rig.envelope.setLoopCount(5);
    rig.envelope.process();
    EXPECT_EQ(rig.envelope.loopsLeft[0], 0);
    rig.ticksIn(Stage::loop);
    EXPECT_EQ(rig.stage(), Stage::hold);
}

TEST(EnvelopeGates, NoteOffByGateMode) {
    // Mode 0 releases at note-off; mode 1 ignores it and releases after the loop; mode 2 defers
    // the release until the next new note.
    {
        EnvelopeRig rig;
        rig.envelope.startVoice(0, 60, 127, true);
        rig.envelope.releaseVoice(0);
        EXPECT_EQ(rig.stage(), Stage::release);
    }
    {
        EnvelopeRig rig;
        rig.envelope.setGateMode(1);
        rig.envelope.startVoice(0, 60, 127, true);
        rig.envelope.releaseVoice(0);
        // The release came during the attack and has no effect there. After the loop the voice
        // goes to the release and not to the hold, so it still comes to an end.
        EXPECT_EQ(rig.stage(), Stage::attackRising);
        rig.ticksIn(Stage::attackRising);
        rig.ticksIn(Stage::decayCurved);
        rig.ticksIn(Stage::loop);
        EXPECT_EQ(rig.stage(), Stage::release);
        rig.ticksIn(Stage::release);
        EXPECT_EQ(rig.engine.done.size(), 1u);
    }
    {
        EnvelopeRig rig;
        // The second voice is needed because it is the start of another note that lets the first
        // one go.
        rig.engine.setVoices(2);
        rig.envelope.setGateMode(2);
        rig.envelope.startVoice(0, 60, 127, true);
        rig.envelope.releaseVoice(0);
        EXPECT_EQ(rig.stage(0), Stage::attackRising);
        // The release is only remembered; the stage does not change until it is flushed.
        EXPECT_EQ(rig.envelope.releasePending[0], 1);
        // A legato continuation does not flush; a new note does.
        rig.envelope.startVoice(1, 62, 127, false);
        EXPECT_EQ(rig.stage(0), Stage::attackRising);
        // The last argument marks a new note. Starting it releases voice 0 and clears its waiting
        // flag, so the flush below finds nothing left to do.
        rig.envelope.startVoice(1, 64, 127, true);
        EXPECT_EQ(rig.stage(0), Stage::release);
        EXPECT_EQ(rig.envelope.releasePending[0], 0);
        EXPECT_FALSE(rig.envelope.flushReleases());
    }
}

TEST(EnvelopeGates, FlushReleasesAnswersWhetherAnyVoiceWaited) {
    EnvelopeRig rig;
    rig.engine.setVoices(3);
    rig.envelope.setGateMode(2);
    // Only voice 0 starts as a new note; the other two continue it as legato.
    for (int v = 0; v < 3; ++v)
        rig.envelope.startVoice(v, 60 + v, 127, v == 0);
    // Only voice 1 waits, so the flush must release it and leave voice 0 in its attack. The second
    // flush finds nothing and answers false.
    rig.envelope.releaseVoice(1);
    EXPECT_TRUE(rig.envelope.flushReleases());
    EXPECT_EQ(rig.stage(1), Stage::release);
    EXPECT_EQ(rig.stage(0), Stage::attackRising);
    EXPECT_FALSE(rig.envelope.flushReleases());
}

TEST(EnvelopeVoices, FinishedVoicesAreReportedFromTheHighestDown) {
    EnvelopeRig rig;
    rig.engine.setVoices(6);
    for (int v = 0; v < 6; ++v) {
        rig.envelope.startVoice(v, 60, 127, true);
        // All six fades begin together and end in the same tick, so the list shows the order of
        // reports within one tick.
        rig.envelope.fadeOutVoice(v);
    }
    // Ends as soon as all six are reported. The bound of 200 ticks is far beyond the 10 ms fade
    // and only stops a failing test from hanging.
    for (int i = 0; i < 200 && rig.engine.done.size() < 6; ++i)
        rig.envelope.process();
    ASSERT_EQ(rig.engine.done.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rig.engine.done[static_cast<size_t>(i)].second, 5 - i);
}

TEST(EnvelopeVoices, LanesBeyondTheVoiceCountStayAsTheyAre) {
    EnvelopeRig rig;
    // Voice 4 is the first of its group of four, so lane 5 is processed next to a live voice
    // although it lies beyond the count.
    rig.engine.setVoices(5);
    for (int v = 0; v < 6; ++v)
        rig.envelope.startVoice(v, 60, 127, true);
    // A marker value that the envelope would overwrite if it wrote to this lane.
    rig.envelope.output[5] = 0.123f;
    for (int i = 0; i < 50; ++i)
        rig.envelope.process();
    EXPECT_EQ(rig.envelope.output[5], 0.123f);
    EXPECT_EQ(rig.envelope.position[5], 0.0f);
    // Voice 4 has moved, so the group was processed and lane 5 was spared on purpose.
    EXPECT_GT(rig.envelope.output[4], 0.0f);
}

TEST(EnvelopeVoices, CopyVoiceMovesTheWholeVoiceState) {
    EnvelopeRig rig;
    rig.engine.setVoices(8);
    rig.envelope.startVoice(7, 90, 30, true);
    for (int i = 0; i < 40; ++i)
        rig.envelope.process();
    // The target comes first and the source second: voice 2 takes over the state of voice 7.
    rig.envelope.copyVoice(2, 7);
    // Voice 7 now lies beyond the count, so the rise checked below comes from the copied state
    // alone. After 40 ticks, about 58 ms, the attack of about 0.576 s is still rising.
    rig.engine.setVoices(3);
    const float before = rig.envelope.output[2];
    EXPECT_EQ(rig.envelope.stage[2], rig.envelope.stage[7]);
    EXPECT_EQ(rig.envelope.levelScale[2], rig.envelope.levelScale[7]);
    rig.envelope.process();
    EXPECT_GT(rig.envelope.output[2], before);
}

// A group whose voices all sit idle or hold takes the short tick, and a group that rested last tick
// skips even that while nothing it reads has moved. Two envelopes play the same three voices: one
// alone in its group (the short tick whenever they rest), one beside a fourth voice held in its
// attack without direction, which keeps that group on the full tick. Whatever changes between ticks,
// the three voices' state must stay the same bits in both.
struct RestCase {
    // A named change that is made to both envelopes between two ticks; the name appears in failure
    // messages.
    const char* name;
    std::function<void(EnvelopeMotion&)> change;
};

TEST(EnvelopeRest, RestingGroupsTickAsTheFullTickDoes) {
    FakeShapes shapes;
    shapes.list(MotionShapeSource::List::envelope).push_back(TEST::rampShape());
    EnvelopeRig rest;
    EnvelopeRig full;
    rest.engine.setVoices(3);
    full.engine.setVoices(4);
    // Every change goes through this helper, so the two envelopes cannot be given different
    // settings by mistake.
    auto both = [&](const std::function<void(EnvelopeMotion&)>& f) {
        f(rest.envelope);
        f(full.envelope);
    };
    both([](EnvelopeMotion& e) {
        EnvelopeRig::setSlot(e.attackTimeSaturn, 0.2f);
        EnvelopeRig::setSlot(e.decayTimeSaturn, 0.1f);
        // A value of 0 is the fast end of the loop rate, which brings the voices to their hold
        // sooner.
        EnvelopeRig::setSlot(e.loopRateSaturn, 0.0f);
        e.setVelocityAmount(0.5f);
        e.startVoice(0, 60, 100, true);
        e.startVoice(1, 64, 127, true);
    });
    full.envelope.stage[3] = Stage::attackRising;
    full.envelope.position[3] = 0.5f;
    // With a direction of 0 the position stays at 0.5, so voice 3 never finishes its attack. It is
    // left out of the comparison.
    full.envelope.direction[3] = 0.0f;

    // Compares bit patterns and not float values, so that 0.0 and -0.0 count as different and
    // equal NaNs as the same. The lists of finished voices must match as well.
    auto expectSame = [&](const char* name, int32_t tick) {
        const EnvelopeMotion& a = rest.envelope;
        const EnvelopeMotion& b = full.envelope;
        for (int32_t v = 0; v < 3; ++v) {
            ASSERT_EQ(std::bit_cast<uint32_t>(a.output[v]), std::bit_cast<uint32_t>(b.output[v]))
                << name << ", tick " << tick << ", voice " << v;
            ASSERT_EQ(std::bit_cast<uint32_t>(a.position[v]), std::bit_cast<uint32_t>(b.position[v]))
                << name << ", tick " << tick << ", voice " << v;
            ASSERT_EQ(std::bit_cast<uint32_t>(a.startLevel[v]), std::bit_cast<uint32_t>(b.startLevel[v]))
                << name << ", tick " << tick << ", voice " << v;
            ASSERT_EQ(a.stage[v], b.stage[v]) << name << ", tick " << tick << ", voice " << v;
        }
        ASSERT_EQ(rest.engine.done, full.engine.done) << name;
    };
    // Both envelopes advance in step and are compared after every tick, so a failure names the
    // first tick at which they part.
    auto run = [&](const char* name, int32_t ticks) {
        for (int32_t t = 0; t < ticks; ++t) {
            rest.envelope.process();
            full.envelope.process();
            expectSame(name, t);
        }
    };
    run("the start", 3000);
    // Two passes of the loop: voice 2 holds its decay level, the others their sustain level.
    both([](EnvelopeMotion& e) {
        // Voices 0 and 1 already hold, so the new loop count shapes only the voice started here.
        e.setLoopCount(2);
        e.startVoice(2, 67, 90, true);
    });
    run("a voice starts beside held ones", 3000);
    // The cases below are about resting voices. Without this check, a voice still moving would
    // keep the group on the full tick and the test would compare nothing of interest.
    for (int32_t v = 0; v < 3; ++v)
        ASSERT_EQ(rest.envelope.stage[v], Stage::hold) << "voice " << v;
    ASSERT_EQ(rest.envelope.holdSlot[2], EnvelopeMotion::holdDecayLevel);
    ASSERT_EQ(full.envelope.stage[3], Stage::attackRising);

    // Declared outside the table because the envelopes keep reading it after the change that hands
    // it over. It starts as zeros, so connecting it moves no level; a later case changes one entry
    // without calling the envelope, and the rest check must notice that too.
    alignas(16) float offsets[64] = {};
    // The order matters: each case starts from the state left by the one before. The per-voice
    // input is connected, moved and removed in turn, and voice 1 has to be released before its
    // release time can change.
    const RestCase cases[] = {
        {"the sustain level moves",
         [](EnvelopeMotion& e) { EnvelopeRig::setSlot(e.sustainLevelSaturn, 0.55f); }},
        {"the decay level moves", [](EnvelopeMotion& e) { EnvelopeRig::setSlot(e.decayLevelSaturn, 0.25f); }},
        {"the attack level moves (no held voice reads it)",
         [](EnvelopeMotion& e) { EnvelopeRig::setSlot(e.attackLevelSaturn, 0.8f); }},
        {"a held voice's level scale changes", [](EnvelopeMotion& e) { e.levelScale[1] = 0.3f; }},
        {"a held voice's output is overwritten", [](EnvelopeMotion& e) { e.output[0] = 0.9f; }},
        {"a voice holding the decay level is copied onto one holding the sustain level",
         [](EnvelopeMotion& e) { e.copyVoice(0, 2); }},
        {"the sustain level takes a per-voice input",
         [&offsets](EnvelopeMotion& e) { e.sustainLevelSaturn.setOffsetInput(offsets); }},
        {"the per-voice input moves", [&offsets](EnvelopeMotion&) { offsets[1] = 0.125f; }},
        {"the per-voice input goes", [](EnvelopeMotion& e) { e.sustainLevelSaturn.setOffsetInput(nullptr); }},
        {"a voice releases", [](EnvelopeMotion& e) { e.releaseVoice(1); }},
        {"the release time changes while it releases",
         [](EnvelopeMotion& e) { EnvelopeRig::setSlot(e.releaseTimeSaturn, 0.05f); }},
        {"the released voice starts on another note",
         [](EnvelopeMotion& e) { e.startVoice(1, 72, 40, true); }},
        {"a held voice restarts while the others hold",
         [](EnvelopeMotion& e) { e.startVoice(0, 48, 127, true); }},
        {"a held voice's position runs past its end", [](EnvelopeMotion& e) { e.position[1] = 1.0f; }},
        {"every voice releases and ends",
         [](EnvelopeMotion& e) {
             for (int32_t v = 0; v < 3; ++v)
                 e.releaseVoice(v);
         }},
        {"a note starts among idle voices", [](EnvelopeMotion& e) { e.startVoice(2, 60, 127, true); }},
    };
    for (const RestCase& c : cases) {
        both(c.change);
        // 3000 ticks are about 4.35 s, which gives the voices time to settle again before the next
        // change.
        run(c.name, 3000);
    }
    // Voice 0 ended with the others and was not started again, while voice 2 got the last note and
    // has reached its hold.
    EXPECT_EQ(rest.envelope.stage[0], Stage::idle);
    EXPECT_EQ(rest.envelope.stage[2], Stage::hold);
    // Voice 1 ends three times (its release, its run past the end, the release of every voice).
    EXPECT_EQ(rest.engine.done.size(), 5u);
}

// Rates that come from one slot alone are worked out once a tick where every group reads the same
// value of the slot. Three twins play the voices of the envelope's three groups, each twin one group
// of them in its only group, so no group's rates can come from another's. With voices in every
// stage, each slot moved after a still stretch (and a decay time that differs between the groups)
// must leave the envelope and the twins with the same bits.
TEST(EnvelopeRest, RatesWorkedOutOnceATickFollowTheirSlots) {
    FakeShapes shapes;
    shapes.list(MotionShapeSource::List::envelope).push_back(TEST::rampShape());
    shapes.list(MotionShapeSource::List::envelope).push_back(TEST::constantShape(0.5f));
    // Twelve voices make three full groups of four, one for each twin.
    constexpr int32_t voices = 12;
    EnvelopeRig once;
    EnvelopeRig twins[3];
    once.engine.setVoices(voices);
    for (EnvelopeRig& twin : twins)
        twin.engine.setVoices(4);
    // The decay time's per-voice input: the same for the voices of a group, another for each group.
    alignas(16) float spread[EngineContext::voiceLanes] = {};
    alignas(16) float twinSpread[3][EngineContext::voiceLanes] = {};
    for (int32_t v = 0; v < EngineContext::voiceLanes; ++v) {
        // The integer division gives voices 0 to 3 an offset of 0, voices 4 to 7 an offset of 0.05
        // and voices 8 to 11 an offset of 0.1.
        spread[v] = 0.05f * static_cast<float>(v / 4);
        for (int32_t g = 0; g < 3; ++g)
            twinSpread[g][v] = 0.05f * static_cast<float>(g);
    }
    // f(envelope, its voice) for voice v of the envelope and of its twin.
    auto voice = [&](int32_t v, const std::function<void(EnvelopeMotion&, int32_t)>& f) {
        // Voice 6, for example, is lane 2 of twin 1.
        f(once.envelope, v);
        f(twins[v / 4].envelope, v % 4);
    };
    auto all = [&](const std::function<void(EnvelopeMotion&)>& f) {
        f(once.envelope);
        for (EnvelopeRig& twin : twins)
            f(twin.envelope);
    };
    auto start = [&](int32_t first, int32_t last) {
        // The note follows the voice number and not the lane, so a twin's voice plays the same
        // note as its counterpart.
        for (int32_t v = first; v <= last; ++v)
            voice(v, [v](EnvelopeMotion& e, int32_t lane) { e.startVoice(lane, 60 + v, 100, true); });
    };
    all([](EnvelopeMotion& e) {
        EnvelopeRig::setSlot(e.attackTimeSaturn, 0.3f);
        EnvelopeRig::setSlot(e.decayTimeSaturn, 0.4f);
        EnvelopeRig::setSlot(e.loopRateSaturn, 0.3f);
        EnvelopeRig::setSlot(e.releaseTimeSaturn, 0.4f);
        e.setMorphShape(1, 1);
    });
    // Indexed by stage number, with room up to quickFade. It records the stages reached, so the
    // end of the test can show that the comparison covered them.
    std::vector<bool> seen(Stage::quickFade + 1, false);
    auto run = [&](const char* name, int32_t ticks) {
        for (int32_t t = 0; t < ticks; ++t) {
            all([](EnvelopeMotion& e) { e.process(); });
            for (int32_t v = 0; v < voices; ++v) {
                const EnvelopeMotion& a = once.envelope;
                const EnvelopeMotion& b = twins[v / 4].envelope;
                // The lane of voice v within its twin.
                const int32_t w = v % 4;
                ASSERT_EQ(std::bit_cast<uint32_t>(a.output[v]), std::bit_cast<uint32_t>(b.output[w]))
                    << name << ", tick " << t << ", voice " << v;
                ASSERT_EQ(std::bit_cast<uint32_t>(a.position[v]), std::bit_cast<uint32_t>(b.position[w]))
                    << name << ", tick " << t << ", voice " << v;
                ASSERT_EQ(std::bit_cast<uint32_t>(a.startLevel[v]), std::bit_cast<uint32_t>(b.startLevel[w]))
                    << name << ", tick " << t << ", voice " << v;
                ASSERT_EQ(a.stage[v], b.stage[w]) << name << ", tick " << t << ", voice " << v;
                seen[a.stage[v]] = true;
            }
        }
    };
    // The loop count and the linear setting count where a voice enters its decay, so the voices
    // without a loop go first and reach their decay before the loop count changes.
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // Each step builds on the voices left by the steps before, so moving one can change which
    // stages are running when a slot moves.
    const Step steps[] = {
        {"starts without a loop or a delay",
         [&] {
             all([](EnvelopeMotion& e) { e.setLoopCount(0); });
             // Voices 7 to 11 lie across the second and third groups, so a group can hold voices
             // in different stages.
             start(7, 11);
         }},
        {"delayed starts with a loop",
         [&] {
             all([](EnvelopeMotion& e) {
                 EnvelopeRig::setSlot(e.delaySaturn, 0.3f);
                 e.setLoopCount(3);
             });
             start(0, 3);
         }},
        {"linear starts",
         [&] {
             all([](EnvelopeMotion& e) { e.setLinear(true); });
             start(4, 6);
             all([](EnvelopeMotion& e) { e.setLinear(false); });
         }},
        {"the attack time moves",
         [&] { all([](EnvelopeMotion& e) { EnvelopeRig::setSlot(e.attackTimeSaturn, 0.2f); }); }},
        {"the decay time moves",
         [&] { all([](EnvelopeMotion& e) { EnvelopeRig::setSlot(e.decayTimeSaturn, 0.5f); }); }},
        {"voices of two groups start while the decay time differs between the groups",
         [&] {
             // The decay time now differs between the groups, so a single rate for the whole
             // envelope would be wrong. Each twin gets the offset of its own group in all its
             // lanes.
             once.envelope.decayTimeSaturn.setOffsetInput(spread);
             for (int32_t g = 0; g < 3; ++g)
                 twins[g].envelope.decayTimeSaturn.setOffsetInput(twinSpread[g]);
             // Without a delay, the voices started here can reach their decay while the spread is
             // still connected.
             all([](EnvelopeMotion& e) { EnvelopeRig::setSlot(e.delaySaturn, 0.0f); });
             start(5, 11);
         }},
        {"the decay time is one value again",
         [&] { all([](EnvelopeMotion& e) { e.decayTimeSaturn.setOffsetInput(nullptr); }); }},
        {"the loop rate moves",
         [&] { all([](EnvelopeMotion& e) { EnvelopeRig::setSlot(e.loopRateSaturn, 0.45f); }); }},
        {"voices release",
         [&] {
             // Takes at least one voice from each group, so that every group has a release running
             // when the release time moves.
             for (int32_t v : {0, 4, 7, 11})
                 voice(v, [](EnvelopeMotion& e, int32_t lane) { e.releaseVoice(lane); });
         }},
        {"the release time moves",
         [&] { all([](EnvelopeMotion& e) { EnvelopeRig::setSlot(e.releaseTimeSaturn, 0.3f); }); }},
        {"delayed starts again",
         [&] {
             // A value of 0.6 gives a delay of about 0.498 s, or 343 ticks. The voices are still
             // waiting when the next step moves the delay after 150 ticks.
             all([](EnvelopeMotion& e) { EnvelopeRig::setSlot(e.delaySaturn, 0.6f); });
             start(0, 2);
         }},
        {"the delay moves",
         [&] { all([](EnvelopeMotion& e) { EnvelopeRig::setSlot(e.delaySaturn, 0.2f); }); }},
    };
    for (const Step& step : steps) {
        step.change();
        // 150 ticks are about 0.22 s, short enough that stages begun in one step can still be
        // running when a later step moves a slot.
        run(step.name, 150);
    }
    run("the end", 3000);
    // Guards the test itself: if a change of times kept the voices out of one of these stages, the
    // bit comparison would pass without having tested it.
    for (int32_t s : {Stage::delay, Stage::attackRising, Stage::decayCurved, Stage::decayLinear,
                      Stage::decayExponential, Stage::loop, Stage::release})
        EXPECT_TRUE(seen[s]) << "stage " << s;
}

TEST(EnvelopeSettings, RefusedAndUnchangedValues) {
    FakeShapes shapes;
    // Three shapes make 0 to 2 the valid indexes.
    shapes.list(MotionShapeSource::List::envelope).resize(3);
    EnvelopeRig rig;
    EnvelopeMotion& e = rig.envelope;
    e.setMorphShape(0, 2);
    EXPECT_EQ(e.morphShape[0].load(), 2u);
    // The three calls fail in different ways: an index past the list, a shape place that does not
    // exist, and a negative index. None may disturb the stored values.
    e.setMorphShape(0, 3);
    e.setMorphShape(2, 1);
    e.setMorphShape(1, -1);
    EXPECT_EQ(e.morphShape[0].load(), 2u);
    EXPECT_EQ(e.morphShape[1].load(), 0u);

    // Clears the bits left by the rig's own setup, so that those seen below come from
    // setLoopCount.
    rig.instrument.clearRefresh();
    // The count is already 1, so no refresh may be asked for.
    e.setLoopCount(1);
    EXPECT_EQ(rig.instrument.refreshBits(), 0u);
    // Negative counts are raised to 0. That differs from the stored 1, so it counts as a change
    // and asks for a refresh.
    e.setLoopCount(-4);
    EXPECT_EQ(e.loopCountValue(), 0);
    EXPECT_EQ(rig.instrument.refreshBits(), refreshSettings);
    // The changed flag shares one atomic with the count, so code that wants the number has to use
    // loopCountValue and not the raw load.
    EXPECT_NE(e.loopCount.load() & EnvelopeMotion::loopCountChanged, 0u);

    e.setGateMode(2);
    EXPECT_EQ(e.gateModeChanged.load(), 1);
    // An unknown gate mode would leave notes that never end.
    e.setGateMode(7);
    EXPECT_EQ(e.gateMode.load(), 0);
}

TEST(EnvelopeRecord, RoundTripsThroughAStream) {
    FakeShapes shapes;
    // Four entries are needed for index 3 to be accepted below, both when it is set and when the
    // record is read.
    shapes.list(MotionShapeSource::List::envelope).resize(4);
    EnvelopeRig rig;
    EnvelopeMotion& e = rig.envelope;
    e.setMorphShape(0, 3);
    e.setMorphShape(1, 1);
    // The settings are moved away from what a new rig has; otherwise a reader that skipped a field
    // could still pass.
    e.setLoopCount(7);
    e.setFromZero(false);
    e.setLinear(true);
    e.setGateMode(2);
    e.setVelocityAmount(0.25f);
    e.setKeyTracking(0.75f);
    e.releaseTimeSaturn.setSlotSource(0, 5);
    e.releaseTimeSaturn.setSlotAmount(0, -0.5f);
    const std::vector<uint8_t> bytes = TEST::recordOf(e);

    EnvelopeRig other;
    ReadStream in(bytes);
    ASSERT_TRUE(other.envelope.readState(in.stream, originUserInterface));
    // The read must consume the whole record, because whatever follows in a stream starts right
    // behind it.
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(other.envelope.morphShape[0].load(), 3u);
    EXPECT_EQ(other.envelope.morphShape[1].load(), 1u);
    EXPECT_EQ(other.envelope.loopCountValue(), 7);
    EXPECT_EQ(other.envelope.fromZero.load(), 0);
    EXPECT_EQ(other.envelope.linear.load(), 1);
    EXPECT_EQ(other.envelope.gateMode.load(), 2);
    EXPECT_EQ(other.envelope.velocityAmount.load(), 0.25f);
    EXPECT_EQ(other.envelope.keyTracking.load(), 0.75f);
    EXPECT_EQ(other.envelope.releaseTimeSaturn.slotSource[0].load(), 5);
    // Writing the restored envelope again must give the same bytes, which also covers fields not
    // compared one by one above.
    EXPECT_EQ(TEST::recordOf(other.envelope), bytes);
    // The tail after the nine slot records: indexes, loops, flags, gate, amounts.
    const std::vector<uint8_t> tail(bytes.end() - 26, bytes.end());
    // The 26 bytes are two 4-byte shape indexes, the 4-byte loop count, two 1-byte flags, the
    // 4-byte gate mode and two 4-byte amounts.
    EXPECT_EQ(tail, TEST::Bytes().s32(3).s32(1).s32(7).u8(0).u8(1).s32(2).f32(0.25f).f32(0.75f).data);
}

TEST(EnvelopeRecord, OlderVersionsTakeTheirDefaults) {
    EnvelopeRig source;
    std::vector<uint8_t> slots = TEST::recordOf(source.envelope);
    // Keep the nine slot records, drop version and tail.
    slots = std::vector<uint8_t>(slots.begin() + 4, slots.end() - 26);

    for (uint32_t version : {1u, 2u}) {
        TEST::Bytes record;
        // Version 1 ends after a single byte behind the loop count. Version 2 adds another byte
        // and the gate mode.
        record.u32(version).append(slots).s32(0).s32(0).s32(1).u8(0);
        if (version == 2) record.u8(1).s32(1);
        record.u32(0xDEADBEEF); // the next record: must stay unread
        EnvelopeRig rig;
        // These are set away from the defaults, so the checks below show that reading an older
        // record puts the missing settings back and does not just leave them alone.
        rig.envelope.setFromZero(false);
        rig.envelope.setVelocityAmount(0.5f);
        ReadStream in(record.data);
        ASSERT_TRUE(rig.envelope.readState(in.stream, originUserInterface)) << version;
        // Reading the marker next proves that the reader stopped exactly at the end of the shorter
        // record.
        EXPECT_EQ(in.stream.readUInt32(), 0xDEADBEEFu) << version;
        EXPECT_EQ(rig.envelope.velocityAmount.load(), 0.0f);
        // Both records hold 0 in the byte after the loop count. In version 2 that turns fromZero
        // off; in version 1 it does not, and fromZero takes its default of 1.
        EXPECT_EQ(rig.envelope.fromZero.load(), version == 1 ? 1 : 0);
        EXPECT_EQ(rig.envelope.linear.load(), version == 1 ? 0 : 1);
        EXPECT_EQ(rig.envelope.gateMode.load(), version == 1 ? 0 : 1);
    }
}

TEST(EnvelopeRecord, RefusesNewerAndCutRecords) {
    EnvelopeRig rig;
    rig.envelope.setLoopCount(4);
    std::vector<uint8_t> bytes = TEST::recordOf(rig.envelope);
    std::vector<uint8_t> newer = bytes;
    // The version is the 32-bit number at the front, lowest byte first, so changing byte 0 makes
    // it 4.
    newer[0] = 4;
    EnvelopeRig other;
    ReadStream in(newer);
    EXPECT_FALSE(other.envelope.readState(in.stream, originUserInterface));
    // The record holds a loop count of 4, but the envelope keeps its own 1: a refused version must
    // leave this setting as it was.
    EXPECT_EQ(other.envelope.loopCountValue(), 1);
    // Removes the last amount and half of the one before it, so the data runs out in the middle of
    // a field.
    bytes.resize(bytes.size() - 6);
    ReadStream cut(bytes);
    EXPECT_FALSE(other.envelope.readState(cut.stream, originUserInterface));
}

} // namespace
} // namespace OV::HALVION
