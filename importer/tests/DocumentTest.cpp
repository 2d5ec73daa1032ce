// Reading the older host's documents: the builder's documents as an independent reader sees them,
// the document loop (results, nesting, closing tags, bounds), the effect, MIDI-module and
// single-sound readers, and damaged documents.
#include "DocumentBuilder.h"
#include "ImporterTestSupport.h"
#include "Vesk1RecordWriter.h"
#include "gp/FourCC_GP.h"
#include "gp/IStorage_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/ParameterValue_V2IMPORT.h"
#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/ExternalPlugInModule_V2IMPORT.h"
#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/ModuleSoundReaders_V2IMPORT.h"
#include "importer/model/PerformancePresetSlot_V2IMPORT.h"
#include "importer/model/PerformancePresetsManager_V2IMPORT.h"
#include "importer/model/SingleSoundReader_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "importer/model/ThroughputPin_V2IMPORT.h"
#include "testing/ShellWord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using AB::eThreadImmediate;
using GP::fourCC;
using Bytes = std::vector<std::uint8_t>;

// The flags decide which parts a write puts into the stream, so a read must be given the same set
// as the write; the presets manager tests and the main module test pass this one constant on the
// writing side and, where the read takes flags, on the reading side.
constexpr std::uint32_t allFlags =
    TOOLS::eStreamStructure | TOOLS::eStreamVariables | TOOLS::eStreamConnections;

// Takes the highest byte first, so the tag reads as it is spelled in the sources: 0x61626364 gives
// "abcd". It undoes the packing loop in tagDocument, which shifts the first character to the top.
std::string tagText(std::uint32_t tag) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char>((tag >> shift) & 0xFF);
    return text;
}

// Loads the bytes with the reader as the load operations do.
std::int32_t load(const Bytes& bytes, ISoundFileReader& reader) {
    // Neither the byte order nor the version is passed on: the loader has to find both in the
    // document header, which is why one call serves documents of both orders.
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return loadDocument(source, reader);
}

// Unlike load, no reader is named here. The module answers for the choice itself, so tests going
// through this function also check which documents a module of that kind accepts.
std::int32_t loadInto(const Bytes& bytes, SoundModule& module) {
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return module.loadFromStream(source);
}

// A reader that takes any opening tag and records what the loop hands it.
class RecordingReader : public ISoundFileReader {
public:
    // Takes one word off the opening chunk, as tagDocument writes it. With 'info' first there is
    // no header word: the payload must stay unread, because the loop hands that same chunk to
    // readChunk afterwards with its full length.
    bool beginDocument(std::uint32_t tag, GP::Stream& stream, std::uint32_t version) override {
        opening = tag;
        seenVersion = version;
        if (tag != infoChunkTag) stream.readUInt32();
        // The tag and the version are recorded before the answer is given, so a test can still see
        // what was offered to a reader that refuses.
        return accept;
    }
    void beginContent(std::uint32_t) override { ++contents; }
    // Three ways to answer, in this order: onChunk if set, then a fixed answer from the table,
    // else the payload is read whole. A chunk with a fixed answer is recorded but its word stays
    // in the stream, so the loop itself has to find the start of the next chunk.
    std::int32_t readChunk(std::uint32_t tag, GP::Stream& stream, std::uint32_t length) override {
        chunks.push_back(tagText(tag));
        lengths.push_back(length);
        if (onChunk) return onChunk(tag, stream, length);
        auto answer = answers.find(tagText(tag));
        if (answer != answers.end()) return answer->second;
        std::vector<std::uint8_t> payload(length);
        stream.read(payload.data(), length);
        return eChunkContinue;
    }
    // Kept as a list and not as one flag, so that "never called" (empty), "called with false" and
    // "called twice" compare as three different outcomes.
    void endDocument(bool succeeded) override { ended.push_back(succeeded); }

    bool accept = true;
    // When set, it takes over all chunks handed to readChunk; the answers table is then not looked
    // at.
    std::function<std::int32_t(std::uint32_t, GP::Stream&, std::uint32_t)> onChunk;
    // Keyed by the tag's text, so one entry answers for all chunks of that tag in the document.
    std::map<std::string, std::int32_t> answers;
    std::uint32_t opening = 0;
    std::uint32_t seenVersion = 0;
    int contents = 0;
    std::vector<std::string> chunks;
    std::vector<std::uint32_t> lengths;
    std::vector<bool> ended;
};

// Document of the given chunk tags: the first is the opening chunk (one header word), every
// other holds one word, its position.
Bytes tagDocument(const std::vector<const char*>& tags, std::uint32_t version = 320,
                  std::int32_t order = GP::Stream::AsStored, const char* type = soundDocumentTypeName) {
    // The type name goes into the document header as given, which lets the loop's cases write a
    // well-formed document of a type the loader does not take.
    TESTING::DocumentBuilder document(version, order, false, type);
    // The word in a chunk is its place in the list: {"vifx", "info", "aaaa"} hold 0, 1 and 2.
    std::uint32_t n = 0;
    for (const char* tag : tags) {
        // Packs the characters with the first one highest, the same value fourCC gives. The cast
        // to an unsigned byte keeps a character above 0x7F from being sign-extended, which would
        // set all the bits of the characters packed before it.
        std::uint32_t code = 0;
        for (int i = 0; i < 4; ++i)
            code = (code << 8) | static_cast<std::uint8_t>(tag[i]);
        document.chunk(code).writeUInt32(n++);
    }
    return document.finish();
}

// The parameter is the byte order and whether the payloads are compressed; the two values of each
// give four runs.
class DocumentOrder : public ::testing::TestWithParam<std::tuple<std::int32_t, bool>> {};

// Python's zlib and struct read the framing of the builder's documents on their own: the header's
// byte order, type and version, every chunk's tag, method, sizes and first payload word.
TEST_P(DocumentOrder, AnIndependentReaderSeesTheBuildersChunks) {
    const auto [order, compressed] = GetParam();
    TESTING::DocumentBuilder document(317, order, compressed);
    // Header version 1 and the object code make 8 bytes, hence the expected line "vifx ... 8 first
    // 1".
    TESTING::writeEffectHeader(document.chunk(fourCC("vifx")), fourCC("chr1"));
    TESTING::writeFramedInfo(document.chunk(infoChunkTag), "Checked");
    // Four different bytes, so a word that is swapped or read at the wrong offset shows up as
    // another number; a value such as 0 would look right in both orders.
    document.chunk(fourCC("abcd")).writeUInt32(0x01020304u);
    document.mark(fourCC("VIFX"));
    const Bytes bytes = document.finish();

    // The process id, the order and the compression are all part of the name, so that the four
    // runs, or two test processes at once, do not write over each other's file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("ov-importer-document-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(order) + (compressed ? "z" : "r") + ".bin");
    // The stream is a temporary: it is destroyed at the end of this statement, which flushes and
    // closes the file before the script opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Both paths pass through shellWord because the command line is interpreted by a shell; the
    // script's output is redirected to a second file next to the document.
    const std::string command =
        "python3 " + ::OV::TESTING::shellWord(OV_IMPORTER_TESTS_DIR "/document_chunks.py") + " " +
        ::OV::TESTING::shellWord(file.string()) + " > " + ::OV::TESTING::shellWord(file.string() + ".txt");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream listing(file.string() + ".txt");
    std::stringstream text;
    text << listing.rdbuf();
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + ".txt");

    const std::string method = compressed ? "zlib" : "none";
    // The 12 bytes are the three words of the "XML " frame: tag, version and byte length. The
    // listing gives the payload's length before compression, so the same number is expected for
    // "zlib" and "none".
    const std::uint32_t infoLength = 12 + static_cast<std::uint32_t>(TESTING::soundInfoXml("Checked").size());
    std::ostringstream expected;
    // AsStored is expected to show as "little": the builder stores in memory order, so the test
    // takes the machine it runs on to be little-endian.
    expected << "order " << (order == GP::Stream::AsStored ? "little" : "big") << "\n"
             << "type #OV#ToneCasing#Sound# version 317\n"
             << "vifx " << method << " 8 first 1\n"
             << "info " << method << " " << infoLength << " first " << fourCC("XML ") << "\n"
             << "abcd " << method << " 4 first " << 0x01020304u << "\n"
             << "VIFX " << method << " 4 first 0\n";
    EXPECT_EQ(text.str(), expected.str());
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentOrder,
                         ::testing::Combine(::testing::Values(GP::Stream::AsStored, GP::Stream::Reversed),
                                            ::testing::Bool()));

