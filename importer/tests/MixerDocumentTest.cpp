// Mixer documents: the sound readers' decision by opening and version, a performance of channels,
// inserts, effect values and performance presets read from one engine into another (and written
// again as it was), the first-version fallback, 'PfPs' outside the engine's own mixer, the 'Mixr'
// versions and damaged mixer structure counts.
#include "DocumentBuilder.h"
#include "ImporterTestSupport.h"
#include "SignalGraphTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"
#include "importer/model/PerformancePresetSlot_V2IMPORT.h"
#include "importer/model/SoundReader_V2IMPORT.h"
#include "importer/vesk1/ImportMixer_V2IMPORT.h"
#include "testing/ShellWord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using AB::eThreadImmediate;
using GP::fourCC;
using Bytes = std::vector<std::uint8_t>;

// The type id that buildPerformance gives to insertModuleSlot; the module made from it is then
// cast to Chorus1Module, so id and class must go together.
constexpr std::int32_t chorusTypeId = 18;

// Runs loadDocument over a read-only stream on the caller's bytes and passes its result code
// through. The stream lives for this call alone, so the tests look at the reader afterwards, not
// at the stream.
std::int32_t load(const Bytes& bytes, ISoundFileReader& reader) {
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return loadDocument(source, reader);
}

// The chunk tags of a document as Python's zlib and struct read them (document_chunks.py: a line
// per chunk after the byte order and the type line), and as the document's own storage walks them.
std::vector<std::string> tagsByPython(const Bytes& bytes) {
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ov-importer-mixer-" + std::to_string(::getpid()) + ".bin");
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file is closed before the script opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Script, input and output paths are quoted one by one through shellWord, while the
    // redirection sign stays outside the quotes so that the shell acts on it. The listing goes to
    // the input's name with ".txt" added.
    const std::string command =
        "python3 " + ::OV::TESTING::shellWord(OV_IMPORTER_TESTS_DIR "/document_chunks.py") + " " +
        ::OV::TESTING::shellWord(file.string()) + " > " + ::OV::TESTING::shellWord(file.string() + ".txt");
    std::vector<std::string> tags;
    // If the command does not end with status 0, the list stays empty, which the comparison with
    // tagsByStorage then shows as a difference.
    if (std::system(command.c_str()) == 0) {
        std::ifstream listing(file.string() + ".txt");
        std::string line;
        for (int n = 0; std::getline(listing, line); ++n)
            if (n >= 2) tags.push_back(line.substr(0, 4));
    }
    // Both files go whether or not the command worked; removing a file that does not exist is no
    // error for std::filesystem::remove.
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + ".txt");
    return tags;
}

// Goes from tag to tag without reading a chunk's contents. The result has the same form as that of
// tagsByPython, so the two lists can be compared directly.
std::vector<std::string> tagsByStorage(const Bytes& bytes) {
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    GP::CompressedStream document;
    std::vector<std::string> tags;
    std::uint32_t version = 0;
    // The stream must be created and the header read before the first chunk tag can be asked for.
    // If either step fails, the list comes back empty.
    if (!document.create(source, soundDocumentTypeName, highestDocumentVersion) ||
        document.compressedStorage.checkDocumentHeader(version) != 1)
        return tags;
    // methodNone in place of a tag marks the end of the chunks. The next tag is fetched in the
    // loop's step, after skipChunk has moved past the current body.
    for (std::uint32_t tag = document.compressedStorage.getChunkTag();
         tag != GP::CompressedStorage::methodNone; tag = document.compressedStorage.getChunkTag()) {
        std::string text;
        // Takes the highest byte first: 0x6368616E gives 0x63, 0x68, 0x61 and 0x6E, which is
        // "chan".
        for (int shift = 24; shift >= 0; shift -= 8)
            text += static_cast<char>((tag >> shift) & 0xFF);
        tags.push_back(text);
        document.compressedStorage.skipChunk();
    }
    return tags;
}

