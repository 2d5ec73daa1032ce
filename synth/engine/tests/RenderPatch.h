// Test and benchmark patches for the block render: an engine at a rate and quality mode with held
// voices set up through the modules' selections and the section smoothers' values (one saw oscillator through
// one filter for the light patch; three oscillators, both filters, both inserts, feedback and both master
// effects for the heavy one).
#pragma once

#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"
#include "synth/modules/Wavetable_DSP.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace OV::HALVION::TEST {

// A band-limited saw of 2048 samples in one frame, its mip levels made by the wavetable builder.
inline std::unique_ptr<Wavetable> makeSawTable() {
    auto table = std::make_unique<Wavetable>();
    std::vector<std::vector<float>> frames(2, std::vector<float>(2048));
    for (size_t f = 0; f < frames.size(); ++f)
        for (size_t i = 0; i < 2048; ++i) {
            double v = 0.0;
            for (int k = 1; k < 200; ++k)
                v += std::sin(2.0 * std::numbers::pi * k * static_cast<double>(i) / 2048.0) / k *
                     (f == 0 ? 1.0 : (k % 2));
            frames[f][i] = static_cast<float>(0.55 * v);
        }
    if (!table->buildFromFrames(frames, -1e10, 2048, 4, 2, -1, 0)) table.reset();
    return table;
}

struct PatchOptions {
    bool heavy = false;
    int32_t voices = 1;
    int32_t firstKey = 57;
};

// Rate and block as the instrument sets them, then the quality mode applied at once.
inline void startEngine(HalvionAudio& engine, float rate, int32_t quality) {
    engine.sampleRate = 44100.0f;
    engine.blockSize = 32;
    engine.init();
    engine.sampleRate = rate;
    engine.blockSize = 16;
    engine.setSampleRate();
    engine.setGlobalQualityMode(quality);
    engine.applyQualityMode(engine.effectiveQuality());
}

inline void snapGain(HalvionAudio& engine, int32_t lane, float value) {
    HalvionAudioTestProbe::gainSmoother(engine).snap(lane, value);
}

// Output k of a section smoother: `value` in the lanes of voices below `voices`, 0 above.
template <class Smoother>
void setSectionOutput(Smoother& smoother, int32_t k, float value, int32_t voices, float perVoiceStep = 0.0f) {
    for (int32_t v = 0; v < EngineContext::voiceLanes; ++v)
        smoother.output(v / 4, k).setLane(v % 4,
                                          v < voices ? value + perVoiceStep * static_cast<float>(v) : 0.0f);
}

inline int32_t filterMenuIndex(int32_t type) {
    for (int32_t i = 0; i < FilterPack::menuEntries; ++i)
        if (FilterPack::typeForMenuIndex(i) == type) return i;
    return FilterPack::menuNone;
}

inline int32_t masterEffectMenuIndex(int32_t type) {
    for (int32_t i = 0; i < SingleMasterEffect::menuTypeCount; ++i)
        if (SingleMasterEffect::internalTypeFor(i) == type) return i;
    return SingleMasterEffect::menuNone;
}

inline int32_t insertMenuIndex(int32_t type) {
    for (int32_t i = 0; i < SingleInsert::menuTypeCount; ++i)
        if (SingleInsert::internalTypeFor(i) == type) return i;
    return 0;
}

