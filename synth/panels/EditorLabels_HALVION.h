// The editor's fixed texts: type names with their menu values, the knob captions that follow a type,
// the 128 MIDI controller names, key-tracking captions, menu rows and preset prompts. All of them are
// constant data, complete before main, read by index. The short forms of the effect and insert types
// are the host's value texts (ParameterValueTexts_HALVION.h): the rows here add only the long forms,
// so a type has one spelling wherever it shows.
#pragma once

#include "synth/instrument/ParameterValueTexts_HALVION.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace OV::HALVION::EditorLabels {

// A long form for menus and a short form for buttons and narrow labels.
struct LabelPair {
    std::string_view longName;
    std::string_view shortName;
};

// ---- Effects -------------------------------------------------------------------------------------

inline constexpr std::size_t effectMenuRows = 18;

// By menu row: the long form, and the engine type the row's menu entry carries. Rows 14 and 15 are
// not in type order.
inline constexpr std::array<std::string_view, effectMenuRows> effectTypeLongNames = {"None",
                                                                                     "Reverb",
                                                                                     "Small Reverb",
                                                                                     "Flanger Positive",
                                                                                     "Flanger Pos Mono",
                                                                                     "Flanger Negative",
                                                                                     "Flanger Negative Mono",
                                                                                     "Chorus",
                                                                                     "Chorus Mono",
                                                                                     "Chorus Ensemble",
                                                                                     "Phaser",
                                                                                     "Phaser Mono",
                                                                                     "Delay",
                                                                                     "Delay Synced",
                                                                                     "Dimension Expander",
                                                                                     "Classic Tube",
                                                                                     "Tele Tube",
                                                                                     "Brauner Tube"};
inline constexpr std::array<int32_t, effectMenuRows> effectTypeMenuValues = {
    17, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 13, 15, 16};
static_assert(OV::HALVION::masterEffectTypeNames.size() == effectMenuRows);

// By menu row; the short form is the host's text of the row's engine type.
inline constexpr std::array<LabelPair, effectMenuRows> effectTypeNames = [] {
    std::array<LabelPair, effectMenuRows> rows{};
    for (std::size_t r = 0; r < effectMenuRows; ++r)
        rows[r] = {effectTypeLongNames[r],
                   OV::HALVION::masterEffectTypeNames[static_cast<std::size_t>(effectTypeMenuValues[r])]};
    return rows;
}();

// Rows of the first and the second master effect's type menu (the second has no tubes).
inline constexpr std::array<int32_t, 2> effectMenuRowCounts = {18, 15};

// By menu row: the row of effectParameterLabels.
inline constexpr std::array<int32_t, effectMenuRows> effectParameterFamilyOfRow = {0, 1, 1, 2, 2, 2, 2, 3, 3,
                                                                                   3, 2, 2, 5, 4, 6, 7, 7, 7};

// Four knob captions per family, the dry/wet knob first.
inline constexpr std::array<std::array<std::string_view, 4>, 8> effectParameterLabels = {{
    {"n.a.", "n.a.", "n.a.", "n.a."},
    {"Dry/Wet", "Size", "Density", "Color"},
    {"Dry/Wet", "Rate", "Feedback", "Depth"},
    {"Dry/Wet", "Rate", "Offset", "Depth"},
    {"Dry/Wet", "Damp", "Feedback", "Left"},
    {"Dry/Wet", "Damp", "Time Left", "Time Right"},
    {"Dry/Wet", "Size", "n.a.", "n.a."},
    {"Dry/Wet", "Drive", "n.a.", "n.a."},
}};

inline constexpr std::array<std::string_view, 4> eqParameterLabels = {"Low Shelf", "Boost", "Frequency",
                                                                      "High Shelf"};

// ---- Inserts -------------------------------------------------------------------------------------

inline constexpr std::size_t insertTypeCount = 9;

// By insert type, which is also the menu value.
inline constexpr std::array<std::string_view, insertTypeCount> insertTypeLongNames = {
    "None",         "Simple Delay", "Sample & Hold",    "Bitcrusher", "Frequency Shifter",
    "HP LP Filter", "Sine Shaper",  "Parabolic Shaper", "Hardclipper"};
