// Which parameters each section of the sound covers for the whole-sound actions (initialise, copy and
// paste, randomise): oscillators, filters, inserts, master effects; and the parameters of one oscillator
// and of one envelope by kind. A layout lists the section's values
// in the order a paste writes them, which of them are base values of Saturn slots, the parameters whose
// Saturn slots the section's amounts and sources live in, and the type parameters a type draw moves.
#pragma once

#include "synth/params/ParameterTable_HALVION.h"

#include <array>
#include <cstdint>
#include <span>

namespace OV::HALVION {

enum SoundSection : int32_t {
    oscillatorSection,
    filterSection,
    insertSection,
    masterEffectSection,
    soundSectionCount
};

struct SectionLayout {
    std::span<const ParameterId> values;
    std::span<const ParameterId> baseValues;
    std::span<const ParameterId> slotParameters;
    std::span<const ParameterId> typeParameters;
};

namespace SectionLayouts {
using P = ParameterId;

// Per oscillator pitch, position, intensity, amplitude and routing; the modulation oscillator's pitch
// and four amounts; noise colour and amplitude, feedback amplitude; noise and feedback routing.
inline constexpr P oscillatorValues[] = {P::osc1Pitch,
                                         P::osc1Position,
                                         P::osc1Param2,
                                         P::osc1Amp,
                                         P::osc1FilterRouting,
                                         P::osc2Pitch,
                                         P::osc2Position,
                                         P::osc2Param2,
                                         P::osc2Amp,
                                         P::osc2FilterRouting,
                                         P::osc3Pitch,
                                         P::osc3Position,
                                         P::osc3Param2,
                                         P::osc3Amp,
                                         P::osc3FilterRouting,
                                         P::modOscPitch,
                                         P::modOscRingMod,
                                         P::modOscPhase,
                                         P::modOscPosition,
                                         P::modOscFilterFm,
                                         P::noiseColor,
                                         P::noiseAmp,
                                         P::feedbackAmp,
                                         P::noiseFilterRouting,
                                         P::feedbackFilterRouting};
inline constexpr P oscillatorSlots[] = {
    P::osc1Pitch,      P::osc1Position,   P::osc1Param2,  P::osc1Amp,       P::osc2Pitch,
    P::osc2Position,   P::osc2Param2,     P::osc2Amp,     P::osc3Pitch,     P::osc3Position,
    P::osc3Param2,     P::osc3Amp,        P::modOscPitch, P::modOscRingMod, P::modOscPhase,
    P::modOscPosition, P::modOscFilterFm, P::noiseColor,  P::noiseAmp,      P::feedbackAmp};
inline constexpr P oscillatorTypes[] = {P::osc1Wavetable, P::osc2Wavetable, P::osc3Wavetable, P::osc1Mode,
                                        P::osc2Mode,      P::osc3Mode,      P::noiseType};

// Both filters' cut-off, bandwidth and resonance with their output gains; serial/parallel and the
// crossfade.
inline constexpr P filterValues[] = {
    P::filter1Cutoff,    P::filter1Bandwidth, P::filter1Resonance, P::filter1OutGain, P::filter2Cutoff,
    P::filter2Bandwidth, P::filter2Resonance, P::filter2OutGain,   P::serialParallel, P::filterCrossfade};
inline constexpr P filterBaseValues[] = {P::filter1Cutoff, P::filter1Bandwidth, P::filter1Resonance,
                                         P::filter2Cutoff, P::filter2Bandwidth, P::filter2Resonance};
inline constexpr P filterSlots[] = {P::filter1Cutoff,  P::filter1Bandwidth, P::filter1Resonance,
                                    P::filter2Cutoff,  P::filter2Bandwidth, P::filter2Resonance,
                                    P::serialParallel, P::filterCrossfade};
inline constexpr P filterTypes[] = {P::filter1Type, P::filter2Type};

inline constexpr P insertValues[] = {P::insert1DryWet, P::insert2DryWet, P::insert1Param2, P::insert2Param2};
inline constexpr P insertSlots[] = {P::insert1DryWet, P::insert1Param2, P::insert2DryWet, P::insert2Param2};
inline constexpr P insertTypes[] = {P::insert1Type, P::insert2Type};

inline constexpr P masterEffectValues[] = {P::masterFx1DryWet, P::masterFx2DryWet, P::masterFx1Param2,
                                           P::masterFx1Param3, P::masterFx1Param4, P::masterFx2Param2,
                                           P::masterFx2Param3, P::masterFx2Param4};
inline constexpr P masterEffectSlots[] = {P::masterFx1DryWet, P::masterFx1Param2, P::masterFx1Param3,
                                          P::masterFx1Param4, P::masterFx2DryWet, P::masterFx2Param2,
                                          P::masterFx2Param3, P::masterFx2Param4};
inline constexpr P masterEffectTypes[] = {P::masterFx1Type, P::masterFx2Type};

inline constexpr std::array<SectionLayout, soundSectionCount> all = {{
    {oscillatorValues, oscillatorSlots, oscillatorSlots, oscillatorTypes},
    {filterValues, filterBaseValues, filterSlots, filterTypes},
    {insertValues, insertSlots, insertSlots, insertTypes},
    {masterEffectValues, masterEffectSlots, masterEffectSlots, masterEffectTypes},
}};

// Base values and slot parameters must be Saturn slots of the table and values of the section, each
// value once, and types no Saturn slots: a layout that names another id would copy a slot that is not
// there or paste a value twice.
constexpr bool contains(std::span<const ParameterId> ids, ParameterId id) {
    for (ParameterId each : ids)
        if (each == id) return true;
    return false;
}
constexpr bool consistent(const SectionLayout& l) {
    for (ParameterId id : l.baseValues)
        if (!contains(l.values, id) || parameterRow(id).owner == SaturnOwner::none) return false;
    for (ParameterId id : l.slotParameters)
        if (!contains(l.values, id) || parameterRow(id).owner == SaturnOwner::none) return false;
    for (size_t i = 0; i < l.values.size(); ++i)
        if (contains(l.values.subspan(i + 1), l.values[i])) return false;
    for (ParameterId id : l.typeParameters)
        if (parameterRow(id).owner != SaturnOwner::none) return false;
    return true;
}
static_assert(consistent(all[oscillatorSection]) && consistent(all[filterSection]) &&
              consistent(all[insertSection]) && consistent(all[masterEffectSection]));
} // namespace SectionLayouts

constexpr const SectionLayout& sectionLayout(SoundSection section) {
    return SectionLayouts::all[static_cast<size_t>(section)];
}

// The parameters of one oscillator and of one envelope by kind, as their panels bind them ---------------

// An oscillator's five slot parameters (pitch, wavetable position, intensity, amplitude, filter routing),
// its switch, its wavetable and its mode.
enum class OscillatorParameter : int32_t {
    pitch,
    position,
    intensity,
    amp,
    filterRouting,
    on,
    wavetable,
    mode
};
inline constexpr int32_t oscillatorParameterKinds = 8;

// An envelope's velocity and key-tracking amounts and its nine Saturn slots in their order.
enum class EnvelopeParameter : int32_t {
    velocity,
    keyTracking,
    delay,
    attackTime,
    attackLevel,
    decayTime,
    decayLevel,
    sustainTime,
    sustainLevel,
    loopMorph,
    releaseTime
};
inline constexpr int32_t envelopeParameterKinds = 11;

namespace SectionLayouts {
inline constexpr int32_t oscillatorCount = 3;
inline constexpr int32_t envelopeCount = 4;
// clang-format off
inline constexpr P oscillatorParameters[oscillatorCount][oscillatorParameterKinds] = {
    {P::osc1Pitch, P::osc1Position, P::osc1Param2, P::osc1Amp, P::osc1FilterRouting, P::osc1On, P::osc1Wavetable, P::osc1Mode},
    {P::osc2Pitch, P::osc2Position, P::osc2Param2, P::osc2Amp, P::osc2FilterRouting, P::osc2On, P::osc2Wavetable, P::osc2Mode},
    {P::osc3Pitch, P::osc3Position, P::osc3Param2, P::osc3Amp, P::osc3FilterRouting, P::osc3On, P::osc3Wavetable, P::osc3Mode},
};
inline constexpr P envelopeParameters[envelopeCount][envelopeParameterKinds] = {
    {P::env1Velocity, P::env1KeyTracking, P::env1Delay, P::env1AttackTime, P::env1AttackLevel, P::env1DecayTime,
     P::env1DecayLevel, P::env1SustainTime, P::env1SustainLevel, P::env1LoopMorph, P::env1ReleaseTime},
    {P::env2Velocity, P::env2KeyTracking, P::env2Delay, P::env2AttackTime, P::env2AttackLevel, P::env2DecayTime,
     P::env2DecayLevel, P::env2SustainTime, P::env2SustainLevel, P::env2LoopMorph, P::env2ReleaseTime},
    {P::env3Velocity, P::env3KeyTracking, P::env3Delay, P::env3AttackTime, P::env3AttackLevel, P::env3DecayTime,
     P::env3DecayLevel, P::env3SustainTime, P::env3SustainLevel, P::env3LoopMorph, P::env3ReleaseTime},
    {P::env4Velocity, P::env4KeyTracking, P::env4Delay, P::env4AttackTime, P::env4AttackLevel, P::env4DecayTime,
     P::env4DecayLevel, P::env4SustainTime, P::env4SustainLevel, P::env4LoopMorph, P::env4ReleaseTime},
};
// clang-format on

// Each entry is the table's row of its unit and kind: the oscillator's slot parameters its Saturn slots
// (the routing its gain lane), its switch a switch, its wavetable and mode settings 0 and 1 of its table
// setter; the envelope's amounts its settings, the others its Saturn slots in order.
constexpr bool oscillatorEntryFits(int32_t n, int32_t kind) {
    using K = OscillatorParameter;
    const ParameterRow& row = parameterRow(oscillatorParameters[n][kind]);
    constexpr SaturnOwner owners[] = {SaturnOwner::oscillatorPitch, SaturnOwner::oscillatorPosition,
                                      SaturnOwner::oscillatorIntensity, SaturnOwner::oscillatorAmp};
    constexpr GainLane routings[] = {GainLane::oscillator1Routing, GainLane::oscillator2Routing,
                                     GainLane::oscillator3Routing};
    if (row.index != n) return false;
    switch (static_cast<K>(kind)) {
    case K::filterRouting:
        return row.setter == ParameterSetter::oscillatorParameter && row.gainLane() == routings[n];
    case K::on:
        return row.setter == ParameterSetter::switchValue;
    case K::wavetable:
    case K::mode:
        return row.setter == ParameterSetter::oscillatorTable &&
               row.slot == (kind == int32_t(K::mode) ? 1 : 0);
    default:
        return row.setter == ParameterSetter::oscillatorParameter && row.owner == owners[kind];
    }
}
constexpr bool envelopeEntryFits(int32_t e, int32_t kind) {
    const ParameterId id = envelopeParameters[e][kind];
    if (kind < 2) return idNumber(id) == envelopeSettingId(e, static_cast<EnvelopeSetting>(kind));
    return idNumber(id) == saturnIdOf(SaturnOwner::envelope, e, kind - 2);
}
constexpr bool unitLayoutsFit() {
    for (int32_t n = 0; n < oscillatorCount; ++n)
        for (int32_t k = 0; k < oscillatorParameterKinds; ++k)
            if (!oscillatorEntryFits(n, k)) return false;
    for (int32_t e = 0; e < envelopeCount; ++e)
        for (int32_t k = 0; k < envelopeParameterKinds; ++k)
            if (!envelopeEntryFits(e, k)) return false;
    return true;
}
static_assert(unitLayoutsFit());
} // namespace SectionLayouts

// Oscillator n (0-2)'s parameter of a kind, envelope e (0-3)'s; callers keep the index in range.
constexpr ParameterId oscillatorParameter(int32_t n, OscillatorParameter kind) {
    return SectionLayouts::oscillatorParameters[n][static_cast<int32_t>(kind)];
}
constexpr ParameterId envelopeParameter(int32_t e, EnvelopeParameter kind) {
    return SectionLayouts::envelopeParameters[e][static_cast<int32_t>(kind)];
}

// The oscillator section's matrix: the oscillator each modulation-oscillator target takes.
inline constexpr ParameterId modOscSourceParameters[] = {
    ParameterId::modOscRingModOsc, ParameterId::modOscPhaseOsc, ParameterId::modOscPositionOsc,
    ParameterId::modOscFilterFmOsc};
// The master effects' sync settings, left and right numerator and denominator of each effect.
inline constexpr ParameterId masterEffectSyncParameters[] = {
    ParameterId::masterFx1SyncLeftNumerator,  ParameterId::masterFx1SyncLeftDenominator,
    ParameterId::masterFx1SyncRightNumerator, ParameterId::masterFx1SyncRightDenominator,
    ParameterId::masterFx2SyncLeftNumerator,  ParameterId::masterFx2SyncLeftDenominator,
    ParameterId::masterFx2SyncRightNumerator, ParameterId::masterFx2SyncRightDenominator};

} // namespace OV::HALVION
