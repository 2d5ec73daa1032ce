// Replacing a file: what the target holds after a replace, after one that fails, and after the writing
// process is killed at any point of it.
#include "platform/folders/ReplaceFile.h"
#include "testing/KilledWriter.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using OV::PLATFORM::replaceFile;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}
// Files the replaces left beside the target.
int leftovers(const fs::path& folder, const fs::path& target) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        n += entry.path() != target ? 1 : 0;
    return n;
}

TEST(ReplaceFile, TheTargetHoldsTheNewBytesAndKeepsItsPermissions) {
    OV::TESTING::TempFolder folder("replace");
    const fs::path target = folder.path() / "bank.ohpl";
    // A new file: 0666 less the umask.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(replaceFile(target, std::string_view("first")));
    EXPECT_EQ(contents(target), "first");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0644));
    // An existing file keeps its bits.
    fs::permissions(target, fs::perms(0640));
    const auto result = replaceFile(target, std::string_view("second, longer"));
    ::umask(mask);
    EXPECT_TRUE(result.ok) << result.failure;
    EXPECT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(contents(target), "second, longer");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));
    // Empty contents are contents too.
    EXPECT_TRUE(replaceFile(target, std::string_view()));
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(leftovers(folder.path(), target), 0);
}

TEST(ReplaceFile, AGivenModeIsTheFilesWhateverTheUmaskAndTheOldBits) {
    OV::TESTING::TempFolder folder("replace");
    const fs::path target = folder.path() / "UserData.json";
    const mode_t mask = ::umask(0);
    // New, under an umask that would leave it open to everyone; then over a file others could read.
    ASSERT_TRUE(replaceFile(target, std::string_view("[]"), 0600));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
    fs::permissions(target, fs::perms(0644));
    ASSERT_TRUE(replaceFile(target, std::string_view("[1]"), 0600));
    ::umask(mask);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0600));
    EXPECT_EQ(contents(target), "[1]");
    EXPECT_EQ(leftovers(folder.path(), target), 0);
}

TEST(ReplaceFile, AFailedReplaceLeavesTheOldFileAndNothingBesideIt) {
    OV::TESTING::TempFolder folder("replace");
    struct Case {
        const char* name;
        fs::path target;
        const char* failureStart;
        OV::PLATFORM::ReplaceFileResult::Step step;
    };
    using Step = OV::PLATFORM::ReplaceFileResult::Step;
    const Case cases[] = {
        {"no such folder", folder.path() / "missing" / "file", "could not create a file beside",
         Step::create},
        {"a folder in the way", folder.path() / "sub", "a folder is in the way", Step::write},
        {"no file name", folder.path() / "sub" / "", "not a file name", Step::create},
    };
    fs::create_directories(folder.path() / "sub");
    write(folder.path() / "keep", "old");
    for (const Case& c : cases) {
        const auto result = replaceFile(c.target, std::string_view("new"));
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_EQ(result.failedAt, c.step) << c.name;
        EXPECT_EQ(result.failure.rfind(c.failureStart, 0), 0u) << c.name << ": " << result.failure;
        EXPECT_TRUE(fs::is_directory(folder.path() / "sub")) << c.name;
    }
    // Only the folder and the untouched file: no new file was left behind.
    EXPECT_EQ(leftovers(folder.path(), folder.path() / "keep"), 1);
    EXPECT_EQ(contents(folder.path() / "keep"), "old");
}

TEST(ReplaceFile, ALinkAsTheTargetIsReplacedNotFollowed) {
    OV::TESTING::TempFolder folder("replace");
    const fs::path elsewhere = folder.path() / "elsewhere";
    write(elsewhere, "untouched");
    const fs::path target = folder.path() / "settings";
    fs::create_symlink(elsewhere, target);
    ASSERT_TRUE(replaceFile(target, std::string_view("mine")));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(contents(target), "mine");
    EXPECT_EQ(contents(elsewhere), "untouched");
}

