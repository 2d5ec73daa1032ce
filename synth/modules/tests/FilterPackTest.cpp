// Filter pack: the menu-to-type map, per-type lane values, coefficients of every type at two rates,
// comb delay lines, type and off switches, voice moves, the record and a delay line that cannot be
// allocated.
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

Range rangeOf(const SaturnData& slot) {
    return {slot.offset, slot.scale, slot.lower, slot.upper};
}

constexpr double twoPi = 6.283185307179586;

TEST(FilterPackMaps, MenuIndexesSelectTypes) {
    struct Case {
        int32_t menu, type;
        const char* name;
    };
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

TEST(FilterPackMaps, EachTypeOwnsItsLaneValues) {
    auto values = [](std::initializer_list<int> ks) {
        uint32_t m = 0;
        for (int k : ks)
            m |= 1u << k;
        return m;
    };
    struct Case {
        int32_t type;
        uint32_t mask;
    };
    const uint32_t ladder = values({0, 1, 2, 3, 4, 5, 11, 12});
    const Case cases[] = {
        {0, ladder},
        {1, ladder},
        {2, ladder},
        {3, ladder},
        {4, ladder},
        {5, ladder},
        {6, values({3, 4, 5, 6, 7, 8, 11, 12})},
        {7, values({3, 4, 5, 6, 7, 8, 11, 12})},
        {8, values({0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12})},
        {9, values({4, 5, 6, 7, 8, 11, 12})},
        {10, values({2, 3, 4, 5, 6, 11, 12})},
        {11, values({3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
        {12, values({11, 12})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterPack::laneValueMask(c.type), c.mask) << c.type;
}

class Filters : public TEST::VoiceModuleTest {
protected:
    Filters() {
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
    FilterPack::LaneGroup& group(int32_t i, int32_t lane) { return f(i).lanes[lane / 4]; }
    float value(int32_t i, int32_t lane, int32_t k) { return group(i, lane).m[k].lane(lane % 4); }
    void setValue(int32_t i, int32_t lane, int32_t k, float x) { setLane(group(i, lane).m[k], lane % 4, x); }
    void fillValues(int32_t i, float base) {
        for (int32_t lane = 0; lane < 64; ++lane)
            for (int32_t k = 0; k < FilterPack::memoryCount; ++k)
                setValue(i, lane, k, base + static_cast<float>(lane) + static_cast<float>(k) / 16.0f);
    }

    std::unique_ptr<FilterPack> pack = std::make_unique<FilterPack>();
};

TEST_F(Filters, InitBindsTheSlotsAndTheKeyTracking) {
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(f(i).cutoff.parameterId, 33 + 3 * i);
        EXPECT_EQ(f(i).bandwidth.parameterId, 34 + 3 * i);
        EXPECT_EQ(f(i).resonance.parameterId, 35 + 3 * i);
        EXPECT_EQ(f(i).cutoff.slotCount, 3u);
        EXPECT_EQ(f(i).resonance.slotCount, 2u);
        EXPECT_EQ(rangeOf(f(i).cutoff), (Range{-3, 10, 0, 142.0f / 12.0f}));
        EXPECT_EQ(rangeOf(f(i).bandwidth), (Range{0, 127.0f / 12.0f, 0, 127.0f / 12.0f}));
        EXPECT_EQ(rangeOf(f(i).resonance), (Range{0, 1, 0, 1}));
        EXPECT_EQ(f(i).cutoff.offsetInput, engine.sourceOutput(30 + i));
        EXPECT_EQ(f(i).bandwidth.offsetInput, engine.sourceOutput(32 + i));
        EXPECT_EQ(trackingSource(30 + i).targetScale, 10.0f);
        EXPECT_FLOAT_EQ(trackingSource(30 + i).inverseScale.lane(3), 0.1f);
        EXPECT_FLOAT_EQ(trackingSource(32 + i).targetScale, 127.0f / 12.0f);
        EXPECT_EQ(f(i).menuType, 11);
        EXPECT_EQ(f(i).coefficients.type, 12);
        EXPECT_EQ(group(i, 17).cutoff.lane(1), 5.0f);
        EXPECT_EQ(group(i, 17).m[3].lane(1), 0.0f);
    }
    FilterPack fresh;
    fresh.attach(&engine);
    EXPECT_EQ(fresh.changed.load(), FilterPack::typeChanged(0) | FilterPack::typeChanged(1));
}

TEST_F(Filters, CoefficientsOfEveryTypeAtTwoRates) {
    for (float r : {44100.0f, 96000.0f}) {
        rate(r);
        for (int32_t menu = 0; menu < FilterPack::menuEntries; ++menu) {
            // Lowpass 4 first, so that what a type leaves alone is known.
            pack->setType(0, menu == 0 ? 1 : 0, false);
            const Float4 beforeInput = f(0).coefficients.input;
            const Float4 beforeMix = f(0).coefficients.stageMix;
            ASSERT_TRUE(pack->setType(0, menu, false)) << menu;
            const int32_t type = FilterPack::typeForMenuIndex(menu);
            const FilterPack::Coefficients& c = f(0).coefficients;
            const auto near = [&](float got, double want, const char* what) {
                EXPECT_NEAR(got, want, 1e-6 + 1e-5 * std::abs(want))
                    << what << " type " << type << " at " << r;
            };
            EXPECT_EQ(c.type, type);
            EXPECT_EQ(c.rate, r);
            near(c.dcBlock.lane(2), twoPi * 6.5 / r, "dc");
            if (type <= 5) {
                const float(&w)[5] = FilterPack::ladderWeights(type);
                near(c.input.lane(0), w[0], "mix");
                near(c.input.lane(1), twoPi * 3 / r, "3 Hz");
                near(c.input.lane(2), twoPi * 466 / r, "466 Hz");
                near(c.input.lane(3), 0, "zero");
                for (int32_t s = 0; s < 4; ++s)
                    near(c.stageMix.lane(s), w[s + 1], "stage");
                EXPECT_FLOAT_EQ(c.damping, 0.998f);
            } else if (type == 8) {
                double t[3];
                const double hz[3] = {2125, 314, 60};
                for (int k = 0; k < 3; ++k) {
                    const double x = twoPi * hz[k] / r;
                    t[k] = x + x * x * x / 3 + 2 * std::pow(x, 5) / 15;
                }
                const double want[8] = {t[0] - 1,       1 / (t[0] + 1),  t[0] * -0.0232457, t[1] - 1,
                                        1 / (t[1] + 1), t[1] * 0.124678, t[2] - 1,          1 / (t[2] + 1)};
                for (int k = 0; k < 4; ++k) {
                    near(c.input.lane(k), want[k], "acid");
                    near(c.stageMix.lane(k), want[4 + k], "acid");
                }
                EXPECT_EQ(c.damping, 1.0f);
            } else if (type == 11) {
                for (int k = 0; k < 4; ++k)
                    near(c.input.lane(k), twoPi * 10 / r, "comb");
                EXPECT_EQ(c.damping, 1.0f);
            } else {
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(c.input.lane(k), beforeInput.lane(k)) << type;
                    EXPECT_EQ(c.stageMix.lane(k), beforeMix.lane(k)) << type;
                }
                EXPECT_EQ(c.damping, 1.0f);
            }
            EXPECT_EQ(engine.filterDamping[0], c.damping);
        }
    }
}

TEST_F(Filters, TheAcidSeriesMatchesTheTangentItStandsFor) {
    Float4 a, b;
    FilterPack::acidCoefficients(44100.0f, a, b);
    EXPECT_NEAR(a.lane(0) + 1.0f, std::tan(twoPi * 2125 / 44100), 2e-3);
    EXPECT_NEAR(b.lane(2) + 1.0f, std::tan(twoPi * 60 / 44100), 1e-7);
}

TEST_F(Filters, RefreshRateUsesTheFilterRate) {
    SampleRateConstants oversampled;
    oversampled.setRate(88200);
    engine.activeRate = &oversampled;
    engine.filterRate = 88200.0f;
    pack->setType(1, 10, false); // Comb
    pack->refreshRate();
    EXPECT_EQ(f(1).coefficients.rate, 88200.0f);
    EXPECT_NEAR(f(1).coefficients.input.lane(0), twoPi * 10 / 88200, 1e-8);
    EXPECT_NEAR(f(0).coefficients.dcBlock.lane(0), twoPi * 6.5 / 88200, 1e-8);
    EXPECT_EQ(f(1).delayLength, 5520) << "the delay lines keep the module rate";
}

TEST_F(Filters, DelayLinesPerRate) {
    struct Case {
        float rate;
        int32_t length, stride;
        float maxDelay;
    };
    for (const Case& c : {Case{44100.0f, 5520, 5528, 5512.5f}, Case{48000.0f, 6008, 6016, 6000.0f},
                          Case{22050.0f, 2764, 2772, 2756.25f}}) {
        rate(c.rate);
        for (int32_t i = 0; i < 2; ++i) {
            const FilterPack::Filter& x = f(i);
            EXPECT_EQ(x.delayLength, c.length) << c.rate;
            EXPECT_EQ(x.delayStride, c.stride) << c.rate;
            EXPECT_EQ(x.delayLengthLanes.lane(3), c.length);
            EXPECT_EQ(x.delayReadLimit.lane(0), c.length - 4);
            EXPECT_EQ(x.delayMinimum.lane(2), 4);
            EXPECT_EQ(x.maxDelay.lane(1), c.maxDelay);
            EXPECT_EQ(x.delayBufferFloats, static_cast<size_t>(64 * c.stride + 8));
            const float* start = x.delayBuffer.get();
            const float* first = x.lanes[0].comb[0];
            EXPECT_EQ(reinterpret_cast<uintptr_t>(first - 4) % 16, 0u);
            EXPECT_LE(first - start, 7);
            for (int32_t lane = 0; lane < 64; ++lane) {
                const float* region = x.lanes[lane / 4].comb[lane % 4];
                EXPECT_EQ(region - first, static_cast<ptrdiff_t>(lane) * c.stride);
                EXPECT_LE(region + c.stride, start + x.delayBufferFloats);
            }
        }
    }
    // 44100 / 8 + 0.5 rounds to 5513 = c; 5513 + 3 bounds the delay.
    rate(44100.0f);
    EXPECT_EQ(f(0).delayMaximum.lane(0), 5516.0f);
}

TEST_F(Filters, RatesThatAreNoRatesGiveTheSmallestLines) {
    for (float r : {std::nanf(""), -44100.0f, 0.0f}) {
        rate(r);
        EXPECT_EQ(f(0).delayLength, 8) << r;
        EXPECT_EQ(f(0).coefficients.rate, 1.0f) << r;
        EXPECT_EQ(f(0).silent, 0);
    }
    rate(std::numeric_limits<float>::infinity());
    EXPECT_EQ(f(1).delayLength, (125001 + 7) & ~3) << "sized for the ceiling rate";
}

TEST_F(Filters, TheLaneCountSizesTheDelayLines) {
    pack->setLaneCount(13);
    EXPECT_EQ(pack->lanes, 16);
    EXPECT_EQ(f(0).delayBufferFloats, static_cast<size_t>(16 * 5528 + 8));
    EXPECT_NE(f(0).lanes[3].comb[3], nullptr);
    EXPECT_EQ(f(0).lanes[4].comb[0], nullptr);
    pack->setLaneCount(100);
    EXPECT_EQ(pack->lanes, 64);
    EXPECT_NE(f(1).lanes[15].comb[3], nullptr);
}

TEST_F(Filters, TypeSwitchesSetTheBandwidthRange) {
    struct Case {
        int32_t menu, type;
        Range bandwidth;
    };
    const Range plain{0, 127.0f / 12.0f, 0, 127.0f / 12.0f};
    for (const Case& c : {Case{12, 8, plain}, Case{8, 9, {0, 8.6f, 0, 8.6f}},
                          Case{10, 11, {0, 127.0f / 12.0f, 0, 142.0f / 12.0f}}, Case{6, 6, plain}}) {
        EXPECT_TRUE(pack->setType(1, c.menu, true));
        EXPECT_EQ(f(1).type, c.type);
        EXPECT_EQ(f(1).menuType, c.menu);
        EXPECT_EQ(pack->changed.load(), FilterPack::typeChanged(1));
        EXPECT_TRUE(pack->controlUpdate());
        EXPECT_EQ(f(1).coefficients.type, c.type);
        EXPECT_EQ(rangeOf(f(1).bandwidth), c.bandwidth) << c.menu;
        EXPECT_EQ(trackingSource(33).targetScale, c.bandwidth.scale);
    }
    EXPECT_EQ(instrument.refreshBits(), refreshSettings);
}

TEST_F(Filters, UnknownOrUnchangedMenuIndexesAreIgnored) {
    pack->setType(0, 3, false);
    EXPECT_FALSE(pack->setType(0, 13, true));
    EXPECT_FALSE(pack->setType(0, -1, true));
    EXPECT_FALSE(pack->setType(0, 3, true));
    EXPECT_FALSE(pack->setType(2, 0, true));
    EXPECT_EQ(f(0).type, 3);
    EXPECT_EQ(pack->changed.load(), 0u);
}

TEST_F(Filters, SwitchingAFilterOffLetsTheKernelsSeeNone) {
    pack->setType(0, 2, false);
    pack->setOff(0, true);
    pack->controlUpdate();
    EXPECT_EQ(f(0).coefficients.type, 12);
    EXPECT_EQ(pack->effectiveType(0), 12);
    EXPECT_EQ(f(0).menuType, 2);
    EXPECT_EQ(engine.filterDamping[0], 1.0f);
    pack->setOff(0, false);
    pack->controlUpdate();
    EXPECT_EQ(f(0).coefficients.type, 2);
    EXPECT_EQ(engine.filterDamping[0], 0.998f);
}

TEST_F(Filters, AppliedTypesClearTheirLaneValues) {
    fillValues(0, 1.0f);
    pack->setType(0, 9, false); // Daft: m2-m6, m11, m12
    for (int32_t k = 0; k < FilterPack::memoryCount; ++k) {
        const bool owned = (FilterPack::laneValueMask(10) >> k) & 1;
        EXPECT_EQ(value(0, 37, k) == 0.0f, owned) << k;
    }
}

TEST_F(Filters, ResetsClearOnlyTheTypesValues) {
    pack->setType(0, 10, false); // Comb
    engine.voiceCount = 8;
    fillValues(0, 1.0f);
    fillValues(1, 1.0f);
    float* region = group(0, 6).comb[2];
    region[0] = 0.5f;
    region[5519] = 0.25f;
    pack->resetLane(6);
    for (int32_t k = 0; k < FilterPack::memoryCount; ++k) {
        EXPECT_EQ(value(0, 6, k) == 0.0f, k >= 3) << k;
        EXPECT_EQ(value(1, 6, k) == 0.0f, k >= 11) << k; // filter 2 plays none
        EXPECT_NE(value(0, 7, k), 0.0f) << "the neighbour lane";
    }
    EXPECT_EQ(region[0], 0.0f);
    EXPECT_EQ(region[5519], 0.0f);
    group(0, 1).comb[1][10] = 1.0f;
    pack->reset();
    EXPECT_EQ(value(0, 40, 4), 0.0f);
    EXPECT_EQ(value(0, 40, 2), 41.125f);
    EXPECT_EQ(group(0, 1).comb[1][10], 0.0f) << "lanes in use lose their echoes";
}

TEST_F(Filters, MovingAVoiceOnACombCopiesValuesAndExchangesLines) {
    pack->setType(0, 10, false);
    fillValues(0, 100.0f);
    float* line9 = group(0, 9).comb[1];
    float* line3 = group(0, 3).comb[3];
    pack->copyVoice(3, 9);
    for (int32_t k = 0; k < FilterPack::memoryCount; ++k)
        EXPECT_EQ(value(0, 3, k), k >= 3 ? 109.0f + k / 16.0f : 103.0f + k / 16.0f) << k;
    EXPECT_EQ(group(0, 3).comb[3], line9);
    EXPECT_EQ(group(0, 9).comb[1], line3);
    EXPECT_EQ(value(0, 9, 4), 109.25f) << "the moved-from lane keeps its values";

    pack->setOff(0, true);
    pack->controlUpdate();
    fillValues(0, 100.0f);
    pack->copyVoice(3, 9);
    for (int32_t k = 0; k < FilterPack::memoryCount; ++k)
        EXPECT_EQ(value(0, 3, k), k >= 11 ? 109.0f + k / 16.0f : 103.0f + k / 16.0f) << k;
    EXPECT_EQ(group(0, 3).comb[3], line3) << "the lines are exchanged whatever the type";
    EXPECT_EQ(group(0, 9).comb[1], line9);
}

// Record ----------------------------------------------------------------------------------------------

class FilterRecord : public Filters {
protected:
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

TEST_F(FilterRecord, Layout) {
    configure(*pack);
    TEST::WrittenStream expected;
    expected.stream.writeUInt32(1);
    for (int32_t i = 0; i < 2; ++i) {
        expected.stream.writeInt32(f(i).menuType);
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
    ASSERT_TRUE(other.readState(in.stream, originAudio));
    EXPECT_EQ(other.filters[0].coefficients.type, 8);
    EXPECT_EQ(other.filters[1].coefficients.type, 9);
    EXPECT_EQ(rangeOf(other.filters[1].bandwidth), (Range{0, 8.6f, 0, 8.6f}));
    EXPECT_EQ(other.changed.load(), 0u);
    EXPECT_EQ(written(other), bytes);
}

TEST_F(FilterRecord, LoadsFromAnotherThreadApplyOnlyTheNewest) {
    configure(*pack);
    const std::vector<uint8_t> newest = written(*pack);
    FilterPack other;
    other.attach(&engine);
    other.controlUpdate();
    other.filters[1].cutoff.setSlotSource(2, 1);
    const std::vector<uint8_t> older = written(other);
    other.filters[1].cutoff.setSlotSource(2, -1);
    TEST::ReadStream first(older), second(newest);
    ASSERT_TRUE(other.readState(first.stream, originUserInterface));
    ASSERT_TRUE(other.readState(second.stream, originUserInterface));
    EXPECT_EQ(other.filters[0].cutoff.slotSource[0], -1) << "nothing applied yet";
    EXPECT_EQ(written(other), newest) << "the pending settings are what a write stores";
    EXPECT_EQ(other.changed.load(), FilterPack::typeChanged(0) | FilterPack::typeChanged(1));
    EXPECT_TRUE(other.controlUpdate());
    EXPECT_EQ(other.filters[0].cutoff.slotSource[0], 3);
    EXPECT_EQ(other.filters[1].cutoff.slotSource[2], -1);
    EXPECT_EQ(other.filters[1].coefficients.type, 9);
    EXPECT_EQ(written(other), newest);
    EXPECT_EQ(timers.tick(), static_cast<int>(timers.timers.size()));
}

TEST_F(FilterRecord, ACutOffRecordFails) {
    configure(*pack);
    std::vector<uint8_t> bytes = written(*pack);
    FilterPack other;
    other.attach(&engine);
    for (size_t keep : {size_t{2}, size_t{9}, bytes.size() - 1}) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(keep));
        TEST::ReadStream audio(cut), producer(cut);
        EXPECT_FALSE(other.readState(audio.stream, originAudio)) << keep;
        EXPECT_FALSE(other.readState(producer.stream, originUserInterface)) << keep;
    }
}

// A delay line that cannot be had -------------------------------------------------------------------------

class StarvedFilterPack : public FilterPack {
protected:
    float* allocateDelayBuffer(size_t) override { return nullptr; }
};

TEST_F(Filters, WithoutDelayLinesTheFilterIsSilentAndSafe) {
    auto starved = std::make_unique<StarvedFilterPack>();
    starved->attach(&engine);
    starved->sampleRate = 44100.0f;
    starved->setSampleRate();
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(starved->filters[i].silent, 1);
        EXPECT_EQ(starved->filters[i].delayBuffer.get(), nullptr);
        EXPECT_EQ(starved->filters[i].lanes[7].comb[2], nullptr);
    }
    EXPECT_TRUE(starved->setType(0, 10, false));
    EXPECT_EQ(starved->filters[0].type, 11);
    EXPECT_EQ(starved->effectiveType(0), 12);
    EXPECT_EQ(starved->filters[0].coefficients.type, 12) << "no kernel ever sees a comb without lines";
    starved->resetLane(5);
    starved->copyVoice(1, 5);
    starved->reset();
    starved->refreshRate();
    EXPECT_EQ(starved->filters[0].coefficients.type, 12);
}

} // namespace
} // namespace OV::HALVION
