// The few formulas the inserts, the master effects and the equalizer share when they turn settings
// into coefficients: the fifth-order tangent series that pre-warps a one-pole section, the pitch to
// frequency map of the synth and the decibel law. Control rate only; the kernels have their own.
#pragma once

#include "platform/vector/Float4.h"

#include <cmath>

namespace OV::HALVION::DETAIL {

// tan(w) to fifth order: w + w^3/3 + 2w^5/15; good to 0.1 % up to w = 0.5.
inline float tanSeries(float w) {
    const float w2 = w * w;
    return w + w * w2 * (1.0f / 3.0f) + 2.0f * w * w2 * w2 * (1.0f / 15.0f);
}

// 1 / x through the hardware estimate and one Newton step, as the kernels divide.
inline float refinedReciprocal(float x) {
    return OV::DSP::reciprocal(OV::DSP::Float4(x)).first();
}

// A pitch in octaves above MIDI note 0 (8.175799 Hz) as a frequency.
inline float pitchToHz(float octaves) {
    return 8.175799f * std::exp2(octaves);
}

// 0.1660964 = log2(10) / 20: a level in decibels as an amplitude.
inline float decibelsToGain(float decibels) {
    return std::exp2(decibels * 0.1660964f);
}

} // namespace OV::HALVION::DETAIL
