// The shared pitch-to-frequency table of every timed modulation source: 2401 (value, step) pairs
// spanning 2^-20 to 2^20 in 1/60-octave steps, and the lookups built on it. The table is built once,
// before main, and only read afterwards, so every thread may use it without synchronisation.
#pragma once

#include "platform/vector/Float4.h"

#include <cstdint>

namespace OV::HALVION {

struct Exp2PitchTable {
    static constexpr int32_t lastIndex = 2400;
    static constexpr int32_t entryCount = lastIndex + 1;
    // Index of 2^0: the table starts at 2^-20 and has 60 entries per octave.
    static constexpr float unityIndex = 1200.0f;
    static constexpr float entriesPerOctave = 60.0f;

    struct Entry {
        float value;
        // value of the next entry minus this value (float subtraction); 0 for the last entry.
        float step;
    };

    Entry entries[entryCount];
};

// The process's table.
const Exp2PitchTable& exp2PitchTable();

// The table at fractional index a: i = trunc(a); i >= 2400 gives the last value, i < 0 gives 0,
// otherwise value[i] + (a - i) * step[i].
float pitchTableAt(float a);
OV::DSP::Float4 pitchTableAt(OV::DSP::Float4 a);

// Hz of a pitch in semitones (MIDI note numbers, fractional allowed): 8.1758 Hz * 2^(x/12),
// interpolated between table points; note 69 gives 440 Hz.
inline float noteFrequency(float x) {
    return pitchTableAt(5.0f * x + 1381.8816f);
}
inline OV::DSP::Float4 noteFrequency(OV::DSP::Float4 x) {
    return pitchTableAt(OV::DSP::Float4(5.0f) * x + OV::DSP::Float4(1381.8816f));
}

// e^(-v) through the table: its entry at 1200 - 86.5617 * v (86.5617 / 60 is 1 / ln 2).
inline float expNegative(float v) {
    return pitchTableAt(1200.0f - 86.5617f * v);
}
inline OV::DSP::Float4 expNegative(OV::DSP::Float4 v) {
    return pitchTableAt(OV::DSP::Float4(1200.0f) - OV::DSP::Float4(86.5617f) * v);
}

} // namespace OV::HALVION
