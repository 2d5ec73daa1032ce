// The mixer's object chunks, read and written: the mixer module ('Mixr'), its structure ('msts'
// and the connections 'mstn'), the channels' slots ('mcsl'), structures ('mcst') and modules
// ('MxCM', 'CHPP'), and a channel's own 'chan' document. Owner thread.
#include "gp/CompressedStream_GP.h"
#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"
#include "importer/framework/VariableBase_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

namespace {

// Reads and writes the mixer's nested object chunks, each opening with a tag and a version word. A
// structure's read first brings the slots already in memory to the stored counts by removing or
// inserting them, so that the records and wires read later meet the places they were written for.
// Connections come after the structure, since they name pins that must exist by then. A channel
// document runs the channel module's read three times, for structure, variables and connections,
// with the inserts' own documents between the first two.
constexpr std::uint32_t mixerChunkTag = GP::fourCC("Mixr");
constexpr std::uint32_t newestMixerVersion = 5;
constexpr std::uint32_t mixerStructureTag = GP::fourCC("msts");
constexpr std::uint32_t newestMixerStructureVersion = 2;
constexpr std::uint32_t mixerConnectionsTag = GP::fourCC("mstn");
constexpr std::uint32_t channelSlotConnectionsTag = GP::fourCC("mcsl");
constexpr std::uint32_t channelStructureTag = GP::fourCC("mcst");
constexpr std::uint32_t channelModuleTag = GP::fourCC("MxCM");
constexpr std::uint32_t channelPresetTag = GP::fourCC("CHPP");
// Slots a stored count may ask for (as many as a layer's pins).
constexpr std::uint32_t maximumStoredSlots = 4096;
// Every slot a count makes reads its own 'layr' header afterwards.
constexpr std::uint64_t smallestSlotRecord = 8;

// Answers only whether both words could be read; judging them is left to the caller, because some
// chunks refuse a strange tag and others accept it.
bool readHeader(GP::Stream& stream, std::uint32_t& tag, std::uint32_t& version) {
    tag = stream.readUInt32();
    version = stream.readUInt32();
    return !stream.hasFailed();
}

bool expectHeader(GP::Stream& stream, std::uint32_t tag, std::uint32_t version) {
    std::uint32_t readTag = 0;
    std::uint32_t readVersion = 0;
    return readHeader(stream, readTag, readVersion) && readTag == tag && readVersion == version;
}

// Two bounds hold before any slot is made: a count of 5000 is refused by the cap whatever the
// length, and 100 slots must leave room for at least 800 bytes of records. Without them a damaged
// count would drive the insert loops.
bool storedSlotCount(GP::Stream& stream, std::uint32_t& count) {
    count = stream.readUInt32();
    return !stream.hasFailed() && count <= maximumStoredSlots && countFits(stream, count, smallestSlotRecord);
}

// What is left once the leading places and the channels are taken off: 10 children with 1 leading
// place and 7 channels give 2.
std::size_t trailingSlots(const Structure& structure) {
    return structure.childCount() - structure.leadingChildrenOfKind1() - structure.countChildrenOfKind2();
}

// The pins a slot of the mixer is fed at: its audio inputs, then its MIDI inputs.
std::vector<InputPin*> slotInputPins(SlotBase& slot) {
    // Reader and writer both walk this list, so its order is part of the stored form.
    std::vector<InputPin*> pins;
    for (std::size_t i = 0; i < slot.audioInputs().count(); ++i)
        pins.push_back(slot.outside().audioInput(i));
    for (std::size_t i = 0; i < slot.midiInputs().count(); ++i)
        pins.push_back(slot.outside().midiInput(i));
    return pins;
}

} // namespace

// ---- MixerModule ----

MixerModule::MixerModule() : PerformanceReader(*this) {}

bool MixerModule::read(GP::Stream& stream, std::uint32_t flags) {
    std::uint32_t tag = 0;
    std::uint32_t version = 0;
    if (!readHeader(stream, tag, version) || tag != mixerChunkTag || version > newestMixerVersion)
        return false;
    if (!readLayerState(stream, flags)) return false;
    if (version >= 4 && !readControls(stream, flags)) return false;
    // The float has to be consumed although its value is unused, or its four bytes would be taken
    // for whatever follows. Version 3 read with the structure flag alone has none; version 2 has
    // it under every flag.
    if (version == 2 || ((version == 3 || version == 4) && (flags & TOOLS::eStreamVariables)))
        stream.readFloat();
    return !stream.hasFailed();
}

bool MixerModule::readFromDocument(SoundFile& context) {
    // Any result other than eLoadRead counts as failure, as does a context without storage or
    // stream.
    if (!context.storage || !context.stream) return false;
    return readDocument(context, *context.storage, *context.stream, *this) == eLoadRead;
}

// ---- MixerStructure ----

