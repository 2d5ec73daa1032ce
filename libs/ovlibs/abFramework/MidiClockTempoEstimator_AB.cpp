// Tempo and phase estimator of a received MIDI clock (see header).
#include "abFramework/MidiClockTempoEstimator_AB.h"

#include "abFramework/ClockTrace_AB.h"
#include "abFramework/MidiEvent_AB.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace OV::AB {

namespace {

// Starting value of minInterval in microseconds, replaced by the first shorter interval. One
// second per pulse corresponds to 2.5 bpm.
constexpr uint32_t initialMinimum = 1000000;
// 60,000,000 microseconds per minute over 24 pulses per beat.
constexpr double microsecondsPerMinutePerPulse = 2500000.0;
// Net pulses on one side of the mean before a tempo change is judged.
constexpr int32_t deviationRunLength = 6;
// The window restarts with the last six intervals after a tempo change.
constexpr uint32_t restartIntervals = 6;
// Net pulses on one side of the prediction before the mean offset is considered, and after which
// the offset averaging starts afresh.
constexpr int32_t offsetRunLength = 6;
constexpr int32_t offsetRunRestart = 12;
// Smallest phase correction, microseconds; below it the pulses are taken as jitter.
constexpr int32_t minimumCorrection = 500;

// The records form a ring. Callers that step backwards add pulseCount first, since the unsigned
// index must not drop below zero.
uint32_t wrapIndex(uint32_t index) {
    return index % MidiClockTempoEstimator::pulseCount;
}

// Microseconds squared become milliseconds squared, so 20,833 gives about 434. The conversion to
// double comes first because a 32-bit product would overflow from 65,536 microseconds on.
double squareScaled(uint32_t interval) {
    double value = interval;
    return value * value * 1e-6;
}

} // namespace

// The trace may be null; each write tests it first.
MidiClockTempoEstimator::MidiClockTempoEstimator(const ClockTrace* clockTrace) : trace(clockTrace) {}

void MidiClockTempoEstimator::reset(float currentTempo) {
    records = {};
    sumIntervals = 0;
    sumSquares = 0.0;
    minInterval = 0;
    maxInterval = 0;
    mean = 0.0;
    accumulatedDeviation = 0;
    deviationRun = 0;
    jitterMicroseconds = 0.0;
    accumulatedOffset = 0;
    offsetRun = 0;
    // Stays the reported tempo until a mean interval exists, and also serves as divisor in the
    // tempo change test.
    tempo = currentTempo;
    windowBegin = 0;
    // Equal previous and next indices mark the coming pulse as the first one; after that, next
    // runs one ahead.
    previous = 0;
    next = 0;
}

void MidiClockTempoEstimator::estimateTempo(const MidiEvent& pulse) {
    estimateTempo(static_cast<uint64_t>(pulse.timeMicroseconds), static_cast<int32_t>(pulse.time));
}

// Rebuilds the sums from the five intervals before `end`; the caller then adds the interval of
// `end` itself as the sixth. With end = 10, records 9 to 5 are summed and record 4 becomes the
// window's start.
void MidiClockTempoEstimator::restartWindow(uint32_t end) {
    uint32_t newMinimum = maxInterval;
    uint32_t newMaximum = 0;
    sumIntervals = 0;
    sumSquares = 0.0;
    for (uint32_t back = 1; back < restartIntervals; ++back) {
        uint32_t interval = records[wrapIndex(end + pulseCount - back)].interval;
        sumIntervals += interval;
        sumSquares += squareScaled(interval);
        newMinimum = std::min(newMinimum, interval);
        newMaximum = std::max(newMaximum, interval);
    }
    minInterval = newMinimum;
    maxInterval = newMaximum;
    windowBegin = wrapIndex(end + pulseCount - restartIntervals);
    // The starting record only marks a point in time. With its interval at 0, nothing is
    // subtracted when the ring comes round to it.
    records[windowBegin].interval = 0;
}

// Scans the whole ring, so it is valid only once the window is full. `skip` is the record about to
// be overwritten, which still holds the interval that is leaving.
void MidiClockTempoEstimator::recomputeExtremes(uint32_t skip, bool maximum, bool minimum) {
    uint32_t newMaximum = 0;
    uint32_t newMinimum = std::numeric_limits<uint32_t>::max();
    for (uint32_t index = 0; index < pulseCount; ++index) {
        if (index == skip) continue;
        newMaximum = std::max(newMaximum, records[index].interval);
        newMinimum = std::min(newMinimum, records[index].interval);
    }
    if (maximum) maxInterval = newMaximum;
    if (minimum) minInterval = newMinimum;
}

uint32_t MidiClockTempoEstimator::windowSize(uint32_t index, bool full) const {
    // In a full window the index has met windowBegin and their distance would read 0. Before that,
    // the distance counts intervals: begin 0 and index 3 are four pulses but three intervals.
    return full ? pulseCount : wrapIndex(index + pulseCount - windowBegin);
}