// One row of the loop's table: the document to build, what the reader answers to given chunks, and
// what must come of it. A row with no answers uses a reader that reads each payload whole.
struct LoopCase {
    const char* name;
    std::vector<const char*> tags;
    std::uint32_t version;
    const char* type;
    std::map<std::string, std::int32_t> answers;
    // Written as the plain number: in the table 0 is a document read, 2 one that is too new, 3 one
    // whose type or chunk sequence is not accepted, and 4 a read that failed on the way.
    std::int32_t result;
    // The chunks that reached readChunk, in order. The opening chunk and the closing chunk that
    // ends the read are not among them.
    std::vector<std::string> handed;
    // Whether endDocument ran, and with what.
    std::vector<bool> ended;
};

// The rows fix three things at once: the result, the chunks handed on and the answer to
// endDocument. "late" stands behind the closing chunk and must not be handed on. A missing closing
// chunk is no failure: the end of the data ends the document with success.
TEST(DocumentLoop, ResultsNestingAndClosingTags) {
    const char* sound = soundDocumentTypeName;
    // Nesting counts the opening chunk as level one. With seven more 'vifx' the depth is eight:
    // seven 'VIFX' are handed on while they take it back to one, and the eighth ends the read. An
    // eighth nested 'vifx' would be level nine: it fails the read before it is handed on.
    const std::vector<LoopCase> cases = {
        {"read to its closing chunk",
         {"vifx", "info", "aaaa", "VIFX", "late"},
         320,
         sound,
         {},
         0,
         {"info", "aaaa"},
         {true}},
        {"newer than supported, before any chunk", {"vifx", "info", "VIFX"}, 325, sound, {}, 2, {}, {}},
        {"another document type",
         {"vifx", "info", "VIFX"},
         320,
         "#OV#ToneCasing#Performance#",
         {},
         3,
         {},
         {}},
        {"no 'info' after the opening chunk", {"vifx", "aaaa", "VIFX"}, 320, sound, {}, 3, {}, {}},
        {"no closing tag: ends with the data",
         {"info", "aaaa", "bbbb"},
         300,
         sound,
         {},
         0,
         {"info", "aaaa", "bbbb"},
         {true}},
        {"closing chunk missing", {"vifx", "info", "aaaa"}, 320, sound, {}, 0, {"info", "aaaa"}, {true}},
        {"a nested same tag ends at the outer closing chunk",
         {"vifx", "info", "vifx", "aaaa", "VIFX", "bbbb", "VIFX", "late"},
         320,
         sound,
         {},
         0,
         {"info", "vifx", "aaaa", "VIFX", "bbbb"},
         {true}},
        {"eight levels are read",
         {"vifx", "info", "vifx", "vifx", "vifx", "vifx", "vifx", "vifx", "vifx", "VIFX", "VIFX", "VIFX",
          "VIFX", "VIFX", "VIFX", "VIFX", "VIFX"},
         320,
         sound,
         {},
         0,
         {"info", "vifx", "vifx", "vifx", "vifx", "vifx", "vifx", "vifx", "VIFX", "VIFX", "VIFX", "VIFX",
          "VIFX", "VIFX", "VIFX"},
         {true}},
        {"a ninth level fails",
         {"vifx", "info", "vifx", "vifx", "vifx", "vifx", "vifx", "vifx", "vifx", "vifx", "VIFX"},
         320,
         sound,
         {},
         4,
         {"info", "vifx", "vifx", "vifx", "vifx", "vifx", "vifx", "vifx"},
         {false}},
        {"a chunk answering done ends the read",
         {"vifx", "info", "gnrc", "aaaa", "VIFX"},
         320,
         sound,
         {{"gnrc", eChunkDone}},
         0,
         {"info", "gnrc"},
         {true}},
        {"a failing chunk fails the read",
         {"vifx", "info", "prst", "aaaa", "VIFX"},
         320,
         sound,
         {{"prst", eChunkError}},
         4,
         {"info", "prst"},
         {false}},
        {"an answer outside the four fails",
         {"vifx", "info", "prst", "VIFX"},
         320,
         sound,
         {{"prst", 7}},
         4,
         {"info", "prst"},
         {false}},
        {"skipped chunks are passed over whole",
         {"vifx", "info", "guis", "aaaa", "VIFX"},
         320,
         sound,
         {{"guis", eChunkSkip}},
         0,
         {"info", "guis", "aaaa"},
         {true}},
        {"a chunk taken without reading is passed over",
         {"vifx", "info", "ctpg", "aaaa", "VIFX"},
         320,
         sound,
         {{"ctpg", eChunkContinue}},
         0,
         {"info", "ctpg", "aaaa"},
         {true}},
    };
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        for (const LoopCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (order == GP::Stream::AsStored ? "" : ", other byte order"));
            // A new reader per row, because its recorded lists would otherwise carry over into the
            // next comparison.
            RecordingReader reader;
            reader.answers = c.answers;
            EXPECT_EQ(load(tagDocument(c.tags, c.version, order, c.type), reader), c.result);
            EXPECT_EQ(reader.chunks, c.handed);
            // An empty list means that endDocument must not have run at all, as for documents
            // refused before their content.
            EXPECT_EQ(reader.ended, c.ended);
            // Checked after every outcome: the reader must not keep a pointer to the document
            // context once the load has returned.
            EXPECT_EQ(reader.context(), nullptr);
            // A row with nothing handed on may have been refused before beginDocument, where the
            // version is recorded, so it is compared only for the other rows.
            if (!c.handed.empty()) {
                EXPECT_EQ(reader.seenVersion, c.version);
            }
        }
    }
}

// A reader that answers false from beginDocument gets neither beginContent nor endDocument.
// Whatever it changed before refusing it has to undo itself, as no later call gives it the chance.
TEST(DocumentLoop, ARefusedOpeningChunkFailsWithoutEndingTheDocument) {
    RecordingReader reader;
    reader.accept = false;
    EXPECT_EQ(load(tagDocument({"vifx", "info", "VIFX"}), reader), eLoadFailed);
    EXPECT_EQ(reader.opening, fourCC("vifx"));
    EXPECT_EQ(reader.contents, 0);
    EXPECT_TRUE(reader.ended.empty());
}

// No bytes, bytes without a document header and a missing file all give the same result. That
// differs from a proper document of another type, which opens and is then refused with 3 in the
// table above.
TEST(DocumentLoop, BytesThatAreNoDocumentCannotBeOpenedOrAreRefused) {
    RecordingReader reader;
    const Bytes empty;
    const Bytes noise(100, 0x5A);
    EXPECT_EQ(load(empty, reader), eLoadCannotOpen);
    EXPECT_EQ(load(noise, reader), eLoadCannotOpen);
    EXPECT_EQ(loadDocumentFile("/nonexistent/ov-importer/none.snd", reader), eLoadCannotOpen);
    EXPECT_TRUE(reader.chunks.empty());
}

// What a reader may still take: the rest of the chunk while it reads inside it; once it goes on
// into the next document chunk (as multi-chunk readers do) that chunk no longer bounds it.
TEST(DocumentLoop, TheBytesLeftFollowTheChunkBeingRead) {
    // The numbers traced: 'aaaa' holds one word, so 4 bytes are left on entry and 0 after reading
    // it. The second read takes the word of 'bbbb', and from there on the count is unknown.
    RecordingReader reader;
    std::vector<std::uint64_t> seen;
    reader.onChunk = [&](std::uint32_t tag, GP::Stream& stream, std::uint32_t length) {
        if (tag != fourCC("aaaa")) return static_cast<std::int32_t>(eChunkSkip);
        seen.push_back(bytesLeft(stream));
        // The second argument is the number of items and the third the bytes each one takes: one
        // item of 4 bytes fits in the 4 that are left, two would need 8.
        EXPECT_TRUE(countFits(stream, 1, length));
        EXPECT_FALSE(countFits(stream, 2, length));
        stream.readUInt32();
        seen.push_back(bytesLeft(stream));
        // Into the next chunk.
        stream.readUInt32();
        seen.push_back(bytesLeft(stream));
        return static_cast<std::int32_t>(eChunkContinue);
    };
    // The load still succeeds although 'bbbb' was used up while 'aaaa' was being handled: the loop
    // goes on from where the stream stands and finds the closing chunk.
    EXPECT_EQ(load(tagDocument({"vifx", "info", "aaaa", "bbbb", "VIFX"}), reader), eLoadRead);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{4, 0, unknownBytesLeft}));
}

// Tags that open no nested document, such as 'info' and 'prst', answer 0. The loop relies on this
// to tell a chunk that adds a level from a plain one.
TEST(DocumentLoop, ClosingTags) {
    const std::vector<std::pair<const char*, const char*>> table = {
        {"vsnd", "VSND"}, {"ssnd", "SSND"}, {"vmid", "VMID"}, {"vifx", "VIFX"}, {"slot", "SLOT"},
        {"chan", "CHAN"}, {"clbd", "CLBD"}, {"vsp ", "VSP "}, {"info", ""},     {"prst", ""}};
    for (const auto& [opening, closing] : table) {
        std::uint32_t code = 0;
        for (int i = 0; i < 4; ++i)
            code = (code << 8) | static_cast<std::uint8_t>(opening[i]);
        const std::uint32_t found = closingTagOf(code);
        // 0 is turned into an empty string by hand, since tagText(0) would give four null
        // characters, which do not compare equal to "".
        EXPECT_EQ(found == 0 ? std::string() : tagText(found), closing) << opening;
    }
}

