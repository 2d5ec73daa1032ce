// Fuzz entry: arbitrary bytes as the engine-state stream of a sound, read into the engine from the
// audio side (origin 2, applied at once) or from the user-interface side, then a note started (and
// for some inputs a block rendered) with whatever was read. The seed is a state our engine writes, with
// settings unlike a fresh engine's in every section (one seed: each read of the whole stream costs about a
// millisecond under the sanitizers).
#include "gp/MemoryStream_GP.h"
#include "synth/engine/fuzz/EngineRig.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::FUZZ::EngineStateFuzz {

using OV::HALVION::HalvionAudio;

int fuzzOne(const uint8_t* data, size_t size) {
    EngineRig& rig = engineRig();
    // The origin and whether a block renders follow from the input itself, so a replayed input
    // always takes the same path and neighbouring inputs (prefixes) take both.
    const int32_t origin = size % 2 == 0 ? 2 : 1;
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
    rig.engine->engineState().read(rig.instrument.readVersion, stream, origin);
    rig.playNote(size % 16 == 0);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    const auto written = [&](HalvionAudio& engine) {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
        if (engine.engineState().write(stream))
            out.emplace_back(stream.memoryStorage.data(),
                             stream.memoryStorage.data() + stream.memoryStorage.getPosition());
    };
    FuzzInstrument instrument;
    HalvionAudio engine(&instrument);
    instrument.engine = &engine;
    engine.sampleRate = 44100.0f;
    engine.blockSize = 16;
    engine.setSampleRate();
    engine.init();
    engine.setMacroName(0, "Wobble");
    OV::HALVION::HalvionAudioTestProbe::pendingUnisonCount(engine).store(4);
    OV::HALVION::HalvionAudioTestProbe::pendingVoiceMode(engine).store(1);
    engine.setBendRangeDown(7.0f);
    OV::HALVION::HalvionAudioTestProbe::pitchKeyCurve(engine)->setPoint(2, 0.5f, 0.625f);
    OV::HALVION::HalvionAudioTestProbe::pitchKeyTrackers(engine)[1].setEditedMode(2);
    OV::HALVION::HalvionAudioTestProbe::filterKeyTrackers(engine)[0].setEditedMode(2);
    engine.filters().setType(0, 4, false);
    engine.filters().filters[1].resonance.setSlotSource(0, 5);
    engine.insert(1).setType(3, false);
    engine.oscillatorAmpSlot(0).setSlotSource(1, 2);
    engine.oscillatorAmpSlot(0).setSlotAmount(1, -0.25f);
    engine.modOscillator().setSelection(0, 2);
    written(engine);
    engine.exit();
    return out;
}

} // namespace OV::FUZZ::EngineStateFuzz
