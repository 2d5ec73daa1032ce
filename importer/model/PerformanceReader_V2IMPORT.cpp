// The mixer's document reader and its loads.
#include "importer/model/PerformanceReader_V2IMPORT.h"

#include "gp/CompressedStream_GP.h"
#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/ModuleSoundReaders_V2IMPORT.h"
#include "importer/model/PerformancePresetsManager_V2IMPORT.h"
#include "importer/vesk1/ImportMixer_V2IMPORT.h"
#include "importer/vesk1/Vesk1Conversion_V2IMPORT.h"

#include <algorithm>
#include <map>
#include <vector>

namespace OV::V2IMPORT {

namespace {

// The first two tags name chunks of the document; the last two are the first word inside a chunk's
// content, 'MxCp' in a 'prst' chunk and 'ppm ' in a 'PfPs' chunk.
constexpr std::uint32_t pagesChunkTag = GP::fourCC("ctpg");
constexpr std::uint32_t presetChunkTag = GP::fourCC("prst");
constexpr std::uint32_t mixerPresetTag = GP::fourCC("MxCp");
constexpr std::uint32_t managerChunkTag = GP::fourCC("ppm ");

// The pins of one list beyond the first give their wires to the first and go.
void collapseToOnePin(DESC::PinListBase& list) {
    // An empty list or a single pin stays as it is, so beyond this line pin 0 is the one that
    // receives the wires.
    if (list.count() <= 1) return;
    DESC::InputPin* firstIn = list.inputAt(0);
    DESC::OutputPin* firstOut = list.outputAt(0);
    for (std::size_t i = 1; i < list.count(); ++i) {
        if (DESC::InputPin* in = list.inputAt(i)) {
            // The sources are copied out before disconnectAll, since the wires that name them are
            // gone once the pin is cut loose.
            std::vector<DESC::OutputPin*> sources;
            for (DESC::Wire* wire : in->wires())
                if (wire->source()) sources.push_back(wire->source());
            in->disconnectAll();
            for (DESC::OutputPin* source : sources)
                if (firstIn) firstIn->connect(source);
        }
        if (DESC::OutputPin* out = list.outputAt(i)) {
            // Each turn must take the front wire off this pin, or the loop would never end; a wire
            // without a destination, or one that does not let go, therefore breaks out. The
            // destination is noted first because the wire cannot be asked after the disconnect.
            while (!out->wires().empty()) {
                DESC::Wire* wire = out->wires().front();
                DESC::InputPin* destination = wire->destination();
                if (!destination || !destination->disconnect(wire)) break;
                if (firstOut) destination->connect(firstOut);
            }
        }
    }
}

void collapseLayer(DESC::ThroughputLayer& layer) {
    // The wires move to the first pins before resizePins runs below; in the other order the
    // surplus pins would be gone with their connections still on them.
    for (DESC::PinListBase* list :
         {&layer.audioInputs(), &layer.audioOutputs(), &layer.midiInputs(), &layer.midiOutputs()})
        collapseToOnePin(*list);
    // Caps a count at one without creating pins: 3 becomes 1, while 0 stays 0.
    const auto one = [](const DESC::PinListBase& list) { return list.count() > 1 ? 1 : list.count(); };
    layer.resizePins(one(layer.audioInputs()), one(layer.audioOutputs()), one(layer.midiInputs()),
                     one(layer.midiOutputs()));
}

// For chunks whose failure is reported as an error; the 'PfPs' branch of readChunk answers
// eChunkSkip on failure instead.
std::int32_t answerOf(bool read) {
    return read ? eChunkContinue : eChunkError;
}

} // namespace

PerformanceReader::PerformanceReader(DESC::MixerModule& mixer) : mixer_(mixer) {}

PerformanceReader::~PerformanceReader() = default;

bool PerformanceReader::beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) {
    // version1_ outlives its load, so its presence alone does not mean such a document is being
    // read; mode_ is set only while readOpened runs readDocument. Outside that window the
    // inherited 'vsnd' check applies even if an old first-version mixer is still held.
    if (mode_ != eModeNone && version1_)
        return mode_ == eModeReading && version1_->beginDocument(tag, stream, version);
    return MultiSoundReader::beginDocument(tag, stream, version);
}

void PerformanceReader::beginContent(std::uint32_t version) {
    (void)version;
    mixer_.clearContainer(0);
}

bool PerformanceReader::isMainMixer() const {
    DESC::Engine* engine = mixer_.engine();
    // Compares the mixer structures, not the modules. The middle test keeps two null structures
    // from counting as a match, and a mixer without an engine is never the main one.
    return engine && engine->mainMixerStructure() && engine->mainMixerStructure() == mixer_.mixerStructure();
}

