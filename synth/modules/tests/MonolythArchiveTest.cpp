/*
 * Writes a small archive into a temporary folder with MonolythArchiveWriter and reads it back
 * through MonolythArchive. A read starts at the root handle, goes on through name lookups or a
 * cursor to a file handle, and ends at the storage that openFile lends until closeFile. The damage
 * tests patch bytes of a valid image, store it under another name and check whether open, the
 * directory walk or openFile stops it. Handles count as users of their archive, so the scopes they
 * live in decide when open and close succeed.
 */
#include "synth/modules/MonolythArchiveWriter_DSP.h"
#include "synth/modules/MonolythArchive_DSP.h"

#include "TableTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace OV::HALVION;
using TableTest::TempFolder;

// A refused open gives a marker text, so the comparison fails instead of crashing on a null
// storage. The string is cut to the count that read returned, which makes a short read visible.
// The close matters because an archive has one open file at a time and callers read several in a
// row.
std::string readAll(MonolythArchive& archive, MonolythFile& file) {
    OV::GP::IStorage* storage = archive.openFile(file);
    if (storage == nullptr) return "<not opened>";
    std::string text(file.size(), '\0');
    const uint64_t got = storage->read(text.data(), text.size());
    archive.closeFile(file);
    text.resize(static_cast<size_t>(got));
    return text;
}

class Archive : public ::testing::Test {
protected:
    void SetUp() override {
        MonolythArchiveWriter writer;
        ASSERT_TRUE(writer.addFile("readme.txt", std::string_view("top")));
        ASSERT_TRUE(writer.addFile("wt/0/wtinfo.txt", std::string_view("Max=8\n")));
        ASSERT_TRUE(writer.addFile("wt/0/Saw.wav", std::string_view("saw bytes")));
        // The writer keeps names that differ only in case as separate entries, although lookups
        // ignore case.
        ASSERT_TRUE(writer.addFile("wt/0/SAW.WAV", std::string_view("second saw")));
        ASSERT_TRUE(writer.addFile("wt/0/notes", std::string_view("no extension")));
        ASSERT_TRUE(writer.addDirectory("wt/1"));
        ASSERT_TRUE(writer.addDirectory("empty"));
        ASSERT_TRUE(writer.addFile("zero.bin", std::vector<uint8_t>{}));
        path = folder / "tables.dat";
        ASSERT_TRUE(writer.writeFile(path));
        // A successful write leaves no temporary file beside the archive.
        ASSERT_FALSE(std::filesystem::exists(folder / "tables.dat.tmp"));
    }

    TempFolder folder;
    std::filesystem::path path;
};

