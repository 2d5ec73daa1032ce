// The program list: its file read back by plain zlib and by the instrument, files of other products,
// the replacement of the default list, the names the host sees, and program selection by the host.
#include "InstrumentFixture.h"
#include "gp/CompressedStream_GP.h"
#include "testing/FifoWatchdog.h"
#include "testing/KilledWriter.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <unistd.h>

namespace OV::SND::TESTS {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, so callers check the size before they read
// at fixed offsets.
std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Joins four bytes, lowest first, whatever the byte order of the machine: 80 00 00 00 in hex gives
// 128. There is no bounds check, so at + 4 must not exceed the size.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// One entry record read by hand: version, wide name, wide path (ASCII here).
struct Record {
    uint32_t version;
    std::string name;
    std::string path;
};
// Reads records until fewer than four bytes remain. It shares no code with the instrument's own
// reader, so the file layout is checked and not just that writer and reader agree. The input has
// to be well formed, as the lengths in it are used as they come.
std::vector<Record> parseRecords(const std::vector<uint8_t>& b) {
    std::vector<Record> records;
    size_t at = 0;
    // Reads a count of characters, then two bytes for each, and keeps the low one, which is enough
    // for ASCII. "Lead" takes 4 + 4 * 2 = 12 bytes. The position is captured by reference and ends
    // up behind the text.
    auto wide = [&] {
        const uint32_t n = le32(b, at);
        at += 4;
        std::string text;
        for (uint32_t i = 0; i < n; ++i, at += 2)
            text.push_back(static_cast<char>(b[at]));
        return text;
    };
    while (at + 4 <= b.size()) {
        Record r;
        r.version = le32(b, at);
        at += 4;
        // Name and path are read in separate statements because each call moves the position;
        // their order is the order in the file.
        r.name = wide();
        r.path = wide();
        records.push_back(r);
    }
    return records;
}

// Replaces an existing file. The stream is a temporary, so the file is closed and complete when
// the function returns.
void writeBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A program-list document of this product whose 'bank' chunk holds `records` entry records, and a
// chunk of another id before it when asked.
std::vector<uint8_t> listDocument(size_t records, bool otherChunkOnly = false) {
    // The document is built in memory with the storage classes of the library, so a wrong number
    // of records sits in an otherwise well-formed file.
    OV::GP::CompressedMemoryStream document;
    EXPECT_TRUE(document.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 65536, 65536));
    EXPECT_TRUE(document.compressedStorage.create(&document, Instrument::programListTypeName(),
                                                  Instrument::kProgramListVersion, &document.memoryStorage));
    // The stream takes over the storage's byte order before the first entry is written, so that
    // records and storage agree.
    document.setByteOrder(document.compressedStorage.getByteOrder());
    document.compressedStorage.setCompressionMethod(OV::GP::CompressedStorage::methodZlib);
    // There is one chunk in either case: with otherChunkOnly its id is 'othr' in place of 'bank',
    // and the document holds no list chunk.
    document.compressedStorage.setChunkTag(otherChunkOnly ? fourCC("othr") : fourCC("bank"));
    const ProgramListEntry entry{"Extra", "/x/Extra.ohsv", nullptr};
    for (size_t i = 0; i < records; ++i)
        EXPECT_TRUE(Instrument::writeProgramListEntry(entry, document));
    document.compressedStorage.endDocument();
    // Taken after endDocument(), when the position stands behind the last byte. The bytes are then
    // copied, because the storage ends with this function.
    const int64_t size = document.memoryStorage.tell64();
    return {document.memoryStorage.data(), document.memoryStorage.data() + size};
}

// Adds a folder of its own for list files, so that tests can look through it for anything a save
// leaves behind.
class ProgramLists : public InstrumentFixture {
protected:
    fs::path listFile = folder / "lists" / "Mine.pls";
    void SetUp() override {
        InstrumentFixture::SetUp();
        fs::create_directories(listFile.parent_path());
    }
    // Fills the first slot, one in the middle and the last, so that a shift at either end shows.
    // The list must already have its 128 slots, as they are reached by index. "Pad 2.0" has a dot
    // that must not be taken for the start of an extension.
    static void useThree(Instrument& instrument) {
        instrument.programList[0] = {"Lead", "/s/Lead.ohsv", nullptr};
        instrument.programList[7] = {"Pad 2.0", "/s/Pad 2.0.ohsv", nullptr};
        instrument.programList[127] = {"Last", "/s/Last.ohsv", nullptr};
    }
};

