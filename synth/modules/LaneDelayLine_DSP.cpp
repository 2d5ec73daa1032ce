// Lane delay lines: the write with its wrap bookkeeping and the four-point read, whose rare
// straddling case (four samples across the buffer end) is the only per-lane path.
#include "synth/modules/LaneDelayLine_DSP.h"

#include <algorithm>
#include <new>

namespace OV::HALVION {

using OV::DSP::Float4;
using OV::DSP::Int4;
using OV::DSP::Mask4;

void LaneDelayLine::attach(float* storage, int32_t samples) {
    data = storage;
    length = samples;
    readLimit = samples - 4;
    clear();
}

void LaneDelayLine::clear() {
    if (data) std::fill(data, data + 4 * static_cast<size_t>(length), 0.0f);
    writeIndex = Int4(0);
    wrapped = Mask4::none();
}

void LaneDelayLine::write(Float4 x) {
    alignas(16) int32_t w[4];
    alignas(16) float v[4];
    writeIndex.store(w);
    x.store(v);
    for (int32_t lane = 0; lane < 4; ++lane)
        data[lane * length + w[lane]] = v[lane];
    const Mask4 atEnd = writeIndex == Int4(length - 1);
    wrapped = wrapped | atEnd;
    writeIndex = writeIndex + Int4(1);
    writeIndex = writeIndex - (OV::DSP::bitsAsInt(writeIndex == Int4(length)) & Int4(length));
}

Float4 LaneDelayLine::read(Int4 delay, Float4 u) const {
    // Held inside the buffer whatever the caller computed, so no read leaves it.
    Int4 start = writeIndex - OV::DSP::min(OV::DSP::max(delay, Int4(0)), Int4(length));
    const Mask4 negative = start < Int4(0);
    start = start + (OV::DSP::bitsAsInt(negative) & Int4(length));

    alignas(16) int32_t s[4];
    start.store(s);
    Float4 rows[4];
    if (!(start > Int4(readLimit)).any()) {
        for (int32_t lane = 0; lane < 4; ++lane)
            rows[lane] = Float4::loadUnaligned(data + lane * length + s[lane]);
    } else {
        // Across the buffer end: the last k values come from the buffer start, and only count once
        // the lane has wrapped (before that nothing was written there for this read).
        const int32_t wrappedBits = wrapped.bits();
        for (int32_t lane = 0; lane < 4; ++lane) {
            const float* buffer = data + lane * length;
            alignas(16) float y[4];
            for (int32_t k = 0; k < 4; ++k) {
                const int32_t index = s[lane] + k;
                if (index < length)
                    y[k] = buffer[index];
                else
                    y[k] = ((wrappedBits >> lane) & 1) ? buffer[index - length] : 0.0f;
            }
            rows[lane] = Float4::load(y);
        }
    }
    OV::DSP::transpose(rows[0], rows[1], rows[2], rows[3]);
    const Float4 value = catmullRom(rows[0], rows[1], rows[2], rows[3], u);
    // A start before the first write of a lane that has not wrapped names samples never written.
    return OV::DSP::onlyWhere(~(negative & ~wrapped), value);
}

Float4 LaneDelayLine::readWhole(Int4 delay) const {
    Int4 start = writeIndex - OV::DSP::min(OV::DSP::max(delay, Int4(1)), Int4(length));
    const Mask4 negative = start < Int4(0);
    start = start + (OV::DSP::bitsAsInt(negative) & Int4(length));
    alignas(16) int32_t s[4];
    start.store(s);
    const Float4 value(data[s[0]], data[length + s[1]], data[2 * length + s[2]], data[3 * length + s[3]]);
    return OV::DSP::onlyWhere(~(negative & ~wrapped), value);
}

bool LaneDelayStorage::allocate(int32_t lines, int32_t samples) {
    buffer.reset();
    lines_ = 0;
    samples_ = 0;
    // 2^24 samples per lane is far beyond any delay the effects ask for.
    if (lines <= 0 || samples < 4 || samples > (1 << 24)) return false;
    const size_t count = static_cast<size_t>(lines) * 4 * static_cast<size_t>(samples);
    buffer.reset(new (std::nothrow) float[count]());
    if (!buffer) return false;
    lines_ = lines;
    samples_ = samples;
    return true;
}

void LaneDelayStorage::attach(LaneDelayLine& line, int32_t index) {
    if (index < 0 || index >= lines_) {
        line = LaneDelayLine{};
        return;
    }
    line.attach(buffer.get() + static_cast<size_t>(index) * 4 * static_cast<size_t>(samples_), samples_);
}

} // namespace OV::HALVION
