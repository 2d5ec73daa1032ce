// The channels of the first version's mixer and what each holds: the main slot (a plug-in state
// with its pages, or a nested sound), four insert slots (plug-in states or internal effects), the
// MIDI part, the 129-entry preset table with its value blocks and the controller pages; the six
// channel kinds add their own fields and input-bus rules. Created only by ImportAudioBus::
// createChannel. Owner thread.
#pragma once

#include "importer/vesk1/ImportAudioBus_V2IMPORT.h"
#include "importer/vesk1/ImportChannelBaseMidi_V2IMPORT.h"
#include "importer/vesk1/ImportPageContainer_V2IMPORT.h"
#include "importer/vesk1/PresetContentStorage_V2IMPORT.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::V2IMPORT::VESK1 {

class ImportSoundMixer;

class ImportInternalFX : public PresetContentStorage {
public:
    // The effect whose records of 11 values hold one that is not kept.
    static constexpr std::uint32_t elevenValueEffect = 5008;

    std::uint32_t effectId = 19;
    std::string name;
    std::vector<float> values;

protected:
    void readRecord(GP::Stream& stream, ImportMixer* owner) override;
};

class ImportMainSlot : public PresetContentStorage {
public:
    enum eKind : std::uint32_t { eNone = 0, ePlugIn = 1, eNestedSound = 2 };

    ImportMainSlot();
    ~ImportMainSlot() override;

    std::uint32_t version = 0;
    std::uint32_t kind = eNone;
    bool pagesFollow = false;
    std::unique_ptr<ImportSoundMixer> nestedSound;
    std::unique_ptr<ImportSoundMixer> pageHolder;
    std::unique_ptr<GP::MemoryStream> plugInState;

protected:
    void readRecord(GP::Stream& stream, ImportMixer* owner) override;
};

struct ImportSendRecord {
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    float level = 0.0f;
    float pan = 0.0f;
};

struct ImportInsertSlot {
    enum eKind : std::uint32_t { eEmpty = 0, ePlugIn = 1, eInternal = 2 };
    std::uint32_t kind = eEmpty;
    std::unique_ptr<GP::MemoryStream> plugInState;
    std::unique_ptr<ImportInternalFX> effect;
};

// -10 marks a field that was never set.
struct ImportChannelPreset {
    static constexpr std::int32_t unset = -10;

    std::array<float, 8> x{};
    std::uint8_t used = 0;
    std::array<std::int32_t, 2> pair{};
    std::array<std::int32_t, 6> six{0, unset, unset, unset, unset, 0};
    std::array<float, 5> reals{};
    std::array<std::uint8_t, 4> bytes{};
    std::int32_t marker = unset;
    std::string name;
    std::string secondText;
    std::array<std::uint8_t, 6> recordBytes{};
    std::array<std::int32_t, 5> recordFive{0, 0, 0, 0, unset};
    std::array<std::int32_t, 6> recordSix{};
    std::int32_t recordLast = unset;
    std::array<std::int32_t, 4> links{unset, unset, unset, unset};
};

class ImportChannelBase : public PresetContentStorage, public ImportPageContainerOwner {
public:
    static constexpr std::uint32_t newestVersion = 305;
    static constexpr std::size_t presetCount = 129;
    static constexpr std::size_t insertCount = 4;
    static constexpr std::size_t sendCount = 6;
    // The channel position that marks the last channel.
    static constexpr std::int32_t lastPosition = 1000;

    ImportChannelBase(std::uint32_t kind, std::string name, std::int32_t index, std::int32_t serialNumber);
    ~ImportChannelBase() override;

    std::uint32_t supportedVersion() const override { return newestVersion; }

    // The MIDI block: none below version 4, a structure up to 6, a direct record above.
    virtual void readMidiBlock(GP::Stream& block);
    virtual void readSpareBlock(GP::Stream& block);
    // The channel's preset block: a version word and the preset table.
    virtual void readPresets(GP::Stream& block);

    virtual void readMainSlot(GP::Stream& stream, ImportMixer* owner);
    virtual void readInputBus(GP::Stream& stream, ImportMixer* owner);
    virtual bool acceptsBus(const ImportAudioBus* bus) const { return bus != nullptr; }
    virtual void setInputBus(ImportAudioBus* bus) { inputBus_ = bus; }

