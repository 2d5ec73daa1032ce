// MIDI player tracks, their container and the file list.
#include "importer/model/TrackContainer_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"
#include "importer/framework/StreamableObject_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace OV::V2IMPORT::DESC {

// Reads, keeps and tears down the player's tracks. The container owns its tracks through raw
// pointers, in list order, while a separate map gives them ids that stay the same when positions
// shift. Each track points back to its container, which supplies the mutex for its name, its
// engine and its place in the tree. Tracks are unlinked from the vector and the id map under the
// mutex and destroyed after it is released. Once the list has changed, the three index ranges are
// made to follow the new count, and the file list builds its rows by asking the container.
void Vesk2Track::init() {
    Publisher::init();
    PropertyOwner::init();
}

void Vesk2Track::deinit() {
    PropertyOwner::deinit();
    Publisher::deinit();
}

Engine* Vesk2Track::engine() {
    return owner_ ? owner_->trackEngine() : nullptr;
}

// The lock covers only the write to name_. It is released before the publisher is told, so whoever
// reacts to the new name is not called with the container's mutex held by this method.
void Vesk2Track::setName(const std::string& text) {
    if (owner_) {
        // The container's index texts read the name from other threads.
        std::lock_guard lock(owner_->mutex());
        name_ = text;
    } else {
        name_ = text;
    }
    Publisher::setName(text);
}

// The length is kept even when it switches the loop off: {0, 0} gives off, while {4, 0} and {0, 5}
// both give on.
void Vesk2Track::setLoopLength(const AB::BeatTickTime& length) {
    loopLength_ = length;
    loopOn_ = (length.beat != 0 || length.tick != 0) ? 1 : 0;
}

// An absent property gives a null pointer, which dynamic_cast passes through, so the call then
// does nothing. The same happens when the id belongs to a property of another value type.
void Vesk2Track::setSelectingNoteProperty(std::int32_t note) {
    if (auto* property = dynamic_cast<Property<int>*>(findProperty(selectingNoteId)))
        property->setValue(note, AB::eThreadImmediate);
}

void Vesk2Track::setLoopLengthProperty(const AB::BeatTickTime& length) {
    if (auto* property = dynamic_cast<Property<AB::BeatTickTime>*>(findProperty(loopLengthId)))
        property->setValue(length, AB::eThreadImmediate);
}

void Vesk2Track::setNameProperty(const std::string& text) {
    if (auto* property = dynamic_cast<Property<std::string>*>(findProperty(nameId)))
        property->setValue(text, AB::eThreadImmediate);
}

// Looks at the last event only and so relies on events_ being in time order. With a content length
// of {4, 0}, a last event at {8, 0} gives {8, 0} and one at {2, 0} gives {4, 0}.
AB::BeatTickTime Vesk2Track::length() const {
    if (events_.empty()) return contentLength_;
    const AB::BeatTickTime& last = events_.back().time;
    return last >= contentLength_ ? last : contentLength_;
}

void Vesk2Track::insertEvent(const TrackEvent& event) {
    // The binary search needs events_ sorted by time. It finds the first event that is strictly
    // later: with events at beats 1, 2, 2 and 3, a new one at beat 2 goes just before beat 3.
    const auto later =
        std::upper_bound(events_.begin(), events_.end(), event.time,
                         [](const AB::BeatTickTime& time, const TrackEvent& e) { return time < e.time; });
    events_.insert(later, event);
}

void Vesk2Track::mergeEvents(std::vector<TrackEvent>&& later) {
    // std::merge takes from the first range while the second's element is not earlier: events
    // already in the track stay in front of later ones of the same time.
    std::vector<TrackEvent> merged;
    merged.reserve(events_.size() + later.size());
    // Both ranges must already be sorted by the same comparison. The elements are moved out, so
    // the caller's vector holds nothing usable afterwards.
    std::merge(std::make_move_iterator(events_.begin()), std::make_move_iterator(events_.end()),
               std::make_move_iterator(later.begin()), std::make_move_iterator(later.end()),
               std::back_inserter(merged),
               [](const TrackEvent& a, const TrackEvent& b) { return a.time < b.time; });
    events_ = std::move(merged);
}

