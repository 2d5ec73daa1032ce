// Tests of the known folders and the shell file services.
#include "platform/folders/KnownFolders.h"
#include "platform/folders/MonotonicClock.h"
#include "platform/folders/ShellFiles.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace OV::PLATFORM;
namespace fs = std::filesystem;

// Runs the folder and file tests inside a fresh temporary folder, with HOME pointed below it and
// the XDG base and override variables removed, so expected paths can be built from that folder
// alone. The fixture records the environment before each test and restores it afterwards, because
// it belongs to the whole process and would otherwise leak into later tests. Tests set variables
// or create files, then compare what the lookups answer; the clock and module tests need none of
// this and stand outside the fixture.
const KnownFolder kAllFolders[] = {
    KnownFolder::Profile,
    KnownFolder::Documents,
    KnownFolder::Music,
    KnownFolder::Pictures,
    KnownFolder::LocalAppData,
    KnownFolder::RoamingAppData,
    KnownFolder::ProgramFilesCommon,
    KnownFolder::ProgramFilesCommonX86,
    KnownFolder::PublicDocuments,
    KnownFolder::ProgramData,
};

// Gives each test its own folder and an environment it may change; the environment is restored after.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<std::string> names = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
        // A folder left out of kAllFolders would keep an override set outside the test run, and
        // its override would go untested.
        for (KnownFolder f : kAllFolders)
            names.push_back(knownFolderOverrideVariable(f));
        for (const std::string& name : names) {
            const char* value = std::getenv(name.c_str());
            // Absent and empty stay distinct: nullopt makes TearDown unset the variable, where
            // restoring an empty string would turn an override into an unavailable folder.
            saved[name] = value ? std::optional<std::string>(value) : std::nullopt;
            unsetenv(name.c_str());
        }
        // Only the path is chosen; nothing is created, so the default lookups are checked without
        // the folders existing. Tests that need files below home create the folders themselves.
        home = folder / "home";
        setenv("HOME", home.c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    // Uses EXPECT because gtest's fatal ASSERT macros need a function returning void; a failed
    // lookup is reported and the test goes on.
    fs::path get(KnownFolder f) {
        fs::path out;
        EXPECT_TRUE(knownFolderPath(f, out)) << knownFolderOverrideVariable(f);
        return out;
    }

    OV::TESTING::TempFolder temp{"folders"};
    // Refers into temp, so temp must stay declared before it: members are initialized in
    // declaration order.
    const fs::path& folder = temp.path();
    fs::path home;
    std::map<std::string, std::optional<std::string>> saved;
};

