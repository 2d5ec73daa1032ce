// Inserts: the type menu, type-dependent ranges and key tracking, the set-ups they write, delay lines
// that cannot be had, lane resets, voice keys and voice moves in the lane store, the slot hand-over
// and the record with its older versions.
#include "synth/modules/SingleInsert_DSP.h"

#include "FakeInstrument.h"
#include "LaneStoreFixture.h"
#include "RecordTestSupport.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace OV::HALVION {
namespace {

using OV::DSP::Float4;
using TEST::FakeInstrument;
using TEST::ManualTimerService;
using TEST::ReadStream;
using TEST::RecordBytes;
using TEST::recordOf;

// The insert is declared last and so destroyed first, while the lane store, engine, instrument and
// timer service it works with still exist. A Float4 holds four voices, so the tests look for voice
// n in lane n % 4 of its record: voice 6 in lane 2, voice 13 in lane 1.
class Insert : public ::testing::Test {
protected:
    // View 0 belongs to this insert. Tests that need a second one take view 1 of the same store,
    // so the two never share lanes. Binding gives slot 1 the parameter 40, which later checks look
    // for.
    void SetUp() override {
        insert.attachLanes(store.view(0));
        insert.attach(&engine);
        insert.bindSlots(0);
        rate(insert, 44100.0f);
    }
    // setSampleRate takes no arguments, so both fields have to be filled in before the call.
    static void rate(SingleInsert& module, float hz) {
        module.sampleRate = hz;
        module.blockSize = 64;
        module.setSampleRate();
    }
    // Runs a control update straight after the choice, so callers find the effective type, the
    // slot ranges and the set-up already switched.
    void select(int32_t menu) {
        insert.setType(menu, true);
        insert.controlUpdate();
    }
    std::vector<uint8_t> recordOfInsert(SingleInsert& module) {
        return recordOf([&](OV::GP::Stream& s) { return module.writeState(s); });
    }

    ManualTimerService timers;
    FakeInstrument instrument;
    EngineContext engine{&instrument};
    TEST::InsertLaneStore store;
    SingleInsert insert;
};

TEST_F(Insert, MenuMapsToInternalTypes) {
    struct Case {
        int32_t menu;
        const char* shortName;
        const char* longName;
        int32_t internal;
    };
    const Case cases[] = {
        {0, "None", "None", 8},
        {1, "Delay", "Simple Delay", 0},
        {2, "S & H", "Sample & Hold", 1},
        {3, "Bitcrush", "Bitcrusher", 2},
        {4, "FrqShift", "Frequency Shifter", 3},
        {5, "Filter", "HP LP Filter", 4},
        {6, "S Shaper", "Sine Shaper", 5},
        {7, "P Shaper", "Parabolic Shaper", 6},
        {8, "Clip", "Hardclipper", 7},
    };
    // Walks the menu in order: indices 1 to 8 map to internal types 0 to 7, and "None" at index 0
    // maps to 8. The walk ends on index 8, which the last checks of this test rely on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        EXPECT_STREQ(SingleInsert::menuTypes[c.menu].shortName, c.shortName);
        EXPECT_STREQ(SingleInsert::menuTypes[c.menu].longName, c.longName);
        EXPECT_EQ(SingleInsert::internalTypeFor(c.menu), c.internal);
        select(c.menu);
        EXPECT_EQ(insert.menuType.load(), c.menu);
        EXPECT_EQ(insert.effectiveType(), c.internal);
    }
    EXPECT_EQ(SingleInsert::internalTypeFor(-1), -1);
    EXPECT_EQ(SingleInsert::internalTypeFor(9), -1);
    EXPECT_FALSE(insert.setType(9, true)) << "an index the menu does not have is ignored";
    EXPECT_FALSE(insert.setType(8, true)) << "the selected index again changes nothing";
    EXPECT_EQ(insert.menuType.load(), 8);
}

