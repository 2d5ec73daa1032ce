// The instance counter behind the oscillators' seeds.
#include "synth/modules/ModuleMath_DSP.h"

#include <atomic>

namespace OV::HALVION {

namespace {
std::atomic<uint32_t> oscillatorObjects{0};
// -1640677508 as an unsigned 32-bit value.
constexpr uint32_t seedMultiplier = 2654289788u;
} // namespace

uint32_t nextOscillatorSeed() {
    const uint32_t n = oscillatorObjects.fetch_add(1, std::memory_order_relaxed) + 1;
    return n * seedMultiplier;
}

} // namespace OV::HALVION