bool MixerStructure::readStructure(GP::Stream& stream) {
    std::uint32_t tag = 0;
    std::uint32_t version = 0;
    if (!readHeader(stream, tag, version)) return false;
    // With a foreign tag the version word just read is ignored: even a 0 there goes on as version
    // 2 instead of returning early.
    if (tag != mixerStructureTag) version = newestMixerStructureVersion;
    if (version == 0) return true;
    if (!readLayout(stream)) return false;
    std::uint32_t channels = 0;
    if (!storedSlotCount(stream, channels)) return false;
    // Removal runs from the end, so the channels that stay keep their numbers: 8 channels against
    // a stored 5 lose 7, 6 and 5. A refused removal ends the read, as the loop could not progress.
    while (channelCount() > channels)
        if (!removeMixerChannel(*this, channelCount() - 1)) return false;
    // The new slot goes behind the last channel and before the trailing places: with 1 leading
    // place and 5 channels, at position 6.
    while (channelCount() < channels)
        insertSlot(leadingChildrenOfKind1() + channelCount(), new MixerChannelSlot, eSlotOrdinary, nullptr);
    if (version < 2) return true;
    std::uint32_t leading = 0;
    std::uint32_t trailing = 0;
    // Each count may fit alone while the two together do not, so the sum is checked too before any
    // place changes.
    if (!storedSlotCount(stream, leading) || !storedSlotCount(stream, trailing) ||
        !countFits(stream, std::uint64_t{leading} + trailing, smallestSlotRecord))
        return false;
    // Position 0 is the outer end, so places are taken from or added at the side away from the
    // channels.
    while (leadingChildrenOfKind1() > leading)
        removeSlot(0);
    while (leadingChildrenOfKind1() < leading)
        insertSlot(0, nullptr, eSlotLeading, nullptr);
    while (trailingSlots(*this) > trailing)
        removeSlot(childCount() - 1);
    while (trailingSlots(*this) < trailing)
        insertSlot(childCount(), nullptr, eSlotTrailing, nullptr);
    return true;
}

// The field order mirrors readStructure: layout, channels, leading places, trailing places. A
// change here needs the same change there and a new version.
void MixerStructure::writeStructure(GP::Stream& stream) {
    stream.writeUInt32(mixerStructureTag);
    stream.writeUInt32(newestMixerStructureVersion);
    writeLayout(stream);
    stream.writeUInt32(static_cast<std::uint32_t>(channelCount()));
    stream.writeUInt32(static_cast<std::uint32_t>(leadingChildrenOfKind1()));
    stream.writeUInt32(static_cast<std::uint32_t>(trailingSlots(*this)));
}

// The lists are read in child order, the structure's own first, so readStructure must already have
// restored the same row of slots.
bool MixerStructure::readConnections(GP::Stream& stream) {
    if (!expectHeader(stream, mixerConnectionsTag, 1)) return false;
    if (!readLayerConnections(stream, innerDestinationPins())) return false;
    // A slot is fed from the structure's inside or from another slot: its sources are named from
    // the structure.
    for (std::size_t i = 0; i < childCount(); ++i) {
        SlotBase* slot = slotAt(i);
        if (!slot || !readLayerConnections(stream, slotInputPins(*slot), this)) return false;
    }
    return true;
}

void MixerStructure::writeConnections(GP::Stream& stream) {
    stream.writeUInt32(mixerConnectionsTag);
    stream.writeUInt32(1);
    writeLayerConnections(stream, innerDestinationPins());
    for (std::size_t i = 0; i < childCount(); ++i)
        if (SlotBase* slot = slotAt(i)) writeLayerConnections(stream, slotInputPins(*slot), this);
}

// ---- MixerChannelSlot ----

bool MixerChannelSlot::readConnections(GP::Stream& stream) {
    // Covers only the slot's inner destinations; the wires that reach its inputs from outside are
    // in the mixer's 'mstn' chunk.
    return expectHeader(stream, channelSlotConnectionsTag, 1) &&
           readLayerConnections(stream, innerDestinationPins());
}

void MixerChannelSlot::writeConnections(GP::Stream& stream) {
    stream.writeUInt32(channelSlotConnectionsTag);
    stream.writeUInt32(1);
    writeLayerConnections(stream, innerDestinationPins());
}

// ---- MixerChannelStructure ----

bool MixerChannelStructure::removeLastAuxSend() {
    // False only for an empty list; each true answer shortens the list by one, which lets the loop
    // in readStructure end.
    if (auxSends_.empty()) return false;
    SlotBase* send = auxSends_.back();
    // The send is found by pointer, as its number among the sends is not its position among the
    // children.
    for (std::size_t i = 0; i < childCount(); ++i) {
        if (slotAt(i) != send) continue;
        beginChange();
        // The entry leaves the list before the slot is removed, so nothing that runs during the
        // removal finds the send still listed.
        auxSends_.pop_back();
        removeSlot(i);
        endChange();
        return true;
    }
    // A send that is not among the children only loses its entry.
    auxSends_.pop_back();
    return true;
}