TEST_F(ProgramLists, AListFileHolds128RecordsInOneZlibChunk) {
    TestInstrument instrument(&host, 0);
    instrument.programList.resize(Instrument::kProgramCount);
    useThree(instrument);
    ASSERT_TRUE(instrument.writeProgramList(listFile));

    const std::vector<uint8_t> file = readFile(listFile);
    // 60 bytes come before the chunk and 24 make up its header. The checks below read up to offset
    // 83, so the file has to be longer than that.
    ASSERT_GT(file.size(), 60u + 24u);
    // The type name has 24 characters and includes the product name, which lets a reader tell
    // another product's list from its own.
    const std::string typeName(reinterpret_cast<const char*>(file.data()) + 24, 24);
    EXPECT_EQ(typeName, "OV##ProgramList##Halvion");
    EXPECT_EQ(le32(file, 56), 1u) << "document version";
    const size_t chunk = 60;
    EXPECT_EQ(le32(file, chunk), fourCC("data"));
    EXPECT_EQ(le32(file, chunk + 8), fourCC("bank"));
    EXPECT_EQ(le32(file, chunk + 12), fourCC("zlib"));
    const uint32_t stored = le32(file, chunk + 16);
    // The unpacked size from the chunk header sets the buffer size. plainSize holds the capacity
    // before uncompress() and the bytes written after it, so the two comparisons show that the
    // header gives the exact size.
    std::vector<uint8_t> plain(le32(file, chunk + 20));
    uLongf plainSize = plain.size();
    ASSERT_EQ(::uncompress(plain.data(), &plainSize, file.data() + chunk + 24, stored), Z_OK);
    ASSERT_EQ(plainSize, plain.size());
    EXPECT_EQ(chunk + 24 + stored, file.size()) << "one chunk and nothing after it";

    const std::vector<Record> records = parseRecords(plain);
    ASSERT_EQ(records.size(), 128u);
    // Empty slots are written as records too: 125 of the 128 have an empty name, and a record's
    // position is its program number.
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].version, 3u);
        const std::string expected = i == 0 ? "Lead" : i == 7 ? "Pad 2.0" : i == 127 ? "Last" : "";
        EXPECT_EQ(records[i].name, expected) << i;
    }
    EXPECT_EQ(records[7].path, "/s/Pad 2.0.ohsv");

    RecordingHost otherHost;
    TestInstrument other(&otherHost, 0);
    other.programList.resize(Instrument::kProgramCount);
    // Slot 3 is empty in the file. Loading has to clear this entry and release its payload, which
    // the count of 1 in freed confirms.
    other.programList[3] = {"Gone", "/g.ohsv", new TestInstrument::Payload{1}};
    ASSERT_TRUE(other.loadProgramList(listFile));
    size_t used = 0;
    for (size_t i = 0; i < other.programList.size(); ++i) {
        used += other.programList[i].name.empty() ? 0 : 1;
        EXPECT_EQ(other.programList[i].name, instrument.programList[i].name) << i;
        EXPECT_EQ(other.programList[i].path, instrument.programList[i].path) << i;
    }
    EXPECT_EQ(used, 3u);
    EXPECT_EQ(other.freed, 1);
    // The host gets a single notice with -1 for the whole list, not one for each entry.
    EXPECT_EQ(otherHost.programNames, std::vector<int32_t>{-1});
}

