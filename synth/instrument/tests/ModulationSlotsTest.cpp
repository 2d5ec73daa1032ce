// The modulation indicators through the instrument: a key finds the slot the engine binds to the
// parameter (or the amplifier's and the bypass's own), the copy shows what the slot holds, each edit
// reaches that slot and no other and raises the modulation refresh, and keys or sub-slots that name
// nothing change nothing.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "synth/instrument/tests/InstrumentFixture.h"

#include "synth/modules/Saturn_DSP.h"
#include "synth/params/RefreshFlag_HALVION.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace OV::HALVION::TESTS {
namespace {

using ModulationKind = ModulationEdit::Kind;

// Each test writes either straight into the engine's slot or through the instrument's edit call,
// then reads back through the instrument's copy, so both directions are checked against the same
// live slot. The pitch slot and the cutoff slot serve as each other's control: one is changed
// while the other must stay as it was.
class InstrumentModulationSlots : public HalvionInstrumentFixture {
protected:
    static constexpr ModulationSlotKey pitch = ModulationSlotKey::of(ParameterId::osc1Pitch);
    static constexpr ModulationSlotKey cutoff = ModulationSlotKey::of(ParameterId::filter1Cutoff);

    // Gives the live slot, not a copy, so writes through it skip the instrument's edit path. The
    // lookup result is dereferenced unchecked: pass only parameters that have a slot, which
    // osc1FilterRouting, for one, does not.
    Saturn& engineSlot(ParameterId id) {
        return *HalvionInstrumentTestProbe::engine(*instrument).saturnSlotOf(parameterRow(id));
    }
    // A helper that returns a value cannot use ASSERT, so a key without a slot is recorded as a
    // failure and a default state lets the test run on.
    ModulationSlotState shown(const ModulationSlotKey& key) {
        const std::optional<ModulationSlotState> state = instrument->modulationSlot(key);
        EXPECT_TRUE(state.has_value());
        return state.value_or(ModulationSlotState{});
    }
    // The edit of the key, the refresh bits it raised (taken now or at the editor's next tick).
    uint32_t edit(const ModulationSlotKey& key, const ModulationEdit& change) {
        // Both words are emptied first, so the result holds only bits raised by this one edit.
        HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
        HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).store(0);
        instrument->editModulation(key, change);
        // The bits are joined because the caller cares that the refresh was raised, not which of
        // the two words took it.
        return HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) |
               HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).load();
    }
};

TEST_F(InstrumentModulationSlots, TheCopyShowsTheSlotTheEngineBindsToTheParameter) {
    Saturn& slot = engineSlot(ParameterId::osc1Pitch);
    // Sub-slots 1 and 2 are filled and 0 is left alone, so a copy that shifted its indices would
    // show.
    slot.setSlotSource(1, 13);
    slot.setSlotAmount(1, -0.25f);
    slot.setSlotMode(1, 2);
    // The mute is set before the source on purpose: choosing a source afterwards must not lift it.
    slot.setSlotMute(2, true);
    slot.setSlotSource(2, 4);
    instrument->setParameterFromEditor(ParameterId::osc1Pitch, 0.625f);

    const ModulationSlotState s = shown(pitch);
    // Compared with the slot's own count instead of a fixed number, so the test holds if the count
    // changes.
    EXPECT_EQ(s.subSlotCount, static_cast<int32_t>(slot.slotCount.load()));
    EXPECT_EQ(s.parameterId, idNumber(ParameterId::osc1Pitch));
    EXPECT_FLOAT_EQ(s.baseValue, 0.625f);
    EXPECT_EQ(s.subSlots[0], ModulationSlotState::SubSlot{}) << "an empty sub-slot";
    EXPECT_EQ(s.subSlots[1].source, 13);
    EXPECT_FLOAT_EQ(s.subSlots[1].amount, -0.25f);
    EXPECT_EQ(s.subSlots[1].mode, 2);
    EXPECT_FALSE(s.subSlots[1].muted);
    EXPECT_EQ(s.subSlots[1].colour, 0xFFFFD526u) << "a macro's colour";
    EXPECT_TRUE(s.subSlots[2].muted);
    // Source 4 is set here, yet the colour is the muted one: muting takes precedence over the
    // colour of the source.
    EXPECT_EQ(s.subSlots[2].colour, 0xFFB3B4BDu) << "a muted source's colour";
    EXPECT_EQ(shown(cutoff).subSlots[1].source, -1) << "another parameter's slot is another slot";
}

TEST_F(InstrumentModulationSlots, TheSlotsWithoutParameterHaveKeysOfTheirOwn) {
    // Both follow envelope 4 unless the sound says otherwise, and take no base from a parameter.
    for (const ModulationSlotKey key : {ModulationSlotKey::ampGain(), ModulationSlotKey::bypassGain()}) {
        SCOPED_TRACE(static_cast<int>(key.kind));
        const ModulationSlotState s = shown(key);
        EXPECT_EQ(s.subSlotCount, 2);
        // A negative number marks a slot that belongs to no parameter.
        EXPECT_LT(s.parameterId, 0);
        EXPECT_EQ(s.subSlots[0].source, 3);
        EXPECT_EQ(s.subSlots[0].colour, 0xFF00A1FFu) << "an envelope's colour";
    }
    // The result is masked because an edit may raise other bits as well. Sub-slot 1 is used since
    // sub-slot 0 already holds the envelope.
    EXPECT_EQ(edit(ModulationSlotKey::bypassGain(), ModulationEdit::sourceOf(1, 20)) & refreshModulation,
              refreshModulation);
    // Read from the engine itself, not from the copy, to prove that the edit arrived there.
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).bypassGainSlot().slotSource[1].load(), 20);
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).ampGainSlot().slotSource[1].load(), -1)
        << "the amplifier's is its own";
}

