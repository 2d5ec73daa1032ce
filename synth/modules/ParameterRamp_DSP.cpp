// Ramp timing of the master section.
#include "synth/modules/ParameterRamp_DSP.h"

#include <cmath>

namespace OV::HALVION {

int32_t twentyMillisecondTicks(float rate, int32_t blockSize) {
    const int32_t block = blockSize > 0 ? blockSize : 1;
    const float ticks = std::round(rate * 0.02f / static_cast<float>(block));
    // NaN fails the first comparison; the upper bound keeps the conversion defined.
    if (!(ticks >= 1.0f)) return 1;
    return ticks < 1.0e6f ? static_cast<int32_t>(ticks) : 1000000;
}

} // namespace OV::HALVION