// Each case builds a small document that differs in its opening chunk or its version, then checks
// the result code, the reader's mode and whether a first-version mixer exists. The pairs 304/305
// and 306/307 sit on both sides of the version limits for the two openings.
TEST(SoundReaderDocuments, TheOpeningAndTheVersionDecideTheKind) {
    TESTING::startXmlLayer();
    struct Case {
        const char* name;
        std::uint32_t tag;
        std::uint32_t version;
        std::int32_t result;
        std::int32_t mode;
        // Whether the reader must hold a first-version mixer after loading; in these cases that
        // goes together with eModeVersion1.
        bool version1Mixer;
    };
    const std::uint32_t info = infoChunkTag, vsnd = fourCC("vsnd"), ssnd = fourCC("ssnd");
    // The refused documents expect eModeSingleSound, the same mode as a good 'ssnd' document, so
    // the mode alone does not tell whether loading worked; the result code has to be checked too.
    const Case cases[] = {
        {"info 304 is of the first version", info, 304, eLoadRead, SoundReader::eModeVersion1, true},
        {"info 305 is refused", info, 305, eLoadFailed, SoundReader::eModeSingleSound, false},
        {"vsnd 306 is of the first version", vsnd, 306, eLoadRead, SoundReader::eModeVersion1, true},
        {"vsnd 307 is a multi sound", vsnd, 307, eLoadRead, SoundReader::eModeMultiSound, false},
        {"ssnd is a single sound", ssnd, 317, eLoadRead, SoundReader::eModeSingleSound, false},
        {"another opening is refused", fourCC("vifx"), 317, eLoadFailed, SoundReader::eModeSingleSound,
         false},
    };
    // The reader is made anew for each case, so a mode or a first-version mixer from the case
    // before cannot pass for this one's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TESTING::DocumentBuilder document(c.version);
        // An 'ssnd' opening needs its own header, and the other openings get a single word. For
        // the 'info' cases nothing is written here, because the info chunk that follows is itself
        // the opening.
        if (c.tag == ssnd)
            TESTING::writeSingleSoundHeader(document.chunk(ssnd), 2);
        else if (c.tag != info)
            document.chunk(c.tag).writeUInt32(1);
        TESTING::writeFramedInfo(document.chunk(infoChunkTag), "Opened");
        SoundReader reader;
        EXPECT_EQ(load(document.finish(), reader), c.result);
        EXPECT_EQ(reader.mode(), c.mode);
        EXPECT_EQ(reader.version1Mixer() != nullptr, c.version1Mixer);
        // The first-version mixer took the document's chunks.
        if (c.version1Mixer) {
            EXPECT_EQ(reader.version1Mixer()->soundInfo().name, "Opened");
        }
    }
    // The multi-sound helper keeps the header of the opening it read.
    TESTING::DocumentBuilder document(310);
    // Header version 2 is followed by one more word, 77, written before the next chunk is opened.
    // The two numbers differ, so swapped fields would show.
    document.chunk(vsnd).writeUInt32(2);
    document.stream().writeUInt32(77);
    TESTING::writeFramedInfo(document.chunk(infoChunkTag), "Header");
    SoundReader reader;
    ASSERT_EQ(load(document.finish(), reader), eLoadRead);
    EXPECT_EQ(reader.multiSoundHeader().headerVersion(), 2u);
    EXPECT_EQ(reader.multiSoundHeader().headerValue(), 77u);
}

// Two engines, each with the default graph of one channel: a performance made in the first is
// read into the second.
class MixerDocumentFixture : public ::testing::Test {
protected:
    // The XML layer and the path registry are started before the engines, and both engines get the
    // same default graph. The tests rely on this: mixerOf expects a mixer in slot 0 as soon as
    // SetUp is done.
    void SetUp() override {
        TESTING::startXmlLayer();
        TESTING::createPathRegistryOnce();
        for (Engine* e : {&source, &target}) {
            e->setUp();
            ASSERT_NE(e->createDefaultSlot(true, true).second, nullptr);
        }
    }
    // The engines are shut down in the reverse of the order in which they were set up, before
    // their destructors run.
    void TearDown() override {
        target.deinit();
        source.deinit();
    }

    // Finds the engine's own mixer as the module in slot 0 of the main structure. The cast is
    // dereferenced without a check, so that slot must hold a MixerModule; a test that adds slots
    // has to leave slot 0 as it is.
    static MixerModule& mixerOf(Engine& engine) {
        return *dynamic_cast<MixerModule*>(engine.mainModule()->structure()->slotAt(0)->module());
    }
    static MixerStructure& channelsOf(Engine& engine) { return *mixerOf(engine).mixerStructure(); }
    // A template because modules and controller pages are both asked for their names through the
    // same getName with an output string.
    template <class Named> static std::string nameOf(Named& layer) {
        std::string name;
        layer.getName(name);
        return name;
    }
    // Gives the live property, not a copy of its value, so the tests use it both to set a preset's
    // name and to read it. The slot must exist and its name must be a string property, since
    // neither is checked.
    static Property<std::string>& presetName(Engine& engine, std::size_t slot) {
        return *dynamic_cast<Property<std::string>*>(
            engine.presetsManager()->presetSlot(slot)->findProperty(PerformancePresetSlot::nameId));
    }
    // The inserts are the children of kind 2 and follow the leading children of kind 1, so the
    // number of leading children is also the index of the first insert. With one leading child it
    // is slot 1. A strip without inserts gives null.
    static SlotBase* firstInsert(MixerChannelStructure& strip) {
        return strip.countChildrenOfKind2() > 0 ? strip.slotAt(strip.leadingChildrenOfKind1()) : nullptr;
    }
    // Gives -1 when the module has no float parameter under that four-character code, so a missing
    // parameter does not end in a null access.
    static float floatValue(Module& module, const char* code) {
        auto* parameter = dynamic_cast<Parameter<float>*>(module.findParameter(fourCharacterId(code)));
        return parameter ? parameter->getValue() : -1.0f;
    }

