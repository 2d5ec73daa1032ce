// Sizes and storage of the lane delay lines that the comb filter, the delay insert and the master
// delays, choruses, flangers, reverbs and dimension expander read with the four-point fractional
// read: how long a line must be for a given history, the limits the read clamps its delay to, and
// the aligned buffer the lines live in.
//
// Threads: buffers are allocated and freed only while the audio thread does not render (a rate, block
// size or voice-count change with host processing suspended); the audio thread reads and writes the
// samples and the write positions.
#pragma once

#include "platform/vector/Float4.h"

#include <cstddef>
#include <cstdint>

namespace OV::HALVION {

// One line's sizes for a history of `samples` samples (n): the four-point read starts at most three
// samples past the newest one and its start is kept on a four-sample grid, so the line holds n + 7
// samples rounded down to a multiple of four; the highest start from which four samples lie inside
// is delayLength - 4, and the longest delay the read may ask for is n + 3.
struct DelayLineSize {
    // Longest history a line may hold, about six minutes at 192 kHz: anything longer is refused as
    // a nonsensical rate rather than allocated.
    static constexpr int64_t maxSamples = int64_t{1} << 26;

    int32_t samples = 0;
    int32_t delayLength = 0;
    int32_t readLimit = 0;
    float maxDelay = 0.0f;
    // False when the history was refused (a rate or time that is not finite, or too long).
    bool valid = false;

    // Floats the line occupies in its buffer (the stride between lines): delayLength and a guard of eight.
    int32_t footprint() const { return delayLength + 8; }

    static DelayLineSize forSamples(int64_t n);
    // n = the integer part of rate * seconds + 1.
    static DelayLineSize forSeconds(float rate, float seconds);
};

// A 16-byte aligned, zero-filled float buffer owned by a module. Allocation never throws: a failure
// leaves the buffer empty, which its owner must treat as "no delay line".
class DelayBuffer {
public:
    // Largest buffer a module may hold (256 MiB of floats).
    static constexpr size_t maxFloats = size_t{1} << 26;

    DelayBuffer() = default;
    DelayBuffer(const DelayBuffer&) = delete;
    DelayBuffer& operator=(const DelayBuffer&) = delete;
    ~DelayBuffer() { release(); }

    // Replaces the buffer by `floats` zeroed floats; false (and empty) when that many cannot be had.
    bool allocate(size_t floats);
    void release();
    void clear();

    // The 16-byte aligned start, or null while empty.
    float* data() const { return samples; }
    size_t size() const { return count; }
    bool empty() const { return samples == nullptr; }

private:
    float* samples = nullptr;
    size_t count = 0;
};

// Four lines read together by one four-lane kernel (four voices, or the channels of a master effect),
// with the per-lane sizes of each line and the write state of the four-point read: the write index,
// and a mask whose lane is set once that line has wrapped (until then unwritten history reads 0).
struct LaneDelayGroup {
    float* lanes[4] = {};
    OV::DSP::Int4 length;
    OV::DSP::Int4 readLimit;
    OV::DSP::Float4 maxDelay;
    OV::DSP::Float4 minDelay;
    OV::DSP::Int4 writeIndex;
    OV::DSP::Mask4 wrapped;
    // Every lane has a line: the per-sample write and read then skip the test of each lane.
    bool allLanes = false;
    // Sets allLanes from the lanes' lines; called wherever a lane's line changes.
    void noteWhetherAllLanes() { allLanes = lanes[0] && lanes[1] && lanes[2] && lanes[3]; }

    // Lane `lane` gets the sizes of `size` and starts at `start` (null: the lane has no line and
    // all its sizes are 0).
    void setLane(int32_t lane, const DelayLineSize& size, float* start, float minimumDelay);
    // Every lane forgets its history: write index 0, not wrapped.
    void restart();
    // No lane has a line.
    void detach();
};

// One voice lane alone, the group's other lanes left as they are: `restartDelayLane` makes the lane
// forget its history (a voice starts in it); `exchangeDelayLanes` lets two lanes, of one group or of
// two, trade their lines with the lines' sizes and write states (a voice moves, and the lane it
// leaves keeps a line of its own).
void restartDelayLane(LaneDelayGroup& group, int32_t lane);
void exchangeDelayLanes(LaneDelayGroup& a, int32_t laneA, LaneDelayGroup& b, int32_t laneB);

} // namespace OV::HALVION
