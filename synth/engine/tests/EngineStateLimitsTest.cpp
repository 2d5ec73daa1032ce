// Values no sound can hold, met in an engine state, through the parameter path and through the
// option setters: each is refused (a refused state leaves the engine as it was) or lands in its
// range (an option then plays and is kept exactly like the value it is limited to), and the note
// played afterwards gives finite samples. The engine plays the saw table on all three oscillators
// with their phases reset at every note, so that a start phase reaches the wavetable read at once.
#include "synth/engine/tests/EnginePlayer.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include "synth/modules/EngineContext_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::Bytes;
using TEST::Player;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

class Limits : public ::testing::Test {
protected:
    // GoogleTest runs this once for the whole suite, so the table is built a single time although
    // the tests construct hundreds of players. release() hands ownership to the raw static
    // pointer, and TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        buildOversamplingTables();
        table = TEST::makeSawTable().release();
    }
    static void TearDownTestSuite() {
        delete table;
        table = nullptr;
    }
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test gets as far
    // as dereferencing a null table.
    void SetUp() override { ASSERT_NE(table, nullptr); }

    // Static because GoogleTest makes a new fixture object for each test. Player stores the
    // table's header() in its oscillators, so the table has to outlive every player; they are
    // locals of the test bodies and are gone before the suite is torn down.
    static Wavetable* table;
};

Wavetable* Limits::table = nullptr;

// Both ends belong to the range. A NaN makes both comparisons false and so counts as out of range,
// which lets callers skip a separate finiteness check.
bool within(float x, float first, float last) {
    return x >= first && x <= last;
}

// The integer overload keeps the comparison exact. Through float, large values would round:
// 16777217 would become 16777216.
bool within(int32_t x, int32_t first, int32_t last) {
    return x >= first && x <= last;
}

// One field of the engine state: how the writer is made to hold a value, and whether an engine
// that took a state holds that field in its range.
struct Field {
    const char* name;
    // Selects the list of test values. Only float fields are given NaN and the infinities, since
    // converting those to int32_t is undefined behaviour.
    bool isFloat;
    // Writes the engine's stored value directly instead of calling the option's setter, so that a
    // limit applied in the setter cannot keep the bad value out of the written state.
    std::function<void(HalvionAudio&, double)> set;
    std::function<bool(const HalvionAudio&)> inRange;
};

