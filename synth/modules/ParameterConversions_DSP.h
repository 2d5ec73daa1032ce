// Conversions between the engine's type, mode and sync numbers and the normalised values of the
// choice parameters that offer them. The menus list the choices in an order of their own (the
// "none" entry first, a few entries swapped or left out), so each pair maps through that order.
// Used by the parameter dispatch, the value texts, the editor and the engine-state reader. Free
// functions without state, safe on any thread. Numbers come from stored files: a number outside the
// menu's domain converts as the nearest number inside it, so every ...ToValue answer lies in [0, 1].
#pragma once

#include <cstdint>

namespace OV::HALVION {

// i / n; 0 for n of 0 or less.
float indexToNormalized(int32_t i, int32_t n);
// floor((n + 1) x) limited to 0..n: the choice of n + 1 that the value x selects. NaN gives 0.
int32_t normalizedToIndex(float x, int32_t n);

// Filter types 0-12; 11 is "no filter" and comes first, 12 comes last.
float filterTypeToValue(int32_t type);
int32_t filterTypeFromValue(float x);

// Oscillator modes 1-5; 5 comes first and 1 last.
float oscillatorModeToValue(int32_t mode);
int32_t oscillatorModeFromValue(float x);

// Sync denominator index 0-7 and numerator 1-32 of the master effects.
float syncDenominatorToValue(int32_t index);
int32_t syncDenominatorFromValue(float x);
float syncNumeratorToValue(int32_t numerator);
int32_t syncNumeratorFromValue(float x);

// Master effect types 0-17; 17 is "no effect" and comes first. Effect 1 offers every type with 13
// and 14 in swapped places; effect 2 offers no type 13, which shows at the place of type 14.
float masterEffect1TypeToValue(int32_t type);
int32_t masterEffect1TypeFromValue(float x);
float masterEffect2TypeToValue(int32_t type);
int32_t masterEffect2TypeFromValue(float x);

// Stored wavetable indices 0-84 (and -1) are the built-in tables; 85 and above are the user tables
// with keys -2 and below. The mapping is its own inverse; an index below 83 - INT32_MAX, whose key
// would not fit, maps as that lowest index.
int32_t wavetableKey(int32_t index);

} // namespace OV::HALVION
