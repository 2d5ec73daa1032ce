// The parameter store: choices, unknown ids, values waiting for the audio thread, performance
// controls, refresh bits and host notices by origin, dependent parameters and the initial sound.
#include "InstrumentFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "gp/MemoryStream_GP.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <array>
#include <chrono>
#include <limits>
#include <thread>

namespace OV::HALVION::TESTS {
namespace {

// The range from 0 to 1 is cut into n + 1 equal steps, and a value on a boundary belongs to the
// upper one. With n = 3 the steps are 0.25 wide: 0.25 gives 1, 0.2499 gives 0, and 1.0, which
// would land on 4, is held at 3.
TEST(ParameterChoices, NormalizedToIndex) {
    struct Case {
        float x;
        // The highest index, not the number of choices: 3 means four choices, 0 to 3.
        uint32_t n;
        uint32_t index;
    };
    // Values outside the range are held at the nearest end, infinities included, and NaN answers
    // 0. These need handling before the conversion to an integer, which is undefined in C++ for
    // values that do not fit.
    const Case cases[] = {
        {1.0f, 3, 3},
        {0.999f, 3, 3},
        {0.25f, 3, 1},
        {0.2499f, 3, 0},
        {-0.1f, 3, 0},
        {-1e30f, 63, 0},
        {0.0f, 63, 0},
        {1.0f, 63, 63},
        {0.5f, 1, 1},
        {2.0f, 7, 7},
        {std::numeric_limits<float>::quiet_NaN(), 3, 0},
        {-std::numeric_limits<float>::infinity(), 3, 0},
        {std::numeric_limits<float>::infinity(), 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HalvionInstrument::normalizedToIndex(c.x, c.n), c.index) << c.x << " of " << c.n;
    // Every index goes back to a value that selects it.
    for (uint32_t n : {1u, 2u, 7u, 63u})
        for (uint32_t i = 0; i <= n; ++i)
            EXPECT_EQ(HalvionInstrument::normalizedToIndex(
                          HalvionInstrument::indexToNormalized(int32_t(i), int32_t(n)), n),
                      i);
}

using ParameterStore = HalvionInstrumentFixture;

TEST_F(ParameterStore, UnknownIdsAnswerZeroAndChangeNothing) {
    // Gives the store a value of its own to lose, so the comparison below does not run on
    // untouched values alone.
    instrument->setParameter(57, 0.7f, originUserInterface);
    // The write above raised a refresh bit; both words are emptied so the final checks see only
    // what the unknown ids do.
    HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
    HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument) = 0;
    // A copy of the whole table, ids 0 to 201, to catch an unknown id that lands on some other
    // parameter.
    std::array<float, 202> before{};
    for (int32_t id = 0; id < 202; ++id)
        before[size_t(id)] = instrument->getParameter(uint32_t(id));
    // 202 is the first id past the table, 999 and 1004 lie on either side of the performance
    // controls 1000 to 1003, and the last one becomes -1 if it is ever treated as a signed number.
    for (uint32_t id : {202u, 500u, 999u, 1004u, 0xFFFFFFFFu}) {
        instrument->setParameter(id, 0.9f, originUserInterface);
        EXPECT_EQ(instrument->getParameter(id), 0.0f) << id;
    }
    for (int32_t id = 0; id < 202; ++id)
        EXPECT_EQ(instrument->getParameter(uint32_t(id)), before[size_t(id)]) << id;
    // The words must be exactly zero: an unknown id has to be turned away before any refresh is
    // raised.
    EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument), 0u);
    EXPECT_EQ(HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).load(), 0u);
}

TEST_F(ParameterStore, PerformanceControlsAnswerTheirLastValues) {
    // These ids lie outside the table of 202 parameters but are still answered. Exact comparison
    // is intended, because the value must come back unrounded.
    const std::pair<uint32_t, float> cases[] = {{1000, 0.75f}, {1001, 0.3f}, {1002, 1.0f}, {1003, 0.5f}};
    for (const auto& [id, value] : cases) {
        instrument->setParameter(id, value, originUserInterface);
        EXPECT_EQ(instrument->getParameter(id), value) << id;
    }
    // The same control written from the audio side: the latest write wins whatever its origin, so
    // 0.2 replaces the 1.0 from the loop.
    instrument->setParameter(1002u, 0.2f, originAudio);
    EXPECT_EQ(instrument->getParameter(1002u), 0.2f);
}