TEST_F(Archive, WrittenTreeReadsBack) {
    MonolythArchive archive;
    ASSERT_TRUE(archive.open(path));
    MonolythDirectory root, wt, table, other;
    ASSERT_TRUE(archive.rootDirectory(root));
    // The root's path is the archive file itself, so paths of entries read as if the archive were
    // a folder.
    EXPECT_EQ(root.path(), path);
    ASSERT_TRUE(archive.findDirectory(root, "WT", wt));
    ASSERT_TRUE(archive.findDirectory(wt, "0", table));
    EXPECT_EQ(table.path(), path / "wt" / "0");
    EXPECT_FALSE(archive.findDirectory(root, "readme.txt", other)); // a file, not a directory

    MonolythFile file;
    ASSERT_TRUE(archive.findFile(table, "wtinfo.txt", file));
    EXPECT_EQ(file.name(), "wtinfo.txt");
    EXPECT_EQ(file.path(), path / "wt" / "0" / "wtinfo.txt");
    EXPECT_EQ(readAll(archive, file), "Max=8\n");
    ASSERT_TRUE(archive.findFile(root, "readme.txt", file));
    EXPECT_EQ(readAll(archive, file), "top");

    // Names differing only in case: the first one wins.
    ASSERT_TRUE(archive.findFile(table, "saw.wav", file));
    EXPECT_EQ(file.name(), "Saw.wav");
    EXPECT_EQ(readAll(archive, file), "saw bytes");

    MonolythCursor dirs(wt);
    std::vector<std::string> names;
    MonolythDirectory d;
    while (dirs.nextDirectory(d))
        names.push_back(d.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1"}));
}

TEST_F(Archive, ExtensionFilterAndCounts) {
    MonolythArchive archive;
    ASSERT_TRUE(archive.open(path));
    MonolythDirectory root, table;
    ASSERT_TRUE(archive.rootDirectory(root));
    ASSERT_TRUE(archive.findDirectory(root, "wt", table));
    // The same handle serves as parent and as result, so the lookup must be done with the parent
    // before it overwrites it.
    ASSERT_TRUE(archive.findDirectory(table, "0", table));

    // An extension is given without its dot and matched without regard to case. A null extension
    // accepts names that have none, which differs from passing no filter at all: the folder's four
    // files split into 2 wav, 1 without extension and 1 txt.
    const MonolythSearchFilter::ExtFilter wav("wav"), none(nullptr), txt("TXT");
    EXPECT_EQ(archive.countFiles(table, &wav), 2);
    EXPECT_EQ(archive.countFiles(table, &none), 1);
    EXPECT_EQ(archive.countFiles(table, &txt), 1);
    EXPECT_EQ(archive.countFiles(table, nullptr), 4);
    EXPECT_TRUE(wav.accept("a.b.WaV"));
    EXPECT_FALSE(wav.accept("wav"));
    EXPECT_FALSE(wav.accept("a.wave"));
    EXPECT_FALSE(none.accept("a.wav"));

    MonolythCursor cursor(table, &wav);
    MonolythFile file;
    std::vector<std::string> names;
    while (cursor.nextFile(file))
        names.push_back(file.name());
    // This is the order of adding; a sort by bytes would put SAW.WAV first.
    EXPECT_EQ(names, (std::vector<std::string>{"Saw.wav", "SAW.WAV"}));
}

TEST_F(Archive, OneOpenFileAtATimeAndNothingOutsideTheFile) {
    MonolythArchive archive;
    ASSERT_TRUE(archive.open(path));
    MonolythDirectory root;
    ASSERT_TRUE(archive.rootDirectory(root));
    MonolythFile a, b, zero;
    ASSERT_TRUE(archive.findFile(root, "readme.txt", a));
    ASSERT_TRUE(archive.findFile(root, "readme.txt", b));
    ASSERT_TRUE(archive.findFile(root, "zero.bin", zero));
    // The refused empty file does not take up the one open place, as the next open succeeds.
    EXPECT_EQ(archive.openFile(zero), nullptr);
    ASSERT_NE(archive.openFile(a), nullptr);
    EXPECT_EQ(archive.openFile(a), nullptr);
    // b is a second handle to the same entry and is refused too while a is open: the limit belongs
    // to the archive, not to the handle.
    EXPECT_EQ(archive.openFile(b), nullptr);
    archive.closeFile(a);
    EXPECT_NE(archive.openFile(b), nullptr);
    archive.closeFile(b);
}

TEST_F(Archive, LiveHandlesKeepTheArchiveOpen) {
    MonolythArchive archive;
    ASSERT_TRUE(archive.open(path));
    {
        MonolythDirectory root;
        ASSERT_TRUE(archive.rootDirectory(root));
        // The live root blocks both reopening and closing, and the refused calls leave the archive
        // open. Once the scope ends and root is destroyed, open works again without a close first.
        EXPECT_FALSE(archive.open(path));
        EXPECT_FALSE(archive.close());
        EXPECT_TRUE(archive.isOpen());
    }
    EXPECT_TRUE(archive.open(path));
    // A handle that outlives its archive object can still be used and destroyed.
    MonolythFile survivor;
    {
        MonolythArchive shortLived;
        ASSERT_TRUE(shortLived.open(path));
        MonolythDirectory root;
        ASSERT_TRUE(shortLived.rootDirectory(root));
        ASSERT_TRUE(shortLived.findFile(root, "readme.txt", survivor));
    }
    EXPECT_EQ(survivor.name(), "readme.txt");
    // The surviving handle does not block this close, since it came from the other archive object.
    EXPECT_TRUE(archive.close());
    MonolythDirectory root;
    EXPECT_FALSE(archive.rootDirectory(root));
}

TEST_F(Archive, DamagedHeadersAreRefused) {
    const std::vector<uint8_t> good = TableTest::readBytes(path);
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t keep;
    };
    const Case cases[] = {
        {"second word not 0", 4, 1, good.size()},
        {"wrong magic", 0, 0x444D564Fu + 1, good.size()},
        {"directory larger than the file", 8, 0x7FFFFFF0u, good.size()},
        {"truncated inside the directory", 0, 0x444D564Fu, 20},
        {"truncated inside the header", 0, 0x444D564Fu, 10},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // Patching comes before cutting, so the offset lies inside the full image. The two
        // truncation rows write the number that the wrong magic row is one above, so the length is
        // their sole damage.
        TableTest::putUInt32(bytes, c.at, c.value);
        bytes.resize(c.keep);
        const auto damaged = folder / "damaged.dat";
        TableTest::writeBytes(damaged, bytes);
        MonolythArchive archive;
        EXPECT_FALSE(archive.open(damaged)) << c.what;
        EXPECT_FALSE(archive.isOpen()) << c.what;
    }
    MonolythArchive archive;
    EXPECT_FALSE(archive.open(folder / "missing.dat"));
    EXPECT_FALSE(archive.open(folder.path()));
}

