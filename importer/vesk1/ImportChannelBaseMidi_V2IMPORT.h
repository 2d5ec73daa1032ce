// The MIDI part of a first-version channel: its MIDI filter and modifier, its player tracks with
// their numbers, the selected track and the player settings; read from the channel's MIDI block
// (a structure of MIDI objects in block versions 4 to 6, a direct record in 7 to 13) and filled
// from the MIDI objects by the three copy operations. Owner thread.
#pragma once

#include "abFramework/BeatTickTime_AB.h"
#include "importer/vesk1/SeqObjects_V2IMPORT.h"
#include "media/MidiFilter_MEDIA.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::V2IMPORT::VESK1 {

// A player track made from a stored track: its events in clip and list order, its three times,
// its name (UTF-8), and its flags. The conversion into the player's tracks takes it from here.
struct ImportMidiTrack {
    std::vector<SEQ::Event> events;
    std::uint8_t loopOn = 0;
    std::uint8_t secondFlag = 0;
    AB::BeatTickTime start;
    AB::BeatTickTime secondTime{4, 0};
    AB::BeatTickTime loopLength{4, 0};
    std::int32_t selectingNote = -1;
    std::string name;
};

// The tracks in order and their stable numbers.
struct ImportTrackContainer {
    std::vector<std::unique_ptr<ImportMidiTrack>> tracks;
    std::map<std::uint32_t, ImportMidiTrack*> numbers;
    std::uint32_t counter = 0;

    // Enters the track under the number unless the number is taken.
    void enter(std::uint32_t number, ImportMidiTrack* track) { numbers.emplace(number, track); }
    bool holds(std::int32_t number) const;
};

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
    // A new track made from a stored one, appended to the track list; the caller numbers it.
    ImportMidiTrack* addTrackFromVersion1(const SEQ::Track& track);

    ImportTrackContainer trackContainer;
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