    // Per wire ending at a channel's input or at the inside of the structure's outputs: where it
    // ends and where it comes from, as paths from the structure.
    static std::vector<std::pair<TreePathNode*, TreePathNode*>> wiring(MixerStructure& structure) {
        // The pins are gathered in a fixed order: the structure's inner destinations, then the
        // audio and MIDI input 0 of each channel. Two structures can therefore be compared element
        // by element.
        std::vector<InputPin*> pins = structure.innerDestinationPins();
        for (std::size_t n = 0; n < structure.channelCount(); ++n) {
            pins.push_back(structure.channelSlot(n)->outside().audioInput(0));
            pins.push_back(structure.channelSlot(n)->outside().midiInput(0));
        }
        std::vector<std::pair<TreePathNode*, TreePathNode*>> wires;
        // A pin without wires adds nothing and a pin with two adds two entries. The pairs hold
        // node pointers, so comparing the wiring of two engines relies on equal paths giving the
        // same node, whichever structure they start from.
        for (InputPin* pin : pins)
            for (Wire* wire : pin->wires())
                wires.emplace_back(makeTreePath(pin, &structure), makeTreePath(wire->source(), &structure));
        return wires;
    }

    // Two channels, "Bass" and the master "Lead"; Lead's first insert holds a chorus with values
    // of its own; preset 3 is named "Verse".
    void buildPerformance() {
        // Fills only the source engine. The order matters: the chorus must exist before the knob's
        // destinations can point at its parameters, and the knob gets its value last, when both
        // destinations are in place.
        MixerStructure& channels = channelsOf(source);
        channels.channelModule(0)->setName("Bass");
        // The index returned by the insertion is used from here on, so the code does not assume
        // where the new channel ended up.
        const std::size_t lead = insertMixerChannel(channels, 1, eChannelAudioIn | eChannelAudioOut);
        channels.channelModule(lead)->setName("Lead");
        MixerChannelStructure& strip = *channels.channelStructure(lead);
        insertModuleSlot(strip, 0, chorusTypeId);
        auto* chorus = dynamic_cast<Chorus1Module*>(firstInsert(strip)->module());
        ASSERT_NE(chorus, nullptr);
        chorus->setName("Lead Chorus");
        auto* rate = dynamic_cast<Parameter<float>*>(chorus->findParameter(fourCharacterId("lfoR")));
        ASSERT_NE(rate, nullptr);
        rate->setValue(storedRate, eThreadImmediate);
        // Makes sure that the parameter took 2.5 unchanged, since the loading test later compares
        // the value it reads with this same constant.
        ASSERT_FLOAT_EQ(rate->getValue(), storedRate);
        strip.setUseAsMaster(true, eThreadImmediate);
        presetName(source, 3).setValue("Verse", eThreadImmediate);
        // A page of the mixer whose knob 3 drives two of the chorus's parameters.
        auto* page = new ControllerPage(&mixerOf(source), 0);
        // The page goes into the mixer before its knob is set up; the reading test finds it again
        // as the only page of container 0.
        mixerOf(source).insertPage(page, -1);
        page->setName("Motion");
        ControllerAssignment& knob = *page->assignment(3);
        // Each destination is inserted at the current size, that is at the end, so "wdth" becomes
        // destination 0 and "itsy" destination 1. The reading test checks them by these indices.
        for (const char* code : {"wdth", "itsy"}) {
            // This local name hides the fixture's target engine inside the loop; the parameter
            // belongs to the source engine's chorus.
            auto* target = dynamic_cast<Parameter<float>*>(chorus->findParameter(fourCharacterId(code)));
            ASSERT_NE(target, nullptr);
            auto* destination = new ControllerAssignment::Destination(&knob, target);
            knob.insertDestination(destination, knob.destinations().size());
            // The second number, 0.5, is the one that range() is expected to give back after the
            // document has been read.
            destination->setRange(0.25f, 0.5f);
        }
        knob.setValue(0.8f, eThreadImmediate);
    }

    // The chorus's modulation rate, which no destination drives.
    static constexpr float storedRate = 2.5f;