// A writer killed at a random moment of its replaces: the target then holds one whole generation,
// never a part of one or a mix of two. Each generation is a different size and fill, so a torn file
// shows.
TEST(ReplaceFile, AWriterKilledAtAnyPointLeavesTheOldOrTheNewContents) {
    OV::TESTING::TempFolder folder("replace");
    const fs::path target = folder.path() / "cache.json";
    const auto generation = [](int n) {
        return std::string(size_t(40000 + 997 * (n % 64)), char('a' + n % 26));
    };
    ASSERT_TRUE(replaceFile(target, generation(0)));
    // A whole generation: one fill throughout, and a size and fill that one generation has.
    const auto isWhole = [&](const std::string& text) {
        if (text.size() < 40000 || (text.size() - 40000) % 997 != 0) return false;
        if (text.find_first_not_of(text[0]) != std::string::npos) return false;
        for (int n = 0; n < 64 * 26; ++n)
            if (generation(n).size() == text.size() && generation(n)[0] == text[0]) return true;
        return false;
    };
    std::mt19937 pick(20261228);
    int replaced = 0;
    for (int round = 0; round < 300; ++round) {
        // Replaces as fast as it can until killed.
        ASSERT_TRUE(
            OV::TESTING::killedWhileWriting([&](int n) { return bool(replaceFile(target, generation(n))); },
                                            std::chrono::microseconds(pick() % 3000), round * 1000 + 1));
        const std::string now = contents(target);
        ASSERT_TRUE(isWhole(now)) << "round " << round << ": a torn file of " << now.size() << " bytes";
        replaced += now != generation(0) ? 1 : 0;
        // The killed writer's unfinished file may stay beside the target; it never replaces it.
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path() != target) fs::remove(entry.path());
    }
    EXPECT_GT(replaced, 0) << "no writer got as far as one replace";
}

// The longest names the file system takes (255 bytes) are replaced like short ones: the temporary
// beside them carries a cut name, cut where a UTF-8 character starts.
TEST(ReplaceFile, NamesUpToTheLongestLegalOneAreReplaced) {
    OV::TESTING::TempFolder folder("replace");
    const std::string threeBytes = "\xE2\x82\xAC"; // a euro sign
    const struct {
        const char* what;
        std::string name;
    } cases[] = {
        {"237 bytes, the temporary at the limit", std::string(237, 'a')},
        {"238 bytes", std::string(238, 'b')},
        {"250 bytes", std::string(246, 'c') + ".pls"},
        {"255 bytes", std::string(251, 'd') + ".mca"},
        {"a cut inside a character", std::string(236, 'e') + threeBytes + std::string(10, 'e')},
        {"255 bytes of three-byte characters",
         [&] {
             std::string s;
             while (s.size() + 3 <= 255)
                 s += threeBytes;
             return s;
         }()},
    };
    for (const auto& c : cases) {
        const fs::path target = folder.path() / c.name;
        const auto first = replaceFile(target, std::string_view("one"));
        ASSERT_TRUE(first.ok) << c.what << ": " << first.failure;
        ASSERT_TRUE(replaceFile(target, std::string_view("two"))) << c.what;
        EXPECT_EQ(contents(target), "two") << c.what;
        EXPECT_EQ(leftovers(folder.path(), target), 0) << c.what;
        fs::remove(target);
    }
    // Over the limit the target itself cannot exist, and the failure says so.
    const auto tooLong = replaceFile(folder.path() / std::string(256, 'f'), std::string_view("x"));
    EXPECT_FALSE(tooLong.ok);
    EXPECT_NE(tooLong.failure.find("File name too long"), std::string::npos) << tooLong.failure;
    EXPECT_EQ(leftovers(folder.path(), fs::path()), 0);
}

