// Driver objects created from the test driver module through the installed-driver list: loading from the
// trusted folder only, one object per driver, references dropped on release and with the list.
#include "drivers/asio/ASIODriverInterface_ZSA.h"
#include "drivers/asio/ASIORegistryList_ZSA.h"
#include "drivers/asio/testdriver/TestASIODriverConfig.h"
#include "gp/RegistryKey_GP.h"
#include "platform/dynlib/DynamicLibrary.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using OV::ZSA::ASIODriverInterface;
using OV::ZSA::ASIORegistryList;
using OV::ZSA::TESTDRIVER::Config;
namespace fs = std::filesystem;

// The class id the test module serves. The ids ending in 2 and 3 used further down are not served
// by it.
constexpr const char* kTestClassId = "{0dd5a510-7e57-4a51-8000-000000000001}";

// Gives each test registry hives and a module folder of its own, so the list sees only the drivers
// that the test registers. A test copies the module, registers it, then builds the list, which
// reads the registry when it is constructed.
class ASIODriverModuleTest : public ::testing::Test {
protected:
    ASIODriverModuleTest() : hives_("asio-module-hive"), trusted_("asio-trusted") {
        // The folders are members and so exist before this body runs. The variables have to be set
        // before any registry key is opened.
        setenv("OV_REGISTRY_MACHINE", (hives_.path() / "machine.db").c_str(), 1);
        setenv("OV_REGISTRY_USER", (hives_.path() / "user.db").c_str(), 1);
    }
    ~ASIODriverModuleTest() override {
        // The environment belongs to the whole process, so a later test would otherwise still be
        // pointed at this test's folder.
        unsetenv("OV_REGISTRY_MACHINE");
        unsetenv("OV_REGISTRY_USER");
    }
    static void write(const std::string& key, const std::string& name, const std::string& value) {
        OV::GP::RegistryKey k;
        // A failed ASSERT returns from this helper only, and the calling test runs on. ASSERT also
        // needs a function returning void, which is why no key is handed back.
        ASSERT_TRUE(k.open(key, OV::GP::RegistryKey::kCreate | OV::GP::RegistryKey::kMachineRoot)) << key;
        ASSERT_TRUE(k.writeString(name, value));
    }
    static void registerDriver(const std::string& subKey, const std::string& classId,
                               const fs::path& module) {
        // A driver takes two keys: the entry under ASIO gives the class id, and the class key's
        // InprocServer32 gives the module path as its unnamed value. The list joins them by the
        // class id.
        write("SOFTWARE\\ASIO\\" + subKey, "CLSID", classId);
        write("SOFTWARE\\ASIO\\" + subKey, "Description", subKey);
        write("Software\\Classes\\CLSID\\" + classId + "\\InprocServer32", "", module.string());
    }
    // A copy of the built module in the test's own trusted folder.
    fs::path copyModule(const std::string& name) {
        const auto path = trusted_.path() / name;
        fs::copy_file(OV_TEST_ASIO_DRIVER, path, fs::copy_options::overwrite_existing);
        // Sets the mode to exactly 0755 whatever the umask or the built file's mode, so neither
        // group nor others can write the copy.
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        return path;
    }
    // The configuration of a loaded module, through a reference of the test's own.
    struct ModuleConfig {
        explicit ModuleConfig(const fs::path& module) : library(OV::PLATFORM::openLibrary(module.c_str())) {
            auto get = reinterpret_cast<OV::ZSA::TESTDRIVER::ConfigFunction>(
                OV::PLATFORM::findLibrarySymbol(library, OV::ZSA::TESTDRIVER::kConfigFunctionName));
            // Stays null when the module lacks the function, so a test asserts it before use.
            config = get ? get() : nullptr;
        }
        // Until this point the module stays loaded, which keeps `config` readable after the list
        // has dropped its own reference.
        ~ModuleConfig() { OV::PLATFORM::closeLibrary(library); }
        OV::PLATFORM::LibraryHandle library;
        Config* config;
    };

    OV::TESTING::TempFolder hives_;
    OV::TESTING::TempFolder trusted_;
};

TEST_F(ASIODriverModuleTest, TheBuiltModuleLiesInTheDefaultTrustedFolder) {
    registerDriver("Test Driver", kTestClassId, OV_TEST_ASIO_DRIVER);
    // Built without a folder, the list checks against the default one, so a count of 1 shows that
    // the built module lies inside it.
    ASIORegistryList list;
    ASSERT_EQ(list.count(), 1);
    ASIODriverInterface* driver = nullptr;
    ASSERT_EQ(list.createDriver(0, &driver), 0);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->init(nullptr), 1);
    list.releaseDriver(0);
}

