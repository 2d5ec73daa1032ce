// The engine object: oversampling choice per quality family, the rates and counts that
// setSampleRate derives, the quality modes, construction and init (Saturn bindings, options, the
// Saturn list), reset and the cross-thread reset request, exit, and the maximum voice count.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include "synth/engine/ParameterValueBlock_HALVION.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;

// The factors are a pair, up and down: {3, 2} raises the rate by 3 and lowers it by 2. The choice
// goes by the target rate divided by the host rate, and anything above the last threshold gets
// 4/1.
TEST(Oversampling, FactorsByRateAndThreshold) {
    struct Case {
        float rate;
        std::pair<int32_t, int32_t> high; // 132000 family
        std::pair<int32_t, int32_t> mid;  // 88000 family
    };
    // At 44100 the quotients are 2.993 and 1.995, just enough for 3/1 and 2/1. At 96000 they are
    // 1.375 and 0.917, which gives 3/2 and 1/1. At 22050 both families end at 4/1, so the high one
    // stays below its target there.
    const Case cases[] = {
        {44100.0f, {3, 1}, {2, 1}},  {48000.0f, {3, 1}, {2, 1}},  {88200.0f, {3, 2}, {1, 1}},
        {96000.0f, {3, 2}, {1, 1}},  {192000.0f, {1, 1}, {1, 1}}, {132000.0f, {1, 1}, {1, 1}},
        {100000.0f, {3, 2}, {1, 1}}, {88000.0f, {3, 2}, {1, 1}},  {30000.0f, {4, 1}, {3, 1}},
        {32000.0f, {4, 1}, {3, 1}},  {22050.0f, {4, 1}, {4, 1}},  {66000.0f, {2, 1}, {3, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HalvionAudio::oversamplingFor(HalvionAudio::highQualityRate, c.rate), c.high) << c.rate;
        EXPECT_EQ(HalvionAudio::oversamplingFor(HalvionAudio::midQualityRate, c.rate), c.mid) << c.rate;
    }
    // Around each threshold of target / rate: 1.001, 1.501, 2.001, 3.001.
    struct Edge {
        float ratio;
        std::pair<int32_t, int32_t> factors;
    };
    // The rate is worked back from the wanted quotient. Each pair of edges lies 0.0001 below and
    // 0.0002 above its threshold, far enough apart for float rounding not to change the side.
    for (const Edge& e :
         {Edge{1.0009f, {1, 1}}, Edge{1.0012f, {3, 2}}, Edge{1.5009f, {3, 2}}, Edge{1.5012f, {2, 1}},
          Edge{2.0009f, {2, 1}}, Edge{2.0012f, {3, 1}}, Edge{3.0009f, {3, 1}}, Edge{3.0012f, {4, 1}}})
        EXPECT_EQ(HalvionAudio::oversamplingFor(88000.0f, 88000.0f / e.ratio), e.factors) << e.ratio;
    // Dividing by a rate of 0 would give a quotient beyond the last threshold, but the answer must
    // be 1/1 and not 4/1.
    EXPECT_EQ(HalvionAudio::oversamplingFor(88000.0f, 0.0f), (std::pair<int32_t, int32_t>{1, 1}));
}

// Fixture with an engine that is built but not yet initialised, so a test can look at the
// constructed state or set option values on the instrument before it calls initAt44100.
class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        // Changing the voice maximum calls back through the instrument, once with true before the
        // change and once with false after it. The engine is suspended for that time and starts
        // again from a reset.
        instrument.onRebuild = [this](bool begin) {
            if (begin)
                engine.suspend();
            else
                engine.reset();
        };
    }
    // The two fields are plain inputs. What follows from them changes in setSampleRate, so the
    // three lines belong together. Tests call this both before and after init.
    void rate(float hz, int32_t block) {
        engine.sampleRate = hz;
        engine.blockSize = block;
        engine.setSampleRate();
    }
    void initAt44100() {
        rate(44100.0f, 32);
        // The ASSERT leaves just this helper, so after a failed init the calling test would go on.
        ASSERT_TRUE(engine.init());
    }

    FakeInstrument instrument;
    // Comes after the instrument, whose address it takes. It is therefore also destroyed first.
    HalvionAudio engine{&instrument};
};

