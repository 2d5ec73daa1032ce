// The MIDI player: a MIDI module that is its own track container and publishes its tracks as the
// file list; its sound-module form is the one the factory makes ('play'). Standard MIDI files
// load into it as new tracks. Owner thread (the track vector under the container's mutex).
#pragma once

#include "importer/model/MIDI_Module_V2IMPORT.h"
#include "importer/model/TrackContainer_V2IMPORT.h"

#include <cstdint>
#include <filesystem>

namespace OV::V2IMPORT::DESC {

class MIDI_Player : public TrackContainer {
protected:
    // Nothing in the importer's model reads them.
    std::int32_t reserved_[3] = {0, 0, 0};
};

// 'mplm' starts with this word in the newer form.
inline constexpr std::uint32_t midiPlayerModuleMagic = 0x03F40572;

class MIDI_PlayerModule : public MIDI_Player, public MIDI_Module {
public:
    static constexpr std::uint32_t playStateId = 1000300;
    static constexpr std::uint32_t selectedTrackId = 1000301;
    static constexpr std::uint32_t eventsThruId = 1000304;
    static constexpr std::uint32_t listEditModeId = 1000300;
    static constexpr std::uint32_t stopNoteId = 1000301;

    // The file list's owner set and the list initialised, then the module's attach.
    void attach(ThroughputLayer* parentSlot) override;
    // The file list deinitialised, every track removed, then the layer's deinit.
    void deinit() override;

    MidiFileListPublisher& fileList() { return fileList_; }
    // The stored selected track (1000301) is kept as the pending selection unless that reads
    // -1234; other ids without a parameter are refused.
    bool readUnknownParameter(std::uint32_t id, VariableBase* variable, GP::Stream& stream) override;

    // 'mplm' (the magic word, 'mplm' up to version 2; with the variables flag its tracks
    // ('mply'), then its layer), or the older form without the magic: the tracks cleared, the
    // layer, then with the variables flag 'mplm' version 1 and the tracks.
    bool readPlayerModule(GP::Stream& stream, std::uint32_t flags);
    // The file list made again (rows of every track) and the index ranges.
    void refreshTrackView() override;

    // A standard MIDI file as a new last track: 0 when it was added, 4 (nothing added, the
    // alert shown) when the file cannot be read.
    std::int32_t loadMidiFile(const std::filesystem::path& path);

    Engine* trackEngine() override { return engine(); }
    TreePathSection* trackParentSection() const override;
    void trackRowChanged(std::size_t position) override { fileList_.refreshRow(position); }

    // Kind 11: the track at the position.
    std::uint64_t indexOfChild(const TreePathSection* child) const override;
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override;

    using MIDI_Module::engine;

protected:
    // Its three own parameters; the parent's are not linked.
    void registerParameters() override;
    void registerProperties() override;

private:
    // The play state set to 0 and back to what it held (2, recording, comes back as 1, playing),
    // so that its subscribers take the read tracks.
    void restartPlayState(std::int32_t before);
    std::int32_t playState();
    void setSelectedTrackParameter(std::int32_t value);

    MidiFileListPublisher fileList_;
};

class MIDI_PlayerStructureModule : public MIDISoundModule<MIDI_PlayerModule> {
public:
    static constexpr std::int32_t factoryTypeId = 13;
    static constexpr std::uint32_t objectCodeValue = 0x706C6179; // 'play'

    MIDI_PlayerStructureModule() : MIDISoundModule(objectCodeValue) {}

    // A path ending exactly in ".mid" loads as a track; any other as the module's document.
    std::int32_t loadFromPath(const std::filesystem::path& path);
    // Its layer in 'msmo' is the player's 'mplm'.
    bool readModuleLayer(GP::Stream& stream, std::uint32_t flags) override {
        return readPlayerModule(stream, flags);
    }

protected:
    // The player's own properties, then the sound-module part's.
    void registerProperties() override;
};

} // namespace OV::V2IMPORT::DESC