static_assert(OV::HALVION::insertTypeNames.size() == insertTypeCount);

// By insert type; the short form is the host's text of the type.
inline constexpr std::array<LabelPair, insertTypeCount> insertTypeNames = [] {
    std::array<LabelPair, insertTypeCount> rows{};
    for (std::size_t t = 0; t < insertTypeCount; ++t)
        rows[t] = {insertTypeLongNames[t], OV::HALVION::insertTypeNames[t]};
    return rows;
}();

// Two knob captions by insert type.
inline constexpr std::array<std::array<std::string_view, 2>, insertTypeCount> insertParameterLabels = {{
    {"n.a.", "n.a."},
    {"Dry/Wet", "Time"},
    {"Dry/Wet", "Pitch"},
    {"Dry/Wet", "Crush"},
    {"Dry/Wet", "Pitch"},
    {"Hp", "Lp"},
    {"Dry/Wet", "Drive"},
    {"Dry/Wet", "Drive"},
    {"Dry/Wet", "Drive"},
}};

// ---- Sources -------------------------------------------------------------------------------------

// Cutoff knob, second knob, resonance knob.
inline constexpr std::array<std::array<std::string_view, 3>, 5> filterParameterLabels = {{
    {"n.a.", "n.a.", "n.a."},
    {"Cutoff", "n.a.", "Resonance"},
    {"Cutoff", "Bandwidth", "Resonance"},
    {"Cutoff", "Scream", "Resonance"},
    {"Pitch", "Damping", "Feedback"},
}};

// Position knob, intensity knob: ordinary wavetables, then the two special ones.
inline constexpr std::array<std::array<std::string_view, 2>, 3> oscillatorParameterLabels = {{
    {"Wt-position", "Intensity"},
    {"Pls-Saw Pos", "Pulse Width"},
    {"Pls-Saw Pos", "Sync"},
}};

inline constexpr std::array<std::string_view, 5> keyTrackerPitchRowLabels = {"OSC 1", "OSC 2", "OSC 3",
                                                                             "M OSC", "Ins FX"};
inline constexpr std::array<std::string_view, 2> keyTrackerPitchCurveLabels = {"Linear", "User"};
inline constexpr std::array<std::string_view, 2> keyTrackerFilterRowLabels = {"Flt 1", "Flt 2"};
inline constexpr std::array<std::string_view, 2> keyTrackerFilterCurveLabels = {"Set 1", "Set 2"};

// ---- MIDI controllers ----------------------------------------------------------------------------

