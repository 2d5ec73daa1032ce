// Fuzz entry: arbitrary bytes as a sound's 'prst' chunk: the parameter block of every version with its
// conversions, then the engine-state stream. It is read the way a load reads it into the instrument's
// pending values and the engine, and the way a loading thread parks it and applies it later; then a
// note is started (and for some inputs a block rendered) with whatever was read. Seeds are chunks our
// own writer makes from an engine with settings unlike a fresh one's. Any crash, leak, hang or unbounded
// allocation is a finding.
#include "gp/MemoryStream_GP.h"
#include "synth/engine/ParameterValueBlock_HALVION.h"
#include "synth/engine/PendingPreset_HALVION.h"
#include "synth/engine/fuzz/EngineRig.h"
#include "synth/engine/tests/HalvionAudioTestProbe.h"
#include "synth/modules/InstrumentServices_DSP.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace OV::FUZZ::PresetChunkFuzz {

using OV::HALVION::HalvionAudio;
using OV::HALVION::ParameterValueBlock;
using OV::HALVION::PendingPreset;

int fuzzOne(const uint8_t* data, size_t size) {
    EngineRig& rig = engineRig();
    ParameterValueBlock block{&rig.instrument};
    {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
        block.readPresetChunk(*rig.engine, stream);
        block.applyPendingValues();
    }
    {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
        if (std::unique_ptr<PendingPreset> preset = PendingPreset::fromChunk(stream, size))
            block.applyPendingPreset(*preset, *rig.engine, OV::HALVION::originUserInterface);
    }
    rig.playNote(size % 16 == 0);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    FuzzInstrument instrument;
    HalvionAudio engine(&instrument);
    instrument.engine = &engine;
    engine.sampleRate = 44100.0f;
    engine.blockSize = 16;
    engine.setSampleRate();
    engine.init();
    engine.setMacroName(0, "Wobble");
    OV::HALVION::HalvionAudioTestProbe::pendingUnisonCount(engine).store(4);
    engine.filters().setType(0, 4, false);
    engine.insert(1).setType(3, false);
    engine.oscillatorAmpSlot(0).setSlotSource(1, 2);
    ParameterValueBlock block{&instrument};
    for (int32_t id = 0; id < ParameterValueBlock::parameterCount; ++id)
        block.values[id].store(static_cast<float>(id % 11) / 10.0f);
    OV::GP::MemoryStream stream;
    stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
    if (block.writePresetChunk(engine, stream))
        out.emplace_back(stream.memoryStorage.data(),
                         stream.memoryStorage.data() + stream.memoryStorage.getPosition());
    engine.exit();
    return out;
}

} // namespace OV::FUZZ::PresetChunkFuzz
