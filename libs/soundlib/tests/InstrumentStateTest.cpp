// The instrument's state as chunks in a preset payload: the chunk sets of each kind, the bytes of the
// 'bank' chunk, chunk lists written in the other byte order, the controller pages, and the host's state
// save and load through a whole sound container.
#include "InstrumentFixture.h"

#include <fstream>
#include <iterator>

namespace OV::SND::TESTS {
namespace {

namespace fs = std::filesystem;
using OV::SOUND::Repository;

// TestInstrument answers 'prst', 'intc' and 'guis' through productValue(). The other three ids are
// left to Instrument, which is why the tests of the base class use them.
constexpr uint32_t kPrst = fourCC("prst");
constexpr uint32_t kBank = fourCC("bank");
constexpr uint32_t kIntc = fourCC("intc");
constexpr uint32_t kGuis = fourCC("guis");
constexpr uint32_t kCtpg = fourCC("ctpg");
constexpr uint32_t kBatc = fourCC("batc");

struct Chunk {
    uint32_t id;
    std::vector<uint8_t> data;
};

// Splits a little-endian chunk list as an outside reader would.
std::vector<Chunk> splitChunkList(const std::vector<uint8_t>& bytes) {
    // The layout is a 32-bit count, then for each chunk a 64-bit length, a 32-bit id and the data.
    // A failed read ends the loop, so a list cut short gives too few chunks and the comparison of
    // ids fails.
    ReadStream stream(bytes);
    std::vector<Chunk> chunks;
    const uint32_t count = stream.readUInt32();
    for (uint32_t i = 0; i < count && !stream.hasFailed(); ++i) {
        // Read in a statement of its own because the length comes before the id in the stream,
        // while Chunk takes the id first.
        const uint64_t length = stream.readUInt64();
        Chunk chunk{stream.readUInt32(), std::vector<uint8_t>(length)};
        stream.read(chunk.data.data(), length);
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

std::vector<uint32_t> idsOf(const std::vector<Chunk>& chunks) {
    std::vector<uint32_t> ids;
    for (const Chunk& chunk : chunks)
        ids.push_back(chunk.id);
    return ids;
}

// The raw payload of the first preset of a container the instrument saved.
std::vector<uint8_t> presetPayload(const std::vector<uint8_t>& container) {
    ReadStream stream(container);
    Repository repository;
    EXPECT_TRUE(OV::SOUND::isSuccessCode(repository.readFromStream(stream)));
    OV::SOUND::ItemIterator<OV::SOUND::HPreset> presets(
        Repository::getRoot(repository), OV::SOUND::ItemIterator<OV::SOUND::HPreset>::kNoDepthLimit);
    std::vector<uint8_t> payload;
    Repository::setPresetSubtreePacked(repository, presets.current, true);
    // The callback is told the length of the payload, sizes the buffer from it and answers false
    // on a short read. The bytes are returned as stored, so the caller must know whether they are
    // a chunk list or the bare 'prst' data.
    EXPECT_TRUE(Repository::readPresetChunk(repository, presets.current, [&](OV::GP::Stream& s, uint64_t n) {
        payload.resize(n);
        return s.read(payload.data(), n) == n;
    }));
    return payload;
}

// The instrument is never initialised, so no database is opened and no content started. SetUp()
// gives the program list the size that init() would give it; the chunk tests write to its entries
// by index.
class InstrumentState : public InstrumentFixture {
protected:
    TestInstrument instrument{&host, 0};
    void SetUp() override {
        InstrumentFixture::SetUp();
        instrument.programList.resize(Instrument::kProgramCount);
    }
    void TearDown() override {
        instrument.clearProgramList();
        InstrumentFixture::TearDown();
    }
};

TEST_F(InstrumentState, AWholeStateHoldsFiveChunksAndTheBankHoldsOnlyTheUsedEntries) {
    // The index is stored as it is, 3, but the entries are numbered from 1: entry 1 of the list is
    // written as number 2 and entry 6 as number 7. The number 0 ends the list, which is why it
    // cannot stand for the first entry. Unused entries leave no trace.
    instrument.currentProgramIndex = 3;
    instrument.programList[1] = {"Lead One", "/sounds/Lead One.ohsv", nullptr};
    instrument.programList[6] = {"Pad", "/sounds/Pad.ohsv", nullptr};
    WriteStream stream;
    ASSERT_TRUE(instrument.writePresetChunks(stream, 1));
    const std::vector<Chunk> chunks = splitChunkList(stream.bytes());
    EXPECT_EQ(idsOf(chunks), (std::vector<uint32_t>{kPrst, kBank, kIntc, kGuis, kCtpg}));
    ASSERT_EQ(chunks.size(), 5u);
    const std::vector<uint8_t> bank = Bytes()
                                          .u32(3)
                                          .u32(0) // the program list is off
                                          .u32(3)
                                          .u32(128)
                                          .u8(2)
                                          .entry("Lead One", "/sounds/Lead One.ohsv")
                                          .u8(7)
                                          .entry("Pad", "/sounds/Pad.ohsv")
                                          .u8(0)
                                          .data;
    EXPECT_EQ(chunks[1].data, bank);
    // No controller pages are set, and the chunk is still written, with the four-byte mark 'EMTY'
    // as its data.
    EXPECT_EQ(chunks[4].data, Bytes().u32(fourCC("EMTY")).data);
    EXPECT_EQ(chunks[0].data, Bytes().u32(instrument.engineState).data);
}

// Kind 2 is kind 1 without the bank, and kind 0 also drops the settings and the GUI. 'ctpg' is in
// each set, even for kinds the instrument does not know, such as 3 and -1.
TEST_F(InstrumentState, ChunkSetsPerKind) {
    const struct {
        int32_t kind;
        std::vector<uint32_t> ids;
    } cases[] = {
        {0, {kPrst, kCtpg}},
        {1, {kPrst, kBank, kIntc, kGuis, kCtpg}},
        {2, {kPrst, kIntc, kGuis, kCtpg}},
        {3, {kCtpg}},
        {-1, {kCtpg}},
    };
    for (const auto& c : cases) {
        // The vector starts with a foreign value to show that the ids replace what was in it and
        // are not added behind it.
        std::vector<uint32_t> ids{0xDEAD};
        instrument.getStateChunkIds(ids, c.kind);
        EXPECT_EQ(ids, c.ids) << c.kind;
    }
}

TEST_F(InstrumentState, ABankChunkNumbersTheEntriesItFills) {
    // The chunk does not mention this entry. It must end up empty all the same, with its payload
    // freed once, because a bank replaces the whole list and does not merge with it.
    instrument.programList[9] = {"Old", "/old.ohsv", new TestInstrument::Payload{1}};
    const std::vector<uint8_t> bank = Bytes()
                                          .u32(3)
                                          .u32(1)
                                          .u32(4)
                                          .u32(128)
                                          .u8(1)
                                          .entry("First", "/a/First.ohsv")
                                          .u8(5)
                                          .entry("Fifth", "/a/Fifth.ohsv")
                                          .u8(0)
                                          .data;
    ReadStream stream(bank);
    // The bank's bytes are little-endian, but the stream is set to the other order, in which the
    // version 3 would read as 0x03000000. The reader therefore has to choose its own order and put
    // the caller's back afterwards.
    stream.setByteOrder(OV::GP::Stream::Reversed);
    ASSERT_TRUE(instrument.readStateChunk(kBank, stream, 1, bank.size()));
    EXPECT_EQ(stream.getByteOrder(), OV::GP::Stream::Reversed) << "the stream's order comes back";
    EXPECT_TRUE(instrument.programListEnabled);
    EXPECT_EQ(instrument.currentProgramIndex, 4u);
    EXPECT_EQ(instrument.freed, 1) << "the old entry's payload is freed";
    // The numbers 1 and 5 land at the indices 0 and 4. The loop covers the whole list, so an entry
    // written one place off would show up twice: as a missing name and as an unexpected one.
    for (size_t i = 0; i < instrument.programList.size(); ++i) {
        const ProgramListEntry& entry = instrument.programList[i];
        const std::string expected = i == 0 ? "First" : i == 4 ? "Fifth" : "";
        EXPECT_EQ(entry.name, expected) << i;
        EXPECT_EQ(entry.payload, nullptr) << i;
    }
    EXPECT_EQ(instrument.programList[4].path, fs::path("/a/Fifth.ohsv"));
}

TEST_F(InstrumentState, NarrowNamesOfTheFirstEntryVersionsAreReadInTheirPathsCodePageAndKept) {
    // Entry versions 0 and 1: a narrow name, then a file reference of version 2 (style, kind 1: volume,
    // folder, name, extension) whose notation tells the code page.
    const struct {
        // The name itself does not say how it is encoded; the style of the file reference after it
        // does. Byte 0x8A is an a with diaeresis in Mac Roman but an S with caron in Windows-1252,
        // so the third row fails if the style is ignored.
        const char* what;
        uint32_t version;
        uint8_t style; // 1 Windows (ANSI), 2 classic colons (Mac Roman), 3 slashes (ANSI)
        std::string name;
        std::string folder;
        std::string expectedName; // UTF-8
        // The volume "C:" is dropped and the separators of each notation become slashes: volume
        // "C:", folder "\Pads", name "x" and extension "ohsv" give "/Pads/x.ohsv".
        std::string expectedPath;
    } cases[] = {
        {"Windows-1252", 0, 1, "Gr\xfcn", "\\Pads", "Gr\xc3\xbcn", "/Pads/x.ohsv"},
        {"only bytes above ASCII", 1, 1, "\xe4\xf6\xfc", "\\Caf\xe9", "\xc3\xa4\xc3\xb6\xc3\xbc",
         "/Caf\xc3\xa9/x.ohsv"},
        {"Mac Roman", 1, 2, "Kl\x8anger", ":Caf\x8e", "Kl\xc3\xa4nger", "/Caf\xc3\xa9/x.ohsv"},
        {"slashes are ANSI", 0, 3, "Gr\xfcn", "/Pads", "Gr\xc3\xbcn", "/Pads/x.ohsv"},
        {"ASCII", 1, 1, "Lead", "\\Pads", "Lead", "/Pads/x.ohsv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The header is the same as in a current bank; only the entry after the number 1 is in the
        // old form. Its strings have a byte count in front and one byte per character, unlike the
        // UTF-16 strings of version 3.
        const std::vector<uint8_t> bank = Bytes()
                                              .u32(3)
                                              .u32(1)
                                              .u32(0)
                                              .u32(128)
                                              .u8(1)
                                              .u32(c.version)
                                              .str(c.name)
                                              .u32(2)
                                              .u8(c.style)
                                              .u8(1)
                                              .str("C:")
                                              .str(c.folder)
                                              .str("x")
                                              .str("ohsv")
                                              .u8(0)
                                              .data;
        ReadStream stream(bank);
        ASSERT_TRUE(instrument.readStateChunk(kBank, stream, 1, bank.size()));
        EXPECT_EQ(instrument.programList[0].name, c.expectedName);
        EXPECT_EQ(instrument.programList[0].path.native(), c.expectedPath);

        // Saved and read again, the name keeps every character.
        WriteStream out;
        // The old form is only read. What is written must not depend on a code page any more, and
        // reading it into a second instrument shows that no character was lost on the way.
        ASSERT_TRUE(instrument.writeStateChunk(kBank, out, 1));
        TestInstrument again{&host, 0};
        again.programList.resize(Instrument::kProgramCount);
        ReadStream back(out.bytes());
        ASSERT_TRUE(again.readStateChunk(kBank, back, 1, out.bytes().size()));
        EXPECT_EQ(again.programList[0].name, c.expectedName);
        EXPECT_EQ(again.programList[0].path.native(), c.expectedPath);
        again.clearProgramList();
    }
}

// If the declared length were ignored, the bytes after the bank's header would fit a bank exactly:
// 3 as the version, 0 as the flag, the id 'ctpg' as the index, 128, and then entry 1 named
// "Ghost".
TEST_F(InstrumentState, AChunkDeclaredEmptyIsNotReadFromTheBytesAfterIt) {
    // The 0-byte 'bank' is followed by bytes that read as a bank record of version 3 holding "Ghost".
    const std::vector<uint8_t> list = Bytes()
                                          .u32(2)
                                          .u32(0)
                                          .u32(0)
                                          .u32(kBank)
                                          .u32(3)
                                          .u32(0)
                                          .u32(kCtpg)
                                          .u32(128)
                                          .u8(1)
                                          .entry("Ghost", "/g.ohsv")
                                          .u8(0)
                                          .data;
    instrument.programList[0] = {"Kept", "/k.ohsv", nullptr};
    ReadStream stream(list);
    EXPECT_FALSE(instrument.readPresetChunks(stream, list.size(), 1)) << "an empty bank is no bank";
    EXPECT_EQ(instrument.programList[0].name, "Kept");
    // The failed bank makes the whole call answer false, but the chunks behind it are still read.
    ASSERT_NE(instrument.controllerPages, nullptr);
    // The three bytes are the first three of the word 128; what follows them in the list belongs
    // to no chunk.
    EXPECT_EQ(instrument.controllerPages->size(), 3u) << "the next chunk is read by its own length";
}

// What is left depends on how far the reading got. A wrong bank version or an empty chunk is
// refused before the list is touched. Once the header is accepted the old list is gone: a bad
// first entry leaves it empty, and a missing end mark leaves "New", which had been stored by then.
TEST_F(InstrumentState, ABankChunkThatFailsLeavesWhatItMust) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        bool listKept; // a failed version check leaves the list as it was
        std::string entry0;
    } cases[] = {
        {"version 4", Bytes().u32(4).u32(1).u32(0).u32(128).u8(1).entry("New", "/n").u8(0).data, true,
         "Kept"},
        {"entry of version 4", Bytes().u32(3).u32(1).u32(0).u32(128).u8(1).u32(4).data, false, ""},
        {"cut short", Bytes().u32(3).u32(1).u32(0).u32(128).u8(1).entry("New", "/n").data, false, "New"},
        {"empty", {}, true, "Kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each row, because the rows that fail late have cleared or replaced it.
        instrument.programList[0] = {"Kept", "/k.ohsv", nullptr};
        ReadStream stream(c.bytes);
        EXPECT_FALSE(instrument.readStateChunk(kBank, stream, 1, c.bytes.size()));
        EXPECT_EQ(instrument.programList[0].name, c.listKept ? "Kept" : c.entry0);
    }
}

TEST_F(InstrumentState, AChunkListInTheOtherByteOrderIsReadWithBigEndianHeaders) {
    const std::vector<uint8_t> pages{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Only the count, the lengths and the ids are big-endian. The flag's word is written as 01 00
    // 00 00, which is not zero in either order, and the pages are plain bytes that must not be
    // swapped.
    const std::vector<uint8_t> list =
        Bytes().u32be(2).u64be(4).u32be(kBatc).u32(1).u64be(pages.size()).u32be(kCtpg).raw(pages).data;
    // Checks the test's own data: the low byte of the count comes last, so a little-endian reader
    // would look for 33554432 chunks.
    ASSERT_EQ(list[3], 2u) << "the count reads as 0x02000000 little-endian";
    ReadStream stream(list);
    ASSERT_TRUE(instrument.readPresetChunks(stream, list.size(), 1));
    EXPECT_TRUE(instrument.batchFlag);
    ASSERT_NE(instrument.controllerPages, nullptr);
    EXPECT_EQ(*instrument.controllerPages, pages);
}

// The mark 'EMTY' means no pages, and four bytes with another value are pages like any others, so
// the length alone does not decide. The last row declares 2 to the power of 40 bytes with 3 left,
// and taking that length at its word would ask for a terabyte of memory.
TEST_F(InstrumentState, ControllerPagesAreKeptByteForByteOrEmpty) {
    const struct {
        const char* what;
        std::vector<uint8_t> chunk;
        uint64_t declared;
        bool read;
        bool held;
        std::vector<uint8_t> writtenBack;
    } cases[] = {
        {"EMTY", Bytes().u32(fourCC("EMTY")).data, 4, true, false, Bytes().u32(fourCC("EMTY")).data},
        {"ten bytes", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 10, true, true, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"four other bytes", {1, 2, 3, 4}, 4, true, true, {1, 2, 3, 4}},
        {"a length past the bytes left",
         {1, 2, 3},
         uint64_t{1} << 40,
         false,
         false,
         Bytes().u32(fourCC("EMTY")).data},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Old pages are in place before each read, so the rows also show that they go: a chunk
        // that fails or says 'EMTY' leaves null and not the three old bytes.
        instrument.controllerPages = std::make_unique<std::vector<uint8_t>>(3, 0xEE);
        ReadStream in(c.chunk);
        EXPECT_EQ(instrument.readStateChunk(kCtpg, in, 1, c.declared), c.read);
        EXPECT_EQ(instrument.controllerPages != nullptr, c.held);
        WriteStream out;
        EXPECT_TRUE(instrument.writeStateChunk(kCtpg, out, 1));
        EXPECT_EQ(out.bytes(), c.writtenBack);
    }
}

TEST_F(InstrumentState, ChunksOfOtherIdsAreNotTheBasesAndReadNothing) {
    Instrument& base = instrument;
    ReadStream in(Bytes().u32(7).data);
    // The qualified name calls the base class directly. A plain call would reach TestInstrument's
    // override, which knows this id and would read it.
    EXPECT_FALSE(base.Instrument::readStateChunk(kPrst, in, 1, 4));
    // A refused chunk must leave the stream where it was, so that nothing is lost to whoever
    // handles the id instead.
    EXPECT_EQ(in.storage->tell64(), 0);
    WriteStream out;
    EXPECT_FALSE(base.Instrument::writeStateChunk(kIntc, out, 1));
    EXPECT_TRUE(out.bytes().empty());
}

// Batch mode is looked at before save mode. Its payload has no chunk list around it, only the four
// bytes of the product's 'prst' value, so it cannot be split like the others and is compared as
// bytes.
TEST_F(InstrumentState, SaveStatePicksItsKind) {
    const struct {
        const char* what;
        bool batch;
        bool saveMode;
        std::vector<uint32_t> chunkIds; // empty: the payload is the 'prst' data alone
    } cases[] = {
        {"whole state", false, false, {kPrst, kBank, kIntc, kGuis, kCtpg}},
        {"batch mode", true, false, {}},
        {"batch mode wins over save mode", true, true, {}},
        {"save mode", false, true, {kPrst, kIntc, kGuis, kCtpg}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        instrument.batchFlag = c.batch;
        instrument.saveMode = c.saveMode;
        WriteStream stream;
        ASSERT_TRUE(instrument.saveState(stream));
        const std::vector<uint8_t> payload = presetPayload(stream.bytes());
        if (c.chunkIds.empty())
            EXPECT_EQ(payload, Bytes().u32(instrument.engineState).data);
        else
            EXPECT_EQ(idsOf(splitChunkList(payload)), c.chunkIds);
    }
}

// Goes through the whole container in both modes. Save mode writes no bank, so the program list
// and its switch keep the values of the new instrument, an empty name and false, while the
// product's chunks and the controller pages arrive in both.
TEST_F(InstrumentState, ASavedStateLoadsIntoAnotherInstrument) {
    for (const bool saveMode : {false, true}) {
        SCOPED_TRACE(saveMode ? "save mode" : "whole state");
        instrument.saveMode = saveMode;
        instrument.engineState = 0xA1;
        instrument.settings = 0xB2;
        instrument.gui = 0xC3;
        instrument.programListEnabled = true;
        instrument.programList[2] = {"Bass", "/b/Bass.ohsv", nullptr};
        instrument.controllerPages = std::make_unique<std::vector<uint8_t>>(std::vector<uint8_t>{5, 6, 7});
        WriteStream saved;
        ASSERT_TRUE(instrument.saveState(saved));

        // A host of its own, so its counters start at 0 in each pass and record only what the
        // loading instrument reports.
        RecordingHost otherHost;
        TestInstrument other(&otherHost, 0);
        other.programList.resize(Instrument::kProgramCount);
        ReadStream stream(saved.bytes());
        ASSERT_TRUE(other.loadState(stream));
        EXPECT_EQ(other.engineState, 0xA1u);
        EXPECT_EQ(other.settings, 0xB2u);
        EXPECT_EQ(other.gui, 0xC3u);
        ASSERT_NE(other.controllerPages, nullptr);
        EXPECT_EQ(*other.controllerPages, (std::vector<uint8_t>{5, 6, 7}));
        // Save mode leaves the program list out.
        EXPECT_EQ(other.programList[2].name, saveMode ? "" : "Bass");
        EXPECT_EQ(other.programListEnabled, !saveMode);
        EXPECT_TRUE(other.pendingLoadBlock.stateLoaded);
        // The state was taken in during the call, so no load may be left waiting for a later tick.
        EXPECT_EQ(other.pendingLoadBlock.getState(), OneShotTimerBlock::Idle);
        EXPECT_TRUE(other.programChanged);
        EXPECT_EQ(other.soundChanges, 1);
        EXPECT_EQ(otherHost.refreshes, 1);
        // The host hears of changed program names only if a bank was read, and then once, with -1
        // in place of a single index.
        EXPECT_EQ(otherHost.programNames, saveMode ? std::vector<int32_t>{} : std::vector<int32_t>{-1});
    }
}

TEST_F(InstrumentState, StreamsThatAreNoStateAreLeftToTheProduct) {
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"random bytes", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        instrument.productStateLoads = 0;
        ReadStream stream(c.bytes);
        EXPECT_FALSE(instrument.loadState(stream));
        // The product must be asked exactly once. TestInstrument counts the question and answers
        // false, so loadState() fails as well, and a failed load must neither mark the state as
        // loaded nor refresh the host.
        EXPECT_EQ(instrument.productStateLoads, 1) << "the product is asked";
        EXPECT_FALSE(instrument.pendingLoadBlock.stateLoaded);
        EXPECT_EQ(host.refreshes, 0);
    }
}

// A document with a version above 305 is recognised and refused. It is not handed to the product
// as unknown bytes, so the count of questions stays 0 in both rows, and nothing of its chunks may
// reach the instrument.
TEST_F(InstrumentState, AnOlderSoundDocumentIsAState) {
    const struct {
        const char* what;
        uint32_t version;
        bool loaded;
        int productAsked;
    } cases[] = {
        {"this version", 305, true, 0},
        {"a newer document", 306, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OlderDocument document;
        document.version = c.version;
        document.chunks = {{kPrst, {0x1234}}, {kBatc, {1}}};
        const fs::path file = folder / "older.vsd";
        document.write(file);
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        // The first row leaves these values set. Without the reset, the refused document of the
        // second row would seem to have loaded.
        instrument.engineState = 0;
        instrument.batchFlag = false;
        instrument.productStateLoads = 0;
        instrument.pendingLoadBlock.stateLoaded = false;
        ReadStream stream(bytes);
        EXPECT_EQ(instrument.loadState(stream), c.loaded);
        EXPECT_EQ(instrument.engineState, c.loaded ? 0x1234u : 0u);
        EXPECT_EQ(instrument.batchFlag, c.loaded);
        EXPECT_EQ(instrument.productStateLoads, c.productAsked);
        EXPECT_EQ(instrument.pendingLoadBlock.stateLoaded, c.loaded);
    }
}

TEST_F(InstrumentState, ADamagedStateKeepsTheCurrentSound) {
    WriteStream saved;
    ASSERT_TRUE(instrument.saveState(saved));
    // Half of a valid container: it begins like a state and breaks off later, so the failure comes
    // after the reading has begun. The sound opened below must survive that.
    std::vector<uint8_t> bytes = saved.bytes();
    bytes.resize(bytes.size() / 2);
    const fs::path sound = userSounds / "Kept Sound.ohsv";
    writeSoundFile(sound);
    ASSERT_TRUE(instrument.openSoundFile(sound));
    // Asks for the container anew at each call, so a load that had swapped or emptied it would
    // show. An empty container gives the text "no preset", which makes the comparison fail instead
    // of the test crash.
    auto presetName = [&] {
        OV::SOUND::ItemIterator<OV::SOUND::HPreset> presets(
            Repository::getRoot(*instrument.getContainer()),
            OV::SOUND::ItemIterator<OV::SOUND::HPreset>::kNoDepthLimit);
        const OV::SOUND::SoundMetadata* info =
            presets.current.isValid()
                ? Repository::getPresetSoundInfo(*instrument.getContainer(), presets.current)
                : nullptr;
        return info != nullptr ? info->name : std::string("no preset");
    };
    ASSERT_EQ(presetName(), "Kept Sound");
    ReadStream stream(bytes);
    EXPECT_FALSE(instrument.loadState(stream));
    EXPECT_EQ(presetName(), "Kept Sound");
    EXPECT_FALSE(instrument.pendingLoadBlock.stateLoaded);
}

// The bytes are a first word, a second word that must be 1, the version of the reference, the
// length of the path, the path and 16 bytes of item id. A second word of 2 gives 6. Trouble with
// the reference gives 2, be it its version 3, missing bytes or a file that does not exist.
// Versions 0 and 2 both occur in rows that get past the version.
TEST_F(InstrumentState, ProgramStates) {
    const fs::path sound = userSounds / "Keys.ohsv";
    // The last argument is the 'prst' value of the written file, so finding it in engineState
    // proves that the sound was really loaded.
    writeSoundFile(sound, {}, 0x4B455953);
    const std::string soundText = sound.string();
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t expected;
    } cases[] = {
        {"second word 2", Bytes().u32(0).u32(2).u32(0).data, 6},
        {"reference of version 3", Bytes().u32(0).u32(1).u32(3).data, 2},
        {"cut short before the item id", Bytes().u32(0).u32(1).u32(0).u32(uint32_t(soundText.size())).data,
         2},
        {"a file that does not exist",
         [] {
             Bytes b;
             b.u32(0).u32(1).u32(0).u32(9);
             for (char c : std::string("/no/x.ohs"))
                 b.u8(uint8_t(c));
             return b.raw(std::vector<uint8_t>(16, 0)).data;
         }(),
         2},
        {"a sound file",
         [&] {
             Bytes b;
             b.u32(0).u32(1).u32(2).u32(uint32_t(soundText.size()));
             for (char c : soundText)
                 b.u8(uint8_t(c));
             return b.raw(std::vector<uint8_t>(16, 0)).data;
         }(),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        instrument.engineState = 0;
        ReadStream stream(c.bytes);
        EXPECT_EQ(instrument.loadProgramState(stream), c.expected);
        EXPECT_EQ(instrument.engineState, c.expected == 1 ? 0x4B455953u : 0u);
    }
    WriteStream out;
    // Relies on the row order: the last row is the one that loads, so its value is still in
    // engineState. A row added after it would reset that to 0. As in batch mode, the saved payload
    // is the 'prst' data alone.
    EXPECT_EQ(instrument.saveProgramState(out), 1);
    EXPECT_EQ(presetPayload(out.bytes()), Bytes().u32(0x4B455953).data);
}

} // namespace
} // namespace OV::SND::TESTS
