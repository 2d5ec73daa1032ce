// Measures of rendered sound.
#include "testing/SoundMeasure.h"

#include <cmath>
#include <limits>

namespace OV::TESTING {

// Reduces mono samples to single figures: a level, its decibels, the strongest frequency of a band
// and the index where sound begins. The functions share no state, and the result of rmsLevel can
// go straight into decibels.
double rmsLevel(const std::vector<float>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (const float v : samples)
        sum += double(v) * double(v);
    return std::sqrt(sum / double(samples.size()));
}

double decibels(double level) {
    // A level of 0.1 gives -20 dB; zero is caught first.
    return level > 0 ? 20 * std::log10(level) : -std::numeric_limits<double>::infinity();
}

double peakFrequency(const std::vector<float>& samples, double sampleRate, double low, double high) {
    // At 44100 Hz at least 4410 samples are needed.
    if (double(samples.size()) < sampleRate / 10) return 0;
    // A Hann window, then the magnitude at every 0.05 Hz: the peak lies well inside 1 % of the truth.
    const double n = double(samples.size());
    std::vector<double> windowed(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        windowed[i] = samples[i] * (0.5 - 0.5 * std::cos(2 * M_PI * double(i) / (n - 1)));
    // Starting below any real power lets the first frequency win at once, so silence returns low.
    double best = 0, bestPower = -1;
    for (double f = low; f <= high; f += 0.05) {
        const double step = 2 * M_PI * f / sampleRate;
        // Goertzel's recurrence for the one frequency.
        double s1 = 0, s2 = 0;
        const double coefficient = 2 * std::cos(step);
        for (const double x : windowed) {
            const double s0 = x + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        // The squared magnitude follows from the last two states alone, without complex
        // arithmetic.
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

std::optional<std::size_t> onsetSample(const std::vector<float>& samples, float threshold) {
    // Both polarities count, and a sample equal to the threshold does not.
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold) return i;
    return std::nullopt;
}

} // namespace OV::TESTING