// A sound read into the value block waits for the audio thread: the host already sees its values, the
// engine's side still the old ones, until a control tick takes them.
TEST_F(ParameterStore, PendingValuesAnswerWhileTheyWait) {
    // These two values go into the saved chunk and are what must come back after loading.
    instrument->setParameter(57, 0.9f, originUserInterface);
    instrument->setParameter(33, 0.25f, originUserInterface);
    OV::SND::TESTS::WriteStream saved;
    ASSERT_TRUE(HalvionInstrumentTestProbe::values(*instrument)
                    .writePresetChunk(HalvionInstrumentTestProbe::engine(*instrument), saved));
    // Moves the current values away from the saved ones. Without this, waiting and current values
    // would be equal and the checks could not tell them apart.
    instrument->setParameter(57, 0.2f, originUserInterface);
    instrument->setParameter(33, 0.6f, originUserInterface);

    OV::SND::TESTS::ReadStream loaded(saved.bytes());
    ASSERT_TRUE(HalvionInstrumentTestProbe::values(*instrument)
                    .readPresetChunk(HalvionInstrumentTestProbe::engine(*instrument), loaded));
    // getParameter answers with the waiting value, 0.9, while parameterValue still gives the
    // engine's side, 0.2. Anything that reads during this window has to pick the right one of the
    // two.
    EXPECT_FLOAT_EQ(instrument->getParameter(57u), 0.9f);
    EXPECT_FLOAT_EQ(instrument->getParameter(33u), 0.25f);
    EXPECT_FLOAT_EQ(instrument->parameterValue(57), 0.2f);

    // The main thread holds the state mutex: the audio thread leaves the values waiting.
    {
        // Held for the whole block, and released at its closing brace so that the next attempt can
        // succeed.
        std::unique_lock<std::mutex> held(instrument->stateMutex);
        // Starts as true, so the false expected below can only come from the call.
        bool applied = true;
        // A second thread is needed because trying to lock a std::mutex that the same thread
        // already owns is undefined. The join returns only if the call gives up at once instead of
        // waiting for the lock, which is what an audio thread requires.
        std::thread audio([&] { applied = instrument->applyPendingValues(); });
        audio.join();
        EXPECT_FALSE(applied);
        // The flag stays up after the failed attempt, so the values are not lost and a later tick
        // can take them.
        EXPECT_EQ(HalvionInstrumentTestProbe::values(*instrument).pendingFlag.load(), 1);
        EXPECT_FLOAT_EQ(instrument->parameterValue(57), 0.2f);
    }
    // Emptied so that the parameter bit checked below can only come from applying the values.
    HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument) = 0;
    EXPECT_TRUE(instrument->applyPendingValues());
    EXPECT_EQ(HalvionInstrumentTestProbe::values(*instrument).pendingFlag.load(), 0);
    EXPECT_FLOAT_EQ(instrument->parameterValue(57), 0.9f);
    EXPECT_FLOAT_EQ(instrument->parameterValue(33), 0.25f);
    // They went through the audio thread's path.
    EXPECT_NE(HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).load() & refreshParameters, 0u);
    // Nothing waits any more, so a second call reports that it applied nothing.
    EXPECT_FALSE(instrument->applyPendingValues());
}

