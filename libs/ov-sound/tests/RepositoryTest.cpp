#include "SoundDocument.h"

#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"

#include "gp/FileStream_GP.h"
#include "testing/ContainerFixture.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>

using namespace OvSoundTests;
using OV::SOUND::ReadContext;
using OV::SOUND::Repository;

namespace {

std::filesystem::path writeFile(const OV::TESTING::TempFolder& folder, const char* name, const Bytes& bytes) {
    return folder.write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where two byte strings first differ, for the failure message.
size_t firstDifference(const Bytes& a, const Bytes& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

size_t filesIn(const std::filesystem::path& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

class RepositoryFiles : public ::testing::Test {
protected:
    void SetUp() override { installFactory(); }
    OV::TESTING::TempFolder folder{"ov-sound"};
};

} // namespace

TEST_F(RepositoryFiles, CompleteDocumentRoundTripsByteForByteThroughFiles) {
    const Bytes document = build(completeDocument());
    const auto source = writeFile(folder, "source.ovs", document);
    Repository repository;
    ASSERT_EQ(repository.readFromFile(source), 0u);
    // Every item was made as its own class, none as a generic item.
    const auto& root = *repository.getRoot();
    EXPECT_EQ(root.getMode(), 1u);
    EXPECT_EQ(root.getBlock(), block37());
    EXPECT_EQ(root.referencedRepository.productId.getValue(), 320u);
    EXPECT_EQ(root.referencedRepository.firstText, "Alpha");
    EXPECT_EQ(root.getChildren().get(0)->getClassName(), "Preset");
    EXPECT_EQ(root.getChildren().get(2)->getChildren().get(101)->getChildren().get(0)->getClassName(),
              "PictureItem");

    const auto copy = folder / "copy.ovs";
    ASSERT_EQ(repository.writeToFile(copy), 0u);
    const Bytes written = readFile(copy);
    EXPECT_EQ(written, document) << "first difference at " << firstDifference(written, document) << " of "
                                 << document.size() << "/" << written.size();
    // Read back through a second repository and written to a stream: the same bytes again.
    Repository second;
    ASSERT_EQ(second.readFromFile(copy), 0u);
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 1024, 1.0f);
    ASSERT_EQ(second.writeToStream(stream), 0u);
    EXPECT_EQ(Bytes(stream.memoryStorage.data(), stream.memoryStorage.data() + stream.memoryStorage.tell64()),
              document);
}

TEST_F(RepositoryFiles, MissingFileAnswers9AndLeavesTheTree) {
    Repository repository;
    ASSERT_EQ(repository.readFromFile(writeFile(folder, "a.ovs", build(completeDocument()))), 0u);
    const uint32_t children = repository.getRoot()->getNumChildren();
    EXPECT_EQ(repository.readFromFile(folder / "missing.ovs"), OV::SOUND::ResultCannotOpen);
    EXPECT_EQ(repository.readFromFile(folder.path()), OV::SOUND::ResultCannotOpen);
    EXPECT_EQ(repository.readFromFileContainer(folder / "missing.ovs", "", *std::make_unique<ReadContext>()),
              OV::SOUND::ResultCannotOpen);
    EXPECT_EQ(repository.readFromFileContainer(folder / "a.ovs", "entry/not/there",
                                               *std::make_unique<ReadContext>()),
              OV::SOUND::ResultCannotOpen);
    EXPECT_EQ(repository.getRoot()->getNumChildren(), children);
}

TEST_F(RepositoryFiles, FailedWritesLeaveTheOldFileAndNoTemporaryFile) {
    const Bytes document = build(completeDocument());
    const auto target = writeFile(folder, "target.ovs", document);

    // A filtered read that loads only the presets leaves the other items unloaded.
    Repository filtered;
    ReadContext context;
    context.setFilterMode(ReadContext::ReadWantedOnly);
    context.addWantedClass(OV::SOUND::ClassPreset, OV::SOUND::kItemMagic);
    context.addWantedClass(OV::SOUND::ClassRepositoryRoot, OV::SOUND::kItemMagic);
    ASSERT_TRUE(OV::SOUND::isSuccessCode(filtered.readFromFile(target, context)));
    const OV::SOUND::ItemHandle root(filtered.getRoot());
    EXPECT_FALSE(Repository::hasUnloadedItems(root, false));
    EXPECT_TRUE(Repository::hasUnloadedItems(root, true));
    EXPECT_FALSE(
        Repository::hasUnloadedItems(OV::SOUND::ItemHandle(filtered.getRoot()->getChildren().get(0)), false));
    const auto* bankPresets =
        filtered.getRoot()->getChildren().get(1)->getChildren().get(100)->getChildren().get(0);
    EXPECT_TRUE(Repository::hasUnloadedItems(OV::SOUND::ItemHandle(const_cast<OV::SOUND::Item*>(bankPresets)),
                                             false));
    EXPECT_FALSE(
        Repository::hasUnloadedItems(OV::SOUND::ItemHandle(bankPresets->getChildren().get(100)), true));
    EXPECT_FALSE(Repository::hasUnloadedItems(OV::SOUND::ItemHandle(), true));

    EXPECT_EQ(filtered.writeToFile(target), OV::SOUND::ResultNotLoaded);
    EXPECT_EQ(readFile(target), document);
    EXPECT_EQ(filesIn(folder.path()), 1u);

    // The rename cannot replace a folder; the folder stays and the temporary file is removed.
    Repository fresh;
    std::filesystem::create_directory(folder / "folder.ovs");
    EXPECT_EQ(fresh.writeToFile(folder / "folder.ovs"), OV::SOUND::ResultReadWriteFailed);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "folder.ovs"));
    EXPECT_EQ(filesIn(folder.path()), 2u);
    // No folder to create the file in.
    EXPECT_EQ(fresh.writeToFile(folder / "none" / "x.ovs"), OV::SOUND::ResultCannotOpen);