// Builds 24 entries: three for each of the three oscillators and fifteen for the rest of the
// engine. Seven of them are float fields. The lambdas capture the index and i32 by value because
// they are called after the loop variables and this function's locals are gone.
std::vector<Field> fields() {
    std::vector<Field> f;
    // Expects a value that fits int32_t. INT_MIN, INT_MAX and -1 are all exact as doubles, so the
    // cast changes none of them.
    const auto i32 = [](double v) { return static_cast<int32_t>(v); };
    for (int32_t n = 0; n < 3; ++n) {
        f.push_back({"start phase", true,
                     [n](HalvionAudio& e, double v) {
                         e.wavetableOscillators().oscillators[n].startPhase.store(static_cast<float>(v));
                     },
                     [n](const HalvionAudio& e) {
                         // Phases of either sign are legal, so the test value -1.0 sits exactly on
                         // the edge and may be taken unchanged.
                         return within(e.wavetableOscillators().oscillators[n].startPhase.load(), -1.0f,
                                       1.0f);
                     }});
        f.push_back({"oscillator mode", false,
                     [n, i32](HalvionAudio& e, double v) {
                         e.wavetableOscillators().oscillators[n].mode.store(i32(v));
                     },
                     [n](const HalvionAudio& e) {
                         // The mode range is asked of the oscillator class rather than written out
                         // here, so this check follows the class when its set of modes changes.
                         return WavetableOSC::validMode(e.wavetableOscillators().oscillators[n].mode.load());
                     }});
        f.push_back({"wavetable id", false,
                     [n, i32](HalvionAudio& e, double v) {
                         e.wavetableOscillators().oscillators[n].wavetableId.store(i32(v));
                     },
                     [n](const HalvionAudio& e) {
                         return WavetableOSC::validWavetableId(
                             e.wavetableOscillators().oscillators[n].wavetableId.load());
                     }});
    }
    f.push_back(
        {"modulation oscillator phase", true,
         [](HalvionAudio& e, double v) { e.modOscillator().phaseOffset.store(static_cast<float>(v)); },
         [](const HalvionAudio& e) { return within(e.modOscillator().phaseOffset.load(), -1.0f, 1.0f); }});
    for (int32_t n = 0; n < 2; ++n)
        f.push_back({"filter key tracker mode", false,
                     [n, i32](HalvionAudio& e, double v) {
                         // The value goes into liveMode, while the check reads it back through
                         // mode().
                         HalvionAudioTestProbe::filterKeyTrackers(e)[n].liveMode.store(i32(v));
                     },
                     [n](const HalvionAudio& e) {
                         return KeyTracker::validMode(HalvionAudioTestProbe::filterKeyTrackers(e)[n].mode());
                     }});
    f.push_back({"pitch key tracker mode", false,
                 [i32](HalvionAudio& e, double v) {
                     HalvionAudioTestProbe::pitchKeyTrackers(e)[4].liveMode.store(i32(v));
                 },
                 [](const HalvionAudio& e) {
                     return KeyTracker::validMode(HalvionAudioTestProbe::pitchKeyTrackers(e)[4].mode());
                 }});
    f.push_back(
        {"unison count", false,
         [i32](HalvionAudio& e, double v) { HalvionAudioTestProbe::pendingUnisonCount(e).store(i32(v)); },
         [](const HalvionAudio& e) { return within(e.unisonCountSet(), 1, 64); }});
    f.push_back(
        {"voice mode", false,
         [i32](HalvionAudio& e, double v) { HalvionAudioTestProbe::pendingVoiceMode(e).store(i32(v)); },
         [](const HalvionAudio& e) { return within(e.voiceModeSet(), 0, 2); }});
    f.push_back(
        {"trigger mode", false,
         [i32](HalvionAudio& e, double v) { HalvionAudioTestProbe::pendingTriggerMode(e).store(i32(v)); },
         [](const HalvionAudio& e) { return within(e.triggerModeSet(), 0, 2); }});
    f.push_back({"bend range down", true,
                 [](HalvionAudio& e, double v) {
                     HalvionAudioTestProbe::pitchBendDownSemitones(e).store(static_cast<float>(v));
                 },
                 [](const HalvionAudio& e) { return within(e.bendRangeDownSet(), -24.0f, 24.0f); }});
    f.push_back({"bend range up", true,
                 [](HalvionAudio& e, double v) {
                     HalvionAudioTestProbe::pitchBendUpSemitones(e).store(static_cast<float>(v));
                 },
                 [](const HalvionAudio& e) { return within(e.bendRangeUpSet(), -24.0f, 24.0f); }});
    f.push_back(
        {"feedback position", false,
         [i32](HalvionAudio& e, double v) { HalvionAudioTestProbe::feedbackPosition(e).store(i32(v)); },
         [](const HalvionAudio& e) { return within(e.feedbackPositionSelected(), -1, 3); }});
    f.push_back(
        {"noise type", false,
         [i32](HalvionAudio& e, double v) { HalvionAudioTestProbe::noiseTableIndex(e).store(i32(v)); },
         [](const HalvionAudio& e) { return within(e.noiseTableSelected(), 0, 11); }});
    f.push_back({"bypass source", false,
                 [i32](HalvionAudio& e, double v) { HalvionAudioTestProbe::bypassSource(e).store(i32(v)); },
                 [](const HalvionAudio& e) { return within(e.bypassSourceSelected(), 0, 3); }});
    f.push_back({"insert chain entry", false,
                 [i32](HalvionAudio& e, double v) { HalvionAudioTestProbe::insertChain(e)[3].store(i32(v)); },
                 [](const HalvionAudio& e) {
                     for (const OV::GP::Shared<int32_t>& entry : HalvionAudioTestProbe::insertChain(e))
                         if (!within(entry.load(), -1, 1)) return false;
                     return true;
                 }});
    f.push_back({"sound quality mode", false,
                 [i32](HalvionAudio& e, double v) { HalvionAudioTestProbe::soundQualityMode(e) = i32(v); },
                 [](const HalvionAudio& e) { return within(e.soundQuality(), 0, 2); }});
    f.push_back({"tempo", true,
                 [](HalvionAudio& e, double v) {
                     HalvionAudioTestProbe::internalTempo(e).store(static_cast<float>(v));
                 },
                 [](const HalvionAudio& e) { return std::isfinite(e.tempoSet()); }});
    return f;
}

