// The sound parameters by name: ids 0-201 of the instrument's parameter store, each named once.
// Code that sets, stores, shows or binds a parameter names it here; the number is its id.
#pragma once

#include <cstdint>

namespace OV::HALVION {

enum class ParameterId : int32_t {
    // Macros 1-8.
    macro1 = 0,
    macro2 = 1,
    macro3 = 2,
    macro4 = 3,
    macro5 = 4,
    macro6 = 5,
    macro7 = 6,
    macro8 = 7,
    // Oscillators 1-3: pitch, wavetable position, second parameter, amplitude, filter routing.
    osc1Pitch = 8,
    osc1Position = 9,
    osc1Param2 = 10,
    osc1Amp = 11,
    osc1FilterRouting = 12,
    osc2Pitch = 13,
    osc2Position = 14,
    osc2Param2 = 15,
    osc2Amp = 16,
    osc2FilterRouting = 17,
    osc3Pitch = 18,
    osc3Position = 19,
    osc3Param2 = 20,
    osc3Amp = 21,
    osc3FilterRouting = 22,
    // Noise and feedback.
    noiseColor = 23,
    noiseAmp = 24,
    noiseFilterRouting = 25,
    feedbackAmp = 26,
    feedbackFilterRouting = 27,
    // The modulation oscillator's pitch and its four targets.
    modOscPitch = 28,
    modOscRingMod = 29,
    modOscPhase = 30,
    modOscPosition = 31,
    modOscFilterFm = 32,
    // Filters 1 and 2: cutoff, bandwidth, resonance.
    filter1Cutoff = 33,
    filter1Bandwidth = 34,
    filter1Resonance = 35,
    filter2Cutoff = 36,
    filter2Bandwidth = 37,
    filter2Resonance = 38,
    serialParallel = 39,
    // Inserts 1 and 2: dry/wet (first parameter) and second parameter.
    insert1DryWet = 40,
    insert1Param2 = 41,
    insert2DryWet = 42,
    insert2Param2 = 43,
    // Master effects 1 and 2: dry/wet and parameters 2-4.
    masterFx1DryWet = 44,
    masterFx1Param2 = 45,
    masterFx1Param3 = 46,
    masterFx1Param4 = 47,
    masterFx2DryWet = 48,
    masterFx2Param2 = 49,
    masterFx2Param3 = 50,
    masterFx2Param4 = 51,
    // Filter outputs, the filter crossfade, bypass, pan and master volume.
    filter1OutGain = 52,
    filter2OutGain = 53,
    filterCrossfade = 54,
    bypassGain = 55,
    pan = 56,
    masterVolume = 57,
    // Motion slots 5-8: rate, amount, crossfade/glide, independent level, sync, restart.
    mod5Rate = 58,
    mod6Rate = 59,
    mod7Rate = 60,
    mod8Rate = 61,
    mod5Amp = 62,
    mod6Amp = 63,
    mod7Amp = 64,
    mod8Amp = 65,
    mod5CrossfadeGlide = 66,
    mod6CrossfadeGlide = 67,
    mod7CrossfadeGlide = 68,
    mod8CrossfadeGlide = 69,
    mod5IndLevel = 70,
    mod6IndLevel = 71,
    mod7IndLevel = 72,
    mod8IndLevel = 73,
    mod5Sync = 74,
    mod6Sync = 75,
    mod7Sync = 76,
    mod8Sync = 77,
    mod5Restart = 78,
    mod6Restart = 79,
    mod7Restart = 80,
    mod8Restart = 81,
    // Envelopes 1-4: velocity, key tracking, then their nine slots (delay to release).
    env1Velocity = 82,
    env2Velocity = 83,
    env3Velocity = 84,
    env4Velocity = 85,
    env1KeyTracking = 86,
    env2KeyTracking = 87,
    env3KeyTracking = 88,
    env4KeyTracking = 89,
    env1Delay = 90,
    env2Delay = 91,
    env3Delay = 92,
    env4Delay = 93,
    env1AttackTime = 94,
    env2AttackTime = 95,
    env3AttackTime = 96,
    env4AttackTime = 97,
    env1AttackLevel = 98,
    env2AttackLevel = 99,
    env3AttackLevel = 100,
    env4AttackLevel = 101,
    env1DecayTime = 102,
    env2DecayTime = 103,
    env3DecayTime = 104,
    env4DecayTime = 105,
    env1DecayLevel = 106,
    env2DecayLevel = 107,
    env3DecayLevel = 108,
    env4DecayLevel = 109,
    env1SustainTime = 110,
    env2SustainTime = 111,
    env3SustainTime = 112,
    env4SustainTime = 113,
    env1SustainLevel = 114,
    env2SustainLevel = 115,
    env3SustainLevel = 116,
    env4SustainLevel = 117,
    env1LoopMorph = 118,
    env2LoopMorph = 119,
    env3LoopMorph = 120,
    env4LoopMorph = 121,
    env1ReleaseTime = 122,
    env2ReleaseTime = 123,
    env3ReleaseTime = 124,
    env4ReleaseTime = 125,
    // Glide, vibrato, the unison crossfades, the master equalizer and the envelope hold reset.
    glideTime = 126,
    vibratoRate = 127,
    vibratoDepth = 128,
    unisonPitchCrossfade = 129,
    unisonPositionCrossfade = 130,
    unisonPanCrossfade = 131,
    eqLowShelfBoost = 132,
    eqPeakBoost = 133,
    eqPeakFrequency = 134,
    eqHighShelfBoost = 135,
    envelopeHoldReset = 136,
    // Motion slots 5-8: sync numerator, denominator and position sync.
    mod5Numerator = 137,
    mod6Numerator = 138,
    mod7Numerator = 139,
    mod8Numerator = 140,
    mod5Denominator = 141,
    mod6Denominator = 142,
    mod7Denominator = 143,
    mod8Denominator = 144,
    mod5PositionSync = 145,
    mod6PositionSync = 146,
    mod7PositionSync = 147,
    mod8PositionSync = 148,
    // Amplifier, equalizer and bypass switches and choices; the master effects' switches and types.
    ampOn = 149,
    eqOn = 150,
    bypassOn = 151,
    bypassSource = 152,
    bypassTarget = 153,
    masterFx1On = 154,
    masterFx1Type = 155,
    masterFx2On = 156,
    masterFx2Type = 157,
    // Oscillators 1-3: on, wavetable, mode.
    osc1On = 158,
    osc1Wavetable = 159,
    osc1Mode = 160,
    osc2On = 161,
    osc2Wavetable = 162,
    osc2Mode = 163,
    osc3On = 164,
    osc3Wavetable = 165,
    osc3Mode = 166,
    // The modulation oscillator: on, and the oscillator each target takes.
    modOscOn = 167,
    modOscRingModOsc = 168,
    modOscPhaseOsc = 169,
    modOscPositionOsc = 170,
    modOscFilterFmOsc = 171,
    // Noise, feedback, filters and inserts: switches, types and positions.
    noiseOn = 172,
    noiseType = 173,
    feedbackOn = 174,
    feedbackPosition = 175,
    filter1On = 176,
    filter1Type = 177,
    filter2On = 178,
    filter2Type = 179,
    insert1On = 180,
    insert1Type = 181,
    insert1Position = 182,
    insert2On = 183,
    insert2Type = 184,
    insert2Position = 185,
    // Voices: maximum count, unison, spread switches, voice and trigger modes, vibrato mono.
    maxVoices = 186,
    unisono = 187,
    unisonoSpreadPitchOn = 188,
    unisonoSpreadPositionOn = 189,
    unisonoSpreadPanOn = 190,
    voiceMode = 191,
    triggerMode = 192,
    vibratoMonoOn = 193,
    // Master effects 1 and 2: the left and right sync numerator and denominator.
    masterFx1SyncLeftNumerator = 194,
    masterFx1SyncLeftDenominator = 195,
    masterFx1SyncRightNumerator = 196,
    masterFx1SyncRightDenominator = 197,
    masterFx2SyncLeftNumerator = 198,
    masterFx2SyncLeftDenominator = 199,
    masterFx2SyncRightNumerator = 200,
    masterFx2SyncRightDenominator = 201,
};

inline constexpr int32_t parameterIdCount = 202;

constexpr int32_t idNumber(ParameterId id) {
    return static_cast<int32_t>(id);
}

constexpr ParameterId parameterId(int32_t number) {
    return static_cast<ParameterId>(number);
}

// Whether `number` is an id of the store (0-201).
constexpr bool isParameterId(int32_t number) {
    return number >= 0 && number < parameterIdCount;
}

// The id of macro m (0-7).
constexpr ParameterId macroParameter(int32_t m) {
    return parameterId(idNumber(ParameterId::macro1) + m);
}

static_assert(idNumber(ParameterId::masterFx2SyncRightDenominator) == parameterIdCount - 1);

} // namespace OV::HALVION