TEST_F(Insert, RangesFollowTheType) {
    struct Case {
        int32_t menu;
        SingleInsert::SlotRange slot1;
        SingleInsert::SlotRange slot2;
        bool keyTracked;
    };
    // 142 semitones in octaves, about 11.83.
    constexpr float top = 142.0f / 12.0f;
    // Each range is offset, scale, lower limit, upper limit. For the tracked types, base values 0
    // to 1 span -5.33 to 5.33 octaves, while the upper limit of 11.83 leaves room for what key
    // tracking and modulation add. The sample-and-hold also cuts off at -4, inside the span.
    const Case cases[] = {
        {0, {0, 1, 0, 1}, {0, 1, 0, 1}, false},
        {1, {0, 1, 0, 1}, {0, 0.5f, 0, 0.5f}, false},
        {2, {0, 1, 0, 1}, {-16.0f / 3, 32.0f / 3, -4, top}, true},
        {3, {0, 1, 0, 1}, {0, 1, 0, 1}, false},
        {4, {0, 1, 0, 1}, {-16.0f / 3, 32.0f / 3, -32.0f / 3, top}, true},
        {5, {0, top, 0, top}, {0, top, 0, top}, false},
        {6, {0, 1, 0, 1}, {0, 1, 0, 1}, false},
        {7, {0, 1, 0, 1}, {0, 1, 0, 1}, false},
        {8, {0, 1, 0, 1}, {0, 1, 0, 1}, false},
    };
    auto expectRange = [](const Saturn& slot, const SingleInsert::SlotRange& r) {
        EXPECT_FLOAT_EQ(slot.offset.load(), r.offset);
        EXPECT_FLOAT_EQ(slot.scale.load(), r.scale);
        EXPECT_FLOAT_EQ(slot.lower.load(), r.lower);
        EXPECT_FLOAT_EQ(slot.upper.load(), r.upper);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        select(c.menu);
        expectRange(insert.slot1, c.slot1);
        expectRange(insert.slot2, c.slot2);
        // Types 2 and 4 are each followed by an untracked type, so the input must also be taken
        // away again on a switch, not just set.
        EXPECT_EQ(insert.slot2.offsetInput != nullptr, c.keyTracked);
        EXPECT_EQ(insert.slot1.offsetInput, nullptr);
    }
}

TEST_F(Insert, KeyTrackingAddsTheTrackedKeyInOctaves) {
    // A key-tracking source that divides by the slot's scale, as the engine's does: one octave up.
    SaturnModulator tracker;
    for (float& v : tracker.output)
        v = 1.0f / SingleInsert::keyTrackingScale;
    engine.sources[SingleInsert::keyTrackingSource] = &tracker;
    // Written straight into the instrument, so the slot is not told. It picks the value up at the
    // type switch that follows.
    instrument.values[41] = 0.5f; // the centre of slot 2's range: octave 0
    select(2);
    EXPECT_EQ(insert.slot2.base[0].load(), 0.5f) << "a type switch re-reads the base values";
    // -16/3 + 0.5 * 32/3 gives octave 0, and the tracker's output times the scale adds 1.
    EXPECT_NEAR(insert.slot2.evaluate(0).lane(2), 1.0f, 1e-5f);
    select(1);
    // The same base value in the delay's range: 0 + 0.5 * 0.5 = 0.25. The tracker is still
    // installed, so a leftover input would push the result off.
    EXPECT_NEAR(insert.slot2.evaluate(0).lane(2), 0.25f, 1e-6f) << "the delay has no key tracking";
    // The tracker is local to this test and is gone before the fixture is torn down. The engine
    // must not be left with a pointer to it.
    engine.sources[SingleInsert::keyTrackingSource] = nullptr;
}

