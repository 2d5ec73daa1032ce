// The sound document's rows: file times as the date tool prints them, rows inserted and updated by the
// modification-time check, files outside the content folders, newer document versions, broken files,
// deleting rows, the accepted document codes and the chunk list of a preset payload.
#include "SoundFileFixture.h"

#include "gp/CompressedStream_GP.h"
#include "gp/MemoryStream_GP.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "soundlib/DBSoundFile_SND.h"

#include <cstring>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

namespace OV::SND::TESTS {

// Common start of the tests that need a database: SetUp opens it through the base fixture's master
// and registers one content folder. Files written below that folder get rows; files elsewhere do
// not.
class SoundFile : public DatabaseFile {
protected:
    // Built from the base class's folder, which is already constructed at this point. This is only
    // a path; SetUp creates the directory.
    std::filesystem::path content = folder / "content";
    // Borrowed from master and null until SetUp has run; nothing here deletes it.
    PresetManagerDB* db = nullptr;

    void SetUp() override {
        DatabaseFile::SetUp();
        OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
        // The first open is expected to answer 3. The child processes of the two-program test open
        // later and expect 0 from the same call.
        ASSERT_EQ(master.openDatabase(false), 3);
        db = master.getDatabase();
        // Needed although writeSoundFile makes parent folders itself: some tests write here with
        // std::ofstream, which does not create directories.
        std::filesystem::create_directories(content);
        db->appendContentFolder(content);
    }
};

namespace {

// Each time is checked twice, against the literal and against the date tool, so a local-time
// offset in the formatter would show. The 2038 date lies past 19 January 2038, where signed 32-bit
// seconds end.
TEST_F(SoundFile, FileTimeIsTheDateToolsUtcText) {
    const auto file = content / "a.ohsv";
    writeSoundFile(file);
    for (const char* when : {"2020-01-02 03:04:05", "1999-12-31 23:59:59", "2038-06-07 08:09:10"}) {
        shell("touch -d '" + std::string(when) + " UTC' '" + file.string() + "'");
        std::string text;
        EXPECT_TRUE(DBSoundFile::formatFileTime(db, file, text));
        EXPECT_EQ(text, when);
        EXPECT_EQ(text, shell("date -u -r '" + file.string() + "' '+%Y-%m-%d %H:%M:%S'"));
    }
    std::string text;
    // A missing file is no failure for this call: it answers true and gives a placeholder in the
    // same layout as a real time.
    EXPECT_TRUE(DBSoundFile::formatFileTime(db, content / "missing.ohsv", text));
    EXPECT_EQ(text, std::string(4, '?') + "-" + std::string(2, '?') + "-" + std::string(2, '?') + " " +
                        std::string(2, '?') + ":" + std::string(2, '?') + ":" + std::string(2, '?'));
}

// Takes one file through three calls: the first inserts the row, the second finds the same time
// and only reads, the third finds a new time and updates.
TEST_F(SoundFile, RowFollowsTheFilesModificationTime) {
    const auto file = content / "Warm Pad.ohsv";
    writeSoundFile(file);
    shell("touch -d '2021-05-06 07:08:09 UTC' '" + file.string() + "'");
    DBSoundFile document(db);
    // A new sound's values, until a file is read into the document.
    int32_t tempo = 0;
    std::vector<std::string> color;
    EXPECT_TRUE(document.getInt("Tempo", tempo));
    EXPECT_EQ(tempo, 1200);
    EXPECT_TRUE(document.getList("Color", color));
    EXPECT_EQ(color, std::vector<std::string>{"White"});
    ASSERT_TRUE(document.addOrUpdateFile(file));
    // The name comes from the file's stem, since writeSoundFile fills it in when the metadata has
    // none.
    EXPECT_EQ(sqlite3("SELECT DocPath, doc_name, ModifyDate, GeneralDocType FROM OVPresetMgrTable;"),
              file.string() + "|Warm Pad|2021-05-06 07:08:09|0");

    // The user's rating lives only in the row; an unchanged file is not read and nothing is written.
    sqlite3("UPDATE OVPresetMgrTable SET Rating = 4;");
    std::vector<std::string> statements;
    db->getVeskSQLite().setStatementTrace([&](const std::string& sql) { statements.push_back(sql); });
    ASSERT_TRUE(document.addOrUpdateFile(file));
    // Searching backwards from position 0 can match only at the start, so this is a test for
    // statements beginning with SELECT.
    for (const auto& sql : statements)
        EXPECT_EQ(sql.rfind("SELECT", 0), 0u) << sql;

    // Only the time changes, not the content. The surviving rating of 4 proves that the row was
    // updated in place; deleting and inserting it again would have lost the value.
    shell("touch -d '2022-01-01 00:00:00 UTC' '" + file.string() + "'");
    ASSERT_TRUE(document.addOrUpdateFile(file));
    // The trace writes into the local vector by reference, so it has to be taken off before the
    // vector goes away.
    db->getVeskSQLite().setStatementTrace(nullptr);
    EXPECT_EQ(sqlite3("SELECT count(*), ModifyDate, Rating FROM OVPresetMgrTable;"),
              "1|2022-01-01 00:00:00|4");
}

TEST_F(SoundFile, RowCarriesThePresetsSoundInformation) {
    OV::SOUND::SoundMetadata metadata;
    metadata.name = "Hall Verb";
    metadata.author = "Ann";
    metadata.bankPath = {"Halvion", "Spaces"};
    metadata.setDeviceTypeFlags(OV::SOUND::SoundMetadata::kEffectFlag);
    metadata.addSubType("Reverb", "Halls");
    metadata.numInputs = 2;
    metadata.numOutputs = 6;
    const auto file = content / "verb.ohsv";
    writeSoundFile(file, metadata);
    DBSoundFile document(db);
    ASSERT_TRUE(document.addOrUpdateFile(file));
    // Of the bank path Halvion, Spaces only the last element becomes Bankname, and the metadata's
    // own name wins over the file stem verb.
    EXPECT_EQ(sqlite3("SELECT doc_name, Author, Bankname, NumInputs, NumOutputs, GeneralDocType FROM "
                      "OVPresetMgrTable;"),
              "Hall Verb|Ann|Spaces|2|6|0");
    // These values are asked from the document, not from the table: after the call it still holds
    // what it read from the file.
    std::vector<std::string> type, subType, device;
    EXPECT_TRUE(document.getList("VP_Type", type));
    EXPECT_TRUE(document.getList("VP_SubType", subType));
    EXPECT_TRUE(document.getList("DeviceType", device));
    EXPECT_EQ(type, std::vector<std::string>{"Reverb"});
    EXPECT_EQ(subType, std::vector<std::string>{"Halls"});
    EXPECT_EQ(device, std::vector<std::string>{"Effect"});

    // A container without a preset gives no row.
    {
        OV::SOUND::Repository repository;
        ASSERT_EQ(repository.writeToFile(content / "bare.ohsv"), 0u);
    }
    EXPECT_FALSE(document.addOrUpdateFile(content / "bare.ohsv"));
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable;"), "1");
}

// The two outcomes differ: a file outside the content folders answers true but is given no row,
// while an unreadable or missing file answers false. The count of 0 at the end covers all three.
TEST_F(SoundFile, NoRowOutsideTheContentFoldersOrForBrokenFiles) {
    const auto outside = folder / "elsewhere" / "a.ohsv";
    writeSoundFile(outside);
    DBSoundFile document(db);
    EXPECT_TRUE(document.addOrUpdateFile(outside));
    // The temporary stream is destroyed at the end of the statement, so the text is on disk before
    // the next line reads the file.
    std::ofstream(content / "broken.ohsv") << "not a sound container";
    EXPECT_FALSE(document.addOrUpdateFile(content / "broken.ohsv"));
    EXPECT_FALSE(document.addOrUpdateFile(content / "missing.ohsv"));
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable;"), "0");
}

// The stored date of 2000 differs from the file's, so the time check alone would ask for an
// update. The row's version 306 is what must hold it back, and the call answers false.
TEST_F(SoundFile, RowOfANewerDocumentVersionStays) {
    const auto file = content / "new.ohsv";
    writeSoundFile(file);
    sqlite3("INSERT INTO OVPresetMgrTable (DocPath, doc_version, doc_name, ModifyDate) VALUES ('" +
            file.string() + "', 306, 'Future', '2000-01-01 00:00:00');");
    DBSoundFile document(db);
    EXPECT_FALSE(document.addOrUpdateFile(file));
    EXPECT_EQ(sqlite3("SELECT doc_version, doc_name, ModifyDate FROM OVPresetMgrTable;"),
              "306|Future|2000-01-01 00:00:00");
}

// Two programs saving the same new sounds at the same moment: each save writes the file and its row (one
// inserts it, the other updates it); none answers that the row was not written.
// A product's document whose state is one value in the 'prst' chunk.
class OneValueDocument : public DBSoundFile {
public:
    using DBSoundFile::DBSoundFile;
    // The value is fixed, so both programs write the same state whichever of them saves a sound
    // last.
    bool writeStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t) override {
        if (id != fourCC("prst")) return false;
        stream.writeUInt32(7);
        return true;
    }
};

TEST_F(SoundFile, TwoProgramsSavingOneNewSoundBothSucceed) {
    // An SQLite connection must not be carried across a fork. The parent lets go of its database
    // first, each child opens its own, and db is not used again in this test.
    master.setDatabase(nullptr);
    constexpr int kSounds = 60;
    // The result becomes the child's exit status, which keeps only 8 bits. At most 60 failures can
    // be counted, so 100 stays free to mean that the database did not open; raising kSounds to 100
    // or more would mix the two up.
    auto saver = [&] {
        DBPresetMaster own;
        if (own.openDatabase(false) != 0) return 100;
        own.getDatabase()->appendContentFolder(content);
        int failures = 0;
        for (int i = 0; i < kSounds; ++i) {
            OneValueDocument document(own.getDatabase());
            if (document.saveToFile(content / ("New " + std::to_string(i) + ".ohsv")) !=
                DBSoundFile::FileDone)
                ++failures;
        }
        return failures;
    };
    // Pending output would otherwise be copied into the children and could be printed again.
    std::fflush(nullptr);
    pid_t children[2];
    // Both children are started before either is waited for, so that their saves overlap.
    for (pid_t& child : children) {
        child = ::fork();
        ASSERT_GE(child, 0);
        // Leaving by _exit keeps the child out of the rest of the test, the fixture's teardown and
        // the parent's exit handlers.
        if (child == 0) ::_exit(saver());
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "saves that answered a failure";
    }
    // Two programs save the same 60 names, 120 saves in all. A sound inserted twice would push the
    // first count above 60 while the distinct paths stayed at 60.
    EXPECT_EQ(sqlite3("SELECT count(*), count(DISTINCT DocPath) FROM OVPresetMgrTable;"),
              std::to_string(kSounds) + "|" + std::to_string(kSounds));
}

// The row of a file that has vanished cannot be deleted this way: the call answers false and the
// row stays. That is why the row left at the end is the one named gone.
TEST_F(SoundFile, DeleteEntryNeedsTheFile) {
    const auto file = content / "gone.ohsv";
    writeSoundFile(file);
    DBSoundFile document(db);
    ASSERT_TRUE(document.addOrUpdateFile(file));
    writeSoundFile(content / "kept.ohsv");
    ASSERT_TRUE(document.addOrUpdateFile(content / "kept.ohsv"));
    std::filesystem::remove(file);
    EXPECT_FALSE(db->deleteEntry(file));
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable;"), "2");
    EXPECT_TRUE(db->deleteEntry(content / "kept.ohsv"));
    EXPECT_EQ(sqlite3("SELECT doc_name FROM OVPresetMgrTable;"), "gone");
}

TEST_F(SoundFile, DocumentCodes) {
    // Both setters are static, so the codes apply to the class and not to one document; they are
    // set before the checks below depend on them.
    DBSoundFile::setProductTypeCode(0x4F764861);     // 'OvHa'
    DBSoundFile::addAcceptedCreatorCode(0x4F564861); // 'OVHa', the product's older code
    DBSoundFile document;
    EXPECT_EQ(document.getCreatorCode(), fourCC("-OV-"));
    // The creator code does not decide alone: XXXX fails with OvHa and 0 but passes with OVHa and
    // 7, while the right creator fails with the unknown type Othr.
    EXPECT_TRUE(document.checkDocumentCodes(fourCC("-OV-"), fourCC("OvHa"), 0));
    EXPECT_FALSE(document.checkDocumentCodes(fourCC("XXXX"), fourCC("OvHa"), 0));
    EXPECT_TRUE(document.checkDocumentCodes(fourCC("XXXX"), fourCC("OVHa"), 7));
    EXPECT_FALSE(document.checkDocumentCodes(fourCC("-OV-"), fourCC("Othr"), 0));
    // Without columns nothing is stored and no row is touched.
    EXPECT_FALSE(document.setText("doc_name", "x"));
    EXPECT_FALSE(document.writeRow());
}

// The answers told apart here are 0 for opened, 1 for a missing file, 2 for a version above 305
// and 3 for another document type. For plain text only a nonzero answer is required.
TEST_F(SoundFile, OlderSoundDocumentsAreOpenedByTypeAndVersion) {
    struct Case {
        const char* type;
        uint32_t version;
        uint32_t expected;
    };
    const Case cases[] = {{"#OV#ToneCasing#Sound#", 305, 0},
                          {"#OV#ToneCasing#Sound#", 120, 0},
                          {"#OV#ToneCasing#Sound#", 306, 2},
                          {"#OV#ToneCasing#Performance#", 305, 3}};
    DBSoundFile document(db);
    for (const Case& c : cases) {
        const auto file = content / "older.ovs";
        {
            // The block ends the writer's life before the same path is opened for reading; the
            // next case then writes over the file.
            OV::GP::CompressedFileStream out;
            ASSERT_TRUE(out.create(file, OV::GP::IStorage::ModeWrite, c.type, c.version));
            out.compressedStorage.setChunkTag(fourCC("ssnd"));
            out.writeUInt32(1);
            out.writeUInt32(fourCC("-OV-"));
            out.writeUInt32(fourCC("OVHa"));
        }
        OV::GP::CompressedFileStream in;
        EXPECT_EQ(document.openSoundDocument(file, in), c.expected) << c.type << " " << c.version;
    }
    std::ofstream(content / "plain.ovs") << "plain text, no document header at all";
    OV::GP::CompressedFileStream in;
    EXPECT_NE(document.openSoundDocument(content / "plain.ovs", in), 0u);
    OV::GP::CompressedFileStream none;
    EXPECT_EQ(document.openSoundDocument(content / "missing.ovs", none), 1u);
}

// A document whose state chunks are 'prst' and 'ctpg' (each a 32-bit value) and an unknown 'junk' chunk
// between them that no reader takes.
class ChunkDocument : public DBSoundFile {
public:
    void getStateChunkIds(std::vector<uint32_t>& ids, int32_t kind) override {
        ids = kind == 1 ? std::vector<uint32_t>{fourCC("prst"), fourCC("junk"), fourCC("ctpg")}
                        : std::vector<uint32_t>{fourCC("prst")};
    }
    bool writeStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t) override {
        if (id == fourCC("junk")) {
            stream.writeUInt32(0xDEADBEEF);
            stream.writeUInt32(0xDEADBEEF);
            return true;
        }
        stream.writeUInt32(id == fourCC("prst") ? prst : ctpg);
        return true;
    }
    // Each call is recorded before the id is judged, so seen also lists refused chunks. For 'junk'
    // nothing is read from the stream, which leaves its 8 bytes for the caller to skip.
    bool readStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t, uint64_t size) override {
        seen.push_back({id, size});
        if (id == fourCC("prst"))
            prst = stream.readUInt32();
        else if (id == fourCC("ctpg"))
            ctpg = stream.readUInt32();
        else
            return false;
        return true;
    }
    uint32_t prst = 0;
    uint32_t ctpg = 0;
    std::vector<std::pair<uint32_t, uint64_t>> seen;
};

