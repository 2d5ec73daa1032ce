// Fuzz entry: arbitrary bytes as the stored numbers and values the conversions take (each four
// bytes one int32 and, read as float, one normalised value), every conversion run on each. Any
// ...ToValue answer outside [0, 1] or a ...FromValue answer outside its domain is a finding too.
#include "synth/modules/ParameterConversions_DSP.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace OV::FUZZ::ParameterConversionsFuzz {

using namespace OV::HALVION;

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

void checkValue(float v) {
    check(v >= 0.0f && v <= 1.0f);
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 4 <= size; at += 4) {
        int32_t i;
        float x;
        std::memcpy(&i, data + at, 4);
        std::memcpy(&x, data + at, 4);
        for (float (*toValue)(int32_t) :
             {filterTypeToValue, oscillatorModeToValue, syncDenominatorToValue, syncNumeratorToValue,
              masterEffect1TypeToValue, masterEffect2TypeToValue})
            checkValue(toValue(i));
        const int32_t filter = filterTypeFromValue(x);
        check(filter >= 0 && filter <= 12);
        const int32_t mode = oscillatorModeFromValue(x);
        check(mode >= 1 && mode <= 5);
        const int32_t denominator = syncDenominatorFromValue(x);
        check(denominator >= 0 && denominator <= 7);
        const int32_t numerator = syncNumeratorFromValue(x);
        check(numerator >= 1 && numerator <= 32);
        const int32_t effect1 = masterEffect1TypeFromValue(x);
        check(effect1 >= 0 && effect1 <= 17);
        const int32_t effect2 = masterEffect2TypeFromValue(x);
        check(effect2 >= 0 && effect2 <= 17);
        const int32_t n = static_cast<int32_t>(i & 0x3F) - 1;
        const int32_t index = normalizedToIndex(x, n);
        check(index >= 0 && (n <= 0 || index <= n));
        indexToNormalized(i, n);
        // Its own inverse wherever the key fits.
        if (i >= 83 - std::numeric_limits<int32_t>::max()) check(wavetableKey(wavetableKey(i)) == i);
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> numbers;
    for (int32_t v : {0, 1, 5, 11, 12, 13, 14, 17, 32, 84, 85, -1, -2})
        numbers.insert(numbers.end(), reinterpret_cast<const uint8_t*>(&v),
                       reinterpret_cast<const uint8_t*>(&v) + 4);
    out.push_back(numbers);
    std::vector<uint8_t> values;
    for (float v : {0.0f, 1.0f / 12.0f, 0.5f, 14.0f / 17.0f, 1.0f})
        values.insert(values.end(), reinterpret_cast<const uint8_t*>(&v),
                      reinterpret_cast<const uint8_t*>(&v) + 4);
    out.push_back(values);
    return out;
}

} // namespace OV::FUZZ::ParameterConversionsFuzz
