// The MIDI player's tracks: each track holds timed MIDI events, a name, a loop length and the note
// that selects it; the container keeps them in playing-list order under stable ids, with the map
// of selecting notes, the stop note and the three track-index descriptors whose ranges follow the
// track count. The track vector is changed under the container's recursive mutex (tracks may be
// read in while another thread asks for the track names shown by the index descriptors);
// everything else runs on the importer's owner thread.
#pragma once

#include "abFramework/BeatTickTime_AB.h"
#include "abFramework/MidiEvent_AB.h"
#include "importer/descriptors/TrackIndexVariableProperties_V2IMPORT.h"
#include "importer/framework/Publisher_V2IMPORT.h"
#include "importer/framework/PublishingList_V2IMPORT.h"
#include "importer/framework/TreePathSection_V2IMPORT.h"
#include "importer/framework/VariableOwner_V2IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::V2IMPORT::DESC {

class TrackContainer;

// One MIDI event of a track at its musical time.
struct TrackEvent {
    AB::BeatTickTime time;
    AB::MidiEvent event;
};

class Vesk2Track : public TreePathSection, public PropertyOwner, public Publisher {
public:
    static constexpr std::uint32_t nameId = 0;
    static constexpr std::uint32_t loopLengthId = 1;
    static constexpr std::uint32_t selectingNoteId = 2;
    static constexpr AB::BeatTickTime defaultLength{4, 0};

    explicit Vesk2Track(TrackContainer* owner = nullptr) : owner_(owner) {}

    // The publisher, then the property owner.
    void init() override;
    // The property owner (state 3), then the publisher.
    void deinit() override;
    void markReleased() override {}
    Engine* engine() override;
    TreePathSection* pathSection() override { return this; }
    void getDefaultName(std::string& text) const override { text.clear(); }

    // The name is also the publisher's name (message 13 when it changes).
    void setName(const std::string& text) override;
    const std::string& name() const { return name_; }
    // Loop on exactly when the beat or the tick of the length is not zero.
    void setLoopLength(const AB::BeatTickTime& length);
    const AB::BeatTickTime& loopLength() const { return loopLength_; }
    bool loopOn() const { return loopOn_ != 0; }
    void storeSelectingNote(std::int32_t note) { selectingNote_ = note; }
    std::int32_t selectingNote() const { return selectingNote_; }
    // Sets a property's value with notify mode 1; nothing before registration.
    void setSelectingNoteProperty(std::int32_t note);
    void setLoopLengthProperty(const AB::BeatTickTime& length);
    void setNameProperty(const std::string& text);

    const AB::BeatTickTime& contentLength() const { return contentLength_; }
    void setContentLength(const AB::BeatTickTime& length) { contentLength_ = length; }
    bool secondFlag() const { return secondFlag_ != 0; }
    void setSecondFlag(bool on) { secondFlag_ = on ? 1 : 0; }
    // Kept as stored; nothing in the importer's model changes them.
    const AB::BeatTickTime& start() const { return start_; }
    void setStart(const AB::BeatTickTime& time) { start_ = time; }
    std::uint64_t furtherWord(std::size_t index) const { return index < 3 ? further_[index] : 0; }
    // The later of the last event's time and the content length (the last event's time when
    // they are equal; the content length without events).
    AB::BeatTickTime length() const;

    const std::vector<TrackEvent>& events() const { return events_; }
    std::vector<TrackEvent>& events() { return events_; }
    // After every event of an equal or earlier time.
    void insertEvent(const TrackEvent& event);
    // Events already in time order moved in, each after the events of equal or earlier time.
    void mergeEvents(std::vector<TrackEvent>&& later);

    TrackContainer* owner() const { return owner_; }
    void setOwner(TrackContainer* owner) { owner_ = owner; }

    // 'mpkt' version 0 to 3 (only with the variables flag; true without reading otherwise):
    // from version 2 the properties, the events, the start and the content length, then in
    // version 2 and later the two flags, in older versions the loop length, loop flag, selecting
    // note, second flag and name.
    bool readPlayerTrack(GP::Stream& stream, std::uint32_t flags);

    std::int32_t sectionKind() const override { return eSectionTrack; }
    TreePathSection* parentSection() const override;
    // Only the properties (kind 3, by id).
    std::uint64_t indexOfChild(const TreePathSection* child) const override;
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override;

protected:
    void registerProperties() override;

private:
    std::vector<TrackEvent> events_;
    std::uint8_t loopOn_ = 0;
    std::uint8_t secondFlag_ = 0;
    AB::BeatTickTime start_;
    AB::BeatTickTime loopLength_ = defaultLength;
    std::int32_t selectingNote_ = -1;
    std::string name_;
    AB::BeatTickTime contentLength_ = defaultLength;
    std::uint64_t further_[3] = {0, 0, 0};
    TrackContainer* owner_;
};

class TrackContainer : public TrackIndexTracks {
public:
    // Stable ids of the tracks; shared so that it can outlive the container's tear-down order.
    struct TrackIds {
        std::int32_t counter = 0;
        std::map<std::int32_t, Vesk2Track*> tracks;
    };