// Holds `voices` notes, a semitone apart from firstKey, in lanes 0 .. voices - 1: the modules get
// their selections and the section smoothers their values, as the control tick would leave them.
inline void applyPatch(HalvionAudio& engine, const Wavetable& table, const PatchOptions& options) {
    // Every lane drifts from one fixed draw (not the engine's own seed), so that two engines given the
    // patch play alike; the draw reaches the lanes above the sounding voices, so it comes first.
    engine.setVoiceCount(0, true);
    engine.wavetableOscillators().seed = 1;
    engine.wavetableOscillators().restartPhases(true);
    engine.wavetableOscillators().restartPhases(false);
    engine.setMaxVoices(64);
    engine.setVoiceCount(options.voices, true);
    const int32_t n = options.voices;

    const int32_t oscillators = options.heavy ? 3 : 1;
    for (int32_t i = 0; i < 3; ++i) {
        WavetableOSC::Oscillator& o = engine.wavetableOscillators().oscillators[i];
        o.table = table.header();
        o.appliedKernelKind = 0;
        // The heavy patch's second oscillator plays special kind -2, the pulse-saw shape.
        const bool pulseSaw = options.heavy && i == 1;
        o.appliedWavetableId = pulseSaw ? WavetableOSC::firstSpecialKind : 0;
        o.specialClass = pulseSaw ? 1 : 0;
        engine.wavetableOscillators().writeShape(i);
        engine.sourceOff[i] = i < oscillators ? 0 : 1;
    }
    engine.sourceOff[3] = 1;
    HalvionAudioTestProbe::modOscOff(engine).store(1);

    engine.filters().setType(0, filterMenuIndex(FilterKind::lowpass4), false);
    engine.filters().setType(1, filterMenuIndex(options.heavy ? FilterKind::bandpass : FilterKind::none),
                             false);
    engine.insert(0).setType(insertMenuIndex(options.heavy ? InsertKind::parabolicShaper : InsertKind::none),
                             false);
    engine.insert(1).setType(insertMenuIndex(options.heavy ? InsertKind::delay : InsertKind::none), false);
    for (int32_t& slot : HalvionAudioTestProbe::insertSlots(engine))
        slot = -1;
    if (options.heavy) {
        HalvionAudioTestProbe::insertSlots(engine)[2] = 0;
        HalvionAudioTestProbe::insertSlots(engine)[6] = 1;
        HalvionAudioTestProbe::selectedFeedbackTap(engine) = HalvionAudioTestProbe::feedbackTaps(engine)[2];
    } else {
        HalvionAudioTestProbe::selectedFeedbackTap(engine) = nullptr;
    }
    engine.masterEffect(0).setType(
        masterEffectMenuIndex(options.heavy ? MasterEffectKind::chorus : MasterEffectKind::none), false);
    engine.masterEffect(1).setType(
        masterEffectMenuIndex(options.heavy ? MasterEffectKind::reverb : MasterEffectKind::none), false);

    // Every held voice starts its cycles at phase 0 (not at the oscillators' random draw), so that
    // two engines given the patch play alike.
    for (VoiceGroup& group : HalvionAudioTestProbe::chain(engine).groups) {
        for (OscillatorLanes& o : group.oscillators)
            o.phase = OV::DSP::Float4::zero();
        group.modulation.phase = OV::DSP::Float4::zero();
    }

    const float firstPitch = static_cast<float>(options.firstKey) / 12.0f;
    for (int32_t i = 0; i < 3; ++i) {
        setSectionOutput(HalvionAudioTestProbe::oscSmoother(engine), i,
                         firstPitch + 0.01f * static_cast<float>(i), n, 1.0f / 12.0f);
        setSectionOutput(HalvionAudioTestProbe::oscSmoother(engine), 3 + i, 0.3f, n);
        setSectionOutput(HalvionAudioTestProbe::oscSmoother(engine), 6 + i,
                         options.heavy && i == 1 ? 0.1f : 0.0f, n);
        setSectionOutput(HalvionAudioTestProbe::ampSmoother(engine), i, options.heavy ? 0.4f : 1.0f, n);
    }
    setSectionOutput(HalvionAudioTestProbe::ampSmoother(engine), 3, 0.0f, n);
    setSectionOutput(HalvionAudioTestProbe::ampSmoother(engine), 4, 0.2f, n);
    setSectionOutput(HalvionAudioTestProbe::ampSmoother(engine), 5, 1.0f, n);
    setSectionOutput(HalvionAudioTestProbe::filterSmoother(engine), 0, 11.0f, n);
    setSectionOutput(HalvionAudioTestProbe::filterSmoother(engine), 1, 9.0f, n);
    setSectionOutput(HalvionAudioTestProbe::filterSmoother(engine), 2, 0.0f, n);
    setSectionOutput(HalvionAudioTestProbe::filterSmoother(engine), 3, 1.0f, n);
    setSectionOutput(HalvionAudioTestProbe::filterSmoother(engine), 4, options.heavy ? 0.4f : 0.0f, n);
    setSectionOutput(HalvionAudioTestProbe::filterSmoother(engine), 5, 0.3f, n);
    setSectionOutput(HalvionAudioTestProbe::insertSmoother(engine), 0, 0.5f, n);
    setSectionOutput(HalvionAudioTestProbe::insertSmoother(engine), 1, 0.3f, n);
    setSectionOutput(HalvionAudioTestProbe::insertSmoother(engine), 2, 0.3f, n);
    setSectionOutput(HalvionAudioTestProbe::insertSmoother(engine), 3, 0.05f, n);
    setSectionOutput(HalvionAudioTestProbe::noiseXFadesSmoother(engine), 1, options.heavy ? 0.5f : 0.0f, n);
    setSectionOutput(HalvionAudioTestProbe::noiseXFadesSmoother(engine), 2, options.heavy ? 0.5f : 0.0f, n);
    setSectionOutput(HalvionAudioTestProbe::noiseXFadesSmoother(engine), 3, 1.0f, n);
    setSectionOutput(HalvionAudioTestProbe::noiseXFadesSmoother(engine), 4, 1.0f, n);
    setSectionOutput(HalvionAudioTestProbe::masterSmoother(engine), 1, 0.7f, n);
    setSectionOutput(HalvionAudioTestProbe::masterSmoother(engine), 2, 0.7f, n);

    // The smoothers keep these values: their ticks walk no lane group, so the render sees the patch
    // and not what the Saturn slots of an unplayed sound would give.
    HalvionAudioTestProbe::ampSmoother(engine).groupCount = 0;
    HalvionAudioTestProbe::noiseXFadesSmoother(engine).groupCount = 0;
    HalvionAudioTestProbe::oscSmoother(engine).groupCount = 0;
    HalvionAudioTestProbe::modSmoother(engine).groupCount = 0;
    HalvionAudioTestProbe::filterSmoother(engine).groupCount = 0;
    HalvionAudioTestProbe::insertSmoother(engine).groupCount = 0;
    HalvionAudioTestProbe::masterSmoother(engine).groupCount = 0;

    // Oscillators 1-3 into filter 1 (and 2 for the heavy patch), filters into the mix, feedback into
    // filter 1, master volume.
    for (int32_t i = 0; i < 3; ++i) {
        snapGain(engine, i < 2 ? 2 * i : 4, 1.0f);
        snapGain(engine, i < 2 ? 2 * i + 1 : 5, options.heavy ? 1.0f : 0.0f);
    }
    snapGain(engine, 8, options.heavy ? 0.3f : 0.0f);
    snapGain(engine, 10, 1.0f);
    snapGain(engine, 11, options.heavy ? 1.0f : 0.0f);
    snapGain(engine, 12, 1.0f);
}

} // namespace OV::HALVION::TEST