void MidiClockTempoEstimator::estimateTempo(uint64_t time, int32_t frameOffset) {
    const uint32_t index = next;
    MidiClockPulseRecord& record = records[index];

    // The first pulse after a reset has no predecessor, so it only sets the time base and leaves
    // the tempo alone.
    if (index == previous) {
        record = MidiClockPulseRecord{time, time, 0, 0, 0, frameOffset};
        sumIntervals = 0;
        sumSquares = 0.0;
        minInterval = initialMinimum;
        maxInterval = 0;
        mean = 0.0;
        accumulatedDeviation = 0;
        deviationRun = 0;
        jitterMicroseconds = 0.0;
        accumulatedOffset = 0;
        offsetRun = 0;
        windowBegin = index;
        previous = index;
        next = wrapIndex(index + 1);
        return;
    }

    const MidiClockPulseRecord& last = records[previous];
    // Must be read before the record is overwritten, as a full window has to take this interval
    // out of its sums.
    const uint32_t leavingInterval = record.interval;
    const uint32_t interval = static_cast<uint32_t>(time - last.time);
    int32_t deviation = 0;
    uint64_t predicted = time;
    if (mean > 0.0) {
        // The prediction builds on the previous prediction, not on the arrival time, so the jitter
        // of single pulses does not move the grid. A positive deviation means a shorter interval,
        // hence a faster clock: mean 20,833 and interval 20,000 give +833.
        predicted = last.predicted + static_cast<uint64_t>(std::llround(mean));
        deviation = static_cast<int32_t>(std::llround(mean - static_cast<double>(interval)));
        accumulatedDeviation += deviation;
    } else {
        accumulatedDeviation = 0;
    }
    record.time = time;
    record.predicted = predicted;
    record.deviation = deviation;

    if (deviation > 0)
        ++deviationRun;
    else if (deviation < 0)
        --deviationRun;
    bool detected = false;
    if (deviationRun >= deviationRunLength || deviationRun <= -deviationRunLength) {
        // Sum and run normally share their sign, so speeding up and slowing down both give a
        // positive value. mean / tempo is roughly the interval change for one bpm, about 174 at
        // 120 bpm. A sum of 4,998 over a run of 6 gives 416 and counts as a change; a sum of 1,200
        // gives 100 and does not.
        const int32_t meanDeviation = accumulatedDeviation / (2 * deviationRun);
        detected = meanDeviation > mean / static_cast<double>(tempo);
        deviationRun = 0;
        accumulatedDeviation = 0;
    }

    bool full = false;
    if (detected) {
        // Old intervals would hold the mean near the former tempo, so the window is cut short and
        // the prediction starts again from this pulse's arrival.
        restartWindow(index);
        record.predicted = time;
        record.offset = 0;
        accumulatedOffset = 0;
        offsetRun = 0;
    } else {
        const int32_t offset =
            static_cast<int32_t>(static_cast<int64_t>(time) - static_cast<int64_t>(predicted));
        record.offset = offset;
        accumulatedOffset += offset;
        if (offset > 0)
            ++offsetRun;
        else if (offset < 0)
            --offsetRun;
        const int32_t run = std::abs(offsetRun);
        if (run >= offsetRunLength) {
            const int32_t meanOffset =
                static_cast<int32_t>(std::llround(static_cast<double>(accumulatedOffset) / run));
            // The jitter is still that of the window before this pulse. At 300 the threshold is
            // 600, so six late pulses whose offsets sum to 4,200 average 700 and move the
            // prediction 700 microseconds later. Following predictions inherit the shift through
            // last.predicted.
            int32_t threshold = static_cast<int32_t>(std::llround(2.0 * jitterMicroseconds));
            if (threshold <= minimumCorrection) threshold = minimumCorrection;
            if (std::abs(meanOffset) >= threshold) {
                record.predicted = static_cast<uint64_t>(static_cast<int64_t>(record.predicted) + meanOffset);
                accumulatedOffset = 0;
                offsetRun = 0;
            } else if (run >= offsetRunRestart) {
                accumulatedOffset = 0;
                offsetRun = 0;
            }
        }

        // The ring has come round to the oldest record, whose interval leaves before the new one
        // is added. The extremes are searched again only if that interval was one of them.
        full = index == windowBegin;
        if (full) {
            sumIntervals -= leavingInterval;
            sumSquares -= squareScaled(leavingInterval);
            const bool wasMaximum = leavingInterval == maxInterval;
            const bool wasMinimum = leavingInterval == minInterval;
            if (wasMaximum || wasMinimum) recomputeExtremes(index, wasMaximum, wasMinimum);
        }
    }

    record.interval = interval;
    record.frameOffset = frameOffset;
    sumIntervals += interval;
    sumSquares += squareScaled(interval);
    maxInterval = std::max(maxInterval, interval);
    minInterval = std::min(minInterval, interval);
    const double count = windowSize(index, full);
    mean = sumIntervals / count;
    // Rounding can leave the variance of a perfectly steady clock a hair below zero.
    const double variance = sumSquares / count - mean * mean * 1e-6;
    // The variance is in milliseconds squared, so the factor 1000 turns its root into
    // microseconds.
    jitterMicroseconds = variance > 0.0 ? std::sqrt(variance) * 1000.0 : 0.0;
    // Pulses that share one time stamp give a mean of 0; the estimate then keeps its last value.
    if (mean > 0.0) tempo = static_cast<float>(microsecondsPerMinutePerPulse / mean);
    if (detected && trace) trace->write("Tempo change to %f detected!", static_cast<double>(tempo));
    // Moving the start along keeps the window full, so each further pulse replaces the oldest
    // interval until a tempo change cuts it.
    if (full) windowBegin = wrapIndex(index + 1);

    // Written once per round of the ring. The first pulse after a reset also has index 0 but has
    // already returned above.
    if (index == 0 && trace)
        trace->write("Midi Clock Jitter %f ms [%d - %d - %d] +/- %d @ %f bpm",
                     (static_cast<double>(maxInterval) - static_cast<double>(minInterval)) * 0.001,
                     static_cast<int>(minInterval), static_cast<int>(std::llround(mean)),
                     static_cast<int>(maxInterval), static_cast<int>(std::llround(jitterMicroseconds)),
                     static_cast<double>(tempo));
    previous = index;
    next = wrapIndex(index + 1);
}

} // namespace OV::AB