bool MixerChannelStructure::readStructure(GP::Stream& stream) {
    std::uint32_t tag = 0;
    std::uint32_t version = 0;
    if (!readHeader(stream, tag, version)) return false;
    // Unlike the mixer's structure, a foreign tag is not read as the newest version: the strip
    // stays as it is and the read still succeeds.
    if (tag != channelStructureTag || version == 0) return true;
    if (!readLayout(stream)) return false;
    std::uint32_t sends = 0;
    std::uint32_t inserts = 0;
    if (!storedSlotCount(stream, sends) || !storedSlotCount(stream, inserts) ||
        !countFits(stream, std::uint64_t{sends} + inserts, smallestSlotRecord))
        return false;
    // Sends change at the end only: 2 present and 4 stored inserts numbers 2 and 3.
    while (auxSends_.size() > sends)
        if (!removeLastAuxSend()) return false;
    while (auxSends_.size() < sends)
        if (!insertAuxSend(*this, auxSends_.size(), false)) return false;
    beginChange();
    // With 2 leading slots and 8 inserts the last insert is at 9; a stored count of 6 removes 9,
    // then 8.
    while (countChildrenOfKind2() > inserts)
        removeSlot(leadingChildrenOfKind1() + countChildrenOfKind2() - 1);
    while (countChildrenOfKind2() < inserts)
        insertSlot(leadingChildrenOfKind1() + countChildrenOfKind2(), nullptr, eSlotOrdinary, nullptr);
    endChange();
    const bool master = stream.readUInt8() != 0;
    // Tested before the flag is applied, so a byte that could not be read never changes the master
    // setting.
    if (stream.hasFailed()) return false;
    setUseAsMaster(master, AB::eThreadImmediate);
    return true;
}

void MixerChannelStructure::writeStructure(GP::Stream& stream) {
    stream.writeUInt32(channelStructureTag);
    stream.writeUInt32(1);
    writeLayout(stream);
    stream.writeUInt32(static_cast<std::uint32_t>(auxSends_.size()));
    stream.writeUInt32(static_cast<std::uint32_t>(countChildrenOfKind2()));
    stream.writeUInt8(master_ ? 1 : 0);
}

// ---- MixerChannelModule ----

bool MixerChannelModule::read(GP::Stream& stream, std::uint32_t flags) {
    // The header is expected on every call, so each of the three passes in readFromDocument starts
    // with its own 'MxCM'.
    return expectHeader(stream, channelModuleTag, 1) && readLayerState(stream, flags);
}

bool MixerChannelModule::readPresetExtension(GP::Stream& stream) {
    if (!expectHeader(stream, channelPresetTag, 1)) return false;
    VariableBase* pages = findProperty(channelPagesId);
    return pages && pages->read(stream, TOOLS::eStreamVariables);
}

bool MixerChannelModule::readFromDocument(SoundFile& context) {
    // Happens before any check, so a refused document has cleared the container as well.
    clearContainer(1);
    GP::CompressedStorage* storage = context.storage;
    GP::Stream* in = context.stream;
    if (!storage || !in || storage->getChunkTag() != GP::fourCC("chan")) return false;
    GP::Stream& stream = *in;
    if (!expectHeader(stream, GP::fourCC("MxCh"), 1)) return false;
    std::uint32_t tag = 0;
    std::uint32_t version = 0;
    // This header decides whether one more word follows: 'MxcO' at version 0 or 1 has none,
    // anything else does. It must be consumed for the 'MxCM' header to come next.
    if (!readHeader(stream, tag, version)) return false;
    // The channel value of the older parts plays no part in the graph.
    if (!(tag == GP::fourCC("MxcO") && version <= 1)) stream.readUInt32();
    if (stream.hasFailed() || !read(stream, TOOLS::eStreamStructure)) return false;
    MixerChannelStructure* strip = channelStructure();
    if (!strip) return false;
    // The layout just read gives the module and the strip their stored pin counts, the slot has its
    // own: they take each other's further pins and are wired across before the stages and the
    // connections, which name those pins, are read.
    synchronisePins();
    // The inserts start behind the leading slots, and their number is the one the structure pass
    // just set. One insert that fails to read fails the channel.
    const std::size_t first = strip->leadingChildrenOfKind1();
    for (std::size_t i = 0; i < strip->countChildrenOfKind2(); ++i) {
        SlotBase* slot = strip->slotAt(first + i);
        if (!slot || !slot->readFromDocument(context)) return false;
    }
    // Replaces the first part's tag and version; only 'Mxpr' from version 2 on carries pages after
    // the connections.
    if (!readHeader(stream, tag, version)) return false;
    if (!read(stream, TOOLS::eStreamVariables) || !read(stream, TOOLS::eStreamConnections)) return false;
    if (tag == GP::fourCC("Mxpr") && version >= 2 && !readPages(stream)) return false;
    if (storage->getChunkTag() != GP::fourCC("CHAN")) return false;
    // Runs once inserts, variables and wires are all in, and before the end mark is checked.
    strip->updateStageOrder();
    return expectHeader(stream, GP::fourCC("MxCe"), 1);
}

} // namespace OV::V2IMPORT::DESC