namespace {

// The packed word of a stored event: the message flag and status in the high half, the data
// bytes (seven bits each) in the low half.
std::uint32_t storedEventWord(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    // Channel messages, with a status below 0xF0, and system messages get different flags. Status
    // 0x90 with data 60 and 100 gives 0x20903C64; status 0xF8 without data gives 0x10F80000.
    const std::uint32_t flag = status < 0xF0 ? 0x2000u : 0x1000u;
    return (flag | status) << 16 | std::uint32_t(data1 & 0x7Fu) << 8 | std::uint32_t(data2 & 0x7Fu);
}

bool readBeatTick(GP::Stream& stream, AB::BeatTickTime& time) {
    const std::int32_t beats = stream.readInt32();
    const std::uint32_t ticks = stream.readUInt32();
    if (stream.hasFailed()) return false;
    // The beats are widened to 64 bits before the multiplication, so a large stored beat count
    // cannot overflow. The time is assigned only after both reads succeeded and keeps its old
    // value otherwise.
    time = AB::BeatTickTime::fromTicks(std::int64_t(beats) * AB::BeatTickTime::ticksPerBeat + ticks);
    return true;
}

// The smallest stored event (a time and four bytes) and track (its header, the event count, the
// two times, the two flags and the id behind it in the list).
constexpr std::uint64_t smallestStoredEvent = 12;
// Comes to 34 bytes, the size of a track without events. readTrackList uses it to refuse a count
// that the stream could not hold.
constexpr std::uint64_t smallestStoredTrack = 8 + 4 + 16 + 2 + 4;

} // namespace

bool Vesk2Track::readPlayerTrack(GP::Stream& stream, std::uint32_t flags) {
    if ((flags & TOOLS::eStreamVariables) == 0) return true;
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != GP::fourCC("mpkt") || version > 3) return false;
    if (version >= 2 && !PropertyOwner::readWrapped(stream, TOOLS::eStreamVariables)) return false;
    const std::int32_t count = stream.readInt32();
    if (stream.hasFailed()) return false;
    // Checked before the loop so that a damaged count cannot make it run far past the data: 100
    // events need at least 1200 bytes. A negative count skips both this check and the loop and
    // reads as no events.
    if (count > 0 && !countFits(stream, static_cast<std::uint64_t>(count), smallestStoredEvent)) return false;
    std::vector<TrackEvent> read;
    for (std::int32_t i = 0; i < count; ++i) {
        TrackEvent entry;
        if (!readBeatTick(stream, entry.time)) return false;
        // Status, data 1, data 2 and a spare byte; older tracks kept the bytes as they lay in
        // memory, so a first byte of 0 (no status) means they lie the other way round.
        std::uint8_t bytes[4] = {0, 0, 0, 0};
        for (std::uint8_t& byte : bytes)
            byte = stream.readUInt8();
        // The stored bytes 00 64 3C 90 become 90 3C 64 00, which is status, data 1, data 2 and the
        // spare byte.
        if (version < 3 && bytes[0] == 0) {
            std::swap(bytes[0], bytes[3]);
            std::swap(bytes[1], bytes[2]);
        }
        if (stream.hasFailed()) return false;
        const std::uint32_t word = storedEventWord(bytes[0], bytes[1], bytes[2]);
        // Takes the word apart from its low byte upwards, whatever the byte order of the machine:
        // 0x20903C64 is kept as 64 3C 90 20.
        for (std::size_t b = 0; b < 4; ++b)
            entry.event.message[b] = static_cast<std::uint8_t>(word >> (8 * b));
        read.push_back(entry);
    }
    // The events are gathered in a local vector first, so a failure among them leaves the track's
    // own events as they were. They are added behind any the track already holds.
    events_.insert(events_.end(), read.begin(), read.end());
    AB::BeatTickTime first, second;
    if (!readBeatTick(stream, first) || !readBeatTick(stream, second)) return false;
    start_ = first;
    contentLength_ = second;
    // From version 2 the properties were read ahead of the events, so only the two flags are left
    // here. Older versions carry the same settings as plain fields, read below.
    if (version >= 2) {
        loopOn_ = stream.readUInt8();
        secondFlag_ = stream.readUInt8();
        return !stream.hasFailed();
    }
    AB::BeatTickTime loop;
    if (!readBeatTick(stream, loop)) return false;
    const std::uint8_t loopFlag = stream.readUInt8();
    const std::int32_t note = stream.readInt32();
    const std::uint8_t secondFlag = stream.readUInt8();
    const std::string text = stream.readWideString();
    if (stream.hasFailed()) return false;
    // Written directly and not through setLoopLength, which would work the flag out from the
    // length. This way the stored flag counts, even if it is off for a length that is not zero.
    loopLength_ = loop;
    loopOn_ = loopFlag;
    setSelectingNoteProperty(note);
    // Stored directly as well, because the property call above does nothing when the property is
    // not registered.
    selectingNote_ = note;
    secondFlag_ = secondFlag;
    setName(text);
    return true;
}

