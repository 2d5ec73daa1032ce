// Coloured noise is made in the frequency domain over the whole table, so it is periodic by
// construction; time-domain noises are joined end to start with a short crossfade.
#include "tools/tablegen/NoiseRecipes_TABLEGEN.h"

#include "synth/modules/RealFft_DSP.h"
#include "tools/tablegen/Synthesis_TABLEGEN.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace OV::TABLEGEN {

namespace {

// Renders one noise table per manifest entry. renderNoise picks a recipe by the entry's second
// field, fills either the table itself or a longer run that joined cuts to length, and finally
// scales the result with level. One generator seeded from the entry feeds the recipe, so the order
// and number of draws shape the output as much as the settings do.
constexpr double sampleRate = 44100.0;
constexpr double twoPi = 2.0 * std::numbers::pi;

// Gaussian noise with the amplitude response `gain`(frequency in Hz), periodic over the table.
std::vector<float> shapedNoise(Random& rng, const std::function<double(double)>& gain) {
    std::vector<float> buffer(noiseLength, 0.0f);
    // Slots 0 and 1 stay zero, so bin 0 adds no constant offset. Bins are 44100 / 131072, about
    // 0.336 Hz, apart.
    for (int k = 1; k < noiseLength / 2; ++k) {
        const double f = k * sampleRate / noiseLength;
        const double g = gain(f);
        buffer[static_cast<size_t>(2 * k)] = static_cast<float>(g * rng.normal());
        buffer[static_cast<size_t>(2 * k + 1)] = static_cast<float>(g * rng.normal());
    }
    // countr_zero gives the exponent 17, which is right only while noiseLength is a power of two.
    OV::HALVION::realFftInPlace(buffer.data(), std::countr_zero(static_cast<unsigned>(noiseLength)), false);
    return buffer;
}

// The last `fade` samples of a longer run are blended into its start, and the run is cut to the
// table length, so the end flows into the beginning.
std::vector<float> joined(std::vector<float> run, int fade) {
    // The run must hold at least noiseLength + fade samples. At i = 0 the weight u is 0, so the
    // table starts with run[noiseLength], the natural successor of its last sample; by the end of
    // the fade the original start has taken over.
    for (int i = 0; i < fade; ++i) {
        const double u = static_cast<double>(i) / fade;
        const float tail = run[static_cast<size_t>(noiseLength + i)];
        run[static_cast<size_t>(i)] = static_cast<float>(u * run[static_cast<size_t>(i)] + (1.0 - u) * tail);
    }
    run.resize(noiseLength);
    return run;
}

// Loudness by RMS, limited so that no sample reaches full scale.
void level(std::vector<float>& samples, double rms) {
    double sum = 0.0;
    float peak = 0.0f;
    for (float v : samples) {
        sum += static_cast<double>(v) * v;
        peak = std::max(peak, std::fabs(v));
    }
    // Silence is left alone; past this point peak is above zero and both divisions are defined.
    if (sum <= 0.0) return;
    double gain = rms / std::sqrt(sum / static_cast<double>(samples.size()));
    // The peak limit wins over the loudness: with RMS 1 and peak 10, a target of 0.22 gets gain
    // 0.098 and ends up quieter than asked.
    gain = std::min(gain, 0.98 / peak);
    for (float& v : samples)
        v = static_cast<float>(v * gain);
}

// An edge of 0 is left open. At f = lo the gain is 0.707, an octave below it about 0.24. f must be
// above zero, which holds because shapedNoise starts at bin 1.
double band(double f, double lo, double hi) {
    // Smooth second-order edges.
    const double low = lo > 0.0 ? 1.0 / std::sqrt(1.0 + std::pow(lo / f, 4.0)) : 1.0;
    const double high = hi > 0.0 ? 1.0 / std::sqrt(1.0 + std::pow(f / hi, 4.0)) : 1.0;
    return low * high;
}

} // namespace