TEST_F(Engine, SampleRateAt44100Block16) {
    initAt44100();
    // Only the block size differs from initAt44100, so this also checks that the counts are
    // derived again after init.
    rate(44100.0f, 16);
    EXPECT_EQ(engine.highQualityFactors(), std::make_pair(3, 1));
    EXPECT_EQ(engine.midQualityFactors(), std::make_pair(2, 1));
    // The record holds the rate after oversampling: 3 * 44100 = 132300 here and 2 * 44100 = 88200
    // for the middle family. The value is repeated across the lanes, and the checks pick different
    // ones.
    EXPECT_EQ(engine.rateRecord(HalvionAudio::rateHighQuality).rate.lane(0), 132300.0f);
    EXPECT_EQ(engine.rateRecord(HalvionAudio::rateMidQuality).rate.lane(3), 88200.0f);
    EXPECT_EQ(engine.rateRecord(HalvionAudio::ratePlain).rate.lane(1), 44100.0f);
    // The modules run at half the plain rate, whatever the oversampling factors are.
    EXPECT_EQ(engine.moduleSampleRate, 22050.0f);
    EXPECT_EQ(HalvionAudioTestProbe::globalControls(engine).stepCount(), 28);
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::globalControls(engine).stepFraction(), 1.0f / 56.0f);
    EXPECT_EQ(engine.sectionStepCount(), 1);
    EXPECT_FLOAT_EQ(engine.sectionStepFraction().lane(2), 1.0f / 8.0f);
    EXPECT_EQ(HalvionAudioTestProbe::gainSmoother(engine).stepCount(), 7);
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::gainSmoother(engine).stepFraction(), 1.0f / 448.0f);
    // The periods multiply: 4 * 2 = 8 control ticks of 16 samples give the 128 samples between
    // slow ticks.
    EXPECT_EQ(engine.tickCounters().slowInnerPeriod(), 4);
    EXPECT_EQ(engine.tickCounters().slowOuterPeriod(), 2);
    // The hold counts slow ticks. 241 of them at 128 samples each are 30848 samples, about 0.7
    // seconds at this rate.
    EXPECT_EQ(engine.meterHoldTicks(), 241);
    EXPECT_EQ(engine.tickCounters().rampPeriod(), 2);
    // The rate record's derived constants.
    const SampleRateConstants& plain = engine.rateRecord(HalvionAudio::ratePlain);
    EXPECT_FLOAT_EQ(plain.inverseRate.lane(0), 1.0f / 44100.0f);
    EXPECT_FLOAT_EQ(plain.ratio44100.lane(0), 1.0f);
    EXPECT_FLOAT_EQ(plain.poleCoefficient.lane(0), 1.0f - 3.14f / 44100.0f);
    // The quotient is 1/3, so the result is close to -1.585. The tolerance leaves room for an
    // approximated logarithm, while the other constants are compared at float precision.
    EXPECT_NEAR(plain.log2RateOver132300.lane(0), std::log2(44100.0 / 132300.0), 1e-3);
}

TEST_F(Engine, SampleRateAt96000) {
    initAt44100();
    rate(96000.0f, 16);
    EXPECT_EQ(engine.highQualityFactors(), std::make_pair(3, 2));
    EXPECT_EQ(engine.midQualityFactors(), std::make_pair(1, 1));
    // 96000 * 3 / 2 = 144000, which lies above the 132000 aimed at. The middle family needs no
    // oversampling at this rate and stays at 96000.
    EXPECT_EQ(engine.rateRecord(HalvionAudio::rateHighQuality).rate.lane(0), 144000.0f);
    EXPECT_EQ(engine.rateRecord(HalvionAudio::rateMidQuality).rate.lane(0), 96000.0f);
    EXPECT_EQ(engine.moduleSampleRate, 48000.0f);
}

TEST_F(Engine, QualityModeSelectsTheRateRecordAndTheDecimator) {
    initAt44100();
    struct Case {
        int32_t mode;
        int32_t record;
        OversamplerSetting setting;
    };
    // Mode 0 plays at the plain rate with filter order 0, and modes 1 and 2 take the factors
    // derived for 44100 with order 4.
    for (const Case& c :
         {Case{0, HalvionAudio::ratePlain, {1, 1, 0}}, Case{1, HalvionAudio::rateMidQuality, {2, 1, 4}},
          Case{2, HalvionAudio::rateHighQuality, {3, 1, 4}}}) {
        engine.applyQualityMode(c.mode);
        // Addresses are compared: activeRate points at one of the engine's own records and is not
        // a copy of it.
        EXPECT_EQ(engine.activeRate, &engine.rateRecord(c.record)) << c.mode;
        EXPECT_EQ(engine.oversampling().up, c.setting.up) << c.mode;
        EXPECT_EQ(engine.oversampling().down, c.setting.down) << c.mode;
        EXPECT_EQ(engine.oversampling().order, c.setting.order) << c.mode;
    }
    // The decimator knows only 1/1, 2/1, 3/1, 3/2 and 4/1.
    OversamplerSetting s;
    // A pair outside the known set is not rounded to a neighbour: 2/3 and 5/1 both turn into 1/1.
    // The object can be configured again afterwards, as 3/2 shows.
    s.configure(2, 3, 4);
    EXPECT_EQ(std::make_pair(s.up, s.down), std::make_pair(1, 1));
    s.configure(5, 1, 4);
    EXPECT_EQ(std::make_pair(s.up, s.down), std::make_pair(1, 1));
    s.configure(3, 2, 4);
    EXPECT_EQ(std::make_pair(s.up, s.down), std::make_pair(3, 2));
}

