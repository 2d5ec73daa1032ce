// An audio bus of the first version's mixer: its id and name, and the channels created on it
// (it owns them). Owner thread.
#pragma once

#include "importer/vesk1/PresetContentStorage_V2IMPORT.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::V2IMPORT::VESK1 {

class ImportChannelBase;

enum eChannelKind : std::uint32_t {
    eInstrumentChannel = 1,
    eGroupChannel = 2,
    eFXChannel = 3,
    eMasterChannel = 4,
    eSlaveChannel = 6,
    eSoundChannel = 7,
};

class ImportAudioBus : public PresetContentStorage {
public:
    static constexpr std::size_t maximumChannels = 128;
    // The private bus of an instrument channel, which holds its slave channels.
    static constexpr std::int32_t instrumentBusId = 30;

    ImportAudioBus(std::int32_t id, std::string name);
    ~ImportAudioBus() override;

    std::uint32_t supportedVersion() const override { return 288; }

    // A new channel of `kind` on this bus, appended here and to the owner's channel list; none for
    // a kind without a class or when the bus is full.
    ImportChannelBase* createChannel(ImportMixer* owner, std::uint32_t kind, std::int32_t index);

    std::int32_t id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<ImportChannelBase>>& channels() const { return channels_; }

    // The serial number the next created channel gets (shared by every bus of the process).
    static std::int32_t nextSerialNumber();

protected:
    void readRecord(GP::Stream& stream, ImportMixer* owner) override;

private:
    std::int32_t id_;
    std::string name_;
    std::vector<std::unique_ptr<ImportChannelBase>> channels_;
};

} // namespace OV::V2IMPORT::VESK1