TreePathSection* Vesk2Track::parentSection() const {
    return owner_ ? owner_->trackParentSection() : nullptr;
}

std::uint64_t Vesk2Track::indexOfChild(const TreePathSection* child) const {
    // The variables are held through another base class, so each is cast across to TreePathSection
    // before the pointers are compared.
    for (const auto& [id, variable] : variables())
        if (dynamic_cast<const TreePathSection*>(variable) == child) return id;
    return 0;
}

TreePathSection* Vesk2Track::childSection(std::int32_t kind, std::uint64_t index) const {
    // Property ids have 32 bits. Without the upper limit, an index of 0x100000000 would be cut to
    // 0 and find the name property.
    if (kind != eSectionProperty || index > 0xFFFFFFFFu) return nullptr;
    return dynamic_cast<TreePathSection*>(findProperty(static_cast<std::uint32_t>(index)));
}

void Vesk2Track::registerProperties() {
    REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

TrackContainer::TrackContainer() = default;

// Runs while the mutex, the vector and the id map still exist, since members are destroyed only
// after the destructor's body.
TrackContainer::~TrackContainer() {
    removeAllTracks();
}

std::size_t TrackContainer::trackCount() const {
    std::lock_guard lock(mutex_);
    return tracks_.size();
}

// The index check and the copy share one lock, so the track cannot be taken out of the list
// between them. The text is left alone when the index is too large.
bool TrackContainer::trackName(std::size_t index, std::string& name) const {
    std::lock_guard lock(mutex_);
    if (index >= tracks_.size()) return false;
    name = tracks_[index]->name();
    return true;
}

std::int32_t TrackContainer::insertTrack(std::int32_t position, std::int32_t id) {
    auto* track = new Vesk2Track(this);
    // The qualified call runs only the property owner's part and not the track's own init. It is
    // done before the track enters the list, where other threads can reach it.
    track->PropertyOwner::init();
    std::int32_t used;
    {
        std::lock_guard lock(mutex_);
        const auto count = static_cast<std::int32_t>(tracks_.size());
        // With three tracks, position 1 is used as it is, while -1 and 7 both become 3, the end.
        used = (position < 0 || position > count) ? count : position;
        tracks_.insert(tracks_.begin() + used, track);
        // nextTrackId locks the same mutex again, which works only because it is recursive.
        if (id == -1) id = nextTrackId();
        ids_->tracks[id] = track;
    }
    refreshTrackRanges();
    return used;
}

namespace {

void destroyTrack(Vesk2Track* track) {
    // Only a track whose properties are in the initialised state is deinitialised; in any other
    // state it is just deleted.
    if (track->PropertyOwner::state() == TOOLS::InitDeInitObjectBase::StateInitialised) track->deinit();
    delete track;
}

} // namespace

void TrackContainer::replaceTrack(std::int32_t position, Vesk2Track* track) {
    if (!track) return;
    Vesk2Track* old = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (position >= 0 && position < static_cast<std::int32_t>(tracks_.size())) {
            old = tracks_[static_cast<std::size_t>(position)];
            std::int32_t id = 0;
            // The map is keyed by id, so the old track's entry is searched for by pointer. The
            // loop stops after the erase because the iterator is no longer valid.
            for (auto entry = ids_->tracks.begin(); entry != ids_->tracks.end(); ++entry)
                if (entry->second == old) {
                    id = entry->first;
                    ids_->tracks.erase(entry);
                    break;
                }
            track->setOwner(this);
            tracks_[static_cast<std::size_t>(position)] = track;
            ids_->tracks[id] = track;
        }
    }
    // Torn down outside the lock (see removeAllTracks).
    if (!old) {
        // The caller gives the track away in either case, so it must not use the pointer after a
        // call with a position outside the list.
        destroyTrack(track);
        return;
    }
    destroyTrack(old);
    // Set again so that they are announced.
    const std::string name = track->name();
    const AB::BeatTickTime loop = track->loopLength();
    const std::int32_t note = track->selectingNote();
    track->setNameProperty(name);
    track->setLoopLengthProperty(loop);
    track->setSelectingNoteProperty(note);
    trackRowChanged(static_cast<std::size_t>(position));
    refreshTrackRanges();
}

