// Voice slots: starting, releasing, clearing, copying and removing voices. Voices stay dense in
// slots 0 .. count - 1 so the render computes only the lane groups in use; a voice that ends is
// replaced by the last voice. Audio thread only; nothing here allocates (the voice key list has
// its room reserved).
#include "synth/engine/HalvionAudio_HALVION.h"

#include "synth/modules/SaturnModulator_DSP.h"

#include <algorithm>
#include <cstring>

namespace OV::HALVION {

namespace {

// The envelope that ends a path: sub-slot 0 of its amp slot names envelope 0-3; anything else, or
// an envelope that does not exist, leaves the path without one.
int32_t pathEnvelope(const Saturn& slot, SaturnModulator* const* sources) {
    const int32_t e = slot.slotSource[0];
    if (e < Source::firstEnvelope || e > Source::firstEnvelope + 3 || !sources[e]) return -1;
    return e;
}

} // namespace

float HalvionAudio::nextRandom() {
    randomSeed = randomSeed * 435898247u + 382842987u;
    // The float in [1, 2) whose mantissa is the seed's top 23 bits.
    const uint32_t bits = 0x3F800000u | (randomSeed >> 9);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

void HalvionAudio::updateVoiceKey(int32_t voice, float key) {
    const auto it = std::find_if(voiceKeys.begin(), voiceKeys.end(),
                                 [voice](const std::pair<int32_t, float>& e) { return e.first == voice; });
    if (it != voiceKeys.end()) voiceKeys.erase(it);
    if (key >= 0.0f && voiceKeys.size() < voiceKeys.capacity()) voiceKeys.emplace_back(voice, key);
}

float HalvionAudio::lastVoiceKey() const {
    return voiceKeys.empty() ? -1.0f : voiceKeys.back().second;
}

void HalvionAudio::startVoice(int32_t voice, int32_t note, int32_t velocity, int32_t unisonIndex, bool stolen,
                              bool held) {
    if (voice < 0 || voice >= voiceLanes) return;
    const int32_t c0 = voiceCount;
    if (voice >= c0) setVoiceCount(voice + 1, false);
    if (voice >= voiceCount) return;

    voiceState[voice] = 3;
    const float k = static_cast<float>(note) * 0.007874016f;
    const float w = static_cast<float>(velocity) * 0.007874016f;
    updateVoiceKey(voice, k);

    if (SaturnModulator* source = sources[Source::key]) source->output[voice] = k;
    if (SaturnModulator* source = sources[Source::velocity]) source->output[voice] = w;
    const float r = nextRandom();
    if (SaturnModulator* source = sources[Source::random]) source->output[voice] = r;

    if (voice >= c0) clearVoice(voice);

    if (triggerMode != 0 && held) {
        // A legato change: the held note's envelopes, motions and oscillators go on.
        if (voiceMode != 0 && c0 != 0 && (triggerMode == 2 || stolen)) return;
    } else if (unisonIndex == 0) {
        leadVoice = voice;
    }
}

void HalvionAudio::releaseVoice(int32_t voice) {
    (void)voice;
}

void HalvionAudio::clearVoice(int32_t voice) {
    if (voice < 0 || voice >= voiceLanes) return;
    coefficientRefresh = 1;
    for (int32_t n = Source::firstEnvelope; n < Source::firstInternalEnvelope; ++n)
        if (sources[n]) sources[n]->clearVoice(voice);
    // New lanes start at the current macro and pressure values.
    const int32_t groupEnd = (voice / 4 + 1) * 4;
    for (int32_t lane = voice; lane < groupEnd; ++lane) {
        if (SaturnModulator* pressure = sources[Source::pressure])
            pressure->output[lane] = globalControls.value(37);
        for (int32_t m = 0; m < macroCount; ++m)
            if (SaturnModulator* macro = sources[Source::firstMacro + m])
                macro->output[lane] = globalControls.value(28 + m);
    }
}

void HalvionAudio::copyVoice(int32_t a, int32_t b) {
    if (a == b || a < 0 || b < 0 || a >= voiceLanes || b >= voiceLanes) return;
    constexpr int32_t spareLane = voiceLanes - 1;
    if (b == leadVoice) {
        leadVoice = a;
    } else if (a == leadVoice && voiceCount < voiceLanes) {
        // The lead voice's lanes are parked in the spare last lane so that unison copies can still
        // take their phase from it.
        for (SaturnModulator* source : sources)
            if (source) source->copyVoice(spareLane, leadVoice);
        leadVoice = spareLane;
    }
    for (auto& tap : feedbackTaps)
        tap[a] = tap[b];
    for (SaturnModulator* source : sources)
        if (source) source->copyVoice(a, b);
    voiceState[a] = voiceState[b];
    for (auto& entry : voiceKeys) {
        if (entry.first != b) continue;
        entry.first = a;
        break;
    }
    voiceManager->moveVoiceRecord(a, b);
}

void HalvionAudio::removeVoice(int32_t voice) {
    if (voice < 0 || voice >= voiceCount) return;
    updateVoiceKey(voice, -1.0f);
    copyVoice(voice, voiceCount - 1);
    setVoiceCount(voiceCount - 1, false);
}

void HalvionAudio::killVoice(int32_t voice) {
    if (voice < 0 || voice >= voiceCount) return;
    // A path without an envelope ends at once; one with an envelope fades through it.
    if (pathEnvelope(ampGain, sources) < 0) voiceState[voice] &= ~1;
    if (pathEnvelope(bypassGain, sources) < 0) voiceState[voice] &= ~2;
    if (pathEnvelope(ampGain, sources) < 0 && pathEnvelope(bypassGain, sources) < 0) removeVoice(voice);
}

void HalvionAudio::onEnvelopeEnded(int32_t envelope, int32_t voice) {
    if (voice < 0 || voice >= voiceCount) return;
    const bool ampOn = ampOff == 0;
    const bool bypassOn = bypassOff == 0;
    if (envelope == ampGain.slotSource[0] || (!ampOn && bypassOn)) voiceState[voice] &= ~1;
    if (envelope == bypassGain.slotSource[0] || (!bypassOn && ampOn)) voiceState[voice] &= ~2;
    if ((voiceState[voice] & 3) == 0) removeVoice(voice);
}

void HalvionAudio::releaseHeldEnvelopes() {
    motionTypesChanged.store(255, std::memory_order_release);
}

} // namespace OV::HALVION
