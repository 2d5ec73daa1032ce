// The first start's copy of the user folders, on real folders with a registry of the test's own.
#include "app/main/UserFolderCopy_HALVION.h"
#include "gp/Registry_GP.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
namespace Copy = OV::HALVION::UserFolderCopy;

// Makes the missing parent folders first, since an ofstream does not create them. An existing file
// is replaced.
void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}
// A file that cannot be opened reads as empty text, the same as an empty file.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// Every path below the folder, relative, with the text of its files.
std::set<std::string> listing(const fs::path& folder) {
    // Folders end in "/" and files carry "=" and their text, as in "motions/" and
    // "motions/Saw.mot=saw". The set makes the iteration order irrelevant. A missing folder gives
    // the same empty set as an empty one.
    std::set<std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        out.insert(fs::relative(entry.path(), folder).string() +
                   (entry.is_regular_file() ? "=" + read(entry.path()) : "/"));
    return out;
}

class UserFolderCopy : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("OV_TEST_TMP");
        // The process id and the test's name keep runs side by side out of each other's folders.
        root = fs::path(base != nullptr ? base : "/tmp") /
               ("user-folder-copy-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
        // Both paths are set before Registry::init, so the registry starts with the test's own
        // files and not the user's.
        setenv("OV_REGISTRY_USER", (root / "user.db").c_str(), 1);
        setenv("OV_REGISTRY_MACHINE", (root / "machine.db").c_str(), 1);
        ASSERT_TRUE(OV::GP::Registry::init("Halvion"));
        factory = root / "factory";
        data = root / "data";
        write(factory / "motions" / "Saw.mot", "saw");
        // This file, the one in "deep" and the one in "other" are the cases that must not be
        // copied: no extension, below the top level, and outside the user folders.
        write(factory / "motions" / "README", "no extension");
        write(factory / "motions" / "deep" / "Inner.mot", "inner");
        write(factory / "mca" / "MyDefaultCC.mca", "factory map");
        write(factory / "other" / "Skipped.txt", "not a user folder");
    }
    void TearDown() override {
        // The registry is closed before its folder is removed.
        OV::GP::Registry::terminate();
        unsetenv("OV_REGISTRY_USER");
        unsetenv("OV_REGISTRY_MACHINE");
        fs::remove_all(root);
    }
    fs::path root, factory, data;
};

TEST_F(UserFolderCopy, TheFirstStartCopiesTopLevelFilesWithAnExtensionAndKeepsTheUsersFiles) {
    write(data / "mca" / "MyDefaultCC.mca", "the user's own map");
    Copy::runOnce(factory, data);
    // An exact comparison, so it also shows what is absent: README, the whole "deep" folder and
    // "other".
    EXPECT_EQ(listing(data), (std::set<std::string>{"motions/", "motions/Saw.mot=saw", "mca/",
                                                    "mca/MyDefaultCC.mca=the user's own map"}));
    // Both this start value and the default passed to readBool are false, so true can only come
    // from the stored flag.
    bool copied = false;
    EXPECT_TRUE(OV::GP::Registry::readBool(Copy::copiedValue, false, copied, 0));
    EXPECT_TRUE(copied);
}

TEST_F(UserFolderCopy, ASetFlagCopiesNothingEvenAfterTheFoldersWereDeleted) {
    Copy::runOnce(factory, data);
    fs::remove_all(data);
    Copy::runOnce(factory, data);
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(UserFolderCopy, TheInstallFolderIsASecondSourceAndTheFlagIsSetWithoutAnySource) {
    const fs::path install = root / "install";
    write(install / "mca" / "Studio.mca", "studio");
    // The same file name as in the factory folder with other text, so the result tells which
    // source won.
    write(install / "motions" / "Saw.mot", "install's saw");
    ASSERT_TRUE(OV::GP::Registry::writeString(Copy::installDirValue, install.string(), 0));
    Copy::runOnce(factory, data);
    EXPECT_EQ(read(data / "mca" / "Studio.mca"), "studio");
    EXPECT_EQ(read(data / "motions" / "Saw.mot"), "saw"); // the factory's came first

    fs::remove_all(data);
    // With the flag still set, runOnce would copy nothing whatever the sources, and the check
    // below would prove nothing.
    ASSERT_TRUE(OV::GP::Registry::deleteValue(Copy::copiedValue, 0));
    ASSERT_TRUE(OV::GP::Registry::deleteValue(Copy::installDirValue, 0));
    Copy::runOnce(root / "missing", data);
    EXPECT_FALSE(fs::exists(data));
    bool copied = false;
    EXPECT_TRUE(OV::GP::Registry::readBool(Copy::copiedValue, false, copied, 0));
    EXPECT_TRUE(copied);
}

// The copies are the user's files: made under the user's umask, whatever bits the factory files have (a
// read-only factory file still gives the user a file to change), with the factory's bytes.
TEST_F(UserFolderCopy, CopiesFollowTheUsersUmask) {
    // The expected mode is 0666 without the umask's bits, independent of the factory file's mode:
    // umask 027 gives 0640 even from a read-only 0444 file, and umask 002 gives 0664 from a 0600
    // one.
    const struct {
        mode_t umask;
        fs::perms factory;
        fs::perms copy;
    } cases[] = {
        {077, fs::perms(0644), fs::perms(0600)},
        {022, fs::perms(0644), fs::perms(0644)},
        {027, fs::perms(0444), fs::perms(0640)},
        {002, fs::perms(0600), fs::perms(0664)},
    };
    for (const auto& c : cases) {
        // Files already there are kept, so without this the copy from the round before would stay
        // with its old mode.
        fs::remove_all(data);
        fs::permissions(factory / "mca" / "MyDefaultCC.mca", c.factory);
        // The umask belongs to the whole process, so it is changed for the copy alone and put back
        // at once.
        const mode_t previous = ::umask(c.umask);
        // Calls copyFrom directly, because runOnce would set its flag in the first round and skip
        // the others.
        Copy::copyFrom(factory, data);
        ::umask(previous);
        const fs::path copy = data / "mca" / "MyDefaultCC.mca";
        EXPECT_EQ(fs::status(copy).permissions(), c.copy) << "umask " << std::oct << c.umask;
        EXPECT_EQ(read(copy), "factory map");
        EXPECT_EQ(fs::status(data / "motions" / "Saw.mot").permissions(), c.copy & ~fs::perms(0111));
    }
    fs::permissions(factory / "mca" / "MyDefaultCC.mca", fs::perms(0644));
}

} // namespace
