// Each recipe gives a value in 0..1 at a position t in 0..1 (point i at t = i / 511, so that the
// last point closes a cycle like the built-in sine); the list's range maps it.
#include "tools/tablegen/ShapeRecipes_TABLEGEN.h"

#include "tools/tablegen/Synthesis_TABLEGEN.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace OV::TABLEGEN {

namespace {

// Builds control shapes from manifest entries in two stages. makeUnit turns the recipe named in
// the third field into a function of position, with its settings read once and captured by value
// because the function outlives the call. renderShape then samples that function, clamps it, and
// applies inversion and range in that order. A new recipe therefore needs only a branch in
// makeUnit that returns roughly 0..1.
constexpr double twoPi = 2.0 * std::numbers::pi;

// A curve through 0..1: k > 0 bends towards an exponential, k < 0 towards a logarithmic shape.
double bend(double t, double k) {
    // Near k = 0 the formula below becomes 0 / 0, and its limit is the straight line. Otherwise 0
    // and 1 stay fixed while the middle moves: t = 0.5 gives 0.18 for k = 3 and 0.82 for k = -3.
    if (std::fabs(k) < 1e-9) return t;
    return (std::exp(k * t) - 1.0) / (std::exp(k) - 1.0);
}

using Unit = std::function<double(double)>;

bool makeUnit(const ManifestEntry& e, Unit& out, std::string& error) {
    const std::string recipe = e.field(2);
    const double cycles = e.number("cycles", 1.0);
    const double phase = e.number("phase", 0.0);
    if (recipe == "sine") {
        const double power = e.number("power", 1.0);
        out = [=](double t) {
            const double s = std::sin(twoPi * (cycles * t + phase));
            // The power is taken of the magnitude and the sign put back, since a fractional power
            // of a negative number is NaN. With power 2, s = -0.5 becomes -0.25 and the result
            // 0.375.
            return 0.5 + 0.5 * std::copysign(std::pow(std::fabs(s), power), s);
        };
    } else if (recipe == "hump") {
        // Raised-cosine humps from 0 up to 1 and back, `cycles` of them.
        out = [=](double t) { return 0.5 - 0.5 * std::cos(twoPi * cycles * t); };
    } else if (recipe == "ramp") {
        const bool up = e.text("dir", "up") == "up";
        const double k = e.number("curve", 0.0);
        out = [=](double t) {
            // The divisor just above 1 keeps the last point at the end of its cycle: t = 1 with
            // one cycle stays 1, where a plain fmod by 1 would drop it to 0.
            const double u = bend(std::fmod(t * cycles, 1.0 + 1e-12), k);
            return up ? u : 1.0 - u;
        };
    } else if (recipe == "triangle") {
        const double peak = e.number("peak", 0.5);
        const double k = e.number("curve", 0.0);
        out = [=](double t) {
            const double u = std::fmod(t * cycles, 1.0 + 1e-12);
            // Both sides use the same bend, the falling one mirrored. With peak 0.25 and no curve,
            // u = 0.625 gives 0.375 / 0.75 = 0.5.
            return u < peak ? bend(u / peak, k) : bend((1.0 - u) / (1.0 - peak), k);
        };
    } else if (recipe == "pulse") {
        const double width = e.number("width", 0.5);
        // Here the plain divisor is wanted: with whole cycles t = 1 wraps to 0 and matches the
        // first point.
        out = [=](double t) { return std::fmod(t * cycles, 1.0) < width ? 1.0 : 0.0; };
    } else if (recipe == "stairs") {
        const double n = e.number("steps", 4.0);
        const bool up = e.text("dir", "up") == "up";
        out = [=](double t) {
            // Four steps give 0, 1/3, 2/3 and 1. The min keeps t = 1 on the top step instead of a
            // fifth one; steps must exceed 1 because n - 1 divides.
            const double s = std::min(n - 1.0, std::floor(t * n)) / (n - 1.0);
            return up ? s : 1.0 - s;
        };
    } else if (recipe == "random") {
        const int n = std::max(2, e.integer("steps", 8));
        const double smoothness = e.number("smooth", 0.0);
        Random rng(static_cast<uint64_t>(e.integer("seed", 1)));
        std::vector<double> values(static_cast<size_t>(n));
        // Drawn once up front, so evaluating the function consumes no random numbers.
        for (double& v : values)
            v = rng.uniform();
        out = [=](double t) {
            // Capping t keeps i at n - 1 for the last point, inside the values.
            const double p = std::min(t, 0.999999) * n;
            const int i = static_cast<int>(p);
            const double f = p - i;
            const double a = values[static_cast<size_t>(i)];
            const double b = values[static_cast<size_t>((i + 1) % n)];
            // Only the last part of a step glides to the next value: with smooth 0.25 the blend
            // begins at f = 0.75 and is halfway through at 0.875. The last step glides towards the
            // first, closing the loop.
            return smoothness > 0.0 && f > 1.0 - smoothness
                       ? lerp(a, b, smoothstep((f - 1.0 + smoothness) / smoothness))
                       : a;
        };
    } else if (recipe == "trapezoid") {
        const double rise = e.number("rise", 0.2), hold = e.number("hold", 0.3);
        out = [=](double t) {
            if (t < rise) return t / rise;
            if (t < rise + hold) return 1.0;
            // The fall takes as long as the rise. With the defaults it runs from 0.5 to 0.7, so t
            // = 0.6 gives 0.5, and the rest is 0.
            if (t < 2.0 * rise + hold) return 1.0 - (t - rise - hold) / rise;
            return 0.0;
        };
    } else if (recipe == "decay") {
        const double k = e.number("rate", 5.0);
        out = [=](double t) {
            const double u = std::fmod(t * cycles, 1.0 + 1e-12);
            return std::exp(-k * u);
        };
    } else if (recipe == "attackdecay") {
        const double attack = e.number("attack", 0.1), k = e.number("rate", 4.0);
        out = [=](double t) {
            // Dividing by the remaining length makes the end level exp(-rate), about 0.018 by
            // default, whatever the attack.
            return t < attack ? t / attack : std::exp(-k * (t - attack) / (1.0 - attack));
        };
    } else if (recipe == "bounce") {
        const double n = e.number("bounces", 5.0), k = e.number("rate", 3.0);
        out = [=](double t) {
            // The power 0.7 slows the phase as t grows, so later bounces last longer while the
            // exponential lowers them.
            return std::fabs(std::cos(std::numbers::pi * n * std::pow(t, 0.7))) * std::exp(-k * t);
        };
    } else if (recipe == "spike") {
        const double width = e.number("width", 0.05), at = e.number("at", 0.5);
        out = [=](double t) { return std::exp(-0.5 * std::pow((t - at) / width, 2.0)); };
    } else if (recipe == "heartbeat") {
        out = [](double t) {
            const auto beat = [](double x, double at, double w) {
                return std::exp(-0.5 * std::pow((x - at) / w, 2.0));
            };
            return std::min(1.0, beat(t, 0.15, 0.025) + 0.6 * beat(t, 0.32, 0.03));
        };
    } else if (recipe == "wobble") {
        const double depth = e.number("depth", 0.25);
        out = [=](double t) {
            // depth counts in cycles, so 0.25 shifts the phase by up to a quarter turn. The inner
            // sine is 0 at both ends, and whole cycles still close.
            return 0.5 + 0.5 * std::sin(twoPi * (cycles * t + depth * std::sin(twoPi * 3.0 * t)));
        };
    } else if (recipe == "swell") {
        const double k = e.number("curve", 3.0);
        // The tremolo factor moves between 0.7 and 1 and is 0.85 at t = 1, so the swell ends there
        // rather than at 1.
        out = [=](double t) { return bend(t, k) * (0.85 + 0.15 * std::sin(twoPi * 6.0 * t)); };
    } else if (recipe == "gates") {
        const double n = e.number("count", 4.0), width = e.number("width", 0.5), k = e.number("rate", 0.0);
        out = [=](double t) {
            const double u = std::fmod(t * n, 1.0);
            // Dividing by width lets each gate decay towards exp(-k) by the time it closes,
            // however wide it is.
            return u < width ? std::exp(-k * u / width) : 0.0;
        };
    } else if (recipe == "trill") {
        const double n = e.number("count", 6.0);
        out = [=](double t) { return std::fmod(t * n, 1.0) < 0.5 ? 1.0 : 0.55; };
    } else if (recipe == "scurve") {
        const double k = e.number("steep", 8.0);
        // The ends are not quite reached: steep 8 runs from about 0.018 to 0.982.
        out = [=](double t) { return 1.0 / (1.0 + std::exp(-k * (t - 0.5))); };
    } else {
        error = "unknown shape recipe \"" + recipe + "\"";
        return false;
    }
    return true;
}

} // namespace

// Returns false with error set for an unknown recipe or range, and out is not touched until both
// have been accepted.
bool renderShape(const ManifestEntry& entry, bool bipolarByDefault, std::vector<float>& out,
                 std::string& error) {
    Unit unit;
    if (!makeUnit(entry, unit, error)) return false;
    const std::string range = entry.text("range", bipolarByDefault ? "bipolar" : "unipolar");
    if (range != "bipolar" && range != "unipolar") {
        error = "unknown range \"" + range + "\"";
        return false;
    }
    const bool bipolar = range == "bipolar";
    const bool invert = entry.text("invert", "no") == "yes";
    out.resize(shapePoints);
    for (int i = 0; i < shapePoints; ++i) {
        double u = std::clamp(unit(static_cast<double>(i) / (shapePoints - 1)), 0.0, 1.0);
        // Inversion happens in 0..1, before the range is applied: 0.25 becomes 0.75, which is 0.5
        // when bipolar.
        if (invert) u = 1.0 - u;
        out[static_cast<size_t>(i)] = static_cast<float>(bipolar ? 2.0 * u - 1.0 : u);
    }
    return true;
}

} // namespace OV::TABLEGEN
