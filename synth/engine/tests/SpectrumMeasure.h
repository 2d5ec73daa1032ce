// Measurements of rendered blocks for the engine tests: the fundamental of a tone and the level of
// one frequency, read from the spectrum of a Hann-windowed block.
#pragma once

#include "platform/vector/RealDft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace OV::HALVION::TEST {

// The strongest bin of the Hann-windowed block's spectrum, refined by a parabola through the log
// magnitudes of its neighbours, in Hz.
inline double fundamentalOf(std::vector<float> block, double rate) {
    const size_t n = block.size();
    for (size_t i = 0; i < n; ++i)
        block[i] *=
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n));
    const OV::PLATFORM::RealDft* dft = OV::PLATFORM::RealDft::forLength(n);
    if (!dft || !dft->forward(block.data())) return 0.0;
    std::vector<double> magnitude(n / 2, 0.0);
    for (size_t k = 1; k < n / 2; ++k)
        magnitude[k] = std::hypot(block[2 * k], block[2 * k + 1]);
    size_t peak = 1;
    for (size_t k = 2; k < n / 2 - 1; ++k)
        if (magnitude[k] > magnitude[peak]) peak = k;
    const double a = std::log(magnitude[peak - 1] + 1e-12), b = std::log(magnitude[peak] + 1e-12),
                 c = std::log(magnitude[peak + 1] + 1e-12);
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (static_cast<double>(peak) + offset) * rate / static_cast<double>(n);
}

// The complex amplitude of the tone at `hz` in the last whole cycles of `block` (at most `cycles` of
// them): one bin of the DFT over those cycles, scaled so that a sine of amplitude a gives |a|.
inline std::complex<double> toneAt(const std::vector<float>& block, double hz, double rate, int cycles) {
    size_t n = static_cast<size_t>(std::lround(cycles * rate / hz));
    while (n > block.size() && cycles > 1)
        n = static_cast<size_t>(std::lround(--cycles * rate / hz));
    n = std::min(n, block.size());
    const size_t first = block.size() - n;
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(first + i) / rate;
        sum += static_cast<double>(block[first + i]) * std::polar(1.0, -phase);
    }
    return sum * (2.0 / static_cast<double>(n));
}

} // namespace OV::HALVION::TEST
