// The kernels of the master section: eighteen master-effect kinds (reverbs, flangers, choruses,
// phasers, delays, the dimension expander and the three tube stages that run oversampled in the first
// slot) and the three-band master equalizer. Each call computes one stereo frame: left and right in
// lanes 0 and 1 of a four-lane vector (the ensemble chorus and the reverb use all four lanes for four
// lines). MasterEffectParameters is what the effect module supplies (smoothed values, fixed
// coefficients); MasterEffectState is the kernels' memory.
//
// Audio thread: no locks, no allocation; the delay storage is made by MasterEffectState::prepare on
// the thread that changes the rate.
#pragma once

#include "platform/vector/Float4.h"
#include "synth/modules/LaneDelayLine_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"

#include <cstdint>

namespace OV::HALVION {

namespace MasterEffectKind {
constexpr int32_t reverb = 0;
constexpr int32_t reverbSmall = 1;
constexpr int32_t flangerPlus = 2;
constexpr int32_t flangerPlus1 = 3;
constexpr int32_t flangerMinus = 4;
constexpr int32_t flangerMinus1 = 5;
constexpr int32_t chorus = 6;
constexpr int32_t chorus1 = 7;
constexpr int32_t chorusEnsemble = 8;
constexpr int32_t phaser = 9;
constexpr int32_t phaser1 = 10;
constexpr int32_t delay = 11;
constexpr int32_t delaySynced = 12;
constexpr int32_t dimension = 13;
constexpr int32_t curveTube = 14;
constexpr int32_t pairTube = 15;
constexpr int32_t foldTube = 16;
constexpr int32_t none = 17;
constexpr int32_t count = 18;
} // namespace MasterEffectKind

// The 257-point plate curve of the curve tube, decreasing from about 0.9059 to 0.3714 (the last point
// repeats the one before it).
const float* tubeCurve();
// The curve at a position clamped to [0, 255], linearly interpolated.
OV::DSP::Float4 readTubeCurve(OV::DSP::Float4 position);

// What the effect module supplies. Values are four-lane; "per channel" means left in lane 0 and
// right in lane 1.
struct MasterEffectParameters {
    int32_t kind = MasterEffectKind::none;
    // Honoured only in the first slot: the tube kinds run inside the oversampled loop.
    uint8_t oversampled = 0;
    // Dry/wet 0 to 1.
    OV::DSP::Float4 mix = 0.5f;
    // LFO rate in Hz (chorus, flanger, phaser unused, reverb, dimension).
    OV::DSP::Float4 rate = 0.5f;
    // Modulation depth: chorus and dimension in seconds, flanger in octaves, phaser in octaves.
    OV::DSP::Float4 depth = 0.5f;
    // Delay: seconds per channel; chorus: the base delay factor; flanger: the base delay in seconds.
    OV::DSP::Float4 time = 0.25f;
    // Delay: gain per channel; flanger and phaser: the feedback amount 0 to 1.
    OV::DSP::Float4 feedback;
    // Flanger: +1 or -1; chorus 6 and 7: the right channel's weight of the crossed LFO.
    OV::DSP::Float4 sign = 1.0f;
    // Flanger and phaser: the right channel's factor on the LFO; chorus: the LFO offset.
    OV::DSP::Float4 stereo = 1.0f;
    // A prewarped one-pole low-pass coefficient (tan of the corner) for the delay, chorus and flanger
    // feedback paths, and (a, b) of a one-pole high-pass, w = (u - a s) b, y = w - s.
    OV::DSP::Float4 lowpass = 1.0f;
    OV::DSP::Float4 highpassA = -1.0f;
    OV::DSP::Float4 highpassB = 1.0f;
    // Flanger: the first-order section on the feedback path, (T g, T - 1, 1 / (T + 1)):
    // w = (u - (T - 1) s) / (T + 1), y = u + T g (w + s_old). Pass-through by default.
    OV::DSP::Float4 feedbackSection = OV::DSP::Float4(0.0f, -1.0f, 1.0f, 0.0f);
    // Phaser: the LFO's approach factor, centre pitch (octaves) and damping zeta.
    float phaserFactor = 0.999f;
    OV::DSP::Float4 centre = 9.0f;
    OV::DSP::Float4 damping = 0.7f;
    // Reverb: pre-delay taps (samples, left and right), the per-channel choice of the pre-delayed
    // signal for the network, the banks' feedback gains, the lattice coefficient, the bank delays in
    // seconds and the tone stage (low corner, low gain, high corner, high gain; corners in radians
    // per sample before the tangent).
    OV::DSP::Int4 preDelay = 1;
    OV::DSP::Mask4 usePreDelayed;
    OV::DSP::Float4 bankFeedback[2];
    OV::DSP::Float4 lattice;
    OV::DSP::Float4 bankDelay[2];
    OV::DSP::Float4 tone = OV::DSP::Float4(0.05f, 1.0f, 0.5f, 1.0f);
    // Tube kinds: drive 0 to 1 and the bias smoothing of the curve tube.
    OV::DSP::Float4 drive;
    OV::DSP::Float4 biasSmoothing = 0.001f;

    // Usable values for `kind` at `rate` (Hz): what the module's own defaults give. Reverb banks and
    // limits follow the rate.
    void setDefaults(int32_t kind, float rate);
};

// A bilinear one-pole's coefficients from its prewarped corner T: T, T - 1 and 1 / (T + 1) (the
// kernels' reciprocal), for a corner that stays put over many frames.
struct OnePoleCoefficients {
    OV::DSP::Float4 t;
    OV::DSP::Float4 tMinusOne;
    OV::DSP::Float4 inverse;

