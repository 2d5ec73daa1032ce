// Tempo and phase estimator of a received MIDI clock: keeps the arrival times of the last 96
// pulses (four beats), derives the sender's tempo and jitter, predicts each pulse's arrival and
// detects tempo changes.
// Audio thread only (the MIDI clock feeds it from its block step): no locks, no allocation.
#pragma once

#include <array>
#include <cstdint>

namespace OV::AB {

class ClockTrace;
struct MidiEvent;

struct MidiClockPulseRecord {
    uint64_t time = 0;      // arrival time in microseconds
    uint64_t predicted = 0; // predicted arrival time
    uint32_t interval = 0;  // time since the previous pulse, microseconds
    int32_t deviation = 0;  // rounded (mean interval - interval)
    int32_t offset = 0;     // time - predicted
    int32_t frameOffset = 0;
};

class MidiClockTempoEstimator {
public:
    static constexpr uint32_t pulseCount = 96;

    explicit MidiClockTempoEstimator(const ClockTrace* trace = nullptr);

    // Everything zero, the tempo estimate = the clock's current tempo.
    void reset(float currentTempo);

    // One call per received clock pulse (0xF8): its time stamp and its frame offset in the block.
    void estimateTempo(const MidiEvent& pulse);
    void estimateTempo(uint64_t timeMicroseconds, int32_t frameOffset);

    float tempoEstimate() const { return tempo; }
    double meanInterval() const { return mean; }
    double jitter() const { return jitterMicroseconds; }
    uint32_t minimumInterval() const { return minInterval; }
    uint32_t maximumInterval() const { return maxInterval; }
    uint32_t windowStart() const { return windowBegin; }
    uint32_t previousIndex() const { return previous; }
    uint32_t nextIndex() const { return next; }
    // True once a pulse was recorded since the last reset.
    bool holdsPulse() const { return previous != next; }
    const MidiClockPulseRecord& record(uint32_t index) const { return records[index % pulseCount]; }
    const MidiClockPulseRecord& newestRecord() const { return records[previous]; }

private:
    // Window statistics recomputed from scratch over `count` records ending before `end`.
    void restartWindow(uint32_t end);
    void recomputeExtremes(uint32_t skip, bool maximum, bool minimum);
    uint32_t windowSize(uint32_t index, bool full) const;

    const ClockTrace* trace;
    std::array<MidiClockPulseRecord, pulseCount> records{};
    uint32_t sumIntervals = 0;
    double sumSquares = 0.0; // sum of squared intervals x 1e-6
    uint32_t minInterval = 0;
    uint32_t maxInterval = 0;
    double mean = 0.0;
    int32_t accumulatedDeviation = 0;
    int32_t deviationRun = 0;
    double jitterMicroseconds = 0.0;
    int32_t accumulatedOffset = 0;
    int32_t offsetRun = 0;
    float tempo = 0.0f;
    uint32_t windowBegin = 0;
    uint32_t previous = 0;
    uint32_t next = 0;
};

} // namespace OV::AB