    // Declared before the engines, so it is constructed first and destroyed last, and its scope
    // covers their whole lifetime.
    TESTING::OwnerThreadScope owner;
    Engine source;
    Engine target;
};

TEST_F(MixerDocumentFixture, APerformanceReadsIntoAnotherEngineInEitherByteOrder) {
    buildPerformance();
    // Four rounds: both byte orders, each plain and compressed. The target engine is kept between
    // them, so from the second round on a load must replace what the last one made: there must
    // still be 2 channels and 1 page, not 4 and 2.
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        for (const bool compressed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "order " << order << (compressed ? ", zlib" : ""));
            const Bytes bytes =
                TESTING::mixerDocument(mixerOf(source), 317, order, compressed, source.presetsManager());
            // A new subscriber each round, so an announcement from an earlier load cannot satisfy
            // the check. It is a local object and is unsubscribed right after the load, well
            // before it goes out of scope.
            TESTING::RecordingSubscriber subscriber;
            mixerOf(target).subscribe(&subscriber, 1);
            GP::MemoryStream stream;
            stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
            ASSERT_EQ(mixerOf(target).loadFromStream(stream), eLoadRead);
            mixerOf(target).unsubscribe(&subscriber);
            EXPECT_EQ(mixerOf(target).version1Mixer(), nullptr);
            const std::vector<int> messages = subscriber.messages();
            EXPECT_NE(std::find(messages.begin(), messages.end(), eMessageNameChanged), messages.end())
                << "a read document is announced";

            MixerStructure& channels = channelsOf(target);
            ASSERT_EQ(channels.channelCount(), 2u);
            EXPECT_EQ(nameOf(*channels.channelModule(0)), "Bass");
            EXPECT_EQ(nameOf(*channels.channelModule(1)), "Lead");
            EXPECT_FALSE(channels.channelStructure(0)->isMaster());
            EXPECT_TRUE(channels.channelStructure(1)->isMaster());
            SlotBase* insert = firstInsert(*channels.channelStructure(1));
            ASSERT_NE(insert, nullptr);
            auto* chorus = dynamic_cast<Chorus1Module*>(insert->module());
            ASSERT_NE(chorus, nullptr) << "the insert's slot document made the effect";
            EXPECT_EQ(nameOf(*chorus), "Lead Chorus");
            // Its values as the source's stood (the knob's destinations set two of them).
            Module& sourceChorus = *firstInsert(*channelsOf(source).channelStructure(1))->module();
            for (const char* code : {"wdth", "itsy", "lfoR"})
                EXPECT_FLOAT_EQ(floatValue(*chorus, code), floatValue(sourceChorus, code)) << code;
            EXPECT_FLOAT_EQ(floatValue(*chorus, "lfoR"), storedRate);
            EXPECT_EQ(presetName(target, 3).getValue(), "Verse");
            // The mixer's page drives the new chorus's parameters.
            ASSERT_EQ(mixerOf(target).container(0)->pages().size(), 1u);
            ControllerPage& page = *mixerOf(target).container(0)->pages().front();
            EXPECT_EQ(nameOf(page), "Motion");
            ControllerAssignment& knob = *page.assignment(3);
            ASSERT_EQ(knob.destinations().size(), 2u);
            // Compares pointers, so the destinations must have been bound to the parameters of the
            // chorus just made in the target engine; pointing at an equal parameter elsewhere
            // would not do.
            EXPECT_EQ(knob.destinations()[0]->target(), chorus->findParameter(fourCharacterId("wdth")));
            EXPECT_EQ(knob.destinations()[1]->target(), chorus->findParameter(fourCharacterId("itsy")));
            EXPECT_FLOAT_EQ(knob.destinations()[1]->range(), 0.5f);
            EXPECT_FLOAT_EQ(knob.getValue(), 0.8f);
            // The channels are wired as they were: every wire into a channel and into the mixer's
            // outputs comes from the same place, named from the mixer structure.
            EXPECT_EQ(wiring(channels), wiring(channelsOf(source)));
            // Two empty lists would also be equal, so this makes sure that the comparison above
            // had wires to compare.
            EXPECT_FALSE(wiring(channels).empty());

            // Read independently, the document holds the mixer's chunks, a 'chan' document per
            // channel and a 'slot' document per insert (Bass keeps the default graph's empty one).
            const std::vector<std::string> tags = tagsByPython(bytes);
            // The script and the storage walk the same bytes by separate code, so an error in the
            // storage's own chunk handling cannot hide by being made twice.
            EXPECT_EQ(tags, tagsByStorage(bytes));
            EXPECT_EQ(std::count(tags.begin(), tags.end(), "chan"), 2);
            EXPECT_EQ(std::count(tags.begin(), tags.end(), "slot"), 2);
            EXPECT_EQ(tags.front(), "vsnd");
            EXPECT_EQ(tags.back(), "VSND");

            // Written again, the graph gives the document it was read from.
            EXPECT_EQ(
                TESTING::mixerDocument(mixerOf(target), 317, order, compressed, target.presetsManager()),
                bytes);
        }
    }
}

