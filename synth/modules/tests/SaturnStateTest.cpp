// Saturn records in the engine-state stream: the bytes written, reading back, the conversions of
// older versions, damaged records (bad sources, counts beyond three, cut-off data) and the
// OrSaturn and ModulationOnlySaturn readers.
#include "synth/modules/Saturn_DSP.h"

#include "FakeInstrument.h"
#include "RecordTestSupport.h"
#include "gp/MemoryStream_GP.h"
#include "synth/modules/EngineContext_DSP.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <limits>
#include <vector>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;

using Bytes = TEST::RecordBytes;
using TEST::ReadStream;

// Writes the slot through its own writeState and hands back the raw bytes. The flag starts as
// false, so the write must report success. The check is an EXPECT, so a failed write still returns
// its bytes and the caller's comparison runs too.
std::vector<uint8_t> written(SaturnData& slot) {
    bool ok = false;
    std::vector<uint8_t> bytes =
        TEST::recordOf([&](OV::GP::Stream& stream) { return slot.writeState(stream); }, &ok);
    EXPECT_TRUE(ok);
    return bytes;
}

// Members are built in declaration order, so the instrument exists before the engine takes its
// address, and it outlives the engine. Each test gets a fresh fixture. Within one test all slots
// share this instrument, so source use counts add up across slots.
class SaturnState : public ::testing::Test {
protected:
    FakeInstrument instrument;
    EngineContext engine{&instrument};
};

TEST_F(SaturnState, WritesTheRecordLayout) {
    Saturn slot;
    slot.setup(&engine, 23, 2);
    // The arguments are offset, scale, lower limit and upper limit. All but the lower limit repeat
    // no other value by position, so the two byte comparisons below can tell which of them a
    // record carries.
    slot.setRange(-6.0f, 6.0f, -6.0f, 0.0f);
    slot.setSlotSource(0, 4);
    slot.setSlotAmount(0, 0.5f);
    slot.setSlotMode(1, 2);
    slot.setSlotMute(1, true);
    slot.setOff(true);
    // Without a stored range the record still carries offset and scale ahead of the count. An
    // entry is amount, source, mute, mode. Sub-slot 1 was never given a source and is written as
    // -1 with its mute and mode intact.
    EXPECT_EQ(written(slot), Bytes()
                                 .u32(4)
                                 .f32(-6.0f)
                                 .f32(6.0f)
                                 .u32(2)
                                 .entry(0.5f, 4, 0, 0)
                                 .entry(0.0f, -1, 1, 2)
                                 .s32(23)
                                 .u8(1)
                                 .data);
    // With the range stored, the lower and upper limits follow offset and scale. The version stays
    // 4 and nothing else in the bytes marks the longer layout, so a reader must be set to the same
    // choice before it reads.
    slot.setRangeStored(true);
    EXPECT_EQ(written(slot), Bytes()
                                 .u32(4)
                                 .f32(-6.0f)
                                 .f32(6.0f)
                                 .f32(-6.0f)
                                 .f32(0.0f)
                                 .u32(2)
                                 .entry(0.5f, 4, 0, 0)
                                 .entry(0.0f, -1, 1, 2)
                                 .s32(23)
                                 .u8(1)
                                 .data);
}

TEST_F(SaturnState, ReadsBackWhatItWrote) {
    Saturn from;
    from.setup(&engine, 33, 3);
    from.setRangeStored(true);
    from.setRange(0.1f, 0.2f, 0.3f, 0.4f);
    from.setSlotSource(0, 2);
    from.setSlotSource(1, 13);
    from.setSlotSource(2, 5);
    from.setSlotAmount(1, -0.75f);
    from.setSlotMode(0, 2);
    from.setSlotMode(2, 1);
    from.setSlotMute(2, true);
    const std::vector<uint8_t> bytes = written(from);

    Saturn to;
    to.setup(&engine, 33, 3);
    // Must match the writer's setting. Otherwise the lower limit would be taken for the sub-slot
    // count and everything behind it would be misread.
    to.setRangeStored(true);
    ReadStream in(bytes);
    EXPECT_EQ(to.readState(in.stream, originUserInterface), 4u);
    EXPECT_EQ(written(to), bytes);
    // The mode kind is not among the bytes, so the comparison above cannot cover it. Reading has
    // to bring it into line with the modes it loaded.
    EXPECT_EQ(to.modeKind.load(), from.modeKind.load());
    // Both slots are alive and share the instrument: one use from the setter calls on the first
    // slot and one from the read into the second make 2.
    EXPECT_EQ(instrument.sourceUseCount(2), 2);
    EXPECT_EQ(instrument.sourceUseCount(5), 2);
}