TEST_F(Insert, SetUps) {
    // The 10 Hz DC blocker behind the sample-and-hold and the sine shaper.
    for (int32_t menu : {2, 6}) {
        // The expected coefficient is 2 * pi * 10 / 44100, about 0.0014248, the same in all four
        // lanes.
        select(menu);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_NEAR(insert.setup.fixed[0].lane(k), 6.28318531 * 10.0 / 44100.0, 2e-9) << menu;
    }

    select(4);
    const double factors[12] = {0.3609, 2.7412, 11.1573, 44.7581, 179.624, 798.458,
                                1.2524, 5.5671, 22.3423, 89.6271, 364.791, 2770.1101};
    for (int32_t i = 0; i < 12; ++i) {
        // The first-order all-pass coefficient (c - 1) / (c + 1), with c scaled by each factor.
        // For the first one c is about 0.000386 and the coefficient about -0.99923. The twelve
        // values fill three vectors in order, so number 6 sits in lane 2 of the second vector.
        const double c = 15.0 * 3.14159265358979 / 44100.0 * factors[i];
        EXPECT_NEAR(insert.setup.fixed[i / 4].lane(i % 4), (c - 1.0) / (c + 1.0), 2e-6) << i;
    }
    EXPECT_EQ(insert.setup.kind, 3);
    EXPECT_EQ(insert.rate, 44100.0f);

    // The voice chain's rate takes over at a quality change.
    engine.filterRate = 132300.0f;
    // Changing the engine's rate does nothing by itself; the insert takes it over in this call. At
    // three times the rate c falls to a third, about 0.000129, and the first coefficient moves to
    // about -0.99974.
    insert.refreshRate();
    const double c = 15.0 * 3.14159265358979 / 132300.0 * factors[0];
    EXPECT_NEAR(insert.setup.fixed[0].lane(0), (c - 1.0) / (c + 1.0), 2e-6);
    EXPECT_EQ(insert.rate, 132300.0f);
}

// Counts are rounded up to whole groups of four and kept between 4 and 64: 5 becomes 8, 0 still
// gives one group, and 200 stops at 64.
TEST_F(Insert, LaneCountRoundsUp) {
    insert.setLaneCount(5);
    EXPECT_EQ(insert.lanes, 8);
    insert.setLaneCount(0);
    EXPECT_EQ(insert.lanes, 4);
    insert.setLaneCount(200);
    EXPECT_EQ(insert.lanes, 64);
}

TEST_F(Insert, WithoutDelayLinesTheDelayPlaysNoneAndTheLanesStaySafe) {
    // The second argument makes a store that has lanes but no delay lines, which is a different
    // case from the insert further down that has no lane store at all.
    TEST::InsertLaneStore starvedStore(44100.0f, false);
    SingleInsert starved;
    starved.attachLanes(starvedStore.view(1));
    starved.attach(&engine);
    rate(starved, 44100.0f);
    // With false as the second argument the effective type is checked right after the call, with
    // no control update in between.
    starved.setType(1, false);
    EXPECT_FALSE(starved.hasDelayLines());
    EXPECT_EQ(starved.effectiveType(), SingleInsert::none);
    EXPECT_EQ(starved.menuType.load(), 1) << "the selection is kept";
    // These four calls have no result to check. Moving, resetting and keying lanes must simply
    // return while there is no line behind them.
    starved.copyVoice(3, 9);
    starved.reset();
    starved.resetLane(5);
    starved.setVoiceKey(5, 1.0f);
    starved.setType(2, false);
    EXPECT_EQ(starved.effectiveType(), SingleInsert::sampleAndHold) << "the other kinds need no line";

    SingleInsert unattached;
    unattached.attach(&engine);
    rate(unattached, 44100.0f);
    unattached.setType(1, false);
    EXPECT_EQ(unattached.effectiveType(), SingleInsert::none) << "nor without a lane store";
    unattached.copyVoice(3, 9);
    unattached.resetLane(5);
    unattached.setVoiceKey(5, 1.0f);

    select(1);
    EXPECT_TRUE(insert.hasDelayLines());
    EXPECT_EQ(insert.effectiveType(), SingleInsert::delay);
}

TEST_F(Insert, OffShowsNoneAndKeepsTheSelection) {
    select(5);
    insert.setOff(true);
    EXPECT_EQ(insert.effectiveType(), 4) << "applied at the next control update";
    // The result tells whether anything was waiting: true for the switch just made, false for the
    // second call below.
    EXPECT_TRUE(insert.controlUpdate());
    EXPECT_EQ(insert.effectiveType(), SingleInsert::none);
    EXPECT_EQ(insert.menuType.load(), 5);
    // Slot 1 has gone back to the 0 to 1 range of "None"; the filter's own upper limit is about
    // 11.83. The ranges follow the effective type, not the selection.
    EXPECT_FLOAT_EQ(insert.slot1.upper.load(), 1.0f);
    EXPECT_FALSE(insert.controlUpdate()) << "nothing left to apply";
    insert.setOff(false);
    insert.controlUpdate();
    EXPECT_EQ(insert.effectiveType(), 4);
}

