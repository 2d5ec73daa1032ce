// Cycles are made through the same packed DFT the loader uses: value 2h holds the cosine amplitude
// of harmonic h and value 2h + 1 minus its sine amplitude.
#include "tools/tablegen/Synthesis_TABLEGEN.h"

#include "synth/modules/RealFft_DSP.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace OV::TABLEGEN {

// Draws repeatable random numbers and converts between waveforms, harmonic spectra and sample
// cycles. A function of the phase is sampled on a fine grid, transformed to harmonic amplitudes,
// cut to the harmonics that are kept and transformed back at the wanted length. Harmonic 0 is
// skipped both ways, so a constant offset in a waveform does not reach the cycle. The generator is
// the stateful piece: next() advances its state and the other draws go through it, so the number
// and order of draws decide the result.
uint64_t Random::next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::uniform() {
    // The shift leaves 53 bits, as many as a double holds exactly, and the factor is 2^-53, so the
    // largest result stays just below 1.
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double Random::normal() {
    // Four uniforms sum to mean 2 and variance 4/12; subtracting 2 and multiplying by sqrt(3)
    // gives variance 1, with a hard limit near 3.46 either side.
    return (uniform() + uniform() + uniform() + uniform() - 2.0) * std::sqrt(3.0);
}

double Spectrum::magnitude(int h) const {
    return std::hypot(sine[static_cast<size_t>(h)], cosine[static_cast<size_t>(h)]);
}

std::vector<float> cycleFromSpectrum(const Spectrum& spectrum, int length) {
    std::vector<float> buffer(static_cast<size_t>(length), 0.0f);
    // Value 2h + 1 has to stay inside the buffer: with 2048 samples, top is 1023 and fills values
    // 2046 and 2047. Higher harmonics are dropped.
    const int top = std::min(spectrum.harmonics(), length / 2 - 1);
    for (int h = 1; h <= top; ++h) {
        buffer[static_cast<size_t>(2 * h)] = static_cast<float>(spectrum.cosine[static_cast<size_t>(h)]);
        buffer[static_cast<size_t>(2 * h + 1)] = static_cast<float>(-spectrum.sine[static_cast<size_t>(h)]);
    }
    // The trailing zeros of a power of two are its exponent, 2048 giving 11; another length would
    // yield a wrong transform size.
    OV::HALVION::realFftInPlace(buffer.data(), std::countr_zero(static_cast<unsigned>(length)), false);
    return buffer;
}

Spectrum spectrumOfCycle(const std::vector<float>& cycle) {
    std::vector<float> buffer = cycle;
    const int length = static_cast<int>(buffer.size());
    OV::HALVION::realFftInPlace(buffer.data(), std::countr_zero(static_cast<unsigned>(length)), true);
    Spectrum spectrum(length / 2 - 1);
    for (int h = 1; h <= spectrum.harmonics(); ++h) {
        spectrum.cosine[static_cast<size_t>(h)] = buffer[static_cast<size_t>(2 * h)];
        spectrum.sine[static_cast<size_t>(h)] = -buffer[static_cast<size_t>(2 * h + 1)];
    }
    return spectrum;
}

Spectrum spectrumOfFunction(const std::function<double(double)>& f, int harmonics) {
    // Sixteen samples per kept harmonic: the naive discontinuities of the recipes fall off as 1/h,
    // so what aliases back into the kept band stays far below the 16-bit floor of the output.
    int length = 16;
    // Doubling from 16 keeps the length a power of two, as the transform needs: 1023 harmonics
    // give 16384 samples.
    while (length < 16 * (harmonics + 1))
        length *= 2;
    std::vector<float> fine(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        fine[static_cast<size_t>(i)] = static_cast<float>(f(static_cast<double>(i) / length));
    const Spectrum all = spectrumOfCycle(fine);
    Spectrum kept(harmonics);
    for (int h = 1; h <= harmonics; ++h) {
        kept.sine[static_cast<size_t>(h)] = all.sine[static_cast<size_t>(h)];
        kept.cosine[static_cast<size_t>(h)] = all.cosine[static_cast<size_t>(h)];
    }
    return kept;
}

std::vector<float> bandLimitedCycle(const std::function<double(double)>& f, int length) {
    return cycleFromSpectrum(spectrumOfFunction(f, length / 2 - 1), length);
}

double sineWave(double t) {
    return std::sin(2.0 * std::numbers::pi * t);
}

double sawWave(double t) {
    // Taking off the floor wraps the phase, so recipes may pass values beyond 1, as sync does.
    return 1.0 - 2.0 * (t - std::floor(t));
}

double squareWave(double t) {
    return t - std::floor(t) < 0.5 ? 1.0 : -1.0;
}

double triangleWave(double t) {
    const double u = t - std::floor(t);
    return u < 0.5 ? 4.0 * u - 1.0 : 3.0 - 4.0 * u;
}

double pulseWave(double t, double width) {
    return t - std::floor(t) < width ? 1.0 : -1.0;
}

bool namedWave(const std::string& name, double width, std::function<double(double)>& out) {
    if (name == "sine")
        out = sineWave;
    else if (name == "saw")
        out = sawWave;
    else if (name == "square")
        out = squareWave;
    else if (name == "triangle")
        out = triangleWave;
    else if (name == "pulse")
        out = [width](double t) { return pulseWave(t, width); };
    else
        return false;
    return true;
}

double smoothstep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

double expLerp(double a, double b, double x) {
    // Equal steps of x multiply by equal ratios: halfway between 2 and 8 lies 4.
    return a * std::pow(b / a, x);
}

void normalizePeak(std::vector<std::vector<float>>& cycles, double peak) {
    float largest = 0.0f;
    for (const auto& cycle : cycles)
        for (float v : cycle)
            largest = std::max(largest, std::fabs(v));
    // Silent cycles have no peak to divide by and stay as they are.
    if (largest <= 0.0f) return;
    const float gain = static_cast<float>(peak / largest);
    for (auto& cycle : cycles)
        for (float& v : cycle)
            v *= gain;
}

} // namespace OV::TABLEGEN
