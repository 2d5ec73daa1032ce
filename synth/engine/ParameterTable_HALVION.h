// The engine's number spaces for the sound parameters: the scalars of the global control vector,
// the lanes of the gain smoother, and the table of which parameter id sets which of them. The
// parameter setters, the control tick that hands the vector to the Saturn slots and the voice
// start all name slots and lanes through these, so the table is the one place that assigns them.
#pragma once

#include <array>
#include <cstdint>

namespace OV::HALVION {

// Scalar s of the global control vector (entry s / 4, lane s mod 4).
namespace GlobalSlot {
constexpr int32_t none = -1;
constexpr int32_t oscillatorAmp = 0; // oscillators 1-3: 0-2
constexpr int32_t noiseAmp = 3;
constexpr int32_t feedbackAmp = 4;
constexpr int32_t noiseColor = 5;
constexpr int32_t serialParallel = 6;
constexpr int32_t filterCrossfade = 7;
constexpr int32_t modOscRingMod = 8;
constexpr int32_t modOscPhase = 9;
constexpr int32_t modOscPosition = 10;
constexpr int32_t modOscFilterFm = 11;
constexpr int32_t insertFirst = 12;  // inserts 1 and 2: 12, 13
constexpr int32_t insertSecond = 14; // 14, 15
constexpr int32_t oscillatorPosition = 16; // 16-18
constexpr int32_t oscillatorSecond = 19;   // 19-21
constexpr int32_t filterCutoff = 22;       // filters 1 and 2: 22, 23
constexpr int32_t filterBandwidth = 24;    // 24, 25
constexpr int32_t filterResonance = 26;    // 26, 27
constexpr int32_t macro = 28;              // macros 1-8: 28-35
constexpr int32_t pan = 36;
constexpr int32_t channelPressure = 37;
constexpr int32_t pitchOffset = 38; // octaves: bend plus tune
constexpr int32_t count = 40;
} // namespace GlobalSlot

// Lane of the gain smoother.
namespace GainLane {
constexpr int32_t none = -1;
constexpr int32_t oscillatorRouting = 0; // oscillator n: 2n (filter 1 side) and 2n + 1
constexpr int32_t noiseRouting = 6;      // 6, 7
constexpr int32_t feedbackRouting = 8;   // 8, 9
constexpr int32_t filterOutput = 10;     // filters 1 and 2: 10, 11
constexpr int32_t masterVolume = 12;
constexpr int32_t count = 16;
} // namespace GainLane

// What a parameter id moves directly: its global control scalar and its first gain lane (a routing
// id moves that lane and the next), or none.
struct ParameterTarget {
    int32_t globalSlot = GlobalSlot::none;
    int32_t gainLane = GainLane::none;
};

inline constexpr int32_t parameterIdCount = 202;

constexpr std::array<ParameterTarget, parameterIdCount> makeParameterTargets() {
    std::array<ParameterTarget, parameterIdCount> t{};
    auto slot = [&t](int32_t id, int32_t s) { t[static_cast<size_t>(id)].globalSlot = s; };
    auto lane = [&t](int32_t id, int32_t l) { t[static_cast<size_t>(id)].gainLane = l; };
    for (int32_t m = 0; m < 8; ++m)
        slot(m, GlobalSlot::macro + m);
    // Oscillator n's ids 8 + 5n ...: pitch (a Saturn base), position, second, amplitude, routing.
    for (int32_t n = 0; n < 3; ++n) {
        slot(9 + 5 * n, GlobalSlot::oscillatorPosition + n);
        slot(10 + 5 * n, GlobalSlot::oscillatorSecond + n);
        slot(11 + 5 * n, GlobalSlot::oscillatorAmp + n);
        lane(12 + 5 * n, GainLane::oscillatorRouting + 2 * n);
    }
    slot(23, GlobalSlot::noiseColor);
    slot(24, GlobalSlot::noiseAmp);
    lane(25, GainLane::noiseRouting);
    slot(26, GlobalSlot::feedbackAmp);
    lane(27, GainLane::feedbackRouting);
    for (int32_t k = 0; k < 4; ++k)
        slot(29 + k, GlobalSlot::modOscRingMod + k);
    for (int32_t f = 0; f < 2; ++f) {
        slot(33 + 3 * f, GlobalSlot::filterCutoff + f);
        slot(34 + 3 * f, GlobalSlot::filterBandwidth + f);
        slot(35 + 3 * f, GlobalSlot::filterResonance + f);
    }
    slot(39, GlobalSlot::serialParallel);
    for (int32_t i = 0; i < 2; ++i) {
        slot(40 + 2 * i, GlobalSlot::insertFirst + i);
        slot(41 + 2 * i, GlobalSlot::insertSecond + i);
    }
    lane(52, GainLane::filterOutput);
    lane(53, GainLane::filterOutput + 1);
    slot(54, GlobalSlot::filterCrossfade);
    slot(56, GlobalSlot::pan);
    lane(57, GainLane::masterVolume);
    return t;
}

inline constexpr std::array<ParameterTarget, parameterIdCount> parameterTargets = makeParameterTargets();

constexpr int32_t globalSlotOf(int32_t id) {
    return id >= 0 && id < parameterIdCount ? parameterTargets[static_cast<size_t>(id)].globalSlot
                                            : GlobalSlot::none;
}
constexpr int32_t gainLaneOf(int32_t id) {
    return id >= 0 && id < parameterIdCount ? parameterTargets[static_cast<size_t>(id)].gainLane
                                            : GainLane::none;
}

static_assert(globalSlotOf(36) == GlobalSlot::filterCutoff + 1 && globalSlotOf(42) == GlobalSlot::insertFirst + 1);

} // namespace OV::HALVION