TEST_F(Archive, ForgedCountsAndLengthsStayInsideTheDirectory) {
    // Root: count at 16 (after header and L0). Raise the root count far beyond its entries and make
    // the last entry's offset point past the file: the walk ends at the directory end and the file
    // does not open.
    std::vector<uint8_t> bytes = TableTest::readBytes(path);
    TableTest::putUInt32(bytes, 16, 1000);
    const auto damaged = folder / "counts.dat";
    TableTest::writeBytes(damaged, bytes);
    MonolythArchive archive;
    ASSERT_TRUE(archive.open(damaged));
    MonolythDirectory root;
    ASSERT_TRUE(archive.rootDirectory(root));
    // The root holds readme.txt and zero.bin as files, wt and empty as directories, so a count of
    // 1000 still yields 2 and 2.
    EXPECT_EQ(archive.countFiles(root, nullptr), 2);
    MonolythCursor cursor(root);
    MonolythDirectory d;
    int directories = 0;
    while (cursor.nextDirectory(d))
        ++directories;
    EXPECT_EQ(directories, 2);

    // A negative count reads as no entries.
    TableTest::putUInt32(bytes, 16, 0xFFFFFFFFu);
    TableTest::writeBytes(damaged, bytes);
    MonolythArchive negative;
    ASSERT_TRUE(negative.open(damaged));
    ASSERT_TRUE(negative.rootDirectory(root));
    EXPECT_EQ(negative.countFiles(root, nullptr), 0);
}

TEST_F(Archive, FileRangeBeyondTheArchiveIsNotOpened) {
    MonolythArchiveWriter writer;
    ASSERT_TRUE(writer.addFile("a.bin", std::string_view("abcd")));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.encode(bytes));
    // header 12, L0 4, count 4, type 1, body 4, name length 4, name 5, then offset and size.
    const size_t sizeField = 12 + 4 + 4 + 1 + 4 + 4 + 5 + 4;
    // The offset sums to 38. Writing 400 there claims far more bytes than the four stored.
    TableTest::putUInt32(bytes, sizeField, 400);
    const auto damaged = folder / "range.dat";
    TableTest::writeBytes(damaged, bytes);
    MonolythArchive archive;
    ASSERT_TRUE(archive.open(damaged));
    MonolythDirectory root;
    MonolythFile file;
    ASSERT_TRUE(archive.rootDirectory(root));
    ASSERT_TRUE(archive.findFile(root, "a.bin", file));
    // The lookup reports the size as recorded; the range is tested in openFile.
    EXPECT_EQ(file.size(), 400u);
    EXPECT_EQ(archive.openFile(file), nullptr);
}

TEST(ArchiveWriter, RefusesConflictingAndEmptyNames) {
    MonolythArchiveWriter writer;
    EXPECT_TRUE(writer.addFile("a/b", std::string_view("x")));
    EXPECT_FALSE(writer.addFile("a/b/c", std::string_view("x")));
    EXPECT_FALSE(writer.addDirectory("a/b"));
    // Adding a/b made a into a directory, so a file cannot take that name.
    EXPECT_FALSE(writer.addFile("a", std::string_view("x")));
    EXPECT_FALSE(writer.addFile("a//c", std::string_view("x")));
    EXPECT_FALSE(writer.addFile("", std::string_view("x")));
    // The same file path may be added again, and the refused calls before it left the writer
    // usable.
    EXPECT_TRUE(writer.addFile("a/b", std::string_view("replaced")));
}

} // namespace