TEST_F(ProgramLists, AListOfAnotherProductIsRefusedAndTheListStays) {
    TestInstrument writer(&host, 0);
    writer.programList.resize(Instrument::kProgramCount);
    useThree(writer);
    // The product name goes into the type name when the list is written. It is shared state, so it
    // is set back before the reader runs.
    PresetManagerDB::setProductName("Aurelyn");
    ASSERT_TRUE(writer.writeProgramList(listFile));
    PresetManagerDB::setProductName("Halvion");

    TestInstrument reader(&host, 0);
    reader.programList.resize(Instrument::kProgramCount);
    reader.programList[5] = {"Mine", "/m.ohsv", nullptr};
    EXPECT_FALSE(reader.loadProgramList(listFile));
    EXPECT_EQ(reader.programList[5].name, "Mine");
    EXPECT_FALSE(reader.loadProgramList(folder / "missing.pls"));
    EXPECT_EQ(reader.programList[5].name, "Mine");
}

// A damaged list file is refused as a whole, before anything changes: the user's list keeps every
// entry and payload, and the host hears of no change. The damage a copy or a disk does: files cut
// short, bytes changed, records missing or one too many, no list chunk, and names that are no file.
TEST_F(ProgramLists, ADamagedListLeavesTheListAsItWas) {
    TestInstrument writer(&host, 0);
    writer.programList.resize(Instrument::kProgramCount);
    // All 128 slots are in use here, so a list taken over even in part would show in the reader's
    // mostly empty one.
    for (size_t i = 0; i < Instrument::kProgramCount; ++i)
        writer.programList[i] = {"Imported " + std::to_string(i),
                                 "/i/Imported " + std::to_string(i) + ".ohsv", nullptr};
    ASSERT_TRUE(writer.writeProgramList(listFile));
    const std::vector<uint8_t> good = readFile(listFile);
    // Keeps a share of the file, rounded down. For the last case 1.0 - 0.5 / size leads to size -
    // 0.5, which the cast turns into size - 1: just the last byte is missing.
    const auto cut = [&](double share) {
        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() * share));
    };
    // 16 bytes of the compressed records changed, at places a seed picks.
    const auto flipped = [&](uint32_t seed) {
        std::vector<uint8_t> bytes = good;
        // std::mt19937 yields a fixed sequence for a given seed, so a failing case can be
        // repeated.
        std::mt19937 pick(seed);
        // Offsets start at 84 = 60 + 24, behind both headers, so the compressed data is hit. The
        // XOR value lies between 1 and 255 and is never 0, so each step alters the byte it picks.
        for (int i = 0; i < 16; ++i)
            bytes[84 + pick() % (bytes.size() - 84)] ^= static_cast<uint8_t>(1 + pick() % 255);
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut at 25 %", cut(0.25)},
        {"cut at 50 %", cut(0.50)},
        {"cut at 90 %", cut(0.90)},
        {"cut by its last byte", cut(1.0 - 0.5 / good.size())},
        {"16 bytes changed, 1", flipped(1)},
        {"16 bytes changed, 2", flipped(2)},
        {"16 bytes changed, 3", flipped(3)},
        {"16 bytes changed, 4", flipped(4)},
        {"127 records", listDocument(127)},
        {"129 records", listDocument(129)},
        {"no list chunk", listDocument(128, true)},
        {"empty", {}},
    };
    const auto damaged = folder / "lists" / "Damaged.pls";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(damaged, c.bytes);
        // A new host and reader for each case, so that freed and programNames count this one load.
        RecordingHost readerHost;
        TestInstrument reader(&readerHost, 0);
        reader.programList.resize(Instrument::kProgramCount);
        reader.programList[0] = {"Mine", "/m/Mine.ohsv", nullptr};
        reader.programList[5] = {"Kept", "/m/Kept.ohsv", new TestInstrument::Payload{5}};
        reader.programList[127] = {"Last", "/m/Last.ohsv", nullptr};
        // The whole file has to be read and checked before the first slot is touched. If entries
        // were replaced while reading, a file cut at 90 % could already have overwritten slot 0 by
        // the time the error appears.
        EXPECT_FALSE(reader.loadProgramList(damaged));
        EXPECT_EQ(reader.programList[0].name, "Mine");
        EXPECT_EQ(reader.programList[5].path, fs::path("/m/Kept.ohsv"));
        EXPECT_NE(reader.programList[5].payload, nullptr);
        EXPECT_EQ(reader.programList[127].name, "Last");
        size_t used = 0;
        // Counting the used slots also catches imported entries in places that the checks above do
        // not look at.
        for (const ProgramListEntry& entry : reader.programList)
            used += entry.name.empty() ? 0 : 1;
        EXPECT_EQ(used, 3u);
        EXPECT_EQ(reader.freed, 0);
        EXPECT_TRUE(readerHost.programNames.empty());
    }
    // The same list undamaged takes the list's place.
    writeBytes(damaged, good);
    // Same path and same way of writing as the damaged files, so the refusals were due to the
    // content.
    TestInstrument reader(&host, 0);
    reader.programList.resize(Instrument::kProgramCount);
    ASSERT_TRUE(reader.loadProgramList(damaged));
    EXPECT_EQ(reader.programList[127].name, "Imported 127");

    // A FIFO, a folder and a device as the list: refused at once, never waited on.
    TestInstrument other(&host, 0);
    other.programList.resize(Instrument::kProgramCount);
    other.programList[9] = {"Nine", "/n.ohsv", nullptr};
    // Opening a FIFO for reading normally blocks until a writer comes. The watchdog keeps the test
    // from hanging, and a true result from finish() means that the load did wait.
    OV::TESTING::FifoWatchdog fifo(folder / "lists" / "Pipe.pls");
    EXPECT_FALSE(other.loadProgramList(fifo.path()));
    EXPECT_FALSE(fifo.finish()) << "the import waited on a FIFO";
    fs::create_directories(folder / "lists" / "Folder.pls");
    EXPECT_FALSE(other.loadProgramList(folder / "lists" / "Folder.pls"));
    // This device delivers zeros without end, so reading it to the end of the file would not
    // return.
    EXPECT_FALSE(other.loadProgramList("/dev/zero"));
    EXPECT_EQ(other.programList[9].name, "Nine");
}

