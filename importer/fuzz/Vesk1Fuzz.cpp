// Fuzz entry: arbitrary bytes loaded as a first-version document into a fresh sound mixer of that
// version's model, and read directly as its mixer record in both byte orders. Any crash, leak,
// stack exhaustion or unbounded allocation is a finding; a load must answer one of its five
// results. Seeds are the test writer's records (every channel kind, MIDI blocks of both forms, a
// page) and one document holding such a record. Owner thread: the calling one.
#include "gp/MemoryStream_GP.h"
#include "importer/tests/DocumentBuilder.h"
#include "importer/tests/Vesk1RecordWriter.h"
#include "importer/vesk1/ImportMixer_V2IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace OV::FUZZ::Vesk1Fuzz {

namespace {

using namespace OV::V2IMPORT;
using namespace OV::V2IMPORT::TESTING;

std::string seedRecord(bool big) {
    MixerFields m;
    m.pages = pageContainer(big, {"P"});
    ChannelFields sound;
    DirectMidiFields midi;
    midi.tracks.resize(1);
    midi.numbers = {4};
    sound.midiBlock = directMidi(big, midi);
    sound.inserts[0] = Vesk1Bytes(big).u32(2).raw(internalEffect(big, 5008, "fx", {1, 2})).bytes();
    sound.mainSlot = Vesk1Bytes(big).u32(10).u32(1).block("state").u32(0).u32(289).bytes();
    sound.tail = Vesk1Bytes(big).str("Main Out").raw(busRecord(big, {})).bytes();
    m.mainOut.push_back({VESK1::eSoundChannel, 0, channelRecord(big, sound)});
    ChannelFields slave;
    slave.tail = Vesk1Bytes(big).str("x").bytes();
    ChannelFields instrument;
    instrument.mainSlot = Vesk1Bytes(big).u32(0).u32(1).u32(0).raw(channelRecord(big, slave, true)).bytes();
    instrument.tail = Vesk1Bytes(big).str("").bytes();
    m.monitor1.push_back({VESK1::eInstrumentChannel, 0, channelRecord(big, instrument)});
    ChannelFields group;
    group.version = 288;
    group.tail = Vesk1Bytes(big).u32(1).raw(busRecord(big, {})).bytes();
    m.groups.push_back({1, 1, channelRecord(big, group)});
    return mixerRecord(big, m);
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    startXmlLayer();
    {
        VESK1::ImportSoundMixer mixer;
        GP::MemoryStream source;
        source.memoryStorage.openBuffer(GP::IStorage::ModeRead, data, size);
        const std::int32_t result = loadDocument(source, mixer);
        if (result < eLoadRead || result > eLoadFailed) std::abort();
    }
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        VESK1::ImportSoundMixer mixer;
        GP::MemoryStream source;
        source.memoryStorage.openBuffer(GP::IStorage::ModeRead, data, size);
        source.setByteOrder(order);
        if (!mixer.read(source, &mixer) && !mixer.lastFailure()) std::abort();
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    startXmlLayer();
    std::vector<std::vector<uint8_t>> out;
    for (bool big : {false, true}) {
        const std::string record = seedRecord(big);
        out.emplace_back(record.begin(), record.end());
    }
    DocumentBuilder document(306);
    document.chunk(GP::fourCC("vsnd")).writeUInt32(1);
    writeFramedInfo(document.chunk(infoChunkTag), "Fuzz");
    const std::string record = seedRecord(false);
    document.chunk(GP::fourCC("gnrc")).write(record.data(), record.size());
    out.push_back(document.finish());
    return out;
}

} // namespace OV::FUZZ::Vesk1Fuzz
