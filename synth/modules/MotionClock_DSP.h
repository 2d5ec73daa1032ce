// The tempo clock of the engine and of each motion slot: a synced clock that starts at 120 bpm,
// 4/4, at position 0:0, plus the position inside the current block. The engine keeps its tempo and
// position current on the audio thread; the motions read the tempo, the song position and the
// time signature (the sync numerator and denominator).
#pragma once

#include "abFramework/BeatTickTime_AB.h"
#include "abFramework/SyncedClock_AB.h"

#include <cstdint>

namespace OV::HALVION {

class MotionClock : public OV::AB::SyncedClock {
public:
    static constexpr float initialTempo = 120.0f;

    explicit MotionClock(OV::AB::InterfaceBase* host) : OV::AB::SyncedClock(host, initialTempo) {}

    // The song position in beats at the current sample of the block.
    double songPosition() const { return currentPosition.beats; }

    // Moves the clock to `position`: block start and current position.
    void jumpTo(const OV::AB::BeatTickTime& position);
    // Starts playing; the next followed block is expected at `position`.
    void startFrom(const OV::AB::BeatTickTime& position);
    // n more samples into the block: the current position follows the tempo at the engine rate,
    // wrapped into the loop when the block started inside it.
    void advance(uint32_t n);
    void wrapLoop();

    // Sets the time signature from a thread other than the audio thread: the two values as
    // single stores, without the change bits, which belong to the audio thread.
    void storeTimeSignature(int32_t newNumerator, int32_t newDenominator) {
        storeRelaxed(numerator, newNumerator);
        storeRelaxed(denominator, newDenominator);
    }

    OV::AB::BeatTickTime currentPosition;
    uint32_t samplesIntoBlock = 0;
    uint8_t insideLoop = 0;
};

} // namespace OV::HALVION
