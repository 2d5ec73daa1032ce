// Inserts: the type menu, type-dependent ranges and key tracking, coefficients, the delay-line layout
// and a delay buffer that cannot be had, lane resets and voice moves, the slot hand-over and the
// record with its older versions.
#include "synth/modules/SingleInsert_DSP.h"

#include "FakeInstrument.h"
#include "RecordTestSupport.h"
#include "synth/modules/SaturnModulator_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;
using TEST::ManualTimerService;
using TEST::ReadStream;
using TEST::RecordBytes;
using TEST::recordOf;

class Insert : public ::testing::Test {
protected:
    void SetUp() override {
        insert.attach(&engine);
        insert.bindSlots(40, 41);
        rate(insert, 44100.0f);
    }
    static void rate(SingleInsert& module, float hz) {
        module.sampleRate = hz;
        module.blockSize = 64;
        module.setSampleRate();
    }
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        EXPECT_STREQ(SingleInsert::menuTypes[c.menu].shortName, c.shortName);
        EXPECT_STREQ(SingleInsert::menuTypes[c.menu].longName, c.longName);
        EXPECT_EQ(SingleInsert::internalTypeFor(c.menu), c.internal);
        select(c.menu);
        EXPECT_EQ(insert.menuType, c.menu);
        EXPECT_EQ(insert.effectiveType(), c.internal);
    }
    EXPECT_EQ(SingleInsert::internalTypeFor(-1), -1);
    EXPECT_EQ(SingleInsert::internalTypeFor(9), -1);
    EXPECT_FALSE(insert.setType(9, true)) << "an index the menu does not have is ignored";
    EXPECT_FALSE(insert.setType(8, true)) << "the selected index again changes nothing";
    EXPECT_EQ(insert.menuType, 8);
}

TEST_F(Insert, RangesFollowTheType) {
    struct Case {
        int32_t menu;
        SingleInsert::SlotRange slot1;
        SingleInsert::SlotRange slot2;
        bool keyTracked;
    };
    constexpr float top = 142.0f / 12.0f;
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
        EXPECT_FLOAT_EQ(slot.offset, r.offset);
        EXPECT_FLOAT_EQ(slot.scale, r.scale);
        EXPECT_FLOAT_EQ(slot.lower, r.lower);
        EXPECT_FLOAT_EQ(slot.upper, r.upper);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        select(c.menu);
        expectRange(insert.slot1, c.slot1);
        expectRange(insert.slot2, c.slot2);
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
    instrument.values[41] = 0.5f; // the centre of slot 2's range: octave 0
    select(2);
    EXPECT_EQ(insert.slot2.base[0], 0.5f) << "a type switch re-reads the base values";
    EXPECT_NEAR(insert.slot2.evaluate(0).lane(2), 1.0f, 1e-5f);
    select(1);
    EXPECT_NEAR(insert.slot2.evaluate(0).lane(2), 0.25f, 1e-6f) << "the delay has no key tracking";
    engine.sources[SingleInsert::keyTrackingSource] = nullptr;
}

TEST_F(Insert, Coefficients) {
    select(2);
    for (float c : insert.coefficients.vectors[0])
        EXPECT_FLOAT_EQ(c, 6.28318531f * 10.0f / 44100.0f);
    select(6);
    for (float c : insert.coefficients.vectors[0])
        EXPECT_FLOAT_EQ(c, 6.28318531f * 10.0f / 44100.0f);

    select(4);
    const double factors[12] = {0.3609, 2.7412, 11.1573, 44.7581, 179.624, 798.458,
                                1.2524, 5.5671, 22.3423, 89.6271, 364.791, 2770.1101};
    for (int32_t i = 0; i < 12; ++i) {
        const double c = 15.0 * 3.14159265358979 / 44100.0 * factors[i];
        EXPECT_NEAR(insert.coefficients.vectors[i / 4][i % 4], (c - 1.0) / (c + 1.0), 2e-6) << i;
    }
    EXPECT_EQ(insert.coefficients.type, 3);
    EXPECT_EQ(insert.coefficients.rate, 44100.0f);

    // The voice chain's rate takes over at a quality change.
    engine.filterRate = 132300.0f;
    insert.refreshRate();
    const double c = 15.0 * 3.14159265358979 / 132300.0 * factors[0];
    EXPECT_NEAR(insert.coefficients.vectors[0][0], (c - 1.0) / (c + 1.0), 2e-6);
}