TEST_F(FoldersTest, DefaultsFollowTheXdgRules) {
    struct Case {
        KnownFolder folder;
        fs::path expected;
    };
    const fs::path machine = home / ".local/share/Orvalis-Shared";
    // Path equality compares element by element and does not resolve "..", hence the normalized
    // form of OV_SHARE_DIR.
    const std::vector<Case> cases = {
        {KnownFolder::Profile, home},
        {KnownFolder::Documents, home / "Documents"},
        {KnownFolder::Music, home / "Music"},
        {KnownFolder::Pictures, home / "Pictures"},
        {KnownFolder::LocalAppData, home / ".local/share"},
        {KnownFolder::RoamingAppData, home / ".config"},
        {KnownFolder::PublicDocuments, machine},
        {KnownFolder::ProgramData, machine},
        {KnownFolder::ProgramFilesCommon, fs::path(OV_SHARE_DIR).lexically_normal()},
        {KnownFolder::ProgramFilesCommonX86, fs::path(OV_SHARE_DIR).lexically_normal()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(c.folder), c.expected) << knownFolderOverrideVariable(c.folder);

    // Relative base folders are ignored, absolute ones used.
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    EXPECT_EQ(get(KnownFolder::RoamingAppData), home / ".config");
    EXPECT_EQ(get(KnownFolder::LocalAppData), folder / "data");
    // The machine folder has no variable of its own among the XDG ones; it moves along with the
    // data home.
    EXPECT_EQ(get(KnownFolder::PublicDocuments), folder / "data" / "Orvalis-Shared");
}

TEST_F(FoldersTest, UserDirectoriesComeFromUserDirsFile) {
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                          "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                                                          "XDG_MUSIC_DIR=\"/srv/music\"\n"
                                                          "XDG_PICTURES_DIR=\"relative/pictures\"\n"
                                                          "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n";
    // The later of the two documents lines wins, $HOME is expanded, and each escaped quote in the
    // file becomes a plain one.
    EXPECT_EQ(get(KnownFolder::Documents), home / "My \"Docs\"");
    EXPECT_EQ(get(KnownFolder::Music), fs::path("/srv/music"));
    // A relative entry is dropped rather than resolved against home, which leaves the default
    // folder.
    EXPECT_EQ(get(KnownFolder::Pictures), home / "Pictures");
}

TEST_F(FoldersTest, EveryFolderHasItsOverride) {
    for (KnownFolder f : kAllFolders) {
        const char* variable = knownFolderOverrideVariable(f);
        // rfind limited to position 0 is a prefix test: it answers 0 only when the name starts
        // with the text.
        ASSERT_EQ(std::string(variable).rfind("OV_FOLDER_", 0), 0u);
        const fs::path chosen = folder / variable;
        setenv(variable, chosen.c_str(), 1);
        EXPECT_EQ(get(f), chosen);
        setenv(variable, "", 1);
        fs::path out = "unchanged";
        EXPECT_FALSE(knownFolderPath(f, out)) << variable;
        unsetenv(variable);
    }
}

TEST_F(FoldersTest, HiddenNamesStartWithADot) {
    fs::create_directories(folder / ".hidden-folder");
    std::ofstream(folder / ".hidden") << "x";
    std::ofstream(folder / "visible.txt") << "x";
    struct Case {
        fs::path path;
        bool hidden;
    };
    // A trailing "/" or "/." still names the hidden folder itself, while "/.." normalizes to its
    // parent, whose name has no leading dot. A dotted name alone is not enough: ".missing" fails
    // because no such entry exists.
    const std::vector<Case> cases = {
        {folder / ".hidden", true},
        {folder / ".hidden-folder", true},
        {folder / ".hidden-folder/", true},
        {folder / ".hidden-folder/.", true},
        {folder / "visible.txt", false},
        {folder / ".missing", false},
        {folder / ".hidden-folder/..", false},
        {fs::path(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isHiddenFile(c.path), c.hidden) << c.path;
}

TEST_F(FoldersTest, FileTimesAreMicrosecondsSinceTheEpoch) {
    const fs::path file = folder / "timed.bin";
    std::ofstream(file) << "x";
    // The two times differ in both seconds and fraction, so reading the wrong field cannot pass.
    timespec times[2] = {{1'600'000'000, 123'456'789}, {1'500'000'000, 987'654'321}}; // access, write
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    int64_t value = 0;
    ASSERT_TRUE(fileTimeMicroseconds(file, FileTimeKind::LastWrite, value));
    // Nanoseconds are truncated, not rounded: 987,654,321 ns becomes 987,654 µs.
    EXPECT_EQ(value, 1'500'000'000'987'654LL);
    ASSERT_TRUE(fileTimeMicroseconds(file, FileTimeKind::LastAccess, value));
    EXPECT_EQ(value, 1'600'000'000'123'456LL);
    // Checked only where the file system records creation times. utimensat does not set them, so
    // the value must lie within the last hour (3,600,000,000 µs), not at the times given above.
    if (fileTimeMicroseconds(file, FileTimeKind::Creation, value)) {
        const int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        EXPECT_LE(value, now);
        EXPECT_GT(value, now - 3'600'000'000LL);
    }
    EXPECT_FALSE(fileTimeMicroseconds(folder / "missing", FileTimeKind::LastWrite, value));
    EXPECT_FALSE(fileTimeMicroseconds(folder, FileTimeKind::LastWrite, value));
}

TEST_F(FoldersTest, SymbolicLinksAreMadeReplacedAndRead) {
    const fs::path link = folder / "tool.lnk";
    // The target does not exist; a link may dangle, and reading it back does not need the target.
    ASSERT_TRUE(createSymbolicLink(folder / "a" / "tool", link));
    fs::path target;
    ASSERT_TRUE(readSymbolicLink(link, target));
    EXPECT_EQ(target, folder / "a" / "tool");
    // Replaces the existing link and stores a relative target, which is read back against the
    // link's folder: "../b/other" leads to b/other beside the temporary folder.
    ASSERT_TRUE(createSymbolicLink("../b/other", link));
    ASSERT_TRUE(readSymbolicLink(link, target));
    EXPECT_EQ(target, folder.parent_path() / "b" / "other");
    // Nothing but the link is left in the folder.
    size_t entries = 0;
    // Counts whatever is not the link itself, so a temporary name left by either creation would
    // show up here.
    for (const auto& entry : fs::directory_iterator(folder))
        entries += entry.path() == link ? 0 : 1;
    EXPECT_EQ(entries, 0u);

    std::ofstream(folder / "plain") << "x";
    EXPECT_FALSE(readSymbolicLink(folder / "plain", target));
    EXPECT_FALSE(readSymbolicLink(folder / "missing", target));
    fs::create_directories(folder / "dir");
    // A link cannot be renamed over a folder, so this fails at the rename; the next call fails
    // earlier, as no link can be made in a missing folder.
    EXPECT_FALSE(createSymbolicLink(folder / "x", folder / "dir"));
    EXPECT_FALSE(createSymbolicLink(folder / "x", folder / "no-such-folder" / "x.lnk"));
}

TEST(MonotonicClock, UsesTheSteadyClockBase) {
    // libstdc++'s steady clock reads CLOCK_MONOTONIC too, so both must agree closely.
    const int64_t before = std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now().time_since_epoch())
                               .count();
    const int64_t ours = monotonicMicroseconds();
    const int64_t after = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    // Both clocks are cut to whole microseconds, so equal readings are possible and the bounds
    // must include them.
    EXPECT_GE(ours, before);
    EXPECT_LE(ours, after);
}

TEST(ModuleBase, AnAddressInTheExecutableHasItsBase) {
    // Static, so that it lies in the executable's own data; a local variable would be on the
    // stack, which belongs to no module.
    static int marker = 0;
    EXPECT_NE(moduleBaseOf(&marker), nullptr);
    // One address is data and the other code, yet both lie in the same module and must give one
    // base.
    EXPECT_EQ(moduleBaseOf(&marker), moduleBaseOf(reinterpret_cast<const void*>(&moduleBaseOf)));
    EXPECT_EQ(moduleBaseOf(nullptr), nullptr);
}

} // namespace