std::int32_t PerformanceReader::readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) {
    // This comes before the tag tests so that a first-version document's chunks, whatever their
    // tags, leave mixer_ untouched until endDocument converts them.
    if (mode_ == eModeReading && version1_) return version1_->readChunk(tag, stream, length);
    if (tag == performancePresetsChunkTag) return readPerformancePresets(stream);
    if (tag == pagesChunkTag) return answerOf(mixer_.readPages(stream));
    if (tag == presetChunkTag) return answerOf(readMixerState(stream));
    if (tag == infoChunkTag) return readSoundModuleChunk(mixer_, tag, stream);
    return eChunkSkip;
}

bool PerformanceReader::readMixerState(GP::Stream& stream) {
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || tag != mixerPresetTag || version != 1) return false;
    // The order of the reads is the order of the data: the structure, one nested document per
    // channel, then variables and connections. The structure goes first because the loop below
    // walks the channels of the mixer structure. A failure at any point ends the read, and
    // readChunk turns it into eChunkError; parts read before it are not undone here.
    if (!mixer_.read(stream, TOOLS::eStreamStructure)) return false;
    DESC::MixerStructure* structure = mixer_.mixerStructure();
    SoundFile* document = context();
    if (!structure || !document) return false;
    for (std::size_t i = 0; i < structure->channelCount(); ++i) {
        DESC::MixerChannelModule* channel = structure->channelModule(i);
        if (!channel || !channel->readFromDocument(*document)) return false;
    }
    // The && fixes the order as well: connections are read only after the variables succeeded.
    return mixer_.read(stream, TOOLS::eStreamVariables) && mixer_.read(stream, TOOLS::eStreamConnections);
}

std::int32_t PerformanceReader::readPerformancePresets(GP::Stream& stream) {
    // Decided before anything is taken from the stream. The engine needs no null test below,
    // because isMainMixer is true only with one.
    if (!isMainMixer()) return eChunkSkip;
    DESC::Engine* engine = mixer_.engine();
    DESC::PerformancePresetsManager* presets = engine->presetsManager();
    const std::uint32_t tag = stream.readUInt32();
    std::uint32_t version = stream.readUInt32();
    if (stream.hasFailed() || !presets) return eChunkSkip;
    // A foreign tag is given a version that no case handles, so it ends in the default branch and
    // is skipped. Failures in this method answer eChunkSkip as well, which lets the document go on
    // without its performance presets.
    if (tag != managerChunkTag) version = 0xFFFFFFFFu;
    switch (version) {
    case 1:
        return presets->readContent(stream, 1) ? eChunkContinue : eChunkSkip;
    case 2:
    case 3:
        // Versions 2 and 3 take only the variables part, in contrast to version 1, which has its
        // own content reader.
        return presets->read(stream, TOOLS::eStreamVariables) ? eChunkContinue : eChunkSkip;
    case 4:
    case 5: {
        SoundFile* document = context();
        DESC::MainModule* main = engine->mainModule();
        if (!document || !main || !main->readFromDocument(*document)) return eChunkSkip;
        // What follows a version-5 part is not read: the rest of the chunk is passed over.
        return version == 5 ? eChunkSkip : eChunkContinue;
    }
    case 6: {
        SoundFile* document = context();
        DESC::MainModule* main = engine->mainModule();
        DESC::MixerStructure* structure = mixer_.mixerStructure();
        // The main module's nested document lies ahead of the member lists, so it has to be read
        // in full before readMemberLists can find its start.
        if (!document || !main || !structure || !main->readFromDocument(*document)) return eChunkSkip;
        return readMemberLists(stream, *presets, *structure) ? eChunkContinue : eChunkSkip;
    }
    default:
        return eChunkSkip;
    }
}