// The longest file name the file system takes saves and loads as a list like any other.
TEST_F(ProgramLists, AListWithTheLongestNameSavesAndLoads) {
    TestInstrument instrument(&host, 0);
    instrument.programList.resize(Instrument::kProgramCount);
    useThree(instrument);
    // 246 letters and ".pls" make 250 characters. That leaves little of the 255 bytes common file
    // systems allow, so a save cannot add much to the name for a file of its own.
    const fs::path longList = listFile.parent_path() / (std::string(246, 'L') + ".pls");
    ASSERT_TRUE(instrument.writeProgramList(longList));
    ASSERT_TRUE(instrument.writeProgramList(longList)) << "the second save replaces the first";
    TestInstrument reader(&host, 0);
    reader.programList.resize(Instrument::kProgramCount);
    ASSERT_TRUE(reader.loadProgramList(longList));
    EXPECT_EQ(reader.programList[7].name, "Pad 2.0");
    size_t files = 0;
    // Whatever lies beside the list is a leftover of one of the two saves.
    for (const auto& item : fs::directory_iterator(longList.parent_path()))
        files += item.path() != longList ? 1 : 0;
    EXPECT_EQ(files, 0u);
}

// List saves killed at random moments, as the program is when it crashes while it exports: the file
// is always a whole list, and the next save leaves nothing beside it.
TEST_F(ProgramLists, KilledSavesLeaveAWholeListAndTheNextSaveCleansUp) {
    TestInstrument instrument(&host, 0);
    instrument.programList.resize(Instrument::kProgramCount);
    useThree(instrument);
    ASSERT_TRUE(instrument.writeProgramList(listFile));
    // A fixed seed repeats the same delays in each run.
    std::mt19937 pick(142);
    for (int round = 0; round < 40; ++round) {
        // The kill comes after 0 to 2999 microseconds, so over 40 rounds it can strike at
        // different stages of a save.
        ASSERT_TRUE(OV::TESTING::killedWhileWriting(
            [&](int n) {
                // A name made from the round and n varies the content from save to save, so the
                // rounds do not keep writing identical files.
                instrument.programList[1].name = "Round " + std::to_string(round) + "." + std::to_string(n);
                return instrument.writeProgramList(listFile);
            },
            std::chrono::microseconds(pick() % 3000)));
        // A damaged list is refused, so a successful load means that the file is whole. Which save
        // it came from is left open, since the kill may strike before or after a replacement.
        TestInstrument reader(&host, 0);
        reader.programList.resize(Instrument::kProgramCount);
        ASSERT_TRUE(reader.loadProgramList(listFile)) << "round " << round;
        EXPECT_EQ(reader.programList[127].name, "Last");
    }
    // This save runs undisturbed and also has to clear what the killed ones left: afterwards the
    // list is alone in its folder.
    ASSERT_TRUE(instrument.writeProgramList(listFile));
    for (const auto& item : fs::directory_iterator(listFile.parent_path()))
        EXPECT_EQ(item.path(), listFile);
}