TEST_F(Engine, EffectiveQualityFollowsTheSoundWhenTheGlobalModeIsThree) {
    initAt44100();
    // Global mode 3 hands the decision to the sound, and the mode set there counts. Any lower
    // global mode tested here wins over the sound.
    engine.setGlobalQualityMode(3);
    engine.setSoundQualityMode(1);
    EXPECT_EQ(engine.effectiveQuality(), 1);
    engine.setGlobalQualityMode(0);
    EXPECT_EQ(engine.effectiveQuality(), 0);
    // The global mode is an option of the instrument as well, so setting it in the engine also
    // stores it there.
    EXPECT_EQ(instrument.globalQualityMode, 0u);
}

// What holds before init and before a host has given a rate. The rate stands at 1 rather than 0
// until then, and the modulation sources already exist.
TEST_F(Engine, ConstructionDefaults) {
    EXPECT_EQ(engine.sampleRate, 1.0f);
    EXPECT_EQ(engine.soundQuality(), 2);
    EXPECT_EQ(engine.globalQuality(), 3);
    EXPECT_EQ(engine.appliedQuality(), 2);
    EXPECT_EQ(engine.activeRate, &engine.rateRecord(HalvionAudio::rateHighQuality));
    EXPECT_EQ(engine.unisonCount, 1);
    EXPECT_EQ(engine.tempoSet(), 120.0f);
    // The tempo starts out marked as changed, so its first reader takes up the 120 without a
    // setTempo call.
    EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::tempo), 1u);
    // -1 stands for an insert that has no place in the chain yet.
    for (const OV::GP::Shared<int32_t>& position : HalvionAudioTestProbe::insertChain(engine))
        EXPECT_EQ(position.load(), -1);
    EXPECT_GE(engine.voiceKeyRoom(), 10000u);
    EXPECT_GE(engine.saturnSlots().capacity(), 105u);
    for (int32_t n = 0; n < Source::count; ++n)
        EXPECT_NE(engine.sources[n], nullptr) << n;
    ASSERT_NE(HalvionAudioTestProbe::voiceManager(engine), nullptr);
    // The cast turns the engine's address into that of its VoiceHost part, which is the pointer
    // the voice manager holds.
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->host, static_cast<VoiceHost*>(&engine));
    // An engine built after another draws the seeds the first one drew: what it plays does not
    // depend on the engines built before it.
    HalvionAudio other(&instrument);
    // Three seeds are compared, because the oscillator sections keep their own beside the
    // engine's.
    EXPECT_EQ(other.seed(), engine.seed());
    EXPECT_EQ(other.wavetableOscillators().seed, engine.wavetableOscillators().seed);
    EXPECT_EQ(other.modOscillator().seed, engine.modOscillator().seed);
}

