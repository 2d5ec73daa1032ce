// Container format: header records as the writer lays them out, TOC lookups through the subpath
// grammar, and the integrity check on truncated and damaged containers.
#include "gp/FileContainerItemStorage_GP.h"
#include "gp/FileContainerStorage_GP.h"
#include "gp/MemoryStorage_GP.h"

#include "StorageTestSupport.h"
#include "testing/ContainerFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using OV::GP::FileContainerItemStorage;
using OV::GP::FileContainerParser;
using OV::GP::FileContainerStorage;
using OV::GP::IStorage;
using OvGpStorageTests::TempFolder;
using namespace OvGpContainerTests;

namespace {

// Serves both as the lookup wildcard and, in the fixture below, as a version stored in an entry.
constexpr uint32_t kAny = FileContainerParser::anyVersion;

std::vector<uint8_t> toVector(const Bytes& b) {
    return {b.begin(), b.end()};
}

// The bytes of the item the storage has selected, read through an item storage of their own.
std::optional<Bytes> itemBytes(const std::filesystem::path& path, const std::string& subpath) {
    FileContainerItemStorage item;
    // A subpath that finds no item also ends here, so comparing the result with nullopt is how the
    // tests state that an item is missing.
    if (!item.open(path, subpath, IStorage::ModeRead, 0)) return std::nullopt;
    Bytes out(item.getLength(), '\0');
    if (item.read(out.data(), out.size()) != out.size()) return std::nullopt;
    return out;
}

TEST(FileContainerFormat, WriterLaysOutHeaderRecordsByteForByte) {
    TempFolder dir;
    const auto path = dir / "Library.dat";
    const Bytes payload = pattern(300, 9);
    const Bytes toc =
        tocBlock({0, false, false, {{"Piano", 42, 3, pattern(100, 1)}, {"Strings", 7, 1, pattern(50, 2)}}});
    {
        // The inner scope destroys the storage before the file is read back and compared.
        FileContainerStorage container;
        ASSERT_TRUE(container.open(path, "", IStorage::ModeWrite));
        ASSERT_TRUE(container.writeInfoRecord(toVector(payload), true));
        // The version text passed here ends up in the info record in front, not in the part-set
        // record, as the expected bytes below show. An info record therefore has to exist for the
        // text to be kept.
        ASSERT_TRUE(container.writePartSetRecord(7, "1.2.3"));
        // Content goes behind the header records: 256 bytes of info header, 300 of payload and 256
        // of part-set header put the table of contents at 812.
        container.seek64(0, IStorage::FromEnd);
        EXPECT_EQ(container.tell64(), 256 + 300 + 256);
        ASSERT_EQ(container.write(toc.data(), toc.size()), toc.size());
    }

    const Bytes file = readFile(path);
    EXPECT_EQ(file, headerRecord(1, 0, 300, 300, "1.2.3") + payload + headerRecord(2, 7, 1, 0) + toc);
    // Spot checks straight from the layout, in case the fixture and the writer share a mistake.
    ASSERT_EQ(file.size(), 812u + toc.size());
    EXPECT_EQ(file.substr(0, 16), "/\\ OV FC MTD  /\\");
    // The version text starts at 0x42 as UTF-16 with the low byte first. An octal escape takes at
    // most three digits, so "\0002" is a zero byte followed by the character 2.
    EXPECT_EQ(file.substr(0x42, 10), Bytes("1\0.\0002\0.\0003\0", 10));
    // The version field is 66 bytes long, 0x42 up to 0x84, and the part the text does not use must
    // be zero.
    EXPECT_EQ(file.substr(0x4C, 0x84 - 0x4C), Bytes(0x84 - 0x4C, '\0'));
    EXPECT_EQ(get32(file, 0x84), 1u);
    EXPECT_EQ(get32(file, 0x90), 300u);
    EXPECT_EQ(get32(file, 0x94), 300u);
    EXPECT_EQ(file.substr(0x98, 104), Bytes(104, '\0'));
    // The second record starts at 256 + 300 = 556, directly after the payload with no padding
    // between them.
    EXPECT_EQ(file.substr(556, 16), "/\\ OV FC MTD  /\\");
    EXPECT_EQ(get32(file, 556 + 0x84), 2u);
    EXPECT_EQ(get32(file, 556 + 0x88), 7u);
    EXPECT_EQ(get32(file, 556 + 0x90), 1u);
    EXPECT_EQ(file.substr(812 + 0x20, 16), "/\\ OV FC TOC  /\\");

    FileContainerStorage container;
    ASSERT_TRUE(container.open(path, "<Piano", IStorage::ModeRead)) << container.lastDiagnostic();
    // The reported subpath is not the text passed in: the root segment is put in front of the
    // item's own.
    EXPECT_EQ(container.getCurrentSubpath(), "</\\/\\<Piano");
    ASSERT_EQ(container.tables.size(), 1u);
    EXPECT_EQ(container.tables[0].offset, 812u);
    EXPECT_EQ(container.tables[0].count, 2u);
    // 100 bytes of Piano plus 50 of Strings.
    EXPECT_EQ(container.tables[0].dataSize, 150u);
    EXPECT_EQ(container.lastTableFormat, 0u);
    const FileContainerParser::ItemDescription* item = container.selectedItem();
    ASSERT_NE(item, nullptr);
    // Data start: TOC header, two entries and the end record, 160 bytes each.
    EXPECT_EQ(item->offset, 812u + 4 * 160);
    EXPECT_EQ(item->size, 100u);
    EXPECT_EQ(item->id, 42u);
    EXPECT_EQ(item->version, 3u);
    EXPECT_EQ(item->tableOffset, 812u);
    EXPECT_EQ(container.infoVersion(), "1.2.3");
    EXPECT_EQ(container.getPartSetValue(), 7u);
    EXPECT_EQ(container.getHeaderFlags(),
              FileContainerStorage::InfoRecordSeen | FileContainerStorage::PartSetRecordSeen);
    std::vector<uint8_t> read;
    EXPECT_FALSE(container.readInfoPayload(read, false)) << "an item is selected";
    // The second argument lets the info payload be read although an item is selected; with false
    // the same call is refused.
    ASSERT_TRUE(container.readInfoPayload(read, true));
    EXPECT_EQ(read, toVector(payload));
    container.close();

    EXPECT_EQ(itemBytes(path, "<Strings"), pattern(50, 2));
}

TEST(FileContainerFormat, NewFileStartsWithOnePartSetRecord) {
    TempFolder dir;
    const auto path = dir / "New.dat";
    FileContainerStorage container;
    // Opening a path that does not exist yet for reading and writing creates the file, and the
    // part-set record is on disk before anything else is written.
    ASSERT_TRUE(container.open(path, "", IStorage::ModeReadWrite));
    EXPECT_EQ(container.tell64(), 0) << "a writer seeks past the header records itself";
    EXPECT_EQ(readFile(path), headerRecord(2, 0, 1, 0));
    container.close();

    std::vector<FileContainerParser::HeaderRecord> records;
    EXPECT_TRUE(FileContainerStorage::isContainerFile(path, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type(), 2u);
    ASSERT_TRUE(container.open(path, "", IStorage::ModeRead));
    EXPECT_TRUE(container.tables.empty());
    EXPECT_EQ(container.size(), 256);
}

TEST(FileContainerFormat, IsContainerFile) {
    TempFolder dir;
    const Bytes toc = tocBlock({0, false, false, {{"A", 1, 1, "abc"}}});
    const Bytes tocLarge = tocBlock({1, false, false, {{"A", 1, 1, "abc"}}});
    const struct {
        const char* what;
        Bytes content;
        bool container;
    } cases[] = {
        {"TOC block without header records", toc, true},
        {"640-byte TOC block", tocLarge, true},
        {"first 159 bytes of a TOC header", toc.substr(0, 159), false},
        {"plain text", "just some text that is long enough to be read as a record" + Bytes(300, 'x'), false},
        {"empty file", "", false},
        {"header record only", headerRecord(2, 0, 1, 0), true},
        {"large-format header cut short", tocLarge.substr(0, 400), false},
    };
    for (const auto& c : cases) {
        // The same path is rewritten for each case, so the verdict has to come from the content
        // and not from the name.
        const auto path = dir / "probe.dat";
        writeFile(path, c.content);
        std::vector<FileContainerParser::HeaderRecord> records;
        EXPECT_EQ(FileContainerStorage::isContainerFile(path, records), c.container) << c.what;
    }
    std::vector<FileContainerParser::HeaderRecord> records;
    // A missing file and a folder give plain false, with no exception for the caller to handle.
    EXPECT_FALSE(FileContainerStorage::isContainerFile(dir / "missing.dat", records));
    EXPECT_FALSE(FileContainerStorage::isContainerFile(dir.path(), records));
}

// A container of four blocks with the lookup's edge cases.
class ContainerLookup : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir / "Sounds.dat";
        // The number is the record format, 0 for 160-byte records and 1 for 640-byte ones. The
        // first flag adds an id map and the second writes 0 into the end record. This block has
        // neither, so its ids are found by scanning.
        Block first{0, false, false, {}};
        first.entries = {
            {"A", 1, 3, "a3"},        {"B", 2, 1, "b1"},  {"X", 9, 1, "x1"},          {"X", 9, 2, "x2"},
            {"M", 20, kAny, "m-any"}, {"M", 20, 2, "m2"}, {"Flügel", 11, 1, "grand"},
        };
        Block second{0, true, false, {}};
        // The ids are not in ascending order here, so an id lookup has to use the entry index
        // stored in the map rather than the rank of the id.
        second.entries = {
            {"A", 1, 5, "a5"}, {"C", 42, 1, "c42"}, {"D", 100, 1, "d100"},
            {"E", 5, 1, "e5"}, {"F", 77, 1, "f77"}, {"G", 3, 1, "g3"},
        };
        // With 0 in the end record, the size of the last item can only come from the data size:
        // 1000 - 600 = 400 bytes for Tail.
        Block third{0, false, true, {{"Front", 60, 1, pattern(600, 3)}, {"Tail", 61, 1, pattern(400, 4)}}};
        Block fourth{0, true, false, {{"Solo", 99, 1, "solo"}}};
        blocks = {first, second, third, fourth};
        Bytes file = headerRecord(2, 0, 1, 0);
        for (const Block& b : blocks)
            file += tocBlock(b);
        writeFile(path, file);
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can take
        // an open container with nothing selected for granted.
        ASSERT_TRUE(container.open(path, "", IStorage::ModeRead)) << container.lastDiagnostic();
    }

