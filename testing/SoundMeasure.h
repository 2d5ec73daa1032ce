// Measures of rendered sound for the tests: level, the strongest frequency of a band and where a sound
// starts, over plain mono samples (rendered in the test's process or decoded from a recorded file).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace OV::TESTING {

// The root-mean-square level of the samples; 0 for none.
double rmsLevel(const std::vector<float>& samples);
// 20 log10 of a level; -inf for silence.
double decibels(double level);
// The strongest frequency between `low` and `high` Hz (0.05 Hz apart, Hann window, Goertzel's
// recurrence per frequency); 0 for fewer than a tenth of a second of samples.
double peakFrequency(const std::vector<float>& samples, double sampleRate, double low = 60,
                     double high = 400);
// The first sample whose magnitude is above -60 dB (1e-3); none when the sound never gets there.
std::optional<std::size_t> onsetSample(const std::vector<float>& samples, float threshold = 1e-3f);

} // namespace OV::TESTING