// The predicate has to be false on the starting state and true after the edit; a new case whose
// edit matches the starting values would stop the test.
struct EditCase {
    const char* name;
    ModulationEdit edit;
    // True when the slot holds the edit (sub-slot 1 starts with source 5, amount 0.5, mode 0, unmuted).
    std::function<bool(const ModulationSlotState&)> held;
};

TEST_F(InstrumentModulationSlots, EachEditReachesTheSlotAndRaisesTheModulationRefresh) {
    // The expected amounts are compared exactly, which works because -0.75 and 1.0 have exact
    // float forms. In the clamping case 1.5 is asked for and 1.0 must be stored, which also
    // differs from the starting 0.5.
    const EditCase cases[] = {
        {"amount", ModulationEdit::amountOf(1, -0.75f),
         [](const ModulationSlotState& s) { return s.subSlots[1].amount == -0.75f; }},
        {"amount beyond the range is clamped", ModulationEdit::amountOf(1, 1.5f),
         [](const ModulationSlotState& s) { return s.subSlots[1].amount == 1.0f; }},
        {"source", ModulationEdit::sourceOf(1, 24),
         [](const ModulationSlotState& s) { return s.subSlots[1].source == 24; }},
        {"source off", ModulationEdit::sourceOf(1, -1),
         [](const ModulationSlotState& s) { return s.subSlots[1].source == -1; }},
        {"mute", ModulationEdit::muteOf(1, true),
         [](const ModulationSlotState& s) { return s.subSlots[1].muted; }},
        {"mode", ModulationEdit::modeOf(1, 2),
         [](const ModulationSlotState& s) { return s.subSlots[1].mode == 2; }},
        {"mute all", ModulationEdit::muteAllOf(true),
         [](const ModulationSlotState& s) { return s.subSlots[0].muted && s.subSlots[1].muted; }},
        {"clear", ModulationEdit::clearAll(),
         [](const ModulationSlotState& s) {
             // All three parts are needed: removing the source alone would leave the amount at 0.5
             // and fail here.
             return s.subSlots[1].source == -1 && s.subSlots[1].amount == 0.0f && !s.subSlots[1].muted;
         }},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Saturn& slot = engineSlot(ParameterId::filter1Cutoff);
        // Makes the cases independent of their order; otherwise the mute of one case would still
        // be there in the next.
        slot.clearSlots();
        // Sub-slot 0 gets a source too, so that muting all is tried on two occupied sub-slots.
        slot.setSlotSource(0, 21);
        slot.setSlotSource(1, 5);
        slot.setSlotAmount(1, 0.5f);
        // Has to come after the setters: a bit left over from this preparation would satisfy the
        // later check without any edit.
        slot.changedFlags.store(0);
        const ModulationSlotState other = shown(pitch);
        // If the state already matched, the edit would prove nothing, so the test ends here.
        ASSERT_FALSE(c.held(shown(cutoff)));

        EXPECT_NE(edit(cutoff, c.edit) & refreshModulation, 0u);
        EXPECT_TRUE(c.held(shown(cutoff)));
        // The audio thread learns of sources and mutes; amounts and modes it reads as stored.
        if (c.edit.kind != ModulationKind::amount && c.edit.kind != ModulationKind::mode) {
            // Clearing and muting all count among the edits that must raise a flag. For amounts
            // and modes nothing is asserted either way.
            EXPECT_NE(slot.changedFlags.load(), 0u);
        }
        EXPECT_EQ(shown(pitch), other) << "another slot changed";
    }
}

TEST_F(InstrumentModulationSlots, KeysAndSubSlotsThatNameNothingChangeNothing) {
    // A parameter without a slot, and one outside the table.
    EXPECT_FALSE(instrument->modulationSlot(ModulationSlotKey::of(ParameterId::osc1FilterRouting)));
    EXPECT_FALSE(instrument->modulationSlot(ModulationSlotKey::of(static_cast<ParameterId>(9999))));
    // Taken once before all the refused edits; the comparison at the end covers every one of them
    // together.
    const ModulationSlotState before = shown(pitch);
    // One index below the range, one just above sub-slot 2, the highest that the tests here fill,
    // and one far outside.
    for (const int32_t k : {-1, 3, 1000}) {
        SCOPED_TRACE(k);
        // The four kinds of edit that carry a sub-slot index are each tried, since each could
        // reach past the slot's arrays if its index went unchecked.
        instrument->editModulation(pitch, ModulationEdit::sourceOf(k, 4));
        instrument->editModulation(pitch, ModulationEdit::amountOf(k, 0.5f));
        instrument->editModulation(pitch, ModulationEdit::muteOf(k, true));
        instrument->editModulation(pitch, ModulationEdit::modeOf(k, 1));
    }
    // Clearing carries no sub-slot index, so here it is the key that has to stop the edit.
    instrument->editModulation(ModulationSlotKey::of(ParameterId::osc1FilterRouting),
                               ModulationEdit::clearAll());
    EXPECT_EQ(shown(pitch), before);
}

} // namespace
} // namespace OV::HALVION::TESTS
