// Lane delay write and reads: the wrap bookkeeping of the write and the four-point read, whose rare
// straddling case (four samples across a buffer end) is the only per-lane path.
#include "synth/modules/LaneDelayKernels_DSP.h"

namespace OV::HALVION::LaneDelay {

using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::Mask4;

void write(LaneDelayGroup& line, Float4 x) {
    alignas(16) int32_t w[4];
    alignas(16) float v[4];
    line.writeIndex.store(w);
    x.store(v);
    for (int32_t lane = 0; lane < 4; ++lane)
        if (line.lanes[lane]) line.lanes[lane][w[lane]] = v[lane];
    const Int4 next = line.writeIndex + Int4(1);
    const Mask4 atEnd = next == line.length;
    line.wrapped = line.wrapped | atEnd;
    // Lanes without a line (length 0) stay at index 0.
    line.writeIndex = OV::DSP::select(atEnd | (line.length == Int4(0)), Int4(0), next);
}

Float4 read(const LaneDelayGroup& line, Int4 delay, Float4 u) {
    Int4 start = line.writeIndex - OV::DSP::min(OV::DSP::max(delay, Int4(0)), line.length);
    const Mask4 negative = start < Int4(0);
    start = start + (OV::DSP::bitsAsInt(negative) & line.length);

    alignas(16) int32_t s[4], n[4];
    start.store(s);
    line.length.store(n);
    Float4 rows[4];
    if (!(start > line.readLimit).any()) {
        for (int32_t lane = 0; lane < 4; ++lane)
            rows[lane] =
                line.lanes[lane] ? Float4::loadUnaligned(line.lanes[lane] + s[lane]) : Float4::zero();
    } else {
        // Across the buffer end: the last values come from the buffer start, and only count once the
        // lane has wrapped (before that nothing was written there for this read).
        const int32_t wrappedBits = line.wrapped.bits();
        for (int32_t lane = 0; lane < 4; ++lane) {
            const float* buffer = line.lanes[lane];
            alignas(16) float y[4] = {};
            for (int32_t k = 0; buffer && k < 4; ++k) {
                const int32_t index = s[lane] + k;
                if (index < n[lane])
                    y[k] = buffer[index];
                else if ((wrappedBits >> lane) & 1)
                    y[k] = buffer[index - n[lane]];
            }
            rows[lane] = Float4::load(y);
        }
    }
    OV::DSP::transpose(rows[0], rows[1], rows[2], rows[3]);
    const Float4 value = catmullRom(rows[0], rows[1], rows[2], rows[3], u);
    // A start before the first write of a lane that has not wrapped names samples never written.
    return OV::DSP::onlyWhere(~(negative & ~line.wrapped), value);
}

Float4 readAt(const LaneDelayGroup& line, Float4 samples) {
    const Float4 d = OV::DSP::clamp(samples, line.minDelay, line.maxDelay);
    const Float4 whole = OV::DSP::floor(d);
    return read(line, OV::DSP::truncateToInt(whole), d - whole);
}

Float4 readWhole(const LaneDelayGroup& line, Int4 delay) {
    Int4 start = line.writeIndex - OV::DSP::min(OV::DSP::max(delay, Int4(1)), line.length);
    const Mask4 negative = start < Int4(0);
    start = start + (OV::DSP::bitsAsInt(negative) & line.length);
    alignas(16) int32_t s[4];
    start.store(s);
    alignas(16) float y[4];
    for (int32_t lane = 0; lane < 4; ++lane)
        y[lane] = line.lanes[lane] ? line.lanes[lane][s[lane]] : 0.0f;
    return OV::DSP::onlyWhere(~(negative & ~line.wrapped), Float4::load(y));
}

} // namespace OV::HALVION::LaneDelay
