// Section smoothers: the ramp rule and its snapping, voice counts, voice copies and starts, and the
// section laws (squares, pan law, equal-power crossfades, filter resonance and comb pitch, the
// vibrato and offsets of the pitch sections).
#include "synth/modules/SaturnSmoother_DSP.h"

#include "FakeInstrument.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace OV::HALVION {
namespace {

using OV::DSP::Float4;
using TEST::FakeInstrument;

class Smoothers : public ::testing::Test {
protected:
    // A slot with its own base value (no parameter) and the given range.
    Saturn& slot(float base, float offset = 0.0f, float scale = 1.0f, float lower = 0.0f,
                 float upper = 1.0f) {
        auto s = std::make_unique<Saturn>();
        s->setup(&engine, -1, 2);
        s->setRange(offset, scale, lower, upper);
        s->setBaseValue(base);
        slots.push_back(std::move(s));
        return *slots.back();
    }
    // A modulator whose voice v outputs value(v).
    template <class F> SaturnModulator& modulator(F value) {
        auto m = std::make_unique<SaturnModulator>();
        for (int32_t v = 0; v < EngineContext::voiceLanes; ++v)
            m->output[v] = value(v);
        modulators.push_back(std::move(m));
        return *modulators.back();
    }
    template <class S> void prepare(S& smoother, int32_t voices, int32_t block = 16) {
        smoother.setVoiceCount(voices);
        smoother.setTiming(1, Float4(1.0f / static_cast<float>(block / 2)));
    }

    FakeInstrument instrument;
    EngineContext engine{&instrument};
    std::vector<std::unique_ptr<Saturn>> slots;
    std::vector<std::unique_ptr<SaturnModulator>> modulators;
};

TEST_F(Smoothers, VoiceCounts) {
    AmpSaturnSmoother amp;
    struct Case {
        int32_t voices;
        uint32_t groups;
        uint32_t lastLanes;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{4, 1, 0}, Case{5, 2, 1}, Case{63, 16, 3},
                          Case{64, 16, 0}, Case{99, 16, 0}, Case{-3, 0, 0}}) {
        amp.setVoiceCount(c.voices);
        EXPECT_EQ(amp.groupCount, c.groups) << c.voices;
        EXPECT_EQ(amp.lastGroupLanes, c.lastLanes) << c.voices;
    }
}

TEST_F(Smoothers, RampReachesItsTargetWithinATickAndThenSnaps) {
    InsertSaturnSmoother insert;
    Saturn& dryWet = slot(0.3f);
    insert.slots[0] = &dryWet;
    prepare(insert, 8);
    insert.updateTargets();
    insert.computeSteps();
    EXPECT_FLOAT_EQ(insert.voices[1][0].step[2], 0.3f / 8.0f) << "B / 2 steps per tick";
    for (int32_t i = 0; i < 8; ++i)
        insert.stepRamp();
    EXPECT_NEAR(insert.voices[1][0].current[2], 0.3f, 1e-6f);
    insert.updateTargets();
    insert.computeSteps();
    for (int32_t g = 0; g < 2; ++g)
        for (int32_t k = 0; k < 4; ++k)
            for (int32_t lane = 0; lane < 4; ++lane) {
                EXPECT_EQ(insert.voices[g][k].current[lane], insert.voices[g][k].target[lane]);
                EXPECT_EQ(insert.voices[g][k].step[lane], 0.0f);
            }
    EXPECT_EQ(insert.voices[2][0].target[0], 0.0f) << "groups beyond the voices are not touched";

    // A tick cut short leaves the value on its way; the next tick takes up the rest.
    dryWet.setBaseValue(0.9f);
    insert.updateTargets();
    insert.computeSteps();
    EXPECT_EQ(insert.countdown, 0) << "re-armed with holdTicks, then counted down";
    for (int32_t i = 0; i < 3; ++i)
        insert.stepRamp();
    insert.computeSteps();
    EXPECT_NEAR(insert.voices[0][0].step[0], (0.9f - (0.3f + 3.0f * 0.6f / 8.0f)) / 8.0f, 1e-6f);
    for (int32_t tick = 0; tick < 1000; ++tick) {
        for (int32_t i = 0; i < 8; ++i)
            insert.stepRamp();
        insert.computeSteps();
    }
    EXPECT_EQ(insert.voices[0][0].current[0], 0.9f);
    EXPECT_EQ(insert.countdown, -1) << "an idle countdown rests";
}

// The change words the coefficient stage relies on: a group counts as changed whenever one of its