TEST_F(MixerDocumentFixture, AChannelWithFurtherPinsReadsThemIntoItsSlotModuleAndStripWiredOnce) {
    struct Case {
        const char* what;
        std::size_t audioInputs, audioOutputs;
    };
    // Gives more outputs, then more inputs, then the counts of a channel left alone, so that a
    // mix-up of the two directions shows: "three outputs" must give 1 and 3, not 3 and 1.
    const Case cases[] = {{"three outputs", 1, 3}, {"two inputs", 2, 1}, {"as built", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own pair of engines, because a channel whose pins were resized for one
        // case would be a different starting point for the next.
        Engine from, into;
        for (Engine* e : {&from, &into}) {
            e->setUp();
            ASSERT_NE(e->createDefaultSlot(true, true).second, nullptr);
        }
        MixerChannelModule& stored = *channelsOf(from).channelModule(0);
        // The counts are changed on the channel module; synchronisePins comes after both changes
        // and before the document is written.
        stored.audioInputs().resize(c.audioInputs, &stored);
        stored.audioOutputs().resize(c.audioOutputs, &stored);
        stored.synchronisePins();
        const Bytes bytes =
            TESTING::mixerDocument(mixerOf(from), 317, GP::Stream::AsStored, false, from.presetsManager());
        GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
        ASSERT_EQ(mixerOf(into).loadFromStream(stream), eLoadRead);

        MixerStructure& channels = channelsOf(into);
        ASSERT_EQ(channels.channelCount(), 1u);
        ThroughputLayer& slot = *channels.channelSlot(0);
        MixerChannelModule& module = *channels.channelModule(0);
        MixerChannelStructure& strip = *channels.channelStructure(0);
        // Slot, module and strip lie inside one another, so all three must have the same number of
        // pins, or a signal would have no pin to pass through at one of the boundaries.
        for (ThroughputLayer* layer :
             {&slot, static_cast<ThroughputLayer*>(&module), static_cast<ThroughputLayer*>(&strip)}) {
            EXPECT_EQ(layer->audioInputs().count(), c.audioInputs);
            EXPECT_EQ(layer->audioOutputs().count(), c.audioOutputs);
        }
        // Each pin fed once across each boundary: inputs from outside, outputs from inside.
        for (std::size_t i = 0; i < c.audioInputs; ++i) {
            // Inputs run inwards. What enters the slot appears as an output on its inside and
            // feeds the module's outer input; what enters the module appears on its inside in the
            // same way and feeds the strip.
            EXPECT_EQ(TESTING::feeder(module.outside().audioInput(i)), slot.inside().audioOutput(i)) << i;
            EXPECT_EQ(TESTING::feeder(strip.outside().audioInput(i)), module.inside().audioOutput(i)) << i;
        }
        for (std::size_t i = 0; i < c.audioOutputs; ++i) {
            // Outputs run outwards: the strip's outer output feeds the module's inner input, and
            // the module's outer output feeds the slot's inner input. With three outputs this is
            // checked for i = 0, 1 and 2, each pin with its own partner.
            EXPECT_EQ(TESTING::feeder(slot.inside().audioInput(i)), module.outside().audioOutput(i)) << i;
            EXPECT_EQ(TESTING::feeder(module.inside().audioInput(i)), strip.outside().audioOutput(i)) << i;
        }
        EXPECT_EQ(wiring(channels), wiring(channelsOf(from)));
        EXPECT_EQ(
            TESTING::mixerDocument(mixerOf(into), 317, GP::Stream::AsStored, false, into.presetsManager()),
            bytes);
        // These engines are local, so the fixture's TearDown does not reach them and they have to
        // be shut down here.
        into.deinit();
        from.deinit();
    }
}

// Loads one document twice: first into a second mixer, which must take the channels but not the
// preset names, then into the engine's own mixer, which must take the names as well.
TEST_F(MixerDocumentFixture, PerformancePresetsOutsideTheEnginesOwnMixerArePassedOver) {
    buildPerformance();
    const Bytes bytes =
        TESTING::mixerDocument(mixerOf(source), 317, GP::Stream::AsStored, false, source.presetsManager());
    // A second mixer in a slot of the main structure.
    Module* made = target.factory()->create(MixerModule::factoryTypeId);
    ASSERT_NE(made, nullptr);
    // After this insertion mixerOf must still find the engine's own mixer in slot 0, because the
    // last load of the test goes there.
    target.mainModule()->structure()->insertSlot(99, nullptr, eSlotOrdinary, made);
    auto& inner = *dynamic_cast<MixerModule*>(made);
    GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    ASSERT_EQ(inner.loadFromStream(stream), eLoadRead);
    EXPECT_EQ(inner.mixerStructure()->channelCount(), 2u);
    // Neither preset was named in the target, so their names must still agree. Had the chunk been
    // applied, preset 3 would be "Verse".
    EXPECT_EQ(presetName(target, 3).getValue(), presetName(target, 4).getValue())
        << "the engine's presets stay as they were";
    // A mixer of its own keeps one pin of each kind.
    for (ThroughputLayer* layer :
         {static_cast<ThroughputLayer*>(&inner), static_cast<ThroughputLayer*>(inner.mixerStructure())}) {
        EXPECT_LE(layer->audioInputs().count(), 1u);
        EXPECT_LE(layer->audioOutputs().count(), 1u);
        EXPECT_LE(layer->midiInputs().count(), 1u);
        EXPECT_LE(layer->midiOutputs().count(), 1u);
    }
    // The engine's own mixer reads the presets.
    GP::MemoryStream again;
    // The first stream has already been read through, so the second load gets a new one over the
    // same bytes.
    again.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    ASSERT_EQ(mixerOf(target).loadFromStream(again), eLoadRead);
    EXPECT_EQ(presetName(target, 3).getValue(), "Verse");
}

// 'PfPs' version 6: the main module's part (its structure and the presets manager), then the
// mixer structure's MIDI member lists (each list's port entries); a forged port count is passed
// over with the rest of the chunk.
TEST_F(MixerDocumentFixture, PerformancePresetsOfVersionSixReadTheMainModulesPartAndThePortLists) {
    // The chunk is put together by hand, so both its version and its port count can be chosen
    // freely.
    buildPerformance();
    struct Case {
        const char* name;
        std::uint32_t inputPorts;
        bool presetsRead;
    };
    const Case cases[] = {{"two input ports", 2, true}, {"a forged port count", 0x01010101u, true}};
    // A channel fed by the mixer's last inner MIDI output: the member lists take that wire and give it
    // back to the pin of its group.
    MixerStructure& channels = channelsOf(target);
    // One wire must feed the new channel's MIDI input. Its source is remembered here as the pin
    // that the wire has to come from again after loading.
    const std::size_t fed = insertMixerChannel(channels, 1, eChannelMidiIn);
    InputPin* member = channels.channelSlot(fed)->outside().midiInput(0);
    ASSERT_NE(member, nullptr);
    ASSERT_EQ(member->wires().size(), 1u);
    OutputPin* feeding = member->wires().front()->source();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The name is cleared in each round, so "Verse" can only come from the document being
        // loaded and not from the round before.
        presetName(target, 3).setValue("", eThreadImmediate);
        TESTING::DocumentBuilder document(317);
        GP::Stream& head = document.chunk(fourCC("vsnd"));
        head.writeUInt32(1);
        TESTING::writeFramedInfo(document.chunk(infoChunkTag), "Six");
        // The order of the writes is the layout the reader expects: a tag word, version 6, two
        // zero words, the main module's tree, the presets, and the port lists last.
        GP::Stream& part = document.chunk(performancePresetsChunkTag);
        part.writeUInt32(fourCC("ppm "));
        part.writeUInt32(6);
        part.writeUInt32(0);
        part.writeUInt32(0);
        TESTING::writeLayerTree(part, *source.mainModule(),
                                TOOLS::eStreamStructure | TOOLS::eStreamVariables |
                                    TOOLS::eStreamConnections);
        source.presetsManager()->write(part, TOOLS::eStreamVariables);
        // The forged count claims 16843009 ports, yet the loop below writes no more than two
        // names, so the chunk ends long before the count is used up.
        part.writeUInt32(c.inputPorts);
        for (std::uint32_t i = 0; i < c.inputPorts && i < 2; ++i)
            part.writeWideString("Port " + std::to_string(i));
        // The count of the next list; it is 0, so no names follow.
        part.writeUInt32(0);
        document.mark(fourCC("VSND"));
        const Bytes bytes = document.finish();
        GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
        EXPECT_EQ(mixerOf(target).loadFromStream(stream), eLoadRead);
        // The presets stand before the port lists in the chunk, so they are expected to be read
        // even where the count after them is forged.
        EXPECT_EQ(presetName(target, 3).getValue(), c.presetsRead ? "Verse" : "");
        // The wire is checked only for the intact lists; for the forged count the test asks just
        // that loading succeeds and the presets arrive.
        if (c.inputPorts == 2) {
            ASSERT_EQ(member->wires().size(), 1u);
            EXPECT_EQ(member->wires().front()->source(), feeding);
        }
    }
}