bool renderNoise(const ManifestEntry& entry, std::vector<float>& out, std::string& error) {
    const std::string recipe = entry.field(1);
    Random rng(static_cast<uint64_t>(entry.integer("seed", 1)));
    const double rms = entry.number("rms", 0.22);
    if (recipe == "spectral") {
        const double slope = entry.number("slope", 0.0); // power spectrum ~ f^slope
        const double lo = entry.number("lo", 0.0), hi = entry.number("hi", 0.0);
        const double peak = entry.number("peak", 0.0), q = entry.number("q", 2.0);
        const double comb = entry.number("comb", 0.0), width = entry.number("width", 8.0);
        out = shapedNoise(rng, [&](double f) {
            // The slope is halved because gain acts on amplitude: slope -1 gives 0.5 at 4000 Hz, a
            // quarter of the power at 1000 Hz. Below 10 Hz the tilt is held constant, so a
            // negative slope cannot pile up energy there.
            double g = std::pow(std::max(f, 10.0) / 1000.0, slope / 2.0) * band(f, lo, hi);
            if (peak > 0.0) {
                // r is 0 at the peak and symmetric by ratio: with q = 2, twice or half the peak
                // frequency gives r = ±1.5 and a gain of 0.32.
                const double r = f / peak - peak / f;
                g *= 1.0 / std::sqrt(1.0 + q * q * r * r);
            }
            if (comb > 0.0) {
                // Signed distance to the nearest multiple of comb: for comb 100, 290 Hz gives -10.
                // The 0.05 keeps some noise between the teeth.
                const double d = std::remainder(f, comb);
                g *= 0.05 + std::exp(-0.5 * (d / width) * (d / width));
            }
            return g;
        });
    } else if (recipe == "crackle") {
        const double density = entry.number("density", 30.0);
        std::vector<float> run(noiseLength + 4096, 0.0f);
        const double decay = std::exp(-1.0 / (entry.number("decay", 0.0004) * sampleRate));
        for (size_t i = 0; i < run.size(); ++i) {
            // density is clicks per second; 30 gives about 89 over the 2.97 s table.
            if (rng.uniform() < density / sampleRate) {
                double a = (rng.uniform() < 0.5 ? -1.0 : 1.0) * (0.2 + 0.8 * rng.uniform());
                // Overlapping bursts add up. The burst draws from the same generator as the
                // trigger, so changing decay also moves the later clicks.
                for (size_t j = i; j < run.size() && std::fabs(a) > 1e-4; ++j) {
                    run[j] += static_cast<float>(a * (0.6 + 0.4 * rng.bipolar()));
                    a *= decay;
                }
            }
        }
        out = joined(run, 4096);
    } else if (recipe == "digital") {
        const double rate = entry.number("rate", 4000.0);
        std::vector<float> run(noiseLength + 256, 0.0f);
        // Starting at 1 makes the first sample draw a value instead of holding the initial 0.
        double phase = 1.0;
        float value = 0.0f;
        for (float& v : run) {
            phase += rate / sampleRate;
            if (phase >= 1.0) {
                phase -= 1.0;
                value = rng.uniform() < 0.5 ? -1.0f : 1.0f;
            }
            v = value;
        }
        out = joined(run, 256);
    } else if (recipe == "wind") {
        // White noise through a resonant band-pass whose centre drifts slowly.
        std::vector<float> run(noiseLength + 8192, 0.0f);
        double low = 0.0, bandpass = 0.0;
        // q is damping here, so a smaller value resonates more sharply, the opposite of q in
        // "spectral".
        const double q = entry.number("q", 0.25);
        const double lo = entry.number("lo", 300.0), hi = entry.number("hi", 1800.0);
        for (size_t i = 0; i < run.size(); ++i) {
            const double t = static_cast<double>(i) / sampleRate;
            const double sweep =
                0.5 + 0.3 * std::sin(twoPi * 0.31 * t) + 0.2 * std::sin(twoPi * 0.87 * t + 1.3);
            const double f = expLerp(lo, hi, std::clamp(sweep, 0.0, 1.0));
            const double k = 2.0 * std::sin(std::numbers::pi * f / sampleRate);
            const double input = rng.bipolar();
            // The update order matters: low uses the previous bandpass, high uses the new low, and
            // bandpass then takes the new high.
            low += k * bandpass;
            const double high = input - low - q * bandpass;
            bandpass += k * high;
            run[i] = static_cast<float>(bandpass);
        }
        // The filter starts from rest; the crossfade covers that onset with the settled tail.
        out = joined(run, 8192);
    } else {
        error = "unknown noise recipe \"" + recipe + "\"";
        return false;
    }
    level(out, rms);
    return true;
}

} // namespace OV::TABLEGEN
