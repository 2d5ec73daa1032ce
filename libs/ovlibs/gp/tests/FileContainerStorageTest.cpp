// Container storages over part files: joined reads, seeks and sizes across parts, writing into
// numbered parts, open modes, extraction into a folder, and items opened as storages.
#include "gp/FileContainerItemStorage_GP.h"
#include "gp/FileContainerStorage_GP.h"
#include "gp/FileStream_GP.h"

#include "StorageTestSupport.h"
#include "testing/ContainerFixture.h"

#include <gtest/gtest.h>

#include <optional>

using OV::GP::FileContainerItemStorage;
using OV::GP::FileContainerParser;
using OV::GP::FileContainerProgressListener;
using OV::GP::FileContainerStorage;
using OV::GP::FileStream;
using OV::GP::IStorage;
using OvGpStorageTests::TempFolder;
using namespace OvGpContainerTests;
namespace fs = std::filesystem;

namespace {

// One container cut into three part files at `cuts`.
class ThreeParts : public ::testing::Test {
protected:
    // The whole file has 256 + 800 + 1000 = 2056 bytes, which the cuts split into parts of 1056,
    // 444 and 556. The header record has to announce three parts. If the open fails, the fatal
    // assertion keeps the test body from running on a closed container.
    void SetUp() override {
        whole = headerRecord(2, 0, 3, 0) + tocBlock({0,
                                                     false,
                                                     false,
                                                     {{"One", 1, 1, pattern(300, 1)},
                                                      {"Two", 2, 1, pattern(500, 2)},
                                                      {"Three", 3, 1, pattern(200, 3)}}});
        // Data starts at 256 + 5 * 160 = 1056: the first cut falls exactly where "One" begins, "Two"
        // (1356) crosses the second cut.
        cuts = {1056, 1500};
        writeFile(dir / "Sounds.dat", whole.substr(0, cuts[0]));
        writeFile(dir / "Sounds.part1", whole.substr(cuts[0], cuts[1] - cuts[0]));
        writeFile(dir / "Sounds.part2", whole.substr(cuts[1]));
        ASSERT_TRUE(container.open(dir / "Sounds.dat", "", IStorage::ModeRead)) << container.lastDiagnostic();
    }

    // The result shrinks to the count that read returned, so a short read compares as a shorter
    // string and is not hidden by the zero filling. Seeking from the start also clears an end or
    // error state left by an earlier read.
    Bytes readAt(int64_t offset, size_t n) {
        container.seek64(offset, IStorage::FromStart);
        Bytes out(n, '\0');
        out.resize(container.read(out.data(), n));
        return out;
    }

