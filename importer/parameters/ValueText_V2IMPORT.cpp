// Value texts of the families and of the classes that replace them. Built without contraction:
// the rate fraction and the fader gain follow fixed 32-bit float operation orders.
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/descriptors/ValuePolicies_V2IMPORT.h"
#include "importer/framework/NumberText_V2IMPORT.h"
#include "importer/parameters/SpecialValueTexts_V2IMPORT.h"
#include "importer/parameters/TextTables_V2IMPORT.h"
#include "synth/modules/Exp2PitchTable_DSP.h"

#include <fmt/printf.h>

#include <cmath>
#include <cstdint>

namespace OV::V2IMPORT::DESC {

// Turns parameter values into display text and typed text back into values: switch words,
// decibels, compression ratios, MIDI notes and controllers, tempo divisions and note fractions.
// The stringizer classes compare a text with their special words or names first and leave other
// texts to a number parser. The free functions only produce text. A false result says that the
// value or text has no form here, and callers must check it before they use the output.
const BoolValueStringizer BoolValueStringizer::instance{};
const TriggerValueStringizer TriggerValueStringizer::instance{};
const DBFloatValueStringizer DBFloatValueStringizer::instance{};
const CompressionRatioValueStringizer CompressionRatioValueStringizer::instance{};

namespace {

// A number text read as a bool: not 0 is true.
bool numberAsBool(const std::string& text, bool& value) {
    // The caller's value is written only after a successful parse, so a text that is no number
    // leaves it as it was. "0" reads as false, "-1" as true.
    std::int32_t number = 0;
    bool ok = false;
    parseIntText(text, number, &ok);
    if (ok) value = number != 0;
    return ok;
}

bool wordsOrNumber(const std::string& text, const char* trueWord, const char* falseWord, bool& value) {
    // The words are compared exactly, including case: "on" does not match "On" and goes on to the
    // number parser.
    if (text == falseWord) {
        value = false;
        return true;
    }
    if (text == trueWord) {
        value = true;
        return true;
    }
    return numberAsBool(text, value);
}

bool assign(std::string_view from, std::string& text) {
    // The length is passed along because a string_view need not end in a null character. The
    // constant true lets callers return this call directly.
    text.assign(from.data(), from.size());
    return true;
}

} // namespace

std::string midiNoteName(std::uint32_t note) {
    // The octave is cast to int before 2 is taken off, as an unsigned 0 - 2 would wrap. Note 61:
    // 61 % 12 = 1 is "C#" and 61 / 12 - 2 = 3, so "C#3".
    return std::string(pitchNames[note % 12]) + std::to_string(static_cast<int>(note / 12) - 2);
}

std::string midiControllerName(std::uint32_t controller) {
    return controller == 0 ? std::string("Off") : std::to_string(controller);
}

bool BoolValueStringizer::valueToString(const PUBLIC::VariableInfo<bool>&, bool value,
                                        std::string& text) const {
    text = value ? "triggering" : "triggered";
    return true;
}

bool BoolValueStringizer::stringToValue(const PUBLIC::VariableInfo<bool>&, const std::string& text,
                                        bool& value) const {
    // These must stay the words that valueToString writes, or its own texts would no longer read
    // back.
    return wordsOrNumber(text, "triggering", "triggered", value);
}

bool TriggerValueStringizer::valueToString(const PUBLIC::VariableInfo<bool>&, bool value,
                                           std::string& text) const {
    text = value ? "On" : "Off";
    return true;
}

bool TriggerValueStringizer::stringToValue(const PUBLIC::VariableInfo<bool>&, const std::string& text,
                                           bool& value) const {
    return wordsOrNumber(text, "On", "Off", value);
}

bool DBFloatValueStringizer::valueToString(const PUBLIC::VariableInfo<float>&, float value,
                                           std::string& text) const {
    // Handled first because the logarithm of 0 is minus infinity; stringToValue reads the same
    // text back as 0.
    if (value == 0.0f) {
        text = "-inf";
        return true;
    }
    // A negative gain has no decibel value.
    if (!(value > 0.0f)) return false;
    // A gain of 0.5 gives 20 x log10(0.5) = -6.02, shown as "-6.0".
    return formatWith("%.1f", 20.0f * std::log10(value), text);
}

bool DBFloatValueStringizer::stringToValue(const PUBLIC::VariableInfo<float>&, const std::string& text,
                                           float& value) const {
    if (text == "-inf") {
        value = 0.0f;
        return true;
    }
    float decibels = 0.0f;
    bool ok = false;
    parseFloat(text, decibels, &ok);
    // The inverse of the formula in valueToString, but from a rounded text: "-6.0" gives 0.501 and
    // not 0.5.
    if (ok) value = static_cast<float>(std::pow(10.0, static_cast<double>(decibels) / 20.0));
    return ok;
}

bool CompressionRatioValueStringizer::valueToString(const PUBLIC::VariableInfo<float>&, float value,
                                                    std::string& text) const {
    // The stored value is 1 - 1 / ratio, so 1 stands for an infinite ratio and would divide by
    // zero below. A value of 0.75 gives 1 / 0.25, shown as "4.00".
    if (value == 1.0f) {
        text = "inf";
        return true;
    }
    return formatWith("%.2f", 1.0f / (1.0f - value), text);
}

bool CompressionRatioValueStringizer::stringToValue(const PUBLIC::VariableInfo<float>&,
                                                    const std::string& text, float& value) const {
    if (text == "inf") {
        value = 1.0f;
        return true;
    }
    float ratio = 0.0f;
    bool ok = false;
    parseFloat(text, ratio, &ok);
    // A ratio of 0 has no reciprocal; the value is left untouched, as it is for a text that does
    // not parse.
    if (!ok || ratio == 0.0f) return false;
    value = 1.0f - 1.0f / ratio;
    return true;
}

template <class T>
bool MidiNoteValueStringizer<T>::valueToString(const PUBLIC::VariableInfo<T>&, T value,
                                               std::string& text) const {
    if (value > 127) return false;
    text = midiNoteName(value);
    return true;
}

template <class T>
bool MidiNoteValueStringizer<T>::stringToValue(const PUBLIC::VariableInfo<T>&, const std::string& text,
                                               T& value) const {
    // Tries the 128 names that midiNoteName makes, so reading always follows the spelling used for
    // writing.
    for (std::uint32_t note = 0; note <= 127; ++note) {
        if (text == midiNoteName(note)) {
            value = static_cast<T>(note);
            return true;
        }
    }
    // A text that is no note name, such as "60", is left to the default stringizer.
    return DefaultValueStringizer<T>::instance.stringToValue(text, value);
}

template <class T>
bool MidiCcNumberStringizer<T>::valueToString(const PUBLIC::VariableInfo<T>&, T value,
                                              std::string& text) const {
    if (value > 127) return false;
    text = midiControllerName(value);
    return true;
}

template <class T>
bool MidiCcNumberStringizer<T>::stringToValue(const PUBLIC::VariableInfo<T>&, const std::string& text,
                                              T& value) const {
    if (text == "Off") {
        value = 0;
        return true;
    }
    // Every other controller name is its own number.
    return DefaultValueStringizer<T>::instance.stringToValue(text, value);
}

// The member functions are defined in this file, so other files can link only to the types
// instantiated here; a further T needs its own line.
template struct MidiNoteValueStringizer<std::uint32_t>;
template struct MidiCcNumberStringizer<std::uint32_t>;

bool hertzText(const PUBLIC::VariableInfo<float>& info, float value, std::string& text) {
    // The number goes to a string of its own, so that text stays unchanged when the conversion
    // fails.
    std::string number;
    if (!DefaultValueStringizer<float>::instance.valueToString(info, value, number)) return false;
    text = number + " Hz";
    return true;
}

bool tempoSyncText(float normalized, std::string& text) {
    // Adding 0.5 rounds to the nearest of the 22 entries: 0.5 gives 11.0 and so "1/3", 1.0 gives
    // 21.5, cut to 21, "1/96".
    const float position = normalized * 21.0f + 0.5f;
    // Truncation toward zero: positions in (-1, 0) still pick the slowest division.
    if (!(position > -1.0f && position < static_cast<float>(tempoSyncTexts.size()))) return false;
    // The range test comes before the cast because converting a float outside the integer's range
    // is undefined; NaN fails that test too.
    return assign(tempoSyncTexts[static_cast<std::size_t>(static_cast<std::int32_t>(position))], text);
}

bool rateFractionText(float rate, std::string& text) {
    // Must come before the logarithm and the casts: 0, negative rates and NaN fail the first test,
    // infinity the second.
    if (!(rate > 0.0f) || !std::isfinite(rate)) return false;
    // Semitones above the frequency of note 0. A finite positive rate keeps x within about
    // -1830..1500, so k and the table index below stay far inside their integer types.
    const float x = std::log(rate) * 17.31234f - 36.37632f;
    // k counts octaves, with 100 for 1 Hz, and the constant includes the 0.5 that makes the cast
    // round to the nearest one. For 3 Hz x is -17.36 and k is 102, that is 4 Hz; a is then -12.38
    // and r is -4.98.
    const std::int32_t k = static_cast<std::int32_t>(x * 0.083333336f + 103.531364f);
    const float a = static_cast<float>(k) * 12.0f - 1236.3763f;
    // Semitones from the nearest power of two of the rate, -6 to 6.
    const float r = x - a;
    // The table has five entries per semitone: the a of 1 Hz gives entry 1200, that of 4 Hz, 24
    // semitones higher, entry 1320.
    const float b = a * 5.0f + 1381.8816f;
    const auto i = static_cast<std::int16_t>(static_cast<std::int32_t>(b));
    const HALVION::Exp2PitchTable& table = HALVION::exp2PitchTable();
    float c = 0.0f;
    if (i > 2399)
        c = table.entries[HALVION::Exp2PitchTable::lastIndex].value;
    else if (i >= 0)
        c = table.entries[i].value + (b - static_cast<float>(i)) * table.entries[i].step;
    // The plain note has the number 2c. A dotted note repeats at 2/3 of the plain rate and a
    // triplet at 3/2 of it, so for both the nearest power of two belongs to a neighbouring note
    // length, and the factors 4 and 1 correct for that. 3 Hz is the triplet of the 2 Hz note, but
    // its nearest power is 4 Hz.
    float v = 2.0f * c;
    const char* form = "%.0f/%.0f";
    if (r > 3.0f) {
        v = 4.0f * c;
        form = "%.0f/%.0f.";
    } else if (r < -3.0f) {
        v = c;
        form = "%.0f/%.0fT";
    }
    // v is the number under the fraction: 8 gives "1/8". Notes longer than a whole have a v below
    // 1 and are written the other way up, so 0.5 gives "2/1".
    if (v >= 0.8f)
        text = fmt::sprintf(form, 1.0f, v);
    else
        text = fmt::sprintf(form, 1.0f / v, 1.0f);
    return true;
}

bool volumeFaderText(const PUBLIC::VariableInfo<float>& info, float position, std::string& text) {
    // The fifth power is built as (2.37 x) times the fourth power; another grouping could round
    // differently. At position 1 the gain is 3.1623, or 10 dB.
    const float scaled = 2.37f * position;
    const float square = position * position;
    const float fourth = square * square;
    const float gain = scaled * fourth + 0.7923f * square;
    if (!(gain > 0.0f)) {
        text = "-inf";
        return true;
    }
    // 8.685889 is 20 / ln 10, which turns the natural logarithm into decibels.
    return DefaultValueStringizer<float>::instance.valueToString(info, std::log(gain) * 8.685889f, text);
}

bool patternDelayUnitText(std::uint32_t unit, std::string& text) {
    // The table has seven entries, so 6 is the last valid index.
    if (unit >= patternDelayUnitTexts.size()) return false;
    return assign(patternDelayUnitTexts[unit], text);
}

} // namespace OV::V2IMPORT::DESC