TEST_F(ProgramLists, TheDefaultListIsReplacedWholeOrNotAtAll) {
    initContentFolders();
    TestInstrument instrument(&host, 0);
    instrument.programList.resize(Instrument::kProgramCount);
    useThree(instrument);
    const fs::path defaultList = userRoot / "DefaultProgramLst.pls";
    ASSERT_TRUE(instrument.saveDefaultProgramList());
    const std::vector<uint8_t> first = readFile(defaultList);

    instrument.programList[0].name = "Lead Changed";
    ASSERT_TRUE(instrument.saveDefaultProgramList());
    EXPECT_NE(readFile(defaultList), first) << "an existing list is replaced";

    // A list that cannot take the old one's place (a folder holds its name) fails and leaves no new file.
    fs::remove(defaultList);
    // The folder is given content, so it cannot simply be replaced. The save has to report the
    // failure and leave what is inside untouched.
    fs::create_directories(defaultList / "inside");
    EXPECT_FALSE(instrument.saveDefaultProgramList());
    EXPECT_TRUE(fs::is_directory(defaultList / "inside"));
    for (const auto& item : fs::directory_iterator(userRoot))
        EXPECT_EQ(item.path().extension() == ".tmp", false) << item.path();
}

TEST_F(ProgramLists, NamesTheHostSees) {
    // The local variable hides the method of the same name even in its own initialiser, hence
    // this->. It owns the instrument, so it must live as long as the reference below.
    auto started = this->started();
    TestInstrument& instrument = *started;
    instrument.programList[5] = {"Five", "/5.ohsv", nullptr};
    instrument.setText("doc_name", "Current Sound");
    // With -1 the host asks for the current program: the current entry's name if the list is on
    // and the entry is used, otherwise the name of the document. A valid index gives the entry's
    // name or "<empty>", or "<disabled>" while the list is off. 200 lies outside the 128 slots and
    // leaves the caller's text as it was.
    const struct {
        bool enabled;
        int32_t index;
        std::string expected;
    } cases[] = {
        {true, 5, "Five"},
        {true, 6, "<empty>"},
        {false, 5, "<disabled>"},
        {true, 200, "unchanged"},
        {false, -1, "Current Sound"},
        {true, -1, "Current Sound"}, // the current entry 0 is empty
    };
    for (const auto& c : cases) {
        instrument.programListEnabled = c.enabled;
        std::string name = "unchanged";
        instrument.getProgramName(c.index, name);
        EXPECT_EQ(name, c.expected) << c.enabled << " " << c.index;
        std::string list;
        // The list's own name depends on the switch alone; even 200 and -1 get an answer.
        instrument.getProgramListName(c.index, list);
        EXPECT_EQ(list, c.enabled ? "Default" : "<disabled>");
    }
    instrument.programListEnabled = true;
    // The current entry now has a name, so -1 gives "Five" although the document is still called
    // "Current Sound".
    instrument.currentProgramIndex = 5;
    std::string current;
    instrument.getProgramName(-1, current);
    EXPECT_EQ(current, "Five");
}