// A ramp a few ulps short of its target, where its step no longer moves it: it is put on the target
// and stops, and the countdown comes to rest, whatever the target's magnitude (an absolute threshold
// on the squared step keeps a value near 10 two ulps short for ever).
TEST_F(Smoothers, ARampAFewUlpsShortSettlesAtAnyMagnitude) {
    struct Case {
        float target;
        int32_t ulpsShort;
    };
    for (const Case& c : {Case{10.0f, 2}, Case{10.0f, 8}, Case{-10.0f, 3}, Case{1000.0f, 4},
                          Case{142.0f / 12.0f, 1}, Case{0.5f, 2}, Case{1.0e-3f, 5}, Case{4.0f, 16}}) {
        FilterSaturnSmoother filter;
        prepare(filter, 4, 64);
        float current = c.target;
        for (int32_t u = 0; u < c.ulpsShort; ++u)
            current = std::nextafter(current, 0.0f);
        RampVector& cutoff = filter.output(0, 0);
        for (int32_t lane = 0; lane < 4; ++lane) {
            cutoff.current[lane] = current;
            cutoff.target[lane] = c.target;
        }
        for (int32_t tick = 0; tick < 3; ++tick) {
            filter.computeSteps();
            for (int32_t i = 0; i < 32; ++i)
                filter.stepRamp();
        }
        for (int32_t lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(cutoff.current[lane], c.target) << c.target << " " << c.ulpsShort;
            EXPECT_EQ(cutoff.step[lane], 0.0f) << c.target << " " << c.ulpsShort;
        }
        EXPECT_EQ(filter.movingGroups, 0u) << c.target << " " << c.ulpsShort;
        EXPECT_EQ(filter.countdown, -1) << c.target << " " << c.ulpsShort;
        filter.takeChanged(~0u);
        filter.computeSteps();
        filter.stepRamps(~0u);
        EXPECT_EQ(filter.takeChanged(~0u), 0u) << "a settled section marks nothing changed";
    }
}

// The same rule in the plain ramp sets of the master section.
TEST_F(Smoothers, ARampSetSettlesOnALargeTarget) {
    RampSet<1> ramps;
    ramps.stepFactor = Float4(1.0f / 64.0f);
    ramps.holdTicks = 1;
    for (int32_t lane = 0; lane < 4; ++lane) {
        ramps.vectors[0].current[lane] = 9.99999809f;
        ramps.vectors[0].target[lane] = 10.0f;
    }
    ramps.update(false);
    EXPECT_EQ(ramps.vectors[0].current[0], 10.0f);
    EXPECT_EQ(ramps.vectors[0].step[0], 0.0f);
    ramps.update(false);
    EXPECT_EQ(ramps.countdown, -1);
}
// current values may differ from the last take, and only then; a settled group is not stepped.
TEST_F(Smoothers, ChangedGroupsFollowEveryWriteOfACurrentValue) {
    InsertSaturnSmoother insert;
    Saturn& dryWet = slot(0.3f);
    insert.slots[0] = &dryWet;
    prepare(insert, 8);
    auto takeAll = [&] {
        uint32_t bits = 0;
        for (int32_t g = 0; g < 2; ++g)
            bits |= insert.takeChanged(1u << g);
        return bits;
    };
    EXPECT_EQ(takeAll(), 3u) << "a new voice count";
    EXPECT_EQ(takeAll(), 0u);

    // A ramp moves both groups at each step until the next tick; a step of a set of groups steps those
    // of them in use.
    insert.updateTargets();
    insert.computeSteps();
    for (int32_t i = 0; i < 8; ++i) {
        insert.stepRamp(1);
        EXPECT_EQ(takeAll(), 2u) << i;
    }
    insert.stepRamp(0);
    EXPECT_EQ(takeAll(), 1u);
    const float before[3] = {insert.voices[0][0].current[2], insert.voices[1][0].current[2],
                             insert.voices[5][0].current[2]};
    insert.stepRamps(1u | 1u << 5);
    EXPECT_EQ(takeAll(), 1u);
    EXPECT_NE(insert.voices[0][0].current[2], before[0]);
    EXPECT_EQ(insert.voices[1][0].current[2], before[1]);
    EXPECT_EQ(insert.voices[5][0].current[2], before[2]) << "group 5 is not in use";

    // Settled (the snap at the tick after the ramp), the groups stay as they are and are not stepped.
    for (int32_t tick = 0; tick < 3; ++tick) {
        insert.updateTargets();
        insert.computeSteps();
        for (int32_t i = 0; i < 8; ++i)
            insert.stepRamp();
    }
    takeAll();
    const float settled = insert.voices[1][0].current[2];
    insert.updateTargets();
    insert.computeSteps();
    for (int32_t i = 0; i < 8; ++i)
        insert.stepRamp();
    EXPECT_EQ(takeAll(), 0u);
    EXPECT_EQ(insert.movingGroups, 0u);
    EXPECT_EQ(insert.voices[1][0].current[2], settled);

    // A value that adding +0 would change is stepped: -0 becomes +0 as the plain ramp makes it. (Written
    // as every write outside the ramp rule is, through output().)
    insert.output(1, 3).current[1] = -0.0f;
    insert.voices[1][3].target[1] = -0.0f;
    takeAll();
    insert.computeSteps();
    EXPECT_EQ(insert.movingGroups, 2u);
    insert.stepRamp();
    EXPECT_FALSE(std::signbit(insert.voices[1][3].current[1]));
    EXPECT_EQ(takeAll(), 2u);

    // Writes outside the ramp rule: an output written, a voice copied or started, a snap.
    insert.output(1, 2).setLane(0, 0.7f);
    EXPECT_EQ(takeAll(), 2u);
    std::as_const(insert).output(0, 2);
    EXPECT_EQ(takeAll(), 0u) << "a read changes nothing";
    insert.copyVoice(1, 6);
    EXPECT_EQ(takeAll(), 1u);
    insert.resetVoice(5);
    EXPECT_EQ(takeAll(), 2u);
    insert.snap();
    EXPECT_EQ(takeAll(), 3u);
}