TEST_F(Engine, InitBindsTheEngineSaturnSlots) {
    // Set before init, since binding a slot reads the stored value. If it came later, base[0] of
    // the crossfade slot would not start at 0.25.
    instrument.values[54] = 0.25f;
    initAt44100();
    struct Binding {
        const Saturn* slot;
        int32_t parameter;
        uint32_t subSlots;
        float offset, scale, lower, upper;
    };
    const float twelfth = 1.0f / 12.0f;
    // A slot's result is offset + scale * base, kept between lower and upper. The pan with -1 and
    // 2 turns 0 to 1 into -1 to 1, and the noise colour turns it into -6 to 0. The filter
    // crossfade with 1 and -1 runs backwards. The two rows with -2 have no parameter number of
    // their own and take their value from an envelope, as checked further down.
    const Binding bindings[] = {
        {&engine.oscillatorAmpSlot(0), 11, 2, 0, 1, 0, 1},
        {&engine.oscillatorAmpSlot(1), 16, 2, 0, 1, 0, 1},
        {&engine.oscillatorAmpSlot(2), 21, 2, 0, 1, 0, 1},
        {&engine.noiseAmpSlot(), 24, 2, 0, 1, 0, 1},
        {&engine.feedbackAmpSlot(), 26, 2, 0, 1, 0, 1},
        {&engine.noiseColorSlot(), 23, 2, -6, 6, -6, 0},
        {&engine.modOscPitchSlot(), 28, 2, 0, 10.583333f, -4, 11.833333f},
        {&engine.modOscRingModSlot(), 29, 2, 0, 1, 0, 1},
        {&engine.modOscPhaseSlot(), 30, 2, 0, 1.5f, 0, 1.5f},
        {&engine.modOscPositionSlot(), 31, 2, 0, 1, 0, 1},
        {&engine.modOscFilterFmSlot(), 32, 2, 0, 1, 0, 1},
        {&engine.serialParallelSlot(), 39, 2, 0, 1, 0, 1},
        {&engine.filterCrossfadeSlot(), 54, 2, 1, -1, 0, 1},
        {&engine.ampGainSlot(), -2, 2, 0, 1, 0, 1},
        {&engine.panSlot(), 56, 2, -1, 2, -1, 1},
        {&engine.bypassGainSlot(), -2, 2, 0, 1, 0, 1},
        {&engine.glideTimeSlot(), 126, 1, 0, 1, 0, 1},
        {&engine.unisonPitchCrossfadeSlot(), 129, 1, 0, twelfth, 0, twelfth},
        {&engine.unisonPositionCrossfadeSlot(), 130, 1, 0, 1, 0, 1},
        {&engine.unisonPanCrossfadeSlot(), 131, 1, -1, 2, -1, 1},
    };
    for (const Binding& b : bindings) {
        SCOPED_TRACE(b.parameter);
        EXPECT_EQ(b.slot->engine, &engine);
        EXPECT_EQ(b.slot->parameterId.load(), b.parameter);
        EXPECT_EQ(b.slot->slotCount.load(), b.subSlots);
        // The scaler takes the last sub-slot: index 1 when there are two, index 0 when there is
        // one.
        EXPECT_EQ(b.slot->scalerSlot.load(), b.subSlots - 1);
        EXPECT_FLOAT_EQ(b.slot->offset.load(), b.offset);
        EXPECT_FLOAT_EQ(b.slot->scale.load(), b.scale);
        EXPECT_FLOAT_EQ(b.slot->lower.load(), b.lower);
        EXPECT_FLOAT_EQ(b.slot->upper.load(), b.upper);
    }
    EXPECT_EQ(engine.filterCrossfadeSlot().base[0].load(), 0.25f)
        << "bound slots start from the stored value";
    // The stored 0.25 gives 1 - 0.25 = 0.75 through the offset of 1 and the scale of -1.
    EXPECT_FLOAT_EQ(engine.filterCrossfadeSlot().evaluate(0).lane(0), 0.75f);
    // The amplifier and the bypass gain follow envelope 4.
    EXPECT_EQ(engine.ampGainSlot().slotSource[0].load(), 3);
    EXPECT_EQ(engine.bypassGainSlot().slotSource[0].load(), 3);
    EXPECT_EQ(instrument.sourceUseCount(3), 2);

    EXPECT_EQ(engine.motionSlotTypes[0].load(), MotionType::lfo);
    EXPECT_EQ(engine.motionSlotTypes[2].load(), MotionType::performer);
    EXPECT_EQ(engine.motionSlotTypes[3].load(), MotionType::stepper);
    EXPECT_EQ(engine.tempo.lane(3), 120.0f);
    EXPECT_TRUE(engine.isInitialised());
}

