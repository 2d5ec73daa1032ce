// The four-lane kernels of the voice filters: thirteen kinds (six ladder responses, two clipped
// state-variable pairs, the Acid ladder, the Scream and Daft feedback shapers, the comb and none),
// each with a coefficient stage run every second output sample and a per-sample stage, followed by
// the filter's DC blocker. FilterLanes is one filter's state for one group of four voices;
// FilterSetup is what all lanes of a filter share and what changes only with its kind or rate.
//
// Audio thread: no locks, no allocation, no per-lane branches.
#pragma once

#include "synth/modules/Float4_DSP.h"
#include "synth/modules/LaneDelayLine_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"

#include <cstdint>

namespace OV::HALVION {

namespace FilterKind {
constexpr int32_t lowpass4 = 0;
constexpr int32_t lowpass2 = 1;
constexpr int32_t highpass4 = 2;
constexpr int32_t highpass2 = 3;
constexpr int32_t allpass = 4;
constexpr int32_t doubleNotch = 5;
constexpr int32_t bandpass = 6;
constexpr int32_t bandreject = 7;
constexpr int32_t acid = 8;
constexpr int32_t scream = 9;
constexpr int32_t daft = 10;
constexpr int32_t comb = 11;
constexpr int32_t none = 12;
constexpr int32_t count = 13;
} // namespace FilterKind

// Per filter, all lanes; set when the kind or the rate changes.
struct FilterSetup {
    int32_t kind = FilterKind::none;
    // Ladder output weights: the input after the feedback subtraction, then the four stages.
    OV::DSP::Float4 weights[5];
    // The ladder's feedback high-pass (3 Hz).
    OV::DSP::Float4 feedbackHighpass;
    // Acid: (F0 - 1, G0, -0.0232457 F0, F1 - 1) and (G1, 0.124678 F1, F2 - 1, G2).
    OV::DSP::Float4 acidA;
    OV::DSP::Float4 acidB;
    OV::DSP::Float4 dcCoefficient;
    // The comb's 10 Hz one-pole.
    OV::DSP::Float4 combPole;

    // The vectors of `kind` at `rate` (the rate the filter runs at).
    void configure(int32_t kind, float rate);
};

// One filter's state for one group of four voices.
struct FilterLanes {
    // The smoothed inputs: cutoff (octaves above 8.1758 Hz), the second value (bandwidth or a second
    // frequency in octaves) and the resonance 0 to 1.
    OV::DSP::Float4 cutoff;
    OV::DSP::Float4 second;
    OV::DSP::Float4 resonance;
    // Written by the coefficient stage.
    OV::DSP::Float4 c[6];
    // The modulation oscillator's filter-FM destination.
    OV::DSP::Float4 fm;
    // The states of the kind, the last output (the feedback source) and the previous input of the
    // two-sample averages.
    OV::DSP::Float4 s[8];
    OV::DSP::Float4 last;
    OV::DSP::Float4 previousInput;
    OV::DSP::Float4 dc;
    // The comb's lines; their limits bound the comb's delay.
    LaneDelayGroup comb;

    // Zeros every signal state and restarts the comb line; inputs and coefficients stay.
    void clear();
};

namespace FilterKernel {

// Coefficients c1..c6 from the smoothed inputs; nothing for kind none.
void updateCoefficients(FilterLanes& f, const FilterSetup& setup, const SampleRateConstants& rate);
// One sample of the filter followed by its DC blocker; kind none passes x.
OV::DSP::Float4 process(FilterLanes& f, const FilterSetup& setup, OV::DSP::Float4 x);
// The comb kind alone (without the DC blocker).
OV::DSP::Float4 processComb(FilterLanes& f, const FilterSetup& setup, OV::DSP::Float4 x);

} // namespace FilterKernel

// One voice lane of a filter, the group's other lanes left as they are: a voice starts in `lane`
// (its signal states zeroed and its comb line restarted, as `FilterLanes::clear` does for all four),
// or a voice moves from lane `from` of `source` into lane `to` of `target` (inputs, coefficients and
// states copied; the comb lines exchanged, so that the delayed signal moves with the voice).
void clearFilterLane(FilterLanes& f, int32_t lane);
void moveFilterLane(FilterLanes& target, int32_t to, FilterLanes& source, int32_t from);

} // namespace OV::HALVION
