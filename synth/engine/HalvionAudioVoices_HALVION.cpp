// Voice slots: starting, releasing, clearing, copying and removing voices. Voices stay dense in
// slots 0 .. count - 1 so the render computes only the lane groups in use; a voice that ends is
// replaced by the last voice. Audio thread only; nothing here allocates (the voice key list has
// its room reserved).
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"

#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/KTRSaturnModulator_DSP.h"
#include "synth/modules/ModuleMath_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/SaturnModulator_DSP.h"

#include <algorithm>
#include <cstring>

namespace OV::HALVION {

namespace {

// The envelope that ends a path: sub-slot 0 of its amp slot names envelope 0-3; anything else, or
// an envelope that does not exist, leaves the path without one.
int32_t pathEnvelope(const Saturn& slot, SaturnModulator* const* sources) {
    const int32_t e = slot.slotSource[0].load();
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
    const int32_t c0 = voiceCount.load();
    if (voice >= c0) setVoiceCount(voice + 1, false);
    if (voice >= voiceCount.load()) return;

    voiceState[voice] = 3;
    const float k = static_cast<float>(note) * 0.007874016f;
    const float w = static_cast<float>(velocity) * 0.007874016f;
    updateVoiceKey(voice, k);

    unisonPitch.setOn(unisonSpread[3].load() != 0);
    unisonPitch.startVoice(voice, unisonIndex);
    unisonPosition.startVoice(voice, unisonIndex);
    unisonPan.startVoice(voice, unisonIndex);

    int32_t tracked = note;
    const bool glided = voiceSetup.applied.voiceMode != 0;
    if (glided)
        tracked = dummyGlide.startGlide(note, !(voiceSetup.applied.triggerMode != 0 && held), voice >= c0);
    const float key = static_cast<float>(tracked);

    // Key tracking: pitch trackers 0-4 feed sources 25-29, the filter trackers' two values sources
    // 30-31 and 32-33; in mono and legato each source's glide moves towards the value in octaves.
    const float spread = unisonPitch.output[voice];
    auto track = [&](int32_t source, float y) {
        KTRSaturnModulator& ktr = keyTrackingSource(source);
        ktr.startVoice(voice, y, spread);
        if (glided) ktr.glide.start(y / 12.0f);
    };
    for (int32_t i = 0; i < pitchKeyTrackerCount; ++i)
        track(i, pitchKeyTrackers[i].value(key));
    const float insertKey = pitchKeyTrackers[4].value(key) / 12.0f;
    // The frequency shifter shifts by the distance of its pitch from the voice's key.
    for (SingleInsert& insert : inserts)
        insert.setVoiceKey(voice, insertKey);
    for (int32_t j = 0; j < filterKeyTrackerCount; ++j) {
        track(5 + j, filterKeyTrackers[j].value(key));
        track(7 + j, filterKeyTrackers[j].secondValue(key));
    }

    if (SaturnModulator* source = sources[Source::key]) source->output[voice] = k;
    if (SaturnModulator* source = sources[Source::velocity]) source->output[voice] = w;
    const float r = nextRandom();
    if (SaturnModulator* source = sources[Source::random]) source->output[voice] = r;

    if (voice >= c0) clearVoice(voice);

    bool retrigger = true;
    if (voiceSetup.applied.triggerMode != 0 && held) {
        retrigger = false;
        // A legato change: the held note's envelopes, motions and oscillators go on.
        if (voiceSetup.applied.voiceMode != 0 && c0 != 0 && (voiceSetup.applied.triggerMode == 2 || stolen))
            return;
    } else if (unisonIndex == 0) {
        leadVoice.store(voice);
    }

    for (int32_t e = 0; e < envelopeCount; ++e)
        envelope(e).startVoice(voice, note, velocity, !held);
    for (int32_t n = 0; n < internalEnvelopeCount; ++n)
        internalEnvelope(n).startVoice(voice);
    const int32_t leader = unisonIndex == 0 ? voice : voiceManager->voiceForNote(note);
    for (int32_t slot = 0; slot < motionSlots; ++slot) {
        MotionBase& motion = motionSlot(slot);
        if (retrigger || !motion.mono.load()) motion.startVoice(voice, leader >= 0 ? leader : voice);
    }
    // In restart mode the modules put the lane on its start phases, which the kernels then play from;
    // otherwise a lane keeps running from its random draw or from the voice it last held. A lane the
    // oscillators count as started restarts its analog shape state from the phase.
    wavetableOsc.startVoice(voice, stolen);
    modOsc.startVoice(voice);
}

VoiceHost::VoiceSettings HalvionAudio::voiceSettings() const {
    return {voiceCount.load(), maxVoices.load(), unisonCount, voiceSetup.applied.voiceMode,
            voiceSetup.applied.triggerMode};
}

int32_t HalvionAudio::receiveChannel() const {
    return instrument ? instrument->midiReceiveChannel() : -1;
}

void HalvionAudio::programChange(int32_t program) {
    if (instrument) instrument->selectProgram(program, originAudio);
}

void HalvionAudio::releaseVoice(int32_t voice) {
    for (int32_t e = 0; e < 4; ++e)
        envelope(e).releaseVoice(voice);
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
            pressure->output[lane] = globalControls.value(GlobalSlot::channelPressure);
        for (int32_t m = 0; m < macroCount; ++m)
            if (SaturnModulator* macro = sources[Source::firstMacro + m])
                macro->output[lane] = globalControls.value(macroSlot(m));
    }
    forEachSmoother([voice](auto& smoother) { smoother.resetVoice(voice); });
    const auto clearFilterAndInserts = [this](int32_t lane) {
        voiceFilters.resetLane(lane);
        for (SingleInsert& insert : inserts)
            insert.resetLane(lane);
    };
    clearFilterAndInserts(voice);
    feedbackSaturator.resetLane(voice);
    // A group coming into use: the lanes above the new voice are not in use, and start afresh too.
    if (laneIndexOf(voice) == 0) {
        wavetableOsc.startGroup(laneGroupOf(voice));
        for (int32_t lane = voice + 1; lane < groupEnd; ++lane) {
            oscSmoother.resetVoice(lane);
            noiseXFadesSmoother.resetVoice(lane);
            insertSmoother.resetVoice(lane);
            filterSmoother.resetVoice(lane);
            clearFilterAndInserts(lane);
        }
    }
}

void HalvionAudio::copyVoice(int32_t a, int32_t b) {
    if (a == b || a < 0 || b < 0 || a >= voiceLanes || b >= voiceLanes) return;
    constexpr int32_t spareLane = voiceLanes - 1;
    const int32_t lead = leadVoice.load();
    if (b == lead) {
        leadVoice.store(a);
    } else if (a == lead && voiceCount.load() < voiceLanes) {
        // The lead voice's lanes are parked in the spare last lane so that unison copies can still
        // take their phase from it.
        for (SaturnModulator* source : sources)
            if (source) source->copyVoice(spareLane, lead);
        for (SaturnModulator* modulator :
             {static_cast<SaturnModulator*>(&vibrato), static_cast<SaturnModulator*>(&unisonPitch),
              static_cast<SaturnModulator*>(&unisonPosition), static_cast<SaturnModulator*>(&unisonPan)})
            modulator->copyVoice(spareLane, lead);
        leadVoice.store(spareLane);
    }
    wavetableOsc.copyVoice(a, b);
    modOsc.copyVoice(a, b);
    noiseOsc.copyVoice(a, b);
    voiceFilters.copyVoice(a, b);
    feedbackSaturator.copyVoice(a, b);
    for (SingleInsert& insert : inserts)
        insert.copyVoice(a, b);
    for (auto& tap : feedbackTaps)
        tap[a] = tap[b];
    forEachSmoother([a, b](auto& smoother) { smoother.copyVoice(a, b); });
    for (SaturnModulator* source : sources)
        if (source) source->copyVoice(a, b);
    for (SaturnModulator* modulator :
         {static_cast<SaturnModulator*>(&vibrato), static_cast<SaturnModulator*>(&unisonPitch),
          static_cast<SaturnModulator*>(&unisonPosition), static_cast<SaturnModulator*>(&unisonPan)})
        modulator->copyVoice(a, b);
    voiceState[a] = voiceState[b];
    for (auto& entry : voiceKeys) {
        if (entry.first != b) continue;
        entry.first = a;
        break;
    }
    voiceManager->moveVoiceRecord(a, b);
}

void HalvionAudio::removeVoice(int32_t voice) {
    if (voice < 0 || voice >= voiceCount.load()) return;
    updateVoiceKey(voice, -1.0f);
    copyVoice(voice, voiceCount.load() - 1);
    setVoiceCount(voiceCount.load() - 1, false);
}

void HalvionAudio::killVoice(int32_t voice) {
    if (voice < 0 || voice >= voiceCount.load()) return;
    // A path without an envelope ends at once; one with an envelope fades out quickly through it
    // and ends when the envelope reports.
    const int32_t amp = pathEnvelope(ampGain, sources);
    const int32_t bypass = pathEnvelope(bypassGain, sources);
    if (amp < 0)
        voiceState[voice] &= ~1;
    else
        envelope(amp - Source::firstEnvelope).fadeOutVoice(voice);
    if (bypass < 0)
        voiceState[voice] &= ~2;
    else
        envelope(bypass - Source::firstEnvelope).fadeOutVoice(voice);
    if (amp < 0 && bypass < 0) removeVoice(voice);
}

void HalvionAudio::onEnvelopeEnded(int32_t envelope, int32_t voice) {
    if (voice < 0 || voice >= voiceCount.load()) return;
    const bool ampOn = ampOff.load() == 0;
    const bool bypassOn = bypassOff.load() == 0;
    // A path whose slot names no envelope has nothing of its own that ends: it ends with the first
    // envelope of the voice that does (as a path that is off does), as a legato kill ends it at once.
    // Otherwise a voice without an amplitude envelope never ends and holds its lane for ever.
    const int32_t amp = pathEnvelope(ampGain, sources);
    const int32_t bypass = pathEnvelope(bypassGain, sources);
    if (envelope == amp || amp < 0 || (!ampOn && bypassOn)) voiceState[voice] &= ~1;
    if (envelope == bypass || bypass < 0 || (!bypassOn && ampOn)) voiceState[voice] &= ~2;
    if ((voiceState[voice] & 3) == 0) removeVoice(voice);
}

void HalvionAudio::releaseHeldEnvelopes() {
    const int32_t amp = pathEnvelope(ampGain, sources);
    const int32_t bypass = pathEnvelope(bypassGain, sources);
    bool released = false;
    for (int32_t e = 0; e < 4; ++e) {
        if (!envelope(e).flushReleases()) continue;
        // An envelope that drives both paths ends its voices itself.
        if (Source::firstEnvelope + e != amp || amp != bypass) released = true;
    }
    if (released)
        for (int32_t v = voiceCount.load() - 1; v >= 0; --v)
            removeVoice(v);
    changes(ChangedWord::motionTypes).store(255, std::memory_order_release);
}

} // namespace OV::HALVION
