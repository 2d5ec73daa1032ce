// Lane delay line sizes, aligned delay buffers and four-lane line groups.
#include "synth/modules/LaneDelayLine_DSP.h"

#include "synth/modules/ModuleMath_DSP.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace OV::HALVION {

using OV::DSP::Float4;
using OV::DSP::Int4;

// Rounds the length up to a multiple of 4 that holds at least samples + 4 floats. For n = 10:
// delayLength = 17 & ~3 = 16, readLimit = 12 (the last start whose four samples end inside the
// buffer) and maxDelay = 13, the 3 being the offset of the four-point read. An n out of range
// returns the size as default-constructed.
DelayLineSize DelayLineSize::forSamples(int64_t n) {
    DelayLineSize size;
    if (n < 1 || n > maxSamples) return size;
    const auto samples = static_cast<int32_t>(n);
    size.samples = samples;
    size.delayLength = (samples + 7) & ~3;
    size.readLimit = size.delayLength - 4;
    size.maxDelay = static_cast<float>(samples + 3);
    size.valid = true;
    return size;
}

DelayLineSize DelayLineSize::forSeconds(float rate, float seconds) {
    const float history = rate * seconds + 1.0f;
    // NaN fails the comparison too.
    if (!(history >= 1.0f && history <= static_cast<float>(maxSamples))) return DelayLineSize{};
    // The cast drops the fraction, and the range test above keeps it defined: 48000 Hz and 0.5 s
    // give 24001 samples.
    return forSamples(static_cast<int64_t>(history));
}

// DelayBuffer ------------------------------------------------------------------------------------------

bool DelayBuffer::allocate(size_t floats) {
    // Releasing first means a refused or failed call leaves the buffer empty, not holding its old
    // samples.
    release();
    if (floats == 0 || floats > maxFloats) return false;
    samples = static_cast<float*>(::operator new(floats * sizeof(float), std::align_val_t(16), std::nothrow));
    if (!samples) return false;
    // Set before clear(), which takes its byte count from it.
    count = floats;
    clear();
    return true;
}

void DelayBuffer::release() {
    // Memory from the aligned new must go back through the delete of the same alignment.
    if (samples) ::operator delete(samples, std::align_val_t(16));
    samples = nullptr;
    count = 0;
}

void DelayBuffer::clear() {
    if (samples) std::memset(samples, 0, count * sizeof(float));
}

// LaneDelayGroup ---------------------------------------------------------------------------------------

void LaneDelayGroup::setLane(int32_t lane, const DelayLineSize& size, float* start, float minimumDelay) {
    if (lane < 0 || lane > 3) return;
    alignas(16) int32_t lengths[4];
    alignas(16) int32_t limits[4];
    alignas(16) float longest[4];
    alignas(16) float shortest[4];
    length.store(lengths);
    readLimit.store(limits);
    maxDelay.store(longest);
    minDelay.store(shortest);
    const bool present = start != nullptr && size.valid;
    lanes[lane] = present ? start : nullptr;
    // Follows the pointer change, because writes and reads skip their null tests while allLanes is
    // set.
    noteWhetherAllLanes();
    lengths[lane] = present ? size.delayLength : 0;
    limits[lane] = present ? size.readLimit : 0;
    longest[lane] = present ? size.maxDelay : 0.0f;
    shortest[lane] = present ? minimumDelay : 0.0f;
    length = Int4::load(lengths);
    readLimit = Int4::load(limits);
    maxDelay = Float4::load(longest);
    minDelay = Float4::load(shortest);
}

// The samples stay in the buffers, but with wrapped clear a read starting before index 0 gives 0.
void LaneDelayGroup::restart() {
    writeIndex = Int4(0);
    wrapped = OV::DSP::Mask4::none();
}

// Drops the pointers without freeing what they point to.
void LaneDelayGroup::detach() {
    for (float*& lane : lanes)
        lane = nullptr;
    allLanes = false;
    length = Int4(0);
    readLimit = Int4(0);
    maxDelay = Float4::zero();
    minDelay = Float4::zero();
    restart();
}

// One voice lane -----------------------------------------------------------------------------------------

void restartDelayLane(LaneDelayGroup& group, int32_t lane) {
    if (lane < 0 || lane > 3) return;
    setLane(group.writeIndex, lane, 0);
    group.wrapped = andNot(group.wrapped, OV::DSP::Mask4::fromBits(1 << lane));
}

// Moves whole lines between lanes, write state included, so each continues where it was without
// copying samples.
void exchangeDelayLanes(LaneDelayGroup& a, int32_t laneA, LaneDelayGroup& b, int32_t laneB) {
    if (laneA < 0 || laneA > 3 || laneB < 0 || laneB > 3 || (&a == &b && laneA == laneB)) return;
    std::swap(a.lanes[laneA], b.lanes[laneB]);
    a.noteWhetherAllLanes();
    b.noteWhetherAllLanes();
    exchangeLanes(a.length, laneA, b.length, laneB);
    exchangeLanes(a.readLimit, laneA, b.readLimit, laneB);
    exchangeLanes(a.maxDelay, laneA, b.maxDelay, laneB);
    exchangeLanes(a.minDelay, laneA, b.minDelay, laneB);
    exchangeLanes(a.writeIndex, laneA, b.writeIndex, laneB);
    // Both bits are read before either is written, as a and b may be the same group.
    const bool wrappedA = a.wrapped.lane(laneA);
    const bool wrappedB = b.wrapped.lane(laneB);
    const auto put = [](OV::DSP::Mask4& m, int32_t lane, bool on) {
        const OV::DSP::Mask4 bit = OV::DSP::Mask4::fromBits(1 << lane);
        m = on ? (m | bit) : andNot(m, bit);
    };
    put(a.wrapped, laneA, wrappedB);
    put(b.wrapped, laneB, wrappedA);
}

} // namespace OV::HALVION