// Effects made by the factory in slots of a set-up engine.
class EffectDocumentFixture : public ::testing::Test {
protected:
    // The XML layer and the path registry come first because the reads that follow need them:
    // sound information is read as XML, and link paths are read into the registry.
    void SetUp() override {
        TESTING::startXmlLayer();
        TESTING::createPathRegistryOnce();
        engine.setUp();
    }
    // Runs before the fixture's members are destroyed, so the engine is shut down while it and the
    // owner scope still exist.
    void TearDown() override { engine.deinit(); }

    // Puts the new module into a slot of its own behind the slots already there; position 99 is
    // simply past the end. The tests do not delete the module. If the type id makes a module of
    // another class than M, the cast gives null.
    template <class M = Module> M* make(std::int32_t typeId) {
        Module* module = engine.factory()->create(typeId);
        EXPECT_NE(module, nullptr) << typeId;
        engine.mainModule()->structure()->insertSlot(99, nullptr, eSlotOrdinary, module);
        return dynamic_cast<M*>(module);
    }
    static Parameter<float>& floatParameter(Module& module, const char* code) {
        auto* parameter = dynamic_cast<Parameter<float>*>(module.findParameter(fourCharacterId(code)));
        EXPECT_NE(parameter, nullptr) << code;
        return *parameter;
    }
    // A chorus holding values of its own.
    Chorus1Module* storedChorus() {
        // The stored values 0.25, 0.625 and 0.75 are sums of powers of two and so exact as floats.
        // That is why the tests can compare them with EXPECT_EQ after a trip through a document.
        // They also differ from one another, so values read into the wrong parameter are noticed.
        auto* chorus = make<Chorus1Module>(18);
        chorus->setName("Stored Chorus");
        floatParameter(*chorus, "wdth").setValue(0.25f, eThreadImmediate);
        floatParameter(*chorus, "itsy").setValue(0.625f, eThreadImmediate);
        dynamic_cast<Parameter<float>*>(chorus->findParameter(SoundModule::morphXId))
            ->setValue(0.75f, eThreadImmediate);
        return chorus;
    }

    // Declared before the engine on purpose of order: members are built top down and destroyed
    // bottom up, so the scope is in place before the engine exists and outlasts it.
    TESTING::OwnerThreadScope owner;
    Engine engine;
};

TEST_F(EffectDocumentFixture, AnEffectDocumentReadsBackInEitherByteOrder) {
    Chorus1Module* stored = storedChorus();
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        for (const bool compressed : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "order " << order << (compressed ? ", zlib" : ""));
            // A new chorus for each pass; one used again would already hold the expected values
            // from the pass before.
            auto* read = make<Chorus1Module>(18);
            TESTING::RecordingSubscriber subscriber;
            read->subscribe(&subscriber, 1);
            EXPECT_EQ(loadInto(TESTING::effectDocument(*stored, 317, order, compressed), *read), eLoadRead);
            EXPECT_EQ(floatParameter(*read, "wdth").getValue(), 0.25f);
            EXPECT_EQ(floatParameter(*read, "itsy").getValue(), 0.625f);
            EXPECT_EQ(dynamic_cast<Parameter<float>*>(read->findParameter(SoundModule::morphXId))->getValue(),
                      0.75f);
            // The information's name, then the publisher's name of the module's state.
            EXPECT_EQ(read->soundInfo().name, "Stored Chorus");
            // The pin counts are part of the state too, through its 'lays' part, so they show that
            // the structure was read and not only the values.
            EXPECT_EQ(read->audioInputs().count(), 1u);
            EXPECT_EQ(read->midiInputs().count(), 0u);
            // The read document is announced once it ends.
            const std::vector<int> messages = subscriber.messages();
            // Asks only that the message came at some point, not how often or in what order with
            // others.
            EXPECT_NE(std::find(messages.begin(), messages.end(), eMessageNameChanged), messages.end());
            // The subscriber lives only for this pass of the loop, while the module stays in the
            // engine; it has to be taken off before it goes out of scope.
            read->unsubscribe(&subscriber);
        }
    }
}

// A page whose assignment 3 drives two of the chorus's parameters, through a whole document.
TEST_F(EffectDocumentFixture, APageWithTwoDestinationsReadsBackOntoTheNewModulesParameters) {
    using Destination = ControllerAssignment::Destination;
    Chorus1Module* stored = storedChorus();
    // Container 0, because writePages stores the pages of that container and no others.
    auto* page = new ControllerPage(stored, 0);
    stored->insertPage(page, -1);
    page->setName("Motion");
    ControllerAssignment& knob = *page->assignment(3);
    for (const char* code : {"wdth", "itsy"}) {
        auto* destination = new Destination(&knob, &floatParameter(*stored, code));
        // Inserting at the current size appends, so "wdth" becomes destination 0 and "itsy"
        // destination 1. The checks after the read count on this order.
        knob.insertDestination(destination, knob.destinations().size());
        destination->setRange(0.25f, 0.5f);
    }
    // Only the second destination gets a variation, in slot 4. After the read the assignment's
    // variation manager must report flag 4 as set and flag 3 as clear.
    knob.destinations()[1]->variation().store(4, 0.75f);
    knob.setValue(0.8f, eThreadImmediate);
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        SCOPED_TRACE(order);
        const Bytes bytes = TESTING::effectDocumentWithPages(*stored, order);
        auto* read = make<Chorus1Module>(18);
        ASSERT_EQ(loadInto(bytes, *read), eLoadRead);
        ASSERT_EQ(read->container(0)->pages().size(), 1u);
        ControllerPage& readPage = *read->container(0)->pages().front();
        std::string name;
        readPage.getName(name);
        EXPECT_EQ(name, "Motion");
        ControllerAssignment& readKnob = *readPage.assignment(3);
        ASSERT_EQ(readKnob.destinations().size(), 2u);
        // Compared by address: the targets must be the parameters of the module that was read.
        // Targets still belonging to the stored chorus would hold equal values but fail here.
        EXPECT_EQ(readKnob.destinations()[0]->target(), &floatParameter(*read, "wdth"));
        EXPECT_EQ(readKnob.destinations()[1]->target(), &floatParameter(*read, "itsy"));
        // Both destinations were given the same range, so the first stored one can serve as the
        // expectation for both.
        for (const Destination* destination : readKnob.destinations()) {
            EXPECT_FLOAT_EQ(destination->minimum(), knob.destinations()[0]->minimum());
            EXPECT_FLOAT_EQ(destination->range(), knob.destinations()[0]->range());
        }
        // 0.8 has no exact float form, hence the comparison that allows for rounding.
        EXPECT_FLOAT_EQ(readKnob.getValue(), 0.8f);
        EXPECT_TRUE(readKnob.destinations()[1]->variation().used(4));
        EXPECT_FLOAT_EQ(readKnob.destinations()[1]->variation().value(4), 0.75f);
        EXPECT_TRUE(readKnob.variationManager().flag(4));
        EXPECT_FALSE(readKnob.variationManager().flag(3));
        EXPECT_EQ(readPage.assignment(2)->destinations().size(), 0u);
        // The page's own chunk written again equals what the document held.
        GP::MemoryStream first;
        GP::MemoryStream again;
        ASSERT_TRUE(first.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 1024));
        ASSERT_TRUE(again.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 1024));
        page->write(first, TOOLS::eStreamVariables);
        readPage.write(again, TOOLS::eStreamVariables);
        // The sizes must agree before the bytes are compared, or memcmp could run past the end of
        // the shorter stream. Both pages are written in memory order here, so the result does not
        // depend on the order of the document that was read.
        ASSERT_EQ(first.memoryStorage.getPosition(), again.memoryStorage.getPosition());
        EXPECT_EQ(std::memcmp(first.memoryStorage.data(), again.memoryStorage.data(),
                              first.memoryStorage.getPosition()),
                  0);
    }
}

