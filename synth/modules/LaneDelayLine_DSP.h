// The lane delay line: one circular buffer per lane of a group of four (four voices, or the stereo
// channels of a master effect), written one four-lane sample at a time and read at a per-lane integer
// delay plus fraction with a four-point Catmull-Rom interpolation. The comb filter, the delay insert
// and the master delay, chorus, flanger, reverb and dimension effects use it.
//
// LaneDelayLine is a view over storage its owner provides (LaneDelayStorage makes it off the audio
// thread); writing and reading never allocate and never branch per lane in the common case.
#pragma once

#include "synth/modules/ConstantTable_DSP.h"
#include "synth/modules/Float4_DSP.h"

#include <cstdint>
#include <memory>

namespace OV::HALVION {

struct LaneDelayLine {
    // Lane j's buffer starts at data + j * length.
    float* data = nullptr;
    int32_t length = 0;
    // The highest start index from which four consecutive samples lie inside a buffer: length - 4.
    int32_t readLimit = 0;
    OV::DSP::Int4 writeIndex;
    // All bits set in a lane once its write index has wrapped at least once.
    OV::DSP::Mask4 wrapped;

    // Points the line at four buffers of `samples` floats each (at least 4) and empties it.
    void attach(float* storage, int32_t samples);
    // Zeros the buffers, the write index and the wrapped masks.
    void clear();

    void write(OV::DSP::Float4 x);
    // The sample delayed by D - 3 + u from the one written last (D integer, u in [0, 1)). Positions
    // never written read as 0. D must lie in [3, length].
    OV::DSP::Float4 read(OV::DSP::Int4 delay, OV::DSP::Float4 u) const;
    // The sample written D - 1 writes ago, without interpolation (D in [1, length]); 0 where never
    // written.
    OV::DSP::Float4 readWhole(OV::DSP::Int4 delay) const;
};

// Owns the buffers of one or more lane delay lines of the same length. Not for the audio thread.
class LaneDelayStorage {
public:
    // Room for `lines` lines of `samples` floats per lane; false when the size is refused. The lines
    // are attached in order by attach().
    bool allocate(int32_t lines, int32_t samples);
    void attach(LaneDelayLine& line, int32_t index);
    int32_t samples() const { return samples_; }

private:
    std::unique_ptr<float[]> buffer;
    int32_t lines_ = 0;
    int32_t samples_ = 0;
};

// The Catmull-Rom cubic through y0..y3 (y3 the most recent) between y2 (u = 0) and y1 (u = 1).
inline OV::DSP::Float4 catmullRom(OV::DSP::Float4 y0, OV::DSP::Float4 y1, OV::DSP::Float4 y2, OV::DSP::Float4 y3,
                                  OV::DSP::Float4 u) {
    const OV::DSP::Float4 c1 = (y1 - y3) * 0.5f;
    const OV::DSP::Float4 c3 = (y0 - y2) * 0.5f + (y2 - y1) * 2.0f + c1;
    return (c1 - (y2 - y1 + c1 + c3 - c3 * u) * u) * u + y2;
}

} // namespace OV::HALVION
