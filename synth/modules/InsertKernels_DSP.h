// The four-lane kernels of the voice inserts: delay, sample and hold, bit crusher, frequency shifter,
// high/low-pass filter, sine shaper, parabolic shaper and clipper, and none. The same per-sample
// code runs at whichever of the seven chain positions the insert occupies. InsertLanes is one
// insert's state for one group of four voices; InsertSetup is what all lanes share.
//
// Audio thread: no locks, no allocation, no per-lane branches.
#pragma once

#include "synth/modules/Float4_DSP.h"
#include "synth/modules/LaneDelayLine_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"

#include <cstdint>

namespace OV::HALVION {

namespace InsertKind {
constexpr int32_t delay = 0;
constexpr int32_t sampleAndHold = 1;
constexpr int32_t bitcrush = 2;
constexpr int32_t frequencyShift = 3;
constexpr int32_t filter = 4;
constexpr int32_t sineShaper = 5;
constexpr int32_t parabolicShaper = 6;
constexpr int32_t clip = 7;
constexpr int32_t none = 8;
constexpr int32_t count = 9;
} // namespace InsertKind

// Per insert, all lanes; set when the kind or the rate changes.
struct InsertSetup {
    int32_t kind = InsertKind::none;
    // Kinds 1 and 5: the 10 Hz DC blocker in fixed[0]; kind 3: the twelve all-pass coefficients,
    // four per vector.
    OV::DSP::Float4 fixed[3];
    // The vectors of `kind` at `rate`.
    void configure(int32_t kind, float rate);
};

// One insert's state for one group of four voices.
struct InsertLanes {
    // The smoothed values: m (amount, or the high-pass pitch of the filter kind) and d (drive 0 to 1,
    // or a pitch in octaves), and the frequency shifter's reference pitch.
    OV::DSP::Float4 amount;
    OV::DSP::Float4 drive;
    OV::DSP::Float4 referencePitch;
    // Written by the coefficient stage.
    OV::DSP::Float4 c[5];

    OV::DSP::Float4 phase;
    OV::DSP::Float4 held;
    OV::DSP::Float4 s1;
    OV::DSP::Float4 s2;
    OV::DSP::Float4 previousInput;
    // The frequency shifter's two all-pass chains and its quadrature oscillator (cosine, sine).
    OV::DSP::Float4 chainA[6];
    OV::DSP::Float4 chainB[6];
    OV::DSP::Float4 cosine = 1.0f;
    OV::DSP::Float4 sine;
    // The delay kind's lines; their limits bound the delay.
    LaneDelayGroup line;

    // Zeros every signal state, restarts the line and the oscillator at (1, 0).
    void clear();
};

namespace InsertKernel {

// Coefficients c1..c5 from the smoothed values; nothing for kind none.
void updateCoefficients(InsertLanes& lanes, const InsertSetup& setup, const SampleRateConstants& rate);
// One sample at the insert's position; kind none returns x unchanged.
OV::DSP::Float4 process(InsertLanes& lanes, const InsertSetup& setup, OV::DSP::Float4 x);

} // namespace InsertKernel

// One voice lane of an insert, the group's other lanes left as they are: a voice starts in `lane`
// (its signal states zeroed, its line restarted and its oscillator at (1, 0), as `InsertLanes::clear`
// does for all four), or a voice moves from lane `from` of `source` into lane `to` of `target`
// (values, coefficients and states copied; the delay lines exchanged, so that the delayed signal
// moves with the voice).
void clearInsertLane(InsertLanes& lanes, int32_t lane);
void moveInsertLane(InsertLanes& target, int32_t to, InsertLanes& source, int32_t from);

} // namespace OV::HALVION
