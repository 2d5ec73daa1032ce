// Which parameters each section of the sound covers for the whole-sound actions (initialise, copy and
// paste, randomise): oscillators, filters, inserts, master effects. A layout lists the section's values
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
