// The lane delay read that stays out of line: the four-point read's rare straddling case (four
// samples across a buffer end, the only per-lane path). The write and the other reads are inline in
// the header.
#include "synth/modules/LaneDelayKernels_DSP.h"

namespace OV::HALVION::LaneDelay {

using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::Mask4;

namespace DETAIL {

// The last values come from the buffer start, and only count once the lane has wrapped (before that
// nothing was written there for this read).
void readAcrossEnd(const LaneDelayGroup& line, const int32_t* start, Float4* rows) {
    readAcrossEnd(line, line.wrapped, start, rows);
}

void readAcrossEnd(const LaneDelayGroup& line, Mask4 wrapped, const int32_t* start, Float4* rows) {
    alignas(16) int32_t n[4];
    line.length.store(n);
    const int32_t wrappedBits = wrapped.bits();
    for (int32_t lane = 0; lane < 4; ++lane) {
        const float* buffer = line.lanes[lane];
        alignas(16) float y[4] = {};
        for (int32_t k = 0; buffer && k < 4; ++k) {
            const int32_t index = start[lane] + k;
            if (index < n[lane])
                y[k] = buffer[index];
            else if ((wrappedBits >> lane) & 1)
                y[k] = buffer[index - n[lane]];
        }
        rows[lane] = Float4::load(y);
    }
}

} // namespace DETAIL

} // namespace OV::HALVION::LaneDelay
