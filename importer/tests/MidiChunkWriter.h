// Test-side writers of the MIDI modules' object chunks as the older host wrote them ('msmo', the
// player's 'mplm', 'mply', 'mptc' and 'mpkt' of every version; properties through the importer's
// own 'prpo' writer) and a whole player document. Used by the tests and the fuzz entry's seeds.
#pragma once

#include "DocumentBuilder.h"

#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/model/MIDI_PlayerModule_V2IMPORT.h"
#include "importer/model/TrackContainer_V2IMPORT.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::V2IMPORT::TESTING {

using DESC::MIDI_PlayerModule;
using DESC::MIDI_PlayerStructureModule;
using DESC::midiPlayerModuleMagic;
using DESC::midiSoundModuleMagic;
using DESC::Module;
using DESC::SoundModule;
using DESC::TrackContainer;
using DESC::Vesk2Track;
using GP::fourCC;

// One stored event: its time and its four bytes as the track keeps them.
struct StoredEvent {
    std::int32_t beats;
    std::uint32_t ticks;
    std::array<std::uint8_t, 4> bytes;
};

// One stored track and the id it is listed under.
struct StoredTrack {
    std::uint32_t version = 3;
    std::vector<StoredEvent> events;
    AB::BeatTickTime start{0, 0};
    AB::BeatTickTime content{4, 0};
    std::uint8_t loopOn = 1;
    std::uint8_t secondFlag = 0;
    // Properties (versions 2 and 3) or the older record's own fields (versions 0 and 1).
    std::string name = "Track";
    AB::BeatTickTime loop{8, 0};
    std::int32_t note = -1;
    std::int32_t id = 1;
};

inline void writeTime(GP::Stream& out, const AB::BeatTickTime& time) {
    out.writeInt32(time.beat);
    out.writeUInt32(static_cast<std::uint32_t>(time.tick));
}

// 'mpkt' as the older host wrote it; the properties through a track's own 'prpo' writer.
inline void writeTrack(GP::Stream& out, const StoredTrack& t) {
    out.writeUInt32(fourCC("mpkt"));
    out.writeUInt32(t.version);
    if (t.version >= 2) {
        TrackContainer holder;
        auto* track = new Vesk2Track(&holder);
        track->PropertyOwner::init();
        holder.appendTrack(track);
        track->setNameProperty(t.name);
        track->setLoopLengthProperty(t.loop);
        track->setSelectingNoteProperty(t.note);
        track->PropertyOwner::writeWrapped(out, TOOLS::eStreamVariables);
    }
    out.writeInt32(static_cast<std::int32_t>(t.events.size()));
    for (const StoredEvent& e : t.events) {
        out.writeInt32(e.beats);
        out.writeUInt32(e.ticks);
        // Raw: these bytes take no byte order.
        out.write(e.bytes.data(), 4);
    }
    writeTime(out, t.start);
    writeTime(out, t.content);
    if (t.version >= 2) {
        out.writeUInt8(t.loopOn);
        out.writeUInt8(t.secondFlag);
        return;
    }
    writeTime(out, t.loop);
    out.writeUInt8(t.loopOn);
    out.writeInt32(t.note);
    out.writeUInt8(t.secondFlag);
    out.writeWideString(t.name);
}

struct StoredList {
    std::vector<StoredTrack> tracks;
    std::uint32_t counter = 9;
    std::int32_t stopNote = 100;
};

inline void writeTrackList(GP::Stream& out, const StoredList& list) {
    out.writeUInt32(fourCC("mply"));
    out.writeUInt32(1);
    out.writeUInt32(fourCC("mptc"));
    out.writeUInt32(1);
    out.writeUInt32(static_cast<std::uint32_t>(list.tracks.size()));
    for (const StoredTrack& t : list.tracks) {
        writeTrack(out, t);
        out.writeInt32(t.id);
    }
    out.writeUInt32(0);
    out.writeUInt32(list.counter);
    out.writeInt32(list.stopNote);
}

// 'msmo' with the magic; `layer` writes the module's own part.
template <class Layer>
void writeMidiSoundModule(GP::Stream& out, Module& module, std::uint32_t flags, Layer layer) {
    out.writeUInt32(midiSoundModuleMagic);
    out.writeUInt32(fourCC("msmo"));
    out.writeUInt32(1);
    layer();
    if (flags & TOOLS::eStreamVariables) {
        out.writeUInt32(fourCC("SMCT"));
        out.writeUInt32(1);
        for (const std::uint32_t id :
             {SoundModule::morphXId, SoundModule::morphYId, SoundModule::variationRecallId})
            module.findParameter(id)->write(out, TOOLS::eStreamVariables);
    }
}

// The player's 'mplm' in its newer form: the tracks (variables flag), then the layer.
inline void writePlayerModule(GP::Stream& out, MIDI_PlayerModule& player, std::uint32_t flags,
                              const StoredList& list, std::uint32_t version = 2) {
    out.writeUInt32(midiPlayerModuleMagic);
    out.writeUInt32(fourCC("mplm"));
    out.writeUInt32(version);
    if (flags & TOOLS::eStreamVariables) writeTrackList(out, list);
    writeLayerTree(out, player, flags);
}

inline std::vector<std::uint8_t> playerDocument(MIDI_PlayerModule& player, const StoredList& list,
                                                std::int32_t order, bool compressed) {
    DocumentBuilder document(317, order, compressed);
    writeEffectHeader(document.chunk(fourCC("vmid")), MIDI_PlayerStructureModule::objectCodeValue, 2);
    writeFramedInfo(document.chunk(infoChunkTag), "Loops");
    GP::Stream& state = document.chunk(fourCC("prst"));
    const std::uint32_t all = TOOLS::eStreamStructure | TOOLS::eStreamVariables | TOOLS::eStreamConnections;
    writeMidiSoundModule(state, player, all, [&] { writePlayerModule(state, player, all, list); });
    document.mark(fourCC("VMID"));
    return document.finish();
}

// Two tracks of the newest record with a channel and a system message.
inline StoredList twoTracks() {
    StoredList list;
    StoredTrack riff;
    riff.name = "Riff";
    riff.events = {{0, 10, {0x90, 60, 100, 0}}, {1, 0, {0xF8, 0, 0, 0}}};
    riff.start = {1, 0};
    riff.content = {6, 120000};
    riff.loop = {8, 0};
    riff.note = 36;
    riff.secondFlag = 1;
    riff.id = 4;
    StoredTrack pad = riff;
    pad.name = "Pad";
    pad.version = 2;
    pad.events = {{2, 0, {0x80, 0xBC, 0xFF, 0}}};
    pad.note = 37;
    pad.loop = {16, 0};
    pad.id = 2;
    list.tracks = {riff, pad};
    return list;
}

} // namespace OV::V2IMPORT::TESTING