// Each case writes a state from one engine and reads it into another. Seven float fields with six
// values and seventeen integer fields with three make 93 cases, each run for two origins: 186
// pairs of engines.
TEST_F(Limits, AStateWithAValueOutOfRangeIsRefusedOrLandsInRange) {
    const double floatValues[] = {nan, inf, -inf, INT_MIN, INT_MAX, -1.0};
    const double intValues[] = {INT_MIN, INT_MAX, -1.0};
    for (const Field& field : fields()) {
        // The two arrays differ in length and so in type; wrapping both in vectors gives the
        // conditional one common type. The chosen vector lives until the loop ends.
        for (double value : field.isFloat
                                ? std::vector<double>(std::begin(floatValues), std::end(floatValues))
                                : std::vector<double>(std::begin(intValues), std::end(intValues))) {
            for (int32_t origin : {originUserInterface, originAudio}) {
                SCOPED_TRACE(std::string(field.name) + " = " + std::to_string(value) + ", origin " +
                             std::to_string(origin));
                // Fresh players for every case, so no value carries over from the one before.
                auto source = std::make_unique<Player>(*table);
                field.set(source->engine, value);
                // state() expects the write to succeed, so the writer has to store the bad value
                // as it is; limiting or refusing it is left to the reader.
                const Bytes bytes = source->state();

                auto target = std::make_unique<Player>(*table);
                // Taken before the read, because a refused read is judged by comparing the whole
                // state byte for byte with this copy.
                const Bytes before = target->state();
                if (target->read(bytes, origin)) {
                    EXPECT_TRUE(field.inRange(target->engine));
                    // Starts at zero, so an id that deriveParameters leaves untouched passes the
                    // range check below as 0.
                    float derived[HalvionAudio::parameterCount] = {};
                    target->engine.engineState().deriveParameters(derived);
                    // Parameters below 137 are not looked at. For the others, a NaN fails within()
                    // just as a value outside 0 to 1 does.
                    for (int32_t id = 137; id < HalvionAudio::parameterCount; ++id)
                        EXPECT_TRUE(within(derived[id], 0.0f, 1.0f)) << "parameter " << id;
                } else {
                    // The player's version starts at -1 and is also what its instrument reports as
                    // the state tag, so a refusal must leave it at that value.
                    EXPECT_EQ(target->readVersion, -1);
                    EXPECT_TRUE(target->state() == before) << "a refused state changed the engine";
                }
                // Runs after acceptance and refusal alike. playNote() returns NaN as soon as one
                // sample is not finite, so this single check covers 12 blocks of 256 frames in two
                // channels, 6144 samples.
                EXPECT_TRUE(std::isfinite(target->playNote()));
            }
        }
    }
}

TEST_F(Limits, TheWriterStillReadsBackAndPlays) {
    // The same engines with every field in range: the state is taken whole and the note sounds.
    Player source(*table);
    source.engine.wavetableOscillators().setStartPhase(1, 0.75f);
    source.engine.setOscillatorPhase(3, 0.25f);
    Player target(*table);
    // Fatal, because the checks after it say nothing about the round trip if the state was not
    // taken.
    ASSERT_TRUE(target.read(source.state(), originUserInterface));
    EXPECT_FLOAT_EQ(target.engine.wavetableOscillators().oscillators[1].startPhase.load(), 0.75f);
    // A comparison with NaN is false, so this fails on samples that are not finite as well as on a
    // silent note.
    EXPECT_GT(target.playNote(), 0.01f);
}