TEST_F(SaturnState, RangeIsReadOnlyWhenStored) {
    // Offset 9, scale 8 and id 77 all differ from what the slot holds, so a value wrongly taken
    // over would show. The two range floats still have to be consumed, or the count and the entry
    // behind them would be read from the wrong place.
    const std::vector<uint8_t> record =
        Bytes().u32(4).f32(9.0f).f32(8.0f).u32(1).entry(0.25f, 1, 0, 0).s32(77).u8(0).data;
    Saturn slot;
    slot.setup(&engine, 126, 1);
    slot.setRange(1.0f, 2.0f, 3.0f, 4.0f);
    ReadStream in(record);
    EXPECT_EQ(slot.readState(in.stream, originUserInterface), 4u);
    EXPECT_EQ(slot.offset.load(), 1.0f);
    EXPECT_EQ(slot.scale.load(), 2.0f);
    EXPECT_EQ(slot.slotAmount[0].load(), 0.25f);
    EXPECT_EQ(slot.parameterId.load(), 126) << "the stored id is dropped; the binding stays";
    EXPECT_TRUE(in.stream.isAtEnd() || !in.stream.hasFailed());
}

TEST_F(SaturnState, AStoredRangeThatIsNotFiniteFailsTheRecord) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Puts each of the three bad values into each of the four range fields, one at a time, which
    // gives twelve records that are otherwise valid.
    for (int32_t field = 0; field < 4; ++field) {
        for (float bad : {nan, inf, -inf}) {
            SCOPED_TRACE(testing::Message() << "field " << field << " = " << bad);
            float range[4] = {0.0f, 1.0f, 0.0f, 1.0f};
            range[field] = bad;
            const std::vector<uint8_t> record = Bytes()
                                                    .u32(4)
                                                    .f32(range[0])
                                                    .f32(range[1])
                                                    .f32(range[2])
                                                    .f32(range[3])
                                                    .u32(1)
                                                    .entry(0.25f, 1, 0, 0)
                                                    .s32(131)
                                                    .u8(0)
                                                    .data;
            Saturn slot;
            slot.setup(&engine, 131, 1);
            slot.setRangeStored(true);
            // The offset differs from the record's 0, so a range applied field by field before the
            // bad value is noticed would show up in the offset check.
            slot.setRange(-1.0f, 2.0f, -1.0f, 1.0f);
            ReadStream in(record);
            EXPECT_EQ(slot.readState(in.stream, originUserInterface), 0u);
            EXPECT_EQ(slot.offset.load(), -1.0f);
            EXPECT_EQ(slot.upper.load(), 1.0f);
            // The entry with amount 0.25 is valid in itself, but the failure covers the whole
            // record, so it must not arrive either.
            EXPECT_EQ(slot.slotAmount[0].load(), 0.0f);
        }
    }
}

