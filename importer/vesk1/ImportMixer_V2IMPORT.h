// The first version's mixer: its 129 presets, the bus table with the six fixed buses and the group
// buses, the channels made while reading, the sound information, and the reader that takes the
// 'gnrc', 'info' and 'prst' chunks of a first-version document. A nested sound of a main slot is
// a mixer of its own. Owner thread.
#pragma once

#include "importer/model/SoundReader_V2IMPORT.h"
#include "importer/vesk1/ImportAudioBus_V2IMPORT.h"
#include "importer/vesk1/ImportPageContainer_V2IMPORT.h"
#include "importer/vesk1/PresetContentStorage_V2IMPORT.h"
#include "ov-sound/tools/SoundConverter/SoundInfo_SND.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::V2IMPORT::VESK1 {

struct ImportMixerPreset {
    std::int32_t index = 0;
    std::string name = "Untitled 0";
    std::uint32_t u1 = 0;
    std::uint32_t u2 = 0;
    std::uint8_t inUse = 0;
    float f = 0.0f;
    std::int32_t i1 = 0;
    std::int32_t i2 = 0;
    std::int32_t one = 1;
    std::int32_t k1 = 0;
    std::int32_t k2 = 0;
    std::int32_t k3 = 0;
    std::string s1;
    std::string s2;
    std::string s3;
};

struct ImportBusTable {
    std::unique_ptr<ImportAudioBus> masterBus;
    std::unique_ptr<ImportAudioBus> mainOut;
    std::unique_ptr<ImportAudioBus> in1;
    std::unique_ptr<ImportAudioBus> pflOut;
    std::unique_ptr<ImportAudioBus> monitor1Out;
    std::unique_ptr<ImportAudioBus> monitor2Out;
    std::vector<std::unique_ptr<ImportAudioBus>> firstList;
    std::vector<std::unique_ptr<ImportAudioBus>> groupBuses;
    std::vector<std::unique_ptr<ImportAudioBus>> secondList;
    std::vector<std::unique_ptr<ImportAudioBus>> directOutBuses;
    std::vector<std::unique_ptr<ImportAudioBus>> inputBuses;

    // Master Bus, Main Out, In 1 (also as "Main In"), PFL Out, then the five lists; none without
    // an exact match.
    ImportAudioBus* findByName(const std::string& name) const;
    ImportAudioBus* findGroupBus(std::int32_t id) const;
};

class ImportMixer : public SoundReader, public PresetContentStorage {
public:
    static constexpr std::size_t presetCount = 129;
    // Sound mixers nested in main slots below the document's own one.
    static constexpr std::int32_t maximumNesting = 8;

    ImportMixer();
    ~ImportMixer() override;

    virtual bool isSoundSource() const { return false; }
    virtual bool isPerformanceSource() const { return false; }

    // An 'info' opening of a document of version 304 or below, or a 'vsnd' opening (its header read
    // by the multi-sound helper) of version 306 or below: a first-version document read into this
    // mixer itself.
    bool beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) override;
    // 'gnrc' reads the mixer record and ends the document (done, or error); 'info' the sound
    // information; 'prst' the mixer record again; other chunks are skipped.
    std::int32_t readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) override;

    // The mixer's presets (version, then per preset its fields and, from 291, its page values).
    virtual void readPresets(GP::Stream& stream);

    // The 129 presets; made at their defaults on first use (page holders and nested sounds that
    // never store presets keep none, so a forged run of small records cannot multiply memory).
    std::vector<ImportMixerPreset>& presets();
    // Every channel made while reading, in creation order (the buses own them).
    const std::vector<ImportChannelBase*>& channels() const { return channels_; }
    void addChannel(ImportChannelBase* channel) { channels_.push_back(channel); }
    ImportBusTable& buses() { return buses_; }
    const SND::SoundInfo& soundInfo() const { return soundInfo_; }
    SND::SoundInfo& soundInfo() { return soundInfo_; }
    std::uint32_t recordVersion() const { return recordVersion_; }

    // 0 for a document's mixer, one more for each main slot it is nested in.
    std::int32_t nesting() const { return nesting_; }
    void setNesting(std::int32_t nesting) { nesting_ = nesting; }

    // The page owner whose value blocks the presets fill (none for a bare mixer).
    virtual ImportPageContainerOwner* pageOwner() { return nullptr; }
    // The group bus of group number g (id g + 5): found, or made by a sound mixer; none otherwise.
    virtual ImportAudioBus* groupBus(std::uint32_t group);

protected:
    void readRecord(GP::Stream& stream, ImportMixer* owner) override;
    virtual void readPagesBlock(GP::Stream& block) { (void)block; }
    // An 'info' chunk of `length` bytes: framed or bare XML.
    bool readInfoChunk(GP::Stream& stream, std::uint32_t length);

    std::vector<ImportMixerPreset> presets_;
    std::vector<ImportChannelBase*> channels_;
    ImportBusTable buses_;
    SND::SoundInfo soundInfo_;
    std::uint32_t recordVersion_ = 0;
    std::int32_t nesting_ = 0;
};

class ImportSoundMixer : public ImportMixer, public ImportPageContainerOwner {
public:
    ImportSoundMixer();
    ~ImportSoundMixer() override;

    std::uint32_t supportedVersion() const override { return 306; }
    bool isSoundSource() const override { return true; }

    // The mixer's presets, then a version word and every channel's preset block.
    void readPresets(GP::Stream& stream) override;
    // A new group bus: id group + 5, named "Group <group + 1> Bus", appended to the group list.
    ImportAudioBus* createGroupBus(std::uint32_t group);

    ImportPageContainerOwner* pageOwner() override { return this; }
    ImportAudioBus* groupBus(std::uint32_t group) override;

protected:
    void readPagesBlock(GP::Stream& block) override;
};

// The sound information payload read as the sound-information reader reads an 'info' chunk;
// false when it does not read.
bool readSoundInfoPayload(SND::SoundInfo& info, GP::Stream& stream);

} // namespace OV::V2IMPORT::VESK1