bool PerformanceReader::readMemberLists(GP::Stream& stream, DESC::PerformancePresetsManager& presets,
                                        DESC::MixerStructure& structure) {
    DESC::ThroughputLayer::InsideView& view = structure.inside();
    // Two passes over one stream, inputs first and then outputs, as the lists are stored.
    for (const bool outputs : {false, true}) {
        std::vector<std::vector<DESC::TreePathNode*>> lists;
        std::map<std::int32_t, std::int32_t> ports;
        // Read even when the structure has no pins of this kind: the paths must be consumed for
        // the second pass to begin at the output lists.
        if (!presets.collectLayerPaths(&structure, stream, lists, ports, outputs)) return false;
        const std::size_t pins = outputs ? view.midiOutputCount() : view.midiInputCount();
        // Also guards pins - 1 below, which would wrap to a huge number at zero.
        if (pins == 0) continue;
        for (std::size_t group = 0; group < lists.size(); ++group) {
            // A group past the pins there are goes to the last.
            const std::size_t pin = std::min(group, pins - 1);
            for (DESC::TreePathNode* path : lists[group]) {
                // A path that resolves to nothing, or to a section that is not a pin of the needed
                // direction, fails the cast and is left out without failing the read.
                DESC::TreePathSection* member = DESC::TreePath::resolve(&structure, path);
                if (outputs) {
                    // Seen from inside, the directions swap: the structure's inner MIDI output
                    // acts as a source and feeds members' input pins, while its inner MIDI input
                    // collects from members' output pins. In both cases connect is called on the
                    // input pin with the output pin as argument.
                    auto* destination = dynamic_cast<DESC::InputPin*>(member);
                    if (destination && view.midiOutput(pin)) destination->connect(view.midiOutput(pin));
                } else if (auto* source = dynamic_cast<DESC::OutputPin*>(member)) {
                    if (view.midiInput(pin)) view.midiInput(pin)->connect(source);
                }
            }
        }
    }
    return true;
}

void PerformanceReader::endDocument(bool succeeded) {
    // After a failed read nothing is collapsed, converted or announced.
    if (!succeeded) return;
    if (!isMainMixer()) {
        collapseLayer(mixer_);
        // The module and its inner structure each have pins of their own, so both are reduced.
        if (DESC::MixerStructure* structure = mixer_.mixerStructure()) collapseLayer(*structure);
    }
    // Still true here because readOpened resets mode_ only after readDocument has returned. This
    // branch leaves before the name message below.
    if (mode_ == eModeReading && version1_) {
        convertVersion1Mixer(*version1_);
        return;
    }
    mixer_.publish(&mixer_, DESC::eMessageNameChanged, nullptr, AB::eThreadImmediate);
}

bool PerformanceReader::convertVersion1Mixer(VESK1::ImportSoundMixer& mixer) {
    return VESK1::importVesk1Performance(EAL::Mixer(&mixer_), mixer);
}

std::int32_t PerformanceReader::readOpened(GP::CompressedStream& document) {
    std::uint32_t version = 0;
    // Reads the document's version along with the verdict on its header; the version then decides
    // which reader path is taken.
    const std::int32_t header = document.compressedStorage.checkDocumentHeader(version);
    // The stream must decode numbers in the storage's byte order before any chunk is read; a
    // storage that is closed or in error is not asked for it.
    if (document.compressedStorage.isOpen() && document.compressedStorage.state != GP::IStorage::StateError)
        document.setByteOrder(document.compressedStorage.getByteOrder());
    if (header == GP::CompressedStorage::NewerDocument) return eLoadNewerDocument;
    if (header != GP::CompressedStorage::HeaderMatches) return eLoadWrongKind;
    // A document of version 306 or below is the first version's: a header accepted up to 324 is
    // accepted up to 306 as well, so the document opened already is read on.
    if (version > newestVersion1Document)
        version1_.reset();
    else
        version1_ = std::make_unique<VESK1::ImportSoundMixer>();
    // Bracketing readDocument with mode_ is what sends beginDocument, readChunk and endDocument to
    // version1_.
    mode_ = eModeReading;
    SoundFile context;
    // Set by hand, since the header was already consumed by the check above.
    context.version = version;
    const std::int32_t result = readDocument(context, document.compressedStorage, document, *this);
    mode_ = eModeNone;
    return result;
}

std::int32_t PerformanceReader::loadFromStream(GP::Stream& source) {
    GP::CompressedStream document;
    if (!document.create(source, soundDocumentTypeName, highestDocumentVersion)) return eLoadCannotOpen;
    return readOpened(document);
}

std::int32_t PerformanceReader::loadFromFile(const std::filesystem::path& path) {
    loadingFromFile_ = true;
    // This answer stands when the file cannot be opened.
    std::int32_t result = eLoadCannotOpen;
    {
        // The inner block destroys the file stream before loadingFromFile_ is cleared, so the flag
        // covers the closing too.
        GP::CompressedFileStream document;
        if (document.create(path, GP::IStorage::ModeRead, soundDocumentTypeName, highestDocumentVersion))
            result = readOpened(document);
    }
    loadingFromFile_ = false;
    return result;
}

} // namespace OV::V2IMPORT
