// The parameter path into the engine: every id 0-201 changes what the engine keeps (others are
// refused), what the setters store and mark, the hand-over of structural changes from the audio
// thread to the main thread, the motion step ranges, the insert chain, the macros and the
// initial-sound routines.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include "synth/engine/tests/EngineInstrument.h"
#include "synth/engine/tests/EnginePlayer.h"
#include "synth/engine/tests/RenderPatch.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/params/ParameterTable_HALVION.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::EngineInstrument;
using TEST::ManualTimerService;

class Parameters : public ::testing::Test {
protected:
    void SetUp() override {
        // The instrument needs the engine's address to pass on what setParameter stores. It is set
        // before init, which may already call back.
        instrument.engine = &engine;
        engine.sampleRate = 44100.0f;
        engine.blockSize = 16;
        ASSERT_TRUE(engine.init());
        // Calls made during init are dropped, so that a test sees only those it causes itself.
        instrument.parameterCalls.clear();
    }

    // Both helpers read targets, not smoothed values, so a setter's effect shows without rendering
    // anything.
    float gain(int lane) const { return HalvionAudioTestProbe::gainSmoother(engine).target(lane); }
    float slot(int s) const { return HalvionAudioTestProbe::globalControls(engine).target(s); }

    // The engine takes the instrument's address in its initializer, so the instrument has to be
    // declared above it.
    EngineInstrument instrument;
    HalvionAudio engine{&instrument};
};

// What an engine keeps and what its render reads of the parameters: the engine state, the base values
// of the Saturn slots, the global control targets, the gain lanes, the bypass level, the voice limit
// and the envelopes' first voice (once the main thread has taken over what the audio thread deferred).
struct Kept {
    TEST::Bytes state;
    std::vector<float> targets;
    // Two snapshots are equal only if the state bytes and every number match exactly. No tolerance
    // is needed, because both come from the same engine and are read in the same order.
    bool operator==(const Kept&) const = default;
};

Kept keptBy(TEST::Player& p) {
    // This has to come first. A type or voice count sent from the audio thread is only queued, and
    // without this call the snapshot would miss it and the id would look as if it did nothing.
    p.engine.runDeferredParameters();
    Kept kept{p.state(), {}};
    // The two vibrato slots are appended to the list of the engine's slots, so that their base
    // values are compared as well.
    std::vector<Saturn*> slots = p.engine.saturnSlots();
    slots.push_back(&p.engine.vibratoDepthSaturn());
    slots.push_back(&p.engine.vibratoRateSaturn());
    for (const Saturn* slot : slots)
        kept.targets.push_back(slot->base[0].load());
    for (int32_t s = 0; s < GlobalControlVector::entryCount * 4; ++s)
        kept.targets.push_back(HalvionAudioTestProbe::globalControls(p.engine).target(s));
    for (int32_t lane = 0; lane < 16; ++lane)
        kept.targets.push_back(HalvionAudioTestProbe::gainSmoother(p.engine).target(lane));
    for (const OV::GP::Shared<float>& lane : HalvionAudioTestProbe::masterSmoother(p.engine).bypassGain)
        kept.targets.push_back(lane.load());
    // Voice counts and envelope stages are small whole numbers, which float holds exactly, so they
    // can share the list.
    kept.targets.push_back(static_cast<float>(p.engine.maxVoices.load()));
    for (int32_t e = 0; e < 4; ++e) {
        kept.targets.push_back(static_cast<float>(p.engine.envelope(e).stage[0]));
        kept.targets.push_back(static_cast<float>(p.engine.envelope(e).releasePending[0]));
    }
    return kept;
}

TEST(ParameterPath, EveryIdChangesWhatTheEngineKeepsAndNoOtherIsTaken) {
    // The shared tables are built before any player exists, as its engine renders from them.
    buildOversamplingTables();
    buildWavetableOrder();
    const std::unique_ptr<Wavetable> table = TEST::makeSawTable();
    ASSERT_NE(table, nullptr);
    // Where the top of the range is refused in the initial sound (insert 1 may not take the place
    // insert 2 holds, trigger mode 2 needs a mono voice mode), the middle is sent instead.
    auto valuesFor = [](int32_t id) {
        // 3 / 7 selects position 3. A value of 1 would ask for position 7, which insert 2 holds,
        // and the refusal would make both snapshots alike.
        if (id == 182) return std::pair(0.0f, 3.0f / 7.0f);
        // 0.5 selects trigger mode 1, which the poly voice mode accepts.
        if (id == 192) return std::pair(0.0f, 0.5f);
        return std::pair(0.0f, 1.0f);
    };
    for (int32_t origin : {originUserInterface, originAudio}) {
        SCOPED_TRACE(origin == originAudio ? "from the audio thread" : "from the user interface");
        // Each origin gets a new player, so nothing the first pass left behind can hide a change
        // in the second.
        TEST::Player p(*table);
        for (int32_t id = 0; id < HalvionAudio::parameterCount; ++id) {
            SCOPED_TRACE(id);
            const float before = p.instrument.parameterValue(id);
            // Two values, each stored in the instrument before it reaches the engine.
            std::vector<Kept> ends;
            // The two end states are compared with each other and not with the starting state. One
            // of the two values may well be the initial one, and the id must still make a
            // difference.
            const auto [low, high] = valuesFor(id);
            for (float v : {low, high}) {
                // The hold reset acts on what the envelopes hold back: a voice whose release waits.
                if (id == 136) {
                    // This is set up anew for both values, since the first dispatch may already
                    // have let the waiting release go. keptBy reads the flag of voice 0, so the
                    // difference shows there.
                    p.engine.setVoiceCount(1, true);
                    p.engine.envelope(0).releasePending[0] = 1;
                }
                p.instrument.values[id] = v;
                EXPECT_TRUE(p.engine.dispatchParameter(id, v, origin));
                ends.push_back(keptBy(p));
            }
            EXPECT_FALSE(ends[0] == ends[1]) << "two values of id " << id << " leave the engine alike";
            // Back to the initial sound, so that the next id starts from it.
            p.instrument.setParameter(id, before, originUserInterface);
        }
        // The reference snapshot is taken after the loop has put each id back, just before the
        // refused ids are tried.
        const Kept kept = keptBy(p);
        // -1 and 202 are the direct neighbours of the valid range, and the other two lie far
        // outside it. Refusing means returning false and also leaving the engine's state
        // untouched.
        for (int32_t id : {-1, 202, 1000, 1003}) {
            EXPECT_FALSE(p.engine.dispatchParameter(id, 0.5f, origin)) << id;
            EXPECT_TRUE(keptBy(p) == kept) << "refused id " << id << " changed the engine";
        }
    }
}