TEST_F(ASIODriverModuleTest, OneObjectPerDriverReleasedByReleaseDriverAndByTheList) {
    const auto module = copyModule("driver.so");
    registerDriver("A", kTestClassId, module);
    // Taken before the list exists and kept beyond its end, so that the object count can still be
    // read after the list is destroyed.
    ModuleConfig shared(module);
    ASSERT_NE(shared.config, nullptr);
    {
        ASIORegistryList list(trusted_.path());
        ASSERT_EQ(list.count(), 1);
        ASIODriverInterface* first = nullptr;
        ASIODriverInterface* second = nullptr;
        EXPECT_EQ(list.createDriver(0, nullptr), ASIORegistryList::kInvalidArgument);
        // Id 1 is one past the only entry.
        EXPECT_EQ(list.createDriver(1, &first), ASIORegistryList::kNoEntry);
        ASSERT_EQ(list.createDriver(0, &first), 0);
        EXPECT_EQ(shared.config->liveObjects, 1);
        // While the first object is held, a second request is refused and makes no new object: the
        // count stays 1 and the entry keeps the first pointer.
        EXPECT_EQ(list.createDriver(0, &second), ASIORegistryList::kAlreadyCreated);
        EXPECT_EQ(list.entry(0)->driver, first);
        EXPECT_EQ(shared.config->liveObjects, 1);

        EXPECT_EQ(list.releaseDriver(0), 0);
        EXPECT_EQ(shared.config->liveObjects, 0);
        EXPECT_EQ(list.entry(0)->driver, nullptr);
        EXPECT_EQ(list.releaseDriver(0), 0); // nothing left to release
        // Releasing an id that does not exist also answers 0, whereas createDriver answers
        // kNoEntry for one.
        EXPECT_EQ(list.releaseDriver(7), 0);

        // Left unreleased on purpose, so that the end of the block tests the list's destructor.
        ASSERT_EQ(list.createDriver(0, &first), 0); // created again after the release
        EXPECT_EQ(shared.config->liveObjects, 1);
    }
    EXPECT_EQ(shared.config->liveObjects, 0); // the list released what it held
}

TEST_F(ASIODriverModuleTest, CreationErrorsComeBackAndNothingStaysLoaded) {
    const auto module = copyModule("wrongclass.so");
    const auto notAModule = trusted_.path() / "text.so";
    std::ofstream(notAModule) << "not a shared library";
    // With mode 0600 the file passes the trust check and is listed, so the failure below comes
    // from loading it.
    fs::permissions(notAModule, fs::perms::owner_read | fs::perms::owner_write);
    registerDriver("A", "{0dd5a510-7e57-4a51-8000-000000000002}", module);
    registerDriver("B", "{0dd5a510-7e57-4a51-8000-000000000003}", notAModule);
    ASIORegistryList list(trusted_.path());
    // Both entries are listed: building the list does not load the modules or ask them for their
    // class.
    ASSERT_EQ(list.count(), 2);
    ASIODriverInterface* driver = nullptr;
    // The module's own answer for a class it does not serve comes back unchanged.
    EXPECT_EQ(list.createDriver(0, &driver), OV::ZSA::kASIOInvalidParameter);
    EXPECT_EQ(list.createDriver(1, &driver), OV::ZSA::kASIONotPresent);
    EXPECT_EQ(driver, nullptr);
    // A null library handle shows that the module was closed again after it had refused the class.
    EXPECT_EQ(list.entry(0)->library, nullptr);
    EXPECT_EQ(list.entry(1)->library, nullptr);
}

