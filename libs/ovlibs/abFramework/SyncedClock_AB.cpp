// Transport state shared by every clock (see header). Audio thread: no locks, no allocation.
#include "abFramework/SyncedClock_AB.h"

#include "abFramework/InterfaceBase_AB.h"

#include <cstdlib>

namespace OV::AB {

namespace {

// A reference this close to the expected start continues the block stream without a jump:
// just over one MIDI clock pulse.
constexpr int64_t smoothContinuationTicks = 10100;

} // namespace

Transport::~Transport() = default;

SyncedClock::SyncedClock(InterfaceBase* clockHost, float initialTempo)
    : tempo(initialTempo), host(clockHost) {}

SyncedClock::~SyncedClock() = default;

void SyncedClock::updateSampleRateDependents() {}

uint32_t SyncedClock::engineSampleRate() const {
    return host ? host->engineRate : 0;
}

void SyncedClock::setTempo(float bpm) {
    // The writing thread may read its own field plainly; only the store has to be atomic, for
    // readers on other threads.
    if (bpm < tempo || bpm > tempo) {
        storeRelaxed(tempo, bpm);
        // Or-ed in, so bits of earlier changes that have not been read yet stay set.
        changeBits |= tempoChanged;
    }
}

void SyncedClock::setTimeSignature(int32_t newNumerator, int32_t newDenominator) {
    if (newNumerator != numerator) {
        storeRelaxed(numerator, newNumerator);
        changeBits |= timeSignatureChanged;
    }
    if (newDenominator != denominator) {
        storeRelaxed(denominator, newDenominator);
        changeBits |= timeSignatureChanged;
    }
}

void SyncedClock::start() {
    if (!playing) {
        storeRelaxed(playing, true);
        changeBits |= playStateChanged;
    }
}

void SyncedClock::stop(bool rewind) {
    if (playing) {
        storeRelaxed(playing, false);
        changeBits |= playStateChanged;
        if (!rewind) return;
    }
    if (blockStart != BeatTickTime()) {
        blockStart = BeatTickTime();
        changeBits |= positionJumped;
    }
}

// Moves only the block start. expectedNextStart keeps its value, so a playing clock still measures
// the next followBlock reference against the old expectation.
void SyncedClock::setPosition(const BeatTickTime& position) {
    if (position != blockStart) {
        blockStart = position;
        changeBits |= positionJumped;
    }
}

void SyncedClock::setLoopEnabled(bool enabled) {
    if (enabled != loopEnabled) {
        loopEnabled = enabled;
        changeBits |= loopChanged;
    }
}

void SyncedClock::setReferencePosition(const BeatTickTime& position) {
    referencePosition = position;
}

// Raises no change bit, but followBlock reads the new point on its next call.
void SyncedClock::setLoopStart(const BeatTickTime& position) {
    loopStart = position;
}

void SyncedClock::setLoopEnd(const BeatTickTime& position) {
    loopEnd = position;
}

void SyncedClock::followBlock(const BeatTickTime& reference, int32_t frames) {
    blockFrames = frames;
    if (playing) {
        const int64_t distance = std::llabs(ticksBetween(reference, expectedNextStart));
        if (distance < BeatTickTime::ticksPerBeat && distance < smoothContinuationTicks) {
            // Taking the expected start instead of the reference hides small jitter: consecutive
            // blocks join exactly and no jump is flagged.
            blockStart = expectedNextStart;
        } else if (reference != blockStart) {
            blockStart = reference;
            changeBits |= positionJumped;
        }
    } else {
        // A stopped clock has no stream to continue, so the expected start is ignored and a
        // reference that differs at all counts as a jump.
        if (reference != blockStart) {
            blockStart = reference;
            changeBits |= positionJumped;
        }
        storeRelaxed(playing, true);
        changeBits |= playStateChanged;
    }

    const double rate = engineSampleRate();
    // Beats covered by the block: 480 frames at 120 bpm and 48000 Hz give 120 * 480 / (48000 * 60)
    // = 0.02. Without a host or rate the advance is 0, which also avoids dividing by zero.
    const double advance = rate > 0.0 ? double(tempo) * frames / (rate * 60.0) : 0.0;
    // Counted from the reference, not from blockStart, so an offset smoothed away above does not
    // build up over the blocks.
    blockEnd.setFromBeats(reference.beats + advance);

    expectedNextStart = blockEnd;
    // The first three comparisons put loopStart before loopEnd, so the length divided by below is
    // positive. A block that ends exactly on the loop end is not wrapped.
    if (loopEnabled && loopStart <= blockStart && blockStart < loopEnd && loopEnd < blockEnd) {
        // Wrapping repeatedly by the loop length is the same as wrapping by a whole number of lengths.
        const int64_t length = ticksBetween(loopEnd, loopStart);
        const int64_t overshoot = ticksBetween(blockEnd, loopEnd);
        // Rounds up. With length 400, an overshoot of 900 gives (900 + 399) / 400 = 3 wraps and
        // lands 100 ticks after the loop start; an overshoot of exactly 400 gives 1 and lands on
        // the loop end.
        const int64_t wraps = (overshoot + length - 1) / length;
        // Only the expectation wraps; blockEnd keeps the unwrapped position beyond the loop end.
        expectedNextStart = BeatTickTime::fromTicks(blockEnd.totalTicks() - wraps * length);
    }
}

} // namespace OV::AB
