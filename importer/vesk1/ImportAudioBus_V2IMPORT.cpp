// First-version audio buses and the channels made on them.
#include "importer/vesk1/ImportAudioBus_V2IMPORT.h"

#include "importer/vesk1/ImportChannel_V2IMPORT.h"
#include "importer/vesk1/ImportMixer_V2IMPORT.h"

#include <atomic>

namespace OV::V2IMPORT::VESK1 {

namespace {

// Creates the channels of an audio bus, singly through createChannel or in a row from a bus
// record. For each entry, readRecord reads a kind and an index, has createChannel build the
// channel, then lets that channel read its own record from the same stream before the next entry.
// The bus owns the channel, while the mixer gets a plain pointer for its list. Serial numbers come
// from one counter shared by the buses, starting at 1.
std::atomic<std::int32_t> serialCounter{0};

// A bus record holds its version, a word, its name and its channel count; a channel entry two words.
constexpr std::uint64_t smallestChannelEntry = 8;

std::unique_ptr<ImportChannelBase> makeChannel(ImportMixer* owner, std::uint32_t kind, std::int32_t index,
                                               std::int32_t serial) {
    switch (kind) {
    case eInstrumentChannel:
        return std::make_unique<InstrumentChannel>(-1, serial);
    case eGroupChannel:
        return std::make_unique<GroupChannel>(index, serial);
    case eFXChannel:
        return std::make_unique<FXChannel>(index, serial);
    case eMasterChannel:
        return std::make_unique<MasterChannel>(serial, owner ? owner->buses().masterBus.get() : nullptr);
    case eSlaveChannel:
        return std::make_unique<SlaveChannel>(serial);
    case eSoundChannel:
        return std::make_unique<SoundChannel>(-1, serial);
    default:
        return nullptr;
    }
}

} // namespace

ImportAudioBus::ImportAudioBus(std::int32_t id, std::string name) : id_(id), name_(std::move(name)) {}

ImportAudioBus::~ImportAudioBus() = default;

std::int32_t ImportAudioBus::nextSerialNumber() {
    // A look ahead that reserves nothing: another channel created in the meantime takes this
    // number.
    return serialCounter.load() + 1;
}

ImportChannelBase* ImportAudioBus::createChannel(ImportMixer* owner, std::uint32_t kind, std::int32_t index) {
    if (channels_.size() >= maximumChannels) return nullptr;
    // Counted before the kind is known, so a kind without a class still uses up a number, while a
    // full bus does not.
    const std::int32_t serial = ++serialCounter;
    std::unique_ptr<ImportChannelBase> channel = makeChannel(owner, kind, index, serial);
    if (!channel) return nullptr;
    channel->attach(owner);
    ImportChannelBase* made = channel.get();
    channels_.push_back(std::move(channel));
    if (owner) owner->addChannel(made);
    return made;
}

void ImportAudioBus::readRecord(GP::Stream& stream, ImportMixer* owner) {
    checkStream(stream);
    if (!owner) throw streamNilMessage;
    if (readWord(stream) != supportedVersion()) throw streamFalseMessage;
    // This word and the name are read only to move the stream on; name_ keeps the constructor's
    // text.
    readWord(stream);
    readText(stream);
    const std::uint16_t count = readWord16(stream);
    requireCount(stream, count, smallestChannelEntry);
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::uint32_t kind = readWord(stream);
        const auto index = static_cast<std::int32_t>(readWord(stream));
        ImportChannelBase* channel = createChannel(owner, kind, index);
        // A kind without a class or a full bus ends the read here; channels made for earlier
        // entries stay on the bus.
        if (!channel) throw streamNilMessage;
        if (!channel->read(stream, owner)) throw streamFalseMessage;
    }
}

} // namespace OV::V2IMPORT::VESK1