TEST_F(Insert, DelayLinesAt44100) {
    EXPECT_EQ(insert.delaySize.samples, 11026);
    EXPECT_EQ(insert.delaySize.length, 11032);
    EXPECT_EQ(insert.stride, 11040);
    EXPECT_EQ(insert.delayLength.lane(1), 11032);
    EXPECT_EQ(insert.delayReadLimit.lane(2), 11028);
    EXPECT_EQ(insert.maxDelay.lane(3), 11029.0f);
    EXPECT_EQ(insert.minDelay.lane(0), 4.0f);
    ASSERT_TRUE(insert.hasDelayBuffer());
    EXPECT_EQ(insert.delayBuffer.size(), 64u * 11040u + 3u);
    const float* start = insert.delayBuffer.data() + 4;
    for (int32_t lane = 0; lane < 64; ++lane) {
        const float* line = insert.groups[lane / 4].delay[lane % 4];
        EXPECT_EQ(line, start + lane * 11040) << lane;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(line) % 16, 0u) << lane;
    }
    EXPECT_EQ(insert.delayBuffer.data()[64 * 11040 + 2], 0.0f);

    // The engine runs its inserts at half its rate.
    rate(insert, 22050.0f);
    EXPECT_EQ(insert.delaySize.samples, 5513);
    EXPECT_EQ(insert.delaySize.length, 5520);
    EXPECT_EQ(insert.stride, 5528);
}

TEST_F(Insert, LaneCountRoundsUpAndRebuilds) {
    insert.setLaneCount(5);
    EXPECT_EQ(insert.lanes, 8);
    EXPECT_EQ(insert.delayBuffer.size(), 8u * 11040u + 3u);
    EXPECT_NE(insert.groups[1].delay[3], nullptr);
    EXPECT_EQ(insert.groups[2].delay[0], nullptr);
    insert.setLaneCount(0);
    EXPECT_EQ(insert.lanes, 4);
    insert.setLaneCount(200);
    EXPECT_EQ(insert.lanes, 64);
}

TEST_F(Insert, WithoutADelayBufferTheInsertIsSilentAndSafe) {
    select(1);
    // More history than any module may hold.
    rate(insert, 1.0e7f);
    EXPECT_FALSE(insert.hasDelayBuffer());
    EXPECT_EQ(insert.effectiveType(), SingleInsert::none);
    EXPECT_EQ(insert.menuType, 1) << "the selection is kept";
    EXPECT_EQ(insert.groups[0].delay[0], nullptr);
    EXPECT_EQ(insert.maxDelay.lane(0), 0.0f);
    insert.copyVoice(3, 9);
    insert.reset();
    insert.resetLane(5);
    EXPECT_FALSE(insert.controlUpdate());
    insert.setType(2, true);
    insert.controlUpdate();
    EXPECT_EQ(insert.effectiveType(), SingleInsert::none);

    rate(insert, std::nanf(""));
    EXPECT_FALSE(insert.hasDelayBuffer());

    rate(insert, 44100.0f);
    EXPECT_TRUE(insert.hasDelayBuffer());
    EXPECT_EQ(insert.effectiveType(), SingleInsert::sampleAndHold);
}

TEST_F(Insert, OffShowsNoneAndKeepsTheSelection) {
    select(5);
    insert.setOff(true);
    EXPECT_EQ(insert.effectiveType(), 4) << "applied at the next control update";
    EXPECT_TRUE(insert.controlUpdate());
    EXPECT_EQ(insert.effectiveType(), SingleInsert::none);
    EXPECT_EQ(insert.menuType, 5);
    EXPECT_FLOAT_EQ(insert.slot1.upper, 1.0f);
    EXPECT_FALSE(insert.controlUpdate()) << "nothing left to apply";
    insert.setOff(false);
    insert.controlUpdate();
    EXPECT_EQ(insert.effectiveType(), 4);
}

TEST_F(Insert, LaneResetsClearTheTypesStates) {
    auto fill = [&] {
        for (auto& group : insert.groups)
            for (auto& value : group.values)
                for (float& lane : value)
                    lane = 7.0f;
    };
    select(4); // frequency shifter
    fill();
    insert.resetLane(6);
    const auto& group = insert.groups[1];
    EXPECT_EQ(group.values[0][2], 7.0f) << "the key stays";
    EXPECT_EQ(group.values[4][2], 7.0f);
    for (int32_t m = 5; m <= 17; ++m)
        EXPECT_EQ(group.values[m][2], 0.0f) << m;
    EXPECT_EQ(group.values[18][2], 1.0f) << "the oscillator restarts at (1, 0)";
    EXPECT_EQ(group.values[19][2], 0.0f);
    EXPECT_EQ(group.values[5][1], 7.0f) << "other lanes keep their states";

    select(1); // delay: two values
    fill();
    insert.reset();
    EXPECT_EQ(insert.groups[15].values[5][3], 0.0f);
    EXPECT_EQ(insert.groups[15].values[6][3], 0.0f);
    EXPECT_EQ(insert.groups[15].values[7][3], 7.0f);
}