    // The bytes of the item selected by subpath and version, or nothing when the selection fails.
    std::optional<Bytes> select(const std::string& subpath, uint32_t version = kAny) {
        // Each call replaces the selection of the one before, so a loop over cases needs no
        // resetItem in between. After a failure nothing is selected, and selectedItem must not be
        // dereferenced.
        if (!FileContainerParser::openContentFromSubpath(container, subpath, version)) return std::nullopt;
        const auto* item = container.selectedItem();
        Bytes out(item->size, '\0');
        // The item offset counts from the start of the file, not from its table, so the container
        // is read at that place directly.
        container.seek64(static_cast<int64_t>(item->offset), IStorage::FromStart);
        if (container.read(out.data(), out.size()) != out.size()) return std::nullopt;
        return out;
    }

    // Members are destroyed in reverse order, so the container goes before the folder its file
    // lies in.
    TempFolder dir;
    std::filesystem::path path;
    std::vector<Block> blocks;
    FileContainerStorage container;
};

TEST_F(ContainerLookup, NewestVersionByNameAndId) {
    // A version other than kAny has to match exactly: A exists as 3 and 5, so asking for 4 finds
    // nothing instead of the nearest one.
    const struct {
        const char* subpath;
        uint32_t version;
        std::optional<Bytes> expected;
    } cases[] = {
        {"<A", kAny, "a5"}, // the newer version lives in the later table
        {"<A", 3, "a3"},    // an exact version stops at the first table
        {"<A", 5, "a5"},
        {"<A", 4, std::nullopt},
        {"<X", kAny, "x2"}, // neighbours in one table
        {"<X", 1, "x1"},
        {"<M", kAny, std::nullopt}, // a first match whose version is all ones ends the lookup empty
        {"<M", 2, "m2"},
        {"<Flügel", kAny, "grand"},
        {"<Tail", kAny, pattern(400, 4)}, // end record holding 0: the size runs to the data size
        {"<Front", kAny, pattern(600, 3)},
        {"<<42>", kAny, "c42"}, // through the id map
        {"<<1>", kAny, "a5"},   // scanned in the first table, mapped in the second
        {"<<1>", 3, "a3"},
        {"<<3>", kAny, "g3"},
        {"<<5>", kAny, "e5"},
        {"<<77>", kAny, "f77"},
        {"<<100>", kAny, "d100"},
        {"<<99>", kAny, "solo"},    // a one-entry map
        {"<<9>", kAny, "x2"},       // scanned by id
        {"<<  42>", kAny, "c42"},   // leading blanks before the number
        {"<<42>rest", kAny, "c42"}, // text after an id segment that is no segment is ignored
        {"<<61>", kAny, pattern(400, 4)},
        {"<<43>", kAny, std::nullopt},
        {"<a", kAny, std::nullopt}, // names compare byte for byte
        {"<Fl", kAny, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(select(c.subpath, c.version), c.expected) << c.subpath << " version " << c.version;
    }
}

TEST_F(ContainerLookup, FoundByNameAndByIdAtTheSameOffset) {
    // Only the second block has a full id map next to its names, so it is the one where both ways
    // of lookup can be compared. Passing the exact version keeps A from resolving to version 3 in
    // the first block.
    for (const Entry& e : blocks[1].entries) {
        FileContainerParser::ItemDescription byName;
        FileContainerParser::ItemDescription byId;
        ASSERT_TRUE(container.findItemByName(e.name, e.version, byName)) << e.name;
        ASSERT_TRUE(container.findItemById(e.id, e.version, byId)) << e.name;
        EXPECT_EQ(byName.offset, byId.offset) << e.name;
        EXPECT_EQ(byName.size, e.data.size()) << e.name;
        EXPECT_EQ(byId.name, e.name);
        // tableOffset names the table the entry was found in, not the place of its data.
        EXPECT_EQ(byId.tableOffset, container.tables[1].offset);
    }
}

TEST_F(ContainerLookup, SubpathGrammarFailures) {
    // "<<" with digits and ">" is an id segment, and "<" with text is a name segment. A number too
    // large for 32 bits is reported as no id instead of wrapping round to another item. Text that
    // starts a further segment, as in "<<42><A", makes the lookup fail, while the plain tail in
    // "<<42>rest" does not.
    const struct {
        const char* subpath;
        const char* reason;
    } cases[] = {
        {"<<42", "malformed/no id sep"},      {"<<x>", "malformed/no id"},
        {"<<>", "malformed/no id"},           {"<<99999999999>", "malformed/no id"},
        {"Piano", "error/no valid subpath"},  {"", "error/no valid subpath"},
        {"<A<B", "error/name not found"}, // item links find nothing: only one segment resolves
        {"<Missing", "error/name not found"}, {"<<500>", "error/id not found"},
        {"<<42><A", "error/name not found"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(FileContainerParser::openContentFromSubpath(container, c.subpath, kAny)) << c.subpath;
        // The diagnostic repeats the subpath exactly as the caller wrote it, followed by the step
        // that failed.
        EXPECT_EQ(container.lastDiagnostic(),
                  std::string("Error: openContentFromSubpath failed (") + c.subpath + " - " + c.reason + ").")
            << c.subpath;
        EXPECT_EQ(container.selectedItem(), nullptr) << c.subpath;
        EXPECT_EQ(container.getCurrentSubpath(), "") << c.subpath;
    }
}

TEST_F(ContainerLookup, SelectionChain) {
    ASSERT_TRUE(FileContainerParser::openContentFromSubpath(container, "<<42>", kAny));
    // An item selected by id is reported by its name, so the current subpath can differ from the
    // one used to select it.
    EXPECT_EQ(container.getCurrentSubpath(), "</\\/\\<C");
    FileContainerParser* link = container.getChild();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getParent(), &static_cast<FileContainerParser&>(container));
    std::string parentPath;
    // The parent path stops before the item's own segment, which leaves only the root.
    EXPECT_TRUE(link->buildParentSubpath(parentPath));
    EXPECT_EQ(parentPath, "</\\/\\");
    FileContainerParser::ItemDescription ignored;
    EXPECT_FALSE(link->findItemByName("A", kAny, ignored)) << "item links look nothing up";
    EXPECT_FALSE(container.findItemByName("A", kAny, ignored)) << "the root answers only without a chain";

    // Dropping the chain is what makes direct lookups on the root work again.
    FileContainerParser::resetItem(container);
    EXPECT_EQ(container.selectedItem(), nullptr);
    EXPECT_TRUE(container.findItemByName("A", kAny, ignored));
}

TEST(FileContainerFormat, LargeRecordsAndLongNames) {
    TempFolder dir;
    const auto path = dir / "Large.dat";
    const std::string longName(200, 'n');
    const std::string cutName = std::string(70, 'c');
    // Every block of a container uses the record size of its first block.
    Bytes file = tocBlock({1, true, false, {{longName, 5, 1, "long"}, {"Short", 6, 2, "short"}}});
    file += tocBlock({1, false, false, {{"Later", 7, 1, "later"}}});
    writeFile(path, file);

    FileContainerStorage container;
    ASSERT_TRUE(container.open(path, "<" + longName, IStorage::ModeRead)) << container.lastDiagnostic();
    EXPECT_EQ(container.lastTableFormat, 1u);
    // 640-byte header, an 16-byte id map, two entries and the end record.
    EXPECT_EQ(container.selectedItem()->offset, 640u + 16 + 3 * 640);
    container.close();
    // The container was closed first, and itemBytes opens the file on its own to check the id map
    // of the large format.
    EXPECT_EQ(itemBytes(path, "<<6>"), "short");
    EXPECT_EQ(itemBytes(path, "<Later"), "later");

    // Small records hold 64 units of a name: a longer name is found by what was stored.
    const auto small = dir / "Small.dat";
    writeFile(small, tocBlock({0, false, false, {{cutName, 8, 1, "cut"}}}));
    // Of the 70 characters given, 64 were stored. The lookup does not shorten the name it is asked
    // for, so the full name misses.
    EXPECT_EQ(itemBytes(small, "<" + cutName.substr(0, 64)), "cut");
    EXPECT_EQ(itemBytes(small, "<" + cutName), std::nullopt);
}

TEST(FileContainerFormat, UnknownHeaderRecordIsSkippedWithItsPayload) {
    TempFolder dir;
    const auto path = dir / "Other.dat";
    // The record of type 7 announces 12 payload bytes, so the next header is expected at 256 + 12
    // = 268. Without skipping the payload, neither the part-set record nor the table would be
    // found.
    writeFile(path, headerRecord(7, 0, 0, 12) + Bytes(12, 'p') + headerRecord(2, 3, 1, 0) +
                        tocBlock({0, false, false, {{"A", 1, 1, "abc"}}}));
    FileContainerStorage container;
    ASSERT_TRUE(container.open(path, "<A", IStorage::ModeRead)) << container.lastDiagnostic();
    EXPECT_EQ(container.getHeaderFlags(),
              FileContainerStorage::OtherRecordSeen | FileContainerStorage::PartSetRecordSeen);
    EXPECT_EQ(container.getPartSetValue(), 3u);
    ASSERT_EQ(container.headerRecords.size(), 1u) << "only info and part-set records are kept";
    EXPECT_EQ(container.headerRecords[0].offset, 256u + 12);
    // The table starts at 268 + 256 = 524; its header, one entry and the end record take 480 more,
    // so the data begins at 1004.
    EXPECT_EQ(container.selectedItem()->offset, 256u + 12 + 256 + 3 * 160);
}

// A container written the way the product administration keeps its product information.
Bytes writeInfoContainer(const std::filesystem::path& path, const Bytes& payload, const Bytes& content) {
    FileContainerStorage container;
    // EXPECT is used throughout because the ASSERT macros need a function that returns void, and
    // this one returns the file's bytes.
    EXPECT_TRUE(container.open(path, "", IStorage::ModeReadWrite));
    // The new file already holds a part-set record, yet the info record can still go in front
    // because no content follows. That is why both header records are written before the content.
    EXPECT_TRUE(container.writeInfoRecord(toVector(payload), true));
    // With -1 as the value, the part-set record ends up holding 0, as the byte comparison in the
    // next test shows.
    EXPECT_TRUE(container.writePartSetRecord(-1, "2.0.1"));
    container.seek64(0, IStorage::FromEnd);
    container.write(content.data(), content.size());
    container.close();
    return readFile(path);
}

TEST(FileContainerFormat, InfoRecordIsReplacedOnlyByOneOfTheSameSize) {
    TempFolder dir;
    const auto path = dir / "Product.dat";
    const Bytes toc = tocBlock({0, false, false, {{"Manual", 1, 1, "pdf"}}});
    const Bytes before = writeInfoContainer(path, pattern(512, 1), toc);

    FileContainerStorage container;
    ASSERT_TRUE(container.open(path, "", IStorage::ModeReadWrite)) << container.lastDiagnostic();
    EXPECT_EQ(container.infoVersion(), "2.0.1");
    // One byte less than the stored 512 is enough for a refusal, since a payload of another size
    // would no longer fit between the records around it.
    EXPECT_FALSE(container.writeInfoRecord(toVector(pattern(511, 2)), true));
    // Flushing first makes sure that a change still waiting in a buffer would show up in the
    // comparison.
    container.flush();
    EXPECT_EQ(readFile(path), before) << "a refused record writes nothing";

    ASSERT_TRUE(container.writeInfoRecord(toVector(pattern(512, 2)), true));
    EXPECT_EQ(container.tell64(), 256 + 512 + 256) << "positioned past the part-set record";
    ASSERT_TRUE(container.writePartSetRecord(-1, "2.0.2"));
    container.close();
    EXPECT_EQ(readFile(path),
              headerRecord(1, 0, 512, 512, "2.0.2") + pattern(512, 2) + headerRecord(2, 0, 1, 0) + toc);
    // Since the sizes did not change, the table and its data stayed where they were and the item
    // can still be found.
    EXPECT_EQ(itemBytes(path, "<Manual"), "pdf");

    std::vector<uint8_t> payload;
    ASSERT_TRUE(container.open(path, "", IStorage::ModeRead));
    ASSERT_TRUE(container.readInfoPayload(payload, true));
    EXPECT_EQ(payload, toVector(pattern(512, 2)));
}

TEST(FileContainerFormat, HeaderWritesNeverOverwriteContent) {
    TempFolder dir;
    const Bytes toc = tocBlock({0, false, false, {{"A", 1, 1, "abc"}}});
    const struct {
        const char* what;
        Bytes content;
    } cases[] = {
        {"TOC block without header records", toc},
        {"an ordinary file", "ordinary bytes that are no container at all" + Bytes(400, 'o')},
    };
    for (const auto& c : cases) {
        const auto path = dir / "keep.dat";
        writeFile(path, c.content);
        FileContainerStorage container;
        // Opening for writing demands a header record at the start, even when the file is a valid
        // container made of table blocks alone. The refusal has to come before a single byte is
        // written.
        EXPECT_FALSE(container.open(path, "", IStorage::ModeReadWrite)) << c.what;
        EXPECT_FALSE(container.isOpen());
        EXPECT_EQ(readFile(path), c.content) << c.what;
        EXPECT_TRUE(container.open(path, "", IStorage::ModeRead)) << c.what << ": still readable";
    }

    // A part-set record followed by content: an info record cannot be put in front of it.
    const auto path = dir / "parts.dat";
    const Bytes file = headerRecord(2, 0, 1, 0) + toc;
    writeFile(path, file);
    FileContainerStorage container;
    ASSERT_TRUE(container.open(path, "", IStorage::ModeReadWrite)) << container.lastDiagnostic();
    // The new record and its 10 bytes would need room before the table that follows the part-set
    // record, so the write is refused and the content keeps its place.
    EXPECT_FALSE(container.writeInfoRecord(toVector(Bytes(10, 'i')), true));
    // The part-set record keeps its size of 256 bytes and can be rewritten in place, from 0 to 5
    // here.
    EXPECT_TRUE(container.writePartSetRecord(5, ""));
    container.close();
    EXPECT_EQ(readFile(path), headerRecord(2, 5, 1, 0) + toc);
}

TEST(FileContainerFormat, VersionTextRewrite) {
    TempFolder dir;
    const auto path = dir / "Version.dat";
    writeInfoContainer(path, Bytes(16, 'i'), "");
    // 66 bytes are 33 units of UTF-16: up to 32 of text and the closing zero unit.
    const auto versionField = [&] { return readFile(path).substr(0x42, 66); };
    // Works for ASCII only: each character becomes the low byte of its unit and the high byte
    // stays zero.
    const auto utf16 = [](const std::string& ascii) {
        Bytes out(66, '\0');
        for (size_t i = 0; i < ascii.size(); ++i)
            out[2 * i] = ascii[i];
        return out;
    };
    const struct {
        std::string text;
        std::string stored;
    } cases[] = {
        {"10.2.3", "10.2.3"},
        {"1.2.3", "1.2.3"}, // five characters after six leave zero units behind them
        {std::string(40, '9'), std::string(32, '9')}, // the field keeps 32 units and its zero unit
        {"", std::string(32, '9')},                   // an empty text keeps the stored one
    };
    // The order of the cases matters, because each one starts from the text the previous one left
    // in the file. The last row expects the 32 nines stored by the row before it.
    for (const auto& c : cases) {
        FileContainerStorage container;
        ASSERT_TRUE(container.open(path, "", IStorage::ModeReadWrite));
        ASSERT_TRUE(container.writePartSetRecord(-1, c.text));
        // Checked twice: here from the open storage right after the write, and below from a fresh
        // open that has to read the file.
        EXPECT_EQ(container.infoVersion(), c.stored) << c.text;
        container.close();
        EXPECT_EQ(versionField(), utf16(c.stored)) << c.text;
        ASSERT_TRUE(container.open(path, "", IStorage::ModeRead));
        EXPECT_EQ(container.infoVersion(), c.stored) << c.text;
    }
}

TEST(FileContainerFormat, VersionTextKeepsSurrogatePairsWhole) {
    FileContainerParser::HeaderRecord record = FileContainerParser::HeaderRecord::makeInfo(0);
    // 31 units, then a character outside the basic plane that needs two.
    const std::string text = std::string(31, 'v') + "\xF0\x9F\x8E\xB9";
    // The limit is 32 units and the text needs 31 + 2 = 33. Cutting at 32 would leave half a pair,
    // so the whole character is dropped. The return value is the text as stored, which lets a
    // caller notice the cut.
    EXPECT_EQ(record.setVersionText(text), std::string(31, 'v'));
    EXPECT_EQ(record.versionText(), std::string(31, 'v'));
    // Alone, the character fits with its two units, and nothing of the longer text set before may
    // remain behind it.
    EXPECT_EQ(record.setVersionText("\xF0\x9F\x8E\xB9"), "\xF0\x9F\x8E\xB9");
    EXPECT_EQ(record.versionText(), "\xF0\x9F\x8E\xB9");
}

TEST_F(ContainerLookup, SelectionLastsUntilTheNextOpen) {
    ASSERT_TRUE(FileContainerParser::openContentFromSubpath(container, "<B", kAny));
    container.close();
    ASSERT_NE(container.selectedItem(), nullptr) << "closing keeps the selection";
    // The description can still be read after closing, so a selection that is present does not
    // prove that the storage is open.
    EXPECT_EQ(container.selectedItem()->name, "B");
    ASSERT_TRUE(container.open(path, "", IStorage::ModeRead));
    EXPECT_EQ(container.selectedItem(), nullptr) << "a new open starts without one";
    FileContainerParser::ItemDescription found;
    EXPECT_TRUE(container.findItemByName("A", kAny, found));
}

TEST(FileContainerFormat, TablesFromAnyStorage) {
    const Bytes file = headerRecord(2, 0, 1, 0) +
                       tocBlock({0, true, false, {{"A", 1, 1, "abc"}, {"B", 2, 1, "de"}}}) +
                       tocBlock({0, false, false, {{"C", 3, 1, "f"}}});
    OV::GP::MemoryStorage memory;
    memory.openBuffer(IStorage::ModeRead, file.data(), file.size());
    // A bare parser without a parent is enough here, since the storage to read from is passed with
    // the call.
    FileContainerParser parser(nullptr, {}, nullptr);
    std::vector<FileContainerParser::TableRecord> tables;
    ASSERT_TRUE(parser.getAvailableTocsFromRange(memory, tables, {0, file.size()}));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].offset, 256u);
    EXPECT_EQ(tables[0].count, 2u);
    ASSERT_TRUE(tables[0].idMap);
    // Each map value holds the id in the upper 32 bits and the entry index in the lower ones: B
    // with id 2 is entry 1, hence 2 << 32 | 1.
    EXPECT_EQ(*tables[0].idMap, (std::vector<uint64_t>{uint64_t{1} << 32, uint64_t{2} << 32 | 1}));
    // The second table follows the first without a gap: part-set record 256, table header 160, id
    // map 16, two entries and the end record 480, and 5 data bytes give 917.
    EXPECT_EQ(tables[1].offset, 256u + 160 + 16 + 3 * 160 + 5);
    EXPECT_FALSE(tables[1].idMap);
    EXPECT_EQ(memory.tell64(), 0) << "the position is given back";

    OV::GP::MemoryStorage cut;
    // The buffer is one byte shorter than the range passed below, so the data of the last block is
    // incomplete.
    cut.openBuffer(IStorage::ModeRead, file.data(), file.size() - 1);
    tables.clear();
    EXPECT_FALSE(parser.getAvailableTocsFromRange(cut, tables, {0, file.size()}));
    // The failure is also left in the storage's state, so a caller who shares the storage can see
    // it there and not only through the return value.
    EXPECT_EQ(cut.state, IStorage::StateError);
    EXPECT_EQ(
        parser.lastDiagnostic(),
        "Error: getAvailableTocsFromRange failed (stream seek data error), range offset = 0, length = " +
            std::to_string(file.size()));
}

} // namespace