// Groups long at rest (each tick passes them over) ramp again as soon as a target moves, or a write
// puts a value off its target.
TEST_F(Smoothers, GroupsLongAtRestRampAgainWhenATargetOrAValueMoves) {
    InsertSaturnSmoother insert;
    Saturn& dryWet = slot(0.3f);
    insert.slots[0] = &dryWet;
    prepare(insert, 8);
    auto settle = [&] {
        for (int32_t tick = 0; tick < 6; ++tick) {
            insert.updateTargets();
            insert.computeSteps();
            for (int32_t i = 0; i < 8; ++i)
                insert.stepRamp();
        }
        EXPECT_EQ(insert.movingGroups, 0u);
    };
    settle();
    dryWet.setBaseValue(0.6f);
    insert.updateTargets();
    insert.computeSteps();
    EXPECT_EQ(insert.movingGroups, 3u) << "a target moved";
    insert.stepRamp();
    EXPECT_GT(insert.voices[1][0].current[3], 0.3f);
    settle();
    EXPECT_EQ(insert.voices[1][0].current[3], 0.6f);

    insert.output(1, 0).current[2] = 0.5f;
    insert.updateTargets();
    insert.computeSteps();
    EXPECT_EQ(insert.movingGroups, 2u) << "a value written off its target";
    settle();
    EXPECT_EQ(insert.voices[1][0].current[2], 0.6f);
}

TEST_F(Smoothers, AmplifierSquaresAndSilencesUnusedLanes) {
    AmpSaturnSmoother amp;
    for (int32_t k = 0; k < 6; ++k)
        amp.slots[k] = &slot(0.5f + 0.1f * static_cast<float>(k));
    prepare(amp, 5);
    amp.resetVoice(4);
    EXPECT_FLOAT_EQ(amp.voices[1][0].current[0], 0.5f) << "a starting voice takes the plain value";
    amp.updateTargets();
    EXPECT_FLOAT_EQ(amp.voices[0][0].target[2], 0.25f);
    EXPECT_FLOAT_EQ(amp.voices[1][5].target[0], 1.0f);
    for (int32_t lane = 1; lane < 4; ++lane)
        for (int32_t k = 0; k < 6; ++k) {
            EXPECT_EQ(amp.voices[1][k].target[lane], 0.0f);
            EXPECT_EQ(amp.voices[1][k].current[lane], 0.0f);
        }
}