    std::uint32_t kind() const { return kind_; }
    std::int32_t index() const { return index_; }
    std::int32_t serialNumber() const { return serialNumber_; }
    ImportAudioBus* inputBus() const { return inputBus_; }
    ImportMixer* ownerMixer() const { return owner_; }
    // The mixer whose channel list holds this channel (set by the bus that creates it).
    void attach(ImportMixer* owner) { owner_ = owner; }

    std::uint32_t version = 0;
    std::uint32_t channelKey = 0;
    std::int32_t position = 0;
    // Read after the name: the further flag, then the four state flags.
    std::uint8_t furtherFlag = 0;
    std::array<std::uint8_t, 4> stateFlags{};
    // Read near the end of the record.
    std::array<std::uint8_t, 4> lateFlags{};
    std::string name;
    std::uint8_t b1 = 0, b2 = 0, b3 = 0, b4 = 0;
    float f1 = 0.0f;
    float f2 = 0.0f;
    float f3 = 0.0f;
    std::array<ImportSendRecord, sendCount> sends;
    ImportMainSlot mainSlot;
    std::array<ImportInsertSlot, insertCount> inserts;
    // The 129 entries once a preset table was read; empty (every entry at its defaults) before,
    // so that channels without one take little memory.
    std::vector<ImportChannelPreset> presets;
    // Four blocks of 129 x 16 values after the table (empty until a table was read).
    std::vector<std::array<std::array<float, 16>, presetCount>> valueBlocks;
    ImportChannelBaseMidi midi;

protected:
    void readRecord(GP::Stream& stream, ImportMixer* owner) override;
    void readChannelPresetTable(GP::Stream& stream);
    void readPlugInState(GP::Stream& stream, ImportInsertSlot& slot);

    std::uint32_t kind_;
    std::int32_t index_;
    std::int32_t serialNumber_;
    ImportAudioBus* inputBus_ = nullptr;
    ImportMixer* owner_ = nullptr;
};

class SoundChannel : public ImportChannelBase {
public:
    SoundChannel(std::int32_t index, std::int32_t serialNumber);
    void readInputBus(GP::Stream& stream, ImportMixer* owner) override;

protected:
    SoundChannel(std::uint32_t kind, std::int32_t index, std::int32_t serialNumber);
};

// An instrument channel is also an input channel: it takes its input as a sound channel does and
// keeps its slave channels on a private bus.
class InstrumentChannel : public SoundChannel {
public:
    InstrumentChannel(std::int32_t index, std::int32_t serialNumber);
    ~InstrumentChannel() override;
    void readMainSlot(GP::Stream& stream, ImportMixer* owner) override;

    ImportAudioBus& privateBus() { return *privateBus_; }

private:
    std::unique_ptr<ImportAudioBus> privateBus_;
};

class GroupChannel : public ImportChannelBase {
public:
    GroupChannel(std::int32_t index, std::int32_t serialNumber);
    void readInputBus(GP::Stream& stream, ImportMixer* owner) override;
    bool acceptsBus(const ImportAudioBus* bus) const override;

    // Numbers above this one name no group bus.
    static constexpr std::uint32_t highestGroup = 20;
};

class FXChannel : public ImportChannelBase {
public:
    FXChannel(std::int32_t index, std::int32_t serialNumber);
    bool acceptsBus(const ImportAudioBus* bus) const override;

    std::uint32_t sendMode = 2;

protected:
    void readRecord(GP::Stream& stream, ImportMixer* owner) override;
};

class MasterChannel : public ImportChannelBase {
public:
    MasterChannel(std::int32_t serialNumber, ImportAudioBus* masterBus);
};

class SlaveChannel : public ImportChannelBase {
public:
    SlaveChannel(std::int32_t serialNumber);

    // The name of the bus its output goes to.
    std::string targetBusName;

protected:
    void readRecord(GP::Stream& stream, ImportMixer* owner) override;
};

} // namespace OV::V2IMPORT::VESK1
