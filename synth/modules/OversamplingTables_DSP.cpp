// The decimation filter tables. Entries are K(t) rounded to float first and then scaled in float,
// so the tables come out bit for bit the same whichever way the scale is applied.
#include "synth/modules/OversamplingTables_DSP.h"

#include "platform/vector/VectorOps.h"

#include <cmath>
#include <numbers>

namespace OV::HALVION {

// Samples one windowed sinc at the frame distances each decimation factor needs and scales the
// samples by 1 / factor. The order inside buildOversamplingTables matters: the loops write
// unscaled samples, the scaling then works in place, and the lane copies come last so that they
// hold scaled weights. Because the loops rewrite every entry first, a repeated call does not
// compound the scale.
alignas(16) float taps2[taps2Count];
alignas(16) float taps3[taps3Count];
alignas(16) float taps4[taps4Count];
alignas(16) float taps32Even[taps32Count];
alignas(16) float taps32Odd[taps32Count];
alignas(16) float tapLanes2[taps2Count][4];
alignas(16) float tapLanes3[taps3Count][4];
alignas(16) float tapLanes4[taps4Count][4];
alignas(16) float tapLanes32Even[taps32Count][4];
alignas(16) float tapLanes32Odd[taps32Count][4];
alignas(16) float centre2[4];
alignas(16) float centre3[4];
alignas(16) float centre4[4];
alignas(16) float centre32[4];

namespace {

// Measured in output samples, so the window reaches 12 to either side of the centre. The largest
// distance sampled below is 11.75, which keeps each tap inside it.
constexpr double windowLength = 24.0;
constexpr double windowBeta = 8.0;

float prototype(double t) {
    return static_cast<float>(kaiserSinc(windowLength, windowBeta, t));
}

void setLanes(float (&lanes)[4], float value) {
    for (float& lane : lanes)
        lane = value;
}

} // namespace

// Each polynomial fits only its own side of 3.75, and the tables use both: with beta 8 the
// argument falls from 8 at the centre to 3.75 near t = 10.6.
double besselI0(double x) {
    const double ax = std::fabs(x);
    if (ax < 3.75) {
        const double t = x / 3.75;
        const double y = t * t;
        return 1.0 +
               y * (3.5156229 +
                    y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813)))));
    }
    const double y = 3.75 / ax;
    const double poly =
        0.39894228 +
        y * (0.01328592 +
             y * (0.00225319 +
                  y * (-0.00157565 +
                       y * (0.00916281 +
                            y * (-0.02057706 + y * (0.02635537 + y * (-0.01647633 + y * 0.00392377)))))));
    return poly * std::exp(ax) / std::sqrt(ax);
}

double kaiserSinc(double n, double beta, double t) {
    const double pt = std::numbers::pi * t;
    const double sinc = std::fabs(pt) <= 1e-10 ? 1.0 : std::sin(pt) / pt;
    const double r = 2.0 * t / n;
    const double inside = 1.0 - r * r;
    // Beyond t = n / 2 the square root below would take a negative number and give NaN; the window
    // is 0 there.
    if (inside < 0.0) return 0.0;
    return sinc * besselI0(beta * std::sqrt(inside)) / besselI0(beta);
}

void buildOversamplingTables() {
    const float half = 0.5f;
    const float third = 1.0f / 3.0f;
    const float quarter = 0.25f;
    const float twoThirds = 2.0f / 3.0f;

    for (int i = 0; i < 12; ++i)
        taps2[i] = prototype(i + 0.5);
    // t is the frame distance divided by the factor: taps3[2] belongs to distance 4, so t = 4 / 3.
    // Distance 3 would be t = 1, a zero of the sinc, and has no entry.
    for (int a = 0; a < 12; ++a) {
        taps3[2 * a] = prototype(a + 1.0 / 3.0);
        taps3[2 * a + 1] = prototype(a + 2.0 / 3.0);
        taps4[3 * a] = prototype(a + 0.25);
        taps4[3 * a + 1] = prototype(a + 0.5);
        taps4[3 * a + 2] = prototype(a + 0.75);
    }
    // A frame is 2 / 3 of an output sample here, so the pattern repeats every three frames. Even
    // holds distances 1, 2, 4, 5 and so on, Odd 0.5, 2.5, 3.5, 5.5; Odd skips 1.5 because that is
    // t = 1.
    for (int j = 0; j < 6; ++j) {
        const double a = 2.0 * j;
        taps32Even[2 * j] = prototype(a + 2.0 / 3.0);
        taps32Even[2 * j + 1] = prototype(a + 4.0 / 3.0);
        taps32Odd[2 * j] = prototype(a + 1.0 / 3.0);
        taps32Odd[2 * j + 1] = prototype(a + 5.0 / 3.0);
    }

    OV::PLATFORM::scaleStrided(half, taps2, taps2Count, 1);
    OV::PLATFORM::scaleStrided(third, taps3, taps3Count, 1);
    OV::PLATFORM::scaleStrided(quarter, taps4, taps4Count, 1);
    OV::PLATFORM::scaleStrided(twoThirds, taps32Even, taps32Count, 1);
    OV::PLATFORM::scaleStrided(twoThirds, taps32Odd, taps32Count, 1);

    const auto copyLanes = [](float(*lanes)[4], const float* taps, int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            setLanes(lanes[i], taps[i]);
    };
    copyLanes(tapLanes2, taps2, taps2Count);
    copyLanes(tapLanes3, taps3, taps3Count);
    copyLanes(tapLanes4, taps4, taps4Count);
    copyLanes(tapLanes32Even, taps32Even, taps32Count);
    copyLanes(tapLanes32Odd, taps32Odd, taps32Count);

    setLanes(centre2, half);
    setLanes(centre3, third);
    setLanes(centre4, quarter);
    setLanes(centre32, twoThirds);
}

} // namespace OV::HALVION