TEST_F(Parameters, EachIdMovesOnlyTheGlobalSlotOrGainLanesItDrives) {
    // What the render reads of the global control vector and the gain lanes, id by id: an id moves
    // its own slot (or its lanes) and nothing else there; every other id moves none of them.
    constexpr int32_t slotTotal = GlobalControlVector::entryCount * 4;
    constexpr int32_t laneTotal = 16;
    struct SlotRow {
        int32_t id, slot;
    };
    // The rows fill slots 0 to 27 and slot 36, and the macros below take the gap from 28 to 35.
    // Slots 37 and 38 have no row: they carry channel pressure and the tune with the pitch bend,
    // which have setters of their own.
    std::vector<SlotRow> slots = {
        {11, 0},  {16, 1},  {21, 2},  {24, 3},  {26, 4},  {23, 5},  {39, 6},  {54, 7},  {29, 8},  {30, 9},
        {31, 10}, {32, 11}, {40, 12}, {42, 13}, {41, 14}, {43, 15}, {9, 16},  {14, 17}, {19, 18}, {10, 19},
        {15, 20}, {20, 21}, {33, 22}, {36, 23}, {34, 24}, {37, 25}, {35, 26}, {38, 27}, {56, 36}};
    for (int32_t m = 0; m < 8; ++m)
        slots.push_back({m, 28 + m});
    // Gains: the routing pairs (first lane min(2v, 1), second min(2 - 2v, 1); noise squared, feedback
    // four times squared), filter outputs and master volume v^2.
    struct GainRow {
        int32_t id, lane;
        float first, second; // at v = 0.25; second < 0: a single lane
    };
    // At 0.25 a routing pair is min(0.5, 1) = 0.5 and min(1.5, 1) = 1. The noise pair squares
    // these to 0.25 and 1, and the feedback pair multiplies the squares by four, giving 1 and 4.
    // The single lanes are 0.25 * 0.25 = 0.0625.
    const std::vector<GainRow> gains = {
        {12, 0, 0.5f, 1.0f}, {17, 2, 0.5f, 1.0f},      {22, 4, 0.5f, 1.0f},      {25, 6, 0.25f, 1.0f},
        {27, 8, 1.0f, 4.0f}, {52, 10, 0.0625f, -1.0f}, {53, 11, 0.0625f, -1.0f}, {57, 12, 0.0625f, -1.0f}};

    for (int32_t id = 0; id < HalvionAudio::parameterCount; ++id) {
        SCOPED_TRACE(id);
        std::vector<int32_t> movedSlots, movedLanes;
        // Three values are sent because one alone could equal the value already held and move
        // nothing. 0.25 has to be last, since the expected numbers below are given for it.
        for (float v : {0.37f, 0.81f, 0.25f}) {
            // The snapshot is renewed before each value, so even a slot that returns to an earlier
            // value is seen to move.
            float slotsBefore[slotTotal], lanesBefore[laneTotal];
            for (int32_t k = 0; k < slotTotal; ++k)
                slotsBefore[k] = slot(k);
            for (int32_t k = 0; k < laneTotal; ++k)
                lanesBefore[k] = gain(k);
            ASSERT_TRUE(engine.dispatchParameter(id, v, originUserInterface));
            // Each slot is noted once, however many of the three values move it.
            for (int32_t k = 0; k < slotTotal; ++k)
                if (slot(k) != slotsBefore[k] &&
                    std::find(movedSlots.begin(), movedSlots.end(), k) == movedSlots.end())
                    movedSlots.push_back(k);
            for (int32_t k = 0; k < laneTotal; ++k)
                if (gain(k) != lanesBefore[k] &&
                    std::find(movedLanes.begin(), movedLanes.end(), k) == movedLanes.end())
                    movedLanes.push_back(k);
        }
        // For an id with no row both lists stay empty, and the comparison at the end then demands
        // that it moved nothing.
        std::vector<int32_t> expectedSlots, expectedLanes;
        for (const SlotRow& row : slots)
            if (row.id == id) {
                expectedSlots.push_back(row.slot);
                // A global slot gets the parameter value as it is. Any curve or scale is applied
                // later.
                EXPECT_FLOAT_EQ(slot(row.slot), 0.25f);
            }
        for (const GainRow& row : gains)
            if (row.id == id) {
                EXPECT_FLOAT_EQ(gain(row.lane), row.first);
                expectedLanes.push_back(row.lane);
                // A negative second gain marks a single lane, so the lane after it is not expected
                // to move.
                if (row.second >= 0.0f) {
                    EXPECT_FLOAT_EQ(gain(row.lane + 1), row.second);
                    expectedLanes.push_back(row.lane + 1);
                }
            }
        // Lanes are noted in the order they first moved, which may differ from the table's. The
        // slots need no sorting, since an id has one slot at most.
        std::sort(movedLanes.begin(), movedLanes.end());
        EXPECT_EQ(movedSlots, expectedSlots);
        EXPECT_EQ(movedLanes, expectedLanes);
    }
}

