// The installed ASIO drivers as the list reads them from a machine hive written by each test, and the
// trusted-folder check of their modules.
#include "drivers/asio/ASIORegistryList_ZSA.h"
#include "gp/RegistryKey_GP.h"
#include "platform/folders/KnownFolders.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using OV::ZSA::ASIOClassId;
using OV::ZSA::ASIORegistryList;
namespace fs = std::filesystem;

class ASIORegistryListTest : public ::testing::Test {
protected:
    ASIORegistryListTest() : hives_("asio-hive"), modules_("asio-modules") {
        setenv("OV_REGISTRY_MACHINE", (hives_.path() / "machine.db").c_str(), 1);
        setenv("OV_REGISTRY_USER", (hives_.path() / "user.db").c_str(), 1);
    }
    ~ASIORegistryListTest() override {
        unsetenv("OV_REGISTRY_MACHINE");
        unsetenv("OV_REGISTRY_USER");
    }

    static void write(const std::string& key, const std::string& name, const std::string& value) {
        OV::GP::RegistryKey k;
        ASSERT_TRUE(k.open(key, OV::GP::RegistryKey::kCreate | OV::GP::RegistryKey::kMachineRoot)) << key;
        ASSERT_TRUE(k.writeString(name, value));
    }
    // A module file in the trusted folder, readable by all and writable by its owner only.
    fs::path module(const std::string& name,
                    fs::perms perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read) {
        const auto path = modules_.path() / name;
        std::ofstream(path) << "module";
        fs::permissions(path, perms);
        return path;
    }
    // Registers a driver: its sub-key under "software\asio" with the class id as written there, and the
    // class key (spelt as given) naming the module.
    static void registerDriver(const std::string& subKey, const std::string& classIdText,
                               const std::string& classKey, const fs::path& modulePath,
                               const char* description = nullptr) {
        write("SOFTWARE\\ASIO\\" + subKey, "CLSID", classIdText);
        if (description) write("SOFTWARE\\ASIO\\" + subKey, "Description", description);
        write("Software\\Classes\\CLSID\\" + classKey + "\\InprocServer32", "", modulePath.string());
    }
    std::string name(const ASIORegistryList& list, int32_t id, int32_t size = 128) {
        char buffer[128] = {};
        EXPECT_EQ(list.getDriverName(id, buffer, size), 0);
        return buffer;
    }

    OV::TESTING::TempFolder hives_;
    OV::TESTING::TempFolder modules_;
};

constexpr const char* kIdA = "{1A2B3C4D-5E6F-7081-92A3-B4C5D6E7F809}";
constexpr const char* kIdALower = "{1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f809}";
constexpr const char* kIdB = "{00000000-0000-0000-0000-0000000000B2}";
constexpr const char* kIdC = "{00000000-0000-0000-0000-0000000000C3}";

// Group-writable entries: by a group of others ("nogroup", which only root can give), and, when the tests
// run as root, by root's own group, which is root's private group when it has no members (as Debian
// makes it): writable by it is writable by root alone. A user's private group of the same scheme, which
// login's umask 002 gives every file of a clone, counts the same.
constexpr gid_t kOthersGroup = 65534;
bool rootsGroupIsPrivate() {
    const struct group* root = ::getgrgid(0);
    return ::geteuid() == 0 && root && std::strcmp(root->gr_name, "root") == 0 && !root->gr_mem[0];
}
void giveToOthersGroup(const fs::path& path) {
    ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), kOthersGroup), 0) << path;
}