    OnePoleCoefficients() = default;
    explicit OnePoleCoefficients(OV::DSP::Float4 corner)
        : t(corner), tMinusOne(corner - 1.0f), inverse(OV::DSP::reciprocal(corner + 1.0f)) {}
};

struct MasterEffectState {
    // Lines of four lanes: [0] delay, chorus, flanger, dimension and the reverb's pre-delay;
    // [1] and [2] the reverb's two banks.
    LaneDelayGroup lines[3];
    OV::DSP::Float4 phase;
    OV::DSP::Float4 lfo;
    OV::DSP::Float4 previousWet;
    OV::DSP::Float4 s[8];
    // Phaser LFO value and target.
    float phaserValue = 0.0f;
    float phaserTarget = 1.0f;
    // Tube kinds: the call counter and the stored frames of a pair.
    uint32_t calls = 0;
    OV::DSP::Float4 pending;
    OV::DSP::Float4 pendingWet;
    // The reverb's tone stages: the one-pole coefficients of its low and high corners, worked out
    // again only when the corners (lanes 0 and 2 of the parameters' `tone`, bit for bit as in
    // `toneCorners`) change.
    bool toneReady = false;
    OV::DSP::Int4 toneCorners;
    OnePoleCoefficients toneLow;
    OnePoleCoefficients toneHigh;

    // Makes room for `seconds` of delay per lane at `rate`; false when the storage is refused. Not for
    // the audio thread.
    bool prepare(float rate, float seconds);
    // Whether prepare gave the lines their storage.
    bool hasLines() const { return !buffer.empty(); }
    void clear();

private:
    DelayBuffer buffer;
};

namespace MasterEffectKernel {

// One frame through the kernel of p.kind at the output rate (the tube kinds use the dimension
// kernel there); kind none returns the input.
OV::DSP::Float4 process(const MasterEffectParameters& p, MasterEffectState& s, OV::DSP::Float4 x,
                        const SampleRateConstants& rate);
// The first slot's oversampled tube stages: the pair tube for kind 15, the fold stage for 16 and
// the curve stage for any other kind.
OV::DSP::Float4 processOversampled(const MasterEffectParameters& p, MasterEffectState& s, OV::DSP::Float4 x);

OV::DSP::Float4 processDelay(const MasterEffectParameters& p, MasterEffectState& s, OV::DSP::Float4 x,
                             const SampleRateConstants& rate);
OV::DSP::Float4 processChorus(const MasterEffectParameters& p, MasterEffectState& s, OV::DSP::Float4 x,
                              const SampleRateConstants& rate);
OV::DSP::Float4 processFlanger(const MasterEffectParameters& p, MasterEffectState& s, OV::DSP::Float4 x,
                               const SampleRateConstants& rate);
OV::DSP::Float4 processPhaser(const MasterEffectParameters& p, MasterEffectState& s, OV::DSP::Float4 x,
                              const SampleRateConstants& rate);
OV::DSP::Float4 processReverb(const MasterEffectParameters& p, MasterEffectState& s, OV::DSP::Float4 x,
                              const SampleRateConstants& rate);
OV::DSP::Float4 processDimension(const MasterEffectParameters& p, MasterEffectState& s, OV::DSP::Float4 x,
                                 const SampleRateConstants& rate);
OV::DSP::Float4 processCurveTube(const MasterEffectParameters& p, MasterEffectState& s, OV::DSP::Float4 x);
OV::DSP::Float4 processTubePair(const MasterEffectParameters& p, MasterEffectState& s, OV::DSP::Float4 x);
OV::DSP::Float4 processFoldTube(const MasterEffectParameters& p, MasterEffectState& s, OV::DSP::Float4 x);

} // namespace MasterEffectKernel

// What the equalizer's bands take from its values and coefficients: the shelves' one-pole
// coefficients and gains and the peak's feedback and gain factors. They change only when the values
// do (at the ramp steps), so the kernel works them out again only then: `values` and `coefficients`
// hold the bits they were worked out from.
struct MasterEQBands {
    bool ready = false;
    OV::DSP::Int4 values;
    OV::DSP::Int4 coefficients;
    OnePoleCoefficients lowShelf;
    OnePoleCoefficients highShelf;
    // Low-shelf gain^2 - 1 and high-shelf gain^2 - 1.
    OV::DSP::Float4 lowGain;
    OV::DSP::Float4 highGain;
    // The peak section: its two feedback factors, the scale 1 / (a + 1) and the gain of its band.
    OV::DSP::Float4 peakFeedback[2];
    OV::DSP::Float4 peakScale;
    OV::DSP::Float4 peakGain;
};

// The master equalizer: low shelf, peak and high shelf, each a bilinear section, with its smoothed
// values o (peak gain, low-shelf gain, high-shelf gain as amplitudes, peak frequency coefficient)
// and coefficients t (DC blocker, low-shelf base, high-shelf base).
struct MasterEQState {
    uint8_t on = 0;
    float values[4] = {1.0f, 1.0f, 1.0f, 0.1f};
    float coefficients[4] = {0.0005f, 0.02f, 0.5f, 0.0f};
    MasterEQBands bands;
    OV::DSP::Float4 lowShelf;
    OV::DSP::Float4 peak[2];
    OV::DSP::Float4 held;
    OV::DSP::Float4 highShelf;
    OV::DSP::Float4 dc;

    void clear();
};

namespace MasterEQKernel {

// The three bands (when on; one sample of latency) and then the DC blocker in either case.
OV::DSP::Float4 process(MasterEQState& eq, OV::DSP::Float4 x);

} // namespace MasterEQKernel

} // namespace OV::HALVION
