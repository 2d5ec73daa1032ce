// Decimation by symmetric FIR: each coefficient multiplies the sum of the two frames at the same
// distance from the output instant, so an output costs one multiply-add per coefficient pair over
// four lanes.
#include "synth/modules/Decimator_DSP.h"

#include "synth/modules/OversamplingTables_DSP.h"

#include "platform/vector/Float4.h"

#include <utility>

namespace OV::HALVION {

namespace {

using OV::DSP::Float4;

// The four lanes of a frame side by side in one vector: each lane's sum takes the same operations in
// the same order as lane by lane. The frame `ago` frames before the next entry lies 4 x ago floats
// below `next` (the ring's copy above it).
struct Accumulator {
    Float4 sum = Float4::zero();
    const float* next;

    explicit Accumulator(const Decimator& d) : next(d.frames[d.writeIndex + d.mask + 1]) {}
    Float4 frame(int32_t ago) const { return Float4::load(next - 4 * ago); }
    void addFrame(int32_t ago, const float* weight) { sum += Float4::loadUnaligned(weight) * frame(ago); }
    // `weight`: one weight in four lanes (a tapLanes row).
    void addPair(int32_t agoA, int32_t agoB, const float* weight) {
        sum += Float4::load(weight) * (frame(agoA) + frame(agoB));
    }
};

// Factor L: centre at x(12 L), pairs at the distances m = aL + r (r = 1 .. L-1, the multiples of L
// left out), in increasing order, one table entry each.
// The pairs are unrolled: their frames lie at fixed distances from the next entry.
template <int32_t factor> void integerFactor(Accumulator& acc, const float (*taps)[4], const float* centre) {
    constexpr int32_t middle = 12 * factor;
    acc.addFrame(middle, centre);
    [&]<int32_t... a>(std::integer_sequence<int32_t, a...>) {
        (
            [&] {
                for (int32_t r = 1; r < factor; ++r) {
                    const int32_t m = a * factor + r;
                    acc.addPair(middle - m, middle + m, taps[a * (factor - 1) + r - 1]);
                }
            }(),
            ...);
    }
    (std::make_integer_sequence<int32_t, 12>{});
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
    for (int32_t i = 0; i < 2 * (mask + 1); ++i)
        for (float& lane : frames[i])
            lane = 0.0f;
    writeIndex = 0;
}

void decimate(float* out, Decimator& d) {
    Accumulator acc(d);
    switch (d.mode) {
    case Decimator::modeFactor2:
        integerFactor<2>(acc, tapLanes2, centre2);
        break;
    case Decimator::modeFactor3:
        integerFactor<3>(acc, tapLanes3, centre3);
        break;
    case Decimator::modeFactor4:
        integerFactor<4>(acc, tapLanes4, centre4);
        break;
    case Decimator::modeThreeHalvesOnFrame: {
        acc.addFrame(18, centre32);
        int32_t tap = 0;
        for (int32_t m = 1; m < 18; ++m) {
            if (m % 3 == 0) continue;
            acc.addPair(18 - m, 18 + m, tapLanes32Even[tap++]);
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
            acc.addPair(18 - k, 19 + k, tapLanes32Odd[tap++]);
        }
        d.mode = Decimator::modeThreeHalvesOnFrame;
        d.framesPerOutput = 1;
        break;
    }
    default: {
        acc.sum = acc.frame(12);
        break;
    }
    }
    acc.sum.storeUnaligned(out);
}

} // namespace OV::HALVION