// A destination whose target the reading module lacks is read and dropped; the rest of the page
// reads on.
TEST_F(EffectDocumentFixture, ADestinationWithoutTargetIsReadAndDropped) {
    using Destination = ControllerAssignment::Destination;
    Chorus1Module* stored = storedChorus();
    auto* page = new ControllerPage(stored, 0);
    stored->insertPage(page, -1);
    ControllerAssignment& knob = *page->assignment(5);
    for (const char* code : {"wdth", "itsy"})
        knob.insertDestination(new Destination(&knob, &floatParameter(*stored, code)),
                               knob.destinations().size());
    Bytes bytes = TESTING::effectDocumentWithPages(*stored, GP::Stream::AsStored);
    // The path of the first target (depth 1, kind 4, its id) names an id no chorus has.
    const std::uint32_t path[] = {1, 4, fourCharacterId("wdth")};
    // The search pattern is the path's 12 bytes as they lie in memory. It can be found because the
    // document is written in memory order and uncompressed; in the other order, or with zlib,
    // these bytes would not appear.
    Bytes pattern(reinterpret_cast<const std::uint8_t*>(path),
                  reinterpret_cast<const std::uint8_t*>(path) + 12);
    auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    ASSERT_NE(at, bytes.end());
    const std::uint32_t missing = fourCharacterId("zzzz");
    // Eight bytes on, past the depth and the kind, lies the id. One word replaces another, so no
    // length in the chunk headers changes and the document stays well formed.
    std::memcpy(&*(at + 8), &missing, 4);
    auto* read = make<Chorus1Module>(18);
    ASSERT_EQ(loadInto(bytes, *read), eLoadRead);
    ControllerAssignment& readKnob = *read->container(0)->pages().front()->assignment(5);
    // The one destination left is the second one. It can only have been read correctly if the
    // reader consumed the first one's data in full before dropping it.
    ASSERT_EQ(readKnob.destinations().size(), 1u);
    EXPECT_EQ(readKnob.destinations()[0]->target(), &floatParameter(*read, "itsy"));
}

TEST_F(EffectDocumentFixture, AssignmentsWithoutStoredVariations) {
    // An assignment stored without variations fails only where the assignment holds some.
    auto* chorus = make<Chorus1Module>(18);
    auto* page = new ControllerPage(chorus, 0);
    chorus->insertPage(page, -1);
    ControllerAssignment& knob = *page->assignment(0);
    for (const bool holding : {false, true}) {
        SCOPED_TRACE(holding);
        // The slots are cleared in both passes, so the first pass really runs with none and the
        // second with exactly one.
        knob.variation().clearSlots();
        if (holding) knob.variation().store(1, 0.5f);
        GP::MemoryStream stream;
        ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 1024));
        knob.write(stream, TOOLS::eStreamVariables);
        // Version 5 ends with the variations byte and its 'vari' block, then the presets byte and
        // its 'aspp' block: the same chunk with both bytes 0 and no blocks.
        const std::uint64_t size = stream.memoryStorage.getPosition();
        // The tail in numbers: presets byte 1, then 8, 1 and 8 + 128 * 5 = 648 bytes, together
        // 658.
        const std::uint64_t presetsTail = 1 + 8 + 1 + (8 + 128 * 5);
        // Counted from the end: 658 for the presets tail, 8 + 8 * 5 = 48 for the 'vari' block and
        // 1 for the byte itself, so the variations byte lies 707 bytes before the end.
        const std::uint64_t variationsAt = size - presetsTail - (8 + 8 * 5) - 1;
        const std::uint8_t* data = stream.memoryStorage.data();
        // These two checks guard the hand-counted offsets: if the layout of the chunk changes, the
        // test most likely stops here instead of cutting the chunk at a wrong place.
        ASSERT_EQ(data[variationsAt], 1);
        ASSERT_EQ(data[size - presetsTail], 1);
        Bytes bytes(data, data + variationsAt);
        bytes.push_back(0);
        bytes.push_back(0);
        GP::MemoryStream in;
        in.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
        // Read back into the same assignment, so whether it holds a variation at this moment
        // decides the result: true in the first pass, false in the second.
        EXPECT_EQ(knob.read(in, TOOLS::eStreamVariables), !holding);
    }
}

TEST_F(EffectDocumentFixture, TheFileLoadReadsTheSameDocument) {
    Chorus1Module* stored = storedChorus();
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("ov-importer-effect-" + std::to_string(::getpid()) + ".snd");
    // Reversed and compressed together, so the file path is tried with the document form that asks
    // the most of the reader.
    const Bytes bytes = TESTING::effectDocument(*stored, 317, GP::Stream::Reversed, true);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto* read = make<Chorus1Module>(18);
    EXPECT_EQ(read->loadFromFile(file), eLoadRead);
    std::filesystem::remove(file);
    EXPECT_EQ(floatParameter(*read, "itsy").getValue(), 0.625f);
    // The file is gone by now: the same call on the same module must report that it cannot open
    // the document, not that reading it failed.
    EXPECT_EQ(read->loadFromFile(file), eLoadCannotOpen);
}

// The two ends of the accepted versions are 306 and 324. Below them the document is opened and
// fails; above them it is reported as newer. Only the version in the header varies here, the
// payload is the same each time.
TEST_F(EffectDocumentFixture, EffectDocumentsByVersionAndObjectCode) {
    Chorus1Module* stored = storedChorus();
    struct Case {
        std::uint32_t version;
        std::int32_t readerType;
        std::int32_t result;
    };
    // 18 is the chorus written; 19 another effect.
    const Case cases[] = {{305, 18, eLoadFailed},
                          {306, 18, eLoadRead},
                          {324, 18, eLoadRead},
                          {325, 18, eLoadNewerDocument},
                          {317, 19, eLoadFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "version " << c.version << ", type " << c.readerType);
        // Taken as the common class of the effects, because the cases make two different types.
        auto* read = make<InternalFXModule>(c.readerType);
        EXPECT_EQ(loadInto(TESTING::effectDocument(*stored, c.version, GP::Stream::AsStored), *read),
                  c.result);
    }
}

// The code to compare with is given to the reader and not asked of the module, so a chorus can
// stand in for a MIDI module here. The document has no state chunk; opening, information and
// closing chunk are enough for a successful read.
TEST_F(EffectDocumentFixture, AMidiModuleDocumentOfAnotherObjectCodeIsRefused) {
    auto* module = make<Chorus1Module>(18);
    for (const auto& [code, result] : std::vector<std::pair<std::uint32_t, std::int32_t>>{
             {fourCC("mply"), eLoadRead}, {fourCC("marp"), eLoadFailed}}) {
        MidiSoundReader reader(*module, fourCC("mply"));
        TESTING::DocumentBuilder document(317);
        TESTING::writeEffectHeader(document.chunk(fourCC("vmid")), code, 2);
        TESTING::writeFramedInfo(document.chunk(infoChunkTag), "Midi");
        document.mark(fourCC("VMID"));
        EXPECT_EQ(load(document.finish(), reader), result) << tagText(code);
        // Holds in the refused case as well: the reader keeps the code and the header version it
        // found before it compares them.
        EXPECT_EQ(reader.headerObjectCode(), code);
        EXPECT_EQ(reader.headerVersion(), 2u);
    }
}

