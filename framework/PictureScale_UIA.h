// A picture strip at another view size: each frame resampled on its own to the whole-pixel size of that
// percent, for the pictures that were not drawn at it. Main thread.
#pragma once

#include "framework/Picture_UIA.h"

#include <cstdint>

namespace OV::UIA {

// A side of a picture at a percent: the nearest whole pixel (halves up), the rule the art's drawn sizes
// follow too, so a resampled picture and a drawn one of the same view size have the same frames.
inline int32_t scaledSide(int32_t side, int32_t percent) {
    return static_cast<int32_t>((int64_t{side} * percent + 50) / 100);
}

// Fills out with source's frames (frameCount of them, stacked from the top with orientation 1, else side
// by side), each resampled smoothly to its size at percent, so that no frame bleeds into its neighbour.
// Straight alpha stays straight. False, with out left empty, for an empty source, a percent outside 1 to
// 1000, a frame that would shrink to nothing or a picture over the allocation cap.
bool scalePictureFrames(const Picture& source, uint32_t frameCount, uint32_t orientation, int32_t percent,
                        Picture& out);

} // namespace OV::UIA
