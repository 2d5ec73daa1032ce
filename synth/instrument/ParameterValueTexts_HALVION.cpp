// Parameter info, value texts and modulation source labels (see header). Built without
// floating-point contraction: the numbers must print the same on every machine.
#include "synth/instrument/ParameterValueTexts_HALVION.h"

#include "abFramework/IInstrument_AB.h"
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/instrument/WavetableNames_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/modules/Relaxed_DSP.h"
#include "synth/modules/StaticTables_DSP.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace OV::HALVION {

namespace {

// A value that is not a number reads as 0, one outside 0..1 as the nearer end.
float boundedValue(float v) {
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

template <class List> std::string choice(const List& list, int32_t index) {
    const int32_t last = static_cast<int32_t>(std::size(list)) - 1;
    return std::string(list[static_cast<size_t>(std::clamp(index, 0, last))]);
}

std::string onOff(float v) {
    return v > 0.5f ? "on" : "off";
}

// The on/off switches that hosts show as switches.
constexpr uint32_t switchIds[] = {136, 149, 150, 151, 154, 156, 158, 161, 164, 167,
                                  172, 174, 176, 178, 180, 183, 188, 189, 190, 193};

bool isSwitch(uint32_t id) {
    return std::find(std::begin(switchIds), std::end(switchIds), id) != std::end(switchIds);
}

// Filter types whose second parameter is not the frequency-modulation input.
bool filterTakesNoFm(int32_t type) {
    return type == 6 || type == 7 || type == 8 || type == 10;
}

// The ends of a unison crossfade slot's range, scaled: the third and fourth range values, exchanged
// when the scale is negative.
std::string unisonCrossfadeText(const Saturn& slot, float factor, int32_t decimals, float v) {
    float lo = OV::DSP::relaxedLoad(slot.lower);
    float hi = OV::DSP::relaxedLoad(slot.upper);
    if (OV::DSP::relaxedLoad(slot.scale) < 0.0f) std::swap(lo, hi);
    return formatParameterNumber(lo * factor, hi * factor, decimals, v);
}

// The wavetable key an oscillator's wavetable parameter selects: what the engine was last told.
int32_t selectedWavetableKey(HalvionInstrument& instrument, int32_t oscillator) {
    return wavetableIdForParameter(instrument.getParameter(static_cast<uint32_t>(159 + 3 * oscillator)));
}

std::string oscillatorModeText(HalvionInstrument& instrument, int32_t oscillator, float v) {
    // The two virtual-analogue tables (keys 85 and 87) have no modes.
    if (selectedWavetableKey(instrument, oscillator) >= 85) return "n.a.";
    return choice(oscillatorModeNames, oscillatorModeFromValue(v) - 1);
}

std::string filterFmSourceText(const HalvionAudio* engine, float v) {
    std::array<std::string_view, 3> list = {"off", "1", "2"};
    for (int32_t n = 0; n < 2; ++n)
        if (engine && filterTakesNoFm(engine->filterType(n))) list[static_cast<size_t>(n + 1)] = "off";
    return choice(list, normalizedToIndex(v, 2));
}

std::string insertPositionText(const HalvionAudio* engine, bool first, float v) {
    std::array<std::string_view, 8> list = insertPositionNames;
    // The other insert's place is taken; the "Off" place never is.
    const int32_t taken = engine ? (first ? engine->insert2Position() : engine->insert1Position()) : 0;
    if (taken >= 1 && taken <= 7) list[static_cast<size_t>(taken)] = "n.a.";
    return choice(list, normalizedToIndex(v, 7));
}

std::string triggerModeText(HalvionInstrument& instrument, float v) {
    // The voice mode as last set; the third trigger mode exists only outside polyphonic mode.
    const bool polyphonic = normalizedToIndex(instrument.getParameter(191), 2) == 0;
    const std::array<std::string_view, 3> list = {"Always", "Legato", polyphonic ? "n.a." : "Legato Triller"};
    return choice(list, normalizedToIndex(v, 2));
}

} // namespace

std::string formatParameterNumber(float lo, float hi, int32_t decimals, float v) {
    const float shown = lo + (hi - lo) * v;
    const float larger = std::max(std::fabs(lo), std::fabs(hi));
    const bool scientific = larger >= 10000.0f || larger < 0.1f;
    const auto format = [&](float x, int32_t width) {
        return scientific ? fmt::sprintf("%*.3e", width, static_cast<double>(x))
                          : fmt::sprintf("%*.*f", width, decimals, static_cast<double>(x));
    };
    const size_t width = std::max(format(hi, 0).size(), format(lo, 0).size());
    return format(shown, static_cast<int32_t>(width));
}

std::string parameterValueText(HalvionInstrument& instrument, uint32_t id, float v) {
    v = boundedValue(v);
    const HalvionAudio* engine = instrument.engine.get();
    if (isSwitch(id) || (id >= 74 && id <= 81) || (id >= 145 && id <= 148)) return onOff(v);
    switch (id) {
    case 8:
    case 13:
    case 18:
    case 28:
        return formatParameterNumber(-64.0f, 64.0f, 2, v);
    case 12:
    case 17:
    case 22:
    case 25:
    case 27:
    case 39:
    case 54: {
        const int32_t n = static_cast<int32_t>(std::trunc(100.0f * v + 0.5f));
        return fmt::format("{}/{}", 100 - n, n);
    }
    case 56:
    case 131:
    case 132:
    case 133:
    case 134:
    case 135: {
        const int32_t n = static_cast<int32_t>(std::trunc(200.0f * v + 0.5f)) - 100;
        return id == 131 && n == 0 ? "Mono" : fmt::format("{}", n);
    }
    case 129:
        if (engine) return unisonCrossfadeText(engine->unisonPitchCrossfade, 12.0f, 2, v);
        break;
    case 130:
        if (engine) return unisonCrossfadeText(engine->unisonPositionCrossfade, 100.0f, 1, v);
        break;
    case 137:
    case 138:
    case 139:
    case 140:
        return fmt::format("{}", std::clamp(1 + static_cast<int32_t>(std::floor(32.0f * v)), 1, 32));
    case 141:
    case 142:
    case 143:
    case 144:
        return fmt::format(
            "{}", syncDivisors[static_cast<size_t>(std::clamp(static_cast<int32_t>(8.0f * v), 0, 7))]);
    case 152:
        return choice(bypassSourceNames, normalizedToIndex(v, 3));
    case 153:
        return choice(bypassTargetNames, normalizedToIndex(v, 2));
    case 155:
        return choice(masterEffectTypeNames, masterEffect1TypeFromValue(v));
    case 157:
        return choice(masterEffectTypeNames, masterEffect2TypeFromValue(v));
    case 159:
    case 162:
    case 165:
        return choice(wavetableShortNames, normalizedToIndex(v, 86));
    case 160:
    case 163:
    case 166:
        return oscillatorModeText(instrument, static_cast<int32_t>(id - 160) / 3, v);
    case 168:
    case 169:
    case 170:
        return choice(modulationOscillatorSourceNames, normalizedToIndex(v, 3));
    case 171:
        return filterFmSourceText(engine, v);
    case 173: {
        const NoiseTypeName& noise =
            noiseTypeNames[static_cast<size_t>(std::clamp(normalizedToIndex(v, 11), 0, 11))];
        return std::string(noise.shortName);
    }
    case 175:
        return choice(feedbackPositionNames, normalizedToIndex(v, 4));
    case 177:
    case 179:
        return choice(filterTypeNames, filterTypeFromValue(v));
    case 181:
    case 184:
        return choice(insertTypeNames, normalizedToIndex(v, 8));
    case 182:
    case 185:
        return insertPositionText(engine, id == 182, v);
    case 186:
        return fmt::format("{}", normalizedToIndex(v, 63) + 1);
    case 187: {
        // No more unison voices than voices.
        const float w = std::min(boundedValue(instrument.getParameter(186)), v);
        return fmt::format("{}", normalizedToIndex(w, 63) + 1);
    }
    case 191:
        return choice(voiceModeNames, normalizedToIndex(v, 2));
    case 192:
        return triggerModeText(instrument, v);
    case 194:
    case 196:
    case 198:
    case 200:
        return fmt::format("{}", normalizedToIndex(v, 31) + 1);
    case 195:
    case 197:
    case 199:
    case 201:
        return fmt::format("{}",
                           syncDivisors[static_cast<size_t>(std::clamp(normalizedToIndex(v, 7), 0, 7))]);
    default:
        break;
    }
    return formatParameterNumber(0.0f, 100.0f, 0, v);
}

void fillParameterInfo(uint32_t id, OV::AB::ParameterInfo& info) {
    info.defaultValue = 0.0f;
    // The record's automatable mark.
    info.flags[3] = 1;
    if (isSwitch(id)) {
        info.defaultValue = 1.0f;
        info.kind = 2;
        info.switchFlag = 1;
        return;
    }
    struct Row {
        uint32_t first, last;
        float defaultValue;
        int32_t stepCount;
    };
    static constexpr Row rows[] = {
        {8, 9, 0.5f, 0},
        {12, 13, 0.5f, 0},
        {17, 18, 0.5f, 0},
        {22, 22, 0.5f, 0},
        {25, 25, 0.5f, 0},
        {27, 28, 0.5f, 0},
        {45, 47, 0.5f, 0},
        {49, 51, 0.5f, 0},
        {54, 54, 0.5f, 0},
        {56, 61, 0.5f, 0},
        {102, 113, 0.5f, 0},
        {131, 135, 0.5f, 0},
        {52, 53, 0.8f, 0},
        {94, 97, 0.05f, 0},
        {122, 125, 0.1f, 0},
        {10, 11, 1.0f, 0},
        {15, 15, 1.0f, 0},
        {20, 20, 1.0f, 0},
        {62, 69, 1.0f, 0},
        {78, 81, 1.0f, 0},
        {98, 101, 1.0f, 0},
        {114, 117, 1.0f, 0},
        {145, 148, 1.0f, 0},
        // Motion sync numerators and divisors: the number of values, as hosts have always been told.
        {137, 140, 0.0f, 32},
        {141, 144, 0.0f, 8},
        {155, 155, 0.0f, 17},
        {157, 157, 0.0f, 14},
        // The third wavetable in parameter order.
        {159, 159, 2.0f / 86.0f, 86},
        {162, 162, 2.0f / 86.0f, 86},
        {165, 165, 2.0f / 86.0f, 86},
        {160, 160, 0.0f, 4},
        {163, 163, 0.0f, 4},
        {166, 166, 0.0f, 4},
        {175, 175, 0.0f, 4},
        {152, 152, 0.0f, 3},
        {168, 170, 0.0f, 3},
        {153, 153, 0.0f, 2},
        {171, 171, 0.0f, 2},
        {191, 192, 0.0f, 2},
        {173, 173, 0.0f, 11},
        {177, 177, 0.0f, 12},
        {179, 179, 0.0f, 12},
        {181, 181, 0.0f, 8},
        {184, 184, 0.0f, 8},
        {182, 182, 0.0f, 7},
        {185, 185, 0.0f, 7},
        {195, 195, 0.0f, 7},
        {197, 197, 0.0f, 7},
        {199, 199, 0.0f, 7},
        {201, 201, 0.0f, 7},
        {186, 186, 0.5f, 63},
        {187, 187, 0.0f, 63},
        {194, 194, 0.0f, 31},
        {196, 196, 0.0f, 31},
        {198, 198, 0.0f, 31},
        {200, 200, 0.0f, 31},
    };
    for (const Row& row : rows) {
        if (id < row.first || id > row.last) continue;
        info.defaultValue = row.defaultValue;
        info.stepCount = row.stepCount;
        return;
    }
}

void HalvionInstrument::getParameterInfo(uint32_t id, OV::AB::ParameterInfo& info) {
    OV::SND::Instrument::getParameterInfo(id, info);
    fillParameterInfo(id, info);
}

bool HalvionInstrument::getParameterValueText(uint32_t id, float v, std::string& text) {
    text = parameterValueText(*this, id, v);
    return true;
}

void sourceNumberLabel(int32_t source, std::string& text) {
    text = fmt::format("{}", static_cast<int64_t>(source) + 1);
}

void macroSourceLabel(int32_t source, std::string& text) {
    text = fmt::format("{}", static_cast<int64_t>(source) - 12);
}

void adSourceLabel(std::string& text) {
    text = "AD";
}

void voiceSourceLabel(int32_t source, std::string& text) {
    static constexpr const char* labels[] = {"K", "V", "R", "A"};
    if (source >= 21 && source <= 24) text = labels[source - 21];
}

void modulationSourceLabel(int32_t source, std::string& text, int32_t& labelStyle) {
    text.clear();
    labelStyle = 0;
    if (source >= 0 && source <= 3) {
        sourceNumberLabel(source, text);
        labelStyle = 5;
    } else if (source >= 4 && source <= 7) {
        sourceNumberLabel(source, text);
        labelStyle = 6;
    } else if (source >= 8 && source <= 12) {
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

} // namespace OV::HALVION