TEST_F(Smoothers, PanLaw) {
    MasterSectionSaturnSmoother master;
    ModulationOnlySaturn envelope; // no source: 1
    envelope.setup(&engine, -2, 2);
    // The pan parameter through the engine's pan range: -1 .. 1.
    Saturn& pan = slot(0.5f, -1.0f, 2.0f, -1.0f, 1.0f);
    master.slots[0] = &envelope;
    master.slots[1] = &pan;
    prepare(master, 4);
    master.setBypassGain(0.5f);

    // The pan law, a quadratic in g = (p + 1)^2 for the left gain and h = (1 - p)^2 for the right,
    // with its three coefficients: 1 at the centre (g = 1), 0 at the far side (g = 0 gives c0, so
    // the far side is g = 4: 16 c1 + 4 c2 + c0 = 0) and c0 = 1.429 at the near side.
    const double c0 = 1.42906201, c1 = 0.0239321999, c2 = -0.452993989;
    const auto law = [&](double g) { return (c1 * g + c2) * g + c0; };
    EXPECT_NEAR(law(1.0), 1.0, 1e-6) << "centre";
    EXPECT_NEAR(law(4.0), 0.0, 2e-6) << "far side";
    struct Case {
        float parameter; // 0 .. 1, the pan range -1 .. 1
        float spread;    // the unison pan modulator
    };
    const Case cases[] = {
        {0.5f, 0.0f},   // centre
        {0.0f, 0.0f},   // full left
        {1.0f, 0.0f},   // full right
        {0.5f, 0.5f},   // centre spread half way right
        {0.0f, 0.5f},   // a full pan leaves the spread no room
        {0.25f, -0.5f}, // half left, spread further left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parameter << " spread " << c.spread);
        const double p = 2.0 * c.parameter - 1.0;
        const double spread = p + (1.0 - std::fabs(p)) * c.spread;
        const double left = law((spread + 1.0) * (spread + 1.0));
        const double right = law((1.0 - spread) * (1.0 - spread));
        master.unisonPan = &modulator([&](int32_t) { return c.spread; });
        pan.setBaseValue(c.parameter);
        master.updateTargets();
        EXPECT_NEAR(master.voices[0][1].target[1], left, 2e-5) << "left";
        EXPECT_NEAR(master.voices[0][2].target[1], right, 2e-5) << "right";
        EXPECT_FLOAT_EQ(master.voices[0][0].target[1], 0.25f) << "(envelope x bypass gain)^2";
    }
    master.setBypassGain(7.0f);
    master.updateTargets();
    EXPECT_EQ(master.voices[0][0].target[0], 1.0f);
    master.setBypassGain(std::nanf(""));
    master.updateTargets();
    EXPECT_EQ(master.voices[0][0].target[0], 0.0f);

    master.setBypassGain(1.0f);
    pan.setBaseValue(0.0f);
    master.resetVoice(2);
    EXPECT_NEAR(master.voices[0][1].current[2], 1.42906201f, 2e-5f) << "a starting voice takes the law";
    EXPECT_EQ(master.voices[0][1].step[2], 0.0f);

    prepare(master, 5);
    master.updateTargets();
    EXPECT_EQ(master.voices[1][1].target[1], 0.0f) << "lanes beyond the voices stay silent";
    EXPECT_FLOAT_EQ(master.voices[1][0].target[0], 1.0f) << "voice 4 is in use";
}

TEST_F(Smoothers, EqualPowerCrossfades) {
    NoiseXFadesSaturnSmoother noise;
    Saturn& colour = slot(-3.0f, 0.0f, 1.0f, -6.0f, 0.0f);
    Saturn& serial = slot(0.0f);
    // The filter crossfade runs from filter 1 to filter 2 as the parameter rises.
    Saturn& filters = slot(0.0f, 1.0f, -1.0f, 0.0f, 1.0f);
    noise.slots[0] = &colour;
    noise.slots[1] = &serial;
    noise.slots[2] = &filters;
    prepare(noise, 4);
    // The crossfade pair: a quartic in x for the first output and in 1 - x for the second, with
    // e = 2 - sqrt(3) and f = -(1 + e), so that it is 1 at 0, 0 at 1 and 1/sqrt(2) - a little at
    // one half (an equal-power pair: the two squares sum to about 1 along the way).
    const double e = 0.267949998, f = -1.26795006;
    EXPECT_NEAR(e, 2.0 - std::sqrt(3.0), 1e-6);
    const auto fade = [&](double x) { return 1.0 + f * x * x + e * x * x * x * x; };
    for (const float x : {0.0f, 1.0f, 0.5f, 0.25f, 0.8f}) {
        SCOPED_TRACE(x);
        const double first = fade(x), second = fade(1.0 - x);
        EXPECT_NEAR(first * first + second * second, 1.0, 0.03) << "equal power";
        serial.setBaseValue(x);
        filters.setBaseValue(1.0f - x);
        noise.updateTargets();
        EXPECT_NEAR(noise.voices[0][1].target[0], first, 1e-5);
        EXPECT_NEAR(noise.voices[0][2].target[0], second, 1e-5);
        EXPECT_NEAR(noise.voices[0][3].target[0], first, 1e-5);
        EXPECT_NEAR(noise.voices[0][4].target[0], second, 1e-5);
    }
    EXPECT_NEAR(fade(0.0), 1.0, 1e-7);
    EXPECT_NEAR(fade(1.0), 0.0, 1e-6);
    EXPECT_EQ(noise.voices[0][0].target[3], -3.0f) << "the colour passes as it is";
    noise.resetVoice(1);
    EXPECT_NEAR(noise.voices[0][2].current[1], fade(1.0 - 0.8), 1e-5) << "the last crossfade, at once";
}

