// Key-tracking source outputs.
#include "synth/modules/KTRSaturnModulator_DSP.h"

#include <algorithm>
#include <bit>

namespace OV::HALVION {

using OV::DSP::Float4;

// Compares and copies in one call, so each call measures against the one before it.
bool KeyTrackingOffsets::take(const float* offsets) {
    using OV::DSP::bitsAsInt;
    // XOR leaves a bit set wherever two lanes differ and OR gathers them over all groups; one
    // changed bit anywhere makes the result false.
    OV::DSP::Int4 differ(0);
    for (int32_t v = 0; v < SaturnModulator::voiceLanes; v += 4)
        differ =
            differ | (bitsAsInt(Float4::loadUnaligned(offsets + v)) ^ bitsAsInt(Float4::load(taken + v)));
    // Until something has been taken, the zeros in the array do not count as a match, even for
    // offsets that are all zero.
    const bool same = held && (differ == OV::DSP::Int4(0)).allSet();
    if (!same)
        for (int32_t v = 0; v < SaturnModulator::voiceLanes; v += 4)
            Float4::loadUnaligned(offsets + v).store(taken + v);
    held = true;
    return same;
}

void KTRSaturnModulator::setTargetScale(float x) {
    targetScale = x;
    // A slot without scale cannot be inverted; its source stays silent.
    inverseScale = x != 0.0f ? 1.0f / x : 0.0f;
    outputsStill = false;
}

int32_t KTRSaturnModulator::groups() const {
    // Rounds up to whole groups of four: 5 voices give 2 groups.
    return engine ? (std::clamp(engine->voiceCount.load(), 0, voiceLanes) + 3) / 4 : 0;
}

void KTRSaturnModulator::startVoice(int32_t voice, float key, float unisonOffset) {
    if (voice < 0 || voice >= voiceLanes) return;
    // Kept in octaves and without the tune, so that tick can add the current tune each time. Key
    // 60 is stored as 5.
    keyValue[voice] = key / 12.0f;
    output[voice] = (key / 12.0f + tune() + unisonOffset) * inverseScale.first();
    outputsStill = false;
}

void KTRSaturnModulator::tick(const float* unisonOffsets, bool offsetsStill) {
    const float tuning = tune();
    const int32_t n = groups();
    const bool still = outputsStill && offsetsStill && unisonOffsets == ticked.offsets &&
                       n == ticked.groups &&
                       std::bit_cast<uint32_t>(tuning) == std::bit_cast<uint32_t>(ticked.tune);
    // Recorded before the early return, so the next tick always compares with this one.
    ticked = {unisonOffsets, tuning, n};
    outputsStill = true;
    if (still) return;
    const Float4 t = tuning;
    for (int32_t g = 0; g < n; ++g) {
        const Float4 u = unisonOffsets ? Float4::loadUnaligned(unisonOffsets + 4 * g) : Float4::zero();
        ((t + Float4::load(keyValue + 4 * g) + u) * inverseScale).store(output + 4 * g);
    }
}

void KTRSaturnModulator::tickGlided(const float* unisonOffsets, float g) {
    // These outputs come from the glide and not from keyValue, so the next plain tick has to write
    // them again.
    outputsStill = false;
    const Float4 base = Float4(g) + Float4(tune());
    const int32_t n = groups();
    for (int32_t group = 0; group < n; ++group) {
        const Float4 u = unisonOffsets ? Float4::loadUnaligned(unisonOffsets + 4 * group) : Float4::zero();
        ((base + u) * inverseScale).store(output + 4 * group);
    }
}

void KTRSaturnModulator::copyVoice(int32_t dst, int32_t src) {
    output[dst] = output[src];
    // The key goes along with the output, since the next tick computes the output from it. That
    // tick must not be skipped, as the two lanes can have different unison offsets.
    keyValue[dst] = keyValue[src];
    outputsStill = false;
}

void KTRSaturnModulator::clearVoice(int32_t voice) {
    SaturnModulator::clearVoice(voice);
    outputsStill = false;
}

} // namespace OV::HALVION