TEST_F(MixerDocumentFixture, DocumentsOfTheFirstVersionAndRefusedDocuments) {
    buildPerformance();
    struct Case {
        const char* name;
        std::uint32_t version;
        const char* typeName;
        std::int32_t result;
        bool version1Mixer;
    };
    // The type is tested with version 317, which other tests here load successfully, so the type
    // name alone can be the reason for the refusal.
    const Case cases[] = {
        // A first-version mixer takes the document, which holds no 'gnrc' record it could read.
        {"306 goes to the first-version model", 306, soundDocumentTypeName, eLoadRead, true},
        {"307 is read into the graph", 307, soundDocumentTypeName, eLoadRead, false},
        {"325 is newer than supported", 325, soundDocumentTypeName, eLoadNewerDocument, false},
        {"another type", 317, "#OV#Other#Document#", eLoadWrongKind, false},
    };
    // One path serves all cases; opening it for writing empties it, so nothing of a longer earlier
    // document is left behind the new one.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("mixer-document-" + std::to_string(::getpid()) + ".vsnd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TESTING::DocumentBuilder document(c.version, GP::Stream::AsStored, false, c.typeName);
        document.chunk(fourCC("vsnd")).writeUInt32(1);
        TESTING::writeFramedInfo(document.chunk(infoChunkTag), "Named");
        document.mark(fourCC("VSND"));
        const Bytes bytes = document.finish();
        {
            // The inner block closes the file before loadFromFile opens it, so all the bytes have
            // been written by then.
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        // The same bytes go in as a stream and as a file, and both ways must give the same result
        // and the same state. The mixer is reused as well, so the first-version mixer made for 306
        // must be gone once 307 has been loaded.
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "file" : "stream");
            GP::MemoryStream stream;
            stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
            MixerModule& mixer = mixerOf(target);
            EXPECT_EQ(fromFile ? mixer.loadFromFile(file) : mixer.loadFromStream(stream), c.result);
            EXPECT_EQ(mixer.version1Mixer() != nullptr, c.version1Mixer);
            // The loading flag and the reader mode describe a load in progress, so they must be
            // back at rest after a refused document as well as after a read one.
            EXPECT_FALSE(mixer.loadingFromFile());
            EXPECT_EQ(mixer.readerMode(), PerformanceReader::eModeNone);
            if (c.version1Mixer) {
                EXPECT_EQ(mixer.version1Mixer()->soundInfo().name, "Named");
            }
        }
    }
    std::filesystem::remove(file);
    // The file was removed just above, so this is the case of a path that cannot be opened.
    EXPECT_EQ(mixerOf(target).loadFromFile(file), eLoadCannotOpen);
}

