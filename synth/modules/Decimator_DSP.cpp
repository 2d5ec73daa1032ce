// Decimation by symmetric FIR: each coefficient multiplies the sum of the two frames at the same
// distance from the output instant, so an output costs one multiply-add per coefficient pair over
// four lanes.
#include "synth/modules/Decimator_DSP.h"

#include "synth/modules/OversamplingTables_DSP.h"

namespace OV::HALVION {

namespace {

struct Accumulator {
    float sum[4] = {};

    void addFrame(const Decimator& d, int32_t ago, const float* weight) {
        const float* x = d.frames[(d.writeIndex - ago) & d.mask];
        for (int lane = 0; lane < 4; ++lane)
            sum[lane] += weight[lane] * x[lane];
    }
    void addPair(const Decimator& d, int32_t agoA, int32_t agoB, float weight) {
        const float* a = d.frames[(d.writeIndex - agoA) & d.mask];
        const float* b = d.frames[(d.writeIndex - agoB) & d.mask];
        for (int lane = 0; lane < 4; ++lane)
            sum[lane] += weight * (a[lane] + b[lane]);
    }
};

// Factor L: centre at x(12 L), pairs at the distances m = aL + r (r = 1 .. L-1, the multiples of L
// left out), in increasing order, one table entry each.
template <int32_t factor>
void integerFactor(Accumulator& acc, const Decimator& d, const float* taps, const float* centre) {
    constexpr int32_t middle = 12 * factor;
    acc.addFrame(d, middle, centre);
    const float* tap = taps;
    for (int32_t a = 0; a < 12; ++a)
        for (int32_t r = 1; r < factor; ++r) {
            const int32_t m = a * factor + r;
            acc.addPair(d, middle - m, middle + m, *tap++);
        }
}

} // namespace

void Decimator::configure(int32_t factor, int32_t divisor, int32_t width) {
    mode = modeDelay;
    mask = 15;
    framesPerOutput = 1;
    if (width == 4) {
        if (divisor == 1 && factor == 2) {
            mode = modeFactor2;
            mask = 63;
            framesPerOutput = 2;
        } else if (divisor == 1 && factor == 3) {
            mode = modeFactor3;
            mask = 127;
            framesPerOutput = 3;
        } else if (divisor == 1 && factor == 4) {
            mode = modeFactor4;
            mask = 127;
            framesPerOutput = 4;
        } else if (divisor == 2 && factor == 3) {
            mode = modeThreeHalvesOnFrame;
            mask = 63;
            framesPerOutput = 1;
        }
    }
    reset();
}

void Decimator::reset() {
    for (int32_t i = 0; i <= mask; ++i)
        for (float& lane : frames[i])
            lane = 0.0f;
    writeIndex = 0;
}

void decimate(float* out, Decimator& d) {
    Accumulator acc;
    switch (d.mode) {
    case Decimator::modeFactor2:
        integerFactor<2>(acc, d, taps2, centre2);
        break;
    case Decimator::modeFactor3:
        integerFactor<3>(acc, d, taps3, centre3);
        break;
    case Decimator::modeFactor4:
        integerFactor<4>(acc, d, taps4, centre4);
        break;
    case Decimator::modeThreeHalvesOnFrame: {
        acc.addFrame(d, 18, centre32);
        int32_t tap = 0;
        for (int32_t m = 1; m < 18; ++m) {
            if (m % 3 == 0) continue;
            acc.addPair(d, 18 - m, 18 + m, taps32Even[tap++]);
        }
        d.mode = Decimator::modeThreeHalvesBetween;
        d.framesPerOutput = 2;
        break;
    }
    case Decimator::modeThreeHalvesBetween: {
        // Half-way between x(18) and x(19): the pairs (18 - k, 19 + k) at distances k + 0.5, leaving
        // out the distances where 2d/3 is whole (k = 1, 4, 7, ...).
        int32_t tap = 0;
        for (int32_t k = 0; k < 18; ++k) {
            if (k % 3 == 1) continue;
            acc.addPair(d, 18 - k, 19 + k, taps32Odd[tap++]);
        }
        d.mode = Decimator::modeThreeHalvesOnFrame;
        d.framesPerOutput = 1;
        break;
    }
    default: {
        const float* x = d.frames[(d.writeIndex - 12) & d.mask];
        for (int lane = 0; lane < 4; ++lane)
            acc.sum[lane] = x[lane];
        break;
    }
    }
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = acc.sum[lane];
}

} // namespace OV::HALVION