// The signal states a voice start clears and a move copies, as pointers into one lane record.
std::vector<Float4*> statesOf(InsertLanes& l) {
    // Seven single states and two chains of six, 19 pointers in a fixed order. The move test
    // relies on that order to match index k of one record with index k of another. Amount, drive,
    // reference pitch and coefficients are left out, because a voice start does not clear them
    // all.
    std::vector<Float4*> states = {&l.phase, &l.held, &l.s1, &l.s2, &l.previousInput, &l.cosine, &l.sine};
    for (int32_t k = 0; k < 6; ++k) {
        states.push_back(&l.chainA[k]);
        states.push_back(&l.chainB[k]);
    }
    return states;
}

TEST_F(Insert, AStartingVoiceAndAResetClearTheirLanes) {
    select(4); // frequency shifter
    for (auto& group : store.groups) {
        // Fills every lane of this insert with a value that no reset produces, so that cleared and
        // untouched lanes can be told apart afterwards.
        for (Float4* state : statesOf(group.stages[0]))
            *state = 7.0f;
        group.stages[0].referencePitch = 7.0f;
        group.stages[0].line.writeIndex = 12;
    }
    // Voice 6 is lane 2 of its record. Lanes 1 and 3 belong to neighbouring voices that may be
    // sounding, so they must keep 7 and 12.
    insert.resetLane(6);
    InsertLanes& l = store.lanes(0, 6);
    for (Float4* state : statesOf(l))
        EXPECT_EQ(state->lane(2), state == &l.cosine ? 1.0f : 0.0f) << "the oscillator restarts at (1, 0)";
    EXPECT_EQ(l.referencePitch.lane(2), 7.0f) << "the key stays";
    EXPECT_EQ(l.line.writeIndex.lane(2), 0);
    EXPECT_EQ(l.s1.lane(1), 7.0f) << "other lanes keep their states";
    EXPECT_EQ(l.line.writeIndex.lane(3), 12);

    insert.reset();
    // The first voice, one in the middle and the last one, to show that a full reset reaches all
    // groups and not just the first.
    for (int32_t voice : {0, 33, 63}) {
        EXPECT_EQ(store.lanes(0, voice).chainB[5].lane(voice % 4), 0.0f);
        EXPECT_EQ(store.lanes(0, voice).cosine.lane(voice % 4), 1.0f);
        EXPECT_EQ(store.lanes(0, voice).line.writeIndex.lane(voice % 4), 0);
    }
}

TEST_F(Insert, ANewKindStartsTheLanesAfreshTheSameKindPlaysOn) {
    select(2);
    // Voice 21 sits in lane 1. Its held value tells whether the lanes were restarted: a rate
    // change must not interrupt sounding voices, whereas states left by another kind of effect
    // would mean nothing to the new one.
    store.lanes(0, 21).held = 3.0f;
    engine.filterRate = 96000.0f;
    insert.refreshRate();
    insert.setOff(false); // no change
    insert.controlUpdate();
    EXPECT_EQ(store.lanes(0, 21).held.lane(1), 3.0f) << "a new rate of the same kind plays on";
    select(6);
    EXPECT_EQ(store.lanes(0, 21).held.lane(1), 0.0f);
}

