// The first version's mixer record, its presets and its document reader.
#include "importer/vesk1/ImportMixer_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"
#include "importer/vesk1/ImportChannel_V2IMPORT.h"

#include <fmt/format.h>

#include <optional>

namespace OV::V2IMPORT::VESK1 {

namespace {

constexpr std::uint32_t generalChunkTag = GP::fourCC("gnrc");
constexpr std::uint32_t presetChunkTag = GP::fourCC("prst");
constexpr std::uint32_t groupChannelMark = 2;
constexpr std::uint32_t xmlFrameTag = GP::fourCC("XML ");

// The names are compared exactly and the first match in list order wins, so a later bus with the
// same name is not reached.
ImportAudioBus* matchIn(const std::vector<std::unique_ptr<ImportAudioBus>>& buses, const std::string& name) {
    for (const auto& bus : buses)
        if (bus->name() == name) return bus.get();
    return nullptr;
}

} // namespace

// The fixed buses are tried before the lists, so a listed bus that shares a fixed bus's name is
// hidden by it. The two monitor buses are not searched.
ImportAudioBus* ImportBusTable::findByName(const std::string& name) const {
    if (masterBus && masterBus->name() == name) return masterBus.get();
    if (mainOut && mainOut->name() == name) return mainOut.get();
    // In 1 answers to a second name here, but only while the bus exists. A Master Bus or Main Out
    // of that name would have been returned first.
    if (in1 && (in1->name() == name || name == "Main In")) return in1.get();
    if (pflOut && pflOut->name() == name) return pflOut.get();
    for (const auto* list : {&firstList, &groupBuses, &secondList, &directOutBuses, &inputBuses})
        if (ImportAudioBus* bus = matchIn(*list, name)) return bus;
    return nullptr;
}

// Takes the bus id, not the group number: group 3 is found under id 8.
ImportAudioBus* ImportBusTable::findGroupBus(std::int32_t id) const {
    for (const auto& bus : groupBuses)
        if (bus->id() == id) return bus.get();
    return nullptr;
}

// No chunk length is passed. What the stream says is left serves as the limit, and an unknown
// remainder is passed on as no limit at all.
bool readSoundInfoPayload(SND::SoundInfo& info, GP::Stream& stream) {
    const std::uint64_t left = bytesLeft(stream);
    return info.readInfoChunk(stream, std::nullopt,
                              left == unknownBytesLeft ? std::nullopt : std::optional<std::uint64_t>(left));
}

ImportMixer::ImportMixer() = default;

// An empty vector means the presets were not made yet. After the first call the size stays at 129,
// so references to entries remain valid across later calls.
std::vector<ImportMixerPreset>& ImportMixer::presets() {
    if (presets_.empty()) {
        presets_.resize(presetCount);
        for (std::size_t i = 0; i < presetCount; ++i)
            presets_[i].index = static_cast<std::int32_t>(i);
    }
    return presets_;
}

ImportMixer::~ImportMixer() = default;

bool ImportMixer::beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) {
    if (tag == infoChunkTag) {
        if (version > newestInfoOpenedDocument) return false;
        setMode(eModeVersion1);
        return true;
    }
    // The order of the tests matters: the tag comes first, so the helper sees no other kind of
    // opening, and the version is compared only after the helper has accepted its header.
    if (tag != multiSoundChunkTag || !multiHelper().beginDocument(tag, stream, version) ||
        version > newestVersion1Document)
        return false;
    setMode(eModeVersion1);
    return true;
}

// Both mixer record chunks pass this mixer as the owner, which hands it on to the buses and
// channels read below it. Only the general chunk ends the document; the preset chunk lets reading
// continue.
std::int32_t ImportMixer::readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) {
    if (tag == generalChunkTag) return read(stream, this) ? eChunkDone : eChunkError;
    if (tag == infoChunkTag) return readInfoChunk(stream, length) ? eChunkContinue : eChunkError;
    if (tag == presetChunkTag) return read(stream, this) ? eChunkContinue : eChunkError;
    return eChunkSkip;
}