TEST(ASIOClassIdTest, ParsesTheRegistryFormInEitherCaseAndRefusesEverythingElse) {
    ASIOClassId upper, lower;
    ASSERT_TRUE(ASIOClassId::parse(kIdA, upper));
    ASSERT_TRUE(ASIOClassId::parse(kIdALower, lower));
    EXPECT_EQ(upper, lower);
    EXPECT_EQ(upper.data1, 0x1A2B3C4Du);
    EXPECT_EQ(upper.data2, 0x5E6Fu);
    EXPECT_EQ(upper.data3, 0x7081u);
    EXPECT_EQ(upper.data4, (std::array<uint8_t, 8>{0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09}));
    for (const char* bad :
         {"", "1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f809", "{1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f80}",
          "{1a2b3c4d-5e6f-7081-92a3-b4c5d6e7f80g}", "{1a2b3c4d+5e6f-7081-92a3-b4c5d6e7f809}"}) {
        ASIOClassId id;
        EXPECT_FALSE(ASIOClassId::parse(bad, id)) << bad;
        EXPECT_TRUE(id.isNull()) << bad;
    }
}

TEST_F(ASIORegistryListTest, NoDriversKeyGivesAnEmptyList) {
    ASIORegistryList list(modules_.path());
    EXPECT_EQ(list.count(), 0);
    char buffer[8];
    EXPECT_EQ(list.getDriverName(0, buffer, 8), ASIORegistryList::kNoEntry);
}

TEST_F(ASIORegistryListTest, ClassIdsMatchInEitherCaseAndMissingModulesTakeNoId) {
    // Sub-keys enumerate by their case-folded names: Alpha, Bravo, Charlie.
    registerDriver("Alpha", kIdA, kIdALower, module("alpha.so"), "Alpha Card");
    registerDriver("Bravo", kIdB, kIdB, modules_.path() / "deleted.so", "Bravo Card");
    registerDriver("Charlie", "{00000000-0000-0000-0000-0000000000c3}", kIdC, module("charlie.so"));
    ASIORegistryList list(modules_.path());
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(name(list, 0), "Alpha Card");
    EXPECT_EQ(name(list, 1), "Charlie"); // no description: the sub-key name
    ASIOClassId a, c;
    ASIOClassId::parse(kIdA, a);
    ASIOClassId::parse(kIdC, c);
    EXPECT_EQ(list.entry(0)->classId, a);
    EXPECT_EQ(list.entry(1)->classId, c);
    EXPECT_EQ(list.entry(1)->modulePath, modules_.path() / "charlie.so");
    EXPECT_EQ(list.entry(2), nullptr);
}

TEST_F(ASIORegistryListTest, ADriverWithoutClassOrModuleEntryIsLeftOut) {
    write("SOFTWARE\\ASIO\\NoClsid", "Description", "x");
    write("SOFTWARE\\ASIO\\Unregistered", "CLSID", kIdB);
    write("SOFTWARE\\ASIO\\NoServer", "CLSID", kIdC);
    write("Software\\Classes\\CLSID\\" + std::string(kIdC), "", "no server key");
    registerDriver("Works", "not a class id", "not a class id", module("works.so"));
    ASIORegistryList list(modules_.path());
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(name(list, 0), "Works");
    EXPECT_TRUE(list.entry(0)->classId.isNull()); // listed, but its text does not parse
}

