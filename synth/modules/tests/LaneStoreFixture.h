// The engine's lane store as the voice modules see it in their tests: a stage's lanes of 16 lane
// groups, kept group by group as the voice chain keeps them (with something else between two groups'
// records, so that a view that got the stride wrong shows); for the filter pack and the inserts two
// stages whose lanes each have a delay line of `seconds` at `rate`, or none.
#pragma once

#include "synth/modules/FilterPack_DSP.h"
#include "synth/modules/ModulationOscillator_DSP.h"
#include "synth/modules/SingleInsert_DSP.h"
#include "synth/modules/WavetableOSC_DSP.h"

#include <gtest/gtest.h>

namespace OV::HALVION::TEST {

template <class Lanes, LaneDelayGroup Lanes::*line> struct LaneStore {
    struct Group {
        Lanes stages[2];
        OV::DSP::Float4 other;
    };

    LaneStore(float rate, float seconds, bool withLines) {
        size = DelayLineSize::forSeconds(rate, seconds);
        if (withLines) {
            EXPECT_TRUE(buffer.allocate(static_cast<size_t>(2 * 64) * static_cast<size_t>(size.footprint())));
        }
        for (int32_t g = 0; g < 16; ++g)
            for (int32_t i = 0; i < 2; ++i)
                for (int32_t k = 0; k < 4; ++k) {
                    const size_t index = static_cast<size_t>((g * 2 + i) * 4 + k);
                    float* start = buffer.empty()
                                       ? nullptr
                                       : buffer.data() + index * static_cast<size_t>(size.footprint());
                    (groups[g].stages[i].*line).setLane(k, size, start, 4.0f);
                }
    }
    LaneView<Lanes> view(int32_t stage) {
        return LaneView<Lanes>(&groups[0].stages[stage], sizeof(Group), 16);
    }
    Lanes& lanes(int32_t stage, int32_t voice) { return groups[voice / 4].stages[stage]; }

    Group groups[16];
    DelayBuffer buffer;
    DelayLineSize size;
};

// Both filters' lanes with comb lines of an eighth of a second.
struct FilterLaneStore : LaneStore<FilterLanes, &FilterLanes::comb> {
    explicit FilterLaneStore(float rate = 44100.0f, bool withLines = true)
        : LaneStore(rate, 0.125f, withLines) {}
    void attachTo(FilterPack& pack) {
        for (int32_t i = 0; i < FilterPack::filterCount; ++i)
            pack.attachLanes(i, view(i));
    }
};

// Two inserts' lanes with delay lines of a tenth of a second.
struct InsertLaneStore : LaneStore<InsertLanes, &InsertLanes::line> {
    explicit InsertLaneStore(float rate = 44100.0f, bool withLines = true)
        : LaneStore(rate, 0.1f, withLines) {}
};

// The three oscillators' and the modulation oscillator's lanes.
struct OscillatorLaneStore {
    struct Group {
        OscillatorLanes oscillators[3];
        OV::DSP::Float4 other;
        ModulationOscillatorLanes modulation;
    };

    void attachTo(WavetableOSC& oscillators) {
        for (int32_t i = 0; i < WavetableOSC::oscillatorCount; ++i)
            oscillators.attachLanes(i,
                                    LaneView<OscillatorLanes>(&groups[0].oscillators[i], sizeof(Group), 16));
    }
    void attachTo(ModulationOscillator& modulation) {
        modulation.attachLanes(LaneView<ModulationOscillatorLanes>(&groups[0].modulation, sizeof(Group), 16));
    }
    OscillatorLanes& lanes(int32_t oscillator, int32_t voice) {
        return groups[voice / 4].oscillators[oscillator];
    }
    ModulationOscillatorLanes& modulation(int32_t voice) { return groups[voice / 4].modulation; }

    Group groups[16];
};

} // namespace OV::HALVION::TEST