// The crossfade law is taken once for all lane groups when its slots are shared; a slot that follows
// the voices (an offset input) takes it group by group. Either way every group's targets are those of
// a smoother that takes every group in full.
TEST_F(Smoothers, CrossfadeTargetsMatchTheFullTickWithSharedAndPerVoiceSlots) {
    alignas(16) float perVoice[EngineContext::voiceLanes];
    for (int32_t v = 0; v < EngineContext::voiceLanes; ++v)
        perVoice[v] = 0.01f * static_cast<float>(v);
    for (int32_t followed = -1; followed < 3; ++followed) {
        SCOPED_TRACE(followed);
        NoiseXFadesSaturnSmoother shortcut, full;
        full.updateEveryGroup = true;
        Saturn* section[3] = {&slot(-2.0f, 0.0f, 1.0f, -6.0f, 0.0f), &slot(0.3f),
                              &slot(0.2f, 1.0f, -1.0f, 0.0f, 1.0f)};
        if (followed >= 0) section[followed]->setOffsetInput(perVoice);
        for (NoiseXFadesSaturnSmoother* s : {&shortcut, &full}) {
            for (int32_t k = 0; k < 3; ++k)
                s->slots[k] = section[k];
            prepare(*s, 14);
            s->updateTargets();
        }
        for (int32_t g = 0; g < 4; ++g)
            for (int32_t k = 0; k < NoiseXFadesSaturnSmoother::outputCount; ++k)
                for (int32_t lane = 0; lane < 4; ++lane)
                    EXPECT_EQ(std::bit_cast<uint32_t>(shortcut.voices[g][k].target[lane]),
                              std::bit_cast<uint32_t>(full.voices[g][k].target[lane]))
                        << "group " << g << ", output " << k << ", lane " << lane;
        if (followed >= 1) {
            EXPECT_NE(shortcut.voices[3][2 * followed - 1].target[1],
                      shortcut.voices[0][2 * followed - 1].target[1])
                << "a voice-following crossfade differs between groups";
        }
    }
}