// Temporaries left beside targets in one folder: whether a replace of List.pls or of the long name
// removes each, and whether the clean of the whole folder does.
struct LeftTemporary {
    std::string name;
    bool held;
    bool removed;
    bool removedWithFolder;
};
std::vector<LeftTemporary> leftTemporaries(const std::string& longStem) {
    return {
        {".List.pls.0a1b2c3d4e5f.tmp", false, true, true},
        {".List.pls.zzzzzzzzzzzz.tmp", false, true, true},
        {".List.pls.abcdefghijkl.tmp", true, false, false}, // a writer still at work
        {".List.pls.0a1b2c3d4e5.tmp", false, false, false}, // 11 characters
        {".List.pls.0A1B2C3D4E5F.tmp", false, false, false},
        {".Other.pls.0a1b2c3d4e5f.tmp", false, false, true},
        {".List.pls.0a1b2c3d4e5f.tmpx", false, false, false},
        {"List.pls.0a1b2c3d4e5f.tmp", false, false, false},
        {".0a1b2c3d4e5f.tmp", false, false, false},
        {longStem + "0a1b2c3d4e5f.tmp", false, true, true}, // the long target's, by its cut name
    };
}

// The cases' files in the folder (those held locked, as a running writer holds its own), beside a
// folder and a link of a temporary's name and the file the link leads to.
void plantLeftTemporaries(const fs::path& folder, const std::vector<LeftTemporary>& cases,
                          std::vector<int>& holders) {
    for (const auto& c : cases) {
        write(folder / c.name, "partial");
        if (!c.held) continue;
        const int fd = ::open((folder / c.name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        holders.push_back(fd);
    }
    fs::create_directory(folder / ".List.pls.folder0folde.tmp");
    fs::create_symlink(folder / "elsewhere", folder / ".List.pls.link0link0li.tmp");
    write(folder / "elsewhere", "kept");
}

// What killed writers left beside a target goes at its next replace: temporaries of this target that
// no writer holds. One a running writer holds (its lock), those of other targets and other shapes,
// and what is not a plain file stay.
TEST(ReplaceFile, StaleTemporariesOfTheTargetGoAtItsNextReplace) {
    OV::TESTING::TempFolder folder("replace");
    const std::string longName = std::string(246, 'n') + ".pls";
    const std::vector<LeftTemporary> cases = leftTemporaries("." + longName.substr(0, 237) + ".");
    std::vector<int> holders;
    ASSERT_NO_FATAL_FAILURE(plantLeftTemporaries(folder.path(), cases, holders));
    ASSERT_TRUE(replaceFile(folder.path() / "List.pls", std::string_view("list")));
    ASSERT_TRUE(replaceFile(folder.path() / longName, std::string_view("long list")));
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder.path() / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(folder.path() / ".List.pls.folder0folde.tmp"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / ".List.pls.link0link0li.tmp"));
    EXPECT_EQ(contents(folder.path() / "elsewhere"), "kept");
    for (const int fd : holders)
        ::close(fd);
    // Released, the last one is stale too.
    ASSERT_TRUE(replaceFile(folder.path() / "List.pls", std::string_view("again")));
    EXPECT_FALSE(fs::exists(folder.path() / ".List.pls.abcdefghijkl.tmp"));
}

// A writer of many files into a folder of its own cleans the folder once, for every target, and then
// prepares its files without a listing each.
TEST(ReplaceFile, StaleTemporariesOfAFolderGoInOneClean) {
    OV::TESTING::TempFolder folder("replace");
    const std::vector<LeftTemporary> cases = leftTemporaries("." + std::string(237, 'n') + ".");
    std::vector<int> holders;
    ASSERT_NO_FATAL_FAILURE(plantLeftTemporaries(folder.path(), cases, holders));

    OV::PLATFORM::PreparedFile kept = OV::PLATFORM::prepareFile(
        folder.path() / "List.pls", "list", std::nullopt, OV::PLATFORM::StaleTemporaries::keep);
    ASSERT_TRUE(kept.result.ok);
    for (const auto& c : cases)
        EXPECT_TRUE(fs::exists(folder.path() / c.name)) << c.name;
    OV::PLATFORM::discardPreparedFile(kept);

    OV::PLATFORM::removeStaleTemporaries(folder.path());
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(folder.path() / c.name), !c.removedWithFolder) << c.name;
    EXPECT_TRUE(fs::is_directory(folder.path() / ".List.pls.folder0folde.tmp"));
    EXPECT_TRUE(fs::is_symlink(folder.path() / ".List.pls.link0link0li.tmp"));
    EXPECT_EQ(contents(folder.path() / "elsewhere"), "kept");
    for (const int fd : holders)
        ::close(fd);
}