// Row n for controller n; every text begins with the number and a full stop.
// Rows given with one text too wide for the macro row's controller menus (5, 33, 34, 37, 122, 124, 125) have
// a short form in the table's own abbreviations, so the menu shows the name whole.
inline constexpr std::array<LabelPair, 128> midiControllerNames = {{
    {"0.Bank Select", "0.Bank Select"},
    {"1.Modulation Wheel", "1.Modn Wheel"},
    {"2.Breath controller", "2.Breath ctrl"},
    {"3.Undefined", "3.Undefined"},
    {"4.Foot Pedal", "4.Foot Pedal"},
    {"5.Portamento Time", "5.Porta Time"},
    {"6.Data Entry", "6.Data Entry"},
    {"7.Volume", "7.Volume"},
    {"8.Balance", "8.Balance"},
    {"9.Undefined", "9.Undefined"},
    {"10.Pan position", "10.Pan position"},
    {"11.Expression", "11.Expression"},
    {"12.Effect Control 1", "12.FX Ctrl 1"},
    {"13.Effect Control 2", "13.FX Ctrl 2"},
    {"14.Undefined", "14.Undefined"},
    {"15.Undefined", "15.Undefined"},
    {"16.General Purpose Slider 1", "16.Gen Purp 1"},
    {"17.General Purpose Slider 2", "17.Gen Purp 2"},
    {"18.General Purpose Slider 3", "18.Gen Purp 3"},
    {"19.General Purpose Slider 4", "19.Gen Purp 4"},
    {"20.Undefined", "20.Undefined"},
    {"21.Undefined", "21.Undefined"},
    {"22.Undefined", "22.Undefined"},
    {"23.Undefined", "23.Undefined"},
    {"24.Undefined", "24.Undefined"},
    {"25.Undefined", "25.Undefined"},
    {"26.Undefined", "26.Undefined"},
    {"27.Undefined", "27.Undefined"},
    {"28.Undefined", "28.Undefined"},
    {"29.Undefined", "29.Undefined"},
    {"30.Undefined", "30.Undefined"},
    {"31.Undefined", "31.Undefined"},
    {"32.Bank Select", "32.Bank Select"},
    {"33.Modulation Wheel", "33.Modn Wheel"},
    {"34.Breath controller", "34.Breath ctrl"},
    {"35.Undefined", "35.Undefined"},
    {"36.Foot Pedal", "36.Foot Pedal"},
    {"37.Portamento Time", "37.Porta Time"},
    {"38.Data Entry", "38.Data Entry"},
    {"39.Volume", "39.Volume"},
    {"40.Balance", "40.Balance"},
    {"41.Undefined", "41.Undefined"},
    {"42.Pan position", "42.Pan position"},
    {"43.Expression", "43.Expression"},
    {"44.Effect Control 1", "44.FX Ctrl 1"},
    {"45.Effect Control 2", "45.FX Ctrl 2"},
    {"46.Undefined", "46.Undefined"},
    {"47.Undefined", "47.Undefined"},
    {"48.Undefined", "48.Undefined"},
    {"49.Undefined", "49.Undefined"},
    {"50.Undefined", "50.Undefined"},
    {"51.Undefined", "51.Undefined"},
    {"52.Undefined", "52.Undefined"},
    {"53.Undefined", "53.Undefined"},
    {"54.Undefined", "54.Undefined"},
    {"55.Undefined", "55.Undefined"},
    {"56.Undefined", "56.Undefined"},
    {"57.Undefined", "57.Undefined"},
    {"58.Undefined", "58.Undefined"},
    {"59.Undefined", "59.Undefined"},
    {"60.Undefined", "60.Undefined"},
    {"61.Undefined", "61.Undefined"},
    {"62.Undefined", "62.Undefined"},
    {"63.Undefined", "63.Undefined"},
    {"64.Hold Pedal", "64.Hold"},
    {"65.Portamento", "65.Portamento"},
    {"66.Sustenuto Pedal", "66.Sustenuto"},
    {"67.Soft Pedal", "67.Soft Pedal"},
    {"68.Legato Pedal", "68.Legato"},
    {"69.Hold 2 Pedal", "69.Hold 2"},
    {"70.Sound Variation", "70.Snd Var"},
    {"71.Sound Timbre", "71.Snd Tmbr"},
    {"72.Sound Release Time", "72.Snd Rls"},
    {"73.Sound Attack Time", "73.Snd Atk"},
    {"74.Sound Brightness", "74.Snd Brght"},
    {"75.Sound Control 6", "75.Snd Ctrl 6"},
    {"76.Sound Control 7", "76.Snd Ctrl 7"},
    {"77.Sound Control 8", "77.Snd Ctrl 8"},
    {"78.Sound Control 9", "78.Snd Ctrl 9"},
    {"79.Sound Control 10", "79.Snd Ctrl 10"},
    {"80.General Purpose Button 1", "80.Gen Purp 1"},
    {"81.General Purpose Button 2", "81.Gen Purp Btn 2"},
    {"82.General Purpose Button 3", "82.Gen Purp Btn 3"},
    {"83.General Purpose Button 4", "83.Gen Purp Btn 4"},
    {"84.Undefined", "84.Undefined"},
    {"85.Undefined", "85.Undefined"},
    {"86.Undefined", "86.Undefined"},
    {"87.Undefined", "87.Undefined"},
    {"88.Undefined", "88.Undefined"},
    {"89.Undefined", "89.Undefined"},
    {"90.Undefined", "90.Undefined"},
    {"91.Effects Level", "91.FX Lvl"},
    {"92.Tremulo Level", "92.Tremulo Lvl"},
    {"93.Chorus Level", "93.Chorus Lvl"},
    {"94.Celeste Level", "94.Celeste Lvl"},
    {"95.Phaser Level", "95.Phaser Lvl"},
    {"96.Data Button increment", "96.Data Btn inc"},
    {"97.Data Button decrement", "97.Data Btn dec"},
    {"98.Non-registered Parameter", "98.N-reg Param"},
    {"99.Non-registered Parameter", "99.N-reg Param"},
    {"100.Registered Parameter", "100.Reg Param"},
    {"101.Registered Parameter", "101.Reg Param"},
    {"102.Undefined", "102.Undefined"},
    {"103.Undefined", "103.Undefined"},
    {"104.Undefined", "104.Undefined"},
    {"105.Undefined", "105.Undefined"},
    {"106.Undefined", "106.Undefined"},
    {"107.Undefined", "107.Undefined"},
    {"108.Undefined", "108.Undefined"},
    {"109.Undefined", "109.Undefined"},
    {"110.Undefined", "110.Undefined"},
    {"111.Undefined", "111.Undefined"},
    {"112.Undefined", "112.Undefined"},
    {"113.Undefined", "113.Undefined"},
    {"114.Undefined", "114.Undefined"},
    {"115.Undefined", "115.Undefined"},
    {"116.Undefined", "116.Undefined"},
    {"117.Undefined", "117.Undefined"},
    {"118.Undefined", "118.Undefined"},
    {"119.Undefined", "119.Undefined"},
    {"120.All Sound Off", "120.All Snd Off"},
    {"121.All Controllers Off", "121.All Ctrler Off"},
    {"122.Local Keyboard", "122.Local Kbd"},
    {"123.All Notes Off", "123.All Notes Off"},
    {"124.Omni Mode Off", "124.Omni Off"},
    {"125.Omni Mode On", "125.Omni On"},
    {"126.Mono Operation", "126.Mono Op"},
    {"127.Poly Operation", "127.Poly Op"},
}};

