// What the instrument tells hosts and controllers about its parameters besides their names: the
// parameter info record (default, steps, switch marks), the text of a normalised value, and the
// labels of the modulation sources in the editor's modulation slots. The choice lists are constant
// tables, complete before main.
//
// Threads: any (host, main thread, editor). Everything here only reads: the parameter store and a
// few engine states, which the main thread writes as plain values; a concurrent edit only changes
// which text comes back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace OV::AB {
struct ParameterInfo;
}

namespace OV::HALVION {

class HalvionAudio;
class HalvionInstrument;

// Filter types (by menu type number) that take no frequency modulation: their second parameter is
// no modulation input and the modulation oscillator cannot be routed to them.
bool filterTakesNoFm(int32_t type);

// By filter type number 0-12 (11 is "None").
inline constexpr std::array<std::string_view, 13> filterTypeNames = {
    "Lowpass 4",  "Lowpass 2", "Highpass 4", "Highpass 2", "Allpass", "Double Notch", "Bandpass",
    "Bandreject", "Scream",    "Daft",       "Comb",       "None",    "Acid"};
inline constexpr std::array<std::string_view, 9> insertTypeNames = {
    "None", "Delay", "S & H", "Bitcrush", "FrqShift", "Filter", "S Shaper", "P Shaper", "Clip"};
// By effect type number 0-17 (17 is "None").
inline constexpr std::array<std::string_view, 18> masterEffectTypeNames = {
    "Reverb",  "Reverb Sm", "Flanger +", "Flanger +1", "Flanger -", "Flanger -1",
    "Chorus",  "Chorus 1",  "Chorus E",  "Phaser",     "Phaser 1",  "Delay",
    "Delay S", "C Tube",    "Dim Exp",   "T Tube",     "B Tube",    "None"};
struct NoiseTypeName {
    std::string_view longName;
    std::string_view shortName;
};
inline constexpr std::array<NoiseTypeName, 12> noiseTypeNames = {{
    {"White Noise", "White"},
    {"Bright Noise", "Bright"},
    {"Brown Noise", "Brown"},
    {"Tape Hiss", "Tape"},
    {"Metallic", "Metal"},
    {"Amp Noise", "Amp"},
    {"Paper", "Paper"},
    {"AC Power", "Power"},
    {"Water Pipes", "Pipe"},
    {"Hi-Metallic", "Hi-Met"},
    {"Murmur", "Mur"},
    {"Aluminium", "Alu"},
}};
inline constexpr std::array<std::string_view, 4> bypassSourceNames = {"Osc 1", "Osc 2", "Osc 3", "Noise"};
inline constexpr std::array<std::string_view, 3> bypassTargetNames = {"FX 1", "FX 2", "EQ"};
inline constexpr std::array<std::string_view, 5> feedbackPositionNames = {"Off", "Post F1", "Post F2",
                                                                          "Pre Amp", "Post Amp"};
inline constexpr std::array<std::string_view, 4> modulationOscillatorSourceNames = {"off", "1", "2", "3"};
inline constexpr std::array<std::string_view, 3> voiceModeNames = {"Polyphon", "Monophon", "Monorotate"};
// By mode number 1-5 at index mode - 1.
inline constexpr std::array<std::string_view, 5> oscillatorModeNames = {"Formant", "Bend +", "Bend -/+",
                                                                        "Bend -", "Spectrum"};
inline constexpr std::array<int32_t, 8> syncDivisors = {1, 2, 4, 8, 12, 16, 24, 32};
inline constexpr std::array<std::string_view, 8> insertPositionNames = {
    "Off", "Pre F1", "Pre F2", "Post F1", "Serial F", "Post F2", "FB Loop", "Pre Amp"};

// shown = lo + (hi - lo) v in fixed notation with `decimals` places, or "%.3e" when the larger end
// is below 0.1 or at least 10000; right-aligned to the wider of the two ends' texts.
std::string formatParameterNumber(float lo, float hi, int32_t decimals, float v);

// The text of value v of parameter id. A value that is not a number reads as 0 and one outside
// 0..1 as the nearer end, so every choice and every table read stays within its list. The engine gives
// the texts that follow the sound's filter types and insert positions; null for none.
std::string parameterValueText(HalvionInstrument& instrument, const HalvionAudio* engine, uint32_t id,
                               float v);

// After the interface default: every id defaults to 0 and is marked automatable, then the id's
// default, step count and switch marks.
void fillParameterInfo(uint32_t id, OV::AB::ParameterInfo& info);

// Sources 0-24: envelopes 1-4 (style 5), motion slots 5-8 (6), the AD motions (5), macros 1-8 (7),
// the key, velocity, random and aftertouch modulators (8); any other source: empty text, style 0.
void modulationSourceLabel(int32_t source, std::string& text, int32_t& labelStyle);
// source + 1 in decimal.
void sourceNumberLabel(int32_t source, std::string& text);
// source - 12 in decimal.
void macroSourceLabel(int32_t source, std::string& text);
void adSourceLabel(std::string& text);
// "K", "V", "R", "A" for sources 21-24; any other source leaves text unchanged.
void voiceSourceLabel(int32_t source, std::string& text);

} // namespace OV::HALVION
