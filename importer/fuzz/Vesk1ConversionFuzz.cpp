// Fuzz entry: arbitrary bytes loaded as a performance into the engine's own mixer, seeded with a
// first-version performance, which the mixer converts into its channels at the document's end. Any
// crash, leak or unbounded allocation is a finding; the load must answer one of its five results.
// An entry of its own: each input builds a whole mixer, so its replay takes many times longer per
// input than the other documents'. Owner thread: the calling one.
#include "gp/MemoryStream_GP.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/fuzz/FuzzEngine.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "importer/tests/DocumentBuilder.h"
#include "importer/tests/Vesk1RecordWriter.h"
#include "importer/vesk1/ImportAudioBus_V2IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace OV::FUZZ::Vesk1ConversionFuzz {

namespace {

using namespace OV::V2IMPORT;
using namespace OV::V2IMPORT::DESC;

// A first-version performance the engine's mixer converts at the end of its document: a channel
// on "In 1" with an internal effect and a MIDI part (a track, a filter switch, a modifier curve),
// an instrument whose slave goes to a group channel, a send channel and the master.
std::vector<uint8_t> firstVersionPerformance() {
    using namespace OV::V2IMPORT::TESTING;
    using namespace OV::V2IMPORT::VESK1;
    ChannelFields sound;
    sound.name = "Pad";
    sound.position = 0;
    sound.inserts[0] = Vesk1Bytes(false).u32(2).raw(internalEffect(false, 5005, "Chorus", {0.5f})).bytes();
    sound.tail = Vesk1Bytes(false).str("In 1").raw(busRecord(false, {})).bytes();
    DirectMidiFields midi;
    midi.tracks.resize(1);
    midi.numbers = {3};
    midi.selected = 3;
    midi.filter.switches[0] = 1;
    midi.modifier.curve = 2;
    sound.midiBlock = directMidi(false, midi);
    ChannelFields slave;
    slave.position = 2;
    slave.tail = Vesk1Bytes(false).str("Group 1 Bus").bytes();
    ChannelFields instrument;
    instrument.name = "Keys";
    instrument.position = 1;
    instrument.mainSlot =
        Vesk1Bytes(false).u32(0).u32(1).u32(0).raw(channelRecord(false, slave, true)).bytes();
    instrument.tail = Vesk1Bytes(false).str("").bytes();
    ChannelFields send;
    send.name = "Echo";
    send.position = 3;
    send.tail = Vesk1Bytes(false).u32(0).bytes();
    ChannelFields master;
    master.position = 5;
    master.tail = busRecord(false, {});
    ChannelFields group;
    group.name = "Group 1";
    group.position = 4;
    group.tail = Vesk1Bytes(false).u32(0).raw(busRecord(false, {})).bytes();
    MixerFields m;
    m.mainOut = {{eSoundChannel, 0, channelRecord(false, sound)},
                 {eInstrumentChannel, 0, channelRecord(false, instrument)}};
    m.monitor1 = {{eFXChannel, 0, channelRecord(false, send)}};
    m.monitor2 = {{eMasterChannel, 0, channelRecord(false, master)}};
    m.groups = {{0, 0, channelRecord(false, group)}};
    return firstVersionPerformanceDocument(mixerRecord(false, m), "First Version");
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    TESTING::startXmlLayer();
    DESC::createPathRegistry();
    ImporterOwnerThread owner;
    loadIntoEngineMixer(data, size);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    return {firstVersionPerformance()};
}

} // namespace OV::FUZZ::Vesk1ConversionFuzz
