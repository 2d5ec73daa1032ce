// Lane delay reads that stay out of line: the four-point read's rare straddling case (four samples
// across a buffer end, the only per-lane path) and the whole-sample read. The write and the usual
// read are inline in the header.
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

Float4 readWhole(const LaneDelayGroup& line, Int4 delay) {
    Int4 start = line.writeIndex - OV::DSP::min(OV::DSP::max(delay, Int4(1)), line.length);
    const Mask4 negative = start < Int4(0);
    start = start + (OV::DSP::bitsAsInt(negative) & line.length);
    alignas(16) int32_t s[4];
    start.store(s);
    alignas(16) float y[4];
    for (int32_t lane = 0; lane < 4; ++lane)
        y[lane] = line.lanes[lane] ? line.lanes[lane][s[lane]] : 0.0f;
    return DETAIL::writtenOnly(negative, line.wrapped, Float4::load(y));
}

} // namespace OV::HALVION::LaneDelay
