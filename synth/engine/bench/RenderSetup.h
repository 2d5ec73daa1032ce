// An engine ready to render a test patch in blocks of a given length, past the attack of its filters
// and effects: the render benches' common start. A frozen setup holds its voices as the patch leaves
// them (no notes, the section smoothers still); a played one gives the parameters the patch's values
// through the instrument (so the Saturn slots, and with them the smoothers' targets, hold them) and
// starts a chord through the engine's host events, so that envelopes, smoothers and ramps run as they
// do when a musician plays the patch.
#pragma once

#include "synth/engine/tests/EngineInstrument.h"
#include "synth/engine/tests/RenderPatch.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"

#include "gp/AtomicRegularAllocator_GP.h"

#include <memory>
#include <utility>
#include <vector>

namespace OV::HALVION::TEST {

enum class Hold { frozen, played };

struct RenderSetup {
    RenderSetup(float rate, int32_t quality, const PatchOptions& options, VectorPath path, uint32_t frames,
                Hold hold = Hold::frozen) {
        buildOversamplingTables();
        table = makeSawTable();
        engine = std::make_unique<HalvionAudio>(&instrument);
        HalvionAudioTestProbe::chain(*engine).setVectorPath(path);
        startEngine(*engine, rate, quality);
        if (hold == Hold::played) setParameters(options);
        applyPatch(*engine, *table, options);
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
        if (hold == Hold::played) playChord(options);
        for (int i = 0; i < 20; ++i)
            render();
    }
    RenderSetup(const RenderSetup&) = delete;
    RenderSetup& operator=(const RenderSetup&) = delete;
    ~RenderSetup() {
        engine->bindEvents(nullptr, nullptr);
        list.clear();
    }
    void render() { engine->render(left.data(), right.data(), uint32_t(left.size())); }

    // Every parameter at the default hosts are told, then the patch's sources, levels, filters, inserts and
    // effects as a user sets them; applyPatch then selects the same modules.
    void setParameters(const PatchOptions& options) {
        instrument.engine = engine.get();
        engine->initEffectDefaults();
        engine->initRoutingDefaults();
        engine->initMotionDefaults();
        engine->initSourceDefaults();
        for (const ParameterRow& row : ParameterRows::all)
            instrument.setParameter(int32_t(row.id), row.defaultValue, originUserInterface);
        using P = ParameterId;
        const float heavy = options.heavy ? 1.0f : 0.0f;
        const std::pair<P, float> settings[] = {{P::osc1On, 1.0f},
                                                {P::osc2On, heavy},
                                                {P::osc3On, heavy},
                                                {P::modOscOn, 0.0f},
                                                {P::noiseOn, 0.0f},
                                                {P::feedbackOn, heavy},
                                                {P::osc1Pitch, 0.5f},
                                                {P::osc2Pitch, 0.5f},
                                                {P::osc3Pitch, 0.5f},
                                                {P::osc1Amp, 1.0f},
                                                {P::osc2Amp, 1.0f},
                                                {P::osc3Amp, 1.0f},
                                                {P::osc1FilterRouting, 1.0f},
                                                {P::osc2FilterRouting, 1.0f},
                                                {P::osc3FilterRouting, 1.0f},
                                                {P::feedbackAmp, 0.3f * heavy},
                                                {P::filter1Cutoff, 0.8f},
                                                {P::filter1Resonance, 0.3f},
                                                {P::filter2Cutoff, 0.7f},
                                                {P::filter2Bandwidth, 0.4f},
                                                {P::filter2Resonance, 0.3f},
                                                {P::serialParallel, 0.5f},
                                                {P::insert1DryWet, 0.5f},
                                                {P::insert1Param2, 0.3f},
                                                {P::insert2DryWet, 0.3f},
                                                {P::insert2Param2, 0.3f},
                                                {P::masterFx1DryWet, 0.3f},
                                                {P::masterFx2DryWet, 0.3f},
                                                {P::filter1OutGain, 1.0f},
                                                {P::filter2OutGain, heavy},
                                                {P::filterCrossfade, 0.5f},
                                                {P::pan, 0.5f},
                                                {P::masterVolume, 1.0f},
                                                {P::ampOn, 1.0f},
                                                {P::bypassOn, 0.0f}};
        for (const auto& [id, value] : settings)
            instrument.setParameter(int32_t(id), value, originUserInterface);
        engine->setPhaseReset(true);
        engine->controlUpdate();
    }

    // The patch's voices given back and its keys pressed at the start of one block: the voice manager
    // takes the lanes again, the smoothers walk them and ramp to what the slots give.
    void playChord(const PatchOptions& options) {
        engine->setVoiceCount(0, true);
        engine->bindEvents(&list, &cursor);
        keys(0x90, options.firstKey, options.voices, 100);
    }
    // `count` keys from `first` up pressed (status 0x90) or released (0x80) at the start of one block,
    // which is rendered.
    void keys(uint8_t status, int32_t first, int32_t count, uint8_t velocity) {
        for (int32_t k = first; k < first + count; ++k)
            list.insertCopy(0, OV::AB::MidiEvent::midiMessage(status, uint8_t(k), velocity));
        render();
        list.clear();
        cursor = nullptr;
    }

    EngineInstrument instrument;
    std::unique_ptr<Wavetable> table;
    std::unique_ptr<HalvionAudio> engine;
    std::vector<float> left, right;
    OV::GP::Atomic::RegularAllocator pool{HalvionAudio::MidiEventList::nodeSize, 80, 80, 0};
    HalvionAudio::MidiEventList list{pool};
    HalvionAudio::MidiEventList::Node* cursor = nullptr;
};

} // namespace OV::HALVION::TEST
