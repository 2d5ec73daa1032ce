// Musical time of the application base: whole beats plus ticks at 240,000 ticks per beat, so that a MIDI
// clock pulse (10,000 ticks) and a sixteenth note (60,000 ticks) both fall on whole ticks.
// A plain value type: no locks, no allocation; safe on the audio thread.
#pragma once

#include <compare>
#include <cstdint>

namespace OV::AB {

class BeatTickTime {
public:
    static constexpr int32_t ticksPerBeat = 240000;
    static constexpr int32_t ticksPerPulse = 10000;
    static constexpr int32_t ticksPerSixteenth = 60000;
    static constexpr int32_t pulsesPerBeat = 24;
    static constexpr int32_t sixteenthsPerBeat = 4;
    // The position in beats is always formed as tick x beatsPerTick + beat, never by a division, so that
    // every clock computes bit-identical doubles for the same (beat, tick).
    static constexpr double beatsPerTick = 1.0 / 240000.0;

    int32_t beat = 0;
    // 0 to 239,999 after every operation.
    int32_t tick = 0;
    double beats = 0.0;

    constexpr BeatTickTime() = default;
    // A position that is already normalised (0 <= tick < 240,000); use fromTicks for any other tick count.
    constexpr BeatTickTime(int32_t beat, int32_t tick)
        : beat(beat), tick(tick), beats(tick * beatsPerTick + beat) {}

    // The position totalTicks ticks after beat 0, limited to the representable beats (a position below
    // beat -2^31 becomes -2^31:0, one above 2^31 - 1 becomes (2^31 - 1):0).
    static BeatTickTime fromTicks(int64_t totalTicks);

    // Splits the stored `beats` into beat and tick. An in-range `beats` is kept as it is; NaN and values
    // beyond the int32 beat range are limited and `beats` then follows the limited position.
    void setFromBeats();
    void setFromBeats(double value) {
        beats = value;
        setFromBeats();
    }

    void subtractTicks(uint32_t ticks);
    void addTicks(uint64_t ticks);
    // Leaves a position on a pulse (or sixteenth) boundary alone, else moves it to the next one.
    void roundUpToPulse() { roundUpTo(ticksPerPulse); }
    void roundUpToSixteenth() { roundUpTo(ticksPerSixteenth); }

    constexpr int64_t totalTicks() const { return int64_t(beat) * ticksPerBeat + tick; }
    constexpr void updateBeats() { beats = tick * beatsPerTick + beat; }

    // Equality and order look at (beat, tick) only; `beats` is derived.
    friend constexpr bool operator==(const BeatTickTime& a, const BeatTickTime& b) {
        return a.beat == b.beat && a.tick == b.tick;
    }
    friend constexpr std::strong_ordering operator<=>(const BeatTickTime& a, const BeatTickTime& b) {
        if (auto order = a.beat <=> b.beat; order != 0) return order;
        return a.tick <=> b.tick;
    }

private:
    void roundUpTo(int32_t grid);
};

// a - b as a position: whole beats with the tick borrow applied (1:10000 - 0:20000 = 0:230000).
BeatTickTime operator-(const BeatTickTime& a, const BeatTickTime& b);

// Ticks from b to a; negative when a lies before b.
constexpr int64_t ticksBetween(const BeatTickTime& a, const BeatTickTime& b) {
    return a.totalTicks() - b.totalTicks();
}

} // namespace OV::AB
