// Converts the blocks of a port block list from one sample rate to another, channel by channel, with
// filter state carried from block to block: a copy for equal rates, Kaiser-windowed sinc polyphase
// filters for integer factors and piecewise-polynomial interpolation for any other ratio.
// configure runs on the main thread while processing is suspended and prepares every table;
// process and advanceWithoutData run on the audio thread and never allocate or lock.
#pragma once

#include "abFramework/AudioBlock_AB.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OV::AB {

// I0, the modified Bessel function of the first kind and order 0, by the Abramowitz-Stegun polynomial
// approximations (series form below 3.75, asymptotic form from there up).
double besselI0(double x);
// sinc(x) windowed by a Kaiser window of beta 8 over x = -8..8; 0 outside and at every other integer.
double kaiserSinc(double x);

// The interpolation kernels of the polynomial mode: one polynomial per unit segment of the distance
// from the kernel centre, in ascending powers, mirrored for negative distances.
struct PolynomialKernel {
    int32_t points = 0;
    int32_t order = 0;
    // segments[s][k]: coefficient of x^k on s <= x < s + 1; points / 2 segments.
    const double (*segments)[6] = nullptr;

    static const PolynomialKernel& forQuality(int32_t quality);
    double operator()(double x) const;
};

class Resampler {
public:
    enum Mode : int32_t {
        modeNone = 0,
        modePolynomial = 1,
        modeCopy = 2,
        modeUpInteger = 3,
        modeDownInteger = 4,
        modeUp2 = 5,
        modeDown2 = 6,
    };
    // Floats of the process-wide buffer of silence that stands in for a missing channel.
    static constexpr uint32_t zeroBufferFrames = 8192;

    Resampler();
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // Same rates and channel count as now: nothing changes. Otherwise a fresh start: empty histories,
    // one input sample pending, phase 0.
    void configure(uint32_t sourceRate, uint32_t destinationRate, uint32_t channels, int32_t quality);

    // The output frames that n further input frames complete.
    uint32_t outputFramesFor(uint32_t n) const;
    // Converts the blocks of `source` into the blocks at the same positions of `destination`. n input
    // frames (negative: the source list's current count) make the destination list's current count of
    // output frames; a call may bring one frame more or less than outputFramesFor, the difference is
    // carried.
    void process(PortBlockList& source, PortBlockList& destination, int32_t n = -1);
    // Moves pending input and phase exactly as process would.
    void advanceWithoutData(uint32_t n, uint32_t m);

    Mode mode() const { return mode_; }
    float ratio() const { return ratio_; }
    int32_t factor() const { return factor_; }
    uint32_t channels() const { return channels_; }
    // Filter delay in input samples, and in milliseconds.
    int32_t delay() const { return delay_; }
    float delayMilliseconds() const { return delayMs_; }
    int32_t pending() const { return pending_; }
    uint32_t phase() const { return phase_; }
    // Input samples that one output sample is computed from.
    int32_t tapCount() const { return taps_; }

private:
    void releaseAll();
    void prepareIntegerMode();
    void preparePolynomialMode(int32_t quality);
    void convert(uint32_t n, uint32_t m);
    void pushInput(uint32_t position);
    void computeOutput(uint32_t position, int32_t lag);

    Mode mode_ = modeNone;
    uint32_t sourceRate_ = 0;
    uint32_t destinationRate_ = 0;
    float ratio_ = 0.0f;
    // The input step per output sample: whole + numerator / denominator.
    uint32_t whole_ = 0;
    uint32_t numerator_ = 0;
    uint32_t denominator_ = 1;
    int32_t delay_ = 0;
    float delayMs_ = 0.0f;
    uint32_t channels_ = 0;
    int32_t factor_ = 1;
    float gain_ = 1.0f;
    // Input samples to take before the next output sample; 0 or below when the history already runs
    // that many samples ahead of it.
    int32_t pending_ = 1;
    // Accumulated step fraction, in units of 1 / denominator.
    uint32_t phase_ = 0;

    // Samples of the filter window and the rounded-up window in groups of four.
    int32_t taps_ = 0;
    int32_t groups_ = 0;
    // Length of each channel's history ring; the ring is stored twice so every window is contiguous.
    int32_t ring_ = 0;
    int32_t writeIndex_ = 0;

    // Integer modes: one row of groups_ x 4 weights per phase, oldest sample first (down modes: one row).
    std::vector<float> rows_;
    // Polynomial mode, per group of four taps: the phase at which each tap enters its next segment and
    // the phase polynomials before and after it, coefficient k of all four taps together.
    std::vector<float> boundaries_;
    std::vector<float> before_;
    std::vector<float> after_;
    int32_t order_ = 0;
    float scale_ = 1.0f;
    // The weights of the current output sample.
    std::vector<float> weights_;

    // Each channel's history ring, ring_ x 2 floats.
    std::vector<std::vector<float>> histories_;
    // The active channels of the current call: source (the zero buffer for a missing one, read in
    // pieces), destination and history; sized at configuration.
    struct Active {
        const float* input = nullptr;
        bool missing = false;
        float* output = nullptr;
        float* history = nullptr;
        AudioBlock* block = nullptr;
        uint32_t channel = 0;
    };
    std::vector<Active> active_;
    uint32_t activeCount_ = 0;
};

} // namespace OV::AB
