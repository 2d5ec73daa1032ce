// The ring of recent internal-rate frames and its decimation to the host rate, for every
// oversampling ratio the engine uses (1, 3/2, 2, 3, 4). Plain data owned by one engine.
// Audio thread: `decimate` takes no lock and allocates nothing; `configure` and `reset` run from the
// engine's control tick and its sample-rate change.
#pragma once

#include "platform/vector/Float4.h"

#include <cstdint>

namespace OV::HALVION {

struct Decimator {
    static constexpr int32_t ringFrames = 128;

    // Modes: 0 delay only, 1 factor 2, 2 factor 3, 3 factor 4, 4 factor 3/2 with the output between
    // two frames, 5 factor 3/2 with the output on a frame.
    static constexpr int32_t modeDelay = 0;
    static constexpr int32_t modeFactor2 = 1;
    static constexpr int32_t modeFactor3 = 2;
    static constexpr int32_t modeFactor4 = 3;
    static constexpr int32_t modeThreeHalvesBetween = 4;
    static constexpr int32_t modeThreeHalvesOnFrame = 5;

    // The four lanes of a frame are filtered alike. The ring is kept twice, its copy mask + 1 entries
    // on, so that the frames before the next entry lie in one run of memory below
    // frames[writeIndex + mask + 1] (write keeps both copies).
    alignas(16) float frames[2 * ringFrames][4] = {};
    // The entry that receives the next frame.
    int32_t writeIndex = 0;
    // Ring length - 1 (15, 63 or 127); ring indexes are taken with it.
    int32_t mask = 15;
    // Internal frames to write before the next output.
    int32_t framesPerOutput = 1;
    int32_t mode = modeDelay;

    // The internal rate is factor / divisor times the host rate; the filters need width 4. Any
    // combination without a filter gives the delay-only mode. Clears the ring.
    void configure(int32_t factor, int32_t divisor, int32_t width);
    // Clears the ring; the mode and the frames per output stay, so a 3/2 phase that was due stays due.
    void reset();
    // Writes the next frame (four lanes) and advances writeIndex under mask.
    void write(OV::DSP::Float4 frame) {
        frame.store(frames[writeIndex]);
        frame.store(frames[writeIndex + mask + 1]);
        writeIndex = (writeIndex + 1) & mask;
    }
    void write(const float* frame) { write(OV::DSP::Float4::loadUnaligned(frame)); }
    // The frames to write before the output `ahead` outputs after the next one (0: framesPerOutput),
    // as long as no configure or reset comes between: factor 3/2 alternates between 1 and 2.
    int32_t framesBeforeOutput(int32_t ahead) const {
        const bool alternates = mode == modeThreeHalvesBetween || mode == modeThreeHalvesOnFrame;
        return alternates && (ahead & 1) != 0 ? 3 - framesPerOutput : framesPerOutput;
    }
};

// One host-rate frame from the ring. The caller has written `framesPerOutput` frames since the last
// output (write). For factor 3/2 it swaps the two
// half-phases and their frames-per-output count. Every mode delays by about 11 host frames.
void decimate(float* out, Decimator& decimator);

} // namespace OV::HALVION