// What the kernels are given of each id: the Saturn slot whose base value it is, and the section
// smoother output (the value the render loads into the lanes) that slot feeds, read from an engine
// that renders one voice.
TEST(ParameterRows, EachIdMovesItsSaturnSlotAndTheSectionOutputItFeeds) {
    // The order matters: the loops below run over the numbers 0 to 6 and cast them back to this
    // type. A new smoother also needs a case in outputsOf, a larger array and a higher loop end.
    enum Smoother { amp, noise, osc, mod, filter, insert, master };
    struct Feed {
        int32_t id;
        Smoother smoother;
        std::vector<int32_t> outputs;
    };
    // The render's layout of the section outputs (the serial/parallel and crossfade slots each give two
    // gains).
    const std::vector<Feed> feeds = {
        {8, osc, {0}},       {13, osc, {1}},      {18, osc, {2}},       {9, osc, {3}},     {14, osc, {4}},
        {19, osc, {5}},      {10, osc, {6}},      {15, osc, {7}},       {20, osc, {8}},    {11, amp, {0}},
        {16, amp, {1}},      {21, amp, {2}},      {24, amp, {3}},       {26, amp, {4}},    {23, noise, {0}},
        {39, noise, {1, 2}}, {54, noise, {3, 4}}, {28, mod, {0}},       {29, mod, {1}},    {30, mod, {2}},
        {31, mod, {3}},      {32, mod, {4}},      {33, filter, {0}},    {36, filter, {1}}, {34, filter, {2}},
        {37, filter, {3}},   {35, filter, {4}},   {38, filter, {5}},    {40, insert, {0}}, {42, insert, {1}},
        {41, insert, {2}},   {43, insert, {3}},   {56, master, {1, 2}},
    };
    EngineInstrument instrument;
    auto engine = std::make_unique<HalvionAudio>(&instrument);
    instrument.engine = engine.get();
    TEST::startEngine(*engine, 44100.0f, 0);
    // One sounding voice is enough, as the outputs are read from lane 0 only.
    engine->setMaxVoices(4);
    engine->setVoiceCount(1, true);
    // Filters and inserts that play, so that their sections run.
    for (int32_t n = 0; n < 2; ++n) {
        engine->filters().setType(n, 0, false);
        engine->insert(n).setType(2, false);
    }
    std::vector<float> left(128), right(128);
    auto outputsOf = [&](Smoother which) {
        std::vector<float> v;
        // The smoothers may be of different types, so the helper is a generic lambda. It takes the
        // first count outputs of lane group 0, and the position in the vector is the output number
        // used in the table.
        auto read = [&](auto& smoother, int32_t count) {
            for (int32_t k = 0; k < count; ++k)
                v.push_back(smoother.output(0, k).currentValue().lane(0));
        };
        switch (which) {
        case amp:
            read(HalvionAudioTestProbe::ampSmoother(*engine), 6);
            break;
        case noise:
            read(HalvionAudioTestProbe::noiseXFadesSmoother(*engine), 5);
            break;
        case osc:
            read(HalvionAudioTestProbe::oscSmoother(*engine), 9);
            break;
        case mod:
            read(HalvionAudioTestProbe::modSmoother(*engine), 5);
            break;
        case filter:
            read(HalvionAudioTestProbe::filterSmoother(*engine), 6);
            break;
        case insert:
            read(HalvionAudioTestProbe::insertSmoother(*engine), 4);
            break;
        case master:
            read(HalvionAudioTestProbe::masterSmoother(*engine), 3);
            break;
        }
        return v;
    };
    // The global controls ramp over 20 ms: what an id moves is looked at once the ramps are done.
    auto settle = [&] {
        // 64 blocks of 128 are 8192 samples, about 186 ms at 44.1 kHz. That is far longer than the
        // ramps, so the exact comparisons below see outputs that stand still.
        for (int i = 0; i < 64; ++i)
            engine->render(left.data(), right.data(), 128);
    };
    // The engine settles once before the loop, so the ramps from the start-up values are not
    // counted as the work of id 0.
    settle();
    std::vector<Saturn*> slots = engine->saturnSlots();
    slots.push_back(&engine->vibratoDepthSaturn());
    slots.push_back(&engine->vibratoModulator().rateSaturn);
    for (int32_t id = 0; id < HalvionAudio::parameterCount; ++id) {
        SCOPED_TRACE(id);
        const ParameterRow& row = parameterRow(id);
        // Null means that no Saturn slot belongs to the id. The base check further down then
        // allows no slot at all to move.
        Saturn* owner = engine->saturnSlotOf(row);
        if (owner) {
            EXPECT_EQ(owner->parameterId.load(), id) << "the slot is bound to its id";
            EXPECT_EQ(owner->slotCount.load(), static_cast<uint32_t>(row.subSlots));
        }
        // What moves between two values of the id (a first value lets what the id before left
        // behind settle).
        const float before = instrument.parameterValue(id);
        instrument.setParameter(id, 0.2f, originUserInterface);
        settle();
        // Bases and outputs are recorded at 0.2 and compared at 0.8. The two values are far enough
        // apart to fall on different steps of a parameter with only a few choices.
        std::vector<float> bases, outputs[7];
        for (Saturn* slot : slots)
            bases.push_back(slot->base[0].load());
        for (int32_t k = 0; k < 7; ++k)
            outputs[k] = outputsOf(static_cast<Smoother>(k));
        instrument.setParameter(id, 0.8f, originUserInterface);
        settle();
        // Each slot is looked at, not just the owner. This finds an id that is wired to a second
        // slot by mistake.
        for (size_t k = 0; k < slots.size(); ++k)
            if (slots[k]->base[0].load() != bases[k]) {
                EXPECT_EQ(slots[k], owner)
                    << "id " << id << " moved the base of slot " << slots[k]->parameterId.load();
            }
        for (int32_t k = 0; k < 7; ++k) {
            const std::vector<float> now = outputsOf(static_cast<Smoother>(k));
            std::vector<int32_t> moved;
            // The comparison is exact, so the smallest movement counts.
            for (size_t out = 0; out < now.size(); ++out)
                if (now[out] != outputs[k][out]) moved.push_back(static_cast<int32_t>(out));
            // The list stays empty for a smoother the id does not feed. An id that feeds the
            // oscillator section must therefore leave the other six smoothers alone.
            std::vector<int32_t> expected;
            for (const Feed& f : feeds)
                if (f.id == id && f.smoother == k) expected = f.outputs;
            // Ids that reach the sections otherwise (envelopes, macros, voice settings, switches) may
            // move outputs too; an id that feeds a section moves exactly its outputs there.
            const bool feedsSomewhere =
                std::any_of(feeds.begin(), feeds.end(), [&](const Feed& f) { return f.id == id; });
            if (feedsSomewhere) {
                EXPECT_EQ(moved, expected) << "smoother " << k;
            }
        }
        // Back to the engine's state before this id, so the next id starts from the same sound.
        instrument.setParameter(id, before, originUserInterface);
        // The old value needs its ramp time too. Otherwise the next id's first reading would still
        // contain this one's movement.
        settle();
    }
}

