// Damaged containers: truncated files, forged sizes and counts, and random corruption must fail
// the integrity check or the lookup cleanly, without reading or allocating past the file.
#include "gp/FileContainerItemStorage_GP.h"
#include "gp/FileContainerStorage_GP.h"

#include "StorageTestSupport.h"
#include "testing/ContainerFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using OV::GP::FileContainerItemStorage;
using OV::GP::FileContainerParser;
using OV::GP::FileContainerStorage;
using OV::GP::IStorage;
using OvGpStorageTests::TempFolder;
using namespace OvGpContainerTests;

namespace {

// The offsets are taken while the file is built, so tests can damage a field by adding its place
// inside a block to firstBlock or secondBlock. They hold for the undamaged bytes only, so a copy
// that is cut or overwritten is still addressed with the sample's offsets.
struct Layout {
    Bytes file;
    size_t headerEnd = 0;   // end of the header records
    size_t firstBlock = 0;  // offset of the first TOC block
    size_t secondBlock = 0; // offset of the second (id-mapped) block
};

// Info record, part-set record, a plain block and an id-mapped block.
Layout sampleContainer() {
    // The info record takes 256 + 40 bytes and the part-set record 256, so the first block starts
    // at 552. That block is a 160-byte header, two entries, an end record of 160 bytes each and 90
    // + 30 data bytes, 760 in all, which puts the second block at 1312.
    Layout layout;
    layout.file = headerRecord(1, 0, 40, 40, "1.0") + pattern(40, 5) + headerRecord(2, 0, 1, 0);
    layout.headerEnd = layout.firstBlock = layout.file.size();
    layout.file += tocBlock({0, false, false, {{"A", 1, 1, pattern(90, 1)}, {"B", 2, 1, pattern(30, 2)}}});
    layout.secondBlock = layout.file.size();
    layout.file += tocBlock({0, true, false, {{"Last", 42, 1, pattern(70, 3)}, {"C", 7, 1, "c"}}});
    return layout;
}

TEST(FileContainerIntegrity, SampleOpensIntact) {
    TempFolder dir;
    const Layout layout = sampleContainer();
    writeFile(dir / "Sample.dat", layout.file);
    FileContainerStorage container;
    ASSERT_TRUE(container.open(dir / "Sample.dat", "<<42>", IStorage::ModeRead))
        << container.lastDiagnostic();
    // Two tables show that the walk went past the first block. The size of 70 shows that id 42 led
    // to "Last" and not to its one-byte neighbour "C".
    EXPECT_EQ(container.tables.size(), 2u);
    EXPECT_EQ(container.selectedItem()->size, 70u);
}

TEST(FileContainerIntegrity, EveryTruncationFails) {
    TempFolder dir;
    const Layout layout = sampleContainer();
    const auto path = dir / "Cut.dat";
    // Cut exactly after the info payload or where a block ends, the rest is a whole, smaller container.
    const std::set<size_t> wholeContainers = {256 + 40, layout.headerEnd, layout.secondBlock};
    // "Last" lives in the second block, so no shortened file may yield it, not even one that is a
    // valid smaller container. The stricter checks further down leave out those valid lengths and
    // anything shorter than one 256-byte header record.
    for (size_t length = 0; length < layout.file.size(); ++length) {
        writeFile(path, layout.file.substr(0, length));
        FileContainerStorage container;
        EXPECT_FALSE(container.open(path, "<Last", IStorage::ModeRead)) << "length " << length;
        EXPECT_FALSE(container.isOpen());
        if (length < 256 || wholeContainers.count(length) != 0) continue;
        EXPECT_FALSE(container.open(path, "", IStorage::ModeRead)) << "length " << length;
        EXPECT_NE(container.lastDiagnostic().find("integrity check"), std::string::npos)
            << "length " << length;
        EXPECT_FALSE(container.open(path, "", IStorage::ModeReadWrite)) << "length " << length;
        EXPECT_EQ(readFile(path), layout.file.substr(0, length))
            << "read-write open must not repair or extend";
        // "A" lies complete in the first block once the cut is past 1312, yet the open must still
        // fail: damage in a later block rejects the whole file, not just the items it touches.
        FileContainerItemStorage item;
        EXPECT_FALSE(item.open(path, "<A", IStorage::ModeRead, 0)) << "length " << length;
    }
}

TEST(FileContainerIntegrity, TrailingBytesAfterTheLastBlockFail) {
    TempFolder dir;
    const Layout layout = sampleContainer();
    // The sizes sit around the 160 bytes of a block header: 1, 100 and 159 are too short for one,
    // 160 is exactly one, and 300 leaves bytes after it. The longer tails must be turned down for
    // their content, not just their length.
    for (size_t extra : {1u, 100u, 159u, 160u, 300u}) {
        writeFile(dir / "Long.dat", layout.file + Bytes(extra, '\x11'));
        FileContainerStorage container;
        EXPECT_FALSE(container.open(dir / "Long.dat", "", IStorage::ModeRead)) << extra;
    }
}

TEST(FileContainerIntegrity, ForgedFieldsFailOpen) {
    TempFolder dir;
    const Layout layout = sampleContainer();
    const size_t t1 = layout.firstBlock;
    const size_t t2 = layout.secondBlock;
    // Several values aim at arithmetic that wraps. 0x10000000 entries of 160 bytes are 10 * 2^32
    // bytes, which is 0 in 32 bits, and 0xFFFFFFFF entries plus the end record also count to 0.
    // UINT64_MAX added to an offset gives the offset minus one. A size check done in too narrow a
    // type would accept all of these.
    const struct {
        const char* what;
        size_t at;
        uint64_t value;
        int width;
    } cases[] = {
        {"TOC marker", t1 + 0x20, 0x41, 1},
        {"word after the format", t1 + 0x04, 1, 4},
        {"0xF0 run", t1 + 0x0B, 0, 1},
        {"entry count beyond the file", t1 + 0x10, 0x10000000, 4},
        {"largest entry count", t1 + 0x10, 0xFFFFFFFF, 4},
        {"largest entry count with an id map", t2 + 0x10, 0xFFFFFFFF, 4},
        {"map count just beyond the file", t2 + 0x10, 200, 4},
        {"data size beyond the file", t1 + 0x18, 1u << 20, 8},
        {"data size near 2^63", t1 + 0x18, 0x7FFFFFFFFFFFFFF0, 8},
        {"largest data size", t2 + 0x18, UINT64_MAX, 8},
        {"info payload beyond the file", 0x94, 0xFFFFFFFF, 4},
        {"part count beyond any container", 256 + 40 + 0x90, 0xFFFFFFFF, 4},
        {"map flag on a block without a map", t1 + 0x14, 1, 4},
    };
    for (const auto& c : cases) {
        Bytes file = layout.file;
        if (c.width == 1) {
            file[c.at] = static_cast<char>(c.value);
        } else if (c.width == 4) {
            put32(file, c.at, static_cast<uint32_t>(c.value));
        } else {
            put64(file, c.at, c.value);
        }
        const auto path = dir / "Forged.dat";
        writeFile(path, file);
        FileContainerStorage container;
        EXPECT_FALSE(container.open(path, "", IStorage::ModeRead)) << c.what;
        // The second open asks for an item in the first block, so the cases that forge only the
        // second block show that a lookup does not stop early and skip the check of what follows.
        EXPECT_FALSE(container.open(path, "<A", IStorage::ModeRead)) << c.what;
    }
}

TEST(FileContainerIntegrity, ForgedEntriesFailTheLookup) {
    TempFolder dir;
    const Layout layout = sampleContainer();
    const size_t t1 = layout.firstBlock;
    const size_t t2 = layout.secondBlock;
    // Records follow the 160-byte block header directly, and the end record comes after both
    // entries at t1 + 3 * 160. The mapped block has its pairs in that place instead, 8 bytes each
    // with the entry index first, so mapFirst + 8 is the index stored for id 42.
    const size_t entryA = t1 + 160;
    const size_t mapFirst = t2 + 160; // pairs sort by id: (1, 7), then (0, 42)
    // The first block has 120 data bytes, so 1000 is past them, while 10 would end "B" before it
    // starts. In the map, index 2 is one past the two entries, and index 1 exists but belongs to
    // id 7, so only a comparison with the entry's own id can expose it.
    const struct {
        const char* what;
        size_t at;
        uint64_t value;
        int width;
        const char* subpath;
    } cases[] = {
        {"entry offset beyond the data", entryA, 1000, 8, "<A"},
        {"end record before the last entry", t1 + 3 * 160, 10, 8, "<B"},
        {"end record beyond the data", t1 + 3 * 160, 1000, 8, "<B"},
        {"map index beyond the entries", mapFirst + 8, 2, 4, "<<42>"},
        {"largest map index", mapFirst + 8, 0xFFFFFFFF, 4, "<<42>"},
        {"map pointing at another id's entry", mapFirst + 8, 1, 4, "<<42>"},
    };
    for (const auto& c : cases) {
        Bytes file = layout.file;
        if (c.width == 4) {
            put32(file, c.at, static_cast<uint32_t>(c.value));
        } else {
            put64(file, c.at, c.value);
        }
        const auto path = dir / "Entries.dat";
        writeFile(path, file);
        FileContainerStorage container;
        // The integrity check accepts these files because block sizes and counts still add up. The
        // entry and map values are judged only when a lookup uses them, so the open must succeed
        // here for the next check to mean anything.
        ASSERT_TRUE(container.open(path, "", IStorage::ModeRead))
            << c.what << ": " << container.lastDiagnostic();
        EXPECT_FALSE(FileContainerParser::openContentFromSubpath(container, c.subpath,
                                                                 FileContainerParser::anyVersion))
            << c.what;
        EXPECT_TRUE(
            FileContainerParser::openContentFromSubpath(container, "<C", FileContainerParser::anyVersion))
            << c.what << ": the other items stay reachable";
    }
}

// Random damage to the structural bytes of the sample: whatever opens must point inside the file.
TEST(FileContainerIntegrity, RandomDamageNeverReadsOutsideTheFile) {
    TempFolder dir;
    const Layout layout = sampleContainer();
    const auto path = dir / "Random.dat";
    // A fixed seed makes a failing round repeatable with the same standard library; the
    // distributions may give other numbers with another one.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<size_t> position(0, layout.file.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> flips(1, 6);
    const std::vector<std::string> subpaths = {"", "<A", "<B", "<Last", "<C", "<<42>", "<<7>", "<<1>"};
    for (int round = 0; round < 400; ++round) {
        Bytes file = layout.file;
        for (int i = flips(random); i > 0; --i)
            file[position(random)] = static_cast<char>(byte(random));
        // The new length is at most one byte short of the full size, so each third round, starting
        // with round 0, always loses something on top of its changed bytes.
        if (round % 3 == 0) file.resize(position(random));
        writeFile(path, file);
        for (const std::string& subpath : subpaths) {
            FileContainerStorage container;
            // A refused open is a fine outcome for damaged bytes. Only what does open is held to
            // the bounds, measured against the damaged file's size and not the sample's.
            if (!container.open(path, subpath, IStorage::ModeRead)) continue;
            if (const auto* item = container.selectedItem()) {
                EXPECT_LE(item->offset + item->size, file.size()) << "round " << round << " " << subpath;
            }
            FileContainerItemStorage itemStorage;
            // The empty subpath is left out because an item storage needs a selected item. The
            // buffer takes its size from the reported length, so a forged length shows up here as
            // a huge allocation or a short read.
            if (!subpath.empty() && itemStorage.open(path, subpath, IStorage::ModeRead, 0)) {
                Bytes content(itemStorage.getLength(), '\0');
                EXPECT_EQ(itemStorage.read(content.data(), content.size()), content.size());
            }
        }
    }
}

} // namespace