TEST_F(EffectDocumentFixture, DamagedStateFailsTheLoadWithoutLargeAllocations) {
    Chorus1Module* stored = storedChorus();
    // The state chunk of a document, written by the given writer in place of the module's.
    auto damaged = [&](const std::function<void(GP::Stream&)>& state) {
        // The chunks around the state are all well formed, so a failed load can be put down to the
        // state chunk alone.
        TESTING::DocumentBuilder document(317);
        TESTING::writeEffectHeader(document.chunk(fourCC("vifx")), stored->objectCode());
        TESTING::writeFramedInfo(document.chunk(infoChunkTag), "Damaged");
        state(document.chunk(fourCC("prst")));
        document.mark(fourCC("VIFX"));
        return document.finish();
    };
    // The same four words with which writeModuleState begins: 'plmd' version 2 and the layer chunk
    // version 1. The damage then starts where the 'Defp' would follow.
    auto layerHeader = [](GP::Stream& s) {
        s.writeUInt32(fourCC("plmd"));
        s.writeUInt32(2);
        s.writeUInt32(layerChunkTag);
        s.writeUInt32(1);
    };
    struct Case {
        const char* name;
        std::function<void(GP::Stream&)> state;
    };
    const std::vector<Case> cases = {
        {"a 'varo' with 2^31 entries",
         [&](GP::Stream& s) {
             layerHeader(s);
             // Writes the three nested headers, 'Defp' with version 2 and the two others with
             // version 1, to get the reader as far as the entry count.
             for (const char* tag : {"Defp", "paro", "varo"}) {
                 s.writeUInt32(fourCC(tag[0] == 'D' ? "Defp" : tag[0] == 'p' ? "paro" : "varo"));
                 s.writeUInt32(tag[0] == 'D' ? 2 : 1);
             }
             // The count announces 2147483648 entries while just one word follows. The reader must
             // measure the count against the bytes that are left before it reserves room for it.
             s.writeUInt32(0x80000000u);
             s.writeUInt32(fourCC("wdth"));
         }},
        {"a 'lays' claiming 2^32 pins",
         [&](GP::Stream& s) {
             layerHeader(s);
             // The 'Defp' is written whole, so that the reader gets past it and meets the damage
             // in the 'lays' behind it.
             stored->DefaultPublisher::write(s, TOOLS::eStreamVariables);
             // Four pin counts of 0xFFFFFFFF each. Added up in 32 bits they would wrap to
             // 0xFFFFFFFC, so a limit has to hold for each count or be worked out in a wider type.
             s.writeUInt32(layoutChunkTag);
             s.writeUInt32(1);
             for (int i = 0; i < 4; ++i)
                 s.writeUInt32(0xFFFFFFFFu);
         }},
        {"a 'plmd' of version 3",
         [&](GP::Stream& s) {
             // One above the version writeModuleState stores. The reader has to refuse it from the
             // header alone, as nothing comes after it.
             s.writeUInt32(fourCC("plmd"));
             s.writeUInt32(3);
         }},
        {"a state cut short", [&](GP::Stream& s) { layerHeader(s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* read = make<Chorus1Module>(18);
        EXPECT_EQ(loadInto(damaged(c.state), *read), eLoadFailed);
        // After the failed load the module still has its one audio input: the refused pin counts
        // must not have been applied.
        EXPECT_EQ(read->audioInputs().count(), 1u);
    }
}

// No page follows the count in any of the cases, so the chunk is complete only for 0. The module
// is used again for all three, which is harmless here because the document that reads brings no
// pages.
TEST_F(EffectDocumentFixture, PagesAboveTheCapFailTheLoad) {
    auto* read = make<Chorus1Module>(18);
    for (const auto& [count, result] : std::vector<std::pair<std::uint32_t, std::int32_t>>{
             {0, eLoadRead}, {65, eLoadFailed}, {0x7FFFFFFF, eLoadFailed}}) {
        TESTING::DocumentBuilder document(317);
        TESTING::writeEffectHeader(document.chunk(fourCC("vifx")), read->objectCode());
        TESTING::writeFramedInfo(document.chunk(infoChunkTag), "Pages");
        GP::Stream& pages = document.chunk(fourCC("ctpg"));
        pages.writeUInt32(fourCC("cpou"));
        pages.writeInt32(1);
        pages.writeUInt32(count);
        document.mark(fourCC("VIFX"));
        EXPECT_EQ(loadInto(document.finish(), *read), result) << count;
    }
}

// Every prefix of a document and every single-byte change of it answers a result.
TEST_F(EffectDocumentFixture, EveryPrefixAndFlippedByteAnswersAResult) {
    // One module takes all these loads, so each starts from whatever the damaged one before it
    // left behind. The module has to stay usable after a failure, not just report it.
    Chorus1Module* stored = storedChorus();
    auto* read = make<Chorus1Module>(18);
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        const Bytes bytes = TESTING::effectDocument(*stored, 317, order);
        // Begins with no bytes at all and ends one byte short of the whole document.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            const std::int32_t result = loadInto(Bytes(bytes.begin(), bytes.begin() + size), *read);
            EXPECT_TRUE(result >= 0 && result <= 4) << size;
        }
        // Steps of 3 over 4-byte words reach each place within a word in turn: offsets 0, 3, 6 and
        // 9 are the places 0, 3, 2 and 1.
        for (std::size_t at = 0; at < bytes.size(); at += 3) {
            Bytes flipped = bytes;
            // XOR with a value other than zero always changes the byte. It is applied to a copy,
            // so the changes do not add up from one pass to the next.
            flipped[at] ^= 0xA5;
            const std::int32_t result = loadInto(flipped, *read);
            EXPECT_TRUE(result >= 0 && result <= 4) << at;
        }
    }
}

// A slot document read from its own compressed document, as a channel's document hands it on.
bool readSlotDocument(const Bytes& bytes, SlotBase& slot) {
    // Does by hand what the document loop does before its first chunk: open, check the header,
    // take over the byte order and fill the context. The stream is declared after its source and
    // is therefore destroyed before it.
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    GP::CompressedStream document;
    if (!document.create(source, soundDocumentTypeName, highestDocumentVersion)) return false;
    std::uint32_t version = 0;
    if (document.compressedStorage.checkDocumentHeader(version) != 1) return false;
    // The byte order is known only once the header has been checked, and it must be set before the
    // first payload value is read; without this the values of a reversed document would come out
    // swapped.
    document.setByteOrder(document.compressedStorage.getByteOrder());
    // The context points to the local stream and its storage, so it is valid just for the call
    // below.
    SoundFile context;
    context.version = version;
    context.storage = &document.compressedStorage;
    context.stream = &document;
    return slot.readFromDocument(context);
}

class SlotDocumentFixture : public EffectDocumentFixture {
protected:
    // The parent of a module made by the fixture is the slot it was inserted into.
    SlotBase& slotOf(Module* module) { return *dynamic_cast<SlotBase*>(module->parent()); }
    SlotBase& emptySlot() {
        Structure& structure = *engine.mainModule()->structure();
        // insertSlot answers the index the slot really got, which is used to find it again, since
        // 99 is no valid index.
        return *structure.slotAt(structure.insertSlot(99, nullptr, eSlotOrdinary, nullptr));
    }
    static bool bypassOf(SlotBase& slot) {
        return dynamic_cast<Parameter<bool>*>(slot.findParameter(fourCC("byps")))->getValue();
    }
};

TEST_F(SlotDocumentFixture, ASlotDocumentFillsTheSlotAndItsModuleInEitherByteOrder) {
    Chorus1Module* stored = storedChorus();
    // The bypass is set on the slot and not on the module, so reading it back shows that the
    // slot's own variables in 'slpr' were read as well as the module's document.
    SlotBase& storedSlot = slotOf(stored);
    dynamic_cast<Parameter<bool>*>(storedSlot.findParameter(fourCC("byps")))
        ->setValue(true, eThreadImmediate);
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        SCOPED_TRACE(order);
        // Into a slot holding a chorus, and into an empty slot, which the stored type fills.
        for (const bool holding : {true, false}) {
            // In the empty case no module exists until the slot's 'slos' has been read: the type
            // stored there, 18, makes the chorus that the effect document is then read into.
            SlotBase& slot = holding ? slotOf(make<Chorus1Module>(18)) : emptySlot();
            ASSERT_TRUE(readSlotDocument(TESTING::slotDocument(storedSlot, order, true), slot));
            auto* chorus = dynamic_cast<Chorus1Module*>(slot.module());
            ASSERT_NE(chorus, nullptr);
            EXPECT_EQ(floatParameter(*chorus, "wdth").getValue(), 0.25f);
            EXPECT_EQ(floatParameter(*chorus, "itsy").getValue(), 0.625f);
            EXPECT_EQ(chorus->soundInfo().name, "Stored Chorus");
            EXPECT_TRUE(bypassOf(slot));
            // The two bytes addSlotDocument writes at the end of 'slpr' are 1 and 7. They differ,
            // so an exchange of the two would be noticed.
            EXPECT_EQ(slot.firstStoredFlag(), 1);
            EXPECT_EQ(slot.secondStoredFlag(), 7);
        }
    }
}

TEST_F(SlotDocumentFixture, BrokenSlotDocumentsFail) {
    Chorus1Module* stored = storedChorus();
    SlotBase& storedSlot = slotOf(stored);
    SlotBase& empty = emptySlot();
    // A module byte on a slot stored empty: no module can read what follows.
    EXPECT_FALSE(readSlotDocument(TESTING::slotDocument(empty, GP::Stream::AsStored, true), emptySlot()));
    // The module's own document refused (another effect's object code).
    SlotBase& target = slotOf(make<Chorus1Module>(18));
    EXPECT_FALSE(readSlotDocument(
        TESTING::slotDocument(storedSlot, GP::Stream::AsStored, true, fourCC("xxxx")), target));
    // Without the module's document the rest reads: the slot keeps its module.
    EXPECT_TRUE(readSlotDocument(TESTING::slotDocument(storedSlot, GP::Stream::AsStored, false), target));
    EXPECT_NE(target.module(), nullptr);
    // Cut before its closing chunk.
    Bytes cut = TESTING::slotDocument(storedSlot, GP::Stream::AsStored, true);
    // The closing chunk is a header of six words and a payload of two, 24 + 8 = 32 bytes, so the
    // cut takes off exactly that chunk and leaves the rest whole.
    cut.resize(cut.size() - 32);
    EXPECT_FALSE(readSlotDocument(cut, slotOf(make<Chorus1Module>(18))));
}