TEST_F(Parameters, WhatEachSetterStores) {
    struct Case {
        int32_t id;
        float value;
        // Each row brings its own reader, because the values end up in very different places.
        // Switches and counts are cast to float so that one comparison serves them all.
        std::function<float(const HalvionAudio&)> read;
        float expected;
    };
    auto global = [](int s) {
        // The slot number is captured by value, since the returned function is used long after
        // this call has ended.
        return [s](const HalvionAudio& e) { return HalvionAudioTestProbe::globalControls(e).target(s); };
    };
    auto gainLane = [](int g) {
        return [g](const HalvionAudio& e) { return HalvionAudioTestProbe::gainSmoother(e).target(g); };
    };
    // Out-of-range values are part of the table: id 40 at 1.5 is stored as 1, id 41 at -0.5 as 0,
    // and id 53 at 2 is limited to 1 before it is squared. Off switches are read inverted, so
    // value 0 gives 1. Id 149 adds two flags and expects 2, so the amp and its gain slot must both
    // be off. For a choice the value picks a step: 186 at 1 gives 64 voices.
    const Case cases[] = {
        {0, 0.3f, global(28), 0.3f},
        {7, 0.9f, global(35), 0.9f},
        {9, 0.3f, global(16), 0.3f},
        {10, 0.4f, global(19), 0.4f},
        {11, 0.6f, global(0), 0.6f},
        {20, 0.2f, global(21), 0.2f},
        {12, 0.25f, gainLane(0), 0.5f},
        {12, 0.25f, gainLane(1), 1.0f},
        {22, 0.75f, gainLane(4), 1.0f},
        {22, 0.75f, gainLane(5), 0.5f},
        {23, 0.1f, global(5), 0.1f},
        {24, 0.2f, global(3), 0.2f},
        {25, 0.25f, gainLane(6), 0.25f},
        {25, 0.25f, gainLane(7), 1.0f},
        {25, 0.5f, gainLane(6), 1.0f},
        {25, 0.5f, gainLane(7), 1.0f},
        {26, 0.3f, global(4), 0.3f},
        {27, 0.25f, gainLane(8), 1.0f},
        {27, 0.25f, gainLane(9), 4.0f},
        {28, 1.0f, [](const HalvionAudio& e) { return e.modOscPitchSlot().base[0].load(); }, 0.503937f},
        {28, 0.5f, [](const HalvionAudio& e) { return e.modOscPitchSlot().base[0].load(); }, 0.0f},
        {29, 0.1f, global(8), 0.1f},
        {32, 0.4f, global(11), 0.4f},
        {33, 0.1f, global(22), 0.1f},
        {34, 0.2f, global(24), 0.2f},
        {35, 0.3f, global(26), 0.3f},
        {36, 0.4f, global(23), 0.4f},
        {37, 0.5f, global(25), 0.5f},
        {38, 0.6f, global(27), 0.6f},
        {39, 0.7f, global(6), 0.7f},
        {40, 1.5f, global(12), 1.0f},
        {41, -0.5f, global(14), 0.0f},
        {42, 0.3f, global(13), 0.3f},
        {43, 0.4f, global(15), 0.4f},
        {52, 0.5f, gainLane(10), 0.25f},
        {53, 2.0f, gainLane(11), 1.0f},
        {54, 0.8f, global(7), 0.8f},
        {55, 0.7f,
         [](const HalvionAudio& e) { return HalvionAudioTestProbe::masterSmoother(e).bypassGain[3].load(); },
         0.7f},
        {56, 0.9f, global(36), 0.9f},
        {57, 0.5f, gainLane(12), 0.25f},
        {126, 0.3f, [](const HalvionAudio& e) { return e.glideTimeSlot().base[0].load(); }, 0.3f},
        {131, 0.6f, [](const HalvionAudio& e) { return e.unisonPanCrossfadeSlot().base[0].load(); }, 0.6f},
        {149, 0.0f,
         [](const HalvionAudio& e) { return float(e.ampSwitchedOff() + e.ampGainSlot().off.load()); }, 2.0f},
        {151, 0.0f, [](const HalvionAudio& e) { return float(e.bypassSwitchedOff()); }, 1.0f},
        {152, 1.0f, [](const HalvionAudio& e) { return float(e.bypassSourceSelected()); }, 3.0f},
        {153, 0.5f, [](const HalvionAudio& e) { return float(e.bypassTargetSelected()); }, 1.0f},
        {154, 0.0f, [](const HalvionAudio& e) { return float(e.masterEffectOff(0)); }, 1.0f},
        {161, 0.0f, [](const HalvionAudio& e) { return float(e.oscillatorOff(1)); }, 1.0f},
        {167, 0.0f, [](const HalvionAudio& e) { return float(e.modOscillatorOff()); }, 1.0f},
        {172, 0.0f, [](const HalvionAudio& e) { return float(e.noiseOff()); }, 1.0f},
        {173, 1.0f, [](const HalvionAudio& e) { return float(e.noiseTableSelected()); }, 11.0f},
        {174, 0.0f, [](const HalvionAudio& e) { return float(e.feedbackOff()); }, 1.0f},
        {175, 1.0f, [](const HalvionAudio& e) { return float(e.feedbackPositionSelected()); }, 3.0f},
        {178, 0.0f, [](const HalvionAudio& e) { return float(e.filterOff(1)); }, 1.0f},
        {183, 0.0f, [](const HalvionAudio& e) { return float(e.insertOff(1)); }, 1.0f},
        {182, 3.0f / 7.0f, [](const HalvionAudio& e) { return float(e.insert1Position()); }, 3.0f},
        {186, 1.0f, [](const HalvionAudio& e) { return float(e.maxVoices.load()); }, 64.0f},
        {187, 1.0f, [](const HalvionAudio& e) { return float(e.unisonCountSet()); }, 64.0f},
        {189, 1.0f, [](const HalvionAudio& e) { return float(e.unisonSpreadOn(1)); }, 1.0f},
        {191, 1.0f, [](const HalvionAudio& e) { return float(e.voiceModeSet()); }, 2.0f},
        {8, 1.0f,
         [](const HalvionAudio& e) { return e.wavetableOscillators().oscillators[0].pitch.base[0].load(); },
         0.503937f},
        {18, 0.5f,
         [](const HalvionAudio& e) { return e.wavetableOscillators().oscillators[2].pitch.base[0].load(); },
         0.0f},
        {45, 1.5f, [](const HalvionAudio& e) { return e.masterEffect(0).slots[1].base[0].load(); }, 1.0f},
        {51, 0.3f, [](const HalvionAudio& e) { return e.masterEffect(1).slots[3].base[0].load(); }, 0.3f},
        {127, 0.4f, [](const HalvionAudio& e) { return e.vibratoModulator().rateSaturn.base[0].load(); },
         0.4f},
        {128, 0.6f, [](const HalvionAudio& e) { return e.vibratoModulator().depthSaturn.base[0].load(); },
         0.6f},
        {134, 0.2f, [](const HalvionAudio& e) { return e.masterEqualizer().slots[2].base[0].load(); }, 0.2f},
        {150, 1.0f, [](const HalvionAudio& e) { return float(e.masterEqualizer().on.load()); }, 1.0f},
        {59, 0.7f, [](const HalvionAudio& e) { return e.motionSlot(1).rateSaturn.base[0].load(); }, 0.7f},
        {65, 0.2f, [](const HalvionAudio& e) { return e.motionSlot(3).ampSaturn.base[0].load(); }, 0.2f},
        {90, 0.3f, [](const HalvionAudio& e) { return e.envelope(0).saturn(0).base[0].load(); }, 0.3f},
        {125, 0.9f, [](const HalvionAudio& e) { return e.envelope(3).saturn(8).base[0].load(); }, 0.9f},
        {83, 0.5f, [](const HalvionAudio& e) { return e.envelope(1).velocityAmount.load(); }, 0.5f},
        // Choice parameters map through their menus: "Spectrum" (5) first and "Formant" (1) last for
        // the oscillator modes, "None" first for the filter and master-effect types.
        {163, 0.0f,
         [](const HalvionAudio& e) { return float(e.wavetableOscillators().oscillators[1].mode.load()); },
         5.0f},
        {166, 1.0f,
         [](const HalvionAudio& e) { return float(e.wavetableOscillators().oscillators[2].mode.load()); },
         1.0f},
        {160, 0.25f,
         [](const HalvionAudio& e) { return float(e.wavetableOscillators().oscillators[0].mode.load()); },
         2.0f},
        {177, 0.0f, [](const HalvionAudio& e) { return float(e.filterType(0)); }, 11.0f},
        {179, 1.0f / 12.0f, [](const HalvionAudio& e) { return float(e.filterType(1)); }, 0.0f},
        {179, 1.0f, [](const HalvionAudio& e) { return float(e.filterType(1)); }, 12.0f},
    };
    // All rows run on one engine and in order, so a row may rely on those above it. An id with two
    // gain lanes has two rows, which send the same value and read one lane each.
    for (const Case& c : cases) {
        EXPECT_TRUE(engine.dispatchParameter(c.id, c.value, originUserInterface));
        EXPECT_NEAR(c.read(engine), c.expected, 1e-5f) << "id " << c.id << " value " << c.value;
    }
    // The changes pile up because no slowUpdate runs in this test. The masks pick the bits of
    // interest and leave room for others, such as the spread switch that the table also sets.
    EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::noise) & 8u, 8u);
    EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::voiceSettings) & 9u, 9u);
}

