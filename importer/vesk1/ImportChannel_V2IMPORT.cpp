// Reading the first version's channel records, main slots and internal effects.
#include "importer/vesk1/ImportChannel_V2IMPORT.h"

#include "importer/vesk1/ImportMixer_V2IMPORT.h"

#include <string>

namespace OV::V2IMPORT::VESK1 {

namespace {

// Main-slot words of 10 and above are a record version followed by the slot kind.
constexpr std::uint32_t firstMainSlotVersion = 10;
constexpr std::size_t valueBlockCount = 4;

// Field order is the stored order: two bytes, then level and pan. Both record layouts in
// ImportChannelBase::readRecord use it.
void readSend(GP::Stream& stream, ImportSendRecord& send) {
    send.a = readByte(stream);
    send.b = readByte(stream);
    send.level = readReal(stream);
    send.pan = readReal(stream);
}

} // namespace

// --- Internal effect ----------------------------------------------------------------------------

void ImportInternalFX::readRecord(GP::Stream& stream, ImportMixer*) {
    checkStream(stream);
    effectId = readWord(stream);
    name = readText(stream);
    const std::uint32_t count = readWord(stream);
    requireCount(stream, count, 4);
    // Values are appended to what the effect already holds, hence the sum.
    values.reserve(values.size() + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Read before the skip test, so that a dropped value still moves the stream on. Of 11
        // stored values, those at 0 and 2 to 10 are kept, which leaves 10.
        const float value = readReal(stream);
        // This effect's 11-value records carry a second value that it no longer has.
        if (effectId == elevenValueEffect && count == 11 && i == 1) continue;
        values.push_back(value);
    }
    readWord(stream);
}

// --- Main slot ----------------------------------------------------------------------------------

ImportMainSlot::ImportMainSlot() = default;
ImportMainSlot::~ImportMainSlot() = default;

void ImportMainSlot::readRecord(GP::Stream& stream, ImportMixer* owner) {
    checkStream(stream);
    const std::uint32_t w = readWord(stream);
    bool pagesMayFollow = false;
    // A first word of 12 becomes the version and the next word is the kind; a first word below 10
    // is the kind itself, leaves version untouched and rules out pages.
    if (w >= firstMainSlotVersion) {
        version = w;
        kind = readWord(stream);
        pagesMayFollow = true;
    } else {
        kind = w;
    }
    // One level below the owning mixer, or 1 without an owner. Both mixers made below carry it, so
    // the limit counts through the whole chain.
    const std::int32_t nesting = owner ? owner->nesting() + 1 : 1;
    if (kind == ePlugIn) {
        pageHolder = std::make_unique<ImportSoundMixer>();
        pageHolder->setNesting(nesting);
        plugInState = copyBlock(stream);
        // Pages are in the stream only if the record has a version word and the channel set
        // pagesFollow; reading them otherwise would consume the fields that come next.
        if (pagesMayFollow && pagesFollow) {
            pageHolder->pageContainer().read(stream);
            pageHolder->readPageValues(stream);
        }
    } else if (kind == eNestedSound) {
        // Each nesting level is a recursion of the record readers: a forged depth must end
        // before the stack does.
        if (nesting > ImportMixer::maximumNesting) throw streamFalseMessage;
        nestedSound = std::make_unique<ImportSoundMixer>();
        nestedSound->setNesting(nesting);
        // The nested mixer is passed as its own owner, so what its readers create is registered
        // with it and not with the outer mixer. Its sound info follows directly behind it.
        if (!nestedSound->read(stream, nestedSound.get())) throw streamFalseMessage;
        if (!readSoundInfoPayload(nestedSound->soundInfo(), stream)) throw streamFalseMessage;
    }
}

// --- Channel base -------------------------------------------------------------------------------

ImportChannelBase::ImportChannelBase(std::uint32_t kind, std::string name, std::int32_t index,
                                     std::int32_t serialNumber)
    : name(std::move(name)), kind_(kind), index_(index), serialNumber_(serialNumber) {}

ImportChannelBase::~ImportChannelBase() = default;

void ImportChannelBase::readPlugInState(GP::Stream& stream, ImportInsertSlot& slot) {
    slot.plugInState = copyBlock(stream);
    // The kind follows from the state: a slot for which copyBlock gives no state counts as empty.
    slot.kind = slot.plugInState ? ImportInsertSlot::ePlugIn : ImportInsertSlot::eEmpty;
}

void ImportChannelBase::readRecord(GP::Stream& stream, ImportMixer* owner) {
    checkStream(stream);
    version = readWord(stream);
    if (version > supportedVersion()) throw streamFalseMessage;
    channelKey = readWord(stream);
    name = readText(stream);
    // The stored name has to be read to keep the stream in step, but a master channel does not
    // keep it.
    if (kind_ == eMasterChannel) name = "Master";

    readByte(stream);
    // Records up to 290 store these five flags inverted.
    const auto flag = [this](std::uint8_t stored) -> std::uint8_t {
        if (version <= 290) return stored == 0 ? 1 : 0;
        return stored;
    };
    // With version 290 a stored 0 becomes 1 and any other value becomes 0; from 291 on the byte is
    // kept as stored.
    furtherFlag = flag(readByte(stream));
    for (std::uint8_t& state : stateFlags)
        state = flag(readByte(stream));

    // The two layouts differ in order and length. The older one has no b1, b2 and f1, which keep
    // their earlier values, and it has extra words that are read and dropped.
    if (version >= 290) {
        b3 = readByte(stream);
        b4 = readByte(stream);
        f2 = readReal(stream);
        f3 = readReal(stream);
        b1 = readByte(stream);
        b2 = readByte(stream);
        f1 = readReal(stream);
        readReal(stream);
        for (ImportSendRecord& send : sends)
            readSend(stream, send);
    } else {
        checkStream(stream);
        readReal(stream);
        readWord16(stream);
        b3 = readByte(stream);
        b4 = readByte(stream);
        f2 = readReal(stream);
        f3 = readReal(stream);
        for (ImportSendRecord& send : sends)
            readSend(stream, send);
        readWord16(stream);
    }
    // The stored f2 of these versions was read above only for its place in the stream; the fixed
    // value replaces it.
    if (version <= 288) f2 = 0.75f;

    // A slave channel's record has no main slot. For an instrument channel this virtual call also
    // reads its slaves, so their records lie before this channel's inserts.
    if (kind_ != eSlaveChannel) readMainSlot(stream, owner);

    for (ImportInsertSlot& slot : inserts) {
        // Up to 288 a slot is just a plug-in state. From 289 a kind word comes first, and a kind
        // other than plug-in or internal has no data and leaves the slot as it is.
        if (version <= 288) {
            readPlugInState(stream, slot);
            continue;
        }
        const std::uint32_t slotKind = readWord(stream);
        if (slotKind == ImportInsertSlot::ePlugIn) {
            readPlugInState(stream, slot);
        } else if (slotKind == ImportInsertSlot::eInternal) {
            slot.effect = std::make_unique<ImportInternalFX>();
            if (!slot.effect->read(stream, owner)) throw streamFalseMessage;
            slot.kind = ImportInsertSlot::eInternal;
        }
    }

    readSubBlock(stream, [this](GP::Stream& block) { readMidiBlock(block); });
    readSubBlock(stream, [this](GP::Stream& block) { readSpareBlock(block); });
    for (std::uint8_t& late : lateFlags)
        late = readByte(stream);
    position = readInteger(stream);
    if (version > 288) readSubBlock(stream, [this](GP::Stream& block) { readPresets(block); });
    keepPresetContent(stream);
    // Virtual: sound and group channels first read the name or number that selects the bus. It has
    // to stay last here, because the fields of FX and slave channels follow this base record.
    readInputBus(stream, owner);
}

void ImportChannelBase::readMidiBlock(GP::Stream& block) {
    throwIfBad(block);
    // The first word is only looked at to choose the reader. The stream then goes back to the
    // start, since midi.read takes the version word itself. Below 4 the channel's MIDI part stays
    // unchanged; above 13 midi.read throws.
    const std::int64_t start = block.storage->tell64();
    const std::uint32_t w = readWord(block);
    if (w < 4) return;
    block.storage->seek64(start, GP::IStorage::FromStart);
    if (w <= 6)
        midi.readStructure(block);
    else
        midi.read(block);
}

void ImportChannelBase::readSpareBlock(GP::Stream& block) {
    throwIfBad(block);
    readWord(block);
}

void ImportChannelBase::readPresets(GP::Stream& block) {
    if (readWord(block) > 306) throw streamFalseMessage;
    readChannelPresetTable(block);
}

void ImportChannelBase::readChannelPresetTable(GP::Stream& stream) {
    // This number selects the layout of each entry. With 1, an entry has two extra reals and four
    // integers that are dropped; 2 brings the pair, six, reals and bytes; 3 adds marker, texts and
    // page values; 4 adds the links; 5 adds recordSix and recordLast.
    const std::int32_t a = readInteger(stream);
    // A second read overwrites the existing entries instead of adding more.
    if (presets.empty()) presets.resize(presetCount);
    for (std::size_t i = 0; i < presetCount; ++i) {
        ImportChannelPreset& entry = presets[i];
        for (std::size_t k = 0; k < 7; ++k)
            entry.x[k] = readReal(stream);
        // The two dropped reals lie between the seventh and the eighth value, so the eighth cannot
        // join the loop above.
        if (a < 2) {
            readReal(stream);
            readReal(stream);
        }
        entry.x[7] = readReal(stream);
        entry.used = readByte(stream);
        if (a < 2) {
            for (int k = 0; k < 4; ++k)
                readInteger(stream);
        } else {
            for (std::int32_t& v : entry.pair)
                v = readInteger(stream);
            for (std::int32_t& v : entry.six)
                v = readInteger(stream);
            for (float& v : entry.reals)
                v = readReal(stream);
            for (std::uint8_t& v : entry.bytes)
                v = readByte(stream);
        }
        if (a > 2) {
            entry.marker = readInteger(stream);
            entry.name = readText(stream);
            entry.secondText = readText(stream);
            const std::int32_t pages = readInteger(stream);
            // The page values stand in the middle of the entry, so this call must consume exactly
            // its part or the bytes and integers after it are misread.
            readPresetPageValues(stream, i, pages, a > 4);
            for (std::uint8_t& v : entry.recordBytes)
                v = readByte(stream);
            for (std::int32_t& v : entry.recordFive)
                v = readInteger(stream);
            if (a > 4) {
                for (std::int32_t& v : entry.recordSix)
                    v = readInteger(stream);
                entry.recordLast = readInteger(stream);
            }
        }
        if (a > 3)
            for (std::int32_t& v : entry.links)
                v = readInteger(stream);
    }
    // A block is one leading integer of 4 bytes and 16 reals of 4 bytes for each preset. Checking
    // before the resize and the loops makes a short stream fail early.
    requireCount(stream, valueBlockCount, 4 + presetCount * 16 * 4);
    valueBlocks.resize(valueBlockCount);
    for (auto& block : valueBlocks) {
        throwIfBad(stream);
        readInteger(stream);
        for (auto& preset : block)
            for (float& value : preset)
                value = readReal(stream);
    }
}

void ImportChannelBase::readMainSlot(GP::Stream& stream, ImportMixer* owner) {
    // Set before the read, because ImportMainSlot::readRecord tests it. An instrument channel
    // derives from SoundChannel but has its own kind, so its plug-in slot reads no pages.
    mainSlot.pagesFollow = kind_ == eSoundChannel;
    if (!mainSlot.read(stream, owner)) throw streamFalseMessage;
}

void ImportChannelBase::readInputBus(GP::Stream& stream, ImportMixer* owner) {
    // Without an accepted input bus nothing is read and the stream does not move. Otherwise the
    // bus record follows here and may create further channels.
    if (inputBus_ && acceptsBus(inputBus_) && !inputBus_->read(stream, owner)) throw streamFalseMessage;
}

// --- Channel kinds ------------------------------------------------------------------------------

SoundChannel::SoundChannel(std::int32_t index, std::int32_t serialNumber)
    : ImportChannelBase(eSoundChannel, "Source", index, serialNumber) {}

// Lets a derived channel such as InstrumentChannel pass its own kind.
SoundChannel::SoundChannel(std::uint32_t kind, std::int32_t index, std::int32_t serialNumber)
    : ImportChannelBase(kind, "Source", index, serialNumber) {}

void SoundChannel::readInputBus(GP::Stream& stream, ImportMixer* owner) {
    const std::string busName = readText(stream);
    // An empty name keeps the present input bus. Without an owner a stored name clears it, and
    // then no bus record is read.
    if (!busName.empty()) setInputBus(owner ? owner->buses().findByName(busName) : nullptr);
    ImportChannelBase::readInputBus(stream, owner);
}

InstrumentChannel::InstrumentChannel(std::int32_t index, std::int32_t serialNumber)
    : SoundChannel(eInstrumentChannel, index, serialNumber),
      privateBus_(std::make_unique<ImportAudioBus>(ImportAudioBus::instrumentBusId, "")) {}

InstrumentChannel::~InstrumentChannel() {
    // The slaves go first, while the rest of this channel still exists.
    privateBus_.reset();
}

void InstrumentChannel::readMainSlot(GP::Stream& stream, ImportMixer* owner) {
    ImportChannelBase::readMainSlot(stream, owner);
    // The slave list follows the main slot: a count, then for each slave an index word and a full
    // channel record.
    const std::uint32_t count = readWord(stream);
    // More slaves than the private bus holds cannot all be kept: the record fails here.
    if (count > ImportAudioBus::maximumChannels) throw streamFalseMessage;
    requireCount(stream, count, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto index = static_cast<std::int32_t>(readWord(stream));
        // The private bus owns the slave, but createChannel also enters it in the owner's channel
        // list. The index is not kept, as a slave channel is made with -1.
        ImportChannelBase* slave = privateBus_->createChannel(owner, eSlaveChannel, index);
        if (!slave) throw streamNilMessage;
        if (!slave->read(stream, owner)) throw streamFalseMessage;
    }
}

// The shown number is one above the index, so index 0 gives "Group 1". The sum is made in 64 bits
// so that the highest index cannot overflow.
GroupChannel::GroupChannel(std::int32_t index, std::int32_t serialNumber)
    : ImportChannelBase(eGroupChannel, "Group " + std::to_string(std::int64_t(index) + 1), index,
                        serialNumber) {}

bool GroupChannel::acceptsBus(const ImportAudioBus* bus) const {
    // Group index 0 belongs to bus id 5, index 2 to id 7. The unsigned sum avoids signed overflow
    // for a large stored index.
    return bus && bus->id() == static_cast<std::int32_t>(static_cast<std::uint32_t>(index_) + 5);
}

void GroupChannel::readInputBus(GP::Stream& stream, ImportMixer* owner) {
    const std::uint32_t group = readWord(stream);
    // Such a number names no group bus: the channel's input bus stays as it was and no bus record
    // is read.
    if (group > highestGroup || !owner) return;
    ImportAudioBus* bus = owner->groupBus(group);
    setInputBus(bus);
    ImportChannelBase::readInputBus(stream, owner);
    // If the bus was accepted, the base call has dealt with its record. Otherwise, say for a
    // channel of index 0 with stored group 2, the bus with id 7 is looked up and reads the record,
    // which keeps the stream in step.
    if (acceptsBus(bus)) return;
    ImportAudioBus* again = owner->buses().findGroupBus(static_cast<std::int32_t>(group + 5));
    if (!again) throw streamNilMessage;
    if (!again->read(stream, owner)) throw streamFalseMessage;
}

FXChannel::FXChannel(std::int32_t index, std::int32_t serialNumber)
    : ImportChannelBase(eFXChannel, "Send " + std::to_string(std::int64_t(index) + 1), index, serialNumber) {}

bool FXChannel::acceptsBus(const ImportAudioBus* bus) const {
    // The bus that is already the input is refused. The base readInputBus asks about exactly that
    // bus, so it reads no bus record for an FX channel.
    return bus && bus != inputBus_;
}

void FXChannel::readRecord(GP::Stream& stream, ImportMixer* owner) {
    ImportChannelBase::readRecord(stream, owner);
    // Stored behind the complete base record, so the base has to be read first.
    sendMode = readWord(stream);
}

MasterChannel::MasterChannel(std::int32_t serialNumber, ImportAudioBus* masterBus)
    : ImportChannelBase(eMasterChannel, "Master", -1, serialNumber) {
    // The master's bus is fixed at creation and not named in its record; with a null bus the base
    // readInputBus reads nothing.
    inputBus_ = masterBus;
}

SlaveChannel::SlaveChannel(std::int32_t serialNumber)
    : ImportChannelBase(eSlaveChannel, "Slave", -1, serialNumber) {}

void SlaveChannel::readRecord(GP::Stream& stream, ImportMixer* owner) {
    ImportChannelBase::readRecord(stream, owner);
    // The base read has set version by now; records up to 292 end without this text, and the name
    // stays as it was.
    if (version > 292) targetBusName = readText(stream);
}

} // namespace OV::V2IMPORT::VESK1