TEST_F(SlotDocumentFixture, SlotStructureChunks) {
    auto* chorus = make<Chorus1Module>(18);
    SlotBase& slot = slotOf(chorus);
    TESTING::createPathRegistryOnce();
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
    // The layout checked below is 'slos' version 2, the 'lays' header with four pin counts, the
    // module's type, one more word and the byte that says whether a link path follows: ten words
    // and a byte, 41 bytes.
    slot.writeStructure(stream);
    const std::uint64_t written = stream.memoryStorage.getPosition();
    stream.memoryStorage.seek64(0, 0);
    EXPECT_EQ(stream.readUInt32(), slotStructureChunkTag);
    EXPECT_EQ(stream.readUInt32(), 2u);
    EXPECT_EQ(stream.readUInt32(), layoutChunkTag);
    EXPECT_EQ(stream.readUInt32(), 1u);
    for (int i = 0; i < 4; ++i)
        stream.readUInt32();
    EXPECT_EQ(stream.readUInt32(), 18u);
    EXPECT_EQ(stream.readUInt32(), 0u);
    // 0 means that no link path follows; the case with a path further down writes 1 here and the
    // path after it.
    EXPECT_EQ(stream.readUInt8(), 0);
    // The reads must end exactly where the writer stopped, which shows that the block has no
    // further fields.
    EXPECT_EQ(stream.memoryStorage.getPosition(), written);

    // Version 0 reads nothing more; version 1 stops after the module type; a link path from a slot
    // fewer than four levels deep is passed over; a type the factory lacks fails.
    struct Case {
        const char* name;
        std::vector<std::uint32_t> words;
        bool withPath;
        bool result;
        std::size_t left;
    };
    const std::vector<Case> cases = {
        {"version 0", {slotStructureChunkTag, 0, 99}, false, true, 4},
        {"version 1", {slotStructureChunkTag, 1, layoutChunkTag, 1, 1, 1, 1, 1, 18, 99}, false, true, 4},
        {"version 2 with a path",
         {slotStructureChunkTag, 2, layoutChunkTag, 1, 1, 1, 1, 1, 18, 0},
         true,
         true,
         0},
        {"unknown type", {slotStructureChunkTag, 1, layoutChunkTag, 1, 1, 1, 1, 1, 9999}, false, false, 0},
    };
    // The trailing 99 in the first two cases is there to stay unread: left is the number of bytes
    // behind the reader's position, so 4 is that one word. In the case with a path all 13 bytes of
    // flag and path must be consumed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GP::MemoryStream in;
        ASSERT_TRUE(in.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
        for (const std::uint32_t word : c.words)
            in.writeUInt32(word);
        // The flag byte, then a path of depth 1 with one step, a kind and an id, both 0.
        if (c.withPath) {
            in.writeUInt8(1);
            in.writeUInt32(1);
            in.writeInt32(0);
            in.writeUInt32(0);
        }
        const std::uint64_t end = in.memoryStorage.getPosition();
        in.memoryStorage.seek64(0, 0);
        EXPECT_EQ(slot.readStructure(in), c.result);
        // After a failure the position in the stream has no meaning to the caller, so it is
        // compared only for the blocks that read.
        if (c.result) {
            EXPECT_EQ(end - in.memoryStorage.getPosition(), c.left);
        }
        // Holds in the failing case too: an unknown module type must not cost the slot the module
        // it has, and a link path that is passed over must leave the slot its own master.
        EXPECT_EQ(slot.module(), chorus);
        EXPECT_EQ(slot.linkMaster(), &slot);
    }
}

// The presets manager written into a document chunk and read back from the document.
class PresetsManagerChunkFixture : public EffectDocumentFixture {
protected:
    PerformancePresetsManager& manager() { return *engine.presetsManager(); }
    Bytes written(std::int32_t order) {
        // This document has no opening chunk, just the one with the manager's block. It is meant
        // for readBack below, which goes to the chunk directly and not through the document loop.
        TESTING::DocumentBuilder document(317, order);
        manager().write(document.chunk(fourCC("PfPs")), allFlags);
        return document.finish();
    }
    // Reads into the same manager that wrote the bytes. A test therefore has to change the manager
    // in between, or it would only see the values that were there anyway.
    bool readBack(const Bytes& bytes) {
        GP::MemoryStream source;
        source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
        GP::CompressedStream document;
        if (!document.create(source, soundDocumentTypeName, highestDocumentVersion)) return false;
        std::uint32_t version = 0;
        if (document.compressedStorage.checkDocumentHeader(version) != 1) return false;
        document.setByteOrder(document.compressedStorage.getByteOrder());
        // Once the header has been checked the storage stands at the first chunk, so its tag can
        // be compared before anything is read from it.
        if (document.compressedStorage.getChunkTag() != fourCC("PfPs")) return false;
        return manager().read(document, allFlags);
    }
    Property<std::string>& slotName(std::size_t slot) {
        return *dynamic_cast<Property<std::string>*>(
            manager().presetSlot(slot)->findProperty(PerformancePresetSlot::nameId));
    }
};

TEST_F(PresetsManagerChunkFixture, TheManagerReadsBackWhatItWritesInEitherByteOrder) {
    auto* chorus = make<Chorus1Module>(18);
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        SCOPED_TRACE(order);
        slotName(7).setValue("Verse", eThreadImmediate);
        manager().setLayer(2, chorus);
        const Bytes bytes = written(order);
        // All that was written is changed before the read: the name, layer 2 and, as something the
        // document does not hold, layer 5. The read has to clear layer 5 as well, which shows that
        // it replaces the layers and does not merge into them.
        slotName(7).setValue("Changed", eThreadImmediate);
        manager().setLayer(2, nullptr);
        manager().setLayer(5, chorus);
        ASSERT_TRUE(readBack(bytes));
        EXPECT_EQ(slotName(7).getValue(), "Verse");
        EXPECT_EQ(manager().layers().entry(2), chorus);
        EXPECT_EQ(manager().layers().entry(5), nullptr);
        // What was read writes the same bytes again.
        EXPECT_EQ(written(order), bytes);
    }
}

TEST_F(PresetsManagerChunkFixture, EntriesWithoutPageWriteOneZeroByteEach) {
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 4096));
    manager().write(stream, allFlags);
    stream.memoryStorage.seek64(0, 0);
    EXPECT_EQ(stream.readUInt32(), fourCC("ppm "));
    EXPECT_EQ(stream.readUInt32(), 5u);
    // Two 'IOim' blocks follow each other, the first with maps of 128 entries and the second with
    // maps of 64. Both maps of each block start out as identity: entry i holds i.
    for (const std::uint32_t entries : {128u, 64u}) {
        EXPECT_EQ(stream.readUInt32(), fourCC("IOim"));
        EXPECT_EQ(stream.readUInt32(), 1u);
        for (int map = 0; map < 2; ++map) {
            ASSERT_EQ(stream.readUInt32(), entries);
            for (std::uint32_t i = 0; i < entries; ++i)
                EXPECT_EQ(stream.readUInt32(), i);
        }
    }
    // 64 page entries, each a single 0 byte as long as it has no page; then the number of presets
    // and the first preset's property chunk.
    ASSERT_EQ(stream.readUInt32(), 64u);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(stream.readUInt8(), 0);
    EXPECT_EQ(stream.readUInt32(), 128u);
    EXPECT_EQ(stream.readUInt32(), propertyOwnerChunkTag);
}

TEST_F(PresetsManagerChunkFixture, DamagedCountsAndMapsFailTheRead) {
    // Offsets of the words in a written block: after 'ppm ' 5 and 'IOim' 1 the first map's count.
    const std::size_t firstMapCount = 16;
    const std::size_t firstEntry = firstMapCount + 4;
    // Worked out: 8 bytes of header, 8 + 2 * 516 = 1040 for the first 'IOim' block and 8 + 2 * 260
    // = 528 for the second, so the page count lies at 1576.
    const std::size_t pageCount = 8 + (8 + 2 * (4 + 128 * 4)) + (8 + 2 * (4 + 64 * 4));
    // Past the count and 64 single bytes: 1576 + 4 + 64 = 1644. This holds only for a manager
    // without pages, whose entries are one byte long.
    const std::size_t presetCountAt = pageCount + 4 + 64;
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t word;
    };
    // The counts are one above what the manager writes (129 for 128, 65 for 64), and the map entry
    // 128 is the first index outside 0 to 127, so the cases test the limits themselves.
    const Case cases[] = {{"a map of 129 entries", firstMapCount, 129},
                          {"a map entry outside the map", firstEntry, 128},
                          {"65 page entries", pageCount, 65},
                          {"129 presets", presetCountAt, 129},
                          {"version 7", 4, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GP::MemoryStream stream;
        ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 4096));
        manager().write(stream, allFlags);
        // Overwrites one word in place. The block keeps its length and all other fields, so the
        // failure comes from this word.
        stream.memoryStorage.seek64(static_cast<std::int64_t>(c.at), 0);
        stream.writeUInt32(c.word);
        stream.memoryStorage.seek64(0, 0);
        EXPECT_FALSE(manager().read(stream, allFlags));
    }
    // Unchanged, the block reads.
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 4096));
    manager().write(stream, allFlags);
    stream.memoryStorage.seek64(0, 0);
    // Read after the damaged blocks and by the same manager: the failed reads must not have left
    // it unable to write and read a good one.
    EXPECT_TRUE(manager().read(stream, allFlags));
}

