// Beat-tick arithmetic. Runs on any thread, including the audio thread: no locks, no allocation.
#include "abFramework/BeatTickTime_AB.h"

#include <cmath>
#include <limits>

namespace OV::AB {
namespace {

constexpr int32_t minBeat = std::numeric_limits<int32_t>::min();
constexpr int32_t maxBeat = std::numeric_limits<int32_t>::max();

// Round half to even without depending on the thread's floating-point rounding mode.
double roundHalfEven(double x) {
    const double r = std::round(x);
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x * 0.5);
    return r;
}

} // namespace

BeatTickTime BeatTickTime::fromTicks(int64_t totalTicks) {
    constexpr int64_t lowest = int64_t(minBeat) * ticksPerBeat;
    constexpr int64_t highest = int64_t(maxBeat) * ticksPerBeat;
    if (totalTicks <= lowest) return BeatTickTime(minBeat, 0);
    if (totalTicks >= highest) return BeatTickTime(maxBeat, 0);
    int64_t beat = totalTicks / ticksPerBeat;
    int64_t tick = totalTicks % ticksPerBeat;
    if (tick < 0) {
        tick += ticksPerBeat;
        beat -= 1;
    }
    return BeatTickTime(int32_t(beat), int32_t(tick));
}

void BeatTickTime::setFromBeats() {
    if (std::isnan(beats) || beats <= -2147483648.0) {
        beat = minBeat;
        tick = 0;
        updateBeats();
        return;
    }
    if (beats >= 2147483647.0) {
        beat = maxBeat;
        tick = 0;
        updateBeats();
        return;
    }
    // |beats| < 2^31 here, so the truncated beat fits and the fraction is within (-1, 1).
    int64_t whole = int64_t(std::trunc(beats));
    int64_t fraction = int64_t(roundHalfEven((beats - double(whole)) * ticksPerBeat));
    if (fraction > ticksPerBeat - 1) {
        whole += fraction / ticksPerBeat;
        fraction %= ticksPerBeat;
    } else if (fraction < 0) {
        whole -= (-fraction - 1) / ticksPerBeat + 1;
        fraction = ticksPerBeat - 1 - ((-fraction - 1) % ticksPerBeat);
    }
    beat = int32_t(whole);
    tick = int32_t(fraction);
}

void BeatTickTime::subtractTicks(uint32_t ticks) {
    if (uint32_t(tick) >= ticks) {
        tick -= int32_t(ticks);
        updateBeats();
        return;
    }
    *this = fromTicks(totalTicks() - int64_t(ticks));
}

void BeatTickTime::addTicks(uint64_t ticks) {
    // Anything beyond the whole beat range saturates; keep the sum itself from overflowing.
    constexpr uint64_t span = (uint64_t(1) << 32) * uint64_t(ticksPerBeat);
    *this = fromTicks(totalTicks() + int64_t(ticks < span ? ticks : span));
}

void BeatTickTime::roundUpTo(int32_t grid) {
    if (tick % grid == 0) return;
    *this = fromTicks(int64_t(beat) * ticksPerBeat + (tick / grid) * grid + grid);
}

BeatTickTime operator-(const BeatTickTime& a, const BeatTickTime& b) {
    return BeatTickTime::fromTicks(ticksBetween(a, b));
}

} // namespace OV::AB