TEST_F(Limits, PhasesBeyondACycleAreWrappedAndOthersIgnored) {
    struct Case {
        float given;
        float stored; // the start phase the oscillator then holds (it started at 0.25)
    };
    // Phases from -1 to 1 are kept as given, sign included. Beyond that only the fraction above
    // the next lower whole number stays: 2.75 - 2 = 0.75 and -1.5 + 2 = 0.5. A float as large as
    // 1e30 has no fractional part, hence 0.
    const Case cases[] = {{0.5f, 0.5f},  {1.0f, 1.0f}, {-0.25f, -0.25f}, {2.75f, 0.75f}, {-1.5f, 0.5f},
                          {1e30f, 0.0f}, {nan, 0.25f}, {inf, 0.25f},     {-inf, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Player p(*table);
        // Sets a known phase first. No wrapped or kept value in the table equals 0.25, so finding
        // it afterwards shows that the second call was ignored.
        p.engine.setOscillatorPhase(0, 0.25f);
        p.engine.setOscillatorPhase(0, c.given);
        EXPECT_FLOAT_EQ(p.engine.wavetableOscillators().oscillators[0].startPhase.load(), c.stored);
        EXPECT_GT(p.playNote(), 0.01f);
    }
}

TEST_F(Limits, EveryParameterTakesAnyFloat) {
    const float values[] = {nan, inf, -inf, -1.0f, 1e30f, -1e30f, 2.0f};
    for (float value : values) {
        SCOPED_TRACE(value);
        Player p(*table);
        const Bytes before = p.state();
        // All ids go to the same engine, so the note at the end is played with every accepted
        // value in force together.
        for (int32_t id = 0; id < HalvionAudio::parameterCount; ++id) {
            const bool taken = p.engine.dispatchParameter(id, value, originUserInterface);
            // A value that is not finite reaches no setter.
            if (!std::isfinite(value)) {
                EXPECT_FALSE(taken) << id;
            }
        }
        // Runs before the state is compared, so that a change put off by the dispatch would show
        // up in the bytes as well.
        p.engine.runDeferredParameters();
        if (!std::isfinite(value)) {
            EXPECT_TRUE(p.state() == before);
        }
        EXPECT_TRUE(std::isfinite(p.playNote()));
    }
}

// An option setter given values beyond its range, and the value it limits each to (none: the value
// is refused and the option keeps what it held); what makes the option heard runs after it either way.
struct OptionSetter {
    const char* name;
    std::vector<double> beyond;
    std::function<void(HalvionAudio&, double)> set;
    // Receives the engine because some limits depend on what it currently holds, such as the other
    // end of a motion range. An empty optional means the value is refused.
    std::function<std::optional<double>(const HalvionAudio&, double)> limit;
    // Empty for options that need no extra step; the test checks for that before calling it.
    std::function<void(HalvionAudio&)> heard = nullptr;
};

std::vector<OptionSetter> optionSetters() {
    const auto i32 = [](double v) { return static_cast<int32_t>(v); };
    const auto f32 = [](double v) { return static_cast<float>(v); };
    const auto refused = [](const HalvionAudio&, double) { return std::optional<double>(); };
    // Returns a function that holds both ends by value, so it stays valid after this one returns.
    // With 1 and 64, a value of 65 gives 64 and INT_MIN gives 1.
    const auto clampedTo = [](double first, double last) {
        return [first, last](const HalvionAudio&, double v) {
            return std::optional<double>(std::clamp(v, first, last));
        };
    };
    // Values that are not finite are refused; finite ones are limited to the range.
    const auto finiteClampedTo = [](double first, double last) {
        return [first, last](const HalvionAudio&, double v) {
            // Finiteness is tested first because std::clamp would pass an infinity off as a range
            // end, and NaN has no place in its ordering. With -24 and 24, 1e30 gives 24 while
            // infinity is refused.
            return std::isfinite(v) ? std::optional<double>(std::clamp(v, first, last)) : std::nullopt;
        };
    };
    const std::vector<double> ints = {INT_MIN, INT_MAX, -1};
    // 1e30 still fits a float, so it arrives as a large finite value and not as infinity. 25 and
    // -25 lie just past the 24 semitone limits.
    const std::vector<double> floats = {nan, inf, -inf, -1e30, 1e30, -25.0, 25.0};
    std::vector<OptionSetter> s = {
        {"setNoiseType",
         {INT_MIN, INT_MAX, -1, 12},
         [i32](HalvionAudio& e, double v) { e.setNoiseType(i32(v)); },
         refused},
        {"setFeedbackPosition",
         {INT_MIN, INT_MAX, -2, 4},
         [i32](HalvionAudio& e, double v) { e.setFeedbackPosition(i32(v)); },
         refused},
        {"setBypassSource",
         {INT_MIN, INT_MAX, -1, 4},
         [i32](HalvionAudio& e, double v) { e.setBypassSource(i32(v)); },
         refused},
        {"setBypassTarget",
         {INT_MIN, INT_MAX, -1, 3},
         [i32](HalvionAudio& e, double v) { e.setBypassTarget(i32(v)); },
         refused},
        {"setGlobalQualityMode", ints, [i32](HalvionAudio& e, double v) { e.setGlobalQualityMode(i32(v)); },
         clampedTo(0, 3)},
        {"setSoundQualityMode", ints, [i32](HalvionAudio& e, double v) { e.setSoundQualityMode(i32(v)); },
         clampedTo(0, 2)},
        {"setMaxVoices",
         {INT_MIN, INT_MAX, -1, 0, 65},
         [i32](HalvionAudio& e, double v) { e.setMaxVoices(i32(v)); },
         clampedTo(1, 64)},
        {"setChannelPressure",
         {INT_MIN, INT_MAX, -1, 128},
         [i32](HalvionAudio& e, double v) { e.setChannelPressure(i32(v)); },
         clampedTo(0, 127)},
        {"filter key tracker setEditedMode", ints,
         [i32](HalvionAudio& e, double v) {
             HalvionAudioTestProbe::filterKeyTrackers(e)[0].setEditedMode(i32(v));
         },
         refused},
        {"oscillator setMode", ints,
         [i32](HalvionAudio& e, double v) { e.wavetableOscillators().setMode(0, i32(v), false); }, refused},
        {"setMotionRangeStart", ints, [i32](HalvionAudio& e, double v) { e.setMotionRangeStart(0, i32(v)); },
         [](const HalvionAudio& e, double v) {
             // The start cannot pass the current end of the range, so INT_MAX lands on the end
             // itself and leaves start and end equal.
             return std::optional<double>(std::clamp(v, 0.0, double(e.motionRange(0).second)));
         }},
        {"setMotionRangeEnd", ints, [i32](HalvionAudio& e, double v) { e.setMotionRangeEnd(1, i32(v)); },
         [](const HalvionAudio& e, double v) {
             // The mirror case: the end stays between the current start and the slot's last step,
             // so -1 lands on the start.
             return std::optional<double>(
                 std::clamp(v, double(e.motionRange(1).first), double(e.motionSlot(1).maxStep)));
         }},
        {"moveMotionRange", ints, [i32](HalvionAudio& e, double v) { e.moveMotionRange(2, i32(v)); },
         [](const HalvionAudio& e, double v) {
             // Moving keeps the distance between the ends, so the start can only go as far as the
             // end still fits. With a maxStep of 15 and a range of 4 to 7, the highest start is 15
             // - 3 = 12.
             const auto [first, last] = e.motionRange(2);
             return std::optional<double>(
                 std::clamp(v, 0.0, double(e.motionSlot(2).maxStep - (last - first))));
         }},
        {"setChainPosition",
         {INT_MIN, INT_MAX, -2, 2},
         [i32](HalvionAudio& e, double v) { e.setChainPosition(3, i32(v)); },
         refused},
        {"setInsert1Position",
         {INT_MIN, INT_MAX, -1, HalvionAudio::insertChainLength + 1},
         [i32](HalvionAudio& e, double v) { e.setInsert1Position(i32(v)); },
         refused},
        {"setGlobalTune", floats, [f32](HalvionAudio& e, double v) { e.setGlobalTune(f32(v)); },
         finiteClampedTo(-24, 24), [](HalvionAudio& e) { e.slowUpdate(); }},
        // The bend ranges are heard through a full bend.
        {"setBendRangeDown", floats, [f32](HalvionAudio& e, double v) { e.setBendRangeDown(f32(v)); },
         finiteClampedTo(-24, 24),
         [](HalvionAudio& e) {
             e.slowUpdate();
             e.setPitchBend(-1.0f);
         }},
        {"setBendRangeUp", floats, [f32](HalvionAudio& e, double v) { e.setBendRangeUp(f32(v)); },
         finiteClampedTo(-24, 24),
         [](HalvionAudio& e) {
             e.slowUpdate();
             e.setPitchBend(1.0f);
         }},
        {"setPitchBend", floats, [f32](HalvionAudio& e, double v) { e.setPitchBend(f32(v)); },
         [](const HalvionAudio&, double v) {
             // Only NaN is refused here. The infinities are limited like any large value and
             // become a full bend of -1 or 1, unlike in finiteClampedTo.
             return std::isnan(v) ? std::nullopt : std::optional<double>(std::clamp(v, -1.0, 1.0));
         }},
        {"setChannelPressureValue", floats,
         [f32](HalvionAudio& e, double v) { e.setChannelPressureValue(f32(v)); },
         [](const HalvionAudio&, double v) {
             return std::isnan(v) ? std::nullopt : std::optional<double>(std::clamp(v, 0.0, 1.0));
         }},
        {"setTempo",
         {nan, inf, -inf, -1e30, -1.0, 0.0},
         [f32](HalvionAudio& e, double v) { e.setTempo(f32(v), true); },
         [](const HalvionAudio&, double v) {
             // Finite tempos are raised to at least 1, so -1e30, -1 and 0 all end at 1; NaN and
             // the infinities leave the tempo as it was.
             return std::isfinite(v) ? std::optional<double>(std::max(v, 1.0)) : std::nullopt;
         }},
    };
    // Covers the four motion slots, each with the values one below lfo and one above stepper as
    // well as the integer extremes. The slot is captured by value since the setter runs after this
    // loop.
    for (int32_t slot = 0; slot < 4; ++slot)
        s.push_back({"setMotionSlotType",
                     {INT_MIN, INT_MAX, MotionType::lfo - 1.0, MotionType::stepper + 1.0},
                     [slot, i32](HalvionAudio& e, double v) {
                         e.setMotionSlotType(slot, i32(v), originUserInterface);
                     },
                     refused});
    return s;
}

TEST_F(Limits, AnOptionBeyondItsRangePlaysAndKeepsLikeTheValueItIsLimitedTo) {
    for (const OptionSetter& setter : optionSetters()) {
        for (double value : setter.beyond) {
            SCOPED_TRACE(std::string(setter.name) + "(" + std::to_string(value) + ")");
            // Two identical new engines, so any later difference between them comes from the
            // setter call.
            Player given(*table), limited(*table);
            // Worked out before either setter runs, because some limits read the engine's current
            // range. Both engines still match here, so the limit holds for the other one too.
            const std::optional<double> limit = setter.limit(limited.engine, value);
            setter.set(given.engine, value);
            // For a refused value this engine is left alone, so the comparisons below then demand
            // that the refused call changed nothing.
            if (limit) setter.set(limited.engine, *limit);
            if (setter.heard) {
                setter.heard(given.engine);
                setter.heard(limited.engine);
            }
            // Compared before any note is rendered, so that a difference points to the setter and
            // not to playback.
            EXPECT_TRUE(given.state() == limited.state());
            const std::vector<float> played = given.renderNote();
            // Needed besides the equality below, which two notes holding the same infinities would
            // pass.
            EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](float x) { return std::isfinite(x); }));
            // An exact comparison without tolerance: both engines start from equal settings, reset
            // their phases at the note and render the same blocks.
            EXPECT_TRUE(played == limited.renderNote()) << "the note differs from the limited value's";
        }
    }
}

} // namespace
} // namespace OV::HALVION
