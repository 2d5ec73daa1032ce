// Fuzz entry: arbitrary bytes as the 'intc' chunk of a sound (the engine-wide settings and the MIDI
// controller map), read into the engine, then a note started (and for some inputs a block
// rendered) with what was read. The seed is a chunk our engine writes, every setting changed and a
// controller map of four entries.
#include "gp/MemoryStream_GP.h"
#include "synth/engine/fuzz/EngineRig.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::FUZZ::SettingsChunkFuzz {

using OV::HALVION::HalvionAudio;

int fuzzOne(const uint8_t* data, size_t size) {
    EngineRig& rig = engineRig();
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
    rig.engine->readSettingsChunk(stream);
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
    engine.init();
    const auto written = [&] {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 256);
        if (engine.writeSettingsChunk(stream))
            out.emplace_back(stream.memoryStorage.data(),
                             stream.memoryStorage.data() + stream.memoryStorage.getPosition());
    };
    instrument.controllers = {{1, 9}, {7, 12}, {74, 33}, {127, 201}};
    instrument.channel = 5;
    engine.setGlobalQualityMode(1);
    engine.setMaxVoices(8);
    engine.setGlobalTune(-2.5f);
    engine.setExternalSync(true);
    engine.setEnvelopeHoldRelease(false);
    written();
    engine.exit();
    return out;
}

} // namespace OV::FUZZ::SettingsChunkFuzz