// The position in the list is part of what other code can rely on, so the test spells out the full
// order. A new slot has to be added here at its place, and the expected size changes with it.
TEST_F(Engine, SaturnListHoldsEverySlotInSectionOrder) {
    initAt44100();
    std::vector<std::pair<const Saturn*, std::string>> expected;
    // The name is there for the failure message, the comparison is by address.
    const auto add = [&](const Saturn& slot, std::string name) {
        expected.emplace_back(&slot, std::move(name));
    };
    // Turns an index into the number shown: substr(0, 1) is "1". The motions add 4 and so read "5"
    // to "8", after the four envelopes.
    const std::string digits = "12345678";
    const auto osc = [&](int32_t i) -> WavetableOSC::Oscillator& {
        return engine.wavetableOscillators().oscillators[i];
    };
    add(engine.oscillatorAmpSlot(0), "osc 1 amp");
    add(engine.oscillatorAmpSlot(1), "osc 2 amp");
    add(engine.oscillatorAmpSlot(2), "osc 3 amp");
    add(engine.noiseAmpSlot(), "noise amp");
    add(engine.feedbackAmpSlot(), "feedback amp");
    add(engine.noiseColorSlot(), "noise colour");
    add(engine.serialParallelSlot(), "serial/parallel");
    add(engine.filterCrossfadeSlot(), "filter crossfade");
    // The oscillators are listed by kind, three pitches, then three positions, then three second
    // parameters. The filters further down are listed one filter at a time.
    for (int32_t i = 0; i < 3; ++i)
        add(osc(i).pitch, "osc pitch " + digits.substr(i, 1));
    for (int32_t i = 0; i < 3; ++i)
        add(osc(i).position, "osc position " + digits.substr(i, 1));
    for (int32_t i = 0; i < 3; ++i)
        add(osc(i).intensity, "osc second parameter " + digits.substr(i, 1));
    add(engine.modOscPitchSlot(), "mod osc pitch");
    add(engine.modOscRingModSlot(), "mod osc ring mod");
    add(engine.modOscPhaseSlot(), "mod osc phase");
    add(engine.modOscPositionSlot(), "mod osc position");
    add(engine.modOscFilterFmSlot(), "mod osc filter fm");
    add(engine.panSlot(), "pan");
    add(engine.unisonPitchCrossfadeSlot(), "unison pitch");
    add(engine.unisonPositionCrossfadeSlot(), "unison position");
    add(engine.unisonPanCrossfadeSlot(), "unison pan");
    add(engine.glideTimeSlot(), "glide time");
    add(engine.vibratoModulator().rateSaturn, "vibrato rate");
    add(engine.vibratoModulator().depthSaturn, "vibrato depth");
    add(engine.bypassGainSlot(), "bypass amp");
    add(engine.ampGainSlot(), "amp");
    for (int32_t k = 0; k < 4; ++k)
        add(engine.masterEqualizer().slots[k], "eq " + digits.substr(k, 1));
    // The effect is the outer loop, so the four parameters of the first effect stand together
    // before those of the second.
    for (int32_t e = 0; e < 2; ++e)
        for (int32_t k = 0; k < 4; ++k)
            add(engine.masterEffect(e).slots[k],
                "effect " + digits.substr(e, 1) + " parameter " + digits.substr(k, 1));
    for (int32_t i = 0; i < 2; ++i) {
        add(engine.insert(i).slot1, "insert " + digits.substr(i, 1) + " first");
        add(engine.insert(i).slot2, "insert " + digits.substr(i, 1) + " second");
    }
    for (int32_t f = 0; f < 2; ++f) {
        const FilterPack::Filter& filter = engine.filters().filters[f];
        add(filter.cutoff, "filter " + digits.substr(f, 1) + " cutoff");
        add(filter.bandwidth, "filter " + digits.substr(f, 1) + " bandwidth");
        add(filter.resonance, "filter " + digits.substr(f, 1) + " resonance");
    }
    // Nine slots per envelope make 36, and the four slots of each motion below add 16 more.
    for (int32_t n = 0; n < 4; ++n) {
        const EnvelopeMotion& env = engine.envelope(n);
        const std::string e = "envelope " + digits.substr(n, 1) + " ";
        add(env.delaySaturn, e + "delay");
        add(env.attackTimeSaturn, e + "attack time");
        add(env.attackLevelSaturn, e + "attack level");
        add(env.decayTimeSaturn, e + "decay time");
        add(env.decayLevelSaturn, e + "decay level");
        add(env.loopRateSaturn, e + "loop rate");
        add(env.sustainLevelSaturn, e + "sustain level");
        add(env.loopMorphSaturn, e + "loop morph");
        add(env.releaseTimeSaturn, e + "release time");
    }
    for (int32_t n = 0; n < 4; ++n) {
        const std::string m = "motion " + digits.substr(n + 4, 1) + " ";
        add(engine.motionRateSaturn(n), m + "rate");
        add(engine.motionAmpSaturn(n), m + "amount");
        add(engine.motionCrossfadeSaturn(n), m + "crossfade");
        add(engine.motionIndLevelSaturn(n), m + "level");
    }

    // An ASSERT, because the loop below indexes the engine's list by the size of the expected one
    // and must not run past its end.
    ASSERT_EQ(engine.saturnSlots().size(), expected.size());
    // 31 slots up to the amplifier, 4 for the equaliser, 8 for the effects, 4 for the inserts, 6
    // for the filters, 36 for the envelopes and 16 for the motions make 105.
    EXPECT_EQ(engine.saturnSlots().size(), 105u) << "the list fills its reserved capacity exactly";
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(engine.saturnSlots()[i], expected[i].first)
            << "position " << i << ": " << expected[i].second;
}