TEST_F(ProgramLists, SelectingWaitsForTheProductScanAndDefersOnlyTheReset) {
    auto started = this->started();
    TestInstrument& instrument = *started;
    // Starting may already have refreshed the host, so later counts are taken relative to this
    // value.
    const int refreshesAtStart = host.refreshes;
    instrument.programListEnabled = true;
    auto* payload = new TestInstrument::Payload{1, 2, 3};
    instrument.programList[3] = {"Three", "/3.ohsv", payload};

    ASSERT_NE(PAClient::instance().getState(), PAClient::Done);
    // Until the product scan is done a selection has no effect at all: the current index stays 0,
    // no payload is applied and the host is not refreshed.
    instrument.selectProgram(3, 2);
    EXPECT_EQ(instrument.getProgram(), 0);
    EXPECT_TRUE(instrument.applied.empty());
    EXPECT_EQ(host.refreshes, refreshesAtStart);

    // Product administration is not running here: the refused load ends the wait at once.
    instrument.startAsyncProductScan();
    ASSERT_EQ(PAClient::instance().getState(), PAClient::Done);
    instrument.setText("doc_name", "Before");
    instrument.selectProgram(3, 2);
    EXPECT_EQ(instrument.getProgram(), 3);
    ASSERT_EQ(instrument.applied.size(), 1u);
    // The same pointer shows that the entry's own payload was applied, and the 2 that the mode was
    // passed on.
    EXPECT_EQ(instrument.applied[0], std::make_pair(static_cast<void*>(payload), 2));
    EXPECT_EQ(instrument.loadedProgramIndex, -1);
    EXPECT_EQ(host.refreshes, refreshesAtStart + 1);
    EXPECT_EQ(text(instrument, "doc_name"), "Before") << "the reset waits for the posted event";
    // Mode 2 puts exactly one event in the queue. Draining it runs the reset, after which the
    // document no longer has its old name.
    EXPECT_EQ(OV::UIA::DETAIL::drainAsyncEvents(100), 1u);
    EXPECT_NE(text(instrument, "doc_name"), "Before");

    // Other modes reset at once; an entry without a payload only becomes current.
    instrument.setText("doc_name", "Before");
    // In mode 0 the name has changed before any event is drained, and the queue stays empty.
    instrument.selectProgram(3, 0);
    EXPECT_NE(text(instrument, "doc_name"), "Before");
    EXPECT_EQ(OV::UIA::DETAIL::drainAsyncEvents(100), 0u);
    instrument.selectProgram(4, 2);
    EXPECT_EQ(instrument.getProgram(), 4);
    EXPECT_EQ(instrument.applied.size(), 2u);
    // One refresh for each of the three selections so far, including the one of an entry without a
    // payload.
    EXPECT_EQ(host.refreshes, refreshesAtStart + 3);
    // One past the last slot: the request is ignored and entry 4 stays current.
    instrument.selectProgram(128, 0);
    EXPECT_EQ(instrument.getProgram(), 4);

    // Right after a state load the current entry is not selected again; others are.
    instrument.pendingLoadBlock.state->store(OneShotTimerBlock::Pending);
    instrument.pendingLoadBlock.startTimerIfPending(); // no application object: stays pending
    EXPECT_TRUE(instrument.pendingLoadBlock.isBlocking());
    const size_t appliedBefore = instrument.applied.size();
    // Entry 4 needs a payload now. Without one nothing would be applied in any case, and a blocked
    // selection would look like an ordinary one.
    instrument.programList[4].payload = new TestInstrument::Payload{4};
    instrument.selectProgram(4, 0);
    EXPECT_EQ(instrument.applied.size(), appliedBefore);
    instrument.selectProgram(3, 0);
    EXPECT_EQ(instrument.applied.size(), appliedBefore + 1);
    instrument.pendingLoadBlock.state->store(OneShotTimerBlock::Elapsed);
    // Entry 3 is current by now, so this is the kind of selection that was blocked for entry 4.
    // With the block elapsed it goes through.
    instrument.selectProgram(3, 0);
    EXPECT_EQ(instrument.applied.size(), appliedBefore + 2);

    // Without an event queue the deferred reset is done at once.
    OV::UIA::destroyAsyncEventWindow();
    instrument.setText("doc_name", "Before");
    // Nothing would deliver a posted event any more, so mode 2 must reset within the call; there
    // is no drain before the check.
    instrument.selectProgram(3, 2);
    EXPECT_NE(text(instrument, "doc_name"), "Before");
}