// A type stored as its parameter value comes back as the same type, so a sound that is saved and
// loaded keeps its filters, effects and oscillator modes.
TEST_F(Parameters, ChoiceValuesSelectTheTypeTheyWereMadeFrom) {
    // Menu order and type numbers differ: value 0 selects filter type 11 and value 1 selects type
    // 12. The type is therefore converted to a value and sent back through the engine, which shows
    // that the two mappings are inverse to each other.
    for (int32_t type = 0; type < FilterPack::menuEntries; ++type) {
        engine.dispatchParameter(179, filterTypeToValue(type), originUserInterface);
        EXPECT_EQ(engine.filterType(1), type);
    }
    for (int32_t type = 0; type < SingleMasterEffect::menuTypeCount; ++type) {
        engine.dispatchParameter(155, masterEffect1TypeToValue(type), originUserInterface);
        EXPECT_EQ(engine.masterEffect(0).menuType.load(), type);
    }
    // The oscillator modes count from 1, not 0, and their menu starts with mode 5.
    for (int32_t mode = 1; mode <= 5; ++mode) {
        engine.dispatchParameter(160, oscillatorModeToValue(mode), originUserInterface);
        EXPECT_EQ(engine.wavetableOscillators().oscillators[0].mode.load(), mode);
    }
}

// The voice settings wait for the slow tick: a value that changes marks its bit of the voice-settings
// word, the same value again marks nothing, so the slow tick does no needless work.
TEST_F(Parameters, VoiceSettingsMarkTheirBitOnlyWhenTheyChange) {
    using P = ParameterId;
    struct Case {
        ParameterId id;
        float value;
        uint32_t bit;
    };
    // 4 / 63 is the fifth of the 64 counts, so the unison becomes 5. The three spread switches
    // share one bit, and so do the voice mode and the trigger mode.
    const Case cases[] = {{P::unisono, 4.0f / 63.0f, 1u},
                          {P::unisonoSpreadPitchOn, 1.0f, 2u},
                          {P::unisonoSpreadPositionOn, 1.0f, 2u},
                          {P::unisonoSpreadPanOn, 1.0f, 2u},
                          {P::voiceMode, 1.0f, 8u},
                          {P::triggerMode, 0.5f, 8u}};
    for (const Case& c : cases) {
        const int32_t id = idNumber(c.id);
        // The slow tick takes over what the case before left and clears the word, so the exact
        // comparison below sees this case alone.
        engine.slowUpdate();
        ASSERT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::voiceSettings), 0u) << id;
        EXPECT_TRUE(engine.dispatchParameter(id, c.value, originUserInterface));
        EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::voiceSettings), c.bit) << id;
        // The value has to be taken over before it is sent again. Otherwise the bit of the first
        // dispatch would still be set and hide what the second one does.
        engine.slowUpdate();
        EXPECT_TRUE(engine.dispatchParameter(id, c.value, originUserInterface));
        EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::voiceSettings), 0u) << id << " again";
    }
    // The cases are not undone, so all of them must show in the settings together at the end.
    EXPECT_EQ(engine.voiceSettings().unisonCount, 5);
    EXPECT_TRUE(engine.unisonSpreadOn(0) && engine.unisonSpreadOn(1) && engine.unisonSpreadOn(2));
    EXPECT_EQ(engine.voiceSettings().voiceMode, 2);
    EXPECT_EQ(engine.voiceSettings().triggerMode, 1);

    // The pan distribution is no parameter: its setter stores the flag and marks bit 4.
    for (bool centered : {false, true}) {
        // The word is cleared before each of the two values, so the 4 comes from this setter call
        // alone.
        engine.slowUpdate();
        engine.setUnisonPanCentered(centered);
        EXPECT_EQ(engine.unisonPanCentered(), centered);
        EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::voiceSettings), 4u);
    }
}