TEST_F(ParameterStore, RefreshBitsAndHostNoticesFollowTheOrigin) {
    HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
    HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument) = 0;
    // A change from the user interface goes straight into the main thread's word and leaves the
    // atomic one alone.
    instrument->setParameter(57, 0.3f, originUserInterface);
    EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument), refreshParameters);
    EXPECT_EQ(HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).load(), 0u);

    HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
    // From the audio thread the bit goes only into the atomic word, and the host is not called
    // yet: its notice is kept for the main thread.
    instrument->setParameter(57, 0.4f, originAudio);
    instrument->notifyHostStateChanged(originAudio);
    EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument), 0u);
    // Exactly the parameter bit: the waiting host notice adds no refresh bit of its own.
    EXPECT_EQ(HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).load(), refreshParameters);
    EXPECT_TRUE(parameterHost.infoChanges.empty());

    // The UI timer folds both in on the main thread, once.
    tick();
    // Masked, because the tick may raise other bits in the same word.
    EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & refreshParameters, refreshParameters);
    EXPECT_EQ(HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).load(), 0u);
    ASSERT_EQ(parameterHost.infoChanges.size(), 1u);
    // A change of state reaches the host as an info change with the pair 0 and 1.
    EXPECT_EQ(parameterHost.infoChanges[0], std::make_pair(0, 1));
    // The second tick must add nothing, which shows that the first one used up the waiting notice.
    tick();
    EXPECT_EQ(parameterHost.infoChanges.size(), 1u);

    // From the main thread the host hears at once; an info change also asks for a redraw.
    instrument->notifyHostStateChanged(originUserInterface);
    instrument->notifyHostParameterInfoChanged(3);
    EXPECT_EQ(parameterHost.infoChanges.back(), std::make_pair(3, 1));
    // One notice from the tick and two from the direct calls above, with no tick in between.
    EXPECT_EQ(parameterHost.infoChanges.size(), 3u);
    // The redraw request goes into the atomic word even though the call came from the main thread;
    // only the host notices are immediate.
    EXPECT_EQ(HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).load(), refreshParameterInfo);
}

TEST_F(ParameterStore, EditorEditsReachTheHost) {
    // Unlike a plain setParameter, this path also reports the change to the host, under the user
    // interface's origin.
    instrument->setParameterFromEditor(57, 0.65f);
    ASSERT_FALSE(parameterHost.changes.empty());
    EXPECT_EQ(parameterHost.changes.back().id, 57u);
    EXPECT_FLOAT_EQ(parameterHost.changes.back().value, 0.65f);
    EXPECT_EQ(parameterHost.changes.back().origin, originUserInterface);
    EXPECT_FLOAT_EQ(instrument->getParameter(57u), 0.65f);
}

TEST_F(ParameterStore, MaxVoicesReappliesUnisonAndTellsTheHost) {
    // Index 3 of 63 stays below the new voice count of index 7 set further down, so applying it
    // again must leave the value as it is.
    const float unison = HalvionInstrument::indexToNormalized(3, 63);
    instrument->setParameter(187, unison, originUserInterface);
    // Drops the notice log, so a notice for 187 can only come from the change of 186.
    parameterHost.changes.clear();
    instrument->setParameterFromEditor(186, HalvionInstrument::indexToNormalized(7, 63));
    // The test changes only 186, yet the host must hear about 187 as well, with its old value.
    EXPECT_FLOAT_EQ(parameterHost.lastValue(187), unison);
    EXPECT_FLOAT_EQ(parameterHost.lastValue(186), HalvionInstrument::indexToNormalized(7, 63));
    EXPECT_FLOAT_EQ(instrument->getParameter(187u), unison);
}

TEST_F(ParameterStore, PolyVoiceModeTakesTriggerModeTwoBackToZero) {
    instrument->setParameterFromEditor(191, 0.5f); // mono
    instrument->setParameterFromEditor(192, 1.0f); // trigger mode 2
    // Makes sure the starting point was reached: with n = 2 a value of 1.0 selects index 2.
    // Otherwise the reset to 0 below could pass without anything having been reset.
    ASSERT_EQ(HalvionInstrument::normalizedToIndex(instrument->getParameter(192u), 2), 2u);
    parameterHost.changes.clear();
    // Going to poly has to correct the dependent parameter in the store and also tell the host, or
    // the two would disagree.
    instrument->setParameterFromEditor(191, 0.0f); // poly
    EXPECT_EQ(instrument->getParameter(192u), 0.0f);
    EXPECT_EQ(parameterHost.lastValue(192), 0.0f);
    // Outside poly mode trigger mode 2 stays.
    instrument->setParameterFromEditor(191, 1.0f);
    // Set again because the switch to poly took it back to 0.
    instrument->setParameterFromEditor(192, 1.0f);
    // A change between two modes that are both not poly, 1.0 to 0.5, so the correction must not
    // run.
    instrument->setParameterFromEditor(191, 0.5f);
    EXPECT_EQ(instrument->getParameter(192u), 1.0f);
}

