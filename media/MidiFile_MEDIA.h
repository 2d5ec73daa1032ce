// Standard MIDI Files (formats 0, 1 and 2) read into tracks of MIDI events at
// the program's musical time (240,000 ticks per beat), with the file's tempo
// and time-signature changes and its text events. One thread reads a file
// into its own object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "abFramework/BeatTickTimeEventList_AB.h"
#include "abFramework/BeatTickTime_AB.h"
#include "abFramework/MidiEvent_AB.h"

namespace OV::GP {
class Stream;
}

namespace OV::MEDIA {

namespace DETAIL {
// Heap blocks for the nodes of file tracks: a file is read once, off the
// audio thread, so its nodes need no lock-free pool.
class TrackNodePool {
public:
    void* allocate();
    void deallocate(void* block);
};
TrackNodePool& trackNodePool();
} // namespace DETAIL

struct MidiTextEntry {
    AB::BeatTickTime time;
    std::string text;
};

// A tempo and time-signature entry, kept as a tempo-kind event: numerator
// and denominator in its message bytes, beats per minute in its value.
struct MidiTempoEntry {
    AB::BeatTickTime time;
    AB::MidiEvent event;

    uint8_t numerator() const { return uint8_t(event.numerator()); }
    uint8_t denominator() const { return uint8_t(event.denominator()); }
    float tempo() const { return event.tempo(); }
};

class MidiTrack : public AB::BeatTickTimeEventList<AB::MidiEvent, DETAIL::TrackNodePool> {
public:
    MidiTrack();
    virtual ~MidiTrack();

    // Adds the event at the end, in file order; none when memory runs out.
    Node* append(const AB::BeatTickTime& time, const AB::MidiEvent& event);
    // The time of the index-th event in list order.
    const AB::BeatTickTime& eventTime(int32_t index) const { return times[size_t(index)]; }
    const std::vector<AB::BeatTickTime>& eventTimes() const { return times; }

    std::string name;
    std::string instrumentName;
    int32_t value = -1;
    AB::BeatTickTime endTime;

private:
    std::vector<AB::BeatTickTime> times;
};

class MidiFile {
public:
    MidiFile() = default;
    virtual ~MidiFile();
    MidiFile(const MidiFile&) = delete;
    MidiFile& operator=(const MidiFile&) = delete;

    bool readFile(const std::filesystem::path& path);
    // False on any format error, short data or storage error; what was read
    // before stays until the next read or reset.
    bool read(GP::Stream& stream);
    void reset();

    uint32_t format = 0;
    uint32_t division = 240000;
    std::vector<MidiTempoEntry> tempoList;
    std::vector<std::unique_ptr<MidiTrack>> tracks;
    std::string notice;
    std::vector<MidiTextEntry> lyrics;
    std::vector<MidiTextEntry> markers;
    std::vector<MidiTextEntry> cuePoints;
    std::vector<MidiTextEntry> texts;
    uint32_t trackCount = 0;
    bool trackEnded = false;

private:
    bool readTrack(GP::Stream& stream);
};

} // namespace OV::MEDIA
