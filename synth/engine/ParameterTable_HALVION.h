// The engine's number spaces for the sound parameters and the declared table of the ids 0-201: per
// id its setter, the scalar of the global control vector or the lane of the gain smoother it moves,
// the Saturn slot whose base value it is (with that slot's sub-slot count and the section-smoother
// output the slot feeds), and whether it changes a module's structure. The dispatch, the binding of
// the engine's Saturn slots, the smoother wiring, the control tick that hands the vector to the
// Saturn slots and the voice start all read it, so the table is the one place that assigns them.
#pragma once

#include <array>
#include <cstddef>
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
constexpr int32_t insertFirst = 12;        // inserts 1 and 2: 12, 13
constexpr int32_t insertSecond = 14;       // 14, 15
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

// The engine setter that takes an id.
enum class ParameterSetter : uint8_t {
    none,
    macroValue,
    oscillatorParameter,
    motionParameter,
    envelopeParameter,
    globalSlot,
    clampedGlobalSlot,
    noiseRouting,
    feedbackRouting,
    modOscPitch,
    masterEffect,
    filterGain,
    bypassGain,
    masterVolume,
    saturnBase,
    vibrato,
    masterEq,
    envelopeHoldReset,
    switchValue,
    choice,
    oscillatorTable,
    modOscillatorSource,
    filterType,
    insertType,
    insertPosition,
    maxVoices,
    voice,
    count
};

inline constexpr const char* parameterSetterNames[static_cast<size_t>(ParameterSetter::count)] = {
    nullptr,
    "setMacroValue",
    "setOscillatorParameter",
    "setMotionParameter",
    "setEnvelopeParameter",
    "setGlobalSlot",
    "setClampedGlobalSlot",
    "setNoiseRouting",
    "setFeedbackRouting",
    "setModOscPitchParameter",
    "setMasterEffectParameter",
    "setFilterGain",
    "setBypassGainParameter",
    "setMasterVolume",
    "setSaturnBase",
    "setVibratoParameter",
    "setMasterEqParameter",
    "setEnvelopeHoldResetParameter",
    "setSwitchParameter",
    "setChoiceParameter",
    "setOscillatorTableParameter",
    "setModOscillatorSource",
    "setFilterTypeParameter",
    "setInsertTypeParameter",
    "setInsertPositionParameter",
    "setMaxVoicesParameter",
    "setVoiceParameter",
};

// The Saturn slot whose base value an id is; `index` names the oscillator, filter, insert, master
// effect, motion slot or envelope, `slot` the slot within a master effect, the equalizer or an
// envelope.
enum class SaturnOwner : uint8_t {
    none,
    oscillatorPitch,
    oscillatorPosition,
    oscillatorIntensity,
    oscillatorAmp,
    noiseAmp,
    feedbackAmp,
    noiseColor,
    modOscPitch,
    modOscRingMod,
    modOscPhase,
    modOscPosition,
    modOscFilterFm,
    filterCutoff,
    filterBandwidth,
    filterResonance,
    serialParallel,
    insertFirst,
    insertSecond,
    masterEffect,
    filterCrossfade,
    pan,
    motionRate,
    motionAmp,
    motionCrossfade,
    motionLevel,
    envelope,
    glide,
    vibratoRate,
    vibratoDepth,
    unisonPitch,
    unisonPosition,
    unisonPan,
    masterEq,
};

// The section smoother a Saturn slot feeds.
enum class Section : uint8_t { none, amp, noiseXFades, oscillator, modulation, filter, insert, master };

struct ParameterRow {
    ParameterSetter setter = ParameterSetter::none;
    int8_t globalSlot = GlobalSlot::none;
    int8_t gainLane = GainLane::none; // a routing id moves this lane and the next
    SaturnOwner owner = SaturnOwner::none;
    int8_t index = 0;
    int8_t slot = 0;
    int8_t subSlots = 0;
    Section section = Section::none;
    int8_t sectionSlot = -1;
    // Changes a module's structure (resizes or prepares new data): from the audio thread it is handed
    // to the main thread.
    bool structural = false;

    constexpr const char* name() const { return parameterSetterNames[static_cast<size_t>(setter)]; }
};

inline constexpr int32_t parameterIdCount = 202;