TEST_F(SlotDocumentFixture, LayerConnectionsReadBackTheWiresFromInside) {
    auto* chorus = make<Chorus1Module>(18);
    SlotBase& slot = slotOf(chorus);
    // The pins inside the slot at which wires to its outputs end, one for each output. Writer and
    // reader must be given the same list in the same order, as the chunk holds only counts and
    // sources and does not name the pins.
    const std::vector<InputPin*> pins = slot.innerDestinationPins();
    ASSERT_EQ(pins.size(), slot.audioOutputs().count() + slot.midiOutputs().count());
    // Takes down, for each pin, the sources of its wires in order. Sources are compared and not
    // the wires, because the read makes new wires.
    auto sourcesOf = [&] {
        std::vector<std::vector<OutputPin*>> sources;
        for (InputPin* pin : pins) {
            sources.emplace_back();
            for (Wire* wire : pin->wires())
                sources.back().push_back(wire->source());
        }
        return sources;
    };
    auto chunk = [&] {
        GP::MemoryStream stream;
        EXPECT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
        slot.writeLayerConnections(stream, pins);
        return Bytes(stream.memoryStorage.data(),
                     stream.memoryStorage.data() + stream.memoryStorage.getPosition());
    };
    const auto wired = sourcesOf();
    // The module's audio output feeds the slot's; MIDI passes the slot by.
    EXPECT_EQ(wired.front(), std::vector<OutputPin*>{chorus->audioOutputs().outputAt(0)});
    // The chunk has to be written before the pins are disconnected; it is what the read below
    // restores the wires from.
    const Bytes written = chunk();
    for (InputPin* pin : pins)
        pin->disconnectAll();

    // No wires: the tag, the version and one zero count per pin.
    const Bytes empty = chunk();
    GP::MemoryStream words;
    words.memoryStorage.openBuffer(GP::IStorage::ModeRead, empty.data(), empty.size());
    EXPECT_EQ(words.readUInt32(), connectionsChunkTag);
    EXPECT_EQ(words.readUInt32(), 1u);
    for (std::size_t i = 0; i < pins.size(); ++i)
        EXPECT_EQ(words.readUInt32(), 0u);
    // Two words of header and one count for each pin, with nothing else in between or after.
    EXPECT_EQ(empty.size(), 8 + 4 * pins.size());

    GP::MemoryStream in;
    in.memoryStorage.openBuffer(GP::IStorage::ModeRead, written.data(), written.size());
    ASSERT_TRUE(slot.readLayerConnections(in, pins));
    EXPECT_EQ(sourcesOf(), wired);
    EXPECT_EQ(chunk(), written);

    // A count the chunk cannot hold fails before anything is wired.
    Bytes damaged = written;
    // Bytes 8 to 11 are the first pin's wire count, right behind the tag and the version. With the
    // low byte first they now read 0x7FFFFFFF, far more wires than the chunk has bytes for.
    damaged[8] = damaged[9] = damaged[10] = 0xFF;
    damaged[11] = 0x7F;
    GP::MemoryStream broken;
    broken.memoryStorage.openBuffer(GP::IStorage::ModeRead, damaged.data(), damaged.size());
    EXPECT_FALSE(slot.readLayerConnections(broken, pins));
}

// The main module's document part: the whole graph's structure and variables below it, then the
// presets manager, from one engine into another whose main structure has empty slots.
TEST_F(PresetsManagerChunkFixture, TheMainModulesPartFillsTheSlotsOfAnotherEngine) {
    auto* chorus = make<Chorus1Module>(18);
    make<Module>(44);
    // Set on the first slot only. The second slot must come back without it, so a value put into
    // the wrong slot is found.
    dynamic_cast<Parameter<bool>*>(dynamic_cast<SlotBase*>(chorus->parent())->findParameter(fourCC("byps")))
        ->setValue(true, eThreadImmediate);
    slotName(3).setValue("Chorus", eThreadImmediate);
    MainModule& main = *engine.mainModule();
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        SCOPED_TRACE(order);
        TESTING::DocumentBuilder document(317, order);
        GP::Stream& part = document.chunk(fourCC("mmod"));
        part.writeUInt32(0);
        part.writeUInt32(0);
        // Walks from the main module down through its layers but does not enter modules, so the
        // slots and their module types are stored while the modules' own states are not.
        TESTING::writeLayerTree(part, main, allFlags);
        manager().write(part, allFlags);
        const Bytes bytes = document.finish();

        Engine other;
        other.setUp();
        Structure& structure = *other.mainModule()->structure();
        // The number of layers a fresh engine has by itself, and so the index of the first slot
        // added here.
        const std::size_t before = structure.childCount();
        for (int i = 0; i < 2; ++i)
            structure.insertSlot(99, nullptr, eSlotOrdinary, nullptr);
        // The two structures must have the same shape: writeLayerTree puts the children one after
        // the other without a count or an index, so the reader can match them to its own layers
        // only by position.
        ASSERT_EQ(structure.childCount(), engine.mainModule()->structure()->childCount());

        GP::MemoryStream source;
        source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
        GP::CompressedStream stream;
        ASSERT_TRUE(stream.create(source, soundDocumentTypeName, highestDocumentVersion));
        std::uint32_t version = 0;
        ASSERT_EQ(stream.compressedStorage.checkDocumentHeader(version), 1);
        stream.setByteOrder(stream.compressedStorage.getByteOrder());
        ASSERT_EQ(stream.compressedStorage.getChunkTag(), fourCC("mmod"));
        SoundFile context;
        context.version = version;
        context.storage = &stream.compressedStorage;
        context.stream = &stream;
        EXPECT_TRUE(other.mainModule()->readFromDocument(context));
        SlotBase& first = *structure.slotAt(before);
        SlotBase& second = *structure.slotAt(before + 1);
        ASSERT_NE(first.module(), nullptr);
        ASSERT_NE(second.module(), nullptr);
        EXPECT_EQ(first.module()->objectTypeId(), 18);
        EXPECT_EQ(second.module()->objectTypeId(), 44);
        EXPECT_TRUE(dynamic_cast<Parameter<bool>*>(first.findParameter(fourCC("byps")))->getValue());
        EXPECT_FALSE(dynamic_cast<Parameter<bool>*>(second.findParameter(fourCC("byps")))->getValue());
        auto* name = dynamic_cast<Property<std::string>*>(
            other.presetsManager()->presetSlot(3)->findProperty(PerformancePresetSlot::nameId));
        EXPECT_EQ(name->getValue(), "Chorus");
        // This engine is local to the loop and not covered by the fixture's TearDown, so it is
        // shut down here.
        other.deinit();
    }
}