bool ImportMixer::readInfoChunk(GP::Stream& stream, std::uint32_t length) {
    // Documents keep the sound information in its "XML " frame or, as newer single sounds do, as the
    // chunk's bare XML: the frame's tag tells them apart.
    if (!stream.storage) return false;
    // The first word is only peeked at, which needs a storage that can seek.
    const std::int64_t start = stream.storage->tell64();
    const std::uint32_t first = stream.readUInt32();
    if (stream.hasFailed()) return false;
    // Both readers below expect to start at the chunk's first byte, so the position goes back
    // before either is called.
    stream.storage->seek64(start, GP::IStorage::FromStart);
    if (first == xmlFrameTag) return readSoundInfoPayload(soundInfo_, stream);
    const std::uint64_t left = bytesLeft(stream);
    return soundInfo_.readInfoChunk(
        stream, length, left == unknownBytesLeft ? std::nullopt : std::optional<std::uint64_t>(left));
}

// Only looks the bus up, so an unknown group gives null; the sound mixer's override makes the bus
// instead.
ImportAudioBus* ImportMixer::groupBus(std::uint32_t group) {
    return buses_.findGroupBus(static_cast<std::int32_t>(group + 5));
}

// The fields have no tags, so each read must happen in exactly this order, even where the value is
// dropped. Main Out is required and its absence throws, while a monitor bus that does not exist is
// passed over without reading anything.
void ImportMixer::readRecord(GP::Stream& stream, ImportMixer* owner) {
    checkStream(stream);
    recordVersion_ = readWord(stream);
    if (recordVersion_ > supportedVersion()) throw streamFalseMessage;
    if (!buses_.mainOut) throw streamNilMessage;
    if (!buses_.mainOut->read(stream, owner)) throw streamFalseMessage;
    for (ImportAudioBus* monitor : {buses_.monitor1Out.get(), buses_.monitor2Out.get()})
        if (monitor && !monitor->read(stream, owner)) throw streamFalseMessage;
    // The first block holds nothing this model keeps.
    readSubBlock(stream, [](GP::Stream&) {});
    readSubBlock(stream, [this](GP::Stream& block) { readPagesBlock(block); });
    // Version 288 lacks this word and 289 has it. It is read only to keep the following fields
    // aligned.
    if (recordVersion_ > 288) readWord(stream);
    keepPresetContent(stream);
    // The loop test consumes one word each time round. A mark of 2 announces another group
    // channel; any other value ends the list and is itself used up.
    while (readWord(stream) == groupChannelMark) {
        const auto index = static_cast<std::int32_t>(readWord(stream));
        const std::uint32_t group = readWord(stream);
        ImportAudioBus* bus = groupBus(group);
        ImportChannelBase* channel = bus ? bus->createChannel(owner, eGroupChannel, index) : nullptr;
        // A group channel that cannot be made or read ends the list, not the record: where the
        // next field lies is unknown then, so nothing more is read.
        if (!channel || !channel->read(stream, owner)) return;
    }
    // One more word follows the value that ended the list, and it is dropped.
    readWord(stream);
}