constexpr std::array<ParameterRow, parameterIdCount> makeParameterTable() {
    std::array<ParameterRow, parameterIdCount> t{};
    auto row = [&t](int32_t id) -> ParameterRow& { return t[static_cast<size_t>(id)]; };
    auto setters = [&](int32_t first, int32_t last, ParameterSetter setter, bool structural = false) {
        for (int32_t id = first; id <= last; ++id) {
            row(id).setter = setter;
            row(id).structural = structural;
        }
    };
    auto slot = [&](int32_t id, int32_t s) { row(id).globalSlot = static_cast<int8_t>(s); };
    auto lane = [&](int32_t id, int32_t l) { row(id).gainLane = static_cast<int8_t>(l); };
    auto saturn = [&](int32_t id, SaturnOwner owner, int32_t index, int32_t subSlots,
                      Section section = Section::none, int32_t output = -1, int32_t within = 0) {
        ParameterRow& r = row(id);
        r.owner = owner;
        r.index = static_cast<int8_t>(index);
        r.slot = static_cast<int8_t>(within);
        r.subSlots = static_cast<int8_t>(subSlots);
        r.section = section;
        r.sectionSlot = static_cast<int8_t>(output);
    };
    using P = ParameterSetter;
    using O = SaturnOwner;

    // Macros 1-8.
    setters(0, 7, P::macroValue);
    for (int32_t m = 0; m < 8; ++m)
        slot(m, GlobalSlot::macro + m);
    // Oscillator n's ids 8 + 5n ...: pitch (a Saturn base), position, second, amplitude, routing. The
    // oscillator smoother holds all pitches first, then all positions, then all third parameters.
    setters(8, 22, P::oscillatorParameter);
    for (int32_t n = 0; n < 3; ++n) {
        saturn(8 + 5 * n, O::oscillatorPitch, n, 2, Section::oscillator, n);
        saturn(9 + 5 * n, O::oscillatorPosition, n, 3, Section::oscillator, 3 + n);
        saturn(10 + 5 * n, O::oscillatorIntensity, n, 3, Section::oscillator, 6 + n);
        saturn(11 + 5 * n, O::oscillatorAmp, n, 2, Section::amp, n);
        slot(9 + 5 * n, GlobalSlot::oscillatorPosition + n);
        slot(10 + 5 * n, GlobalSlot::oscillatorSecond + n);
        slot(11 + 5 * n, GlobalSlot::oscillatorAmp + n);
        lane(12 + 5 * n, GainLane::oscillatorRouting + 2 * n);
    }
    setters(23, 24, P::globalSlot);
    saturn(23, O::noiseColor, 0, 2, Section::noiseXFades, 0);
    saturn(24, O::noiseAmp, 0, 2, Section::amp, 3);
    slot(23, GlobalSlot::noiseColor);
    slot(24, GlobalSlot::noiseAmp);
    setters(25, 25, P::noiseRouting);
    lane(25, GainLane::noiseRouting);
    setters(26, 26, P::globalSlot);
    saturn(26, O::feedbackAmp, 0, 2, Section::amp, 4);
    slot(26, GlobalSlot::feedbackAmp);
    setters(27, 27, P::feedbackRouting);
    lane(27, GainLane::feedbackRouting);
    // The modulation oscillator: pitch, ring, phase, position, filter FM.
    setters(28, 28, P::modOscPitch);
    setters(29, 39, P::globalSlot);
    constexpr O modulation[5] = {O::modOscPitch, O::modOscRingMod, O::modOscPhase, O::modOscPosition,
                                 O::modOscFilterFm};
    for (int32_t k = 0; k < 5; ++k)
        saturn(28 + k, modulation[k], 0, 2, Section::modulation, k);
    for (int32_t k = 0; k < 4; ++k)
        slot(29 + k, GlobalSlot::modOscRingMod + k);
    // Filters: cutoffs, then bandwidths, then resonances in the filter smoother.
    for (int32_t f = 0; f < 2; ++f) {
        saturn(33 + 3 * f, O::filterCutoff, f, 3, Section::filter, f);
        saturn(34 + 3 * f, O::filterBandwidth, f, 3, Section::filter, 2 + f);
        saturn(35 + 3 * f, O::filterResonance, f, 2, Section::filter, 4 + f);
        slot(33 + 3 * f, GlobalSlot::filterCutoff + f);
        slot(34 + 3 * f, GlobalSlot::filterBandwidth + f);
        slot(35 + 3 * f, GlobalSlot::filterResonance + f);
    }
    saturn(39, O::serialParallel, 0, 2, Section::noiseXFades, 1);
    slot(39, GlobalSlot::serialParallel);
    // Inserts: both first parameters, then both second ones in the insert smoother.
    setters(40, 43, P::clampedGlobalSlot);
    for (int32_t i = 0; i < 2; ++i) {
        saturn(40 + 2 * i, O::insertFirst, i, 2, Section::insert, i);
        saturn(41 + 2 * i, O::insertSecond, i, 2, Section::insert, 2 + i);
        slot(40 + 2 * i, GlobalSlot::insertFirst + i);
        slot(41 + 2 * i, GlobalSlot::insertSecond + i);
    }
    // Master effect n's four slots.
    setters(44, 51, P::masterEffect);
    for (int32_t e = 0; e < 2; ++e)
        for (int32_t k = 0; k < 4; ++k)
            saturn(44 + 4 * e + k, O::masterEffect, e, 2, Section::none, -1, k);
    setters(52, 53, P::filterGain);
    lane(52, GainLane::filterOutput);
    lane(53, GainLane::filterOutput + 1);
    setters(54, 54, P::globalSlot);
    saturn(54, O::filterCrossfade, 0, 2, Section::noiseXFades, 2);
    slot(54, GlobalSlot::filterCrossfade);
    setters(55, 55, P::bypassGain);
    setters(56, 56, P::globalSlot);
    saturn(56, O::pan, 0, 2, Section::master, 1);
    slot(56, GlobalSlot::pan);
    setters(57, 57, P::masterVolume);
    lane(57, GainLane::masterVolume);
    // Motion slots: rate, amount, crossfade, level (one id per slot each), then their other settings.
    setters(58, 81, P::motionParameter);
    setters(137, 148, P::motionParameter);
    constexpr O motion[4] = {O::motionRate, O::motionAmp, O::motionCrossfade, O::motionLevel};
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t m = 0; m < 4; ++m)
            saturn(58 + 4 * k + m, motion[k], m, 1);
    // Envelopes: velocity, key tracking, then nine slots, four ids (one per envelope) each.
    setters(82, 125, P::envelopeParameter);
    for (int32_t k = 0; k < 9; ++k)
        for (int32_t e = 0; e < 4; ++e)
            saturn(90 + 4 * k + e, O::envelope, e, 1, Section::none, -1, k);
    setters(126, 126, P::saturnBase);
    saturn(126, O::glide, 0, 1);
    setters(127, 128, P::vibrato);
    saturn(127, O::vibratoRate, 0, 1);
    saturn(128, O::vibratoDepth, 0, 1);
    setters(129, 131, P::saturnBase);
    saturn(129, O::unisonPitch, 0, 1);
    saturn(130, O::unisonPosition, 0, 1);
    saturn(131, O::unisonPan, 0, 1);
    setters(132, 135, P::masterEq);
    for (int32_t k = 0; k < 4; ++k)
        saturn(132 + k, O::masterEq, 0, 2, Section::none, -1, k);
    setters(136, 136, P::envelopeHoldReset);
    setters(149, 149, P::switchValue);
    setters(150, 150, P::masterEq);
    setters(151, 151, P::switchValue);
    setters(152, 153, P::choice);
    setters(154, 154, P::switchValue);
    setters(155, 155, P::masterEffect, true);
    setters(156, 156, P::switchValue);
    setters(157, 157, P::masterEffect, true);
    for (int32_t n = 0; n < 3; ++n) {
        setters(158 + 3 * n, 158 + 3 * n, P::switchValue);
        setters(159 + 3 * n, 160 + 3 * n, P::oscillatorTable, true);
    }
    setters(167, 167, P::switchValue);
    setters(168, 171, P::modOscillatorSource);
    setters(172, 172, P::switchValue);
    setters(173, 173, P::choice);
    setters(174, 174, P::switchValue);
    setters(175, 175, P::choice);
    setters(176, 176, P::switchValue);
    setters(177, 177, P::filterType, true);
    setters(178, 178, P::switchValue);
    setters(179, 179, P::filterType, true);
    setters(180, 180, P::switchValue);
    setters(181, 181, P::insertType, true);
    setters(182, 182, P::insertPosition);
    setters(183, 183, P::switchValue);
    setters(184, 184, P::insertType, true);
    setters(185, 185, P::insertPosition);
    setters(186, 186, P::maxVoices, true);
    setters(187, 192, P::voice);
    setters(193, 193, P::vibrato);
    setters(194, 201, P::masterEffect);
    return t;
}