TEST_F(Parameters, TriggerModeTwoNeedsAMonoVoiceMode) {
    // The voice mode is still poly here, so mode 2 is refused and the old mode 0 stays.
    engine.dispatchParameter(192, 1.0f, originUserInterface);
    EXPECT_EQ(engine.triggerModeSet(), 0);
    // 0.5 selects the first mono mode. The calls go through the instrument from here on, since it
    // is the instrument that links the two parameters.
    instrument.setParameter(191, 0.5f, originUserInterface);
    instrument.setParameter(192, 1.0f, originUserInterface);
    EXPECT_EQ(engine.triggerModeSet(), 2);
    // Back to poly: the instrument sets the trigger mode to 0 as well.
    instrument.setParameter(191, 0.0f, originUserInterface);
    EXPECT_EQ(engine.voiceModeSet(), 0);
    EXPECT_EQ(engine.triggerModeSet(), 0);
    // The instrument's stored value has to follow as well. If only the engine were reset, the
    // instrument would still hold a trigger mode that the poly mode refuses.
    EXPECT_FLOAT_EQ(instrument.values[192], 0.0f);
}

TEST_F(Parameters, MotionStepRanges) {
    enum Op { start, end, move };
    struct Case {
        Op op;
        int32_t slot;
        int32_t value;
        int32_t first, last;
        bool changed;
    };
    // Each row starts from the range the row before left. With slot 2 at 4 to 7, an end of 2 is
    // raised to the start and gives 4 to 4. A start of 20 is limited to 15. A move keeps the
    // width: 0 to 5 moved to 2 becomes 2 to 7, and moved to 12 it stops at 10 to 15. Moving on to
    // 14 changes nothing and must not be reported.
    const Case cases[] = {
        {start, 2, 4, 4, 15, true},  {end, 2, 7, 4, 7, true},      {end, 2, 2, 4, 4, true},
        {end, 2, 20, 4, 15, true},   {start, 2, 20, 15, 15, true}, {start, 2, -3, 0, 15, true},
        {start, 2, 0, 0, 15, false}, {end, 2, 5, 0, 5, true},      {move, 2, 2, 2, 7, true},
        {move, 2, 12, 10, 15, true}, {move, 2, 14, 10, 15, false}, {move, 2, -1, 0, 5, true},
        {start, 0, 3, 3, 15, true},  {move, 3, 9, 0, 15, false},   {start, 7, 3, 0, 0, false},
    };
    // Slot 3 has the full range: moving it anywhere keeps 0 .. 15.
    EXPECT_EQ(engine.motionRange(3), std::make_pair(0, 15));
    for (const Case& c : cases) {
        instrument.clearRefresh();
        // Slot 7 does not exist. The guard keeps the test from reading a motion slot outside the
        // engine's range.
        if (c.slot < HalvionAudio::motionSlots) engine.motionSlot(c.slot).stepRangeChanged.store(0);
        if (c.op == start)
            engine.setMotionRangeStart(c.slot, c.value);
        else if (c.op == end)
            engine.setMotionRangeEnd(c.slot, c.value);
        else
            engine.moveMotionRange(c.slot, c.value);
        // For the slot that does not exist the range reads as 0 to 0, and the setter must have
        // ignored the call.
        EXPECT_EQ(engine.motionRange(c.slot), std::make_pair(c.first, c.last)) << c.slot << " " << c.value;
        if (c.slot >= HalvionAudio::motionSlots) continue;
        // The flag is expected only for a real change. The same holds for the settings refresh
        // asked of the instrument below.
        EXPECT_EQ(engine.motionSlot(c.slot).stepRangeChanged.load(), c.changed ? 1 : 0)
            << c.slot << " " << c.value;
        EXPECT_EQ((instrument.refreshBits() & refreshSettings) != 0, c.changed) << c.slot << " " << c.value;
    }
    EXPECT_EQ(engine.motionRange(1), std::make_pair(0, 15)) << "the other slots keep theirs";
}

TEST_F(Parameters, InsertChainPositions) {
    engine.setInsert1Position(3);
    engine.setInsert2Position(7);
    EXPECT_EQ(engine.insert1Position(), 3);
    EXPECT_EQ(engine.insert2Position(), 7);
    // Insert 2's position is refused for insert 1.
    engine.dispatchParameter(182, 1.0f, originUserInterface);
    EXPECT_EQ(engine.insert1Position(), 3);
    engine.dispatchParameter(182, 0.0f, originUserInterface);
    EXPECT_EQ(engine.insert1Position(), 0);
    // Chain places count from 0 here and positions from 1, with 0 for an insert that is not in the
    // chain. Place 6 is thus position 7, and the second argument 0 means the first insert. Unlike
    // the parameter, this call takes the place away from insert 2.
    engine.setChainPosition(6, 0);
    EXPECT_EQ(engine.insert1Position(), 7);
    EXPECT_EQ(engine.insert2Position(), 0) << "the position held insert 2";
    // The slot table is rebuilt at the slow tick. Each entry holds the number of the insert at
    // that place, or -1 for an empty one, so place 2, the former position 3, is empty again.
    engine.slowUpdate();
    EXPECT_EQ(HalvionAudioTestProbe::insertSlots(engine)[6], 0);
    EXPECT_EQ(HalvionAudioTestProbe::insertSlots(engine)[2], -1);
    EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::insertChain), 0u);
}

TEST_F(Parameters, StructuralChangesFromTheAudioThreadRunOnTheMainThread) {
    // The fixture's engine was made before this timer service. A second engine is therefore built
    // here, and its queued changes can run on the ticks given by hand.
    ManualTimerService timers;
    EngineInstrument other;
    HalvionAudio second(&other);
    other.engine = &second;
    second.sampleRate = 48000.0f;
    second.blockSize = 16;
    ASSERT_TRUE(second.init());
    // The rebuild calls made by init are dropped, so that the pair expected below comes from the
    // voice change alone.
    other.rebuildCalls.clear();
    // True means that the id was accepted, not that it is already in force: the voice count stays
    // at 16 and no rebuild starts on this path.
    EXPECT_TRUE(second.dispatchParameter(186, 1.0f, originAudio));
    EXPECT_EQ(second.maxVoices.load(), 16);
    EXPECT_TRUE(other.rebuildCalls.empty());
    EXPECT_GE(timers.tick(), 1);
    EXPECT_EQ(second.maxVoices.load(), 64);
    // The instrument is told twice, with true before the rebuild and with false after it.
    EXPECT_EQ(other.rebuildCalls, (std::vector<bool>{true, false}));

    // Neither request runs before the other arrives. They must not both be applied one after the
    // other, and 8 must not win for having come first.
    second.setMaxVoices(8, originAudio);
    second.setMaxVoices(12, originAudio);
    // This runs the queue directly, without a timer tick.
    second.runDeferredParameters();
    EXPECT_EQ(second.maxVoices.load(), 12) << "the newest value wins";
}