    // The container is declared after the folder and so is destroyed before it, which lets go of
    // the part files while their folder object still exists.
    TempFolder dir;
    Bytes whole;
    std::vector<size_t> cuts;
    FileContainerStorage container;
};

TEST_F(ThreeParts, ReadAsOneSequence) {
    EXPECT_EQ(container.partCount(), 3u);
    EXPECT_EQ(container.size(), static_cast<int64_t>(whole.size()));
    EXPECT_EQ(container.getTotalSize(), static_cast<int64_t>(whole.size()));
    EXPECT_EQ(readAt(0, whole.size()), whole);
    // Reaching the last byte is enough to set the end state, even though the read got everything
    // it asked for.
    EXPECT_EQ(container.state, IStorage::StateEnd);

    const struct {
        int64_t offset;
        size_t n;
    } reads[] = {
        {1046, 20},  // across the first cut
        {1056, 10},  // starting exactly on it
        {1490, 300}, // across the second cut
        {0, 1500},   // ending exactly on the second cut
        {1500, 1},   {static_cast<int64_t>(whole.size()) - 1, 1},
    };
    for (const auto& r : reads) {
        EXPECT_EQ(readAt(r.offset, r.n), whole.substr(r.offset, r.n)) << r.offset;
    }

    // A read that ends on a part boundary is not at the end; the next one continues in the next part.
    container.seek64(0, IStorage::FromStart);
    // The buffer is exactly part 0, 1056 bytes. If the end of a part file were taken for the end
    // of the container, the state would be StateEnd here and a caller looping until the end would
    // lose parts 1 and 2.
    Bytes first(cuts[0], '\0');
    ASSERT_EQ(container.read(first.data(), first.size()), first.size());
    EXPECT_EQ(container.state, IStorage::StateGood);
    EXPECT_EQ(container.tell64(), static_cast<int64_t>(cuts[0]));
    Bytes next(16, '\0');
    ASSERT_EQ(container.read(next.data(), next.size()), next.size());
    EXPECT_EQ(next, whole.substr(cuts[0], 16));
    EXPECT_EQ(container.getCurrentPart(), 1);
}

TEST_F(ThreeParts, SeeksAndTells) {
    const int64_t size = static_cast<int64_t>(whole.size());
    // Zero from the end is a valid position one past the last byte. Only the read made there,
    // which returns nothing, reports the end.
    container.seek64(0, IStorage::FromEnd);
    EXPECT_EQ(container.tell64(), size);
    Bytes byte(1, '\0');
    EXPECT_EQ(container.read(byte.data(), 1), 0u);
    EXPECT_EQ(container.state, IStorage::StateEnd);

    // Offsets from the end count backwards: 10 means 2056 - 10 = 2046, and the relative step of -5
    // then gives 2041. This is why -1 from the end, further down, is past the end and an error.
    container.seek64(10, IStorage::FromEnd);
    EXPECT_EQ(container.tell64(), size - 10);
    EXPECT_NE(container.state, IStorage::StateError);
    container.seek64(-5, IStorage::FromCurrent);
    EXPECT_EQ(container.tell64(), size - 15);
    // Position 1200 is byte 144 of part 1, but tell64 must give the position in the joined
    // sequence, not the one inside the part file.
    container.seek64(1200, IStorage::FromStart);
    EXPECT_EQ(container.getCurrentPart(), 1);
    EXPECT_EQ(container.tell64(), 1200);

    container.seek64(-1, IStorage::FromEnd);
    EXPECT_EQ(container.state, IStorage::StateError) << "past the end";
    container.seek64(-1, IStorage::FromStart);
    EXPECT_EQ(container.state, IStorage::StateError);
    // An error sticks until a seek with an absolute origin succeeds. A relative seek has no
    // reliable position to start from, so it must not bring the storage back to a good state.
    container.seek64(5, IStorage::FromCurrent);
    EXPECT_EQ(container.state, IStorage::StateError) << "a relative seek does not clear an error";
    container.seek64(0, IStorage::FromStart);
    EXPECT_EQ(container.state, IStorage::StateGood);
}

TEST_F(ThreeParts, PartForOffset) {
    const int64_t size = static_cast<int64_t>(whole.size());
    // Each part covers its start up to, but not including, its start plus size. Offset 1056
    // therefore belongs to part 1, and the total size belongs to no part, although it is a valid
    // place to seek to.
    const struct {
        int64_t offset;
        bool found;
        uint64_t index;
        int64_t start;
    } cases[] = {
        {0, true, 0, 0},       {1055, true, 0, 0},    {1056, true, 1, 1056}, // exactly the size of part 0
        {1499, true, 1, 1056}, {1500, true, 2, 1500}, {size - 1, true, 2, 1500},
        {size, false, 0, 0},   {-1, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from 99, a value no case expects, reveals a successful call that leaves an
        // output unset; zeros would pass unnoticed for part 0.
        uint64_t index = 99;
        int64_t start = 99;
        EXPECT_EQ(container.partForOffset(c.offset, index, start), c.found) << c.offset;
        if (c.found) {
            EXPECT_EQ(index, c.index) << c.offset;
            EXPECT_EQ(start, c.start) << c.offset;
        }
    }
    EXPECT_EQ(container.partFileName(0), "Sounds.dat");
    EXPECT_EQ(container.partFileName(2), "Sounds.part2");
    EXPECT_EQ(container.partStart(2), 1500);
}

TEST_F(ThreeParts, ItemsAcrossParts) {
    ASSERT_TRUE(
        FileContainerParser::openContentFromSubpath(container, "<Two", FileContainerParser::anyVersion));
    const auto* item = container.selectedItem();
    ASSERT_NE(item, nullptr);
    // "Two" follows the 300 bytes of "One": 1056 + 300 = 1356. Part 1 starts at 1056, so the item
    // begins 300 bytes into it and has 1500 - 1356 = 144 bytes there; the other 356 are in part 2.
    // A caller that reads the part file directly must stop after bytesInPart.
    EXPECT_EQ(item->offset, 1356u);
    EXPECT_EQ(item->partIndex, 1u);
    FileContainerParser::Location location;
    ASSERT_TRUE(container.locate(*item, location));
    EXPECT_EQ(location.partIndex, 1u);
    EXPECT_EQ(location.offsetInPart, 300u);
    EXPECT_EQ(location.bytesInPart, 144u) << "the rest lies in the next part";
    EXPECT_EQ(location.size, 500u);

    ASSERT_TRUE(
        FileContainerParser::openContentFromSubpath(container, "<One", FileContainerParser::anyVersion));
    // The item starts at 1056, which is also the size of part 0. Treating that offset as still
    // inside part 0 would point at the end of the wrong file.
    EXPECT_EQ(container.selectedItem()->partIndex, 1u) << "the first byte is the first of part 1";

    // Between them the items cover a start on a cut, a span over a cut, and a place wholly inside
    // the last part. The end state after each read belongs to the item, since for the first two
    // the container itself still has bytes left.
    for (const auto& [subpath, expected] :
         {std::pair{"<One", pattern(300, 1)}, std::pair{"<Two", pattern(500, 2)},
          std::pair{"<Three", pattern(200, 3)}}) {
        FileContainerItemStorage storage;
        ASSERT_TRUE(storage.open(dir / "Sounds.dat", subpath, IStorage::ModeRead, 0)) << subpath;
        Bytes got(expected.size(), '\0');
        EXPECT_EQ(storage.read(got.data(), got.size()), got.size()) << subpath;
        EXPECT_EQ(got, expected) << subpath;
        EXPECT_EQ(storage.state, IStorage::StateEnd) << subpath;
    }
}

TEST(FileContainerStorage, PartCountWithAMissingPartFile) {
    TempFolder dir;
    // The header record announces two parts, but no "Half.part1" is written. The block fits in
    // part 0, so the container still opens and finds "A".
    const Bytes whole =
        headerRecord(2, 0, 2, 0) + tocBlock({0, false, false, {{"A", 1, 1, pattern(100, 1)}}});
    writeFile(dir / "Half.dat", whole);
    FileContainerStorage container;
    ASSERT_TRUE(container.open(dir / "Half.dat", "<A", IStorage::ModeRead)) << container.lastDiagnostic();
    // The count follows the header record while the size follows the files found, so the two need
    // not agree. One byte past that size must be refused and not be taken as a place in the absent
    // part.
    EXPECT_EQ(container.partCount(), 2u);
    EXPECT_EQ(container.size(), static_cast<int64_t>(whole.size())) << "a missing part holds nothing";
    container.seek64(static_cast<int64_t>(whole.size()) + 1, IStorage::FromStart);
    EXPECT_EQ(container.state, IStorage::StateError);
}

TEST(FileContainerStorage, WritingPastTheLargestPartSizeMakesNumberedParts) {
    TempFolder dir;
    const auto path = dir / "Big.bank";
    // A stale part of an earlier container must not survive in the new one.
    writeFile(dir / "Big.part1", Bytes(5000, 's'));
    const Bytes content = tocBlock({0, false, false, {{"Data", 1, 1, pattern(2500, 6)}}});
    ASSERT_EQ(content.size(), 2980u);
    {
        FileContainerStorage container;
        ASSERT_TRUE(container.open(path, "", IStorage::ModeWrite, 0, 1000));
        EXPECT_EQ(container.getMaxPartSize(), 1000);
        // Opening for writing has already put a 256-byte header record at the start, so the
        // content goes after it. Writing from 0 would overwrite the record that holds the part
        // count.
        container.seek64(256, IStorage::FromStart);
        ASSERT_EQ(container.write(content.data(), content.size()), content.size());
        // The header counts towards the first part, which leaves 1000 - 256 = 744 bytes of content
        // there. The remaining 2236 bytes become parts of 1000, 1000 and 236.
        EXPECT_EQ(container.partCount(), 4u);
        EXPECT_EQ(container.tell64(), 256 + 2980);
    }
    // The files are compared only after the container has gone out of scope and closed them. The
    // header on disk must then say four parts, or a later open would not know of the numbered
    // files.
    EXPECT_EQ(readFile(path), headerRecord(2, 0, 4, 0) + content.substr(0, 744));
    EXPECT_EQ(readFile(dir / "Big.part1"), content.substr(744, 1000));
    EXPECT_EQ(readFile(dir / "Big.part2"), content.substr(1744, 1000));
    EXPECT_EQ(readFile(dir / "Big.part3"), content.substr(2744));

    FileContainerStorage container;
    ASSERT_TRUE(container.open(path, "", IStorage::ModeRead)) << container.lastDiagnostic();
    EXPECT_EQ(container.partCount(), 4u);
    EXPECT_EQ(container.size(), 256 + 2980);
    container.seek64(256, IStorage::FromStart);
    Bytes back(content.size(), '\0');
    ASSERT_EQ(container.read64(back.data(), back.size()), back.size());
    EXPECT_EQ(back, content);
    container.close();

    FileContainerItemStorage item;
    // The item's data starts at 256 + 480 = 736, so its 2500 bytes are spread over all four parts
    // as 264, 1000, 1000 and 236.
    ASSERT_TRUE(item.open(path, "<Data", IStorage::ModeRead, 0));
    Bytes data(2500, '\0');
    ASSERT_EQ(item.read(data.data(), data.size()), data.size());
    EXPECT_EQ(data, pattern(2500, 6));
}

TEST(FileContainerStorage, ReadWriteOpenKeepsThePartBoundaries) {
    TempFolder dir;
    const auto path = dir / "Keep.dat";
    const Bytes content = tocBlock({0, false, false, {{"Data", 1, 1, pattern(1500, 7)}}});
    {
        FileContainerStorage container;
        ASSERT_TRUE(container.open(path, "", IStorage::ModeWrite, 0, 1000));
        container.seek64(256, IStorage::FromStart);
        // With the header this makes 256 + 1980 = 2236 bytes, stored as parts of 1000, 1000 and
        // 236.
        ASSERT_EQ(container.write64(content.data(), content.size()), content.size());
    }
    // Reopened without the part size: a write across the end of part 0 goes on in part 1.
    {
        FileContainerStorage container;
        ASSERT_TRUE(container.open(path, "", IStorage::ModeReadWrite)) << container.lastDiagnostic();
        EXPECT_EQ(container.partCount(), 3u);
        // Two bytes land at the end of part 0 and two at the start of part 1. Had the reopened
        // container let part 0 grow, "YZ" would be appended there and the old bytes of part 1
        // would shift in the joined sequence.
        container.seek64(998, IStorage::FromStart);
        ASSERT_EQ(container.write("WXYZ", 4), 4u);
    }
    EXPECT_EQ(fs::file_size(path), 1000u);
    EXPECT_EQ(fs::file_size(dir / "Keep.part1"), 1000u);
    Bytes expected = content;
    // The content starts after the 256-byte header, so the write hits its byte 742. That is past
    // the 480 bytes of block header and records, in the item's own data, which keeps the
    // container's structure unchanged.
    expected.replace(998 - 256, 4, "WXYZ");
    EXPECT_EQ(readFile(path).substr(256) + readFile(dir / "Keep.part1") + readFile(dir / "Keep.part2"),
              expected);
}

TEST(FileContainerStorage, OpenModes) {
    TempFolder dir;
    FileContainerStorage container;
    EXPECT_FALSE(container.open(dir / "missing.dat", "", IStorage::ModeRead));
    // The whole text is compared, so a change to the wording or to the way an empty subpath is
    // shown has to be made here too.
    EXPECT_EQ(container.lastDiagnostic(),
              "Error: open failed (new file: " + (dir / "missing.dat").string() + ", subpath: ).");
    EXPECT_FALSE(container.isOpen());
    EXPECT_EQ(container.getStem(), "");

    const Bytes text = "an ordinary file of some bytes";
    writeFile(dir / "plain.txt", text);
    // A file without container structure opens as a single part as long as no item is asked for.
    // With a subpath the same file fails, because there is no table to search.
    ASSERT_TRUE(container.open(dir / "plain.txt", "", IStorage::ModeRead));
    EXPECT_EQ(container.partCount(), 1u);
    EXPECT_EQ(container.size(), static_cast<int64_t>(text.size()));
    Bytes got(text.size(), '\0');
    EXPECT_EQ(container.read(got.data(), got.size()), got.size());
    EXPECT_EQ(got, text);
    uint64_t index = 0;
    int64_t start = 0;
    EXPECT_TRUE(container.partForOffset(static_cast<int64_t>(text.size()) - 1, index, start));
    EXPECT_FALSE(container.partForOffset(static_cast<int64_t>(text.size()), index, start)) << "one part only";
    EXPECT_FALSE(container.open(dir / "plain.txt", "<A", IStorage::ModeRead));
    EXPECT_NE(container.lastDiagnostic().find("open subpath (new file:"), std::string::npos);

    // Modes 0 and 4 contain neither the read nor the write bit, so they are refused. The part size
    // of 0 is refused because a write could never make progress with parts that hold nothing.
    EXPECT_FALSE(container.open(dir / "plain.txt", "", 0));
    EXPECT_FALSE(container.open(dir / "plain.txt", "", 4));
    EXPECT_FALSE(container.open(dir / "other.dat", "", IStorage::ModeWrite, 0, 0)) << "parts must hold bytes";

    // Mode 2 replaces an existing container.
    writeFile(dir / "old.dat", headerRecord(2, 9, 1, 0) + tocBlock({0, false, false, {{"A", 1, 1, "a"}}}));
    ASSERT_TRUE(container.open(dir / "old.dat", "", IStorage::ModeWrite));
    EXPECT_EQ(container.mode, IStorage::ModeReadWrite) << "the read bit is always kept";
    container.close();
    // The old record carried a 9 and was followed by a block. Finding just a fresh 256-byte record
    // shows that nothing of the previous container is kept, even though nothing was written after
    // the open.
    EXPECT_EQ(readFile(dir / "old.dat"), headerRecord(2, 0, 1, 0));
}

TEST(FileContainerStorage, PartFileNames) {
    TempFolder dir;
    // Only the last extension gives way to the part suffix, and a leading dot does not count as
    // one, as with the stem of a filesystem path. Part 0 keeps the full name, so "archive.tar.gz"
    // goes on in "archive.tar.part3".
    const struct {
        const char* file;
        const char* part0;
        const char* part3;
    } cases[] = {
        {"Sounds.dat", "Sounds.dat", "Sounds.part3"},
        {"Bank", "Bank", "Bank.part3"},
        {"archive.tar.gz", "archive.tar.gz", "archive.tar.part3"},
        {".hidden", ".hidden", ".hidden.part3"},
    };
    for (const auto& c : cases) {
        FileContainerStorage container;
        // Unlike read mode, read-write mode creates a file that is missing, which is why none is
        // prepared and why part 0 must exist afterwards.
        ASSERT_TRUE(container.open(dir / c.file, "", IStorage::ModeReadWrite)) << c.file;
        EXPECT_EQ(container.partFileName(0), c.part0);
        EXPECT_EQ(container.partFileName(3), c.part3);
        EXPECT_EQ(container.getFolder(), dir.path().string());
        EXPECT_TRUE(fs::exists(dir / c.part0));
    }
}

// The container takes ownership of the listener, so the values go into a vector owned by the test,
// which can still read them afterwards. That vector must be alive whenever progress is reported.
class Listener : public FileContainerProgressListener {
public:
    explicit Listener(std::vector<int32_t>& seen) : seen(seen) {}
    void progressChanged(int32_t value) override { seen.push_back(value); }
    std::vector<int32_t>& seen;
};

class Extraction : public ::testing::Test {
protected:
    // The library sits in its own folder beside the target, so extracting to the target and to the
    // container's folder give different paths. Both the relative and the absolute hostile names
    // point inside the test folder, where a file that escapes can be found.
    void SetUp() override {
        target = dir / "out";
        fs::create_directories(target);
        fs::create_directories(dir / "lib");
        library = dir / "lib" / "Content.dat";
        absolute = (dir / "absolute.txt").string();
        // Large records: the absolute name needs more than the 64 units of a small one.
        writeFile(library, headerRecord(2, 0, 1, 0) + tocBlock({1,
                                                                false,
                                                                false,
                                                                {{"Manual.pdf", 1, 1, pattern(3000, 1)},
                                                                 {"../escape.txt", 2, 1, "evil"},
                                                                 {absolute, 3, 1, "evil"},
                                                                 {"..\\windows.txt", 4, 1, "evil"},
                                                                 {"sub/inner.txt", 5, 1, "inner"}}}));
    }

    // Every file below the test folder except the library itself.
    std::vector<std::string> writtenFiles() {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            if (entry.is_regular_file() && entry.path() != library) {
                files.push_back(fs::relative(entry.path(), dir.path()).string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    TempFolder dir;
    fs::path target;
    fs::path library;
    std::string absolute;
};

TEST_F(Extraction, WritesTheSelectedItem) {
    FileContainerStorage container;
    std::vector<int32_t> seen;
    container.setProgressListener(std::make_unique<Listener>(seen));
    // The listener is handed this number at each change of state, whatever the amount copied, so
    // it sees 77 twice and never the percentage.
    container.setProgressValue(77);
    ASSERT_TRUE(container.open(library, "<Manual.pdf", IStorage::ModeRead));
    fs::path written;
    ASSERT_TRUE(container.extractTo(target, &written, ""));
    EXPECT_EQ(written, target / "Manual.pdf");
    EXPECT_EQ(readFile(written), pattern(3000, 1));
    EXPECT_EQ(container.getProgressState(), FileContainerStorage::ExtractDone);
    EXPECT_EQ(container.getProgressPercent(), 100);
    EXPECT_EQ(seen, (std::vector<int32_t>{77, 77})) << "told when running and when done";

    // The path output may be null, and a given name replaces the item's own. The listener's record
    // was compared before this call because each further extraction adds to it.
    ASSERT_TRUE(container.extractTo(target, nullptr, "renamed.bin"));
    EXPECT_EQ(readFile(target / "renamed.bin"), pattern(3000, 1));

    // An empty folder means the container's own folder.
    ASSERT_TRUE(container.extractTo(fs::path(), &written, ""));
    EXPECT_EQ(written, dir / "lib" / "Manual.pdf");
    EXPECT_EQ(readFile(written), pattern(3000, 1));
}

TEST_F(Extraction, NothingSelectedFails) {
    // The first call runs on a container that was never opened, the second on one that is open
    // with no item selected. Both must report failure through the return value and the progress
    // state, and create no file.
    FileContainerStorage container;
    EXPECT_FALSE(container.extractTo(target, nullptr, "x"));
    EXPECT_EQ(container.getProgressState(), FileContainerStorage::ExtractFailed);
    ASSERT_TRUE(container.open(library, "", IStorage::ModeRead));
    EXPECT_FALSE(container.extractTo(target, nullptr, "x"));
    EXPECT_EQ(container.getProgressState(), FileContainerStorage::ExtractFailed);
    EXPECT_TRUE(writtenFiles().empty());
}

// An empty name means the item's own name is used, so the same rules must hold for names from the
// container and from the caller. "a/../../x" starts inside the target but resolves to "../x". The
// explicit length of 3 keeps the zero byte in the string; without it the name would be just "a".
TEST_F(Extraction, NamesNeverLeaveTheTargetFolder) {
    const struct {
        std::string subpath;
        std::string name;
        bool written;
    } cases[] = {
        {"<../escape.txt", "", false},
        {"<" + absolute, "", false},
        {"<Manual.pdf", absolute, false},
        {"<..\\windows.txt", "", false},
        {"<Manual.pdf", "../x", false},
        {"<Manual.pdf", "a/../../x", false},
        {"<Manual.pdf", "..", false},
        {"<Manual.pdf", ".", false},
        {"<Manual.pdf", "folder/", false},
        {"<Manual.pdf", std::string("a\0b", 3), false},
        {"<../escape.txt", "safe.txt", true}, // a hostile item under a name the caller chose
        {"<Manual.pdf", "./plain.pdf", true},
        {"<sub/inner.txt", "", false}, // a subfolder that does not exist is not made
    };
    for (const auto& c : cases) {
        FileContainerStorage container;
        // Opening succeeds for the hostile items as well: such names may be looked up and read,
        // and are refused only when they would become a path on disk.
        ASSERT_TRUE(container.open(library, c.subpath, IStorage::ModeRead)) << c.subpath;
        fs::path written;
        EXPECT_EQ(container.extractTo(target, &written, c.name), c.written) << c.subpath << " as " << c.name;
        if (c.written) {
            // Both sides are normalized because the path returned for "./plain.pdf" may still
            // contain the dot.
            EXPECT_EQ(written.parent_path().lexically_normal(), target.lexically_normal());
        } else {
            EXPECT_EQ(container.getProgressState(), FileContainerStorage::ExtractFailed);
        }
    }
    // Exactly the two allowed files exist in the whole test folder, so the refused cases have left
    // neither an escaped file nor an empty or partial one in the target.
    EXPECT_EQ(writtenFiles(), (std::vector<std::string>{"out/plain.pdf", "out/safe.txt"}));

    // With the folder in place the same item extracts, which shows that the earlier refusal was
    // due to the absent folder and not to the slash in the name.
    fs::create_directories(target / "sub");
    FileContainerStorage container;
    ASSERT_TRUE(container.open(library, "<sub/inner.txt", IStorage::ModeRead));
    EXPECT_TRUE(container.extractTo(target, nullptr, "")) << "a subfolder inside the target is fine";
    EXPECT_EQ(readFile(target / "sub" / "inner.txt"), "inner");
}

TEST_F(Extraction, UnwritableTargetFails) {
    FileContainerStorage container;
    ASSERT_TRUE(container.open(library, "<Manual.pdf", IStorage::ModeRead));
    // A target folder that does not exist is an error and is not created, just as with subfolders
    // in item names.
    EXPECT_FALSE(container.extractTo(dir / "no-such-folder", nullptr, ""));
    EXPECT_EQ(container.getProgressState(), FileContainerStorage::ExtractFailed);
}

TEST(FileContainerItemStorage, WindowsTheItem) {
    TempFolder dir;
    const auto path = dir / "Sounds.dat";
    // The fields are packed without gaps: 4 bytes, 8 bytes, a 4-byte string length of 3, then
    // "abc" in bytes 16 to 18. That leaves 24 - 19 = 5 zero bytes for the read past the string.
    Bytes document(24, '\0');
    put32(document, 0, 0x01020304);
    put64(document, 4, 123456789012345ull);
    put32(document, 12, 3);
    document.replace(16, 3, "abc");
    writeFile(path, headerRecord(2, 0, 1, 0) + tocBlock({0,
                                                         false,
                                                         false,
                                                         {{"Before", 1, 1, "xxxx"},
                                                          {"Doc", 2, 1, document},
                                                          {"Empty", 3, 1, ""},
                                                          {"After", 4, 1, "yyyy"}}}));

    auto item = std::make_unique<FileContainerItemStorage>();
    ASSERT_TRUE(item->open(path, "<Doc", IStorage::ModeRead, 0));
    EXPECT_FALSE(item->hasLockMode());
    EXPECT_EQ(item->getLength(), document.size());
    EXPECT_EQ(item->tell64(), 0);
    // The end is that of the item, 24, and not of the container file. The seek back to 0 is needed
    // because the stream below reads on from the storage's current position.
    item->seek64(0, IStorage::FromEnd);
    EXPECT_EQ(item->tell64(), static_cast<int64_t>(document.size()));
    item->seek64(0, IStorage::FromStart);

    FileStream stream;
    // The stream takes over the storage, so item is empty from here on and everything is read
    // through the stream.
    stream.storage = stream.setItemStorage(std::move(item));
    EXPECT_EQ(stream.readUInt32(), 0x01020304u);
    EXPECT_EQ(stream.readUInt64(), 123456789012345ull);
    EXPECT_EQ(stream.readString(), "abc");
    EXPECT_FALSE(stream.hasFailed());
    uint8_t beyond[16];
    // Sixteen bytes are asked for and five remain. Without the window the read would run on into
    // "yyyy", the data of "After", since the empty item between them takes no space.
    EXPECT_EQ(stream.read(beyond, sizeof beyond), 5u) << "the window ends with the item";

    // One object is used for all the failing opens and then for a good one: a failure must leave
    // no container behind and must not prevent a later open.
    FileContainerItemStorage other;
    EXPECT_FALSE(other.open(path, "", IStorage::ModeRead, 0)) << "no item selected";
    EXPECT_FALSE(other.open(path, "<Empty", IStorage::ModeRead, 0)) << "an empty item";
    EXPECT_FALSE(other.open(path, "<Missing", IStorage::ModeRead, 0));
    EXPECT_FALSE(other.open(dir / "missing.dat", "<Doc", IStorage::ModeRead, 0));
    EXPECT_EQ(other.getContainer(), nullptr);
    ASSERT_TRUE(other.open(path, "<After", IStorage::ModeRead, 1));
    EXPECT_TRUE(other.hasLockMode());
    EXPECT_EQ(other.getContainer()->getLockMode(), 1);
    Bytes after(4, '\0');
    EXPECT_EQ(other.read(after.data(), 4), 4u);
    EXPECT_EQ(after, "yyyy");
}

} // namespace
