// Filter pack: the menu-to-type map, the set-ups it writes for every type at two rates, type and off
// switches, the lanes it clears and moves in the lane store, the record and comb lines that cannot be
// had.
#include "synth/modules/FilterPack_DSP.h"

#include "VoiceModuleFixture.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace OV::HALVION {

namespace {

using OV::DSP::Float4;
using Range = FilterPack::Range;

// Gathers a slot's four separately loaded values into one Range, so a test compares them at once.
// The order is offset, scale, lower, upper.
Range rangeOf(const SaturnData& slot) {
    return {slot.offset.load(), slot.scale.load(), slot.lower.load(), slot.upper.load()};
}

constexpr double twoPi = 6.283185307179586;

TEST(FilterPackMaps, MenuIndexesSelectTypes) {
    struct Case {
        int32_t menu, type;
        const char* name;
    };
    // Menu and type indexes agree up to 7. Acid is type 8 but comes last in the menu, so the
    // entries from 8 to 11 map one higher: menu 8 gives type 9, menu 11 gives 12, and menu 12
    // gives 8.
    const Case cases[] = {
        {0, 0, "Lowpass 4"}, {1, 1, "Lowpass 2"},    {2, 2, "Highpass 4"}, {3, 3, "Highpass 2"},
        {4, 4, "Allpass"},   {5, 5, "Double Notch"}, {6, 6, "Bandpass"},   {7, 7, "Bandreject"},
        {8, 9, "Scream"},    {9, 10, "Daft"},        {10, 11, "Comb"},     {11, 12, "None"},
        {12, 8, "Acid"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterPack::typeForMenuIndex(c.menu), c.type) << c.menu;
        EXPECT_STREQ(FilterPack::menuName(c.menu), c.name);
    }
    for (int32_t outside : {-1, 13, 1000}) {
        EXPECT_EQ(FilterPack::typeForMenuIndex(outside), -1);
        EXPECT_EQ(FilterPack::menuName(outside), nullptr);
    }
}

class Filters : public TEST::VoiceModuleTest {
protected:
    // The store is attached first because attach clears the lanes through it. attach leaves both
    // type bits set, so controlUpdate takes them and clearRefresh empties the masks; the tests can
    // then compare exact bits.
    Filters() {
        store.attachTo(*pack);
        pack->attach(&engine);
        rate(44100.0f);
        pack->controlUpdate();
        instrument.clearRefresh();
    }
    void rate(float hz) {
        pack->sampleRate = hz;
        pack->blockSize = 64;
        pack->setSampleRate();
    }
    FilterPack::Filter& f(int32_t i) { return pack->filters[i]; }
    // Returns the record shared by a group of four voices; the caller still picks the lane with
    // voice % 4. Voice 37 is lane 1 of group 9.
    FilterLanes& lanes(int32_t i, int32_t voice) { return store.lanes(i, voice); }

    // The signal states of a filter lane that a clear zeroes and a move copies: the eight kernel
    // states, the last output, the previous input and the DC blocker's state.
    static constexpr int32_t stateCount = 11;
    // Returns a reference so that fillValues writes and value reads through the same index
    // mapping.
    static Float4& state(FilterLanes& l, int32_t k) {
        return k < 8 ? l.s[k] : k == 8 ? l.last : k == 9 ? l.previousInput : l.dc;
    }
    float value(int32_t i, int32_t voice, int32_t k) { return state(lanes(i, voice), k).lane(voice % 4); }
    // Gives each voice and state of a filter its own number. With base 1, state 3 of voice 37
    // holds 1 + 37 + 3/16 = 38.1875. Sixteenths are exact in a float, which is why the tests can
    // compare with EXPECT_EQ.
    void fillValues(int32_t i, float base) {
        for (int32_t voice = 0; voice < 64; ++voice) {
            for (int32_t k = 0; k < stateCount; ++k)
                setLane(state(lanes(i, voice), k), voice % 4,
                        base + static_cast<float>(voice) + static_cast<float>(k) / 16.0f);
            // The cutoff is an input, not a signal state: a clear must leave it alone, while a
            // move must copy it.
            setLane(lanes(i, voice).cutoff, voice % 4, base + static_cast<float>(voice));
        }
    }
    int32_t writeIndex(int32_t i, int32_t voice) { return lanes(i, voice).comb.writeIndex.lane(voice % 4); }