TEST_F(Insert, MovingAVoiceTakesTheSelectedTypesValues) {
    struct Case {
        int32_t menu;
        bool off;
        std::vector<int32_t> moved;
    };
    const Case cases[] = {
        {1, true, {0, 5, 6}},     // delay, also while off
        {0, false, {0}},          // none: only the key
        {2, false, {0, 4, 5, 6}}, // sample and hold
        {4, false, {0, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {5, false, {0, 8, 9}}, // filter
        {6, false, {0, 4}},    // sine shaper
        {8, false, {0, 8}},    // clipper
        {3, false, {0}},       // bitcrusher
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        select(c.menu);
        insert.setOff(c.off);
        insert.controlUpdate();
        for (int32_t m = 0; m < SingleInsert::laneValueCount; ++m) {
            insert.groups[2].values[m][1] = 100.0f + static_cast<float>(m); // lane 9
            insert.groups[0].values[m][3] = -1.0f;                          // lane 3
        }
        float* from = insert.groups[2].delay[1];
        float* to = insert.groups[0].delay[3];
        insert.copyVoice(3, 9);
        for (int32_t m = 0; m < SingleInsert::laneValueCount; ++m) {
            const bool moved = std::find(c.moved.begin(), c.moved.end(), m) != c.moved.end();
            EXPECT_EQ(insert.groups[0].values[m][3], moved ? 100.0f + static_cast<float>(m) : -1.0f) << m;
        }
        EXPECT_EQ(insert.groups[0].delay[3], from) << "the delayed signal moves with the voice";
        EXPECT_EQ(insert.groups[2].delay[1], to) << "the freed lane keeps a region of its own";
        insert.setOff(false);
    }
    insert.copyVoice(3, 64);
    insert.copyVoice(-1, 3);
}

TEST_F(Insert, VoiceKeyAndVibratoFollow) {
    insert.setVoiceKey(13, 0.75f);
    EXPECT_EQ(insert.groups[3].values[SingleInsert::keyValueIndex][1], 0.75f);
    insert.setVoiceKey(64, 1.0f);
    select(2);
    EXPECT_EQ(insert.vibratoFollow(), 1.0f);
    insert.setOff(true);
    EXPECT_EQ(insert.vibratoFollow(), 0.0f);
    insert.setOff(false);
    select(4);
    EXPECT_EQ(insert.vibratoFollow(), 0.0f);
}

TEST_F(Insert, SlotEditsArriveAtTheControlUpdate) {
    instrument.clearRefresh();
    ASSERT_TRUE(insert.editSlots([](SingleInsert::ReadData& block) {
        block.slots[0].slotSource[0] = 13;
        block.slots[0].slotAmount[0] = 0.5f;
    }));
    EXPECT_EQ(insert.slot1.slotSource[0], -1);
    EXPECT_TRUE(insert.controlUpdate());
    EXPECT_EQ(insert.slot1.slotSource[0], 13);
    EXPECT_EQ(insert.slot1.slotAmount[0], 0.5f);
    EXPECT_EQ(insert.slot1.parameterId, 40) << "the binding survives the hand-over";
    EXPECT_EQ(insert.slot1.slotCount, 2u);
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
    const std::vector<uint8_t> bytes = recordOfInsert(insert);
    ASSERT_GE(bytes.size(), 9u);
    EXPECT_EQ(bytes[0], 4u) << "version";
    EXPECT_EQ(bytes[4], 4u) << "menu index";
    EXPECT_EQ(bytes.back(), 1u) << "off";

    for (int32_t origin : {originAudio, originUserInterface, originAnyThread}) {
        SCOPED_TRACE(origin);
        SingleInsert other;
        other.attach(&engine);
        other.bindSlots(40, 41);
        rate(other, 44100.0f);
        other.controlUpdate();
        ReadStream in(bytes);
        EXPECT_TRUE(other.readState(in.stream, origin));
        if (origin != originAudio) {
            EXPECT_EQ(other.slot1.slotSource[0], -1) << "the slots wait for the audio thread";
            EXPECT_EQ(recordOfInsert(other), bytes) << "a pending block is what is written";
            EXPECT_TRUE(other.controlUpdate());
        }
        EXPECT_EQ(other.menuType, 4);
        EXPECT_EQ(other.effectiveType(), SingleInsert::none);
        EXPECT_EQ(other.slot1.slotSource[0], 2);
        EXPECT_EQ(other.slot2.slotSource[1], 14);
        EXPECT_EQ(recordOfInsert(other), bytes);
        EXPECT_EQ(other.slot1.parameterId, 40);
    }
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
            other.attach(&engine);
            other.bindSlots(40, 41);
            rate(other, 44100.0f);
            const std::vector<uint8_t> bytes = RecordBytes()
                                                   .u32(c.version)
                                                   .s32(c.stored)
                                                   .saturn(0.5f, 1, 40, c.slotOff)
                                                   .saturn(0, -1, 41)
                                                   .data;
            ReadStream in(bytes);
            EXPECT_TRUE(other.readState(in.stream, origin));
            other.controlUpdate();
            EXPECT_EQ(other.menuType, c.menu);
            EXPECT_EQ(other.off, c.off);
            EXPECT_EQ(other.slot1.off, 0u) << "the slot itself stays on";
            EXPECT_EQ(other.slot1.slotSource[0], 1);
        }
    }
}