TEST_F(ProgramLists, AssigningAFileNamesTheEntryAfterIt) {
    TestInstrument instrument(&host, 0);
    instrument.programList.resize(Instrument::kProgramCount);
    const fs::path sound = userSounds / "Lead One.ohsv";
    writeSoundFile(sound, {}, 0x01020304);
    auto* payload = new TestInstrument::Payload{9};
    instrument.programList[2] = {"Old", sound, payload};
    // Assigning the path the entry already has returns without effect. Otherwise the payload would
    // be released and the name "Old" replaced by "Lead One".
    instrument.setProgramListEntry(2, sound);
    EXPECT_EQ(instrument.programList[2].payload, payload) << "the same path changes nothing";
    EXPECT_EQ(instrument.programList[2].name, "Old");

    instrument.programListEnabled = true;
    const fs::path other = userSounds / "Pad Two.ohsv";
    writeSoundFile(other, {}, 0x0A0B0C0D);
    // A new path releases the old payload, takes the name from the file name without its extension
    // and, as the list is on, reads the new sound's state into a fresh payload.
    instrument.setProgramListEntry(2, other);
    EXPECT_EQ(instrument.freed, 1);
    EXPECT_EQ(instrument.programList[2].name, "Pad Two");
    ASSERT_NE(instrument.programList[2].payload, nullptr) << "filled at once while the list is on";
    EXPECT_EQ(*static_cast<TestInstrument::Payload*>(instrument.programList[2].payload),
              Bytes().u32(0x0A0B0C0D).data);
    // One notice in total: the assignment of the unchanged path sent none.
    EXPECT_EQ(host.programNames, std::vector<int32_t>{-1});

    // A missing file and an entry without a path both give code 1.
    ProgramListEntry missing{"Gone", folder / "nowhere" / "Gone.ohsv", nullptr};
    EXPECT_EQ(instrument.fillProgramListEntry(missing), 1u);
    ProgramListEntry empty;
    EXPECT_EQ(instrument.fillProgramListEntry(empty), 1u);
}