TEST_F(Engine, SaturnListIsRebuiltNotAppendedOnASecondInit) {
    initAt44100();
    // A copy, since the engine's own list is built anew by the second init. The pointers can be
    // compared because the slots stay at their addresses. A list that was appended to would hold
    // 210 entries.
    const std::vector<Saturn*> first = engine.saturnSlots();
    engine.exit();
    initAt44100();
    EXPECT_EQ(engine.saturnSlots(), first);
}

TEST_F(Engine, InitAppliesTheOptions) {
    // init reads the options from the instrument, so they are set before it. Each differs from
    // what the engine would otherwise start with.
    instrument.globalQualityMode = 1;
    instrument.maxNumVoices = 24;
    instrument.globalTune = 3.5f;
    instrument.externalSync = true;
    instrument.envelopeHoldRelease = false;
    initAt44100();
    EXPECT_EQ(engine.globalQuality(), 1);
    EXPECT_EQ(engine.effectiveQuality(), 1);
    EXPECT_EQ(engine.maxVoices.load(), 24);
    // One store for the step to 24 voices. The rebuild calls next to it show the change wrapped in
    // a single pair, begin and then end.
    EXPECT_EQ(instrument.maxVoicesStores, 1) << "the option is written back when the count changes";
    EXPECT_EQ(instrument.rebuildCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(engine.globalTune.load(), 3.5f);
    EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::tune), 255u);
    EXPECT_TRUE(engine.externalSyncOn());
    EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::externalSync), 1u);
    EXPECT_EQ(instrument.externalSyncStores, 1);
    EXPECT_FALSE(engine.envelopeHoldReleaseOn());
    EXPECT_NE(instrument.uiRefresh & refreshSettings, 0u);
    EXPECT_EQ(engine.voiceCount.load(), 0);

    // Out-of-range option values read as the defaults.
    FakeInstrument odd;
    odd.globalQualityMode = 9;
    odd.maxNumVoices = 500;
    odd.globalTune = 30.0f;
    HalvionAudio other(&odd);
    other.sampleRate = 44100.0f;
    other.blockSize = 32;
    // init is called without setSampleRate here: the two fields set above are enough for it.
    other.init();
    EXPECT_EQ(other.globalQuality(), 3);
    EXPECT_EQ(other.maxVoices.load(), 64);
    // A value out of range is replaced by the default and not moved to the nearest limit, so a
    // tune of 30 becomes 0.
    EXPECT_EQ(other.globalTune.load(), 0.0f);
}

// The unison count may not exceed the number of voices that exist, so lowering the maximum has to
// take the count down with it.
TEST_F(Engine, LoweringTheMaximumVoicesLowersTheUnisonCount) {
    initAt44100();
    engine.unisonCount = 12;
    // The count is held twice, as the one in use and the one last requested. Both are set to 12,
    // because a request left above the new maximum would bring the old count back.
    HalvionAudioTestProbe::pendingUnisonCount(engine).store(12);
    // Just the first lane gets a value. The lanes added by the later growth have to be filled from
    // it, since a macro is the same for each voice.
    engine.sources[Source::firstMacro + 2]->output[0] = 0.75f;
    engine.setMaxVoices(8);
    EXPECT_EQ(engine.maxVoices.load(), 8);
    EXPECT_EQ(engine.unisonCount, 8);
    EXPECT_EQ(engine.unisonCountSet(), 8);
    engine.setMaxVoices(40);
    // Index 39 is the last of the 40 lanes, which did not exist while the maximum was 8.
    EXPECT_EQ(engine.sources[Source::firstMacro + 2]->output[39], 0.75f)
        << "new lanes take the macro's value";
    const size_t calls = instrument.rebuildCalls.size();
    engine.setMaxVoices(40);
    EXPECT_EQ(instrument.rebuildCalls.size(), calls) << "no change, no rebuild";
    engine.setMaxVoices(0);
    // A request of 0 is raised to 1, so at least one voice stays.
    EXPECT_EQ(engine.maxVoices.load(), 1);
}