TEST_F(ASIORegistryListTest, OnlyModulesInsideTheTrustedFolderOwnedAndWritableByTheUserAreListed) {
    OV::TESTING::TempFolder outside("asio-outside");
    const auto outsideModule = outside.path() / "outside.so";
    std::ofstream(outsideModule) << "module";
    fs::permissions(outsideModule, fs::perms::owner_read | fs::perms::owner_write);
    const auto linkedOut = modules_.path() / "linked.so";
    fs::create_symlink(outsideModule, linkedOut);
    // A sibling folder whose name starts with the trusted folder's name is not inside it.
    const fs::path sibling = modules_.path().string() + "-evil";
    fs::create_directory(sibling);
    std::ofstream(sibling / "s.so") << "module";
    fs::permissions(sibling / "s.so", fs::perms::owner_read | fs::perms::owner_write);

    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
    struct Case {
        const char* what;
        fs::path module;
        bool trusted;
    } cases[] = {
        {"plain module", module("good.so"), true},
        {"through a dot-dot path", modules_.path() / ".." / modules_.path().filename() / "good.so", true},
        {"writable by others", module("ow.so", rw | fs::perms::others_write), false},
        {"outside the folder", outsideModule, false},
        {"linked out of the folder", linkedOut, false},
        {"in a look-alike sibling folder", sibling / "s.so", false},
        {"the folder itself", modules_.path(), false},
        {"missing", modules_.path() / "missing.so", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OV::ZSA::isTrustedDriverModule(c.module, modules_.path()), c.trusted) << c.what;
    const auto groupWritable = module("gw.so", rw | fs::perms::group_write);
    if (rootsGroupIsPrivate()) {
        EXPECT_TRUE(OV::ZSA::isTrustedDriverModule(groupWritable, modules_.path())) << "root's private group";
    }
    // A module of another user, or writable by another group (only root can make them).
    if (::geteuid() == 0) {
        giveToOthersGroup(groupWritable);
        EXPECT_FALSE(OV::ZSA::isTrustedDriverModule(groupWritable, modules_.path())) << "another group";
        const auto foreign = module("foreign.so");
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(OV::ZSA::isTrustedDriverModule(foreign, modules_.path()));
    }

    // The list applies the same check: only the good module's driver is listed, and takes id 0.
    registerDriver("A", kIdA, kIdA, cases[2].module);
    registerDriver("B", kIdB, kIdB, linkedOut);
    registerDriver("C", kIdC, kIdC, cases[0].module, "Good");
    ASIORegistryList list(modules_.path());
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(name(list, 0), "Good");
    fs::remove_all(sibling);
}

// Whether another user (neither the owner nor in the group of any folder on the way) may walk down to
// `folder` and finds the way closed to everyone but root and that user: a clone in a home folder closed
// to others is out of that user's reach, and one made with umask 002 lies in folders root's group may
// write, which are not that user's to trust.
bool closedForOthersOnTheWay(const fs::path& folder) {
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error) return false;
    for (fs::path at = real;; at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) return false;
        if ((info.st_mode & S_IWGRP) != 0 || ((info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0))
            return false;
        if (at == at.root_path() || at.parent_path() == at) return true;
    }
}