// Writers killed again and again, the way a crashing program is: whatever they left, the next replace
// of the target leaves nothing beside it.
TEST(ReplaceFile, NothingIsLeftBesideTheTargetAfterKilledWriters) {
    OV::TESTING::TempFolder folder("replace");
    const fs::path target = folder.path() / ".Live.mca";
    std::mt19937 pick(20261230);
    for (int round = 0; round < 60; ++round) {
        ASSERT_TRUE(OV::TESTING::killedWhileWriting(
            [&](int n) { return bool(replaceFile(target, std::string(size_t(20000 + n % 7), 'x'))); },
            std::chrono::microseconds(pick() % 2000)));
    }
    ASSERT_TRUE(replaceFile(target, std::string_view("last")));
    EXPECT_EQ(contents(target), "last");
    EXPECT_EQ(leftovers(folder.path(), target), 0);
}

} // namespace

namespace {

TEST(ReplaceFile, PreparedFilesReachTheirTargetsOnlyWhenPlacedAndShareTheirSyncs) {
    OV::TESTING::TempFolder folder("replace-many");
    using OV::PLATFORM::PreparedFile;
    struct Case {
        std::string name;
        const char* before; // null: no file; "/": a folder in the way
        bool placed;
    };
    // More than one worker's share, so the syncs run side by side.
    std::vector<Case> cases = {{"kept.json", "old", true}, {"folder.json", "/", false}};
    for (int i = 0; i < 40; ++i)
        cases.push_back({"new" + std::to_string(i) + ".json", nullptr, true});
    const fs::path root = folder.path();
    std::vector<PreparedFile> files;
    for (const Case& c : cases) {
        if (c.before != nullptr && std::string(c.before) == "/")
            fs::create_directory(root / c.name);
        else if (c.before != nullptr)
            write(root / c.name, c.before);
        files.push_back(OV::PLATFORM::prepareFile(root / c.name, "new " + c.name));
    }
    fs::permissions(root / "kept.json", fs::perms(0640));
    // Prepared, nothing is in place yet.
    EXPECT_EQ(contents(root / "kept.json"), "old");
    EXPECT_FALSE(fs::exists(root / "new0.json"));
    OV::PLATFORM::syncPreparedFiles(files);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(OV::PLATFORM::placePreparedFile(files[i]).ok, cases[i].placed);
        EXPECT_TRUE(files[i].temporary.empty());
        if (cases[i].placed) {
            EXPECT_EQ(contents(root / cases[i].name), "new " + cases[i].name);
        }
    }
    EXPECT_FALSE(files[1].result.failure.empty());
    EXPECT_TRUE(fs::is_directory(root / "folder.json"));
    std::string failure;
    EXPECT_TRUE(OV::PLATFORM::syncFolder(root, failure)) << failure;
    // A file not placed is discarded; nothing is left beside the targets.
    PreparedFile dropped = OV::PLATFORM::prepareFile(root / "dropped.json", "x");
    OV::PLATFORM::discardPreparedFile(dropped);
    EXPECT_FALSE(fs::exists(root / "dropped.json"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root))
        ++entries;
    EXPECT_EQ(entries, cases.size());
}

} // namespace