    TrackContainer();
    ~TrackContainer() override;
    TrackContainer(const TrackContainer&) = delete;
    TrackContainer& operator=(const TrackContainer&) = delete;

    // Both read under the mutex: the index descriptors ask from any thread.
    std::size_t trackCount() const override;
    bool trackName(std::size_t index, std::string& name) const override;

    // A new empty track at the position (a negative one or one past the count appends), under
    // a new id when id is -1; the ranges are refreshed. The position used.
    std::int32_t insertTrack(std::int32_t position, std::int32_t id);
    // The track at the position is destroyed and the new one takes its place and its id; its
    // name, loop length and selecting note are set again through its properties. Nothing for a
    // position outside the container (the track given is then destroyed).
    void replaceTrack(std::int32_t position, Vesk2Track* track);
    void removeAllTracks();
    // The source's tracks in place of this container's, in their order and under their ids (the
    // id map and counter copied), each owned by this container with its selecting note set again;
    // the source is left without tracks. The move runs under both containers' mutexes.
    void takeTracksFrom(TrackContainer& source);
    // The track (made by the caller) goes to the end of the list, owned by the container, without
    // an id; the ranges are refreshed.
    void appendTrack(Vesk2Track* track);
    // Enters the track under the id unless the id is taken or negative (negative ids mean "none").
    bool enterTrackId(std::int32_t id, Vesk2Track* track);
    bool holdsTrackId(std::int32_t id) const;
    // The id counter, raised by one: the id a new track gets.
    std::int32_t nextTrackId();
    std::int32_t trackIdCounter() const;
    void setTrackIdCounter(std::int32_t counter);
    // -1 for a negative id, an unknown id or an empty container.
    std::int32_t trackIndexOfId(std::int32_t id) const;
    // -1 for a track without id.
    std::int32_t idOfTrack(const Vesk2Track* track) const;
    Vesk2Track* trackAt(std::size_t index) const;

    // Selected and active -1..n-1, next active -2..n-1, each announced.
    void refreshTrackRanges();
    // The widest ranges (as before the first track change), so that a selection stored ahead of
    // the tracks is read whole.
    void openTrackRanges();
    // A selecting note that is the stop note, already taken or on a track without id becomes -1.
    void rebuildSelectingNotes();
    // Ignored outside -2..127 and for a note that selects a track.
    void setStopNote(std::int32_t note);
    std::int32_t stopNote() const { return stopNote_; }
    const std::map<std::int32_t, std::int32_t>& selectingNotes() const { return selectingNotes_; }

    SelectedTrackIndexVariableProperties& selectedTrackDescriptor() { return selectedTrack_; }
    ActiveTrackIndexVariableProperties& activeTrackDescriptor() { return activeTrack_; }
    NextActiveTrackIndexVariableProperties& nextActiveTrackDescriptor() { return nextActiveTrack_; }
    std::recursive_mutex& mutex() const { return mutex_; }

    // The most tracks a document may list.
    static constexpr std::uint32_t maximumStoredTracks = 1024;

    // 'mply' version 1 and its 'mptc': the stored tracks in place of the container's.
    bool readTrackContainer(GP::Stream& stream);
    // 'mptc' version 1: every track removed, then the stored ones with their ids, the id counter
    // and the stop note.
    bool readTrackList(GP::Stream& stream);
    // After tracks were read: the index ranges (the player makes its file list again too).
    virtual void refreshTrackView() { refreshTrackRanges(); }

    // What tracks ask of their player.
    virtual Engine* trackEngine() { return nullptr; }
    virtual TreePathSection* trackParentSection() const { return nullptr; }
    // The file list's row of the position changed.
    virtual void trackRowChanged(std::size_t position) { (void)position; }

private:
    mutable std::recursive_mutex mutex_;
    std::vector<Vesk2Track*> tracks_;
    std::map<std::int32_t, std::int32_t> selectingNotes_;
    std::int32_t stopNote_ = -1;
    std::shared_ptr<TrackIds> ids_ = std::make_shared<TrackIds>();
    SelectedTrackIndexVariableProperties selectedTrack_{this};
    ActiveTrackIndexVariableProperties activeTrack_{this};
    NextActiveTrackIndexVariableProperties nextActiveTrack_{this};
};

// The player's tracks as rows (name, length, loop length, selecting note, second flag, id).
class MidiFileListPublisher
    : public PublishingList<
          std::tuple<std::string, AB::BeatTickTime, AB::BeatTickTime, std::int32_t, bool, std::int32_t>> {
public:
    // Disables reading the stored selection into the pending one.
    static constexpr std::int32_t selectionReadingOff = -1234;

    TrackContainer* owner() const { return owner_; }
    void setOwner(TrackContainer* owner) { owner_ = owner; }
    // As many rows as tracks, every row refreshed.
    void refreshAll();
    // The row of the track at the position; nothing without owner or past the tracks.
    void refreshRow(std::size_t position);

    std::int32_t pendingSelection = -1;

private:
    TrackContainer* owner_ = nullptr;
};

} // namespace OV::V2IMPORT::DESC
