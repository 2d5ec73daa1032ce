// The write and the four-point read of a lane delay line (LaneDelayGroup): one four-lane sample
// written at each lane's write index, and a read at a per-lane integer delay plus fraction with the
// Catmull-Rom cubic. The comb filter, the delay insert and the master delays, choruses, flangers,
// reverbs and dimension expander use them.
//
// Audio thread: no allocation; one test of all four lanes decides whether a read straddles a buffer
// end, the only per-lane path. Lanes without a line are never touched and read 0.
#pragma once

#include "platform/vector/Float4.h"
#include "synth/modules/LaneDelayLine_DSP.h"

namespace OV::HALVION::LaneDelay {

// The Catmull-Rom cubic through y0..y3 (y3 the most recent) between y2 (u = 0) and y1 (u = 1).
inline OV::DSP::Float4 catmullRom(OV::DSP::Float4 y0, OV::DSP::Float4 y1, OV::DSP::Float4 y2,
                                  OV::DSP::Float4 y3, OV::DSP::Float4 u) {
    const OV::DSP::Float4 c1 = (y1 - y3) * 0.5f;
    const OV::DSP::Float4 c3 = (y0 - y2) * 0.5f + (y2 - y1) * 2.0f + c1;
    return (c1 - (y2 - y1 + c1 + c3 - c3 * u) * u) * u + y2;
}

inline void write(LaneDelayGroup& line, OV::DSP::Float4 x);
// The sample delayed by D - 3 + u from the one written last (D integer, u in [0, 1)); positions
// never written read as 0. D is held to [0, length] so no read leaves a line.
inline OV::DSP::Float4 read(const LaneDelayGroup& line, OV::DSP::Int4 delay, OV::DSP::Float4 u);
// D and u from a delay in samples (the +3 of the read included), clamped to the line's limits.
inline OV::DSP::Float4 readAt(const LaneDelayGroup& line, OV::DSP::Float4 samples);
// The sample written D - 1 writes ago, without interpolation (D in [1, length]); 0 where never
// written.
OV::DSP::Float4 readWhole(const LaneDelayGroup& line, OV::DSP::Int4 delay);

namespace DETAIL {
// The rows of a read whose four samples straddle the end of some lane's buffer (rare: kept out of line).
void readAcrossEnd(const LaneDelayGroup& line, const int32_t* start, OV::DSP::Float4* rows);
} // namespace DETAIL

// The write and the reads the kernels run per sample are defined here so that they can be inlined.

inline void write(LaneDelayGroup& line, OV::DSP::Float4 x) {
    alignas(16) int32_t w[4];
    alignas(16) float v[4];
    line.writeIndex.store(w);
    x.store(v);
    if (line.allLanes) {
        for (int32_t lane = 0; lane < 4; ++lane)
            line.lanes[lane][w[lane]] = v[lane];
    } else {
        for (int32_t lane = 0; lane < 4; ++lane)
            if (line.lanes[lane]) line.lanes[lane][w[lane]] = v[lane];
    }
    const OV::DSP::Int4 next = line.writeIndex + OV::DSP::Int4(1);
    const OV::DSP::Mask4 atEnd = next == line.length;
    line.wrapped = line.wrapped | atEnd;
    // Lanes without a line (length 0) stay at index 0.
    line.writeIndex = OV::DSP::select(atEnd | (line.length == OV::DSP::Int4(0)), OV::DSP::Int4(0), next);
}

inline OV::DSP::Float4 read(const LaneDelayGroup& line, OV::DSP::Int4 delay, OV::DSP::Float4 u) {
    using OV::DSP::Float4;
    using OV::DSP::Int4;
    Int4 start = line.writeIndex - OV::DSP::min(OV::DSP::max(delay, Int4(0)), line.length);
    const OV::DSP::Mask4 negative = start < Int4(0);
    start = start + (OV::DSP::bitsAsInt(negative) & line.length);

    alignas(16) int32_t s[4];
    start.store(s);
    // The rows stay in registers on the common path; only the rare read across an end goes through
    // memory.
    Float4 y0, y1, y2, y3;
    if (!(start > line.readLimit).any()) {
        if (line.allLanes) {
            y0 = Float4::loadUnaligned(line.lanes[0] + s[0]);
            y1 = Float4::loadUnaligned(line.lanes[1] + s[1]);
            y2 = Float4::loadUnaligned(line.lanes[2] + s[2]);
            y3 = Float4::loadUnaligned(line.lanes[3] + s[3]);
        } else {
            auto row = [&](int32_t lane) {
                return line.lanes[lane] ? Float4::loadUnaligned(line.lanes[lane] + s[lane]) : Float4::zero();
            };
            y0 = row(0);
            y1 = row(1);
            y2 = row(2);
            y3 = row(3);
        }
    } else {
        Float4 rows[4];
        DETAIL::readAcrossEnd(line, s, rows);
        y0 = rows[0];
        y1 = rows[1];
        y2 = rows[2];
        y3 = rows[3];
    }
    OV::DSP::transpose(y0, y1, y2, y3);
    const Float4 value = catmullRom(y0, y1, y2, y3, u);
    // A start before the first write of a lane that has not wrapped names samples never written.
    return OV::DSP::onlyWhere(~(negative & ~line.wrapped), value);
}

inline OV::DSP::Float4 readAt(const LaneDelayGroup& line, OV::DSP::Float4 samples) {
    const OV::DSP::Float4 d = OV::DSP::clamp(samples, line.minDelay, line.maxDelay);
    const OV::DSP::Float4 whole = OV::DSP::floor(d);
    return read(line, OV::DSP::truncateToInt(whole), d - whole);
}

} // namespace OV::HALVION::LaneDelay