    // Declared before the pack, so it is destroyed after it and outlives the pack attached to it.
    TEST::FilterLaneStore store;
    std::unique_ptr<FilterPack> pack = std::make_unique<FilterPack>();
};

TEST_F(Filters, InitBindsTheSlotsAndTheKeyTracking) {
    for (int32_t i = 0; i < 2; ++i) {
        // Three consecutive ids per filter: 33 to 35 for the first, 36 to 38 for the second.
        EXPECT_EQ(f(i).cutoff.parameterId.load(), 33 + 3 * i);
        EXPECT_EQ(f(i).bandwidth.parameterId.load(), 34 + 3 * i);
        EXPECT_EQ(f(i).resonance.parameterId.load(), 35 + 3 * i);
        EXPECT_EQ(f(i).cutoff.slotCount.load(), 3u);
        EXPECT_EQ(f(i).resonance.slotCount.load(), 2u);
        EXPECT_EQ(rangeOf(f(i).cutoff), (Range{-3, 10, 0, 142.0f / 12.0f}));
        EXPECT_EQ(rangeOf(f(i).bandwidth), (Range{0, 127.0f / 12.0f, 0, 127.0f / 12.0f}));
        EXPECT_EQ(rangeOf(f(i).resonance), (Range{0, 1, 0, 1}));
        EXPECT_EQ(f(i).cutoff.offsetInput, engine.sourceOutput(30 + i));
        EXPECT_EQ(f(i).bandwidth.offsetInput, engine.sourceOutput(32 + i));
        // The tracking source carries the scale of the slot it feeds, here the cutoff's 10, along
        // with its reciprocal in the lanes.
        EXPECT_EQ(trackingSource(30 + i).targetScale, 10.0f);
        EXPECT_FLOAT_EQ(trackingSource(30 + i).inverseScale.lane(3), 0.1f);
        EXPECT_FLOAT_EQ(trackingSource(32 + i).targetScale, 127.0f / 12.0f);
        EXPECT_EQ(f(i).menuType.load(), 11);
        EXPECT_EQ(f(i).setup.kind, FilterKind::none);
    }
    // Nonzero values go in first; otherwise the zeros checked below would not prove that attach
    // cleared anything.
    fillValues(1, 1.0f);
    FilterPack fresh;
    store.attachTo(fresh);
    fresh.attach(&engine);
    EXPECT_EQ(fresh.changed.load(), FilterPack::typeChanged(0) | FilterPack::typeChanged(1));
    for (int32_t k = 0; k < stateCount; ++k)
        EXPECT_EQ(value(1, 17, k), 0.0f) << "init starts the lanes afresh: " << k;
}

// The set-up the kernels play, as the module writes it for every type at two rates.
TEST_F(Filters, SetUpsOfEveryTypeAtTwoRates) {
    for (float r : {44100.0f, 96000.0f}) {
        rate(r);
        for (int32_t menu = 0; menu < FilterPack::menuEntries; ++menu) {
            // setType returns false for the type already set, so another type is selected first.
            // That is entry 0, or entry 1 when entry 0 itself is under test.
            pack->setType(0, menu == 0 ? 1 : 0, false);
            ASSERT_TRUE(pack->setType(0, menu, false)) << menu;
            const int32_t type = FilterPack::typeForMenuIndex(menu);
            const FilterSetup& c = f(0).setup;
            // The tolerance is relative, with a small absolute part for expected values of zero,
            // such as the weights of types above 5.
            const auto near = [&](float got, double want, const char* what) {
                EXPECT_NEAR(got, want, 1e-6 + 1e-5 * std::abs(want))
                    << what << " type " << type << " at " << r;
            };
            EXPECT_EQ(c.kind, type);
            EXPECT_EQ(f(0).rate, r);
            near(c.dcCoefficient.lane(2), twoPi * 6.5 / r, "dc");
            near(c.feedbackHighpass.lane(1), twoPi * 3 / r, "3 Hz");
            near(c.combPole.lane(3), twoPi * 10 / r, "comb");
            double t[3];
            const double hz[3] = {2125, 314, 60};
            for (int k = 0; k < 3; ++k) {
                const double x = twoPi * hz[k] / r;
                // First three terms of the tangent series, as the set-up must compute them. For
                // 2125 Hz at 44100, x is about 0.3028 and the terms 0.3028 + 0.0093 + 0.0003 give
                // about 0.3124.
                t[k] = x + x * x * x / 3 + 2 * std::pow(x, 5) / 15;
            }
            // Eight values packed across two vectors: the first four belong to acidA, the rest to
            // acidB. The second frequency's group therefore straddles both.
            const double acid[8] = {t[0] - 1,       1 / (t[0] + 1),  t[0] * -0.0232457, t[1] - 1,
                                    1 / (t[1] + 1), t[1] * 0.124678, t[2] - 1,          1 / (t[2] + 1)};
            for (int k = 0; k < 4; ++k) {
                near(c.acidA.lane(k), acid[k], "acid");
                near(c.acidB.lane(k), acid[4 + k], "acid");
            }
            for (int s = 0; s < 5; ++s)
                near(c.weights[s].lane(0), type <= 5 ? FilterSetup::ladderWeights(type)[s] : 0.0, "weight");
            // Types 0 to 5 are the ones with ladder weights, and they alone get the damping below
            // 1.
            EXPECT_FLOAT_EQ(f(0).damping, type <= 5 ? 0.998f : 1.0f) << type;
        }
    }
}

// Lane 0 of a and lane 2 of b hold a tangent minus 1, hence the added 1. The dropped series terms
// grow quickly with frequency, so 2125 Hz needs a far wider tolerance than 60 Hz.
TEST_F(Filters, TheAcidSeriesMatchesTheTangentItStandsFor) {
    Float4 a, b;
    FilterSetup::acidCoefficients(44100.0f, a, b);
    EXPECT_NEAR(a.lane(0) + 1.0f, std::tan(twoPi * 2125 / 44100), 2e-3);
    EXPECT_NEAR(b.lane(2) + 1.0f, std::tan(twoPi * 60 / 44100), 1e-7);
}

TEST_F(Filters, TheSetUpsFollowTheFilterRate) {
    SampleRateConstants oversampled;
    oversampled.setRate(88200);
    engine.activeRate = &oversampled;
    // refreshRate takes the rate the voices run at from the engine, here twice the module's 44100.
    // Both filters must follow, including the one whose type did not change.
    engine.filterRate = 88200.0f;
    pack->setType(1, 10, false); // Comb
    pack->refreshRate();
    EXPECT_EQ(f(1).rate, 88200.0f);
    EXPECT_NEAR(f(1).setup.combPole.lane(0), twoPi * 10 / 88200, 1e-8);
    EXPECT_NEAR(f(0).setup.dcCoefficient.lane(0), twoPi * 6.5 / 88200, 1e-8);
    rate(22050.0f);
    EXPECT_EQ(f(1).rate, 88200.0f) << "a new module rate leaves the voices' rate";
}

TEST_F(Filters, RatesThatAreNoRatesGiveRateOne) {
    // These rates would give NaN, negative or infinite coefficients, because the set-up divides by
    // the rate.
    for (float r : {std::nanf(""), -44100.0f, 0.0f}) {
        rate(r);
        EXPECT_EQ(f(0).rate, 1.0f) << r;
    }
}

// Counts round up to a full group of four and stay within 4 to 64: 13 becomes 16, 100 becomes 64
// and -3 becomes 4.
TEST_F(Filters, TheLaneCountIsAMultipleOfFour) {
    pack->setLaneCount(13);
    EXPECT_EQ(pack->lanes, 16);
    pack->setLaneCount(100);
    EXPECT_EQ(pack->lanes, 64);
    pack->setLaneCount(-3);
    EXPECT_EQ(pack->lanes, 4);
}

TEST_F(Filters, TypeSwitchesSetTheBandwidthRange) {
    struct Case {
        int32_t menu, type;
        Range bandwidth;
    };
    // Scream narrows both scale and upper limit to 8.6. Comb keeps the plain scale but raises the
    // upper limit to 142/12. The last case returns to the plain range, so a limit left over from
    // Comb would show.
    const Range plain{0, 127.0f / 12.0f, 0, 127.0f / 12.0f};
    for (const Case& c : {Case{12, 8, plain}, Case{8, 9, {0, 8.6f, 0, 8.6f}},
                          Case{10, 11, {0, 127.0f / 12.0f, 0, 142.0f / 12.0f}}, Case{6, 6, plain}}) {
        // With true as the last argument the switch leaves a bit in changed for controlUpdate.
        // With false, as other tests here use it, the set-up is ready on return and no bit
        // remains.
        EXPECT_TRUE(pack->setType(1, c.menu, true));
        EXPECT_EQ(f(1).type.load(), c.type);
        EXPECT_EQ(f(1).menuType.load(), c.menu);
        EXPECT_EQ(pack->changed.load(), FilterPack::typeChanged(1));
        EXPECT_TRUE(pack->controlUpdate());
        EXPECT_EQ(f(1).setup.kind, c.type);
        EXPECT_EQ(rangeOf(f(1).bandwidth), c.bandwidth) << c.menu;
        // Source 33 feeds the second filter's bandwidth, so its scale has to change together with
        // the slot's range.
        EXPECT_EQ(trackingSource(33).targetScale, c.bandwidth.scale);
    }
    EXPECT_EQ(instrument.refreshBits(), refreshSettings);
}

// Valid menu indexes are 0 to 12 and valid filters 0 and 1. Entry 3 is refused because it is
// already selected. A refused call must leave no change bit, or controlUpdate would do work for
// nothing.
TEST_F(Filters, UnknownOrUnchangedMenuIndexesAreIgnored) {
    pack->setType(0, 3, false);
    EXPECT_FALSE(pack->setType(0, 13, true));
    EXPECT_FALSE(pack->setType(0, -1, true));
    EXPECT_FALSE(pack->setType(0, 3, true));
    EXPECT_FALSE(pack->setType(2, 0, true));
    EXPECT_EQ(f(0).type.load(), 3);
    EXPECT_EQ(pack->changed.load(), 0u);
}

// Off is kept apart from the choice of type: the kernels see 12 while menuType stays 2, so
// switching on again restores the Highpass 4 set-up and its damping.
TEST_F(Filters, SwitchingAFilterOffLetsTheKernelsSeeNone) {
    pack->setType(0, 2, false);
    pack->setOff(0, true);
    pack->controlUpdate();
    EXPECT_EQ(f(0).setup.kind, 12);
    EXPECT_EQ(pack->effectiveType(0), 12);
    EXPECT_EQ(f(0).menuType.load(), 2);
    EXPECT_EQ(f(0).damping, 1.0f);
    pack->setOff(0, false);
    pack->controlUpdate();
    EXPECT_EQ(f(0).setup.kind, 2);
    EXPECT_EQ(f(0).damping, 0.998f);
}

TEST_F(Filters, ANewKindStartsTheLanesAfreshTheSameKindPlaysOn) {
    // Both filters are filled so that the untouched one shows the clear reaches only the filter
    // that switched. Voice 37 holds 1 + 37 = 38 plus k/16.
    fillValues(0, 1.0f);
    fillValues(1, 1.0f);
    lanes(0, 37).comb.writeIndex = 12;
    pack->setType(0, 9, false); // Daft
    for (int32_t k = 0; k < stateCount; ++k) {
        EXPECT_EQ(value(0, 37, k), 0.0f) << k;
        EXPECT_EQ(value(1, 37, k), 38.0f + k / 16.0f) << "the other filter " << k;
    }
    EXPECT_EQ(writeIndex(0, 37), 0);
    EXPECT_EQ(lanes(0, 37).cutoff.lane(1), 38.0f) << "inputs are the smoothers'";

    // Second half: none of these calls changes the kind, so the states must survive. Clearing them
    // on a rate change would break the sound of playing voices.
    fillValues(0, 1.0f);
    pack->refreshRate();
    pack->setOff(0, false); // no change
    pack->controlUpdate();
    engine.filterRate = 96000.0f;
    pack->refreshRate();
    EXPECT_EQ(value(0, 37, 3), 38.0f + 3 / 16.0f) << "a new rate of the same kind plays on";
}

TEST_F(Filters, AStartingVoiceAndAResetClearTheirLanes) {
    pack->setType(0, 10, false); // Comb
    fillValues(0, 1.0f);
    fillValues(1, 1.0f);
    // fillValues leaves the comb's write index alone, so it is set here for all 16 groups;
    // stages[0] is the first filter.
    for (int32_t g = 0; g < 16; ++g)
        store.groups[g].stages[0].comb.writeIndex = 40;
    // Voice 6 shares its group with 5 and 7, so the clear has to write a single lane of each
    // vector, and do so in both filters.
    pack->resetLane(6);
    for (int32_t k = 0; k < stateCount; ++k) {
        EXPECT_EQ(value(0, 6, k), 0.0f) << k;
        EXPECT_EQ(value(1, 6, k), 0.0f) << k;
        EXPECT_NE(value(0, 7, k), 0.0f) << "the neighbour lane";
        EXPECT_NE(value(0, 5, k), 0.0f) << "the neighbour lane";
    }
    EXPECT_EQ(writeIndex(0, 6), 0) << "a new voice never hears the lane's previous echo";
    EXPECT_EQ(writeIndex(0, 7), 40);
    pack->reset();
    // Voices from the first, a middle and the last group, to show that reset covers the whole
    // store.
    for (int32_t voice : {0, 40, 63}) {
        EXPECT_EQ(value(0, voice, 4), 0.0f);
        EXPECT_EQ(value(1, voice, 10), 0.0f);
        EXPECT_EQ(writeIndex(0, voice), 0);
    }
}

TEST_F(Filters, MovingAVoiceCopiesItsLanesAndExchangesTheCombLines) {
    pack->setType(0, 10, false);
    fillValues(0, 100.0f);
    // Coefficients and filter FM are not set by fillValues but must travel with the voice too, so
    // one of each is marked by hand.
    setLane(lanes(0, 9).c[2], 1, 0.5f);
    setLane(lanes(0, 9).fm, 1, 0.25f);
    float* line9 = lanes(0, 9).comb.lanes[1];
    float* line3 = lanes(0, 3).comb.lanes[3];
    // The target comes first: voice 3 (group 0, lane 3) takes over from voice 9 (group 2, lane 1),
    // whose values start at 100 + 9 = 109. The comb lines are exchanged, not copied, so that no
    // two lanes write into the same buffer.
    pack->copyVoice(3, 9);
    for (int32_t k = 0; k < stateCount; ++k)
        EXPECT_EQ(value(0, 3, k), 109.0f + k / 16.0f) << k;
    EXPECT_EQ(lanes(0, 3).cutoff.lane(3), 109.0f);
    EXPECT_EQ(lanes(0, 3).c[2].lane(3), 0.5f);
    EXPECT_EQ(lanes(0, 3).fm.lane(3), 0.25f);
    EXPECT_EQ(lanes(0, 3).comb.lanes[3], line9);
    EXPECT_EQ(lanes(0, 9).comb.lanes[1], line3);
    EXPECT_EQ(value(0, 9, 4), 109.25f) << "the moved-from lane keeps its values";
    EXPECT_EQ(value(0, 2, 4), 102.25f) << "the target's neighbour";

    pack->setOff(0, true);
    pack->controlUpdate();
    // The same move again swaps the lines back, which shows the exchange does not depend on the
    // comb being active.
    pack->copyVoice(3, 9);
    EXPECT_EQ(lanes(0, 3).comb.lanes[3], line3) << "the lines are exchanged whatever the type";
    EXPECT_EQ(lanes(0, 9).comb.lanes[1], line9);
    // Valid voices are 0 to 63; these calls only have to return without touching a lane.
    pack->copyVoice(64, 3);
    pack->copyVoice(3, -1);
    pack->resetLane(64);
}

// Record ----------------------------------------------------------------------------------------------

class FilterRecord : public Filters {
protected:
    // Selects types whose menu index and type differ (12 and 8, 8 and 9), so mixing up the two in
    // a record would show. The slot edits make the record differ from a fresh pack's.
    void configure(FilterPack& p) {
        p.setType(0, 12, true);
        p.setType(1, 8, true);
        p.filters[0].cutoff.setSlotSource(0, 3);
        p.filters[0].cutoff.setSlotAmount(0, 0.75f);
        p.filters[1].resonance.setSlotSource(1, 14);
        p.filters[1].bandwidth.setSlotMute(2, true);
        p.controlUpdate();
    }
    std::vector<uint8_t> written(FilterPack& p) {
        TEST::WrittenStream out;
        EXPECT_TRUE(p.writeState(out.stream));
        return out.bytes();
    }
};

// Builds the expected bytes by hand: the value 1, then for each filter its menu index, cutoff,
// bandwidth and resonance. The menu index is what is stored, so the first filter writes 12
// although its type is 8.
TEST_F(FilterRecord, Layout) {
    configure(*pack);
    TEST::WrittenStream expected;
    expected.stream.writeUInt32(1);
    for (int32_t i = 0; i < 2; ++i) {
        expected.stream.writeInt32(f(i).menuType.load());
        f(i).cutoff.writeState(expected.stream);
        f(i).bandwidth.writeState(expected.stream);
        f(i).resonance.writeState(expected.stream);
    }
    EXPECT_EQ(written(*pack), expected.bytes());
}

TEST_F(FilterRecord, RoundTripOnTheAudioThread) {
    configure(*pack);
    const std::vector<uint8_t> bytes = written(*pack);
    FilterPack other;
    other.attach(&engine);
    other.sampleRate = 44100.0f;
    other.setSampleRate();
    TEST::ReadStream in(bytes);
    // With the audio origin the record takes effect inside readState: kinds and ranges are checked
    // without a controlUpdate, and no change bit may remain.
    ASSERT_TRUE(other.readState(in.stream, originAudio));
    EXPECT_EQ(other.filters[0].setup.kind, 8);
    EXPECT_EQ(other.filters[1].setup.kind, 9);
    EXPECT_EQ(rangeOf(other.filters[1].bandwidth), (Range{0, 8.6f, 0, 8.6f}));
    EXPECT_EQ(other.changed.load(), 0u);
    EXPECT_EQ(written(other), bytes);
}

TEST_F(FilterRecord, LoadsFromAnotherThreadApplyOnlyTheNewest) {
    configure(*pack);
    const std::vector<uint8_t> newest = written(*pack);
    FilterPack other;
    other.attach(&engine);
    // Takes the bits left by attach, so the bits checked further down come from the loads.
    other.controlUpdate();
    other.filters[1].cutoff.setSlotSource(2, 1);
    const std::vector<uint8_t> older = written(other);
    // The live slot goes back to -1 after the older record was written. A 1 found there later
    // could only have come from applying that record.
    other.filters[1].cutoff.setSlotSource(2, -1);
    TEST::ReadStream first(older), second(newest);
    ASSERT_TRUE(other.readState(first.stream, originUserInterface));
    ASSERT_TRUE(other.readState(second.stream, originUserInterface));
    EXPECT_EQ(other.filters[0].cutoff.slotSource[0].load(), -1) << "nothing applied yet";
    // Until controlUpdate runs, the live slots still hold the old settings. A write must store the
    // waiting ones, or saving right after a load would lose it.
    EXPECT_EQ(written(other), newest) << "the pending settings are what a write stores";
    EXPECT_EQ(other.changed.load(), FilterPack::typeChanged(0) | FilterPack::typeChanged(1));
    EXPECT_TRUE(other.controlUpdate());
    EXPECT_EQ(other.filters[0].cutoff.slotSource[0].load(), 3);
    EXPECT_EQ(other.filters[1].cutoff.slotSource[2].load(), -1);
    EXPECT_EQ(other.filters[1].setup.kind, 9);
    EXPECT_EQ(written(other), newest);
    // tick counts the handled events, so equality means each registered timer answered.
    EXPECT_EQ(timers.tick(), static_cast<int>(timers.timers.size()));
}

TEST_F(FilterRecord, ACutOffRecordFails) {
    configure(*pack);
    std::vector<uint8_t> bytes = written(*pack);
    FilterPack other;
    other.attach(&engine);
    // The cuts fall inside the first word, one byte into the first cutoff slot after two 4-byte
    // words, and one byte before the end.
    for (size_t keep : {size_t{2}, size_t{9}, bytes.size() - 1}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(keep));
        // Reading advances a stream, so each of the two load paths gets its own.
        TEST::ReadStream audio(cut), producer(cut);
        EXPECT_FALSE(other.readState(audio.stream, originAudio)) << keep;
        EXPECT_FALSE(other.readState(producer.stream, originUserInterface)) << keep;
    }
}

