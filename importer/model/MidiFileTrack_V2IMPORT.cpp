// MIDI files into player tracks.
#include "importer/model/MidiFileTrack_V2IMPORT.h"

#include "gp/FilePath_GP.h"
#include "gp/MessageBox_GP.h"
#include "importer/model/TrackContainer_V2IMPORT.h"
#include "media/MidiFile_MEDIA.h"
#include "media/MidiFilter_MEDIA.h"
#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

namespace OV::V2IMPORT::DESC {

namespace {

// The file track's events that the filter lets through, in file order.
std::vector<TrackEvent> passedEvents(const MEDIA::MidiTrack& source, const MEDIA::MidiFilter& filter) {
    std::vector<TrackEvent> events;
    events.reserve(static_cast<std::size_t>(source.count()));
    // Counts file positions, not kept events, because eventTime() takes the position in the
    // source. The increment also runs on continue: if event 1 of 0, 1, 2 is dropped, the last one
    // still gets eventTime(2).
    std::int32_t index = 0;
    for (auto* node = source.first(); node; node = node->next, ++index) {
        const AB::MidiEvent& event = node->event;
        // Only events of the MIDI kind are put to the filter; other kinds pass unfiltered.
        if (event.kind == AB::MidiEvent::kindMidi &&
            filter.dropsEvent(event.status(), event.data1(), event.data2()))
            continue;
        events.push_back({source.eventTime(index), event});
    }
    return events;
}

// Up to whole bars of four beats; nothing at all is one bar.
AB::BeatTickTime wholeBars(const AB::BeatTickTime& length) {
    if (length.beat == 0 && length.tick == 0) return {4, 0};
    if (length.beat % 4 == 0 && length.tick == 0) return {length.beat, 0};
    // Seven beats give 7 / 4 + 1 = 2 bars, so 8 beats; 8 beats and one tick give 3 bars, so 12.
    // For a negative length the division already rounds towards zero: -5 beats give -1 bar, so -4
    // beats.
    const std::int64_t bars = length.beat >= 0 ? length.beat / 4 + 1 : length.beat / 4;
    return AB::BeatTickTime::fromTicks(bars * 4 * AB::BeatTickTime::ticksPerBeat);
}

// The file name without folders and without its extension.
std::string trackNameOf(const std::filesystem::path& path) {
    const std::filesystem::path file = path.filename();
    const std::string whole = GP::fromPathString(file);
    // These two names are returned whole, without any extension handling; for other names only the
    // last extension goes, so "a.b.mid" becomes "a.b".
    if (whole == "." || whole == "..") return whole;
    return GP::fromPathString(file.stem());
}

} // namespace

bool readMidiFileIntoTrack(Vesk2Track& track, const std::filesystem::path& path) {
    MEDIA::MidiFile file;
    // The file is read completely before the track is touched, which is what keeps the track
    // unchanged on failure.
    if (!file.readFile(path)) return false;
    const MEDIA::MidiFilter filter;
    AB::BeatTickTime end;
    bool first = true;
    for (const auto& source : file.tracks) {
        // Empty tracks are skipped only until the first one with events is found, so their end
        // times do not count. Later empty tracks still run through the merge and can extend the
        // end. If no track has events, the old events stay and the result is still true.
        if (!source || (first && source->empty())) continue;
        std::vector<TrackEvent> events = passedEvents(*source, filter);
        if (first) {
            track.events() = std::move(events);
            first = false;
        } else {
            track.mergeEvents(std::move(events));
        }
        if (source->endTime > end) end = source->endTime;
    }
    // A zero end leaves the track's content length as it was.
    if (end.beat != 0 || end.tick != 0) track.setContentLength(end);
    return true;
}

Vesk2Track* loadMidiFileTrack(TrackContainer& player, const std::filesystem::path& path) {
    auto* track = new Vesk2Track(&player);
    track->PropertyOwner::init();
    if (!readMidiFileIntoTrack(*track, path)) {
        // The properties were initialised above, so they are taken down again before the track is
        // deleted.
        track->deinit();
        delete track;
        GP::showMessageBox(fmt::format("Error reading MIDI File\n{}.", GP::fromPathString(path)), 0, 7, 0,
                           nullptr);
        return nullptr;
    }
    // Taken after the file is read, because length() has to reflect the new events and content
    // length. The finished track is returned to the caller; nothing here inserts it into the
    // player's list.
    const AB::BeatTickTime loop = wholeBars(track->length());
    track->setLoopLengthProperty(loop);
    // The property announces only a change: a loop of the default length must be marked too.
    track->setLoopLength(loop);
    track->setName(trackNameOf(path));
    return track;
}

} // namespace OV::V2IMPORT::DESC