// A single sound's pages of version 4 end with its page selections; version 2 of that chunk wraps
// them in a second header and adds the module's variables.
TEST_F(EffectDocumentFixture, AnExternalPlugInReadsItsPresetExtension) {
    auto* stored = make<ExternalPlugInModule>(ExternalPlugInModule::factoryTypeId);
    stored->setName("Named In Presets");
    auto* selection = dynamic_cast<Property<int>*>(stored->findProperty(SoundModule::fixedPageSelectionId));
    ASSERT_NE(selection, nullptr);
    // Versions 1 and 2 of the presets chunk are known, 3 is refused. The rest of the document is
    // the same in the three passes.
    for (const std::uint32_t version : {1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        TESTING::DocumentBuilder document(317);
        TESTING::writeSingleSoundHeader(document.chunk(fourCC("ssnd")), 2, 0);
        TESTING::writeRawInfo(document.chunk(infoChunkTag), "Information Name");
        GP::Stream& pages = document.chunk(fourCC("ctpg"));
        pages.writeUInt32(fourCC("cpou"));
        // The word after the tag is 0 here and the version, 4, follows it. writePages, in the
        // oldest form, puts 1 in this place and goes straight on to the page count.
        pages.writeInt32(0);
        pages.writeInt32(4);
        pages.writeUInt32(0);
        pages.writeUInt8(0);
        pages.writeUInt32(soundModulePresetsChunkTag);
        pages.writeUInt32(version);
        if (version == 2) {
            pages.writeUInt32(soundModulePresetsChunkTag);
            pages.writeUInt32(1);
        }
        // The order is fixed: the user page selection first, then the fixed one, and in version 2
        // the module's state after both.
        stored->findProperty(SoundModule::userPageSelectionId)->write(pages, TOOLS::eStreamVariables);
        selection->write(pages, TOOLS::eStreamVariables);
        if (version == 2) TESTING::writeModuleState(pages, *stored, TOOLS::eStreamVariables);
        document.mark(fourCC("SSND"));
        auto* read = make<ExternalPlugInModule>(ExternalPlugInModule::factoryTypeId);
        EXPECT_EQ(loadInto(document.finish(), *read), version <= 2 ? eLoadRead : eLoadFailed);
        // The state in version 2 brings the publisher's name, which replaces the one from 'info'.
        // Version 3 fails only after 'info' has been read, so the name from there is in place even
        // though the load failed.
        if (version == 2) {
            EXPECT_EQ(read->soundInfo().name, "Named In Presets");
        } else {
            EXPECT_EQ(read->soundInfo().name, "Information Name");
        }
    }
}

// A single sound may keep the first version's page block in place of its page chunk: a whole
// block reads, one whose pages are cut short fails the document instead of ending the process
// with the reader's thrown text, in either of the block's byte orders.
TEST_F(EffectDocumentFixture, AFirstVersionPageBlockCutShortFailsTheDocument) {
    struct Case {
        bool reversed;
        bool cut;
        std::int32_t result;
    };
    for (const Case& c : {Case{false, false, eLoadRead}, Case{false, true, eLoadFailed},
                          Case{true, false, eLoadRead}, Case{true, true, eLoadFailed}}) {
        SCOPED_TRACE(testing::Message() << (c.reversed ? "reversed" : "as stored") << (c.cut ? " cut" : ""));
        std::string block = TESTING::pageContainer(c.reversed, {"Old Page"});
        if (c.cut) block.resize(block.size() / 2);
        // Taken after the cut, so the stated length agrees with the bytes that are there. The
        // failure must come from inside the block, where its pages end too early, and not from the
        // length.
        const auto length = static_cast<std::uint32_t>(block.size());
        TESTING::DocumentBuilder document(317);
        TESTING::writeSingleSoundHeader(document.chunk(fourCC("ssnd")), 2, 0);
        TESTING::writeRawInfo(document.chunk(infoChunkTag), "Paged");
        GP::Stream& pages = document.chunk(fourCC("ctpg"));
        // The first word tells the block's own byte order and is itself not swapped; the length
        // behind it is. A length of 0x120 is stored as 0x20010000 in a reversed block, whatever
        // the order of the document around it.
        pages.writeUInt32(c.reversed ? 1 : 0);
        pages.writeUInt32(c.reversed ? __builtin_bswap32(length) : length);
        pages.write(block.data(), block.size());
        document.mark(fourCC("SSND"));
        auto* read = make<ExternalPlugInModule>(ExternalPlugInModule::factoryTypeId);
        EXPECT_EQ(loadInto(document.finish(), *read), c.result);
    }
}

// Uses the rewriter without an engine or a module. Header version 0 has no configuration word and
// version 2 has one, so both lengths of the header are covered; 3 is above what is accepted.
TEST(SingleSoundDocument, HeaderVersionsAndStoredChunks) {
    TESTING::OwnerThreadScope owner;
    TESTING::startXmlLayer();
    for (const auto& [version, result] : std::vector<std::pair<std::uint32_t, std::int32_t>>{
             {0, eLoadRead}, {2, eLoadRead}, {3, eLoadFailed}}) {
        SingleSoundRewriter rewriter;
        TESTING::DocumentBuilder document(317);
        TESTING::writeSingleSoundHeader(document.chunk(fourCC("ssnd")), version, 0);
        TESTING::writeRawInfo(document.chunk(infoChunkTag), "Single");
        document.chunk(fourCC("abcd")).writeUInt32(1);
        document.chunk(fourCC("guis")).writeUInt32(2);
        document.chunk(fourCC("wxyz")).writeUInt32(3);
        GP::Stream& later = document.chunk(fourCC("abcd"));
        later.writeUInt32(4);
        later.writeUInt32(5);
        document.mark(fourCC("SSND"));
        EXPECT_EQ(load(document.finish(), rewriter), result) << version;
        // A refused document keeps no chunks worth comparing, so the checks below are for the
        // versions that read.
        if (result != eLoadRead) continue;
        EXPECT_EQ(rewriter.headerVersion(), version);
        EXPECT_EQ(rewriter.documentVersion(), 317u);
        // 'info' is kept too (the rewriter on its own reads nothing into a module); 'guis' is not;
        // the later 'abcd' sits at the earlier one's place.
        const auto& kept = rewriter.storedChunks();
        ASSERT_EQ(kept.size(), 3u);
        EXPECT_EQ(tagText(kept[0].tag), "info");
        EXPECT_EQ(tagText(kept[1].tag), "abcd");
        // The second 'abcd' replaces the first altogether: eight bytes in place of four, and the
        // earlier value 1 is gone. The payload is kept as raw bytes, so the words show with their
        // low byte first.
        EXPECT_EQ(kept[1].bytes, (Bytes{4, 0, 0, 0, 5, 0, 0, 0}));
        EXPECT_EQ(tagText(kept[2].tag), "wxyz");
    }
}

TEST_F(EffectDocumentFixture, AnExternalPlugInKeepsItsUnknownChunksAndReadsItsInformation) {
    auto* plugIn = make<ExternalPlugInModule>(ExternalPlugInModule::factoryTypeId);
    TESTING::DocumentBuilder document(317);
    TESTING::writeSingleSoundHeader(document.chunk(fourCC("ssnd")), 2, 0);
    TESTING::writeRawInfo(document.chunk(infoChunkTag), "Outside Synth");
    document.chunk(fourCC("plug")).writeUInt32(7);
    document.chunk(fourCC("bank")).writeUInt32(8);
    document.mark(fourCC("SSND"));
    EXPECT_EQ(loadInto(document.finish(), *plugIn), eLoadRead);
    EXPECT_EQ(plugIn->soundInfo().name, "Outside Synth");
    // Of the chunks written here 'plug' alone is kept: 'bank' is dropped, and 'info' goes into the
    // module's sound information instead of the stored chunks.
    ASSERT_EQ(plugIn->rewriter().storedChunks().size(), 1u);
    EXPECT_EQ(tagText(plugIn->rewriter().storedChunks()[0].tag), "plug");
}

TEST_F(EffectDocumentFixture, AnExternalPlugInReadsItsConfigurationAndPassesShortPageChunks) {
    auto* stored = make<ExternalPlugInModule>(ExternalPlugInModule::factoryTypeId);
    // Audio inputs and outputs, then MIDI inputs and outputs. Within each pair the numbers differ,
    // so an exchange of inputs and outputs would show.
    stored->resizePins(2, 3, 1, 2);
    stored->setName("Outside Synth");
    for (const std::int32_t order : {GP::Stream::AsStored, GP::Stream::Reversed}) {
        SCOPED_TRACE(order);
        TESTING::DocumentBuilder document(317, order);
        TESTING::writeSingleSoundHeader(document.chunk(fourCC("ssnd")), 2, 1);
        TESTING::writeRawInfo(document.chunk(infoChunkTag), "Information Name");
        // A page chunk too short to hold pages is passed over.
        document.chunk(fourCC("ctpg")).writeUInt32(0);
        // Three complete module states one after the other, each written for a single flag. The
        // pins come with the first, the name and the values with the second.
        GP::Stream& configuration = document.chunk(fourCC("vcfg"));
        for (const std::uint32_t flags :
             {TOOLS::eStreamStructure, TOOLS::eStreamVariables, TOOLS::eStreamConnections})
            TESTING::writeModuleState(configuration, *stored, flags);
        // With the configuration flag set only 'prst' is kept.
        document.chunk(fourCC("plug")).writeUInt32(7);
        document.chunk(fourCC("prst")).writeUInt32(8);
        document.mark(fourCC("SSND"));
        auto* read = make<ExternalPlugInModule>(ExternalPlugInModule::factoryTypeId);
        ASSERT_EQ(loadInto(document.finish(), *read), eLoadRead);
        EXPECT_TRUE(read->rewriter().hasConfiguration());
        EXPECT_EQ(read->audioInputs().count(), 2u);
        EXPECT_EQ(read->audioOutputs().count(), 3u);
        EXPECT_EQ(read->midiInputs().count(), 1u);
        EXPECT_EQ(read->midiOutputs().count(), 2u);
        // The configuration's publisher name follows the information's.
        EXPECT_EQ(read->soundInfo().name, "Outside Synth");
        // The same 'plug' chunk is kept in the test above, where the configuration word in the
        // header is 0; here the word is 1 and it is dropped.
        ASSERT_EQ(read->rewriter().storedChunks().size(), 1u);
        EXPECT_EQ(tagText(read->rewriter().storedChunks()[0].tag), "prst");
    }
}

} // namespace
} // namespace OV::V2IMPORT