void TrackContainer::removeAllTracks() {
    // The tracks leave the vector under the lock but are torn down after it: their deinit takes
    // the importer's global lock, which is held while released objects (this player among them)
    // are deinitialised; holding both the other way round could deadlock.
    std::vector<Vesk2Track*> removed;
    {
        std::lock_guard lock(mutex_);
        removed.swap(tracks_);
        ids_->tracks.clear();
    }
    // Last track first, the reverse of the list order.
    for (auto track = removed.rbegin(); track != removed.rend(); ++track)
        destroyTrack(*track);
}

void TrackContainer::takeTracksFrom(TrackContainer& source) {
    // Without this test the next line would destroy the very tracks that are to be moved.
    if (&source == this) return;
    removeAllTracks();
    std::vector<Vesk2Track*> taken;
    {
        // Takes both mutexes together in a way that avoids deadlock, even if another thread moves
        // tracks between the same two containers in the other direction.
        std::scoped_lock lock(mutex_, source.mutex_);
        *ids_ = *source.ids_;
        // The source's map would name tracks it no longer holds.
        source.ids_->tracks.clear();
        // The source is left with the empty vector. The local copy stays, so that the
        // announcements below can go through the tracks without the lock.
        taken.swap(source.tracks_);
        tracks_ = taken;
        for (Vesk2Track* track : tracks_)
            track->setOwner(this);
    }
    // Announced outside the mutexes: subscribers may ask the container again.
    for (Vesk2Track* track : taken)
        track->setSelectingNoteProperty(track->selectingNote());
    source.refreshTrackRanges();
    // Has to follow the move, since it looks up each track's id in this container. The stop note
    // is not taken from the source, so a moved track using this container's stop note loses its
    // selecting note.
    rebuildSelectingNotes();
    refreshTrackRanges();
}

bool TrackContainer::readTrackContainer(GP::Stream& stream) {
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != GP::fourCC("mply") || version != 1) return false;
    if (!readTrackList(stream)) return false;
    refreshTrackView();
    return true;
}

bool TrackContainer::readTrackList(GP::Stream& stream) {
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != GP::fourCC("mptc") || version != 1) return false;
    // The tracks leave under the mutex and are torn down and read outside it (see removeAllTracks):
    // reading a track announces its properties, which takes the importer's global lock.
    removeAllTracks();
    const std::uint32_t count = stream.readUInt32();
    // Both limits apply: even the permitted 1024 tracks are refused unless at least 34816 bytes
    // can follow.
    if (stream.hasFailed() || count > maximumStoredTracks || !countFits(stream, count, smallestStoredTrack))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* track = new Vesk2Track(this);
        track->PropertyOwner::init();
        if (!track->readPlayerTrack(stream, TOOLS::eStreamVariables)) {
            // The track is not in the list yet, so nothing else would free it.
            destroyTrack(track);
            return false;
        }
        std::size_t position;
        {
            std::lock_guard lock(mutex_);
            position = tracks_.size();
            tracks_.push_back(track);
        }
        // A negative id or one already taken is not entered. The track then stays in the list
        // without an id, and idOfTrack gives -1 for it.
        enterTrackId(stream.readInt32(), track);
        if (stream.hasFailed()) return false;
        // Comes after the id is entered because a row of the file list shows it.
        trackRowChanged(position);
    }
    // This word is not kept, but it must be read to reach the counter behind it.
    stream.readUInt32();
    const std::uint32_t counter = stream.readUInt32();
    const std::int32_t stop = stream.readInt32();
    if (stream.hasFailed()) return false;
    setTrackIdCounter(static_cast<std::int32_t>(counter));
    setStopNote(stop);
    refreshTrackView();
    return true;
}

void TrackContainer::appendTrack(Vesk2Track* track) {
    if (!track) return;
    track->setOwner(this);
    {
        std::lock_guard lock(mutex_);
        tracks_.push_back(track);
    }
    refreshTrackRanges();
}

bool TrackContainer::enterTrackId(std::int32_t id, Vesk2Track* track) {
    if (id < 0 || !track) return false;
    std::lock_guard lock(mutex_);
    // An id already in use keeps its first track, since emplace does not overwrite, and the result
    // is then false.
    return ids_->tracks.emplace(id, track).second;
}

