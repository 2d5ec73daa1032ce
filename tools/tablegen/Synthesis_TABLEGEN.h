// Building blocks of the factory content: a seeded generator whose stream is the same on every
// machine, band-limited single cycles from a spectrum or from a function of the phase, and the
// naive waveforms the recipes start from. Build-time tool code, single-threaded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OV::TABLEGEN {

// splitmix64: small, fast and fully specified, so a seed gives the same content everywhere (the
// standard distributions are not specified bit for bit).
class Random {
public:
    explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Uniform in [-1, 1).
    double bipolar() { return 2.0 * uniform() - 1.0; }
    // Approximately normal (sum of four uniforms), mean 0, deviation 1.
    double normal();

private:
    uint64_t state;
};

// Sine and cosine amplitude of every harmonic; index 0 is DC and stays unused.
struct Spectrum {
    std::vector<double> sine;
    std::vector<double> cosine;

    explicit Spectrum(int harmonics = 0)
        : sine(static_cast<size_t>(harmonics) + 1), cosine(static_cast<size_t>(harmonics) + 1) {}
    int harmonics() const { return static_cast<int>(sine.size()) - 1; }
    void scale(int h, double gain) {
        sine[static_cast<size_t>(h)] *= gain;
        cosine[static_cast<size_t>(h)] *= gain;
    }
    double magnitude(int h) const;
};

// A cycle of `length` samples (a power of two) holding the spectrum's harmonics below length / 2.
std::vector<float> cycleFromSpectrum(const Spectrum& spectrum, int length);
// The spectrum of a function of the phase [0, 1), sampled finely enough that what folds back from
// above the kept harmonics is negligible.
Spectrum spectrumOfFunction(const std::function<double(double)>& f, int harmonics);
// Both steps: a band-limited cycle of the function.
std::vector<float> bandLimitedCycle(const std::function<double(double)>& f, int length);
// A cycle's own spectrum (up to length / 2 - 1).
Spectrum spectrumOfCycle(const std::vector<float>& cycle);

// Naive waveforms of the phase t in [0, 1).
double sineWave(double t);
double sawWave(double t); // falling ramp 1 .. -1
double squareWave(double t);
double triangleWave(double t); // -1 up to 1 and back
double pulseWave(double t, double width);
// By name: "sine", "saw", "square", "triangle", "pulse" (with width); false for an unknown name.
bool namedWave(const std::string& name, double width, std::function<double(double)>& out);

double smoothstep(double x);
inline double lerp(double a, double b, double x) {
    return a + (b - a) * x;
}
// Exponential interpolation between two positive values.
double expLerp(double a, double b, double x);

// Scales every cycle by one factor so that the largest absolute sample is `peak`.
void normalizePeak(std::vector<std::vector<float>>& cycles, double peak);

} // namespace OV::TABLEGEN