TEST_F(Engine, VoiceCountKeepsItsDerivedCounts) {
    initAt44100();
    struct Case {
        int32_t requested, count, groups, full, last;
    };
    // Voices are worked in groups of four. Five voices make two groups, of which one is full and
    // the other holds 1. With 4 or 16 the last group is full and its remainder reads 0. 17 is cut
    // to the maximum of 16 in force here, and -3 is raised to 0.
    for (const Case& c : {Case{0, 0, 0, 0, 0}, Case{1, 1, 1, 0, 1}, Case{4, 4, 1, 1, 0}, Case{5, 5, 2, 1, 1},
                          Case{16, 16, 4, 4, 0}, Case{17, 16, 4, 4, 0}, Case{-3, 0, 0, 0, 0}}) {
        engine.setVoiceCount(c.requested, false);
        EXPECT_EQ(engine.voiceCount.load(), c.count) << c.requested;
        EXPECT_EQ(engine.voiceGroupCount, c.groups) << c.requested;
        EXPECT_EQ(engine.fullVoiceGroups, c.full) << c.requested;
        EXPECT_EQ(engine.lastGroupVoices, c.last) << c.requested;
    }
}

TEST_F(Engine, ResetClearsTheVoicesAndTheSignalState) {
    initAt44100();
    // The state is disturbed in several places first, so that each check after the reset has
    // something to find. A reset that missed one of them would leave the value behind.
    engine.setVoiceCount(9, false);
    HalvionAudioTestProbe::voiceManager(engine)->voices[5].active = 1;
    HalvionAudioTestProbe::voiceManager(engine)->sustainPedal = 1;
    HalvionAudioTestProbe::feedbackTaps(engine)[2][17] = 0.5f;
    engine.startVoice(3, 60, 100, 0, false, false);
    ASSERT_EQ(engine.voicePaths(3), 3);
    HalvionAudioTestProbe::globalControls(engine).setTarget(29, 0.8f);
    engine.setBendRangeUp(12.0f);
    // Five samples move the tick counter off its start. Without them the later check for 1 would
    // hold even if reset did not touch the counter.
    engine.render(nullptr, nullptr, 5);
    ASSERT_GT(engine.tickCounters().samplesToControl(), 1);
    engine.setPitchBend(0.2f);
    ASSERT_FLOAT_EQ(engine.bendOffset(), 0.2f);
    engine.reset();
    EXPECT_EQ(engine.voiceCount.load(), 0);
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->voices[5].active, 0);
    EXPECT_EQ(HalvionAudioTestProbe::voiceManager(engine)->sustainPedal, 0);
    EXPECT_EQ(HalvionAudioTestProbe::feedbackTaps(engine)[2][17], 0.0f);
    EXPECT_EQ(engine.voicePaths(3), 0);
    // Reset does not put the controls back to 0: it ends the ramp at its target, so the user's 0.8
    // stays. No steps are left afterwards, which reads as -1.
    EXPECT_EQ(HalvionAudioTestProbe::globalControls(engine).value(29), 0.8f);
    EXPECT_EQ(HalvionAudioTestProbe::globalControls(engine).stepsLeft(), -1);
    EXPECT_EQ(engine.tickCounters().samplesToControl(), 1);
    EXPECT_EQ(engine.bendOffset(), 0.0f);
}

TEST_F(Engine, AResetRequestFromAnotherThreadRunsOnce) {
    initAt44100();
    EXPECT_FALSE(engine.runRequestedReset());
    engine.setVoiceCount(6, false);
    // The other thread merely leaves a request. The voices are cleared later, on the thread that
    // calls runRequestedReset.
    std::thread editor([&] { engine.requestReset(); });
    // Joined before the check, so the request is certain to be in place and the result does not
    // depend on timing.
    editor.join();
    EXPECT_TRUE(engine.runRequestedReset());
    EXPECT_EQ(engine.voiceCount.load(), 0);
    // The first run used up the request, so a second call finds none and leaves the engine as it
    // is.
    EXPECT_FALSE(engine.runRequestedReset());
}

// exit may be called on an engine that was never initialised and again after the first exit, so
// callers need not keep track of the state.
TEST_F(Engine, ExitTwiceOrWithoutInitDoesNothing) {
    engine.exit();
    EXPECT_FALSE(engine.isInitialised());
    initAt44100();
    engine.exit();
    engine.exit();
    EXPECT_FALSE(engine.isInitialised());
}