TEST_F(ProgramLists, EntriesAreFilledFromSoundsOfBothFormats) {
    TestInstrument instrument(&host, 0);
    const fs::path container = userSounds / "Modern.ohsv";
    writeSoundFile(container, {}, 0xC0FFEE01);
    const fs::path older = userSounds / "Older.vsd";
    OlderDocument document;
    // The state is taken from the 'prst' chunk, here 0x1234 and 0x5678. The 'tnrs' chunk before it
    // must be passed over, as its values do not appear in the expected payload.
    document.chunks = {{fourCC("tnrs"), {7, 7}}, {fourCC("prst"), {0x1234, 0x5678}}};
    document.write(older);
    OlderDocument withoutState;
    withoutState.chunks = {};
    withoutState.write(userSounds / "Stateless.vsd");
    OlderDocument otherKind;
    otherKind.firstChunk = fourCC("perf");
    otherKind.write(userSounds / "Performance.vsd");
    // Code 0 means filled, 1 that the file is missing, 3 that the document starts with another
    // kind of chunk, and 6 that it holds no state. An empty payload marks the failures, after
    // which the entry must still hold null.
    const struct {
        fs::path path;
        uint32_t result;
        std::vector<uint8_t> payload;
    } cases[] = {
        {container, 0, Bytes().u32(0xC0FFEE01).data}, {older, 0, Bytes().u32(0x1234).u32(0x5678).data},
        {userSounds / "Stateless.vsd", 6, {}},        {userSounds / "Performance.vsd", 3, {}},
        {userSounds / "Missing.vsd", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        ProgramListEntry entry{"Entry", c.path, nullptr};
        EXPECT_EQ(instrument.fillProgramListEntry(entry), c.result);
        if (c.payload.empty()) {
            EXPECT_EQ(entry.payload, nullptr);
        } else {
            ASSERT_NE(entry.payload, nullptr);
            EXPECT_EQ(*static_cast<TestInstrument::Payload*>(entry.payload), c.payload);
            // The entry is a local outside programList, so the test itself has to hand the payload
            // back to the instrument for release.
            instrument.freeEntryPayload(entry.payload);
        }
    }
}

TEST_F(ProgramLists, AnEntryWhoseFileMovedToTheProductFolderFollowsIt) {
    TestInstrument instrument(&host, 0);
    const fs::path moved = userSounds / "Bass" / "Deep.ohsv";
    writeSoundFile(moved, {}, 0xBA55);
    // The entry points to the older shared location, where no file exists. The rest of the path,
    // Bass/Deep.ohsv, is looked up under the user sounds, as locateSoundFile() does for a moved
    // file.
    ProgramListEntry entry{
        "Deep", documents / "Orvalis" / "Shared Content" / "Sounds" / "Halvion" / "Bass" / "Deep.ohsv",
        nullptr};
    EXPECT_EQ(instrument.fillProgramListEntry(entry), 0u);
    // The entry itself takes the new path, so a later fill finds the file directly.
    EXPECT_EQ(entry.path, moved);
    ASSERT_NE(entry.payload, nullptr);
    EXPECT_EQ(*static_cast<TestInstrument::Payload*>(entry.payload), Bytes().u32(0xBA55).data);
    instrument.freeEntryPayload(entry.payload);
}

TEST_F(ProgramLists, MakingAnEntryCurrentAndFollowingTheHostsProgram) {
    auto started = this->started();
    TestInstrument& instrument = *started;
    const fs::path sound = userSounds / "Warm Pad.ohsv";
    writeSoundFile(sound, {}, 0x77);
    instrument.programList[6] = {"Warm Pad", sound, nullptr};

    // With the list off the entry's file becomes the current sound.
    instrument.loadProgramListEntry(6, 0);
    EXPECT_EQ(instrument.getProgram(), 6);
    EXPECT_EQ(text(instrument, "DocPath"), sound.string());
    EXPECT_EQ(instrument.engineState, 0x77u);
    const int changes = instrument.soundChanges;

    // With it on only a payload is applied.
    instrument.programListEnabled = true;
    auto* payload = new TestInstrument::Payload{6};
    instrument.programList[6].payload = payload;
    // Now the file stays unread. The payload goes to the engine and the document is reset within
    // the call, so its path is empty and no entry counts as loaded.
    instrument.loadProgramListEntry(6, 1);
    ASSERT_EQ(instrument.applied.size(), 1u);
    EXPECT_EQ(instrument.applied[0], std::make_pair(static_cast<void*>(payload), 1));
    EXPECT_EQ(instrument.loadedProgramIndex, -1);
    EXPECT_EQ(text(instrument, "DocPath"), "") << "the document was reset";

    // The header follows the host's program: the entry's row comes into the document once.
    const int refreshes = host.refreshes;
    // Entry 6 is current while the loaded index is -1, so its row is brought into the document,
    // with one sound change and one refresh. The repeated call finds both indexes equal and does
    // nothing.
    instrument.syncCurrentProgram();
    EXPECT_EQ(instrument.loadedProgramIndex, 6);
    EXPECT_EQ(text(instrument, "DocPath"), sound.string());
    EXPECT_EQ(instrument.soundChanges, changes + 1);
    EXPECT_EQ(host.refreshes, refreshes + 1);
    instrument.syncCurrentProgram();
    EXPECT_EQ(host.refreshes, refreshes + 1) << "nothing new to show";
    // The fields are set directly, so the loaded index stays at 6 while the current one moves to
    // 2. syncCurrentProgram() must not replace the loaded row, even with programChanged set.
    instrument.currentProgramIndex = 2;
    instrument.programChanged = true;
    instrument.syncCurrentProgram();
    EXPECT_EQ(instrument.loadedProgramIndex, 6) << "a loaded state is not replaced";
}

} // namespace
} // namespace OV::SND::TESTS