TEST_F(ASIODriverModuleTest, AModuleThatLosesItsTrustAfterListingIsNotLoaded) {
    const auto writable = copyModule("later-writable.so");
    const auto replaced = copyModule("later-replaced.so");
    registerDriver("A", kTestClassId, writable);
    registerDriver("B", "{0DD5A510-7E57-4A51-8000-000000000001}", replaced);
    ASIORegistryList list(trusted_.path());
    // Both modules pass at the time of listing, so the refusals below must come from a check made
    // again in createDriver.
    ASSERT_EQ(list.count(), 2);

    fs::permissions(writable, fs::perms::others_write, fs::perm_options::add);
    // Replaced by a link to a copy outside the folder.
    OV::TESTING::TempFolder outside("asio-outside");
    fs::copy_file(OV_TEST_ASIO_DRIVER, outside.path() / "x.so");
    fs::remove(replaced);
    // The registered path still exists, but it now leads to a file outside the trusted folder.
    fs::create_symlink(outside.path() / "x.so", replaced);

    ASIODriverInterface* driver = nullptr;
    EXPECT_EQ(list.createDriver(0, &driver), OV::ZSA::kASIONotPresent);
    EXPECT_EQ(list.createDriver(1, &driver), OV::ZSA::kASIONotPresent);
    EXPECT_EQ(driver, nullptr);
    EXPECT_EQ(list.entry(0)->library, nullptr);
    EXPECT_EQ(list.entry(1)->library, nullptr);
}

TEST_F(ASIODriverModuleTest, AnotherUserSwappingNamesInAFolderOpenedLaterNeverGetsTheirModuleLoaded) {
    // Only root can give a file to another user and then act as that user.
    if (::geteuid() != 0) GTEST_SKIP() << "needs a second user";
    // The folder is opened to everyone after the list was read; another user's own module goes in, and
    // that user keeps swapping it with the listed one by name. A plain open folder is refused outright; in
    // a sticky one the swaps fail, so the listed module is what loads every time.
    struct Case {
        const char* what;
        unsigned mode;
        bool loads;
    } cases[] = {{"plain 0777", 0777, false}, {"sticky 1777", 01777, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = trusted_.path() / (std::string("drivers-") + (c.loads ? "sticky" : "plain"));
        fs::create_directory(folder);
        // Closed while the list is read, so the driver gets its entry. The mode under test is set
        // only afterwards.
        fs::permissions(folder, static_cast<fs::perms>(0755));
        // The other user has to reach the folder for its renames to have any effect.
        trusted_.openToOthers();
        const auto good = folder / "driver.so";
        fs::copy_file(OV_TEST_ASIO_DRIVER, good);
        fs::permissions(good, static_cast<fs::perms>(0755));
        // Each case registers its driver in a machine hive of its own.
        setenv("OV_REGISTRY_MACHINE", (hives_.path() / (folder.filename().string() + ".db")).c_str(), 1);
        registerDriver("A", kTestClassId, good);
        ASIORegistryList list(folder);
        ASSERT_EQ(list.count(), 1);

        fs::permissions(folder, static_cast<fs::perms>(c.mode));
        const auto evil = folder / "evil.so";
        fs::copy_file(OV_TEST_ASIO_DRIVER, evil);
        // The file belongs to the other user, who may therefore rename it even in a sticky folder.
        // The listed module belongs to root, so there that user can neither move it nor rename
        // something over it.
        ASSERT_EQ(::chown(evil.c_str(), 65534, 65534), 0);
        const pid_t swapper = ::fork();
        if (swapper == 0) {
            // The group goes first, because after setuid the process may no longer change it. The
            // child leaves through _exit, so it does not run the test program's cleanup.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
            const auto hold = folder / "hold.so";
            // Each round parks the listed module, puts the other file under its name, then
            // restores both. It runs until the parent kills the process.
            for (;;) {
                ::rename(good.c_str(), hold.c_str());
                ::rename(evil.c_str(), good.c_str());
                ::rename(good.c_str(), evil.c_str());
                ::rename(hold.c_str(), good.c_str());
            }
        }
        ASSERT_GT(swapper, 0);
        int loaded = 0;
        // Many attempts, so that the checks in createDriver meet the renames at many different
        // moments.
        constexpr int attempts = 2000;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            ASIODriverInterface* driver = nullptr;
            if (list.createDriver(0, &driver) == 0) ++loaded;
            // Without the release, every attempt after the first success would answer
            // kAlreadyCreated and not be counted.
            list.releaseDriver(0);
        }
        ::kill(swapper, SIGKILL);
        ::waitpid(swapper, nullptr, 0);
        // In the sticky folder all 2000 attempts must load, and in the plain one none.
        EXPECT_EQ(loaded, c.loads ? attempts : 0);
        EXPECT_EQ(list.entry(0)->library, nullptr);
        if (c.loads) {
            // Both files are copies of one module, so the owner, not the content, tells which of
            // them now bears the listed name.
            struct stat info {};
            ASSERT_EQ(::stat(good.c_str(), &info), 0) << "the listed module was moved away";
            EXPECT_EQ(info.st_uid, 0u) << "the listed name was taken over";
        }
    }
}

} // namespace