    // The two write operations that are not offered.
    OV::GP::MemoryStorage storage;
    OV::SOUND::WriteContext writeContext;
    EXPECT_EQ(fresh.writeToStorage(storage), OV::SOUND::ResultReadWriteFailed);
    EXPECT_EQ(fresh.writeToStorage(storage, writeContext), OV::SOUND::ResultReadWriteFailed);
}

TEST_F(RepositoryFiles, ReplacingAFileKeepsItsPermissions) {
    const auto target = writeFile(folder, "target.ovs", build(completeDocument()));
    std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    Repository repository;
    ASSERT_EQ(repository.writeToFile(target), 0u);
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    Repository back;
    EXPECT_EQ(back.readFromFile(target), 0u);
}

// A save through a link replaces the file the link points to (through a chain of links, relative or
// absolute); the links stay links.
TEST_F(RepositoryFiles, SavingThroughALinkReplacesItsTarget) {
    namespace fs = std::filesystem;
    const Bytes old = build(completeDocument());
    fs::create_directories(folder / "library");
    const auto target = writeFile(folder, "library/Pad.ovs", old);
    fs::create_symlink("library/Pad.ovs", folder / "relative.ovs");
    fs::create_symlink(folder / "relative.ovs", folder / "chain.ovs");
    for (const char* link : {"relative.ovs", "chain.ovs"}) {
        SCOPED_TRACE(link);
        writeFile(folder, "library/Pad.ovs", old);
        Repository fresh;
        ASSERT_EQ(fresh.writeToFile(folder / link), 0u);
        EXPECT_TRUE(fs::is_symlink(folder / link));
        EXPECT_NE(readFile(target), old);
        Repository back;
        EXPECT_EQ(back.readFromFile(target), 0u);
        EXPECT_EQ(filesIn(folder / "library"), 1u);
    }
}

// A read-only file is not replaced, although its folder would allow it; what may be written still is.
TEST_F(RepositoryFiles, ReadOnlyFilesAreNotReplaced) {
    namespace fs = std::filesystem;
    const Bytes old = build(completeDocument());
    const struct {
        fs::perms perms;
        uint32_t expected;
    } cases[] = {
        {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, OV::SOUND::ResultReadOnly},
        {fs::perms::none, OV::SOUND::ResultReadOnly},
        {fs::perms::owner_read | fs::perms::owner_write, 0u},
    };
    for (const auto& c : cases) {
        const auto target = writeFile(folder, "target.ovs", old);
        fs::permissions(target, c.perms);
        Repository fresh;
        EXPECT_EQ(fresh.writeToFile(target), c.expected) << static_cast<int>(c.perms);
        EXPECT_EQ(readFile(target) == old, c.expected != 0u) << static_cast<int>(c.perms);
        EXPECT_EQ(filesIn(folder.path()), 1u);
        fs::permissions(target, fs::perms::owner_all);
    }
}