// Copies up to the current position, not the whole buffer, so it must be called straight after
// writing, while the position is at the end of the data.
std::vector<uint8_t> bytesOf(OV::GP::MemoryStream& stream) {
    auto* storage = static_cast<OV::GP::MemoryStorage*>(stream.storage);
    return {storage->data(), storage->data() + storage->tell64()};
}

TEST(PresetChunks, ListIsReadByTheLengthOfEveryChunk) {
    ChunkDocument writer;
    writer.prst = 11;
    writer.ctpg = 22;
    OV::GP::MemoryStream out;
    static_cast<OV::GP::MemoryStorage*>(out.storage)->open(OV::GP::IStorage::ModeReadWrite, 0, 256);
    ASSERT_TRUE(writer.writePresetChunks(out, 1));
    std::vector<uint8_t> bytes = bytesOf(out);
    // A count of 4 bytes, three headers of 12 (an 8-byte length, then a 4-byte id) and data of 4,
    // 8 and 4 bytes make 56.
    ASSERT_EQ(bytes.size(), 4u + 3 * 12 + 4 + 8 + 4);
    EXPECT_FALSE(writer.writePresetChunks(out, 3)); // only kinds 0, 1 and 2 have a layout

    // The bytes are taken by value, so they live through the whole read and the caller's vector
    // stays unchanged for the next variant.
    auto read = [](std::vector<uint8_t> data, int32_t order, ChunkDocument& reader) {
        OV::GP::MemoryStream in;
        static_cast<OV::GP::MemoryStorage*>(in.storage)
            ->openBuffer(OV::GP::IStorage::ModeRead, data.data(), data.size());
        in.setByteOrder(order);
        return reader.readPresetChunks(in, data.size(), 1);
    };
    ChunkDocument reader;
    EXPECT_FALSE(read(bytes, OV::GP::Stream::AsStored, reader)); // 'junk' was not taken ...
    EXPECT_EQ(reader.prst, 11u);
    EXPECT_EQ(reader.ctpg, 22u); // ... and the chunk after it is still found
    ASSERT_EQ(reader.seen.size(), 3u);
    EXPECT_EQ(reader.seen[1], (std::pair<uint32_t, uint64_t>{fourCC("junk"), 8}));

    // A list whose headers were written big-endian: count, lengths and ids swapped, data as they are.
    std::vector<uint8_t> big = bytes;
    auto swapField = [&](size_t at, size_t width) {
        std::reverse(big.begin() + at, big.begin() + at + width);
    };
    swapField(0, 4);
    // The lengths come from the unswapped bytes, because those in big are being reversed. The
    // headers lie at 4, 20 and 40: 4 + 12 + 4 = 20, 20 + 12 + 8 = 40, and 40 + 12 + 4 = 56 ends
    // the loop.
    for (size_t at = 4; at < big.size();) {
        uint64_t length = 0;
        std::memcpy(&length, &bytes[at], 8);
        swapField(at, 8);
        swapField(at + 8, 4);
        at += 12 + length;
    }
    ChunkDocument bigReader;
    // The order passed is AsStored as before, so the reader has to recognise the swapped headers
    // itself. The answer is false only because 'junk' is refused again.
    EXPECT_FALSE(read(big, OV::GP::Stream::AsStored, bigReader));
    EXPECT_EQ(bigReader.prst, 11u);
    EXPECT_EQ(bigReader.ctpg, 22u);

    // A length beyond the payload stops the list before its reader runs.
    std::vector<uint8_t> forged = bytes;
    const uint64_t huge = 1ull << 40;
    // Offset 4 is the first chunk's length, right after the count.
    std::memcpy(&forged[4], &huge, 8);
    ChunkDocument forgedReader;
    EXPECT_FALSE(read(forged, OV::GP::Stream::AsStored, forgedReader));
    EXPECT_TRUE(forgedReader.seen.empty());
    // Cut short: the second header cannot be read.
    ChunkDocument shortReader;
    // 20 bytes hold the count, the first header and its 4 data bytes, so exactly one chunk reaches
    // the reader before the list fails.
    EXPECT_FALSE(
        read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), OV::GP::Stream::AsStored, shortReader));
    EXPECT_EQ(shortReader.seen.size(), 1u);
}

TEST(PresetChunks, KindZeroIsTheOnePrstChunk) {
    ChunkDocument writer;
    writer.prst = 0x01020304;
    OV::GP::MemoryStream out;
    static_cast<OV::GP::MemoryStorage*>(out.storage)->open(OV::GP::IStorage::ModeReadWrite, 0, 64);
    ASSERT_TRUE(writer.writePresetChunks(out, 0));
    std::vector<uint8_t> bytes = bytesOf(out);
    // Kind 0 has neither count nor header: the payload is the bare value, low byte first, so
    // 0x01020304 is stored as 4, 3, 2, 1.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 3, 2, 1}));
    OV::GP::MemoryStream in;
    static_cast<OV::GP::MemoryStorage*>(in.storage)
        ->openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    ChunkDocument reader;
    EXPECT_TRUE(reader.readPresetChunks(in, 4, 0));
    EXPECT_EQ(reader.prst, 0x01020304u);
    // Reading refuses a kind without a layout just as writing does.
    EXPECT_FALSE(reader.readPresetChunks(in, 4, 3));
}

} // namespace
} // namespace OV::SND::TESTS
