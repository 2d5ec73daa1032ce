// The write and the four-point read of a lane delay line (LaneDelayGroup): one four-lane sample
// written at each lane's write index, and a read at a per-lane integer delay plus fraction with the
// Catmull-Rom cubic. The comb filter, the delay insert and the master delays, choruses, flangers,
// reverbs and dimension expander use them.
//
// Audio thread: no allocation; one test of all four lanes decides whether a read straddles a buffer
// end, the only per-lane path. Lanes without a line are never touched and read 0.
#pragma once

#include "synth/modules/Float4_DSP.h"
#include "synth/modules/LaneDelayLine_DSP.h"

namespace OV::HALVION::LaneDelay {

// The Catmull-Rom cubic through y0..y3 (y3 the most recent) between y2 (u = 0) and y1 (u = 1).
inline OV::DSP::Float4 catmullRom(OV::DSP::Float4 y0, OV::DSP::Float4 y1, OV::DSP::Float4 y2,
                                  OV::DSP::Float4 y3, OV::DSP::Float4 u) {
    const OV::DSP::Float4 c1 = (y1 - y3) * 0.5f;
    const OV::DSP::Float4 c3 = (y0 - y2) * 0.5f + (y2 - y1) * 2.0f + c1;
    return (c1 - (y2 - y1 + c1 + c3 - c3 * u) * u) * u + y2;
}

void write(LaneDelayGroup& line, OV::DSP::Float4 x);
// The sample delayed by D - 3 + u from the one written last (D integer, u in [0, 1)); positions
// never written read as 0. D is held to [0, length] so no read leaves a line.
OV::DSP::Float4 read(const LaneDelayGroup& line, OV::DSP::Int4 delay, OV::DSP::Float4 u);
// D and u from a delay in samples (the +3 of the read included), clamped to the line's limits.
OV::DSP::Float4 readAt(const LaneDelayGroup& line, OV::DSP::Float4 samples);
// The sample written D - 1 writes ago, without interpolation (D in [1, length]); 0 where never
// written.
OV::DSP::Float4 readWhole(const LaneDelayGroup& line, OV::DSP::Int4 delay);

} // namespace OV::HALVION::LaneDelay