// Temporaries that saves of a file left behind when they were cut short go at its next save: those of
// this file that no save holds any more. One a save still running elsewhere holds (its lock), and those
// of other files or of other shapes, stay.
TEST_F(RepositoryFiles, StaleTemporariesOfTheFileAreRemovedAtItsNextSave) {
    namespace fs = std::filesystem;
    const auto target = writeFile(folder, "Pad.ovs", build(completeDocument()));
    const struct {
        const char* name;
        bool held;
        bool removed;
    } cases[] = {
        {".Pad.ovs.0a1b2c3d4e5f.tmp", false, true},   {".Pad.ovs.zzzzzzzzzzzz.tmp", false, true},
        {".Pad.ovs.0a1b2c3d4e5g.tmp", true, false},   // a save still running
        {".Pad.ovs.0a1b2c3d4e5.tmp", false, false},   // 11 characters
        {".Pad.ovs.0A1B2C3D4E5F.tmp", false, false},  // not the replacement's letters
        {".Bass.ovs.0a1b2c3d4e5f.tmp", false, false}, // another file's
        {".Pad.ovs.0a1b2c3d4e5f.tmpx", false, false}, {"Pad.ovs.0a1b2c3d4e5f.tmp", false, false},
    };
    std::vector<int> holders;
    for (const auto& c : cases) {
        folder.write(c.name, "partial");
        if (!c.held) continue;
        const int fd = ::open((folder / c.name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        holders.push_back(fd);
    }
    fs::create_directory(folder / ".Pad.ovs.abcdefghijkl.tmp"); // not a file
    Repository fresh;
    ASSERT_EQ(fresh.writeToFile(target), 0u);
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(folder / ".Pad.ovs.abcdefghijkl.tmp"));
    for (const int fd : holders)
        ::close(fd);
}

TEST_F(RepositoryFiles, NewRepositoryWritesARootOfTheRunningLibrary) {
    Repository repository;
    EXPECT_EQ(repository.getRoot()->getReferenceCount(), 1u);
    const auto [code, bytes] = writeOut(*repository.getRoot());
    ASSERT_EQ(code, 0u);
    // Header, frames 118/106/1, Authorization own data (1, mode 2), then the root's own data.
    const size_t rootOwnData = 40 + 20 + 20 + 24 + 8;
    EXPECT_EQ(get32(bytes, rootOwnData), 1u);
    EXPECT_EQ(get32(bytes, rootOwnData + 4), 0x0010700Eu);
    EXPECT_EQ(get32(bytes, rootOwnData + 8), 0u);
    EXPECT_EQ(get32(bytes, rootOwnData + 12), 1u);
    EXPECT_EQ(get32(bytes, 40 + 20 + 20 + 24 + 4), 2u);
}

TEST_F(RepositoryFiles, FilesBeyondTheBufferedSizeAreParsedFromTheFile) {
    // A sparse file one byte larger than the buffered size: the document at its start, zeros after it.
    const Bytes document = build(completeDocument());
    const auto path = writeFile(folder, "large.ovs", document);
    std::filesystem::resize_file(path, Repository::kMaxBufferedSize + 1);
    Repository repository;
    ASSERT_EQ(repository.readFromFile(path), 0u);
    EXPECT_EQ(writeOut(*repository.getRoot()).second, document);
}

TEST_F(RepositoryFiles, TruncatedFilesAndForgedSizesAnswer8) {
    const Bytes document = build(completeDocument());
    // Every prefix fails, over files as well as memory.
    for (size_t length = 0; length < document.size(); length += (length < 200 ? 1 : 7)) {
        const auto path = writeFile(folder, "cut.ovs", Bytes(document.begin(), document.begin() + length));
        Repository repository;
        EXPECT_EQ(repository.readFromFile(path), OV::SOUND::ResultReadWriteFailed) << length;
    }
    // A binary chunk claiming more bytes than its frame or the file holds takes no memory for them.
    for (uint64_t size : {uint64_t{1} << 63, uint64_t{1} << 40, uint64_t{4}, uint64_t{100}}) {
        Bytes chunkOwn = own({1, 1});
        put64(chunkOwn, size);
        putBytes(chunkOwn, "abc");
        put32(chunkOwn, 0);
        const ItemShape forged = itemOf(1,
                                        {{OV::SOUND::ClassRepositoryRoot,
                                          rootOwn(0x0010700E, 0, 1, referenceRecord(0, "", "", "000"), 0)},
                                         {OV::SOUND::ClassAuthorization, authorizationOwn(2)}},
                                        {{0, itemOf(2, {{OV::SOUND::ClassBinaryChunkItem, chunkOwn}})}});
        Repository repository;
        EXPECT_EQ(repository.readFromFile(writeFile(folder, "forged.ovs", build(forged))),
                  OV::SOUND::ResultReadWriteFailed)
            << size;
    }
}

TEST_F(RepositoryFiles, ReadsADocumentStoredAsAnEntryOfAContainerFile) {
    const Bytes document = build(completeDocument());
    namespace C = OvGpContainerTests;
    const auto containerPath = folder / "Library.dat";
    C::writeFile(containerPath,
                 C::headerRecord(2, 0, 1, 0) +
                     C::tocBlock({0,
                                  false,
                                  false,
                                  {{"Other", 1, 1, C::pattern(77, 3)},
                                   {"Sound", 2, 1, C::Bytes(document.begin(), document.end())}}}));
    Repository repository;
    ReadContext context;
    ASSERT_EQ(repository.readFromFileContainer(containerPath, "<Sound", context), 0u);
    EXPECT_EQ(writeOut(*repository.getRoot()).second, document);
    // The other entry is no document; an entry path that names nothing cannot be opened.
    ReadContext other;
    EXPECT_EQ(repository.readFromFileContainer(containerPath, "<Other", other),
              OV::SOUND::ResultBadHeaderMagic);
    ReadContext missing;
    EXPECT_EQ(repository.readFromFileContainer(containerPath, "<Missing", missing),
              OV::SOUND::ResultCannotOpen);
    // Without an entry path the container path is read as a document file itself.
    ReadContext whole;
    EXPECT_EQ(repository.readFromFileContainer(writeFile(folder, "plain.ovs", document), "", whole), 0u);
}