TEST_F(Insert, AStateReadOnTheAudioThreadAppliesAChangedSwitchAtOnce) {
    select(1);
    const std::vector<uint8_t> bytes =
        RecordBytes().u32(4).s32(1).saturn(0, -1, 40).saturn(0, -1, 41).u8(1).data;
    ReadStream in(bytes);
    EXPECT_TRUE(insert.readState(in.stream, originAudio));
    EXPECT_EQ(insert.effectiveType(), SingleInsert::none);
    EXPECT_EQ(insert.needsApply.load(), 0);
}

TEST_F(Insert, AStateReadOnTheAudioThreadDiscardsPendingEdits) {
    insert.editSlots([](SingleInsert::ReadData& block) { block.slots[1].slotSource[0] = 15; });
    const std::vector<uint8_t> bytes =
        RecordBytes().u32(4).s32(2).saturn(0.5f, 16, 40).saturn(0, -1, 41).u8(0).data;
    ReadStream in(bytes);
    EXPECT_TRUE(insert.readState(in.stream, originAudio));
    EXPECT_FALSE(insert.controlUpdate());
    EXPECT_EQ(insert.slot2.slotSource[0], -1) << "the loaded state wins";
    EXPECT_EQ(insert.slot1.slotSource[0], 16);
    // The next edit starts from the loaded settings, not from the discarded block.
    insert.editSlots([](SingleInsert::ReadData& block) { block.slots[1].slotAmount[1] = 0.25f; });
    insert.controlUpdate();
    EXPECT_EQ(insert.slot1.slotSource[0], 16);
    EXPECT_EQ(insert.slot2.slotSource[0], -1);
}

TEST_F(Insert, CutRecordsFailAndLeaveTheInsertAsItWas) {
    select(4);
    insert.setOff(true);
    insert.controlUpdate();
    insert.slot1.setSlotSource(0, 2);
    const std::vector<uint8_t> before = recordOfInsert(insert);
    const int32_t menuBefore = insert.menuType;
    const int32_t typeBefore = insert.effectiveType();
    // Every field differs from the insert's own: type, both slots and the switch.
    const std::vector<uint8_t> full =
        RecordBytes().u32(4).s32(2).saturn(0.5f, 16, 40).saturn(0.25f, 14, 41).u8(0).data;
    for (size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        for (int32_t origin : {originAudio, originUserInterface}) {
            ReadStream in(
                std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
            EXPECT_FALSE(insert.readState(in.stream, origin));
            insert.controlUpdate();
            EXPECT_EQ(insert.menuType, menuBefore);
            EXPECT_EQ(insert.effectiveType(), typeBefore);
            EXPECT_EQ(insert.off, 1);
            EXPECT_EQ(insert.slot1.slotSource[0], 2);
            EXPECT_EQ(insert.slot2.slotSource[0], -1);
            EXPECT_EQ(recordOfInsert(insert), before);
        }
    }
    ReadStream in(full);
    EXPECT_TRUE(insert.readState(in.stream, originAudio)) << "the whole record reads";
    EXPECT_EQ(insert.menuType, 2);
    EXPECT_EQ(insert.slot2.slotSource[0], 14);
}

} // namespace
} // namespace OV::HALVION