TEST_F(Engine, SampleRateBeforeInitLeavesTheSourcesAlone) {
    struct Counting : SaturnModulator {
        // Counts the calls instead of computing anything, so the test can see when the engine
        // passes a rate on.
        void setSampleRate() override { ++calls; }
        int calls = 0;
    };
    auto* envelope = new Counting();
    // The engine holds its sources by plain pointer and deletes them itself, so the one being
    // replaced has to be freed here. The new one must come from new and must not be deleted by the
    // test.
    delete engine.sources[0];
    engine.sources[0] = envelope; // owned by the engine from here
    rate(48000.0f, 16);
    // Before init the rate is kept but not passed on. init then makes the one call, with the rate
    // and block in force by that time.
    EXPECT_EQ(envelope->calls, 0);
    initAt44100();
    EXPECT_EQ(envelope->calls, 1);
    EXPECT_EQ(envelope->sampleRate, 44100.0f);
    EXPECT_EQ(envelope->blockSize, 32);
    rate(44100.0f, 32);
    EXPECT_EQ(envelope->calls, 1) << "unchanged rate and block, no call";
    rate(44100.0f, 16);
    // A new block size alone is enough for a call, even though the rate stays at 44100.
    EXPECT_EQ(envelope->calls, 2);
}

TEST(ParameterValueBlock, FreshBlockAndBounds) {
    FakeInstrument instrument;
    ParameterValueBlock block(&instrument);
    for (int32_t id = 0; id < ParameterValueBlock::parameterCount; ++id) {
        EXPECT_EQ(block.value(id), 0.0f);
        EXPECT_EQ(block.pendingValues[id].load(), 0.0f);
    }
    // Starts at -1, so a fresh block is told apart from one that has read version 0.
    EXPECT_EQ(block.readVersion, -1);
    EXPECT_EQ(block.pendingFlag.load(), 0);
    EXPECT_EQ(block.instrument, &instrument);
    // 201 is the last id accepted. A write to 202 or -1 is ignored and a read of either gives 0,
    // so a wrong id cannot touch a neighbouring value.
    block.setValue(201, 0.5f);
    block.setValue(202, 0.5f);
    block.setValue(-1, 0.5f);
    EXPECT_EQ(block.value(201), 0.5f);
    EXPECT_EQ(block.value(202), 0.0f);
    EXPECT_EQ(block.value(-1), 0.0f);
}

TEST_F(Engine, SwitchingAMasterEffectTypeTakesTheTypeParametersPath) {
    initAt44100();
    // init can leave entries of its own, and clearing them means that the last origin found below
    // comes from the switch.
    instrument.stateChanged.clear();
    // From the editor: at once, with the host told by that origin.
    EXPECT_TRUE(engine.switchMasterEffectType(0, 13, originUserInterface));
    EXPECT_EQ(engine.masterEffect(0).menuType.load(), 13);
    ASSERT_FALSE(instrument.stateChanged.empty());
    EXPECT_EQ(instrument.stateChanged.back(), originUserInterface);
    // False means that nothing was switched. Here the request is valid, but the type is already in
    // force.
    EXPECT_FALSE(engine.switchMasterEffectType(0, 13, originUserInterface)) << "the type already playing";
    // Effect 2 offers no type 13 (nor 15, 16); its type 14 stands where 13 would.
    EXPECT_FALSE(engine.switchMasterEffectType(1, 13, originUserInterface));
    EXPECT_FALSE(engine.switchMasterEffectType(1, 15, originUserInterface));
    EXPECT_TRUE(engine.switchMasterEffectType(1, 14, originUserInterface));
    EXPECT_EQ(engine.masterEffect(1).menuType.load(), 14);
    EXPECT_TRUE(engine.switchMasterEffectType(1, SingleMasterEffect::menuNone, originUserInterface));
    EXPECT_EQ(engine.masterEffect(1).menuType.load(), SingleMasterEffect::menuNone);
    // Index 2 and index -1 name no effect, and 18 and -1 are outside the list of types. The
    // function refuses them, so callers may pass unchecked numbers.
    for (const auto& [effect, type] : {std::pair{2, 1}, std::pair{-1, 1}, std::pair{0, 18}, std::pair{0, -1}})
        EXPECT_FALSE(engine.switchMasterEffectType(effect, type, originUserInterface))
            << effect << " " << type;
    // From the audio thread: handed over, and in force once the main thread runs the hand-over.
    EXPECT_TRUE(engine.switchMasterEffectType(0, 1, originAudio));
    EXPECT_EQ(engine.masterEffect(0).menuType.load(), 13);
    engine.runDeferredParameters();
    EXPECT_EQ(engine.masterEffect(0).menuType.load(), 1);
}

} // namespace
} // namespace OV::HALVION
