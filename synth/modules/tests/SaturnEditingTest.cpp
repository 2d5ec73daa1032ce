// Saturn editing side: source assignment with the instrument's use counters, the macro-only rule,
// clamping, the mode kind, change bytes, refresh requests, slot colours and copies.
#include "synth/modules/Saturn_DSP.h"

#include "FakeInstrument.h"
#include "synth/modules/EngineContext_DSP.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace OV::HALVION {
namespace {

using TEST::FakeInstrument;

// Every test gets a fresh instrument, so the use counters start at zero.
class SaturnEditing : public ::testing::Test {
protected:
    // Only sources 0 to 7 have a counter; the comparisons below take all eight, so a stray count
    // on an unrelated source fails too.
    std::array<int32_t, 8> counters() const {
        std::array<int32_t, 8> c{};
        for (int32_t s = 0; s < 8; ++s)
            c[s] = instrument.sourceUseCount(s);
        return c;
    }

    // Declared before the engine, which is given its address, so it is constructed first and
    // destroyed last.
    FakeInstrument instrument;
    EngineContext engine{&instrument};
};

TEST_F(SaturnEditing, UseCountersCountTheSubSlotsNamingEachSource) {
    Saturn a, b;
    a.setup(&engine, 11, 3);
    b.setup(&engine, 16, 2);
    a.setSlotSource(0, 2);
    a.setSlotSource(1, 2);
    a.setSlotSource(2, 5);
    b.setSlotSource(0, 5);
    // Source 2 is named twice by a, source 5 once by each object: the counts are per sub-slot and
    // add up across all Saturns of the instrument.
    EXPECT_EQ(counters(), (std::array<int32_t, 8>{0, 0, 2, 0, 0, 2, 0, 0}));
    // Re-assigning the same source leaves the counts.
    a.setSlotSource(0, 2);
    EXPECT_EQ(instrument.sourceUseCount(2), 2);
    // Moving to a source without a counter.
    a.setSlotSource(1, 13);
    b.setSlotSource(0, -1);
    // Each change releases the old source: sub-slot 1 gives back one count of source 2, and b
    // gives back its count of source 5.
    EXPECT_EQ(counters(), (std::array<int32_t, 8>{0, 0, 1, 0, 0, 1, 0, 0}));
    // Clearing has to release what a still holds, sources 2 and 5.
    a.clearSlots();
    EXPECT_EQ(counters(), (std::array<int32_t, 8>{}));
}

TEST_F(SaturnEditing, SourceAssignmentRules) {
    struct Case {
        uint8_t acceptAny;
        int32_t requested;
        bool accepted;
        int32_t stored;
    };
    // With acceptAnySource set, requests are clamped to -2 to 33 and accepted, so 40 is stored as
    // 33. Without it, of the sources tried only -1 and 13, 14 and 20 pass; a refused request
    // leaves -1 stored.
    const Case cases[] = {
        {1, 5, true, 5},   {1, 33, true, 33},  {1, 40, true, 33}, {1, -9, true, -2}, {1, -1, true, -1},
        {0, 5, false, -1}, {0, 14, true, 14},  {0, 13, true, 13}, {0, 20, true, 20}, {0, 21, false, -1},
        {0, -1, true, -1}, {0, -2, false, -1}, {0, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "accept any " << int(c.acceptAny) << ", source " << c.requested);
        Saturn slot;
        slot.setup(&engine, 40, 2);
        slot.acceptAnySource = c.acceptAny;
        // The flags are cleared after setup() so that the check below sees only what the
        // assignment raised.
        slot.changedFlags.store(0);
        EXPECT_EQ(slot.setSlotSource(1, c.requested), c.accepted);
        EXPECT_EQ(slot.slotSource[1].load(), c.stored);
        // A refused request raises a flag although the stored source is still -1. Only an accepted
        // -1, which changes nothing, leaves the flags at zero.
        EXPECT_EQ(slot.changedFlags.load() != 0, c.stored != -1 || !c.accepted);
    }
    // The one count left comes from the first case: destroying a slot does not give its count
    // back. The refused requests for 5 and 0 added none.
    EXPECT_EQ(counters(), (std::array<int32_t, 8>{0, 0, 0, 0, 0, 1, 0, 0}));
}

TEST_F(SaturnEditing, AmountsAreClampedAndRefreshTheModulationDisplay) {
    Saturn slot;
    slot.setup(&engine, 24, 2);
    // Cleared after setup(), so the bits read at the end come from the amounts alone.
    instrument.clearRefresh();
    slot.setSlotAmount(0, 1.5f);
    slot.setSlotAmount(1, -3.0f);
    EXPECT_EQ(slot.slotAmount[0].load(), 1.0f);
    EXPECT_EQ(slot.slotAmount[1].load(), -1.0f);
    // NaN has no nearer limit and becomes 0. The amount was -1 just before, so the 0 shows that a
    // store took place.
    slot.setSlotAmount(1, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(slot.slotAmount[1].load(), 0.0f);
    EXPECT_EQ(instrument.refreshBits(), refreshModulation);
}

TEST_F(SaturnEditing, ModeKindFromTheSubSlotModes) {
    struct Case {
        int32_t count;
        int32_t m0, m1, last;
        int32_t kind;
    };
    // The last sub-slot's mode has to be non-zero, or the kind is 0. Three sub-slots then give,
    // for m1 = 0, 1, 2, the kinds 0, 2, 5 when m0 is 0, 1, 3, 6 when it is 1 and 4, 7, 8 when it
    // is 2. With fewer sub-slots m0 alone decides: 1 gives 1 and 2 gives 4. The modes 3 and 5
    // tried for m0 give 0.
    const Case cases[] = {
        {3, 0, 0, 0, 0}, {3, 2, 2, 0, 0}, {3, 0, 0, 1, 0}, {3, 0, 1, 1, 2}, {3, 0, 2, 1, 5}, {3, 1, 0, 1, 1},
        {3, 1, 1, 1, 3}, {3, 1, 2, 2, 6}, {3, 2, 0, 1, 4}, {3, 2, 1, 1, 7}, {3, 2, 2, 1, 8}, {3, 3, 1, 1, 0},
        {2, 0, 0, 1, 0}, {2, 1, 0, 1, 1}, {2, 2, 0, 1, 4}, {2, 5, 0, 1, 0}, {1, 1, 0, 0, 1}, {1, 2, 0, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.count << " sub-slots, modes " << c.m0 << " " << c.m1 << " " << c.last);
        Saturn slot;
        slot.setup(&engine, 9, c.count);
        slot.setSlotMode(0, c.m0);
        // With two sub-slots this one is also the last, so the next line overwrites m1.
        if (c.count > 1) slot.setSlotMode(1, c.m1);
        // With one sub-slot the last is sub-slot 0, so m0 is written again instead of being
        // replaced by last.
        slot.setSlotMode(c.count - 1, c.count == 1 ? c.m0 : c.last);
        EXPECT_EQ(slot.modeKind.load(), c.kind);
    }
}

TEST_F(SaturnEditing, ChangeBytesAndRefreshBits) {
    Saturn slot;
    slot.setup(&engine, 33, 3);
    slot.changedFlags.store(0);
    instrument.clearRefresh();

    slot.setSlotMute(1, false);
    EXPECT_EQ(slot.changedFlags.load(), 0u) << "no change, no flag";
    // The third argument forces the change flag even though the mute state stays the same.
    slot.setSlotMute(1, false, true);
    EXPECT_EQ(slot.changedFlags.load(), SaturnData::slotChanged(1));
    slot.setSlotSource(2, 4);
    // Flags accumulate until they are cleared, so the bit of sub-slot 1 is still set beside that
    // of sub-slot 2.
    EXPECT_EQ(slot.changedFlags.load(), SaturnData::slotChanged(1) | SaturnData::slotChanged(2));
    EXPECT_EQ(instrument.refreshBits(), refreshModulation);

    slot.changedFlags.store(0);
    slot.setSlotMode(2, 1);
    EXPECT_EQ(slot.changedFlags.load(), 0u) << "mode kind stays 0 while sub-slots 0 and 1 are mode 0";
    // The modes are now 1, 0, 1 and the kind goes from 0 to 1; it is the change of kind that
    // raises the kernel flag.
    slot.setSlotMode(0, 1);
    EXPECT_EQ(slot.changedFlags.load(), SaturnData::kernelChanged);

    slot.changedFlags.store(0);
    instrument.clearRefresh();
    // The off state asks for a settings refresh, where mute and source changes asked for a
    // modulation refresh.
    slot.setOff(true);
    slot.setOff(true);
    EXPECT_EQ(slot.changedFlags.load(), SaturnData::kernelChanged);
    EXPECT_EQ(instrument.refreshBits(), refreshSettings);
    slot.changedFlags.store(0);
    // Unlike setOff(), this stores the state without raising a flag.
    slot.storeOff(false);
    EXPECT_EQ(slot.changedFlags.load(), 0u);
    EXPECT_EQ(slot.off.load(), 0);

    // A negative parameter id clears the slot's own base value.
    slot.setBaseValue(0.7f);
    slot.setParameterId(-1);
    EXPECT_EQ(slot.base[0].load(), 0.0f);
}

TEST_F(SaturnEditing, BaseValueComesFromTheBoundParameter) {
    // The values 0.625 and 0.375 are exact in a float, so equality can be tested, and they differ
    // so that a mix-up of the two origins shows.
    instrument.values[56] = 0.625f;
    Saturn bound, own;
    bound.setup(&engine, 56, 2);
    // A parameter id of -1 binds nothing, so the slot falls back to its own base value.
    own.setup(&engine, -1, 2);
    own.setBaseValue(0.375f);
    EXPECT_EQ(bound.baseValue(), 0.625f);
    EXPECT_EQ(own.baseValue(), 0.375f);
    EXPECT_FALSE(bound.hasSource());
    // Source -2 is negative but still counts as a source, so a test for source >= 0 would be wrong
    // here.
    bound.setSlotSource(1, -2);
    EXPECT_TRUE(bound.hasSource());
}

TEST_F(SaturnEditing, SlotColours) {
    struct Case {
        int32_t source;
        bool mute;
        uint32_t color;
    };
    // Both ends of each colour group are tried: 0 to 3 and 8 to 12 share a colour, with 4 to 7, 13
    // to 20 and 21 to 24 having their own. Sources 25, 33 and -1 give 0. Mute overrides the
    // source, even when there is none.
    const Case cases[] = {
        {0, false, 0xFF00A1FF},  {3, false, 0xFF00A1FF},  {8, false, 0xFF00A1FF},  {12, false, 0xFF00A1FF},
        {4, false, 0xFF14FF00},  {7, false, 0xFF14FF00},  {13, false, 0xFFFFD526}, {20, false, 0xFFFFD526},
        {21, false, 0xFFEFDB00}, {24, false, 0xFFEFDB00}, {25, false, 0},          {33, false, 0},
        {-1, false, 0},          {5, true, 0xFFB3B4BD},   {-1, true, 0xFFB3B4BD},
    };
    for (const Case& c : cases) {
        Saturn slot;
        slot.setup(&engine, 11, 2);
        slot.setSlotSource(0, c.source);
        slot.setSlotMute(0, c.mute);
        EXPECT_EQ(slot.slotColor(0), c.color) << c.source << (c.mute ? " muted" : "");
    }
}

TEST_F(SaturnEditing, CopyFromAppliesEverySettingAndKeepsTheCountersExact) {
    Saturn from;
    from.setup(&engine, 36, 3);
    from.setRange(0.5f, 2.0f, -1.0f, 3.0f);
    from.setRangeStored(true);
    from.setSlotSource(0, 1);
    from.setSlotSource(1, 6);
    from.setSlotSource(2, 14);
    from.setSlotAmount(0, 0.25f);
    from.setSlotAmount(2, -0.5f);
    from.setSlotMode(0, 1);
    from.setSlotMode(2, 1);
    from.setSlotMute(1, true);
    // Written straight into the field, so that the copy is seen to carry this stored value as well
    // as the settings made through setters.
    from.offValue[2].store(9.0f);

    Saturn to;
    to.setup(&engine, 36, 3);
    // The target already holds source 6, which the copy has to release before taking its new
    // sources.
    to.setSlotSource(0, 6);
    to.copyFrom(from);
    // Sources 1 and 6 are now each held once by both objects. Without the release source 6 would
    // stand at 3; source 14 has no counter.
    EXPECT_EQ(counters(), (std::array<int32_t, 8>{0, 2, 0, 0, 0, 0, 2, 0}));
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(to.slotSource[k].load(), from.slotSource[k].load());
        EXPECT_EQ(to.slotAmount[k].load(), from.slotAmount[k].load());
        EXPECT_EQ(to.slotMode[k].load(), from.slotMode[k].load());
        EXPECT_EQ(to.slotMute[k].load(), from.slotMute[k].load());
    }
    EXPECT_EQ(to.modeKind.load(), from.modeKind.load());
    EXPECT_EQ(to.offset.load(), 0.5f);
    EXPECT_EQ(to.upper.load(), 3.0f);
    EXPECT_EQ(to.rangeStored.load(), 1);
    EXPECT_EQ(to.offValue[2].load(), 9.0f);
    // The mask lets other bits be set as well; only the full set of change bits is required.
    EXPECT_EQ(to.changedFlags.load() & SaturnData::everythingChanged, SaturnData::everythingChanged);

    // A plain data record copies without touching the counters.
    SaturnData data;
    data.copyFrom(from);
    EXPECT_EQ(data.slotSource[1].load(), 6);
    EXPECT_EQ(counters(), (std::array<int32_t, 8>{0, 2, 0, 0, 0, 0, 2, 0}));
}

TEST_F(SaturnEditing, ModulationOnlyDefaults) {
    ModulationOnlySaturn gain;
    gain.setup(&engine, -2, 2);
    // Without a source the base is 1; the first source takes it down to 0, leaving the result to
    // the modulation.
    EXPECT_EQ(gain.base[0].load(), 1.0f);
    gain.setSlotSource(0, 3);
    EXPECT_EQ(gain.base[0].load(), 0.0f);
    EXPECT_EQ(gain.slotAmount[0].load(), 1.0f);
    EXPECT_EQ(gain.slotAmount[1].load(), 1.0f);
    EXPECT_EQ(gain.slotMode[0].load(), 1);
    EXPECT_EQ(gain.slotMode[1].load(), 1);
    // Two sub-slots of mode 1 give kind 1, because the second is the last one and does not select
    // the kind.
    EXPECT_EQ(gain.modeKind.load(), 1);
    // Muting the only source brings the base back to 1, as if no source were set. The sub-slot
    // still names the source, so its use count stays at 1.
    gain.setSlotMute(0, true);
    EXPECT_EQ(gain.base[0].load(), 1.0f);
    EXPECT_EQ(instrument.sourceUseCount(3), 1);
}

} // namespace
} // namespace OV::HALVION
