// Test and benchmark patches for the block render: an engine at a rate and quality mode with held
// voices set up directly in the voice chain (one saw oscillator through one filter for the light
// patch; three oscillators, both filters, both inserts, feedback and both master effects for the
// heavy one).
#pragma once

#include "synth/engine/HalvionAudio_HALVION.h"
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
                v += std::sin(2.0 * std::numbers::pi * k * static_cast<double>(i) / 2048.0) / k * (f == 0 ? 1.0 : (k % 2));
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
    engine.appliedQualityMode = engine.effectiveQualityMode;
    engine.applyQualityMode();
}

inline void snapGain(HalvionAudio& engine, int32_t lane, float value) {
    engine.gainSmoother.setTarget(lane, value);
    alignas(16) float v[4];
    engine.gainSmoother.entries[lane / 4].value.store(v);
    v[lane % 4] = value;
    engine.gainSmoother.entries[lane / 4].value = OV::DSP::Float4::load(v);
}

// Holds `voices` notes, a semitone apart from firstKey, in lanes 0 .. voices - 1.
inline void applyPatch(HalvionAudio& engine, const Wavetable& table, const PatchOptions& options) {
    using OV::DSP::Float4;
    VoiceChain& c = engine.chain;
    const float voiceRate = engine.activeRate->rate.first();
    engine.setMaxVoices(64);
    engine.setVoiceCount(options.voices, true);

    const int32_t oscillators = options.heavy ? 3 : 1;
    for (int32_t n = 0; n < 3; ++n) {
        c.oscillators[n] = OscillatorShape{};
        c.oscillators[n].table = table.header();
        engine.sourceOff[n] = n < oscillators ? 0 : 1;
    }
    engine.sourceOff[3] = 1;
    engine.modOscOff = 1;
    if (options.heavy) c.oscillators[1].mode = OscillatorShape::modePulseSaw;

    c.filters[0].configure(FilterKind::lowpass4, voiceRate);
    c.filters[1].configure(options.heavy ? FilterKind::bandpass : FilterKind::none, voiceRate);
    c.inserts[0].configure(options.heavy ? InsertKind::parabolicShaper : InsertKind::none, voiceRate);
    c.inserts[1].configure(options.heavy ? InsertKind::delay : InsertKind::none, voiceRate);
    for (int32_t& slot : engine.insertSlots)
        slot = -1;
    if (options.heavy) {
        engine.insertSlots[2] = 0;
        engine.insertSlots[6] = 1;
        engine.selectedFeedbackTap = engine.feedbackTaps[2];
        c.masterEffects[0].setDefaults(MasterEffectKind::chorus, engine.sampleRate);
        c.masterEffects[1].setDefaults(MasterEffectKind::reverb, engine.sampleRate);
    } else {
        engine.selectedFeedbackTap = nullptr;
        c.masterEffects[0].setDefaults(MasterEffectKind::none, engine.sampleRate);
        c.masterEffects[1].setDefaults(MasterEffectKind::none, engine.sampleRate);
    }

    for (int32_t g = 0; g < VoiceChain::groupCount; ++g) {
        VoiceGroup& group = c.groups[g];
        alignas(16) float pitch[4], on[4];
        for (int32_t lane = 0; lane < 4; ++lane) {
            const int32_t voice = 4 * g + lane;
            pitch[lane] = static_cast<float>(options.firstKey + voice) / 12.0f;
            on[lane] = voice < options.voices ? 1.0f : 0.0f;
        }
        const Float4 active = Float4::load(on);
        for (int32_t n = 0; n < 3; ++n) {
            OscillatorLanes& o = group.oscillators[n];
            o.pitch = Float4::load(pitch) + static_cast<float>(n) * 0.01f;
            o.position = 0.3f;
            o.intensity = 0.1f;
            group.amplitude[n] = active * (options.heavy ? 0.4f : 1.0f);
        }
        FilterLanes& f1 = group.filters[0];
        f1.cutoff = 11.0f;
        f1.resonance = options.heavy ? 0.4f : 0.0f;
        FilterLanes& f2 = group.filters[1];
        f2.cutoff = 9.0f;
        f2.second = 1.0f;
        f2.resonance = 0.3f;
        group.inserts[0].amount = 0.5f;
        group.inserts[0].drive = 0.3f;
        group.inserts[1].amount = 0.3f;
        group.inserts[1].drive = 0.05f;
        group.feedbackAmount = active * 0.2f;
        group.panLeft = active * 0.7f;
        group.panRight = active * 0.7f;
        group.ampGain = 1.0f;
        group.serialGain = options.heavy ? 0.5f : 0.0f;
        group.parallelGain = options.heavy ? 0.5f : 0.0f;
    }
    // Oscillators 1-3 into filter 1 (and 2 for the heavy patch), filters into the mix, feedback into
    // filter 1, master volume.
    for (int32_t n = 0; n < 3; ++n) {
        snapGain(engine, n < 2 ? 2 * n : 4, 1.0f);
        snapGain(engine, n < 2 ? 2 * n + 1 : 5, options.heavy ? 1.0f : 0.0f);
    }
    snapGain(engine, 8, options.heavy ? 0.3f : 0.0f);
    snapGain(engine, 10, 1.0f);
    snapGain(engine, 11, options.heavy ? 1.0f : 0.0f);
    snapGain(engine, 12, 1.0f);
}

} // namespace OV::HALVION::TEST