TEST_F(ParameterStore, InitialSoundKeepsTheVoiceCountAndSetsTheListedValues) {
    const float voices = HalvionInstrument::indexToNormalized(11, 63);
    // Index 11 of 63 is the one value that has to survive the reset.
    instrument->setParameter(186, voices, originUserInterface);
    // 0.37 is none of the plain values expected below, 0, 0.5, 0.8 or 1, so a parameter that the
    // reset forgets shows up. The voice count is left out to keep its own value.
    for (int32_t id = 0; id < 202; ++id)
        if (id != 186) instrument->setParameter(id, 0.37f, originUserInterface);
    HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
    instrument->resetToInitialSound();
    EXPECT_FLOAT_EQ(instrument->getParameter(186u), voices);
    // The synchronised pairs are given through the conversion helpers, so the expectation names
    // the numerator 1 and the denominator 2 and not their normalized forms. The last four rows
    // stand for the parameters without a listed value.
    const std::pair<uint32_t, float> listed[] = {{9, 0.5f},
                                                 {11, 1.0f},
                                                 {10, 1.0f},
                                                 {15, 1.0f},
                                                 {20, 1.0f},
                                                 {8, 0.5f},
                                                 {13, 0.5f},
                                                 {18, 0.5f},
                                                 {28, 0.5f},
                                                 {12, 0.5f},
                                                 {17, 0.5f},
                                                 {22, 0.5f},
                                                 {25, 0.5f},
                                                 {27, 0.5f},
                                                 {52, 0.8f},
                                                 {53, 0.8f},
                                                 {57, 0.5f},
                                                 {56, 0.5f},
                                                 {54, 0.5f},
                                                 {45, 0.5f},
                                                 {46, 0.5f},
                                                 {47, 0.5f},
                                                 {49, 0.5f},
                                                 {50, 0.5f},
                                                 {51, 0.5f},
                                                 {114, 1.0f},
                                                 {115, 1.0f},
                                                 {116, 1.0f},
                                                 {117, 1.0f},
                                                 {132, 0.5f},
                                                 {133, 0.5f},
                                                 {134, 0.5f},
                                                 {135, 0.5f},
                                                 {131, 0.5f},
                                                 {194, syncNumeratorToValue(1)},
                                                 {198, syncNumeratorToValue(1)},
                                                 {196, syncNumeratorToValue(1)},
                                                 {200, syncNumeratorToValue(1)},
                                                 {195, syncDenominatorToValue(2)},
                                                 {199, syncDenominatorToValue(2)},
                                                 {197, syncDenominatorToValue(2)},
                                                 {201, syncDenominatorToValue(2)},
                                                 // Not listed: back to 0.
                                                 {0, 0.0f},
                                                 {7, 0.0f},
                                                 {33, 0.0f},
                                                 {126, 0.0f}};
    // 106-109 are listed as well, but the engine's section defaults that follow set them again.
    for (const auto& [id, value] : listed)
        EXPECT_FLOAT_EQ(instrument->getParameter(id), value) << id;
    // The whole mask must be set, not just part of it, since a reset touches every area the editor
    // shows.
    EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & refreshEverything, refreshEverything);
    for (int32_t n = 0; n < HalvionAudio::macroCount; ++n)
        EXPECT_TRUE(HalvionInstrumentTestProbe::engine(*instrument).macroName(n).empty());
}

