// The mixer: the module that holds the channels of a multi sound or a performance, its sound-module
// part (pages, variations, presets, the selected channel), the mixer structure whose ordinary slots
// are the channels (the master channel stays last), the main structure's slot that holds the
// engine's mixer, and the mixer's edits, which remove the channels an edit emptied when it ends.
// Owner thread only.
#pragma once

#include "importer/descriptors/IndexSelectingTypeVariableProperties_V2IMPORT.h"
#include "importer/model/PerformanceReader_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

namespace OV::V2IMPORT::DESC {

class MixerChannelModule;
class MixerChannelSlot;
class MixerChannelStructure;

inline constexpr std::uint32_t masterVolumeId = 1;
inline constexpr std::uint32_t mixerSelectedChannelId = 7;
inline constexpr std::uint32_t mixerSelectedSlotId = 8;

enum eChannelInsertMode : std::uint32_t {
    eChannelAudioIn = 1,
    eChannelAudioOut = 2,
    eChannelMidiIn = 4,
    eChannelMidiOut = 8,
};

class MixerSoundModule : public SoundModule {
public:
    MixerSoundModuleSelectedChannelVariableProperties& selectedChannel() { return selectedChannel_; }

private:
    MixerSoundModuleSelectedChannelVariableProperties selectedChannel_;
};

class MixerStructure : public Structure {
public:
    // 'msts' (another tag is read as the newest, version 2): version 0 nothing; else the pins, the
    // channel count (channels removed from or added at the end of the channels) and, from version 2,
    // the counts of the leading and trailing places (empty places removed or added at the ends).
    bool readStructure(GP::Stream& stream) override;
    // 'msts' version 2, as readStructure reads it.
    void writeStructure(GP::Stream& stream) override;
    // 'mstn': the structure's own 'layc', then each slot's.
    bool readConnections(GP::Stream& stream) override;
    void writeConnections(GP::Stream& stream) override;

    // The mixer's channel table follows every change of the channels.
    void afterChange() override;
    // The owner's pin counts; no channels.
    void attach(ThroughputLayer* parentModule) override;
    // Wired to the mixer module both ways.
    void build() override;

    std::size_t channelCount() const { return countChildrenOfKind2(); }
    // Null past the channels.
    MixerChannelSlot* channelSlot(std::size_t n) const;
    MixerChannelModule* channelModule(std::size_t n) const;
    MixerChannelStructure* channelStructure(std::size_t n) const;
    // The channel number of a channel slot; the channel count when it is none.
    std::size_t channelNumberOf(const SlotBase* slot) const { return rowOf(slot); }

    // The last channel's volume when it is the master (kept), else the value kept.
    float masterVolume();
    // Every master channel's tail stages take the volume (notify mode 0); the value is kept.
    void setMasterVolume(float volume);
    float cachedMasterVolume() const { return cachedMasterVolume_; }

private:
    float cachedMasterVolume_ = 1.0f;
};

// The slot of the main structure that holds the engine's mixer.
class MixerSlot : public SlotBase {
public:
    void attach(Structure* parent, std::int32_t kind) override;
};

class MixerModule : public StructureModule, public MixerSoundModule, public PerformanceReader {
public:
    static constexpr std::int32_t factoryTypeId = 11;

    MixerModule();

    // 'Mixr' versions 0 to 5: the 'layr'; from version 4 the sound-module controls; versions 2 to
    // 4 one float, dropped (version 2 always, 3 and 4 only with the variables).
    bool read(GP::Stream& stream, std::uint32_t flags) override;
    // The mixer's document from the context, with its reader: true when it read.
    bool readFromDocument(SoundFile& context) override;
    ISoundFileReader* documentReader() override { return this; }
    // The loads with the first-version fallback.
    std::int32_t loadFromStream(GP::Stream& stream) override {
        return PerformanceReader::loadFromStream(stream);
    }
    std::int32_t loadFromFile(const std::filesystem::path& path) override {
        return PerformanceReader::loadFromFile(path);
    }

    // The sound-module part, the module's attach with its slot's pin counts.
    void attach(ThroughputLayer* parentSlot) override;
    // The mixer structure made, then the master volume parameter (id 1, flags 3).
    void build() override;
    // The layer's deinit, then the sound-module part's and the selection descriptor's.
    void deinit() override;
    // Keeps a copy of the name.
    void setName(const std::string& text) override;

    using ThroughputLayer::engine;
    Module* module() override { return this; }
    SoundModule* soundModule() override { return this; }
    SoundModule* controllerPageOwner() override { return this; }
    bool readPresetExtension(GP::Stream& stream) override { return SoundModule::readPresetExtension(stream); }
    // The mixer's own page while it shows user pages (1001204); otherwise the page the selected
    // channel (property 7) shows by its 1000003: its fixed pages, then its user pages.
    bool currentPage(ControllerPage*& page) override;
    // The mixer's own pages first, then every channel's: a variation's flag is set when the mixer's
    // containers or a channel's fixed pages hold it; recall and blend reach every channel.
    void updateVariationFlags(std::int32_t variation) override;
    void recallVariation(std::int32_t variation, AB::eThread mode) override;
    void blendVariations(const MorphWeights& weights, AB::eThread mode) override;
    // Performance presets likewise: each channel's pages and each module in each channel; a
    // channel's flag is its pages' or any of its modules', and the mixer's takes every channel's.
    void updatePresetFlags(SlotIdentifier preset) override;
    void recallPerformancePreset(SlotIdentifier preset, AB::eThread mode) override;
    void blendPerformancePresets(const MorphWeights& weights, AB::eThread mode) override;

    // Opens an edit (nested). At the outermost level the channels whose inserts are all empty or
    // linked, with at least one linked, are watched.
    void beginEdit(const std::string& name);
    // Closes one level; at the outermost the graph is propagated, the watched channels an edit
    // emptied are removed (unless keep) and the structure change is announced (message 8).
    void endEdit(bool keep);
    std::int32_t editNesting() const { return editNesting_; }
    // The name of the outermost edit last opened.
    const std::string& lastEditName() const { return lastEditName_; }
    // Re-applies the master volume through its setter.
    void applyMasterVolume(AB::eThread mode);
    // The selected-channel table from the channels: value the slot's position, name and object the
    // held module's; "None" without channels.
    void rebuildChannelTable();

    MixerStructure* mixerStructure() const;
    ParameterBase* masterVolumeParameter() const { return findParameter(masterVolumeId); }
    const std::string& nameCopy() const { return nameCopy_; }

protected:
    Structure* createStructure() override { return new MixerStructure; }
    void registerParameters() override;
    void registerProperties() override;

private:
    bool releasedUpToMain() const;

    std::int32_t editNesting_ = 0;
    std::set<MixerChannelSlot*> watched_;
    std::string nameCopy_;
    std::string lastEditName_;
};

// The first channel whose strip is the master, or -1.
std::int32_t masterChannelIndex(const MixerStructure& mixer);
// Inserts a channel at position (never after the master) wired by the mode bits; answers its
// channel number, the channel count when nothing was inserted.
std::size_t insertMixerChannel(MixerStructure& mixer, std::size_t position, std::uint32_t mode);
// Removes the channel with its wires, the destinations into it and its modules. False past the
// channels.
bool removeMixerChannel(MixerStructure& mixer, std::size_t channel);

} // namespace OV::V2IMPORT::DESC