// A delay line that cannot be had -------------------------------------------------------------------------

TEST_F(Filters, WithoutCombLinesTheCombPlaysNoneAndTheLanesStaySafe) {
    // The false argument makes a store without comb lines. The chosen type stays 11 while
    // effectiveType falls back to 12, so the selection survives although the kernels play none.
    TEST::FilterLaneStore starvedStore(44100.0f, false);
    auto starved = std::make_unique<FilterPack>();
    starvedStore.attachTo(*starved);
    starved->attach(&engine);
    starved->sampleRate = 44100.0f;
    starved->setSampleRate();
    EXPECT_TRUE(starved->setType(0, 10, false));
    EXPECT_EQ(starved->filters[0].type.load(), 11);
    EXPECT_EQ(starved->effectiveType(0), 12);
    EXPECT_EQ(starved->filters[0].setup.kind, 12) << "no kernel ever sees a comb without lines";
    EXPECT_TRUE(starved->setType(0, 0, false));
    EXPECT_EQ(starved->filters[0].setup.kind, 0) << "the other kinds need no line";
    // Clearing, moving and a rate refresh must all cope with absent lines; reaching the end is the
    // check.
    starved->resetLane(5);
    starved->copyVoice(1, 5);
    starved->reset();
    starved->refreshRate();

    // This pack has no lane store at all, so these calls must return without any lane to work on.
    FilterPack unattached;
    unattached.attach(&engine);
    unattached.setType(1, 10, false);
    EXPECT_EQ(unattached.filters[1].setup.kind, 12) << "nor without a lane store";
    unattached.resetLane(5);
    unattached.copyVoice(1, 5);
    unattached.reset();
}

} // namespace
} // namespace OV::HALVION
