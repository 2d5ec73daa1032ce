// The MIDI part of a first-version channel: its MIDI filter and modifier, its player tracks with
// their numbers, the selected track and the player settings; read from the channel's MIDI block
// (a structure of MIDI objects in block versions 4 to 6, a direct record in 7 to 13) and filled
// from the MIDI objects by the three copy operations. Owner thread.
#pragma once

#include "abFramework/MidiEvent_AB.h"
#include "importer/model/TrackContainer_V2IMPORT.h"
#include "importer/vesk1/SeqObjects_V2IMPORT.h"
#include "media/MidiFilter_MEDIA.h"

#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::V2IMPORT::VESK1 {

class ImportChannelBaseMidi {
public:
    static constexpr std::uint32_t newestBlockVersion = 13;

    // Block versions 4 to 6: the structure's tracks, filter and modifier. Throws the reading texts.
    void readStructure(GP::Stream& stream);
    // Block versions 7 to 13. Throws the reading texts.
    void read(GP::Stream& stream);

    // The filter switches, channel and keys of a stored filter.
    void applyMidiFilter(const SEQ::MidiFilter& filter);
    // The transposition, curve and curve values of a stored modifier.
    void applyMidiModifier(const SEQ::MidiModifier& modifier);
    // A new player track made from a stored one, appended to the container; the caller gives it
    // its number.
    DESC::Vesk2Track* addTrackFromVersion1(const SEQ::Track& track);

    // A stored event as a player track's event: the kind word is the record size, word 1 the
    // event kind, word 2 the port and the packed word the four message bytes.
    static DESC::TrackEvent trackEventOf(const SEQ::Event& event);

    // The tracks in order, numbered by the container's ids; the counter is its id counter.
    DESC::TrackContainer trackContainer;
    MEDIA::MidiFilter filter;
    MEDIA::MidiModifier modifier;
    std::int32_t selectedTrack = -1;
    std::int32_t playerSetting1 = 0;
    std::uint32_t playerSetting2 = 0;
    std::uint32_t playerSetting3 = 0;
    std::int32_t playerSetting4 = -1;
    std::uint8_t playerSetting5 = 0;
};

} // namespace OV::V2IMPORT::VESK1
