// Unison spread offsets.
#include "synth/modules/UnisonoSaturnModulator_DSP.h"

#include <algorithm>

namespace OV::HALVION {

// Turns a voice's unison index into an offset that other slots read from output. startVoice
// records the index even while switched off, so tick can work out the offset once the modulator is
// on. Switching off zeroes output at once, because tick and startVoice then leave it untouched.
void UnisonoSaturnModulator::setOn(bool value) {
    const uint8_t v = value ? 1 : 0;
    if (v == on) return;
    on = v;
    if (!on) std::fill(std::begin(output), std::end(output), 0.0f);
}

float UnisonoSaturnModulator::spread() const {
    return spreadSlot ? spreadSlot->evaluateVoice(0) : 0.0f;
}

float UnisonoSaturnModulator::offsetFor(int32_t i, int32_t n, float a) const {
    if (divideByHalfCount && !alternate && n > 1) a /= static_cast<float>(n / 2);
    if (n < 2) return 0.0f;
    if (alternate) {
        const int32_t d = n % 2 == 0 ? i + 1 : i;
        if (d == 0) return 0.0f;
        return d % 2 != 0 ? a : -a;
    }
    float c = 0.0f;
    // Voices fan out alternately: for n = 4 and a = 1 the offsets are 0, 1, -1, 2. With centreEven
    // half a step is taken off, giving -0.5, 0.5, -1.5, 1.5, which is symmetric about zero.
    if (i > 0) c = (i % 2 != 0 ? 1.0f : -1.0f) * static_cast<float>((i + 1) / 2) * a;
    if (n % 2 == 0 && centreEven) c -= a / 2.0f;
    return c;
}

void UnisonoSaturnModulator::startVoice(int32_t voice, int32_t index) {
    if (voice < 0 || voice >= voiceLanes) return;
    unisonIndex[voice] = index;
    if (!on) return;
    output[voice] = offsetFor(index, unisonCount(), spread());
}

void UnisonoSaturnModulator::tick() {
    if (!on) return;
    const float a = spread();
    const int32_t n = unisonCount();
    const int32_t voices = engine ? std::clamp(engine->voiceCount.load(), 0, voiceLanes) : 0;
    // Voices share a few unison indexes: each offset is worked out once.
    const int32_t known = std::clamp(n, 1, static_cast<int32_t>(voiceLanes));
    float offsets[voiceLanes];
    for (int32_t i = 0; i < known; ++i)
        offsets[i] = offsetFor(i, n, a);
    for (int32_t v = 0; v < voices; ++v) {
        const int32_t i = unisonIndex[v];
        // An index outside the current count, such as one stored before the count shrank, has no
        // entry in offsets and is computed directly.
        output[v] = (i >= 0 && i < known) ? offsets[i] : offsetFor(i, n, a);
    }
}

void UnisonoSaturnModulator::copyVoice(int32_t dst, int32_t src) {
    output[dst] = output[src];
    unisonIndex[dst] = unisonIndex[src];
}

} // namespace OV::HALVION