// The ids that change a module's structure (a type, an oscillator mode, the voice count) wait for the
// main thread when they arrive on the audio thread; from the main thread they apply at once.
TEST_F(Parameters, StructuralIdsFromTheAudioThreadWaitForTheMainThread) {
    struct Probe {
        int32_t id;
        std::function<int32_t(const HalvionAudio&)> read;
    };
    const std::vector<Probe> probes = {
        {155, [](const HalvionAudio& e) { return e.masterEffect(0).menuType.load(); }},
        {157, [](const HalvionAudio& e) { return e.masterEffect(1).menuType.load(); }},
        {160, [](const HalvionAudio& e) { return e.wavetableOscillators().oscillators[0].mode.load(); }},
        {163, [](const HalvionAudio& e) { return e.wavetableOscillators().oscillators[1].mode.load(); }},
        {166, [](const HalvionAudio& e) { return e.wavetableOscillators().oscillators[2].mode.load(); }},
        {177, [](const HalvionAudio& e) { return e.filters().filters[0].menuType.load(); }},
        {179, [](const HalvionAudio& e) { return e.filters().filters[1].menuType.load(); }},
        {181, [](const HalvionAudio& e) { return e.insert(0).menuType.load(); }},
        {184, [](const HalvionAudio& e) { return e.insert(1).menuType.load(); }},
        {186, [](const HalvionAudio& e) { return e.maxVoices.load(); }},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.id);
        bool moved = false;
        // Three values make sure that at least one differs from what the module started with. The
        // last is 0.5, so that the 0 sent further down is a change again.
        for (float v : {0.0f, 1.0f, 0.5f}) {
            const int32_t before = p.read(engine);
            ASSERT_TRUE(engine.dispatchParameter(p.id, v, originAudio));
            // The dispatch is accepted, but a read directly afterwards must still give the old
            // value.
            EXPECT_EQ(p.read(engine), before) << "not on the audio thread";
            engine.runDeferredParameters();
            // Not every value has to move the module, since the first may equal its start value.
            // One move out of three is enough.
            moved |= p.read(engine) != before;
        }
        EXPECT_TRUE(moved) << "the main thread applies it";
        const int32_t before = p.read(engine);
        ASSERT_TRUE(engine.dispatchParameter(p.id, 0.0f, originUserInterface));
        // runDeferredParameters is not called here, so a change that had been queued would not
        // show and the check below would fail.
        engine.controlUpdate();
        EXPECT_NE(p.read(engine), before) << "from the main thread at once";
    }
}

TEST_F(Parameters, MaxVoicesBelowTheUnisonCount) {
    // The running count and the one waiting for the slow tick are both set to 8, so the two sides
    // agree before the limit drops.
    engine.unisonCount = 8;
    HalvionAudioTestProbe::pendingUnisonCount(engine).store(8);
    // 3 / 63 gives 1 + 3 = 4 voices. One note may not use more voices than exist, so the unison
    // count has to come down to 4 at once, without a slow tick.
    engine.dispatchParameter(186, 3.0f / 63.0f, originUserInterface);
    EXPECT_EQ(engine.maxVoices.load(), 4);
    EXPECT_EQ(engine.unisonCount, 4);
}

TEST_F(Parameters, TuneAndBendApplyAtTheSlowTick) {
    engine.setGlobalTune(12.0f);
    // The instrument gets the tune immediately and in semitones. The engine takes it over at the
    // slow tick and in octaves, so 12 becomes 1.
    EXPECT_FLOAT_EQ(instrument.globalTune, 12.0f);
    engine.setBendRangeDown(-24.0f);
    engine.setBendRangeUp(2.0f);
    engine.slowUpdate();
    EXPECT_FLOAT_EQ(engine.tuneOctaves(), 1.0f);
    EXPECT_FLOAT_EQ(slot(38), 1.0f);
    // The bend itself needs no slow tick. It is added to the tune in slot 38, scaled by the range
    // for its direction.
    engine.setPitchBend(-1.0f);
    // The down range is stored as negative semitones: a full bend down is two octaves below.
    EXPECT_FLOAT_EQ(slot(38), 1.0f - 2.0f);
    // An upward bend uses the other range: half of 2 semitones is 1 semitone, that is 1 / 12
    // octave above the tune of 1.
    engine.setPitchBend(0.5f);
    EXPECT_NEAR(slot(38), 1.0f + 1.0f / 12.0f, 1e-6f);
    engine.setChannelPressureValue(0.25f);
    EXPECT_FLOAT_EQ(slot(37), 0.25f);
}

TEST_F(Parameters, OptionBackedSettingsStoreOnlyChanges) {
    // The counter is cleared first, because init may have stored the option already.
    instrument.externalSyncStores = 0;
    engine.setExternalSync(true);
    // The repeated call must not store again, so the count stays at 1.
    engine.setExternalSync(true);
    EXPECT_EQ(instrument.externalSyncStores, 1);
    EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::externalSync), 1u);
    // With sync on, a tempo sent with false is ignored and the earlier 120 stays.
    engine.setTempo(90.0f, false);
    EXPECT_FLOAT_EQ(engine.tempoSet(), 120.0f) << "the host's tempo rules under sync";
    // Sent with true, the tempo is accepted under sync as well, but it is raised to 1. A tempo of
    // 0 never gets through.
    engine.setTempo(0.0f, true);
    EXPECT_FLOAT_EQ(engine.tempoSet(), 1.0f);
    engine.setEnvelopeHoldRelease(false);
    EXPECT_FALSE(instrument.envelopeHoldRelease);
}

// Hosts ask for parameter names (a macro's is its user's name) from threads of their own.
class MacroNameThreads : public Parameters {};