// Writes the mixer's state in a chosen version and reads it back from the same stream. Versions 0
// and 2 to 5 must be accepted with the flags given, and version 6 must be refused.
TEST_F(MixerDocumentFixture, MixerStateVersionsAndTheDroppedFloat) {
    struct Case {
        std::uint32_t version;
        std::uint32_t flags;
        bool read;
    };
    // The writer stores the float exactly where the reader takes it; the marker after it must
    // be the next word read.
    const Case cases[] = {{0, TOOLS::eStreamStructure, true}, {2, TOOLS::eStreamStructure, true},
                          {3, TOOLS::eStreamStructure, true}, {3, TOOLS::eStreamVariables, true},
                          {4, TOOLS::eStreamVariables, true}, {5, TOOLS::eStreamVariables, true},
                          {6, TOOLS::eStreamStructure, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "version " << c.version << " flags " << c.flags);
        GP::MemoryStream stream;
        stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 1024);
        TESTING::writeMixerState(stream, mixerOf(source), c.flags, c.version);
        stream.writeUInt32(0x4D41524Bu);
        // Writing left the position at the end; reading has to start at the beginning again.
        stream.memoryStorage.seek64(0, 0);
        EXPECT_EQ(mixerOf(target).read(stream, c.flags), c.read);
        // The position is checked only after a successful read. The marker comes out right only if
        // the reader used exactly the bytes that the writer stored for that version and those
        // flags.
        if (c.read) {
            EXPECT_EQ(stream.readUInt32(), 0x4D41524Bu);
        }
    }
    // Version 3 without the variables takes no float: a float written there is left to be read.
    GP::MemoryStream stream;
    stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 1024);
    TESTING::writeMixerState(stream, mixerOf(source), TOOLS::eStreamStructure, 3);
    // Here the float itself serves as the marker: a reader that took it as part of the state would
    // leave nothing to give 0.5.
    stream.writeFloat(0.5f);
    stream.memoryStorage.seek64(0, 0);
    ASSERT_TRUE(mixerOf(target).read(stream, TOOLS::eStreamStructure));
    EXPECT_FLOAT_EQ(stream.readFloat(), 0.5f);
}

