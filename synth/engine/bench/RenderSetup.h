// An engine ready to render a test patch in blocks of a given length, past the attack of its filters
// and effects: the render benches' common start.
#pragma once

#include "synth/engine/tests/RenderPatch.h"
#include "synth/modules/OversamplingTables_DSP.h"
#include "synth/modules/tests/FakeInstrument.h"

#include <memory>
#include <vector>

namespace OV::HALVION::TEST {

struct RenderSetup {
    RenderSetup(float rate, int32_t quality, const PatchOptions& options, VectorPath path, uint32_t frames) {
        buildOversamplingTables();
        table = makeSawTable();
        engine = std::make_unique<HalvionAudio>(&instrument);
        HalvionAudioTestProbe::chain(*engine).setVectorPath(path);
        startEngine(*engine, rate, quality);
        applyPatch(*engine, *table, options);
        left.assign(frames, 0.0f);
        right.assign(frames, 0.0f);
        for (int i = 0; i < 20; ++i)
            render();
    }
    void render() { engine->render(left.data(), right.data(), uint32_t(left.size())); }

    FakeInstrument instrument;
    std::unique_ptr<Wavetable> table;
    std::unique_ptr<HalvionAudio> engine;
    std::vector<float> left, right;
};

} // namespace OV::HALVION::TEST
