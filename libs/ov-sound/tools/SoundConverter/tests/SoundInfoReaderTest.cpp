/*
 * Builds small chunk documents on disk and checks what comes back at three levels: SoundInfoReader
 * on one file, readSoundInfoFromDocument appending to a list, and walkSoundDocument driving a
 * reader chunk by chunk. In the reader tests the first chunk decides the file kind and type code,
 * the info chunk fills the record, and a successful read ends with a word for the kind among the
 * attributes. The walk tests swap in a reader that logs chunk ids and gives a fixed answer, so the
 * walk's own stopping and failure rules show. The last test feeds truncated and bit-flipped files
 * to the same reader.
 */
#include "ChunkDocumentFixture.h"
#include "SoundConverterEnvironment.h"

#include "ov-sound/tools/SoundConverter/SoundInfoReader_SND.h"

namespace OV::SND::TESTS {
namespace {

using OV::GP::fourCC;
using Set = std::set<std::string>;

// The name "Older" and the attribute "Bright" are what the assertions look for in the record, so a
// change here has to be made there too.
const std::string kInfoXml =
    soundInfoXml("322", "<properties><name>Older</name></properties>"
                        "<attributes><attribute><value>Bright</value></attribute></attributes>");

class SoundInfoReading : public SoundConverterTest {
protected:
    OV::TESTING::TempFolder folder{"ov-soundinfo-reader"};
    // Initialised from folder, so it has to stay declared after it. Tests that write several
    // documents overwrite this one path.
    std::filesystem::path file = folder / "older.vsd";
};

// An info chunk as a document of that version stores it.
std::vector<uint8_t> infoFor(uint32_t version) {
    // The info chunk changes form at 307. The table below tests both sides: the framed form is
    // accepted at 306 and refused at 307, the raw form the other way round.
    return version >= 307 ? rawXml(kInfoXml) : framedChunk(kInfoXml);
}

TEST_F(SoundInfoReading, DocumentKindsAndVersions) {
    // The expected type code is the third word here ('OvHa'), as in the version 2 row ('Type').
    // For 'vifx' and 'vmid' it is the second word.
    const auto ssnd = Chunk{fourCC("ssnd"), words({1, fourCC("-OV-"), fourCC("OvHa")})};
    // Many rows come in pairs on either side of a limit: sound 325 reads and 326 gives 3,
    // performance 305 reads and 306 gives 2, a leading info chunk reads at 304 and gives 3 at 305.
    // Moving a version limit in the reader means moving both rows of its pair.
    struct Case {
        const char* what;
        const char* type;
        uint32_t version;
        std::vector<Chunk> chunks;
        int32_t result;
        uint32_t fileKind;
        uint32_t typeCode;
        const char* word; // added to the attributes; null for none
    } cases[] = {
        {"sound 325", kSoundType, 325, {ssnd, {fourCC("info"), infoFor(325)}}, 0, 3, fourCC("OvHa"), "Sound"},
        {"sound 326", kSoundType, 326, {ssnd, {fourCC("info"), infoFor(326)}}, 3, 0, 0, nullptr},
        {"ssnd version 2",
         kSoundType,
         320,
         {{fourCC("ssnd"), words({2, 0, fourCC("Type"), 9})}, {fourCC("info"), infoFor(320)}},
         0,
         3,
         fourCC("Type"),
         "Sound"},
        {"ssnd version 3",
         kSoundType,
         320,
         {{fourCC("ssnd"), words({3, 0, 0, 0})}, {fourCC("info"), infoFor(320)}},
         3,
         0,
         0,
         nullptr},
        {"performance 305",
         kPerformanceType,
         305,
         {{fourCC("vsnd"), words({1})}, {fourCC("info"), infoFor(305)}},
         0,
         2,
         0,
         "Sound"},
        {"performance 306",
         kPerformanceType,
         306,
         {{fourCC("vsnd"), words({1})}, {fourCC("info"), infoFor(306)}},
         2,
         0,
         0,
         nullptr},
        {"vsnd flagged",
         kPerformanceType,
         300,
         {{fourCC("vsnd"), words({2, 1})}, {fourCC("info"), infoFor(300)}},
         0,
         1,
         0,
         "Performance"},
        {"info first at 305", kSoundType, 305, {{fourCC("info"), infoFor(305)}}, 3, 0, 0, nullptr},
        {"info first at 304", kSoundType, 304, {{fourCC("info"), infoFor(304)}}, 0, 2, 0, "Sound"},
        {"performance info first",
         kPerformanceType,
         304,
         {{fourCC("info"), infoFor(304)}},
         0,
         1,
         0,
         "Performance"},
        {"effect",
         kSoundType,
         320,
         {{fourCC("vifx"), words({1, fourCC("Efx1")})}, {fourCC("info"), infoFor(320)}},
         0,
         4,
         fourCC("Efx1"),
         "Effect"},
        {"midi sound",
         kSoundType,
         320,
         {{fourCC("vmid"), words({1, fourCC("Mid1")})}, {fourCC("info"), infoFor(320)}},
         0,
         5,
         fourCC("Mid1"),
         "MIDI"},
        {"info framed at 306",
         kSoundType,
         306,
         {ssnd, {fourCC("info"), framedChunk(kInfoXml)}},
         0,
         3,
         fourCC("OvHa"),
         "Sound"},
        {"info raw at 306", kSoundType, 306, {ssnd, {fourCC("info"), rawXml(kInfoXml)}}, 3, 0, 0, nullptr},
        {"info sized at 307",
         kSoundType,
         307,
         {ssnd, {fourCC("info"), rawXml(kInfoXml)}},
         0,
         3,
         fourCC("OvHa"),
         "Sound"},
        {"info framed at 307",
         kSoundType,
         307,
         {ssnd, {fourCC("info"), framedChunk(kInfoXml)}},
         3,
         0,
         0,
         nullptr},
        {"no info after the first",
         kSoundType,
         320,
         {ssnd, {fourCC("prst"), words({1})}, {fourCC("info"), infoFor(320)}},
         3,
         0,
         0,
         nullptr},
        {"unknown first chunk",
         kSoundType,
         320,
         {{fourCC("junk"), words({1})}, {fourCC("info"), infoFor(320)}},
         3,
         0,
         0,
         nullptr},
        {"other type", "#OV#Other#", 300, {ssnd, {fourCC("info"), infoFor(300)}}, 3, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        writeChunkDocument(file, c.type, c.version, c.chunks);
        SoundInfoReader reader;
        EXPECT_EQ(reader.readFile(file), c.result) << c.what;
        // Rows with a nonzero result end here, so their fileKind and typeCode columns are not
        // compared. It also keeps the null word of those rows away from count(), which would build
        // a std::string from a null pointer.
        if (c.result != 0) continue;
        EXPECT_EQ(reader.fileKind, c.fileKind) << c.what;
        EXPECT_EQ(reader.typeCode, c.typeCode) << c.what;
        EXPECT_EQ(reader.record.name, "Older") << c.what;
        EXPECT_EQ(reader.record.attributes.count("Bright"), 1u) << c.what;
        EXPECT_EQ(reader.record.attributes.count(c.word), 1u) << c.what;
        EXPECT_EQ(reader.currentWalk, nullptr) << c.what;
    }
}

TEST_F(SoundInfoReading, CompressedChunksAndTheFileKindWords) {
    writeChunkDocument(file, kSoundType, 320,
                       {{fourCC("vifx"), words({1, 7})}, {fourCC("info"), infoFor(320)}}, true);
    // Starts with one entry to show that a read appends: the new record is expected at index 1 and
    // the old entry stays.
    std::vector<SoundInfo> list(1);
    ASSERT_EQ(readSoundInfoFromDocument(file, list), 0);
    ASSERT_EQ(list.size(), 2u);
    // Compares the whole set, unlike the table above, which looks for one word. An effect document
    // is expected to carry "Sound" as well as "Effect".
    EXPECT_EQ(list[1].attributes, (Set{"Bright", "Effect", "Sound"}));

    // A missing file and a file without a header both give 5 from this function, while
    // SoundInfoReader::readFile gives 1 for the same two files. Neither may add an entry to the
    // list.
    EXPECT_EQ(readSoundInfoFromDocument(folder / "missing.vsd", list), 5);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next line reads it.
    std::ofstream(folder / "plain.vsd") << "plain text, no document header at all";
    EXPECT_EQ(readSoundInfoFromDocument(folder / "plain.vsd", list), 5);
    EXPECT_EQ(list.size(), 2u);
    SoundInfoReader missing;
    EXPECT_EQ(missing.readFile(folder / "missing.vsd"), 1);
    // Without a document header the file does not open as a document.
    SoundInfoReader plain;
    EXPECT_EQ(plain.readFile(folder / "plain.vsd"), 1);

    // A failed read adds no word.
    SoundInfoReader failed;
    // Kind 4 yields "Effect" after a successful read, so an empty attribute set can only come from
    // the false passed to completeRead.
    failed.fileKind = 4;
    failed.completeRead(false);
    EXPECT_TRUE(failed.record.attributes.empty());
}

// Records the chunks a walk hands it and answers each with the same answer.
class RecordingReader : public ISoundFileReader, public ReaderWriterBase {
public:
    explicit RecordingReader(int32_t answer) : answer(answer) {}
    bool beginDocument(uint32_t, GP::Stream&, uint32_t) override { return true; }
    // Keeps the value currentWalk has during the walk, because it is expected to be null again
    // once the walk has returned.
    void beginChunks(uint32_t) override { walkDuringChunks = currentWalk; }
    int32_t readChunk(uint32_t id, GP::Stream&, uint32_t) override {
        seen.push_back(id);
        return answer;
    }
    void completeRead(bool succeeded) override { completed = succeeded ? 1 : 0; }

    int32_t answer;
    std::vector<uint32_t> seen;
    SoundDocumentWalk* walkDuringChunks = nullptr;
    // -1 means completeRead was not called, 0 that it was told of a failure, 1 of a success.
    int completed = -1;
};

// Gives -1 when the file does not open, a value no test expects, so a setup problem cannot pass
// for a walk result of 0 or 4.
int32_t walkFile(const std::filesystem::path& file, RecordingReader& reader, SoundDocumentWalk& walk) {
    OV::GP::CompressedFileStream in;
    if (!in.create(file, OV::GP::IStorage::ModeRead, kSoundType, 400)) return -1;
    return walkSoundDocument(walk, in.compressedStorage, in, reader);
}

TEST_F(SoundInfoReading, WalkEndsAtTheClosingChunkOfItsOwnDepth) {
    writeChunkDocument(file, kSoundType, 320,
                       {{fourCC("ssnd"), words({1})},
                        {fourCC("info"), words({1})},
                        {fourCC("ssnd"), words({2})},
                        {fourCC("xxxx"), words({1})},
                        {fourCC("SSND"), {}},
                        {fourCC("yyyy"), words({1})},
                        {fourCC("SSND"), {}},
                        {fourCC("zzzz"), words({1})}});
    struct BeginSsnd : RecordingReader {
        BeginSsnd() : RecordingReader(ChunkSkip) {}
        bool beginDocument(uint32_t, GP::Stream& stream, uint32_t) override {
            // Reads the single word of the leading 'ssnd' chunk, so the walk goes on with 'info'
            // and the opening chunk is missing from seen.
            stream.readUInt32();
            return true;
        }
    } reader;
    SoundDocumentWalk walk;
    EXPECT_EQ(walkFile(file, reader, walk), 0);
    // The second 'ssnd' goes one level deeper and the first 'SSND' only closes that level, so
    // 'yyyy' is still handed over. The second 'SSND' closes the level the walk began on, and
    // 'zzzz' after it is not reached. Closing chunks are not handed to the reader.
    EXPECT_EQ(reader.seen,
              (std::vector<uint32_t>{fourCC("info"), fourCC("ssnd"), fourCC("xxxx"), fourCC("yyyy")}));
    EXPECT_EQ(reader.completed, 1);
    EXPECT_EQ(reader.walkDuringChunks, &walk);
    EXPECT_EQ(reader.currentWalk, nullptr);
    // After the walk neither the use count nor the storage pointer may remain, since the stream
    // inside walkFile is already gone.
    EXPECT_EQ(walk.useCount, 0u);
    EXPECT_EQ(walk.storage, nullptr);
}

TEST_F(SoundInfoReading, WalkFailuresAndItsEnd) {
    // 'crng' opens nothing: the walk goes to the document's end.
    writeChunkDocument(
        file, kSoundType, 320,
        {{fourCC("info"), words({1})}, {fourCC("aaaa"), words({1})}, {fourCC("bbbb"), words({1})}});
    struct Case {
        const char* what;
        int32_t answer;
        int32_t result;
        size_t seen;
    } cases[] = {
        {"skip to the end", ISoundFileReader::ChunkSkip, 0, 3},
        {"done at once", ISoundFileReader::ChunkDone, 0, 1},
        {"failure", ISoundFileReader::ChunkFailed, 4, 1},
        {"unknown answer", 7, 4, 1},
        // Answering "consumed" without reading would repeat the same chunk for ever.
        {"no progress", ISoundFileReader::ChunkConsumed, 4, 1},
    };
    for (const Case& c : cases) {
        RecordingReader reader(c.answer);
        SoundDocumentWalk walk;
        EXPECT_EQ(walkFile(file, reader, walk), c.result) << c.what;
        EXPECT_EQ(reader.seen.size(), c.seen) << c.what;
        // Once the document has begun, a failing walk still calls completeRead, with false. The
        // refused document below differs: there completed stays -1.
        EXPECT_EQ(reader.completed, c.result == 0 ? 1 : 0) << c.what;
    }

    struct Refusing : RecordingReader {
        Refusing() : RecordingReader(ChunkSkip) {}
        bool beginDocument(uint32_t, GP::Stream&, uint32_t) override { return false; }
    } refusing;
    SoundDocumentWalk walk;
    EXPECT_EQ(walkFile(file, refusing, walk), 4);
    EXPECT_EQ(refusing.completed, -1) << "completeRead is not called";
}

TEST_F(SoundInfoReading, EveryPrefixAndDamageFailsCleanly) {
    writeChunkDocument(file, kSoundType, 325,
                       {{fourCC("ssnd"), words({1, fourCC("-OV-"), fourCC("OvHa")})},
                        {fourCC("info"), rawXml(DocumentHeaderXml{}.text())},
                        {fourCC("SSND"), {}}});
    SoundInfoReader whole;
    ASSERT_EQ(whole.readFile(file), 0);
    const std::vector<uint8_t> bytes = fileBytes(file);
    const auto damaged = folder / "damaged.vsd";
    // Cuts the file at each length from 0 to one byte short. Some cuts may still read with 0, for
    // instance if only the closing chunk is lost, so the test compares attributes in that case and
    // doesn't demand a failure.
    for (size_t n = 0; n < bytes.size(); ++n) {
        writeBytes(damaged, bytes, n);
        SoundInfoReader reader;
        // A cut document never passes for a read one with other content.
        if (reader.readFile(damaged) == 0) {
            EXPECT_EQ(reader.record.attributes, whole.record.attributes) << n;
        }
    }
    // A fixed seed makes each run damage the same bits, so a failing round can be repeated.
    uint32_t seed = 12345;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> copy = bytes;
        for (int flips = 0; flips < 3; ++flips) {
            // Unsigned arithmetic wraps by definition. The first step gives 3554416254: shifted by
            // 4, modulo 8, that selects bit 7, and shifted by 8 it selects byte 13884438 modulo
            // the file size.
            seed = seed * 1103515245u + 12345u;
            copy[(seed >> 8) % copy.size()] ^= static_cast<uint8_t>(1u << ((seed >> 4) % 8));
        }
        writeBytes(damaged, copy, copy.size());
        SoundInfoReader reader;
        // The result is left unchecked because flips may hit bytes that don't matter or cancel
        // each other out. The round only has to come back from the read.
        reader.readFile(damaged);
    }
}

} // namespace
} // namespace OV::SND::TESTS
