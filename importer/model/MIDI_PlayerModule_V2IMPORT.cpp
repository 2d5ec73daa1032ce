// The MIDI player module and its sound-module form.
#include "importer/model/MIDI_PlayerModule_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "gp/IStorage_GP.h"
#include "gp/Stream_GP.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/model/MidiFileTrack_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

// Keeps the tracks, the selected track and the play state in step while a document or a MIDI file
// is loaded. A selection means something only once its track exists, so the order of reading
// matters. For the older document form, readPlayerModule and readUnknownParameter share
// fileList_.pendingSelection, which holds the stored selection until the tracks have been read.
void MIDI_PlayerModule::attach(ThroughputLayer* parentSlot) {
    fileList_.setOwner(this);
    fileList_.init();
    MIDI_Module::attach(parentSlot);
}

// The file list is deinitialised before the tracks are removed, and the layer goes last.
void MIDI_PlayerModule::deinit() {
    fileList_.deinit();
    removeAllTracks();
    ThroughputLayer::deinit();
}

bool MIDI_PlayerModule::readUnknownParameter(std::uint32_t id, VariableBase* variable, GP::Stream& stream) {
    // With selectionReadingOff the entry takes the inherited path. Otherwise it is held back
    // whether or not a variable was passed in.
    if (id != selectedTrackId || fileList_.pendingSelection == MidiFileListPublisher::selectionReadingOff)
        return MIDI_Module::readUnknownParameter(id, variable, stream);
    SimpleParameter<int> stored(selectedTrackDescriptor());
    stored.setId(id);
    stored.attach(static_cast<ParameterOwner*>(this), engine());
    const bool read = stored.read(stream, TOOLS::eStreamVariables);
    const int value = stored.getValue();
    stored.deinit();
    if (!read) return false;
    // Only remembered here; the selected-track parameter itself is set at the end of
    // readPlayerModule.
    fileList_.pendingSelection = value;
    return true;
}

// A missing play-state parameter reads as 0, which restartPlayState takes as nothing to restart.
std::int32_t MIDI_PlayerModule::playState() {
    using State = PUBLIC::MIDI_PLAYER::ePlayState;
    if (auto* state = dynamic_cast<SimpleParameter<State>*>(findParameter(playStateId)))
        return static_cast<std::int32_t>(state->getValue());
    return 0;
}

void MIDI_PlayerModule::restartPlayState(std::int32_t before) {
    using State = PUBLIC::MIDI_PLAYER::ePlayState;
    auto* state = dynamic_cast<SimpleParameter<State>*>(findParameter(playStateId));
    if (!state || before == 0) return;
    // Going through 0 makes the next call a real change even when the parameter already held that
    // value.
    state->setValue(static_cast<State>(0), AB::eThreadImmediate);
    // State 2 comes back as 1, while other states return unchanged: 2 goes to 0 and then 1.
    state->setValue(static_cast<State>(before == 2 ? 1 : before), AB::eThreadImmediate);
}

void MIDI_PlayerModule::setSelectedTrackParameter(std::int32_t value) {
    if (auto* selected = dynamic_cast<SimpleParameter<int>*>(findParameter(selectedTrackId)))
        selected->setValue(value, AB::eThreadImmediate);
}

void MIDI_PlayerModule::refreshTrackView() {
    fileList_.refreshAll();
    refreshTrackRanges();
}