TEST_F(MacroNameThreads, AHostThreadReadsWholeNamesWhileTheMainThreadRenames) {
    const std::string shortName = "Cutoff";
    // 200 characters are far more than common string types hold in place, so a rename between the
    // two names also changes the memory used. A reader without protection could then see a mixture
    // or freed memory.
    const std::string longName(200, 'x');
    engine.setMacroName(2, shortName);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread host([&] {
        while (!done.load()) {
            // The name is taken as a copy of its own, so the comparisons work on a string that the
            // other thread cannot change.
            const std::string name = engine.macroName(2);
            // Empty is allowed, because the main thread clears the names now and then and swaps
            // with macro 3, which starts without one. Torn names are only counted here and checked
            // once after the join.
            if (name != shortName && name != longName && !name.empty()) torn.fetch_add(1);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        engine.setMacroName(2, i % 2 ? longName : shortName);
        if (i % 100 == 0) engine.clearMacroNames();
        // Swapping touches two names at once, which makes it another way to catch a half-finished
        // change.
        if (i % 50 == 0) engine.swapMacros(2, 3);
    }
    // The flag must be set before the join, since the reader loops until it sees it.
    done = true;
    host.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(Parameters, MacroNamesSwapsAndUses) {
    engine.setMacroName(0, "Cutoff");
    engine.setMacroName(1, "Drive");
    // Macros are routed to different slots and sub-slots, so the search for uses has to look at
    // every sub-slot and not just the first.
    engine.oscillatorAmpSlot(0).setSlotSource(0, Source::firstMacro);
    engine.panSlot().setSlotSource(1, Source::firstMacro + 1);
    engine.glideTimeSlot().setSlotSource(0, Source::firstMacro + 5);
    instrument.values[0] = 0.2f;
    instrument.values[1] = 0.8f;
    // The mask has one bit per macro: 0, 1 and 5 give 1 + 2 + 32 = 0x23.
    EXPECT_EQ(engine.usedMacroMask(), 0x23u);

    // Earlier notices, such as those from the renaming, are dropped so that the lists below come
    // from the swap alone.
    instrument.infoChanged.clear();
    // A swap exchanges names, values and routings together. A slot that followed macro 0 at 0.2
    // then follows macro 1, which now holds 0.2, so it still receives the same value.
    engine.swapMacros(0, 1);
    EXPECT_EQ(engine.macroName(0), "Drive");
    EXPECT_EQ(engine.macroName(1), "Cutoff");
    EXPECT_FLOAT_EQ(instrument.values[0], 0.8f);
    EXPECT_FLOAT_EQ(instrument.values[1], 0.2f);
    EXPECT_EQ(engine.oscillatorAmpSlot(0).slotSource[0].load(), Source::firstMacro + 1);
    EXPECT_EQ(engine.panSlot().slotSource[1].load(), Source::firstMacro);
    // Both macros are reported to the host, once for the name and once for the value.
    EXPECT_EQ(instrument.infoChanged, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(instrument.hostParameterChanges, (std::vector<int32_t>{0, 1}));

    // Clearing a macro cuts its routings. Bit 5 leaves the mask, and 0x3 remains for the two
    // swapped macros.
    engine.clearMacro(5);
    EXPECT_EQ(engine.glideTimeSlot().slotSource[0].load(), Source::none);
    EXPECT_EQ(engine.usedMacroMask(), 0x3u);
    engine.clearMacroNames();
    EXPECT_EQ(engine.macroName(1), "");
}

TEST_F(Parameters, MacroOperationsReachEnvelopeVibratoAndMotionSlots) {
    // These slots belong to the modulators, not to the sound sections used in the test above. The
    // macro functions have to visit them too, or a swap would leave them following the wrong
    // macro. Sub-slot use is the same for them.
    Saturn& release = engine.envelope(2).saturn(8);
    Saturn& depth = engine.vibratoDepthSaturn();
    Saturn& motionLevel = engine.motionIndLevelSaturn(3);
    release.setSlotSource(0, Source::firstMacro + 2);
    depth.setSlotSource(0, Source::firstMacro + 4);
    motionLevel.setSlotSource(0, Source::firstMacro + 7);
    // Bits 2, 4 and 7 give 4 + 16 + 128 = 0x94.
    EXPECT_EQ(engine.usedMacroMask(), 0x94u);

    // Macro 3 has no routing yet, so only one side moves: bit 2 becomes bit 3 and the mask is 8 +
    // 16 + 128 = 0x98.
    engine.swapMacros(2, 3);
    EXPECT_EQ(release.slotSource[0].load(), Source::firstMacro + 3);
    EXPECT_EQ(engine.usedMacroMask(), 0x98u);

    // The release now belongs to macro 3, so clearing number 3 has to free it, not clearing the
    // number it was first routed to.
    engine.clearMacro(3);
    EXPECT_EQ(release.slotSource[0].load(), Source::none);
    engine.clearMacro(7);
    EXPECT_EQ(motionLevel.slotSource[0].load(), Source::none);
    EXPECT_EQ(depth.slotSource[0].load(), Source::firstMacro + 4) << "other macros keep their routing";
    // Only bit 4 is left, that of the vibrato depth, which neither clearing was meant to touch.
    EXPECT_EQ(engine.usedMacroMask(), 0x10u);
}

TEST_F(Parameters, InitialSoundRoutines) {
    // The four routines together make up the initial sound, and the checks below read the result
    // of all of them.
    engine.initEffectDefaults();
    engine.initRoutingDefaults();
    engine.initMotionDefaults();
    engine.initSourceDefaults();
    EXPECT_EQ(engine.feedbackPositionSelected(), 3);
    EXPECT_EQ(engine.insert1Position(), 3);
    // The inserts have to end up in different positions, as the chain holds one insert per place.
    EXPECT_EQ(engine.insert2Position(), 7);
    EXPECT_TRUE(engine.oscillatorRetriggerSet());
    EXPECT_TRUE(engine.unisonSpreadOn(3));
    EXPECT_EQ(engine.masterEffectOff(0), 0);
    EXPECT_EQ(engine.filterOff(1), 0);
    EXPECT_EQ(engine.oscillatorOff(2), 0);
    EXPECT_FLOAT_EQ(engine.unisonPanCrossfadeSlot().base[0].load(), 0.5f);
    // The instrument's stored values are checked as well as the engine, so that the two agree
    // about the initial sound.
    EXPECT_FLOAT_EQ(instrument.values[145], 1.0f);
    EXPECT_FLOAT_EQ(instrument.values[81], 1.0f);
    // One bit for each of the four motion slots. It is read before slowUpdate, which takes the
    // changes over.
    EXPECT_EQ(engine.pendingChanges(HalvionAudio::ChangedWord::motionTypes), 0xFu);
    // The filter curves are edited by the routines too and answer with the new shape only after
    // this tick: curve 3 is flat at 0, while curve 2 returns the note.
    engine.slowUpdate();
    EXPECT_FLOAT_EQ(HalvionAudioTestProbe::filterKeyCurves(engine)[3]->valueAtKey(90.0f), 0.0f);
    EXPECT_NEAR(HalvionAudioTestProbe::filterKeyCurves(engine)[2]->valueAtKey(90.0f), 90.0f, 1e-3f);
}

} // namespace
} // namespace OV::HALVION
