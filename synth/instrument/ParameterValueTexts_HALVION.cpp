// Parameter info, value texts and modulation source labels (see header). Built without
// floating-point contraction: the numbers must print the same on every machine.
#include "synth/instrument/ParameterValueTexts_HALVION.h"

#include "abFramework/IInstrument_AB.h"
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/instrument/WavetableNames_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/StaticTables_DSP.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace OV::HALVION {

namespace {

using P = ParameterId;

// A value that is not a number reads as 0, one outside 0..1 as the nearer end.
float boundedValue(float v) {
    // The negated comparison is what catches a value that is not a number: every comparison with
    // it is false, so `v < 0.0f` would let it through to the integer casts further down.
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// Clamping the index means that a value conversion one step too high shows the last entry instead
// of reading past the list. The list must not be empty, because std::clamp needs 0 <= last. The
// result is a copy, since some callers pass a list that lives on their own stack.
template <class List> std::string choice(const List& list, int32_t index) {
    const int32_t last = static_cast<int32_t>(std::size(list)) - 1;
    return std::string(list[static_cast<size_t>(std::clamp(index, 0, last))]);
}

std::string onOff(float v) {
    // Exactly 0.5 still reads "off".
    return v > 0.5f ? "on" : "off";
}

// The on/off switches that hosts show as switches.
constexpr ParameterId switchIds[] = {P::envelopeHoldReset,
                                     P::ampOn,
                                     P::eqOn,
                                     P::bypassOn,
                                     P::masterFx1On,
                                     P::masterFx2On,
                                     P::osc1On,
                                     P::osc2On,
                                     P::osc3On,
                                     P::modOscOn,
                                     P::noiseOn,
                                     P::feedbackOn,
                                     P::filter1On,
                                     P::filter2On,
                                     P::insert1On,
                                     P::insert2On,
                                     P::unisonoSpreadPitchOn,
                                     P::unisonoSpreadPositionOn,
                                     P::unisonoSpreadPanOn,
                                     P::vibratoMonoOn};

// Compares plain numbers, so an id that belongs to no parameter simply matches nothing. Both the
// value text and the info record depend on this list: an id added to it changes its text to on/off
// and also gets the switch marks.
bool isSwitch(uint32_t id) {
    return std::any_of(std::begin(switchIds), std::end(switchIds),
                       [id](ParameterId s) { return static_cast<uint32_t>(idNumber(s)) == id; });
}

// The motion slots' sync, restart and position-sync switches, shown as "on" and "off" too.
bool isMotionSwitch(uint32_t id) {
    // The minimum is taken unsigned, before the cast, so an id such as 0xFFFFFFFF cannot turn into
    // a negative row number. Ids from parameterIdCount upwards all share the row at index
    // parameterIdCount.
    const ParameterRow& row = parameterRow(static_cast<int32_t>(std::min<uint32_t>(id, parameterIdCount)));
    // The slot number is read as a MotionSetting only for rows that pass this test.
    if (row.setter != ParameterSetter::motionParameter || row.owner != SaturnOwner::none) return false;
    const auto setting = static_cast<MotionSetting>(row.slot);
    return setting == MotionSetting::sync || setting == MotionSetting::restart ||
           setting == MotionSetting::positionSync;
}

// The wavetable and mode ids of oscillators 1-3.
constexpr ParameterId wavetableIds[] = {P::osc1Wavetable, P::osc2Wavetable, P::osc3Wavetable};

// The ends of a unison crossfade slot's range, scaled: the third and fourth range values, exchanged
// when the scale is negative.
std::string unisonCrossfadeText(const Saturn& slot, float factor, int32_t decimals, float v) {
    // Example with factor 12 and two decimals: range -0.5 to 0.5 and a negative scale give lo =
    // 0.5 and hi = -0.5, so v = 0 prints " 6.00" and v = 1 prints "-6.00". The formatter accepts
    // ends in falling order.
    float lo = slot.lower.load();
    float hi = slot.upper.load();
    if (slot.scale.load() < 0.0f) std::swap(lo, hi);
    return formatParameterNumber(lo * factor, hi * factor, decimals, v);
}

// The wavetable key an oscillator's wavetable parameter selects: what the engine was last told.
int32_t selectedWavetableKey(HalvionInstrument& instrument, int32_t oscillator) {
    // Reads the instrument's stored parameter, not the value whose text is being asked for. The
    // key is not a position in wavetableShortNames: position 85 there is "Melan", while key 85 is
    // a virtual-analogue table. The oscillator index must be 0-2.
    const auto id = static_cast<uint32_t>(idNumber(wavetableIds[oscillator]));
    return wavetableIdForParameter(instrument.getParameter(id));
}

std::string oscillatorModeText(HalvionInstrument& instrument, int32_t oscillator, float v) {
    // The two virtual-analogue tables (keys 85 and 87) have no modes.
    if (selectedWavetableKey(instrument, oscillator) >= 85) return "n.a.";
    // Mode numbers start at 1 and the name list at 0, hence the subtraction; mode 5 reads entry 4,
    // "Spectrum".
    return choice(oscillatorModeNames, oscillatorModeFromValue(v) - 1);
}

std::string filterFmSourceText(const HalvionAudio* engine, float v) {
    // A local list, because entries are overwritten according to the current filter types. If only
    // the first filter takes no modulation, it becomes "off", "off", "2". Without an engine both
    // filters stay selectable.
    std::array<std::string_view, 3> list = {"off", "1", "2"};
    for (int32_t n = 0; n < 2; ++n)
        if (engine && filterTakesNoFm(engine->filterType(n))) list[static_cast<size_t>(n + 1)] = "off";
    return choice(list, normalizedToIndex(v, 2));
}

std::string insertPositionText(const HalvionAudio* engine, bool first, float v) {
    // A copy of the constant table, so that one entry can be blanked out for this call alone.
    std::array<std::string_view, 8> list = insertPositionNames;
    // The other insert's place is taken; the "Off" place never is.
    const int32_t taken = engine ? (first ? engine->insert2Position() : engine->insert1Position()) : 0;
    // The bounds do two jobs: they leave place 0 selectable for both inserts and keep an
    // unexpected position from indexing outside the eight entries. Example: with insert 2 at
    // position 3, the text for insert 1 at index 3 is "n.a." instead of "Post F1".
    if (taken >= 1 && taken <= 7) list[static_cast<size_t>(taken)] = "n.a.";
    return choice(list, normalizedToIndex(v, 7));
}

std::string triggerModeText(HalvionInstrument& instrument, float v) {
    // The voice mode as last set; the third trigger mode exists only outside polyphonic mode.
    const bool polyphonic =
        normalizedToIndex(instrument.getParameter(static_cast<uint32_t>(idNumber(P::voiceMode))), 2) == 0;
    // The entry is replaced and not removed, so the indices of the trigger modes are the same in
    // every voice mode.
    const std::array<std::string_view, 3> list = {"Always", "Legato", polyphonic ? "n.a." : "Legato Triller"};
    return choice(list, normalizedToIndex(v, 2));
}

} // namespace

// Example for lo = -64, hi = 64 and two decimals: the ends print as "64.00" and "-64.00", so the
// width is 6 and v = 0.5 gives "  0.00". With lo = 0, hi = 100 and no decimals, v = 0.25 gives "
// 25".
std::string formatParameterNumber(float lo, float hi, int32_t decimals, float v) {
    const float shown = lo + (hi - lo) * v;
    // The notation is chosen from the ends and not from the shown value, so it stays the same over
    // the whole range. A range whose ends are both 0 counts as below 0.1 and prints as
    // "0.000e+00".
    const float larger = std::max(std::fabs(lo), std::fabs(hi));
    const bool scientific = larger >= 10000.0f || larger < 0.1f;
    const auto format = [&](float x, int32_t width) {
        return scientific ? fmt::sprintf("%*.3e", width, static_cast<double>(x))
                          : fmt::sprintf("%*.*f", width, decimals, static_cast<double>(x));
    };
    // Width 0 means no padding, so these two calls measure the bare length of each end. Both are
    // needed because a minus sign can make the lower end the longer text.
    const size_t width = std::max(format(hi, 0).size(), format(lo, 0).size());
    return format(shown, static_cast<int32_t>(width));
}

// The order of the tests matters: switches first, then the motion slots' counted settings, then
// the cases by row id. Whatever none of them answers ends as a percentage.
std::string parameterValueText(HalvionInstrument& instrument, const HalvionAudio* engine, uint32_t id,
                               float v) {
    // Must come before anything else, since the integer casts below are undefined for a value that
    // is not a number or is far out of range.
    v = boundedValue(v);
    if (isSwitch(id) || isMotionSwitch(id)) return onOff(v);
    const ParameterRow& row = parameterRow(static_cast<int32_t>(std::min<uint32_t>(id, parameterIdCount)));
    if (row.setter == ParameterSetter::motionParameter && row.owner == SaturnOwner::none) {
        // The range is cut into 32 equal parts: v = 0 gives 1 and v = 0.5 gives 17. At v = 1 the
        // sum is 33, which the clamp brings back to 32.
        if (static_cast<MotionSetting>(row.slot) == MotionSetting::numerator)
            return fmt::format("{}", std::clamp(1 + static_cast<int32_t>(std::floor(32.0f * v)), 1, 32));
        // Eight equal parts in the same way: v = 0.5 gives index 4, divisor 12; v = 1 gives 8,
        // clamped to index 7, divisor 32.
        if (static_cast<MotionSetting>(row.slot) == MotionSetting::denominator)
            return fmt::format(
                "{}", syncDivisors[static_cast<size_t>(std::clamp(static_cast<int32_t>(8.0f * v), 0, 7))]);
    }
    // Motion settings other than the switches, numerator and denominator also arrive here.
    switch (row.id) {
    case P::osc1Pitch:
    case P::osc2Pitch:
    case P::osc3Pitch:
    case P::modOscPitch:
        // The centre v = 0.5 is 0 and v = 0.75 is 32.
        return formatParameterNumber(-64.0f, 64.0f, 2, v);
    case P::osc1FilterRouting:
    case P::osc2FilterRouting:
    case P::osc3FilterRouting:
    case P::noiseFilterRouting:
    case P::feedbackFilterRouting:
    case P::serialParallel:
    case P::filterCrossfade: {
        // Only the second share is rounded and the first is the rest, so the pair adds up to 100:
        // v = 0.25 gives "75/25". Rounding each share separately could give 101.
        const int32_t n = static_cast<int32_t>(std::trunc(100.0f * v + 0.5f));
        return fmt::format("{}/{}", 100 - n, n);
    }
    case P::pan:
    case P::unisonPanCrossfade:
    case P::eqLowShelfBoost:
    case P::eqPeakBoost:
    case P::eqPeakFrequency:
    case P::eqHighShelfBoost: {
        // The rounding happens before 100 is taken off, while the number is still positive, so
        // truncation rounds the same way on both sides of the centre. v = 0 gives -100, v = 0.5
        // gives 0 and v = 0.75 gives 50.
        const int32_t n = static_cast<int32_t>(std::trunc(200.0f * v + 0.5f)) - 100;
        return row.id == P::unisonPanCrossfade && n == 0 ? "Mono" : fmt::format("{}", n);
    }
    case P::unisonPitchCrossfade:
        // The range comes from the engine's live slot, so without an engine the text falls back to
        // the percentage at the end.
        if (engine) return unisonCrossfadeText(engine->unisonPitchCrossfadeSlot(), 12.0f, 2, v);
        break;
    case P::unisonPositionCrossfade:
        if (engine) return unisonCrossfadeText(engine->unisonPositionCrossfadeSlot(), 100.0f, 1, v);
        break;
    case P::bypassSource:
        return choice(bypassSourceNames, normalizedToIndex(v, 3));
    case P::bypassTarget:
        return choice(bypassTargetNames, normalizedToIndex(v, 2));
    case P::masterFx1Type:
        return choice(masterEffectTypeNames, masterEffect1TypeFromValue(v));
    case P::masterFx2Type:
        return choice(masterEffectTypeNames, masterEffect2TypeFromValue(v));
    case P::osc1Wavetable:
    case P::osc2Wavetable:
    case P::osc3Wavetable:
        // 86 is the last index of the 87 names. It is written out here and in the step table of
        // fillParameterInfo, so adding a wavetable means changing both.
        return choice(wavetableShortNames, normalizedToIndex(v, 86));
    case P::osc1Mode:
    case P::osc2Mode:
    case P::osc3Mode:
        // The row's index selects the oscillator and is used unchecked as an index into
        // wavetableIds.
        return oscillatorModeText(instrument, row.index, v);
    case P::modOscRingModOsc:
    case P::modOscPhaseOsc:
    case P::modOscPositionOsc:
        return choice(modulationOscillatorSourceNames, normalizedToIndex(v, 3));
    case P::modOscFilterFmOsc:
        return filterFmSourceText(engine, v);
    case P::noiseType: {
        // Entries are name pairs and not plain strings, so choice cannot be used and the index is
        // clamped here.
        const NoiseTypeName& noise =
            noiseTypeNames[static_cast<size_t>(std::clamp(normalizedToIndex(v, 11), 0, 11))];
        return std::string(noise.shortName);
    }
    case P::feedbackPosition:
        return choice(feedbackPositionNames, normalizedToIndex(v, 4));
    case P::filter1Type:
    case P::filter2Type:
        return choice(filterTypeNames, filterTypeFromValue(v));
    case P::insert1Type:
    case P::insert2Type:
        return choice(insertTypeNames, normalizedToIndex(v, 8));
    case P::insert1Position:
    case P::insert2Position:
        return insertPositionText(engine, row.index == 0, v);
    case P::maxVoices:
        return fmt::format("{}", normalizedToIndex(v, 63) + 1);
    case P::unisono: {
        // No more unison voices than voices.
        const float w =
            std::min(boundedValue(instrument.getParameter(static_cast<uint32_t>(idNumber(P::maxVoices)))), v);
        // The limit is applied to the normalised values, which works because both parameters go
        // through the same 63-step conversion. If the stored voice count is below v, the text is
        // the one maxVoices itself would show.
        return fmt::format("{}", normalizedToIndex(w, 63) + 1);
    }
    case P::voiceMode:
        return choice(voiceModeNames, normalizedToIndex(v, 2));
    case P::triggerMode:
        return triggerModeText(instrument, v);
    case P::masterFx1SyncLeftNumerator:
    case P::masterFx1SyncRightNumerator:
    case P::masterFx2SyncLeftNumerator:
    case P::masterFx2SyncRightNumerator:
        // These numerators use normalizedToIndex, while those of the motion slots are cut into
        // equal parts by floor. The same v can therefore give different numbers in the two groups.
        return fmt::format("{}", normalizedToIndex(v, 31) + 1);
    case P::masterFx1SyncLeftDenominator:
    case P::masterFx1SyncRightDenominator:
    case P::masterFx2SyncLeftDenominator:
    case P::masterFx2SyncRightDenominator:
        return fmt::format("{}",
                           syncDivisors[static_cast<size_t>(std::clamp(normalizedToIndex(v, 7), 0, 7))]);
    default:
        break;
    }
    // The common text: a whole percentage padded to three characters, such as " 50" for v = 0.5.
    return formatParameterNumber(0.0f, 100.0f, 0, v);
}

// Writes only the fields it has something to say about and leaves the others as the caller filled
// them, so the record must be initialised beforehand.
void fillParameterInfo(uint32_t id, OV::AB::ParameterInfo& info) {
    const ParameterRow& row = parameterRow(static_cast<int32_t>(std::min<uint32_t>(id, parameterIdCount)));
    info.defaultValue = row.defaultValue;
    // The record's automatable mark.
    info.flags[3] = 1;
    // Returns before the step table, so a switch keeps the step count already in the record. The
    // motion slots' switches are not matched here: they show on/off texts but get no switch marks.
    if (isSwitch(id)) {
        info.kind = 2;
        info.switchFlag = 1;
        return;
    }
    struct StepRow {
        // For choice lists the count is the last index and not the number of entries: 12 for the
        // 13 filter types, 8 for the 9 insert types.
        ParameterId id;
        int32_t stepCount;
    };
    // The number of steps hosts have always been told (the motion sync numerators and divisors by
    // their number of values).
    static constexpr StepRow steps[] = {
        {P::mod5Numerator, 32},
        {P::mod6Numerator, 32},
        {P::mod7Numerator, 32},
        {P::mod8Numerator, 32},
        {P::mod5Denominator, 8},
        {P::mod6Denominator, 8},
        {P::mod7Denominator, 8},
        {P::mod8Denominator, 8},
        {P::bypassSource, 3},
        {P::bypassTarget, 2},
        {P::masterFx1Type, 17},
        {P::masterFx2Type, 14},
        {P::osc1Wavetable, 86},
        {P::osc1Mode, 4},
        {P::osc2Wavetable, 86},
        {P::osc2Mode, 4},
        {P::osc3Wavetable, 86},
        {P::osc3Mode, 4},
        {P::modOscRingModOsc, 3},
        {P::modOscPhaseOsc, 3},
        {P::modOscPositionOsc, 3},
        {P::modOscFilterFmOsc, 2},
        {P::noiseType, 11},
        {P::feedbackPosition, 4},
        {P::filter1Type, 12},
        {P::filter2Type, 12},
        {P::insert1Type, 8},
        {P::insert1Position, 7},
        {P::insert2Type, 8},
        {P::insert2Position, 7},
        {P::maxVoices, 63},
        {P::unisono, 63},
        {P::voiceMode, 2},
        {P::triggerMode, 2},
        {P::masterFx1SyncLeftNumerator, 31},
        {P::masterFx1SyncLeftDenominator, 7},
        {P::masterFx1SyncRightNumerator, 31},
        {P::masterFx1SyncRightDenominator, 7},
        {P::masterFx2SyncLeftNumerator, 31},
        {P::masterFx2SyncLeftDenominator, 7},
        {P::masterFx2SyncRightNumerator, 31},
        {P::masterFx2SyncRightDenominator, 7},
    };
    // An id without a row keeps the step count it came with.
    for (const StepRow& step : steps)
        if (static_cast<uint32_t>(idNumber(step.id)) == id) info.stepCount = step.stepCount;
}

void HalvionInstrument::getParameterInfo(uint32_t id, OV::AB::ParameterInfo& info) {
    // The base call has to come first, because it fills in the general defaults that the next call
    // then replaces for this id.
    OV::SND::Instrument::getParameterInfo(id, info);
    fillParameterInfo(id, info);
}

bool HalvionInstrument::getParameterValueText(uint32_t id, float v, std::string& text) {
    // The engine may be null here; the texts that depend on it then use their fallbacks. Every id
    // is answered, even one that names no parameter.
    text = parameterValueText(*this, engine.get(), id, v);
    return true;
}

void sourceNumberLabel(int32_t source, std::string& text) {
    // Widened to 64 bits so that adding 1 to the largest int32_t does not overflow.
    text = fmt::format("{}", static_cast<int64_t>(source) + 1);
}

void macroSourceLabel(int32_t source, std::string& text) {
    // Source 13 gives "1" and source 20 gives "8". The widening keeps the subtraction from
    // overflowing near the smallest int32_t.
    text = fmt::format("{}", static_cast<int64_t>(source) - 12);
}

void adSourceLabel(std::string& text) {
    text = "AD";
}

void voiceSourceLabel(int32_t source, std::string& text) {
    static constexpr const char* labels[] = {"K", "V", "R", "A"};
    // The range test protects the array access as well as the caller's text.
    if (source >= 21 && source <= 24) text = labels[source - 21];
}

void modulationSourceLabel(int32_t source, std::string& text, int32_t& labelStyle) {
    // Clearing first gives sources outside 0-24 their empty label, since no branch below runs for
    // them and text may still hold an earlier one.
    text.clear();
    labelStyle = 0;
    if (source >= 0 && source <= 3) {
        sourceNumberLabel(source, text);
        labelStyle = 5;
    } else if (source >= 4 && source <= 7) {
        sourceNumberLabel(source, text);
        labelStyle = 6;
    } else if (source >= 8 && source <= 12) {
        // All five sources from 8 to 12 get the same text and share style 5 with the envelopes, so
        // the label alone does not tell them apart.
        adSourceLabel(text);
        labelStyle = 5;
    } else if (source >= 13 && source <= 20) {
        macroSourceLabel(source, text);
        labelStyle = 7;
    } else if (source >= 21 && source <= 24) {
        voiceSourceLabel(source, text);
        labelStyle = 8;
    }
}

bool filterTakesNoFm(int32_t type) {
    // Type 9 between them does take modulation, so this cannot be shortened to a range. Numbers
    // that are no filter type answer false.
    return type == 6 || type == 7 || type == 8 || type == 10;
}

} // namespace OV::HALVION
