// Wavetable recipes. Spectral recipes set harmonic amplitudes directly; waveform recipes describe a
// cycle as a function of the phase and are band-limited by taking their spectrum. The morph
// position x runs from 0 at the first frame to 1 at the last.
#include "tools/tablegen/WavetableRecipes_TABLEGEN.h"

#include "tools/tablegen/Synthesis_TABLEGEN.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <stdexcept>

namespace OV::TABLEGEN {

namespace {

// Computes the frames of a wavetable from a recipe named in a manifest entry. renderWavetable
// looks the recipe up, builds a Context for each frame and collects the cycles the recipe returns.
// Recipes keep no state between frames: those with random content seed a new generator on every
// call, so neighbouring frames see the same draws and differ through the morph position, or for
// chords through the frame number. Errors inside a recipe are thrown, and renderWavetable turns
// them into its error text.
constexpr double pi = std::numbers::pi;
constexpr double twoPi = 2.0 * std::numbers::pi;

// What a recipe knows about the frame it renders. It refers to the manifest entry without copying
// it, so it must not outlive the entry. Length and octave change together for formant tables,
// while x depends on the frame alone.
struct Context {
    const ManifestEntry& p;
    double x;
    int frame;
    int frames;
    int length;
    int octave;
    // The highest harmonic a cycle of this length can carry: 1023 for 2048 samples, 31 for 64.
    int harmonics() const { return length / 2 - 1; }
    double num(const char* key, double fallback) const { return p.number(key, fallback); }
    std::string text(const char* key, const char* fallback) const { return p.text(key, fallback); }
};

using Recipe = std::function<std::vector<float>(const Context&)>;

// Reads a waveform name from the entry and returns its function. "mix" is known here and not to
// namedWave; an unknown name throws, which ends the rendering of the table.
std::function<double(double)> wave(const Context& c, const char* key, const char* fallback) {
    const std::string name = c.text(key, fallback);
    std::function<double(double)> f;
    if (name == "mix") {
        f = [](double t) { return 0.6 * sawWave(t) + 0.6 * sineWave(t); };
    } else if (!namedWave(name, c.num("width", 0.25), f)) {
        throw std::invalid_argument("unknown wave \"" + name + "\"");
    }
    return f;
}

std::vector<float> fromFunction(const Context& c, const std::function<double(double)>& f) {
    return bandLimitedCycle(f, c.length);
}

// Harmonic h as a sine of amplitude a.
void setSine(Spectrum& s, int h, double a) {
    // Harmonics outside the spectrum are dropped silently, so recipes may run past its top. The
    // amplitude is added, so partials that meet on one harmonic sum up.
    if (h >= 1 && h <= s.harmonics()) s.sine[static_cast<size_t>(h)] += a;
}

// Spreads a partial at a fractional harmonic number over its two neighbours, so that stepping it
// along the frames sweeps smoothly.
void setFractional(Spectrum& s, double h, double a) {
    // Harmonic 5.25 with amplitude 1 puts 0.75 on harmonic 5 and 0.25 on harmonic 6; a whole
    // number lands on one harmonic alone.
    const int lo = static_cast<int>(std::floor(h));
    const double f = h - lo;
    setSine(s, lo, a * (1.0 - f));
    setSine(s, lo + 1, a * f);
}

// --- waveform recipes ------------------------------------------------------------------------------

std::vector<float> morph(const Context& c) {
    const auto a = wave(c, "from", "sine");
    const auto b = wave(c, "to", "saw");
    // A curve above 1 holds the sweep near the first wave for longer: with 2, the middle frame has
    // y = 0.25.
    const double y = std::pow(c.x, c.num("curve", 1.0));
    return fromFunction(c, [&](double t) { return (1.0 - y) * a(t) + y * b(t); });
}

std::vector<float> smooth(const Context& c) {
    // Dividing by tanh(k) keeps the peak at 1 for every k. At 0.5 the result is still close to a
    // sine, at 40 it is nearly a square.
    const double k = expLerp(c.num("k0", 0.5), c.num("k1", 40.0), c.x);
    return fromFunction(c, [k](double t) { return std::tanh(k * sineWave(t)) / std::tanh(k); });
}

std::vector<float> pulse(const Context& c) {
    // The width moves from w0 to w1, by default from half the cycle down to a twentieth.
    const double w = lerp(c.num("w0", 0.5), c.num("w1", 0.05), std::pow(c.x, c.num("curve", 1.0)));
    const double drive = c.num("drive", 0.0);
    std::vector<float> cycle = fromFunction(c, [&](double t) {
        double v = pulseWave(t, w) + (2.0 * w - 1.0); // centred, so the drive bites symmetrically
        if (drive > 0.0) v = std::tanh(drive * (v + 0.3 * sineWave(t))) / std::tanh(drive);
        return v;
    });
    const double tilt = c.num("tilt", 0.0);
    // The tilt works on the finished cycle, after any drive: harmonic h is scaled by h^-tilt, so
    // with tilt 1 harmonic 4 keeps a quarter of its level.
    if (tilt > 0.0) {
        Spectrum s = spectrumOfCycle(cycle);
        for (int h = 1; h <= s.harmonics(); ++h)
            s.scale(h, std::pow(h, -tilt));
        cycle = cycleFromSpectrum(s, c.length);
    }
    return cycle;
}

std::vector<float> sync(const Context& c) {
    const auto base = wave(c, "base", "saw");
    // The inner wave runs r times per cycle and starts again at phase 0 with the next one. By
    // default r grows from 1 to 8 in equal ratios, reaching 2 after a third of the frames.
    const double r = expLerp(1.0, c.num("r1", 8.0), c.x);
    const bool window = c.num("window", 0.0) > 0.0;
    return fromFunction(c, [&](double t) {
        const double v = base(r * t);
        // The falling window brings the wave to zero at the end of the cycle, so a fractional r
        // leaves no jump from the inner wave there.
        return window ? v * (1.0 - t) * 1.5 : v;
    });
}

// Bends one sample v by the named curve. d is the drive; x is used by "cheby" alone, which in turn
// ignores d. An unknown kind throws.
double shape(const std::string& kind, double d, double v, double x) {
    if (kind == "tanh") return std::tanh(d * v) / std::tanh(d);
    if (kind == "clip") return std::clamp(d * v, -1.0, 1.0);
    if (kind == "fold") return std::sin(0.5 * pi * d * v);
    if (kind == "asym")
        return (std::tanh(d * (v + 0.35)) - std::tanh(0.35 * d)) / (1.0 + std::tanh(0.35 * d));
    if (kind == "asymfold") return std::sin(0.5 * pi * d * (v + 0.25 * v * v));
    if (kind == "foldclip") return std::clamp(1.4 * std::sin(0.5 * pi * d * v), -1.0, 1.0);
    if (kind == "cheby") {
        // Chebyshev polynomials T1..T7 weighted by a window that travels up the orders.
        double sum = 0.0, norm = 0.0, tPrev = 1.0, tCur = v;
        // The window's centre moves from order 1 at the first frame to order 7 at the last.
        const double centre = 1.0 + 6.0 * x;
        for (int n = 1; n <= 7; ++n) {
            const double w = std::exp(-0.5 * (n - centre) * (n - centre));
            sum += w * tCur;
            norm += w;
            // The recurrence T(n+1) = 2v T(n) - T(n-1) gives the next order from the last two, so
            // no powers are needed. For a sine input of full level, order n yields harmonic n.
            const double tNext = 2.0 * v * tCur - tPrev;
            tPrev = tCur;
            tCur = tNext;
        }
        // Dividing by the summed weights keeps the result within -1 to 1 for inputs in that range,
        // since no order exceeds it there.
        return sum / norm;
    }
    throw std::invalid_argument("unknown shaper kind \"" + kind + "\"");
}

std::vector<float> shaper(const Context& c) {
    const auto base = wave(c, "base", "sine");
    const std::string kind = c.text("kind", "tanh");
    const double d = expLerp(c.num("d0", 1.0), c.num("d1", 8.0), c.x);
    return fromFunction(c, [&](double t) { return shape(kind, d, base(t), c.x); });
}

std::vector<float> crush(const Context& c) {
    const auto base = wave(c, "base", "sine");
    const double bits = lerp(c.num("b0", 8.0), c.num("b1", 1.0), c.x);
    // A fractional bit depth is a blend of the two whole depths around it: 3.25 bits take 0.75 of
    // the 3-bit value and 0.25 of the 4-bit one, so the steps do not jump between frames.
    const double lo = std::floor(bits), f = bits - lo;
    auto quantize = [](double v, double b) {
        // With b = 1 there is one step each way, leaving the levels -1, 0 and 1; with b = 8 there
        // are 128 each way.
        const double steps = std::pow(2.0, b) / 2.0;
        return std::clamp(std::round(v * steps) / steps, -1.0, 1.0);
    };
    return fromFunction(c, [&](double t) {
        const double v = base(t);
        return (1.0 - f) * quantize(v, lo) + f * quantize(v, lo + 1.0);
    });
}

std::vector<float> reduce(const Context& c) {
    const auto base = wave(c, "base", "sine");
    // A whole number of holds makes the last one finish with the cycle, and the lower limit of 1
    // avoids a division by zero. By default the count falls from 256 to 4 and is 32 in the middle.
    const double n = std::max(1.0, std::round(expLerp(c.num("n0", 256.0), c.num("n1", 4.0), c.x)));
    return fromFunction(c, [&](double t) { return base(std::floor(t * n) / n); });
}

std::vector<float> phaseDistortion(const Context& c) {
    const std::string kind = c.text("kind", "reso");
    if (kind == "reso") {
        const double r = lerp(1.0, c.num("r1", 12.0), c.x);
        // A cosine at r times the pitch fades out along the cycle, so a fractional r causes no
        // jump in it at the end. The remaining terms form a ramp around zero.
        return fromFunction(
            c, [r](double t) { return (1.0 - t) * std::cos(twoPi * r * t) - (1.0 - t) * 0.5 + 0.25; });
    }
    if (kind == "bend") {
        // Raising the phase to the power g keeps both ends in place and slows the start, which
        // crowds the sine towards the end of the cycle. With g = 1 it is a plain sine.
        const double g = expLerp(1.0, c.num("g1", 6.0), c.x);
        return fromFunction(c, [g](double t) { return std::sin(twoPi * std::pow(t, g)); });
    }
    if (kind == "saw") {
        const double k = lerp(0.5, c.num("k1", 0.02), c.x);
        return fromFunction(c, [k](double t) {
            // The first half of the cosine is squeezed into the first k of the cycle and the
            // second half stretched over the rest. k = 0.5 leaves it undistorted; k = 0.02 makes
            // the rise very steep.
            const double u = t < k ? 0.5 * t / k : 0.5 + 0.5 * (t - k) / (1.0 - k);
            return -std::cos(twoPi * u);
        });
    }
    throw std::invalid_argument("unknown phase distortion \"" + kind + "\"");
}

std::vector<float> frequencyModulation(const Context& c) {
    // Modulator ratios are rounded to whole numbers, so that the modulation closes on itself at
    // the end of the cycle.
    const double m = std::round(c.num("m", 1.0));
    const double index = lerp(c.num("i0", 0.0), c.num("i1", 5.0), c.x);
    const double m2 = std::round(c.num("m2", 0.0));
    // The second modulator grows from nothing at the first frame, where the product is 0 and the
    // inner term is skipped.
    const double index2 = c.num("i2", 0.0) * c.x;
    return fromFunction(c, [&](double t) {
        const double inner = index2 > 0.0 ? index2 * std::sin(twoPi * m2 * t) : 0.0;
        return std::sin(twoPi * t + index * std::sin(twoPi * m * t + inner));
    });
}

std::vector<float> ring(const Context& c) {
    const auto base = wave(c, "base", "saw");
    const double k = lerp(c.num("k0", 1.0), c.num("k1", 16.0), c.x);
    // Both copies of the base run at whole multiples of the pitch, so the product repeats with the
    // cycle. For k = 2.25 they are 0.75 of base(2t) and 0.25 of base(3t).
    const double lo = std::floor(k), f = k - lo;
    return fromFunction(
        c, [&](double t) { return sineWave(t) * ((1.0 - f) * base(lo * t) + f * base((lo + 1.0) * t)); });
}

std::vector<float> burst(const Context& c) {
    const double h = expLerp(c.num("h0", 1.0), c.num("h1", 24.0), c.x);
    // The raised cosine window is zero at both ends of the cycle, so h may take fractional values
    // without leaving a step there.
    return fromFunction(
        c, [h](double t) { return std::sin(twoPi * h * t) * 0.5 * (1.0 - std::cos(twoPi * t)); });
}

std::vector<float> steps(const Context& c) {
    const int count = std::max(2, c.p.integer("count", 8));
    const int keys = std::max(2, c.p.integer("keys", 4));
    const int levels = c.p.integer("quantize", 0);
    const double smoothness = c.num("smooth", 0.15);
    const double fold = c.num("fold", 0.0);
    Random rng(static_cast<uint64_t>(c.p.integer("seed", 1)));
    // One row of step levels for each key position. The draws do not depend on x, so every frame
    // rebuilds the same table and merely reads it at another place.
    std::vector<std::vector<double>> table(static_cast<size_t>(keys),
                                           std::vector<double>(static_cast<size_t>(count)));
    for (auto& key : table)
        for (double& v : key) {
            v = rng.bipolar();
            // Rounds to evenly spaced levels that include both ends: 5 levels give -1, -0.5, 0,
            // 0.5 and 1. Below 2 the values stay continuous.
            if (levels > 1) v = std::round(v * (levels - 1) / 2.0) / ((levels - 1) / 2.0);
        }
    const double position = c.x * (keys - 1);
    // The limit keeps k + 1 inside the table. With 4 keys the last frame has position 3, so k is 2
    // and u is 1, which is exactly the last row.
    const int k = std::min(keys - 2, static_cast<int>(position));
    const double u = smoothstep(position - k);
    auto level = [&](int step) {
        // The index wraps round, so the last step glides into the first and the cycle closes.
        const size_t s = static_cast<size_t>((step % count + count) % count);
        return (1.0 - u) * table[static_cast<size_t>(k)][s] + u * table[static_cast<size_t>(k) + 1][s];
    };
    return fromFunction(c, [&](double t) {
        const double p = t * count;
        const int step = static_cast<int>(p);
        const double f = p - step;
        double v = level(step);
        // The glide takes up the last part of a step. With smoothness 0.15 it starts at f = 0.85
        // and is halfway to the next level at 0.925.
        if (smoothness > 0.0 && f > 1.0 - smoothness)
            v += (level(step + 1) - v) * smoothstep((f - 1.0 + smoothness) / smoothness);
        if (fold > 0.0) v = std::sin(0.5 * pi * (1.0 + fold * c.x) * v);
        return v;
    });
}

std::vector<float> grains(const Context& c) {
    Random rng(static_cast<uint64_t>(c.p.integer("seed", 1)));
    const int count = std::max(1, c.p.integer("count", 6));
    struct Grain {
        double centre, cycles, gain;
    };
    std::vector<Grain> list;
    for (int g = 0; g < count; ++g)
        list.push_back(
            {rng.uniform(), 3.0 + 40.0 * rng.uniform() * rng.uniform(), 0.4 + 0.6 * rng.uniform()});
    const double width = lerp(c.num("w0", 0.9), c.num("w1", 0.08), c.x);
    return fromFunction(c, [&](double t) {
        double v = 0.0;
        for (const Grain& g : list) {
            double d = t - g.centre;
            // Gives the shortest signed distance around the cycle: t = 0.95 with a centre at 0.05
            // yields -0.1 instead of 0.9.
            d -= std::round(d); // the cycle wraps
            // A grain is silent beyond half its width and fades to zero at that edge. Its
            // oscillations are counted per width, so narrowing the grain raises their frequency:
            // 10 cycles lie near harmonic 11 at width 0.9 and near 125 at 0.08.
            if (std::fabs(d) < 0.5 * width)
                v += g.gain * 0.5 * (1.0 + std::cos(twoPi * d / width)) *
                     std::sin(twoPi * g.cycles * d / width);
        }
        return v;
    });
}

std::vector<float> polysaw(const Context& c) {
    const int count = std::max(1, c.p.integer("count", 3));
    const double spread = c.num("spread", 1.0);
    Random rng(static_cast<uint64_t>(c.p.integer("seed", 7)));
    std::vector<double> offsets;
    for (int k = 0; k < count; ++k)
        offsets.push_back(rng.uniform());
    const bool stacked = c.num("stack", 0.0) > 0.0;
    return fromFunction(c, [&](double t) {
        double v = 0.0;
        for (int k = 0; k < count; ++k) {
            const double ratio = stacked ? k + 1.0 : 1.0;
            // Stacked saws of higher ratio enter as x grows, and at x = 0 the first is alone
            // because pow(0, 0) is 1. Otherwise all weigh the same and start in phase, so the
            // first frame is a single saw.
            const double weight = stacked ? std::pow(c.x, 0.5 * k) / (k + 1.0) : 1.0 / count;
            v += weight * sawWave(ratio * t + spread * c.x * offsets[static_cast<size_t>(k)]);
        }
        return v;
    });
}

// --- spectral recipes ------------------------------------------------------------------------------

std::vector<float> escalate(const Context& c) {
    const double n = expLerp(c.num("n0", 1.0), c.num("n1", 128.0), c.x);
    const double rolloff = c.num("r", 1.0);
    const bool odd = c.num("odd", 0.0) > 0.0;
    Spectrum s(c.harmonics());
    for (int k = 1; k <= static_cast<int>(std::ceil(n)); ++k) {
        const int h = odd ? 2 * k - 1 : k;
        // The newest partial fades in with the fraction of n: for n = 2.5 the first two are full
        // and the third is at half.
        const double fade = std::min(1.0, n - (k - 1));
        setSine(s, h, fade * std::pow(h, -rolloff));
    }
    return cycleFromSpectrum(s, c.length);
}

std::vector<float> octaves(const Context& c) {
    Spectrum s(c.harmonics());
    const double centre = lerp(c.num("c0", 0.0), c.num("c1", 9.0), c.x);
    const double width = c.num("width", 1.3);
    // Uses harmonics 1, 2, 4 and so on under a bell curve that moves up by octaves. The extra 0.15
    // on the first keeps a fundamental present once the curve has moved away.
    for (int k = 0; (1 << k) <= s.harmonics(); ++k)
        setSine(s, 1 << k, std::exp(-0.5 * std::pow((k - centre) / width, 2.0)) + (k == 0 ? 0.15 : 0.0));
    return cycleFromSpectrum(s, c.length);
}

std::vector<float> additive(const Context& c) {
    const int keys = std::max(2, c.p.integer("keys", 5));
    const int top = c.p.integer("top", 64);
    const double rolloff = c.num("r", 1.0);
    const double density = c.num("density", 1.0);
    const double power = c.num("power", 1.0);
    const bool randomPhase = c.num("phase", 0.0) > 0.0;
    Random rng(static_cast<uint64_t>(c.p.integer("seed", 1)));
    std::vector<Spectrum> key;
    for (int k = 0; k < keys; ++k) {
        Spectrum s(top);
        for (int h = 1; h <= top; ++h) {
            // The draw stands before the test for h == 1, so it is always taken. Each harmonic
            // thus uses three draws, and changing the density leaves the others' values as they
            // were.
            const double present = rng.uniform() < density || h == 1 ? 1.0 : 0.0;
            const double a = present * std::pow(rng.uniform(), power) * std::pow(h, -rolloff);
            // Without random phases a harmonic still gets a random sign, as an angle of 0 or pi.
            const double angle = randomPhase ? twoPi * rng.uniform() : (rng.uniform() < 0.5 ? 0.0 : pi);
            s.sine[static_cast<size_t>(h)] = a * std::cos(angle);
            s.cosine[static_cast<size_t>(h)] = a * std::sin(angle);
        }
        key.push_back(s);
    }
    const double position = c.x * (keys - 1);
    const int k = std::min(keys - 2, static_cast<int>(position));
    const double u = smoothstep(position - k);
    Spectrum s(c.harmonics());
    // The key spectra have top harmonics whatever the cycle length, so a shorter cycle gets the
    // same partials with the upper ones cut off.
    for (int h = 1; h <= std::min(top, s.harmonics()); ++h) {
        const size_t i = static_cast<size_t>(h);
        s.sine[i] = lerp(key[static_cast<size_t>(k)].sine[i], key[static_cast<size_t>(k) + 1].sine[i], u);
        s.cosine[i] =
            lerp(key[static_cast<size_t>(k)].cosine[i], key[static_cast<size_t>(k) + 1].cosine[i], u);
    }
    return cycleFromSpectrum(s, c.length);
}

std::vector<float> pair(const Context& c) {
    Spectrum s(c.harmonics());
    setSine(s, 1, 1.0);
    const bool odd = c.num("odd", 0.0) > 0.0;
    const double k0 = c.num("k0", 2.0), k1 = c.num("k1", 16.0);
    const double g = c.num("g", 0.7);
    if (odd) {
        // Counts in odd harmonics, where step n means harmonic 2n + 1. Step 1.5 shares the partial
        // equally between harmonics 3 and 5 and leaves the even ones empty.
        const double steps = lerp((k0 - 1.0) / 2.0, (k1 - 1.0) / 2.0, c.x);
        const int lo = static_cast<int>(std::floor(steps));
        const double f = steps - lo;
        setSine(s, 2 * lo + 1, g * (1.0 - f));
        setSine(s, 2 * lo + 3, g * f);
    } else {
        setFractional(s, lerp(k0, k1, c.x), g);
    }
    return cycleFromSpectrum(s, c.length);
}

const std::map<std::string, std::vector<double>>& clusterRatios() {
    static const std::map<std::string, std::vector<double>> ratios = {
        {"bell", {1.0, 2.0, 2.4, 3.0, 4.5, 5.33, 6.8, 8.9}},
        {"metal", {1.0, 1.41, 2.31, 3.17, 4.6, 5.9, 7.3}},
        {"glass", {1.0, 2.32, 4.25, 6.63, 9.38, 12.6}},
        {"gong", {1.0, 1.52, 2.03, 2.74, 3.5, 4.1, 5.4, 6.9}},
        {"iron", {1.0, 1.18, 1.73, 2.52, 3.6, 4.9, 6.1}},
        {"insect", {1.0, 1.06, 1.13, 1.5, 2.1, 2.2, 3.05}},
    };
    return ratios;
}

std::vector<float> cluster(const Context& c) {
    const std::string set = c.text("set", "bell");
    const auto found = clusterRatios().find(set);
    if (found == clusterRatios().end()) throw std::invalid_argument("unknown ratio set \"" + set + "\"");
    const double base = c.num("base", 8.0);
    const double spread = lerp(c.num("s0", 1.0), c.num("s1", 1.25), c.x);
    const double brightness = lerp(c.num("b0", 1.0), c.num("b1", 0.4), c.x);
    Spectrum s(c.harmonics());
    // A quiet fundamental keeps the table's cycle audible as the pitch it is tuned to.
    setSine(s, 1, c.num("sub", 0.0));
    const auto& ratios = found->second;
    for (size_t j = 0; j < ratios.size(); ++j) {
        // The spread stretches the distances from the first partial, which itself stays at the
        // base. With base 8, ratio 2.4 and spread 1.25 the partial lands on harmonic 22.
        const double h = base * (1.0 + (ratios[j] - 1.0) * spread);
        setFractional(s, h, std::pow(static_cast<double>(j) + 1.0, -brightness));
        // Each partial carries a faint upper companion for a metallic roughness.
        setFractional(s, h * 1.5 + 1.0, 0.15 * std::pow(static_cast<double>(j) + 1.0, -brightness) * c.x);
    }
    return cycleFromSpectrum(s, c.length);
}

Spectrum baseSpectrum(const Context& c) {
    return spectrumOfFunction(wave(c, "base", "saw"), c.harmonics());
}

std::vector<float> resonant(const Context& c) {
    Spectrum s = baseSpectrum(c);
    const double cutoff = expLerp(c.num("c0", 2.0), c.num("c1", 120.0), c.x);
    const double q = c.num("q", 4.0);
    for (int h = 1; h <= s.harmonics(); ++h) {
        const double r = h / cutoff;
        // The magnitude of a second-order lowpass: about 1 well below the cutoff, q at the cutoff,
        // and falling with the square of the frequency above it.
        s.scale(h, 1.0 / std::sqrt(std::pow(1.0 - r * r, 2.0) + std::pow(r / q, 2.0)));
    }
    return cycleFromSpectrum(s, c.length);
}

std::vector<float> comb(const Context& c) {
    Spectrum s = baseSpectrum(c);
    // The delay is a fraction of the cycle, so peaks fall where h * delay is whole: at 0.12 the
    // first full one is harmonic 25.
    const double delay = lerp(c.num("d0", 0.002), c.num("d1", 0.12), c.x);
    const double g = c.num("g", 0.9);
    const double second = c.num("second", 0.0);
    for (int h = 1; h <= s.harmonics(); ++h) {
        // Dividing by 1 + |g| limits the response to 1. With g = 0.9 the deepest notch is 0.1 /
        // 1.9, about 0.05.
        double response = (1.0 + g * std::cos(twoPi * h * delay)) / (1.0 + std::fabs(g));
        if (second != 0.0)
            response *= (1.0 + second * std::cos(twoPi * h * delay * 2.7)) / (1.0 + std::fabs(second));
        s.scale(h, response);
    }
    return cycleFromSpectrum(s, c.length);
}

struct Formant {
    double frequency, bandwidth, gain;
};

// Every letter has three formants, and formantsAt relies on equal counts when it pairs those of
// two letters.
const std::map<char, std::vector<Formant>>& vowels() {
    static const std::map<char, std::vector<Formant>> table = {
        {'a', {{800, 80, 1.0}, {1150, 90, 0.5}, {2900, 120, 0.25}}},
        {'e', {{400, 60, 1.0}, {1600, 80, 0.35}, {2700, 120, 0.25}}},
        {'i', {{270, 60, 1.0}, {2300, 100, 0.3}, {3000, 120, 0.2}}},
        {'o', {{450, 70, 1.0}, {800, 80, 0.4}, {2830, 100, 0.1}}},
        {'u', {{325, 50, 1.0}, {700, 60, 0.3}, {2530, 170, 0.05}}},
        {'n', {{250, 80, 1.0}, {1700, 160, 0.12}, {2500, 200, 0.1}}},
    };
    return table;
}

// Returns the resonances for this frame. The result depends on x and the entry but not on the
// octave, so all resolutions of a formant table share the same frequencies.
std::vector<Formant> formantsAt(const Context& c) {
    const std::string mode = c.text("mode", "vowels");
    if (mode == "vowels") {
        const std::string sequence = c.text("vowels", "aeiou");
        for (char v : sequence)
            if (vowels().count(v) == 0) throw std::invalid_argument(std::string("unknown vowel ") + v);
        const double position = c.x * (static_cast<double>(sequence.size()) - 1.0);
        // Keeps k + 1 on a letter. For "aeiou" the last frame has position 4, so k is 3 and u is
        // 1, which is a pure "u"; the middle frame is exactly "i".
        const size_t k = std::min(sequence.size() - 2, static_cast<size_t>(position));
        const double u = smoothstep(position - static_cast<double>(k));
        const auto& a = vowels().at(sequence[k]);
        const auto& b = vowels().at(sequence[k + 1]);
        const double shift = c.num("shift", 1.0);
        std::vector<Formant> out;
        for (size_t j = 0; j < a.size(); ++j)
            out.push_back({shift * expLerp(a[j].frequency, b[j].frequency, u),
                           lerp(a[j].bandwidth, b[j].bandwidth, u), lerp(a[j].gain, b[j].gain, u)});
        return out;
    }
    if (mode == "sweep") {
        return {{expLerp(c.num("f0", 200.0), c.num("f1", 4000.0), c.x), c.num("bw", 150.0), 1.0}};
    }
    if (mode == "split") {
        const double centre = c.num("f0", 900.0);
        // Two formants move apart symmetrically in pitch around the centre: by default from nearly
        // together to 225 and 3600 at the last frame.
        const double ratio = expLerp(1.05, c.num("ratio", 4.0), c.x);
        return {{centre / ratio, c.num("bw", 90.0), 1.0}, {centre * ratio, c.num("bw", 90.0), 0.6}};
    }
    throw std::invalid_argument("unknown formant mode \"" + mode + "\"");
}

std::vector<float> formant(const Context& c) {
    // Formants sit at fixed frequencies: harmonic h of octave i lies at h * 2^i times the
    // frequency the finest resolution plays at.
    const double reference = c.num("reference", 32.7) * std::pow(2.0, c.octave);
    const double rolloff = c.num("r", 0.7);
    const std::string base = c.text("base", "saw");
    const double bandwidthScale = c.num("bwscale", 1.5);
    const double floorLevel = c.num("floor", 0.02);
    const std::vector<Formant> formants = formantsAt(c);
    Spectrum s(c.harmonics());
    for (int h = 1; h <= s.harmonics(); ++h) {
        double a = std::pow(h, -rolloff);
        if (base == "odd" && h % 2 == 0) a = 0.0;
        if (base == "organ")
            a = (h == 1 || h == 2 || h == 3 || h == 4 || h == 6 || h == 8) ? 1.0 / std::sqrt(h) : 0.0;
        // At the default reference, harmonic 24 of octave 0 and harmonic 12 of octave 1 both fall
        // at 784.8, next to the first formant of "a".
        const double f = h * reference;
        // Starting from the floor keeps harmonics far from any formant faintly audible.
        double envelope = floorLevel;
        for (const Formant& fm : formants) {
            const double d = (f - fm.frequency) / (fm.bandwidth * bandwidthScale);
            envelope += fm.gain * std::exp(-0.5 * d * d);
        }
        setSine(s, h, a * envelope);
    }
    std::vector<float> cycle = cycleFromSpectrum(s, c.length);
    const double drive = c.num("drive", 0.0);
    if (drive > 0.0) {
        float peak = 0.0f;
        for (float v : cycle)
            peak = std::max(peak, std::fabs(v));
        if (peak > 0.0f) {
            const std::vector<float> clean = cycle;
            // The drive grows along the table from half its set value to one and a half times it.
            // Dividing by the peak makes the amount of saturation independent of the cycle's
            // level.
            const double d = drive * (0.5 + c.x);
            cycle = fromFunction(c, [&](double t) {
                // Reads the cycle between its samples by linear interpolation, wrapping at the
                // end, because bandLimitedCycle samples the function on a finer grid than the
                // cycle has. Going through it again removes the harmonics that the saturation adds
                // above the limit.
                const double p = t * static_cast<double>(clean.size());
                const size_t i = static_cast<size_t>(p) % clean.size();
                const double f = p - std::floor(p);
                const double v = (1.0 - f) * clean[i] + f * clean[(i + 1) % clean.size()];
                return std::tanh(d * v / peak);
            });
        }
    }
    return cycle;
}

std::vector<float> chord(const Context& c) {
    static const std::vector<std::vector<int>> chords = {
        {4, 5, 6},       {10, 12, 15},     {6, 8, 9}, {4, 5, 6, 7},
        {8, 10, 12, 15}, {10, 12, 15, 18}, {2, 3, 4}, {4, 5, 6, 9},
    };
    // Each frame plays one chord in turn, and after eight frames the list starts again. The morph
    // position is not used.
    const auto& tones = chords[static_cast<size_t>(c.frame) % chords.size()];
    Spectrum s(c.harmonics());
    setSine(s, 1, 0.5);
    // Every tone brings its own harmonic series, and shared harmonics add up: in 4, 5, 6, harmonic
    // 12 receives both 4 * 3 and 6 * 2. Dividing by the number of tones keeps larger chords from
    // growing louder.
    for (int tone : tones)
        for (int k = 1; tone * k <= s.harmonics(); ++k)
            setSine(s, tone * k, std::pow(k, -c.num("r", 1.2)) / static_cast<double>(tones.size()));
    return cycleFromSpectrum(s, c.length);
}

std::vector<float> noiseBlend(const Context& c) {
    Random rng(static_cast<uint64_t>(c.p.integer("seed", 1)));
    Spectrum s(c.harmonics());
    setSine(s, 1, 1.0);
    const double tilt = c.num("tilt", 0.5);
    // The first frame has mix 0 and is a pure sine; the noise partials then rise together.
    const double mix = std::pow(c.x, c.num("curve", 1.0));
    for (int h = 2; h <= s.harmonics(); ++h) {
        // Draws go upwards from harmonic 2, two for each, so a shorter cycle gets the same values
        // for the harmonics it still has.
        const double a = mix * std::pow(h, -tilt) * (0.3 + 0.7 * rng.uniform());
        const double angle = twoPi * rng.uniform();
        s.sine[static_cast<size_t>(h)] += a * std::cos(angle);
        s.cosine[static_cast<size_t>(h)] += a * std::sin(angle);
    }
    return cycleFromSpectrum(s, c.length);
}

const std::map<std::string, Recipe>& recipes() {
    static const std::map<std::string, Recipe> table = {
        {"morph", morph},     {"smooth", smooth},      {"pulse", pulse},
        {"sync", sync},       {"shaper", shaper},      {"crush", crush},
        {"reduce", reduce},   {"pd", phaseDistortion}, {"fm", frequencyModulation},
        {"ring", ring},       {"burst", burst},        {"steps", steps},
        {"grains", grains},   {"polysaw", polysaw},    {"escalate", escalate},
        {"octaves", octaves}, {"additive", additive},  {"pair", pair},
        {"cluster", cluster}, {"resonant", resonant},  {"comb", comb},
        {"formant", formant}, {"chord", chord},        {"noiseblend", noiseBlend},
    };
    return table;
}

} // namespace

// Renders all frames of one table at one length. On failure it sets the error and returns false;
// out may then hold the frames finished so far, or its earlier content if the recipe name is
// unknown.
bool renderWavetable(const ManifestEntry& entry, int frames, int length, int octave,
                     std::vector<std::vector<float>>& out, std::string& error) {
    const auto found = recipes().find(entry.field(1));
    if (found == recipes().end()) {
        error = "unknown recipe \"" + entry.field(1) + "\"";
        return false;
    }
    out.clear();
    try {
        for (int f = 0; f < frames; ++f) {
            // Dividing by frames - 1 puts the last frame exactly at x = 1: five frames give 0,
            // 0.25, 0.5, 0.75 and 1. A single frame stays at 0.
            const Context context{
                entry, frames > 1 ? static_cast<double>(f) / (frames - 1) : 0.0, f, frames, length, octave};
            out.push_back(found->second(context));
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace OV::TABLEGEN