// Runs `check` in a child process as "nobody" (uid 65534) when the tests run as root; the child's exit code
// is the number of failed expectations, which it prints.
int runAsNobody(const std::function<int()>& check) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(ASIORegistryListTest, AModuleIsTrustedOnlyWhenNoFolderUpToTheRootIsOpenToOthers) {
    // Each case: the trusted folder as named, and the module below it; folders are made with the modes
    // given, outermost first, inside the test's own folder. A folder others may write is closed only when
    // it is sticky, as /tmp is: nobody else may then rename or remove the entry below it.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, fs::perms>> folders;
        std::string trusted;  // relative to the test's folder
        std::string moduleIn; // the folder holding the module, relative to the test's folder
        bool trustedResult;
    };
    const auto p = [](unsigned mode) { return static_cast<fs::perms>(mode); };
    const Case cases[] = {
        {"closed folder", {{"closed", p(0755)}}, "closed", "closed", true},
        {"world-writable folder", {{"w777", p(0777)}}, "w777", "w777", false},
        {"sticky world-writable folder", {{"s1777", p(01777)}}, "s1777", "s1777", true},
        {"sticky group-writable folder", {{"s1775", p(01775)}}, "s1775", "s1775", true},
        {"world-writable parent",
         {{"open", p(0777)}, {"open/inner", p(0755)}},
         "open/inner",
         "open/inner",
         false},
        {"sticky world-writable parent",
         {{"sticky", p(01777)}, {"sticky/inner", p(0755)}},
         "sticky/inner",
         "sticky/inner",
         true},
        {"world-writable folder below a sticky one",
         {{"sticky2", p(01777)}, {"sticky2/open", p(0777)}},
         "sticky2/open",
         "sticky2/open",
         false},
        {"world-writable folder inside the trusted one",
         {{"top", p(0755)}, {"top/sub", p(0777)}},
         "top",
         "top/sub",
         false},
        {"sticky folder inside the trusted one",
         {{"top2", p(0755)}, {"top2/sub", p(01777)}},
         "top2",
         "top2/sub",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [folder, mode] : c.folders) {
            fs::create_directory(modules_.path() / folder);
            fs::permissions(modules_.path() / folder, mode);
        }
        const auto file = modules_.path() / c.moduleIn / "m.so";
        std::ofstream(file) << "module";
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read);
        EXPECT_EQ(OV::ZSA::isTrustedDriverModule(file, modules_.path() / c.trusted), c.trustedResult);
        const int fd = OV::ZSA::openTrustedDriverModule(file, modules_.path() / c.trusted);
        EXPECT_EQ(fd >= 0, c.trustedResult);
        if (fd >= 0) ::close(fd);
    }
    // A group-writable folder: closed when the group is root's private one, open when it is others'.
    for (const bool othersGroup : {false, true}) {
        if (othersGroup ? ::geteuid() != 0 : !rootsGroupIsPrivate()) continue;
        const fs::path folder = modules_.path() / (othersGroup ? "g775-others" : "g775-own");
        fs::create_directory(folder);
        fs::permissions(folder, p(0775));
        std::ofstream(folder / "m.so") << "module";
        fs::permissions(folder / "m.so", p(0644));
        if (othersGroup) giveToOthersGroup(folder);
        EXPECT_EQ(OV::ZSA::isTrustedDriverModule(folder / "m.so", folder), !othersGroup) << folder;
    }
    // A trusted folder named through a link to a world-writable folder is that folder.
    fs::create_directory_symlink(modules_.path() / "w777", modules_.path() / "link-to-open");
    EXPECT_FALSE(OV::ZSA::isTrustedDriverModule(modules_.path() / "link-to-open" / "m.so",
                                                modules_.path() / "link-to-open"));
    // The list applies the same check.
    registerDriver("Open", kIdA, kIdA, modules_.path() / "w777" / "m.so");
    EXPECT_EQ(ASIORegistryList(modules_.path() / "w777").count(), 0);
    registerDriver("Sticky", kIdB, kIdB, modules_.path() / "sticky" / "inner" / "m.so");
    EXPECT_EQ(ASIORegistryList(modules_.path() / "sticky" / "inner").count(), 1);

    if (::geteuid() != 0) return; // the ownership cases need another user
    // Folders of another user: the module's own, and a parent.
    for (const char* folder : {"foreign", "foreign-parent"}) {
        fs::create_directory(modules_.path() / folder);
        fs::permissions(modules_.path() / folder, p(0755));
    }
    fs::create_directory(modules_.path() / "foreign-parent" / "inner");
    std::ofstream(modules_.path() / "foreign" / "m.so") << "module";
    std::ofstream(modules_.path() / "foreign-parent" / "inner" / "m.so") << "module";
    ASSERT_EQ(::chown((modules_.path() / "foreign").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((modules_.path() / "foreign-parent").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(
        OV::ZSA::isTrustedDriverModule(modules_.path() / "foreign" / "m.so", modules_.path() / "foreign"));
    EXPECT_FALSE(OV::ZSA::isTrustedDriverModule(modules_.path() / "foreign-parent" / "inner" / "m.so",
                                                modules_.path() / "foreign-parent" / "inner"));

    // Below a sticky folder, an entry of another user is not closed: that user may swap it.
    fs::create_directory(modules_.path() / "sticky" / "foreign");
    fs::permissions(modules_.path() / "sticky" / "foreign", p(0755));
    std::ofstream(modules_.path() / "sticky" / "foreign" / "m.so") << "module";
    std::ofstream(modules_.path() / "s1777" / "foreign.so") << "module";
    ASSERT_EQ(::chown((modules_.path() / "sticky" / "foreign").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown((modules_.path() / "s1777" / "foreign.so").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(OV::ZSA::isTrustedDriverModule(modules_.path() / "sticky" / "foreign" / "m.so",
                                                modules_.path() / "sticky" / "foreign"));
    EXPECT_FALSE(
        OV::ZSA::isTrustedDriverModule(modules_.path() / "s1777" / "foreign.so", modules_.path() / "s1777"));
    // A sticky folder of another user is that user's to open further.
    fs::create_directory(modules_.path() / "foreign-sticky");
    fs::permissions(modules_.path() / "foreign-sticky", p(01777));
    std::ofstream(modules_.path() / "foreign-sticky" / "m.so") << "module";
    ASSERT_EQ(::chown((modules_.path() / "foreign-sticky").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(OV::ZSA::isTrustedDriverModule(modules_.path() / "foreign-sticky" / "m.so",
                                                modules_.path() / "foreign-sticky"));
}

// For another user the folders and modules it owns are its own, root's are trusted, a third user's not.
TEST_F(ASIORegistryListTest, ForAnotherUserItsOwnAndRootsModulesAreTrustedAndAThirdUsersAreNot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as two other users";
    const fs::path base = modules_.path();
    modules_.openToOthers();
    if (!closedForOthersOnTheWay(base))
        GTEST_SKIP()
            << "the other users need the test's folder within their reach and the folders on the way "
               "closed to all but them and root; "
            << base << " lies below a folder closed to them or open to a group";
    for (const auto& [folder, owner] : {std::pair{"closed", 0u}, {"own", 65534u}, {"third", 1u}}) {
        fs::create_directory(base / folder);
        fs::permissions(base / folder, static_cast<fs::perms>(0755));
        std::ofstream(base / folder / "m.so") << "module";
        fs::permissions(base / folder / "m.so", static_cast<fs::perms>(0644));
        ASSERT_EQ(::chown((base / folder).c_str(), owner, owner), 0);
        ASSERT_EQ(::chown((base / folder / "m.so").c_str(), owner, owner), 0);
    }
    const int failures = runAsNobody([&base] {
        int failed = 0;
        const auto expect = [&](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "failed: %s\n", what);
                ++failed;
            }
        };
        expect(OV::ZSA::isTrustedDriverModule(base / "own" / "m.so", base / "own"), "own folder and module");
        expect(OV::ZSA::isTrustedDriverModule(base / "closed" / "m.so", base / "closed"), "root's folder");
        expect(!OV::ZSA::isTrustedDriverModule(base / "third" / "m.so", base / "third"), "a third user's");
        return failed;
    });
    EXPECT_EQ(failures, 0);
}

TEST_F(ASIORegistryListTest, TheDefaultTrustedFolderIsBesideTheExecutablesFolder) {
    fs::path exe;
    ASSERT_TRUE(OV::PLATFORM::executablePath(exe));
    EXPECT_EQ(OV::ZSA::asioDriverFolder(), exe.parent_path() / ".." / "lib" / "Orvalis" / "ASIO");
}

TEST_F(ASIORegistryListTest, NamesAreCutToTheBufferWithDots) {
    registerDriver("Long", kIdA, kIdA, module("long.so"), "Fourteen chars");
    registerDriver("Huge", kIdB, kIdB, module("huge.so"), std::string(200, 'n').c_str());
    ASIORegistryList list(modules_.path());
    ASSERT_EQ(list.count(), 2);
    // Enumeration order: Huge, Long.
    EXPECT_EQ(name(list, 0).size(), ASIORegistryList::kMaxNameBytes);
    struct Case {
        int32_t size;
        const char* expected;
    } cases[] = {{128, "Fourteen chars"},
                 {15, "Fourteen chars"},
                 {14, "Fourteen c..."},
                 {8, "Four..."},
                 {4, "..."},
                 {3, ".."},
                 {1, ""}};
    for (const auto& c : cases) {
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        ASSERT_EQ(list.getDriverName(1, buffer, c.size), 0) << c.size;
        EXPECT_STREQ(buffer, c.expected) << c.size;
        for (size_t i = static_cast<size_t>(c.size); i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 'x') << "written past a buffer of " << c.size;
    }
    char buffer[8];
    EXPECT_EQ(list.getDriverName(0, nullptr, 8), ASIORegistryList::kInvalidArgument);
    EXPECT_EQ(list.getDriverName(2, buffer, 8), ASIORegistryList::kNoEntry);
}

} // namespace