bool MIDI_PlayerModule::readPlayerModule(GP::Stream& stream, std::uint32_t flags) {
    if (!stream.storage) return false;
    // Kept so that the older form, which has no magic word, can be read again from its first byte.
    const std::int64_t start = stream.storage->tell64();
    const std::uint32_t magic = stream.readUInt32();
    if (stream.hasFailed()) return false;
    const bool variables = (flags & TOOLS::eStreamVariables) != 0;
    if (magic == midiPlayerModuleMagic) {
        // In this form the tracks come before the layer, so the stored selection needs no holding
        // back.
        fileList_.pendingSelection = MidiFileListPublisher::selectionReadingOff;
        const std::uint32_t tag = stream.readUInt32();
        const std::uint32_t version = stream.readUInt32();
        if (stream.hasFailed() || tag != GP::fourCC("mplm") || version > 2) return false;
        if (variables && !readTrackContainer(stream)) return false;
        if (!readLayerState(stream, flags)) return false;
        // The rows and ranges are renewed after the layer and before the play state is set again.
        refreshTrackView();
        restartPlayState(playState());
        return true;
    }
    // The older form: the layer comes first and the tracks after a short 'mplm' of their own.
    stream.storage->seek64(start, GP::IStorage::FromStart);
    if (stream.hasFailed()) return false;
    // This is also the selection applied at the end when the layer stores none.
    fileList_.pendingSelection = -1;
    setSelectedTrackParameter(-1);
    removeAllTracks();
    // The layer holds the stored selection, which names a track read only after it.
    openTrackRanges();
    if (!readLayerState(stream, flags)) return false;
    // The tracks are read only with the variables flag, so the older form ends here without it.
    if (!variables) return true;
    // Taken after the layer, which may have set the state, and applied again once the tracks are
    // there.
    const std::int32_t before = playState();
    setSelectedTrackParameter(-1);
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != GP::fourCC("mplm") || version != 1) return false;
    if (!readTrackContainer(stream)) return false;
    refreshTrackView();
    // Must follow refreshTrackView, which fits the ranges to the tracks just read; before that the
    // selection could name a track outside them.
    setSelectedTrackParameter(fileList_.pendingSelection);
    using State = PUBLIC::MIDI_PLAYER::ePlayState;
    // The play state comes last, after the selection. State 2 becomes 1 as in restartPlayState,
    // but without the step through 0.
    if (auto* state = dynamic_cast<SimpleParameter<State>*>(findParameter(playStateId)))
        state->setValue(static_cast<State>(before == 2 ? 1 : before), AB::eThreadImmediate);
    return true;
}

std::int32_t MIDI_PlayerModule::loadMidiFile(const std::filesystem::path& path) {
    // The file is loaded before a row is inserted, so a failure returns before insertTrack is
    // reached.
    Vesk2Track* track = loadMidiFileTrack(*this, path);
    if (!track) return eLoadFailed;
    const std::int32_t position = insertTrack(static_cast<std::int32_t>(trackCount()), -1);
    fileList_.refreshRow(static_cast<std::size_t>(position));
    // insertTrack makes the place first, and the loaded track is then put into it.
    replaceTrack(position, track);
    return eLoadRead;
}

TreePathSection* MIDI_PlayerModule::trackParentSection() const {
    return const_cast<MIDI_PlayerModule*>(this);
}

// The result 0 means the first track, but also a track that is not in the list.
std::uint64_t MIDI_PlayerModule::indexOfChild(const TreePathSection* child) const {
    if (child && child->sectionKind() == eSectionTrack) {
        const std::size_t count = trackCount();
        for (std::size_t i = 0; i < count; ++i)
            if (static_cast<const TreePathSection*>(trackAt(i)) == child) return i;
        return 0;
    }
    return MIDI_Module::indexOfChild(child);
}

// A track index at or past the count gives null; other kinds are left to the module class.
TreePathSection* MIDI_PlayerModule::childSection(std::int32_t kind, std::uint64_t index) const {
    if (kind == eSectionTrack)
        return index < trackCount() ? trackAt(static_cast<std::size_t>(index)) : nullptr;
    return MIDI_Module::childSection(kind, index);
}

void MIDI_PlayerModule::registerParameters() {
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void MIDI_PlayerModule::registerProperties() {
    REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

std::int32_t MIDI_PlayerStructureModule::loadFromPath(const std::filesystem::path& path) {
    const std::string text = path.string();
    const std::string suffix = ".mid";
    // The size test keeps the subtraction from wrapping on short paths. The comparison is exact:
    // "song.mid" goes to loadMidiFile, while "song.MID" and "song.midi" go to loadFromFile.
    if (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
        return loadMidiFile(path);
    return loadFromFile(path);
}

// Both base classes register properties, so both are called, the player's first.
void MIDI_PlayerStructureModule::registerProperties() {
    MIDI_PlayerModule::registerProperties();
    SoundModule::registerProperties();
}

} // namespace OV::V2IMPORT::DESC