inline constexpr std::array<ParameterRow, parameterIdCount> parameterTable = makeParameterTable();

inline constexpr ParameterRow noParameterRow{};

// The row of an id; an id outside 0-201 has the empty row (no setter, no slot, no lane).
constexpr const ParameterRow& parameterRow(int32_t id) {
    return id >= 0 && id < parameterIdCount ? parameterTable[static_cast<size_t>(id)] : noParameterRow;
}

constexpr int32_t globalSlotOf(int32_t id) {
    return parameterRow(id).globalSlot;
}
constexpr int32_t gainLaneOf(int32_t id) {
    return parameterRow(id).gainLane;
}
// The id whose base value Saturn slot (owner, index, slot) is, -1 for none.
constexpr int32_t saturnIdOf(SaturnOwner owner, int32_t index = 0, int32_t slot = 0) {
    for (int32_t id = 0; id < parameterIdCount; ++id) {
        const ParameterRow& r = parameterTable[static_cast<size_t>(id)];
        if (r.owner == owner && r.index == index && r.slot == slot) return id;
    }
    return -1;
}

static_assert(globalSlotOf(36) == GlobalSlot::filterCutoff + 1 &&
              globalSlotOf(42) == GlobalSlot::insertFirst + 1);
static_assert(saturnIdOf(SaturnOwner::insertSecond, 1) == 43 &&
              saturnIdOf(SaturnOwner::envelope, 3, 8) == 125);

} // namespace OV::HALVION