TEST_F(Insert, MovingAVoiceTakesItsLanesAlongAlsoWhileOff) {
    for (bool off : {false, true}) {
        SCOPED_TRACE(off);
        select(1);
        insert.setOff(off);
        insert.controlUpdate();
        // Voice 9 is lane 1 of its record and voice 3 is lane 3 of another, so the move crosses
        // both record and lane. copyVoice takes the destination first.
        InsertLanes& source = store.lanes(0, 9);
        InsertLanes& target = store.lanes(0, 3);
        std::vector<Float4*> fields = statesOf(source);
        for (Float4* f : {&source.amount, &source.drive, &source.referencePitch, &source.c[0], &source.c[4]})
            fields.push_back(f);
        // Gives each field its own number, 100, 101 and so on, so that a field copied into the
        // wrong place is caught as well as one that is missing.
        for (size_t k = 0; k < fields.size(); ++k)
            setLane(*fields[k], 1, 100.0f + static_cast<float>(k));
        // Read before the move and again on each pass, because the move swaps the two line
        // pointers. With a plain copy both voices would write into the same region.
        float* from = source.line.lanes[1];
        float* to = target.line.lanes[3];
        insert.copyVoice(3, 9);
        const std::vector<Float4*> moved = statesOf(target);
        for (size_t k = 0; k < moved.size(); ++k)
            EXPECT_EQ(moved[k]->lane(3), 100.0f + static_cast<float>(k)) << k;
        EXPECT_EQ(target.referencePitch.lane(3), source.referencePitch.lane(1));
        EXPECT_EQ(target.c[4].lane(3), source.c[4].lane(1));
        EXPECT_EQ(target.line.lanes[3], from) << "the delayed signal moves with the voice";
        EXPECT_EQ(source.line.lanes[1], to) << "the freed lane keeps a region of its own";
        EXPECT_EQ(target.s1.lane(2), store.lanes(0, 2).s1.lane(2)) << "the neighbour";
        insert.setOff(false);
    }
    // Voice 64 is past the last one and -1 is before the first. Both calls must return without
    // touching any lane.
    insert.copyVoice(3, 64);
    insert.copyVoice(-1, 3);
}

TEST_F(Insert, VoiceKeyAndVibratoFollow) {
    insert.setVoiceKey(13, 0.75f);
    EXPECT_EQ(store.lanes(0, 13).referencePitch.lane(1), 0.75f);
    EXPECT_EQ(store.lanes(1, 13).referencePitch.lane(1), 0.0f) << "the other insert's lanes";
    // One past the last voice, which has to be ignored.
    insert.setVoiceKey(64, 1.0f);
    select(2);
    EXPECT_EQ(insert.vibratoFollow(), 1.0f);
    insert.setOff(true);
    // Unlike the effective type, this answer follows the switch at once, with no control update in
    // between.
    EXPECT_EQ(insert.vibratoFollow(), 0.0f);
    insert.setOff(false);
    select(4);
    // The frequency shifter tracks the key in slot 2 but does not follow vibrato, so the two
    // properties must not be derived from each other.
    EXPECT_EQ(insert.vibratoFollow(), 0.0f);
}

TEST_F(Insert, SlotEditsArriveAtTheControlUpdate) {
    instrument.clearRefresh();
    // The callback edits a separate block, not the live slots, which is why slot 1 still has
    // source -1 right after it. Without a block the rest of the test would have nothing to check,
    // hence the ASSERT.
    ASSERT_TRUE(insert.editSlots([](SingleInsert::ReadData& block) {
        block.slots[0].slotSource[0].store(13);
        block.slots[0].slotAmount[0].store(0.5f);
    }));
    EXPECT_EQ(insert.slot1.slotSource[0].load(), -1);
    EXPECT_TRUE(insert.controlUpdate());
    EXPECT_EQ(insert.slot1.slotSource[0].load(), 13);
    EXPECT_EQ(insert.slot1.slotAmount[0].load(), 0.5f);
    EXPECT_EQ(insert.slot1.parameterId.load(), 40) << "the binding survives the hand-over";
    EXPECT_EQ(insert.slot1.slotCount.load(), 2u);
    EXPECT_NE(instrument.refreshBits() & refreshModulation, 0u);
    EXPECT_EQ(timers.tick(), 1) << "the reader's timer frees the used block";
}