// ---- Modulator presets ---------------------------------------------------------------------------

// By modulator kind.
inline constexpr std::array<std::string_view, 4> modulatorKindNames = {"env.", "LFO", "stepper", "perf."};
// An empty preset slot reads piece 0, the kind name, piece 1.
inline constexpr std::array<std::string_view, 2> presetSelectPrompt = {"Select ", " preset"};
// The name question: this, the kind name and a full stop.
inline constexpr std::string_view presetNamePrompt = "Please enter a name for this ";
// The overwrite question: "The ", the kind name, a blank, the quoted name and this.
inline constexpr std::string_view presetExistsPrompt = " already exists. Overwrite ?";
// Reserved for the copy buffer; folder lists leave a preset of this name out.
inline constexpr std::string_view bufferPresetName = "buffer";

// ---- Menus ---------------------------------------------------------------------------------------

// Menu values 0, 1, 2.
inline constexpr std::array<std::string_view, 3> modulatorMenuActions = {"OFF", "Mute", "Unmute"};
// Menu values 11-14.
inline constexpr std::array<std::string_view, 4> keygroupNames = {"Keytracking", "Velocity", "Trigger Random",
                                                                  "AfterTouch"};
// Menu values 0-3.
inline constexpr std::array<std::string_view, 4> modulationSlotMenuActions = {
    "Mute all modulations", "Unmute all modulations", "Set all modulations to off", "Total reset to default"};
// The title word and the MIDI rows.
inline constexpr std::array<std::string_view, 5> controlsMenuTexts = {
    "Control", "Not Midi-CC'd", "Midi Learn", "Remove Midi CC", "Stop Midi Learn"};
// Titles of the wavetable menu's five columns.
inline constexpr std::array<std::string_view, 5> wavetableCategoryNames = {"VA", "Basic", "Analog/Electric",
                                                                           "Digital/Hybrid", "FX/Chords"};

} // namespace OV::HALVION::EditorLabels