bool TrackContainer::holdsTrackId(std::int32_t id) const {
    std::lock_guard lock(mutex_);
    return id >= 0 && ids_->tracks.count(id) != 0;
}

// The counter holds the last id given out and is raised before use, so a new container's first id
// is 1.
std::int32_t TrackContainer::nextTrackId() {
    std::lock_guard lock(mutex_);
    // A stored counter can be anything: it wraps instead of overflowing.
    ids_->counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(ids_->counter) + 1u);
    return ids_->counter;
}

std::int32_t TrackContainer::trackIdCounter() const {
    std::lock_guard lock(mutex_);
    return ids_->counter;
}

void TrackContainer::setTrackIdCounter(std::int32_t counter) {
    std::lock_guard lock(mutex_);
    ids_->counter = counter;
}

std::int32_t TrackContainer::trackIndexOfId(std::int32_t id) const {
    if (id < 0) return -1;
    std::lock_guard lock(mutex_);
    const auto entry = ids_->tracks.find(id);
    if (entry == ids_->tracks.end() || tracks_.empty()) return -1;
    // The map leads from the id to the track, and the search from the track to its present
    // position. The result is valid only until the list changes.
    const auto found = std::find(tracks_.begin(), tracks_.end(), entry->second);
    return found == tracks_.end() ? -1 : static_cast<std::int32_t>(found - tracks_.begin());
}

std::int32_t TrackContainer::idOfTrack(const Vesk2Track* track) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, held] : ids_->tracks)
        if (held == track) return id;
    return -1;
}

Vesk2Track* TrackContainer::trackAt(std::size_t index) const {
    std::lock_guard lock(mutex_);
    return index < tracks_.size() ? tracks_[index] : nullptr;
}

// The count is read once so that all three descriptors get the same one.
void TrackContainer::refreshTrackRanges() {
    const std::size_t count = trackCount();
    selectedTrack_.followTrackCount(count);
    activeTrack_.followTrackCount(count);
    nextActiveTrack_.followTrackCount(count);
}

void TrackContainer::openTrackRanges() {
    selectedTrack_.followTrackCount(maximumStoredTracks);
    activeTrack_.followTrackCount(maximumStoredTracks);
    nextActiveTrack_.followTrackCount(maximumStoredTracks);
}

void TrackContainer::rebuildSelectingNotes() {
    // Emptied first, or each track would find its own note from the last run and lose it as
    // already taken.
    selectingNotes_.clear();
    const std::size_t count = trackCount();
    for (std::size_t i = 0; i < count; ++i) {
        Vesk2Track* track = trackAt(i);
        const std::int32_t note = track->selectingNote();
        if (note < 0) continue;
        const std::int32_t id = idOfTrack(track);
        // The first track in list order keeps a shared note: if tracks 0 and 1 both have 36, track
        // 1 is set to -1. The field is stored as well as the property, so it is right without a
        // registered property.
        if (note == stopNote_ || selectingNotes_.count(note) || id < 0) {
            track->setSelectingNoteProperty(-1);
            track->storeSelectingNote(-1);
            continue;
        }
        selectingNotes_[note] = id;
    }
}

void TrackContainer::setStopNote(std::int32_t note) {
    if (note < -2 || note > 127) return;
    // Together with rebuildSelectingNotes this keeps one note from both stopping and selecting. A
    // refused note leaves the former stop note in force.
    if (selectingNotes_.count(note)) return;
    stopNote_ = note;
}

void MidiFileListPublisher::refreshAll() {
    // Without an owner the count is 0, which empties the list.
    const std::size_t count = owner_ ? owner_->trackCount() : 0;
    resize(count);
    for (std::size_t i = 0; i < count; ++i)
        refreshRow(i);
}

void MidiFileListPublisher::refreshRow(std::size_t position) {
    if (!owner_) return;
    Vesk2Track* track = owner_->trackAt(position);
    if (!track) return;
    // The values follow the order of the tuple in the class declaration. Length and loop length
    // have the same type, so exchanging them would still compile.
    setRow(position, {track->name(), track->length(), track->loopLength(), track->selectingNote(),
                      track->secondFlag(), owner_->idOfTrack(track)});
}

} // namespace OV::V2IMPORT::DESC
