// Forward divided by n (the kit's divide-forward flag), so that the spectrum does not depend on the
// length it was taken at; the factor 2 folds each bin's negative-frequency twin into it.
#include "synth/modules/RealFft_DSP.h"

#include "platform/vector/RealDft.h"

#include <cstddef>

namespace OV::HALVION {

bool realFftInPlace(float* buffer, int32_t log2Size, bool forward) {
    if (log2Size < 1) return true;
    if (log2Size > 30) return false;
    const std::size_t n = static_cast<std::size_t>(1) << log2Size;
    const OV::PLATFORM::RealDft* dft = OV::PLATFORM::RealDft::forLength(n);
    if (dft == nullptr) return false;
    if (forward) {
        if (!dft->forward(buffer, 1.0f / static_cast<float>(n))) return false;
        buffer[1] = 0.0f;
        for (std::size_t i = 2; i < n; ++i)
            buffer[i] *= 2.0f;
        return true;
    }
    for (std::size_t i = 2; i < n; ++i)
        buffer[i] *= 0.5f;
    return dft->inverse(buffer, 1.0f);
}

} // namespace OV::HALVION