TEST_F(Insert, RecordRoundTrip) {
    select(4);
    insert.setOff(true);
    insert.controlUpdate();
    insert.slot1.setSlotSource(0, 2);
    insert.slot1.setSlotAmount(0, -0.25f);
    insert.slot2.setSlotSource(1, 14);
    // Saved while off, so the record must hold the selected menu index 4 and not the effective
    // type, which is "None" at this moment.
    const std::vector<uint8_t> bytes = recordOfInsert(insert);
    ASSERT_GE(bytes.size(), 9u);
    // The version and the menu index are four bytes each with the lowest byte first, so a small
    // number shows up in the first byte of its field.
    EXPECT_EQ(bytes[0], 4u) << "version";
    EXPECT_EQ(bytes[4], 4u) << "menu index";
    EXPECT_EQ(bytes.back(), 1u) << "off";

    for (int32_t origin : {originAudio, originUserInterface, originAnyThread}) {
        SCOPED_TRACE(origin);
        SingleInsert other;
        other.attachLanes(store.view(1));
        other.attach(&engine);
        other.bindSlots(0);
        rate(other, 44100.0f);
        // Applies everything left over from the set-up, so that a true result from the later
        // control update can only stem from the read.
        other.controlUpdate();
        ReadStream in(bytes);
        EXPECT_TRUE(other.readState(in.stream, origin));
        if (origin != originAudio) {
            EXPECT_EQ(other.slot1.slotSource[0].load(), -1) << "the slots wait for the audio thread";
            // Writing prefers the waiting block to the live slots. Otherwise a save made between
            // loading and the next control update would store the old settings.
            EXPECT_EQ(recordOfInsert(other), bytes) << "a pending block is what is written";
            EXPECT_TRUE(other.controlUpdate());
        }
        EXPECT_EQ(other.menuType.load(), 4);
        EXPECT_EQ(other.effectiveType(), SingleInsert::none);
        EXPECT_EQ(other.slot1.slotSource[0].load(), 2);
        EXPECT_EQ(other.slot2.slotSource[1].load(), 14);
        EXPECT_EQ(recordOfInsert(other), bytes);
        EXPECT_EQ(other.slot1.parameterId.load(), 40);
    }
    // One use from the fixture's insert and one from each of the three passes. The inserts of the
    // passes are already gone, so this sum relies on a use not being given back when an insert
    // goes out of scope.
    EXPECT_EQ(instrument.sourceUseCount(2), 4);
}

TEST_F(Insert, OlderRecords) {
    struct Case {
        uint32_t version;
        int32_t stored;
        uint8_t slotOff;
        int32_t menu;
        uint8_t off;
    };
    // Version 1 counted from the first effect, so the menu index is the stored number plus one, 2
    // becoming 3, except that 6 meant "None". Version 2 already stored the menu index. Adding one
    // to the largest int32_t would overflow, so the number has to be checked before it is
    // converted.
    const Case cases[] = {
        {1, 6, 0, 0, 0}, // the old "None"
        {1, 2, 0, 3, 0}, // "Bitcrush"
        {1, 0, 0, 1, 0},
        {2, 5, 1, 5, 1}, // the switch lived in slot 1's off flag
        {2, 5, 0, 5, 0},
        // Numbers that name no old type keep the insert's type (and cannot overflow the renumbering).
        {1, std::numeric_limits<int32_t>::max(), 0, 0, 0},
        {1, std::numeric_limits<int32_t>::min(), 0, 0, 0},
    };
    for (int32_t origin : {originAudio, originUserInterface}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "origin " << origin << " version " << c.version << " stored " << c.stored);
            SingleInsert other;
            other.attachLanes(store.view(1));
            other.attach(&engine);
            other.bindSlots(0);
            rate(other, 44100.0f);
            // Both old layouts end after the second slot, with no byte for the insert's own
            // switch.
            const std::vector<uint8_t> bytes = RecordBytes()
                                                   .u32(c.version)
                                                   .s32(c.stored)
                                                   .saturn(0.5f, 1, 40, c.slotOff)
                                                   .saturn(0, -1, 41)
                                                   .data;
            ReadStream in(bytes);
            // An unknown type number does not fail the record: the new insert stays at menu 0, and
            // the slots behind the number are still read, as the check on source 1 shows.
            EXPECT_TRUE(other.readState(in.stream, origin));
            other.controlUpdate();
            EXPECT_EQ(other.menuType.load(), c.menu);
            EXPECT_EQ(other.off.load(), c.off);
            EXPECT_EQ(other.slot1.off.load(), 0u) << "the slot itself stays on";
            EXPECT_EQ(other.slot1.slotSource[0].load(), 1);
        }
    }
}