// A tick whose inputs did not move keeps the targets it would set again; whatever input moves after
// a still stretch reaches the targets at the next tick. Each case runs a smoother beside one that
// takes every group in full at every tick, through a still stretch, the move and a few ticks more,
// and holds the two equal bit for bit.
TEST_F(Smoothers, TargetsFollowAnInputMovedAfterAStillStretch) {
    alignas(16) float keys[EngineContext::voiceLanes];
    alignas(16) float otherKeys[EngineContext::voiceLanes];
    for (int32_t v = 0; v < EngineContext::voiceLanes; ++v) {
        keys[v] = 0.05f * static_cast<float>(v % 12);
        otherKeys[v] = 0.05f * static_cast<float>(v % 7);
    }
    Saturn* oscSlots[9];
    for (int32_t k = 0; k < 9; ++k)
        oscSlots[k] = &slot(0.1f * static_cast<float>(k), 0.0f, 1.0f, -4.0f, 4.0f);
    for (int32_t k = 0; k < 3; ++k)
        oscSlots[k]->setOffsetInput(keys);
    SaturnModulator& vibrato = modulator([](int32_t) { return 0.0f; });
    SaturnModulator& spread = modulator([](int32_t v) { return v % 2 == 0 ? 0.25f : -0.25f; });
    Saturn* filterSlots[6];
    for (int32_t k = 0; k < 6; ++k)
        filterSlots[k] = &slot(0.3f + 0.1f * static_cast<float>(k), 0.0f, 2.0f, 0.0f, 1.5f);
    Saturn& level = slot(0.8f);
    Saturn& pan = slot(0.7f, -1.0f, 2.0f, -1.0f, 1.0f);
    Saturn* fadeSlots[3] = {&slot(0.2f), &slot(0.4f), &slot(0.6f)};

    struct Pair {
        OscSaturnSmoother osc[2];
        FilterSaturnSmoother filter[2];
        MasterSectionSaturnSmoother master[2];
        NoiseXFadesSaturnSmoother fades[2];
        int32_t menu[2] = {0, 0};
    };
    auto tick = [](Pair& p) {
        for (int32_t i = 0; i < 2; ++i) {
            p.osc[i].updateTargets();
            p.filter[i].updateTargets(p.menu[0], p.menu[1]);
            p.master[i].updateTargets();
            p.fades[i].updateTargets();
            auto ramp = [](auto& s) {
                s.computeSteps();
                for (int32_t step = 0; step < 8; ++step)
                    s.stepRamps(~0u);
            };
            ramp(p.osc[i]);
            ramp(p.filter[i]);
            ramp(p.master[i]);
            ramp(p.fades[i]);
        }
    };
    // Every target and value of the shortcut against the full tick, bit for bit.
    auto same = [](const auto& s) {
        for (uint32_t g = 0; g < EngineContext::laneGroups; ++g)
            for (int32_t k = 0; k < s[0].outputCount; ++k)
                for (int32_t lane = 0; lane < 4; ++lane) {
                    const RampVector& a = s[0].voices[g][k];
                    const RampVector& b = s[1].voices[g][k];
                    if (std::bit_cast<uint32_t>(a.target[lane]) != std::bit_cast<uint32_t>(b.target[lane]) ||
                        std::bit_cast<uint32_t>(a.current[lane]) != std::bit_cast<uint32_t>(b.current[lane]))
                        return false;
                }
        return true;
    };
    auto targets = [](const auto& s) {
        std::vector<uint32_t> bits;
        for (const auto& group : s.voices)
            for (const RampVector& r : group)
                for (float t : r.target)
                    bits.push_back(std::bit_cast<uint32_t>(t));
        return bits;
    };

    struct Case {
        const char* name;
        std::function<void(Pair&)> move;
        // Which section's targets the move changes: 0 oscillators, 1 filters, 2 master, 3 crossfades;
        // -1 for a write that the next tick's targets undo.
        int32_t section;
    };
    const Case cases[] = {
        {"a shared slot's base", [&](Pair&) { oscSlots[4]->setBaseValue(0.9f); }, 0},
        {"a shared slot's range", [&](Pair&) { oscSlots[7]->setRange(0.5f, 1.0f, -4.0f, 4.0f); }, 0},
        {"one voice's offset input", [&](Pair&) { keys[37] += 0.5f; }, 0},
        {"an offset slot's base", [&](Pair&) { oscSlots[1]->setBaseValue(0.8f); }, 0},
        {"an offset input taken away", [&](Pair&) { oscSlots[2]->setOffsetInput(nullptr); }, 0},
        {"an offset input given", [&](Pair&) { oscSlots[5]->setOffsetInput(keys); }, 0},
        {"a slot's offset input switched to another", [&](Pair&) { oscSlots[1]->setOffsetInput(otherKeys); },
         0},
        {"one voice's vibrato", [&](Pair&) { vibrato.output[21] = 0.125f; }, 0},
        {"a pitch offset", [&](Pair& p) { p.osc[0].pitchOffset[2] = p.osc[1].pitchOffset[2] = Float4(0.5f); },
         0},
        {"a voice copied",
         [&](Pair& p) {
             p.osc[0].copyVoice(9, 30);
             p.osc[1].copyVoice(9, 30);
         },
         -1},
        {"a filter type", [&](Pair& p) { p.menu[0] = FilterSaturnSmoother::menuAcid; }, 1},
        {"the comb's range",
         [&](Pair& p) {
             p.menu[0] = FilterSaturnSmoother::menuComb;
             tick(p);
             filterSlots[2]->setRange(0.0f, 2.0f, 0.0f, 1.25f);
         },
         1},
        {"a filter gain",
         [&](Pair& p) { p.filter[0].filterGain = p.filter[1].filterGain = Float4(0.5f, 1.0f, 0.0f, 0.0f); },
         1},
        {"the bypass gain",
         [&](Pair& p) {
             p.master[0].setBypassGain(0.25f);
             p.master[1].setBypassGain(0.25f);
         },
         2},
        {"one voice's pan spread", [&](Pair&) { spread.output[50] = 0.75f; }, 2},
        {"a crossfade", [&](Pair&) { fadeSlots[2]->setBaseValue(0.1f); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        for (int32_t i = 0; i < 2; ++i) {
            std::copy(std::begin(oscSlots), std::end(oscSlots), p.osc[i].slots);
            p.osc[i].vibrato = &vibrato;
            std::copy(std::begin(filterSlots), std::end(filterSlots), p.filter[i].slots);
            p.filter[i].vibrato = &vibrato;
            p.master[i].slots[0] = &level;
            p.master[i].slots[1] = &pan;
            p.master[i].unisonPan = &spread;
            p.master[i].setBypassGain(1.0f);
            std::copy(std::begin(fadeSlots), std::end(fadeSlots), p.fades[i].slots);
            prepare(p.osc[i], 64);
            prepare(p.filter[i], 64);
            prepare(p.master[i], 64);
            prepare(p.fades[i], 64);
            p.osc[i].updateEveryGroup = p.filter[i].updateEveryGroup = p.master[i].updateEveryGroup =
                p.fades[i].updateEveryGroup = i == 1;
        }
        for (int32_t t = 0; t < 6; ++t)
            tick(p);
        const std::vector<uint32_t> before[4] = {targets(p.osc[0]), targets(p.filter[0]),
                                                 targets(p.master[0]), targets(p.fades[0])};
        EXPECT_TRUE(p.osc[0].inputsKept && p.filter[0].inputsKept && p.master[0].inputsKept &&
                    p.fades[0].inputsKept)
            << "the still stretch keeps the targets";
        c.move(p);
        tick(p);
        const std::vector<uint32_t> after[4] = {targets(p.osc[0]), targets(p.filter[0]), targets(p.master[0]),
                                                targets(p.fades[0])};
        if (c.section >= 0) {
            EXPECT_NE(after[c.section], before[c.section]) << "the move reaches the targets";
        }
        for (int32_t t = 0; t < 3; ++t) {
            EXPECT_TRUE(same(p.osc) && same(p.filter) && same(p.master) && same(p.fades)) << "tick " << t;
            tick(p);
        }
        // The inputs shared by the cases go back.
        oscSlots[4]->setBaseValue(0.4f);
        oscSlots[7]->setRange(0.0f, 1.0f, -4.0f, 4.0f);
        keys[37] = 0.05f;
        oscSlots[1]->setBaseValue(0.1f);
        oscSlots[1]->setOffsetInput(keys);
        oscSlots[2]->setOffsetInput(keys);
        oscSlots[5]->setOffsetInput(nullptr);
        vibrato.output[21] = 0.0f;
        filterSlots[2]->setRange(0.0f, 2.0f, 0.0f, 1.5f);
        spread.output[50] = 0.25f;
        fadeSlots[2]->setBaseValue(0.6f);
    }
}

TEST_F(Smoothers, FilterLaws) {
    FilterSaturnSmoother filter;
    Saturn& cutoff1 = slot(0.9f, -3.0f, 10.0f, 0.0f, 142.0f / 12.0f);
    Saturn& cutoff2 = slot(0.5f, -3.0f, 10.0f, 0.0f, 142.0f / 12.0f);
    Saturn& second1 = slot(1.0f, 0.0f, 127.0f / 12.0f, 0.0f, 142.0f / 12.0f);
    Saturn& second2 = slot(0.25f);
    Saturn& resonance1 = slot(0.5f);
    Saturn& resonance2 = slot(0.5f);
    Saturn* all[] = {&cutoff1, &cutoff2, &second1, &second2, &resonance1, &resonance2};
    std::copy(std::begin(all), std::end(all), filter.slots);
    filter.vibrato = &modulator([](int32_t v) { return 0.01f * static_cast<float>(v); });
    prepare(filter, 8);

    filter.updateTargets(FilterSaturnSmoother::menuComb, 0);
    // Filter 1 (comb): its delay pitch is the second parameter plus the cutoff, within the range.
    EXPECT_FLOAT_EQ(filter.voices[1][0].target[1], 6.0f + 0.05f);
    EXPECT_FLOAT_EQ(filter.voices[1][2].target[1], 142.0f / 12.0f) << "127/12 + 6.05, held at the top";
    EXPECT_FLOAT_EQ(filter.voices[1][4].target[1], 0.75f) << "(2 - R) R";
    // Filter 2 (lowpass): plain second parameter.
    EXPECT_FLOAT_EQ(filter.voices[0][1].target[3], 2.0f + 0.03f);
    EXPECT_FLOAT_EQ(filter.voices[0][3].target[3], 0.25f);
    EXPECT_FLOAT_EQ(filter.voices[0][5].target[3], 0.75f);

    filter.filterGain = Float4(0.5f, 2.0f, 0.0f, 0.0f);
    filter.updateTargets(FilterSaturnSmoother::menuAcid, 0);
    EXPECT_FLOAT_EQ(filter.voices[0][4].target[0], 0.25f) << "acid: gain x R";
    EXPECT_FLOAT_EQ(filter.voices[0][5].target[0], 1.5f);

    // Without a filter the outputs keep what they had.
    resonance1.setBaseValue(1.0f);
    cutoff1.setBaseValue(0.2f);
    filter.updateTargets(FilterSaturnSmoother::menuNone, 0);
    EXPECT_FLOAT_EQ(filter.voices[0][4].target[0], 0.25f);
    EXPECT_FLOAT_EQ(filter.voices[0][0].target[0], 6.0f);

    filter.resetVoice(5);
    EXPECT_FLOAT_EQ(filter.voices[1][0].current[1], 0.0f) << "a starting voice takes the plain values";
    EXPECT_FLOAT_EQ(filter.voices[1][4].current[1], 1.0f);
}

TEST_F(Smoothers, PitchSectionsAddVibratoAndOffsets) {
    OscSaturnSmoother osc;
    for (int32_t k = 0; k < 9; ++k)
        osc.slots[k] = &slot(0.1f * static_cast<float>(k));
    SaturnModulator& vibrato = modulator([](int32_t v) { return v == 6 ? 0.5f : 0.0f; });
    osc.vibrato = &vibrato;
    osc.pitchOffset[1] = Float4(0.25f);
    prepare(osc, 8);
    osc.updateTargets();
    EXPECT_FLOAT_EQ(osc.voices[1][0].target[2], 0.5f);
    EXPECT_FLOAT_EQ(osc.voices[1][1].target[2], 0.1f + 0.25f + 0.5f);
    EXPECT_FLOAT_EQ(osc.voices[1][1].target[1], 0.35f);
    EXPECT_FLOAT_EQ(osc.voices[1][4].target[2], 0.4f) << "positions ignore the vibrato";

    ModSaturnSmoother mod;
    for (int32_t k = 0; k < 5; ++k)
        mod.slots[k] = &slot(0.2f);
    mod.vibrato = &vibrato;
    prepare(mod, 8);
    mod.updateTargets();
    EXPECT_FLOAT_EQ(mod.voices[1][0].target[2], 0.7f);
    EXPECT_FLOAT_EQ(mod.voices[1][1].target[2], 0.2f);
    EXPECT_EQ(mod.twoThirds.lane(0), 0.666666985f);

    InsertSaturnSmoother insert;
    for (int32_t k = 0; k < 4; ++k)
        insert.slots[k] = &slot(0.1f * static_cast<float>(k + 1));
    insert.vibrato = &vibrato;
    insert.vibratoFollow = Float4(1.0f, 0.0f, 0.0f, 0.0f);
    prepare(insert, 8);
    insert.updateTargets();
    EXPECT_FLOAT_EQ(insert.voices[1][0].target[2], 0.1f);
    EXPECT_FLOAT_EQ(insert.voices[1][2].target[2], 0.3f + 0.5f) << "insert 1 follows the vibrato";
    EXPECT_FLOAT_EQ(insert.voices[1][3].target[2], 0.4f) << "insert 2 does not";
}

TEST_F(Smoothers, VoiceCopiesAndStarts) {
    OscSaturnSmoother osc;
    for (int32_t k = 0; k < 9; ++k)
        osc.slots[k] = &slot(0.05f * static_cast<float>(k));
    prepare(osc, 16);
    for (int32_t k = 0; k < 9; ++k) {
        osc.voices[2][k].current[1] = 1.0f + static_cast<float>(k);
        osc.voices[2][k].step[1] = 2.0f;
        osc.voices[2][k].target[1] = 3.0f;
    }
    osc.copyVoice(3, 9);
    for (int32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(osc.voices[0][k].current[3], 1.0f + static_cast<float>(k));
        EXPECT_EQ(osc.voices[0][k].step[3], 2.0f);
        EXPECT_EQ(osc.voices[0][k].target[3], 3.0f);
    }
    osc.copyVoice(3, 64);
    osc.copyVoice(-1, 0);

    osc.resetVoice(9);
    for (int32_t k = 0; k < 9; ++k) {
        EXPECT_FLOAT_EQ(osc.voices[2][k].current[1], 0.05f * static_cast<float>(k));
        EXPECT_FLOAT_EQ(osc.voices[2][k].target[1], 0.05f * static_cast<float>(k));
        EXPECT_EQ(osc.voices[2][k].step[1], 0.0f);
    }
    osc.resetVoice(64);

    // The base form: a starting voice sits on its present targets.
    SaturnSmootherBase<1, 2> plain;
    plain.voices[0][1].target[2] = 0.7f;
    plain.voices[0][1].step[2] = 0.1f;
    plain.resetVoice(2);
    EXPECT_EQ(plain.voices[0][1].current[2], 0.7f);
    EXPECT_EQ(plain.voices[0][1].step[2], 0.0f);
}

TEST_F(Smoothers, MissingSlotsReadZero) {
    FilterSaturnSmoother filter;
    prepare(filter, 4);
    filter.updateTargets(0, 0);
    filter.computeSteps();
    EXPECT_EQ(filter.voices[0][0].target[0], 0.0f);
    MasterSectionSaturnSmoother master;
    prepare(master, 4);
    master.updateTargets();
    EXPECT_FLOAT_EQ(master.voices[0][1].target[0], 1.0f) << "centre pan";
}

} // namespace
} // namespace OV::HALVION