// Amounts of pitch parameters in records before version 4 are limited to half the range, not
// scaled: a stored 0.8 becomes 0.5, where halving would give 0.4. The entry with -0.8 checks the
// lower limit. Parameter 13 in a version 4 record and parameter 9 in a version 3 record keep 0.8,
// so both the version and the parameter decide.
TEST_F(SaturnState, OlderPitchRecordsHaveHalfTheAmountRange) {
    struct Case {
        uint32_t version;
        int32_t parameter;
        float amount;
    };
    for (const Case c : {Case{3, 13, 0.5f}, Case{3, 8, 0.5f}, Case{3, 28, 0.5f}, Case{4, 13, 0.8f},
                         Case{3, 9, 0.8f}, Case{1, 18, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", parameter " << c.parameter);
        Bytes b;
        b.u32(c.version).f32(0).f32(1).u32(2).entry(0.8f, 1, 0, 0).entry(-0.8f, 2, 0, 0).s32(c.parameter);
        // Version 1 records end with the parameter id. The byte for the off switch exists from
        // version 2 on.
        if (c.version >= 2) b.u8(0);
        Saturn slot;
        slot.setup(&engine, c.parameter, 2);
        ReadStream in(b.data);
        EXPECT_EQ(slot.readState(in.stream, originUserInterface), c.version);
        EXPECT_FLOAT_EQ(slot.slotAmount[0].load(), c.amount);
        EXPECT_FLOAT_EQ(slot.slotAmount[1].load(), -c.amount);
    }
}

// One bad source discards the entries of the whole record, the valid ones with sources 2 and 6
// included, along with their mutes and modes. The read still returns the version, so this counts
// as a record that was read, unlike cut-off data. A source of -1 is legal and means none, which is
// why it is not in the list.
TEST_F(SaturnState, ASourceOutOfRangeClearsEverySubSlot) {
    for (int32_t bad : {34, -3, 1000}) {
        const std::vector<uint8_t> record = Bytes()
                                                .u32(4)
                                                .f32(0)
                                                .f32(1)
                                                .u32(3)
                                                .entry(0.5f, 2, 1, 1)
                                                .entry(0.5f, bad, 0, 0)
                                                .entry(0.5f, 6, 0, 2)
                                                .s32(33)
                                                .u8(0)
                                                .data;
        Saturn slot;
        slot.setup(&engine, 33, 3);
        // Gives the slot a source beforehand, so that clearing has a use to give back: the count
        // for source 7 goes from 1 to 0.
        slot.setSlotSource(1, 7);
        ReadStream in(record);
        EXPECT_EQ(slot.readState(in.stream, originUserInterface), 4u);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(slot.slotSource[k].load(), -1);
            EXPECT_EQ(slot.slotAmount[k].load(), 0.0f);
            EXPECT_EQ(slot.slotMute[k].load(), 0);
            EXPECT_EQ(slot.slotMode[k].load(), 0);
        }
        EXPECT_EQ(instrument.sourceUseCount(7), 0);
    }
}

TEST_F(SaturnState, MoreThanThreeSubSlotsKeepThreeAndSkipTheRest) {
    Bytes b;
    b.u32(4).f32(0).f32(1).u32(5);
    b.entry(0.1f, 1, 0, 0)
        .entry(0.2f, 2, 0, 0)
        .entry(0.3f, 3, 1, 1)
        .entry(0.4f, 4, 0, 0)
        .entry(0.5f, 5, 0, 0);
    // The id and the off byte come after all five entries. They are found only if the two surplus
    // entries are consumed, and the off check on the first slot below depends on that.
    b.s32(33).u8(1);
    // The next record in the stream must still be found.
    b.u32(4).f32(0).f32(1).u32(1).entry(-0.6f, 6, 0, 0).s32(34).u8(0);
    // Both slots read from this one stream, so the second read starts wherever the first one
    // stopped.
    ReadStream in(b.data);

    Saturn first, second;
    first.setup(&engine, 33, 3);
    second.setup(&engine, 34, 1);
    EXPECT_EQ(first.readState(in.stream, originUserInterface), 4u);
    EXPECT_EQ(first.slotSource[0].load(), 1);
    EXPECT_EQ(first.slotSource[2].load(), 3);
    EXPECT_FLOAT_EQ(first.slotAmount[2].load(), 0.3f);
    EXPECT_EQ(first.slotMute[2].load(), 1);
    EXPECT_EQ(first.off.load(), 1);
    EXPECT_EQ(instrument.sourceUseCount(4), 0) << "skipped entries assign nothing";
    EXPECT_EQ(second.readState(in.stream, originUserInterface), 4u);
    EXPECT_EQ(second.slotSource[0].load(), 6);
    EXPECT_FLOAT_EQ(second.slotAmount[0].load(), -0.6f);
}