TEST_F(Insert, AStateReadOnTheAudioThreadAppliesAChangedSwitchAtOnce) {
    select(1);
    const std::vector<uint8_t> bytes =
        RecordBytes().u32(4).s32(1).saturn(0, -1, 40).saturn(0, -1, 41).u8(1).data;
    ReadStream in(bytes);
    EXPECT_TRUE(insert.readState(in.stream, originAudio));
    // The type in the record is the one already selected, so the changed switch alone has to cause
    // the update. No control update has run yet, and none may be left waiting.
    EXPECT_EQ(insert.effectiveType(), SingleInsert::none);
    EXPECT_EQ(insert.needsApply.load(), 0);
}

TEST_F(Insert, AStateReadOnTheAudioThreadDiscardsPendingEdits) {
    insert.editSlots([](SingleInsert::ReadData& block) { block.slots[1].slotSource[0].store(15); });
    const std::vector<uint8_t> bytes =
        RecordBytes().u32(4).s32(2).saturn(0.5f, 16, 40).saturn(0, -1, 41).u8(0).data;
    ReadStream in(bytes);
    EXPECT_TRUE(insert.readState(in.stream, originAudio));
    // False shows that the edit made before the read is no longer waiting. Had it survived, source
    // 15 would now replace what the record loaded.
    EXPECT_FALSE(insert.controlUpdate());
    EXPECT_EQ(insert.slot2.slotSource[0].load(), -1) << "the loaded state wins";
    EXPECT_EQ(insert.slot1.slotSource[0].load(), 16);
    // The next edit starts from the loaded settings, not from the discarded block.
    insert.editSlots([](SingleInsert::ReadData& block) { block.slots[1].slotAmount[1].store(0.25f); });
    insert.controlUpdate();
    EXPECT_EQ(insert.slot1.slotSource[0].load(), 16);
    EXPECT_EQ(insert.slot2.slotSource[0].load(), -1);
}

TEST_F(Insert, CutRecordsFailAndLeaveTheInsertAsItWas) {
    select(4);
    insert.setOff(true);
    insert.controlUpdate();
    insert.slot1.setSlotSource(0, 2);
    const std::vector<uint8_t> before = recordOfInsert(insert);
    const int32_t menuBefore = insert.menuType.load();
    const int32_t typeBefore = insert.effectiveType();
    // Every field differs from the insert's own: type, both slots and the switch.
    const std::vector<uint8_t> full =
        RecordBytes().u32(4).s32(2).saturn(0.5f, 16, 40).saturn(0.25f, 14, 41).u8(0).data;
    // Tries every length short of the whole record with both origins. The same insert is used
    // throughout, so even a small change from one failed read would show in the passes after it.
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        for (int32_t origin : {originAudio, originUserInterface}) {
            ReadStream in(
                std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
            EXPECT_FALSE(insert.readState(in.stream, origin));
            // For the user interface origin a half-read block would only take effect here, so the
            // checks have to come after this call.
            insert.controlUpdate();
            EXPECT_EQ(insert.menuType.load(), menuBefore);
            EXPECT_EQ(insert.effectiveType(), typeBefore);
            EXPECT_EQ(insert.off.load(), 1);
            EXPECT_EQ(insert.slot1.slotSource[0].load(), 2);
            EXPECT_EQ(insert.slot2.slotSource[0].load(), -1);
            // Comparing the written bytes also covers the amounts, mutes and modes that the single
            // checks above leave out.
            EXPECT_EQ(recordOfInsert(insert), before);
        }
    }
    // The uncut bytes must be accepted. This proves that the failures above came from the missing
    // data and not from a record that was unreadable to begin with.
    ReadStream in(full);
    EXPECT_TRUE(insert.readState(in.stream, originAudio)) << "the whole record reads";
    EXPECT_EQ(insert.menuType.load(), 2);
    EXPECT_EQ(insert.slot2.slotSource[0].load(), 14);
}

} // namespace
} // namespace OV::HALVION