TEST_F(MixerDocumentFixture, DamagedStructureCountsFailBeforeAnythingIsMade) {
    struct Case {
        const char* name;
        std::uint32_t tag;
        std::vector<std::uint32_t> counts;
    };
    // 'msts' carries three counts and 'mcst' two, and each case spoils one of them. As a signed
    // 32-bit number 0x80000000 is negative, and 0xFFFFFFFF becomes 0 when one is added, so the
    // pair covers sign errors as well as plain excess.
    const Case cases[] = {
        {"channels", fourCC("msts"), {0x80000000u, 0, 0}},
        {"leading places", fourCC("msts"), {1, 0x80000000u, 0}},
        {"trailing places", fourCC("msts"), {1, 0, 0xFFFFFFFFu}},
        {"aux sends", fourCC("mcst"), {0x80000000u, 0}},
        {"inserts", fourCC("mcst"), {0, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GP::MemoryStream stream;
        stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 1024);
        // Tag, version and layout part are filled in ahead of the counts, so that the reader gets
        // as far as the damaged number. The version is 2 for 'msts' and 1 for 'mcst'.
        stream.writeUInt32(c.tag);
        stream.writeUInt32(c.tag == fourCC("msts") ? 2 : 1);
        stream.writeUInt32(DESC::layoutChunkTag);
        stream.writeUInt32(1);
        for (int i = 0; i < 4; ++i)
            stream.writeUInt32(1);
        for (std::uint32_t count : c.counts)
            stream.writeUInt32(count);
        stream.writeUInt8(0);
        stream.memoryStorage.seek64(0, 0);
        MixerStructure& channels = channelsOf(target);
        // The number of children is taken before the read. Finding it unchanged afterwards shows
        // that the failed read neither added channels nor removed those already there.
        const std::size_t before = channels.childCount();
        if (c.tag == fourCC("msts")) {
            EXPECT_FALSE(channels.readStructure(stream));
            EXPECT_EQ(channels.childCount(), before);
        } else {
            MixerChannelStructure& strip = *channels.channelStructure(0);
            // The same check one level down: the aux sends and inserts belong to a channel's
            // strip, so here the strip's children are counted.
            const std::size_t slots = strip.childCount();
            EXPECT_FALSE(strip.readStructure(stream));
            EXPECT_EQ(strip.childCount(), slots);
        }
    }
}

// Past the chunk being read a count is not bounded by its bytes, and reads past the document's
// last chunk give zeros without failing: a forged count of connections or path steps there must
// end at the data's end instead of taking millions of empty entries.
TEST_F(MixerDocumentFixture, CountsPastTheLastChunkEndWithTheData) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> words;
    };
    // The forged number stands at two depths. In the first case it is the number of connections
    // itself; in the second there is 1 connection and the number is the length of its path.
    const Case cases[] = {
        {"connections of a pin", {DESC::connectionsChunkTag, 1, 0x01010101u, 0}},
        {"steps of a path", {DESC::connectionsChunkTag, 1, 1, 0x01010101u, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The document has this one chunk and nothing after it, so a reader that follows the
        // forged count soon runs past the last chunk.
        TESTING::DocumentBuilder document(317);
        GP::Stream& chunk = document.chunk(fourCC("mstn"));
        for (std::uint32_t word : c.words)
            chunk.writeUInt32(word);
        const Bytes bytes = document.finish();
        // Hides the fixture's engine of the same name; this test needs only the target engine.
        GP::MemoryStream source;
        source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
        GP::CompressedStream stream;
        ASSERT_TRUE(stream.create(source, soundDocumentTypeName, highestDocumentVersion));
        std::uint32_t version = 0;
        // The header and then the tag have to be taken in this order, so that the stream stands at
        // the chunk's first word when the connections are read.
        ASSERT_EQ(stream.compressedStorage.checkDocumentHeader(version), 1);
        ASSERT_EQ(stream.compressedStorage.getChunkTag(), fourCC("mstn"));
        MixerStructure& channels = channelsOf(target);
        // Must give false, and within reasonable time: followed to its end, the count would mean
        // 16843009 entries made of zeros.
        EXPECT_FALSE(channels.readLayerConnections(stream, channels.innerDestinationPins()));
    }
}

} // namespace
} // namespace OV::V2IMPORT