TEST_F(SaturnState, DamagedRecordsFailAndChangeNothing) {
    const std::vector<uint8_t> whole =
        Bytes().u32(4).f32(0).f32(1).u32(2).entry(0.5f, 1, 0, 0).entry(0.5f, 2, 0, 0).s32(24).u8(1).data;
    std::vector<std::vector<uint8_t>> damaged;
    // The cuts leave an empty stream, a partial version, a record that ends before its count, one
    // with four bytes after the count, and one that lacks just the off byte. The last shows that
    // nothing may be applied before the final byte is in.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{12}, size_t{20}, whole.size() - 1})
        damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    // A count far beyond the data.
    damaged.push_back(Bytes().u32(4).f32(0).f32(1).u32(0xFFFFFFFFu).entry(0.5f, 1, 0, 0).data);

    for (const auto& bytes : damaged) {
        SCOPED_TRACE(testing::Message() << bytes.size() << " bytes");
        Saturn slot;
        slot.setup(&engine, 24, 2);
        slot.setSlotSource(0, 6);
        slot.setSlotAmount(0, -0.25f);
        // Taken anew for each damaged record, because the slots of earlier passes used the same
        // source on the same instrument. The check compares before with after instead of expecting
        // a fixed number.
        const int32_t uses = instrument.sourceUseCount(6);
        ReadStream in(bytes);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(slot.readState(in.stream, originUserInterface), 0u);
        // The count 0xFFFFFFFF would mean over four billion entries. The time limit catches a
        // reader that keeps looping after the data has run out instead of stopping at the first
        // failed entry.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(slot.slotSource[0].load(), 6);
        EXPECT_EQ(slot.slotAmount[0].load(), -0.25f);
        EXPECT_EQ(slot.off.load(), 0);
        EXPECT_EQ(instrument.sourceUseCount(6), uses);
    }
}

TEST_F(SaturnState, VersionOneHasNoOffByteAndRefreshesNothing) {
    const std::vector<uint8_t> record =
        Bytes().u32(1).f32(0).f32(1).u32(1).entry(0.5f, 21, 0, 0).s32(24).data;
    Saturn slot;
    slot.setup(&engine, 24, 1);
    // Switched off beforehand, because a version 1 record has no word on the switch: the read must
    // leave the 1 in place and not fall back to 0.
    slot.storeOff(true);
    // Clears what the set-up and the switch may have raised, so the bits checked below can only
    // come from the read.
    instrument.clearRefresh();
    ReadStream in(record);
    EXPECT_EQ(slot.readState(in.stream, originAudio), 1u);
    EXPECT_EQ(slot.off.load(), 1);
    EXPECT_EQ(instrument.refreshBits() & refreshSettings, 0u);
}

TEST_F(SaturnState, ReadingRaisesTheSettingsRefreshWithTheGivenOrigin) {
    const std::vector<uint8_t> record =
        Bytes().u32(2).f32(0).f32(1).u32(1).entry(0.5f, 21, 0, 0).s32(24).u8(0).data;
    for (int32_t origin : {originUserInterface, originAudio}) {
        Saturn slot;
        slot.setup(&engine, 24, 1);
        instrument.clearRefresh();
        ReadStream in(record);
        EXPECT_EQ(slot.readState(in.stream, origin), 2u);
        // The direct mask shows the settings bit for the user interface origin alone. For the
        // audio origin the bit must be missing here and still appear in refreshBits(), which
        // covers both ways of raising it.
        const uint32_t direct = instrument.uiRefresh;
        EXPECT_EQ((direct & refreshSettings) != 0, origin == originUserInterface);
        EXPECT_NE(instrument.refreshBits() & refreshSettings, 0u);
        EXPECT_NE(slot.changedFlags.load() & SaturnData::kernelChanged, 0u);
    }
}

TEST_F(SaturnState, DataRecordsReadWithoutTouchingTheCounters) {
    const std::vector<uint8_t> record =
        Bytes().u32(4).f32(0).f32(1).u32(1).entry(0.5f, 3, 0, 1).s32(9).u8(0).data;
    // Plain data that was never set up with an engine, so it has no instrument to count sources
    // with. The values are stored straight into the fields, and the record's count of 1 leaves the
    // second sub-slot to be cleared.
    SaturnData data;
    data.slotSource[1].store(5);
    data.slotAmount[1].store(0.5f);
    ReadStream in(record);
    EXPECT_EQ(data.readState(in.stream, originUserInterface), 4u);
    EXPECT_EQ(data.slotSource[0].load(), 3);
    EXPECT_EQ(data.slotMode[0].load(), 1);
    EXPECT_EQ(data.slotSource[1].load(), -1) << "sub-slots the record does not hold are cleared";
    EXPECT_EQ(data.slotAmount[1].load(), 0.0f);
    EXPECT_EQ(instrument.sourceUseCount(3), 0);
}