// The leading version selects the layout: below 290 nothing follows, 290 has the fields alone, 291
// and 292 add page values of one float each, and from 293 each float is followed by five integers.
void ImportMixer::readPresets(GP::Stream& stream) {
    const std::uint32_t r = readWord(stream);
    if (r < 290) return;
    ImportPageContainerOwner* pages = pageOwner();
    // Without a page owner the values must still be consumed, or the next preset would start in
    // the middle of them. This local owner takes them and is dropped on return.
    ImportPageContainerOwner discarded;
    for (std::size_t i = 0; i < presetCount; ++i) {
        ImportMixerPreset& preset = presets()[i];
        // The stored index replaces the one set from the position, so the two need not agree
        // afterwards.
        preset.index = readInteger(stream);
        preset.name = readText(stream);
        preset.u1 = readWord(stream);
        preset.u2 = readWord(stream);
        if (r > 305) {
            preset.f = readReal(stream);
            preset.i1 = readInteger(stream);
            preset.i2 = readInteger(stream);
            // A nonzero byte means three integers follow, zero means three texts. The set that is
            // not stored keeps its earlier contents.
            const std::uint8_t c = readByte(stream);
            preset.one = 1;
            if (c != 0) {
                preset.k1 = readInteger(stream);
                preset.k2 = readInteger(stream);
                preset.k3 = readInteger(stream);
            } else {
                preset.s1 = readText(stream);
                preset.s2 = readText(stream);
                preset.s3 = readText(stream);
            }
            preset.inUse = readByte(stream);
        } else {
            // Up to version 305 these three are not stored, so they are reset here. The integers
            // k1 to k3 then follow without a selecting byte.
            preset.f = 0.0f;
            preset.i1 = preset.i2 = 0;
            preset.one = 1;
            preset.k1 = readInteger(stream);
            preset.k2 = readInteger(stream);
            preset.k3 = readInteger(stream);
            preset.inUse = readByte(stream);
        }
        if (r > 290) {
            const std::int32_t count = readInteger(stream);
            (pages ? *pages : discarded).readPresetPageValues(stream, i, count, r >= 293);
        }
    }
}

// Ids 0 to 4 belong to fixed buses, which is why group ids start at 5. Main Out has to exist
// before a record is read, since readRecord throws without it.
ImportSoundMixer::ImportSoundMixer() {
    buses_.masterBus = std::make_unique<ImportAudioBus>(0, "Master Bus");
    buses_.mainOut = std::make_unique<ImportAudioBus>(1, "Main Out");
    buses_.in1 = std::make_unique<ImportAudioBus>(2, "In 1");
    buses_.pflOut = std::make_unique<ImportAudioBus>(27, "PFL Out");
    buses_.monitor1Out = std::make_unique<ImportAudioBus>(3, "Monitor 1 Out");
    buses_.monitor2Out = std::make_unique<ImportAudioBus>(4, "Monitor 2 Out");
}

ImportSoundMixer::~ImportSoundMixer() {
    // The buses own the channels, which point back at this mixer: they go first.
    buses_ = ImportBusTable{};
    // These are plain pointers to channels that went with their buses, so the list must not
    // outlive them.
    channels_.clear();
}

// Group 0 gets id 5 and the name "Group 1 Bus". The number is widened before 1 is added, so the
// highest 32-bit group does not wrap to 0 in the name. Nothing here looks for an existing bus;
// groupBus does that first.
ImportAudioBus* ImportSoundMixer::createGroupBus(std::uint32_t group) {
    auto bus = std::make_unique<ImportAudioBus>(static_cast<std::int32_t>(group + 5),
                                                fmt::format("Group {} Bus", std::uint64_t(group) + 1));
    // The pointer is taken before the move, because the local owner is null afterwards.
    ImportAudioBus* made = bus.get();
    buses_.groupBuses.push_back(std::move(bus));
    return made;
}

// Looking before making lets several channels of one group share a single bus.
ImportAudioBus* ImportSoundMixer::groupBus(std::uint32_t group) {
    if (ImportAudioBus* bus = ImportMixer::groupBus(group)) return bus;
    return createGroupBus(group);
}

void ImportSoundMixer::readPagesBlock(GP::Stream& block) {
    pageContainer().read(block);
}

// The channel blocks carry no channel number here: they are matched to channels by creation order
// alone. The mixer record must therefore be read first, and the order of channels_ must not change
// in between. The version word is read even when the base call returned early for a version below
// 290.
void ImportSoundMixer::readPresets(GP::Stream& stream) {
    ImportMixer::readPresets(stream);
    if (readWord(stream) > supportedVersion()) throw streamFalseMessage;
    for (ImportChannelBase* channel : channels_)
        readSubBlock(stream, [channel](GP::Stream& block) { channel->readPresets(block); });
}

} // namespace OV::V2IMPORT::VESK1