// A new sound after one with modulations starts with the initial sound's own: every slot's sub-slots are
// as a first reset leaves them (empty, but for the amplifier's and the bypass's envelope), whatever
// section the slot belongs to.
TEST_F(ParameterStore, InitialSoundClearsEveryModulationSlot) {
    // Plain numbers copied out of the slot's atomics, so a state can be kept while the slot goes
    // on changing. Mode and mute are not taken and therefore not compared.
    struct SubSlot {
        int32_t source;
        float amount;
        bool operator==(const SubSlot&) const = default;
    };
    // A reference to the engine's own list of slot pointers, so later writes through it reach the
    // live slots.
    const std::vector<Saturn*>& all = HalvionInstrumentTestProbe::engine(*instrument).saturnSlots();
    // With an empty list every loop below would pass without checking anything.
    ASSERT_FALSE(all.empty());
    // Takes one row for each slot, in the order of the list, with as many entries as the slot has
    // sub-slots. The two results can therefore be compared index by index.
    const auto subSlots = [&] {
        std::vector<std::vector<SubSlot>> taken;
        for (const Saturn* slot : all) {
            std::vector<SubSlot>& row = taken.emplace_back();
            for (int32_t k = 0; k < static_cast<int32_t>(slot->slotCount.load()); ++k)
                row.push_back({slot->slotSource[k].load(), slot->slotAmount[k].load()});
        }
        return taken;
    };
    // The first reset supplies the reference, so the test needs no table of the sources the
    // initial sound sets by itself.
    instrument->resetToInitialSound();
    const std::vector<std::vector<SubSlot>> initial = subSlots();
    for (Saturn* slot : all)
        for (int32_t k = 0; k < static_cast<int32_t>(slot->slotCount.load()); ++k) {
            // Each sub-slot gets a different source, 13 for the first, 14 for the second and so
            // on, and a nonzero amount, so leftovers are visible and can be traced to their place.
            slot->setSlotSource(k, 13 + k);
            slot->setSlotAmount(k, 0.5f);
        }
    instrument->resetToInitialSound();
    const std::vector<std::vector<SubSlot>> again = subSlots();
    // Has to stop the test on a mismatch, because the loops index the second result by the size of
    // the first.
    ASSERT_EQ(again.size(), initial.size());
    for (size_t n = 0; n < all.size(); ++n) {
        for (size_t k = 0; k < initial[n].size(); ++k) {
            EXPECT_EQ(again[n][k].source, initial[n][k].source)
                << "slot " << n << " (parameter " << all[n]->parameterId.load() << "), sub-slot " << k;
            // Amounts are checked separately: a reset that removed only the source would leave 0.5
            // here.
            EXPECT_EQ(again[n][k].amount, initial[n][k].amount) << "slot " << n << ", sub-slot " << k;
        }
        // Where the initial sound sets no source, none is left.
        if (all[n]->parameterId.load() < 0) continue;
        // Two resets that agree could still both leave a source behind, so slots that belong to a
        // parameter are also held to -1. Slots with a negative parameter number are skipped above,
        // as the initial sound gives them an envelope.
        for (const SubSlot& sub : initial[n])
            EXPECT_EQ(sub.source, -1) << "slot " << n;
    }
}

TEST_F(ParameterStore, PickedSourceAndEditorStateRaiseTheirBitsOnlyWhenChanged) {
    struct Case {
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(HalvionInstrument&);
        uint32_t bit;
    };
    // The order matters, as the cases share one instrument: clearing the picked source needs the
    // pick before it, and switching the curve mode off needs it to have been switched on.
    const Case cases[] = {
        {[](HalvionInstrument& i) { i.setPickedModulationSource(5); }, refreshPickedSource},
        {[](HalvionInstrument& i) { i.clearPickedModulationSource(); }, refreshPickedSource},
        {[](HalvionInstrument& i) { i.setViewMode(2); }, refreshLayout},
        {[](HalvionInstrument& i) { i.setSelectedModulationPage(9); }, refreshModulationPage},
        {[](HalvionInstrument& i) { i.setEditorToggle(true); }, refreshModulationPage},
        {[](HalvionInstrument& i) { i.setLoadCurveMode(true); }, refreshModulationPage},
        {[](HalvionInstrument& i) { i.setLoadCurveMode(false); }, refreshModulationPage},
    };
    for (const Case& c : cases) {
        HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
        c.change(*instrument);
        // Compared for equality, so a change that raised any further bit would fail too.
        EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument), c.bit);
        HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
        // The same call again with the value already in place: it must raise nothing, which spares
        // the editor a needless redraw.
        c.change(*instrument);
        EXPECT_EQ(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument), 0u);
    }
    // No case picks a source after the clearing one, so the cleared state, -1, is still there at
    // the end.
    EXPECT_EQ(instrument->pickedModulationSource(), -1);
}

} // namespace
} // namespace OV::HALVION::TESTS