// Conversion sets the amount to 1, whatever the 0.3 in the record, and sends the parameter to 0 in
// a single call with the reader's origin. It applies to unmuted version 1 records and to version 2
// records, unless the surrounding state is tagged 3: then the record counts as version 3 and stays
// as stored.
TEST_F(SaturnState, OrSaturnMovesOldDepthsIntoTheAmount) {
    struct Case {
        const char* name;
        uint32_t version;
        int32_t stateTag;
        uint8_t mute;
        uint32_t result;
        bool converted;
    };
    const Case cases[] = {
        {"version 1", 1, -1, 0, 1, true},
        {"version 1, muted", 1, -1, 1, 1, false},
        {"version 2 outside a newer state", 2, -1, 0, 2, true},
        {"version 2 in a version-2 state", 2, 2, 0, 2, true},
        {"version 2 in a version-3 state", 2, 3, 0, 3, false},
        {"version 3", 3, -1, 0, 3, false},
        {"version 4", 4, 24, 0, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instrument.stateTag = c.stateTag;
        instrument.values[129] = 0.6f;
        // The list must be empty before each read, so that one entry afterwards means one call by
        // this case.
        instrument.parameterCalls.clear();
        Bytes b;
        b.u32(c.version).f32(0).f32(1).u32(1).entry(0.3f, 22, c.mute, 0).s32(129);
        if (c.version >= 2) b.u8(0);
        OrSaturn slot;
        slot.setup(&engine, 129, 1);
        ReadStream in(b.data);
        EXPECT_EQ(slot.readState(in.stream, originAudio), c.result);
        if (c.converted) {
            // Stops the test here if the call is missing, since the next lines index the first
            // element.
            ASSERT_EQ(instrument.parameterCalls.size(), 1u);
            EXPECT_EQ(instrument.parameterCalls[0].id, 129);
            EXPECT_EQ(instrument.parameterCalls[0].value, 0.0f);
            EXPECT_EQ(instrument.parameterCalls[0].origin, originAudio);
            EXPECT_EQ(slot.slotAmount[0].load(), 1.0f);
        } else {
            EXPECT_TRUE(instrument.parameterCalls.empty());
            EXPECT_FLOAT_EQ(slot.slotAmount[0].load(), 0.3f);
        }
    }
    // A damaged record converts nothing.
    instrument.parameterCalls.clear();
    OrSaturn slot;
    slot.setup(&engine, 129, 1);
    // A version 1 record would be converted if it were whole, but this one ends after its first
    // float. The parameter call therefore has to wait until the entire record has been read.
    ReadStream in(Bytes().u32(1).f32(0).data);
    EXPECT_EQ(slot.readState(in.stream, originAudio), 0u);
    EXPECT_TRUE(instrument.parameterCalls.empty());
}

TEST_F(SaturnState, ModulationOnlyRestoresItsProductSettings) {
    const std::vector<uint8_t> record =
        Bytes().u32(4).f32(0).f32(1).u32(2).entry(0.2f, 2, 0, 0).entry(0.4f, 5, 0, 0).s32(-2).u8(0).data;
    // Keeps the stored sources but not the stored amounts or modes: 0.2 and 0.4 become 1 and mode
    // 0 becomes 1 in both sub-slots, and the base value ends at 0.
    ModulationOnlySaturn gain;
    gain.setup(&engine, -2, 2);
    ReadStream in(record);
    EXPECT_EQ(gain.readState(in.stream, originUserInterface), 4u);
    EXPECT_EQ(gain.slotSource[0].load(), 2);
    EXPECT_EQ(gain.slotSource[1].load(), 5);
    EXPECT_EQ(gain.slotAmount[0].load(), 1.0f);
    EXPECT_EQ(gain.slotAmount[1].load(), 1.0f);
    EXPECT_EQ(gain.slotMode[0].load(), 1);
    EXPECT_EQ(gain.slotMode[1].load(), 1);
    EXPECT_EQ(gain.base[0].load(), 0.0f);
}

} // namespace
} // namespace OV::HALVION
