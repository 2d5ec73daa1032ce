// The process-wide rand()-range generator (the editor's random edits draw from it, never a voice).
#include "synth/modules/Random_DSP.h"

namespace OV::DSP {

namespace {
std::atomic<uint32_t> projectState{1};

uint32_t advance(uint32_t state) {
    return state * 214013u + 2531011u;
}
} // namespace

void ProjectRandom::seed(uint32_t value) {
    projectState.store(value, std::memory_order_relaxed);
}

int32_t ProjectRandom::next() {
    uint32_t state = projectState.load(std::memory_order_relaxed);
    uint32_t following = advance(state);
    // Two threads drawing at once each get their own step of the sequence.
    while (!projectState.compare_exchange_weak(state, following, std::memory_order_relaxed))
        following = advance(state);
    return static_cast<int32_t>((following >> 16) & 0x7FFFu);
}

float ProjectRandom::unit() {
    return static_cast<float>(next()) * (1.0f / 32767.0f);
}

} // namespace OV::DSP
