// The installed-products cache: what a file answers, the registry fallback and the file it writes (held to
// Python's json), the uninstall-entry patch (read back with sqlite3), lock names (sha1sum), and the lock
// file between processes: a killed holder frees it, two writers keep each other's values.
#include "InstalledProductTestSupport.h"

#include "gp/FileStorage_GP.h"

#include <gtest/gtest.h>
#include <thread>

#include <chrono>
#include <csignal>
#include <future>
#include <sys/wait.h>
#include <unistd.h>

namespace OV::RD3 {
namespace {

using namespace InstalledProductTestSupport;
namespace fs = std::filesystem;

class InstalledProductsCacheTest : public InstalledProductFixture {};

// Python's own compact, key-sorted form of the file's object, with a line end, and its member names.
std::string pythonJsonCheck(const fs::path& file) {
    const std::string script =
        "import json,sys\n"
        "t=open(sys.argv[1],encoding='utf-8').read()\n"
        "d=json.loads(t)\n"
        "print(t==json.dumps(d,separators=(',',':'),sort_keys=True,ensure_ascii=False)+'\\n',"
        "','.join(d))\n";
    return RegistryTestTools::commandOutput("/usr/bin/python3 -c \"" + script + "\" '" + file.string() +
                                            "' 2>&1");
}

TEST_F(InstalledProductsCacheTest, FileContentsGiveTheirStatusWithoutTheRegistry) {
    // The registry holds values that a read through the file must not take.
    putText(RegistryHive::Machine, makerKey("PaLib"), "InstallDir", "/registry");
    const struct {
        const char* text;
        int32_t status;
        const char* contentDir;
        const char* version;
    } cases[] = {
        {"{}", 0, nullptr, nullptr},
        {"[\"InstallDir\"]", 0, nullptr, nullptr},
        {"7\n", 0, nullptr, nullptr},
        {"not json", 4, nullptr, nullptr},
        {"", 4, nullptr, nullptr},
        {"{\"InstallDir\":5}", 4, nullptr, nullptr},
        {"{\"ContentVersion\":[2]}", 4, nullptr, nullptr},
        {"{\"Other\":1,\"ContentVersion\":\"2.1.0\",\"ContentDir\":\"/c d\"}\n", 0, "/c d", "2.1.0"},
    };
    InstalledProductsCache cache = InstalledProductsCache::standard();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(cacheFile("PaLib"), c.text);
        const InstallInfo info = cache.readInstallInfo("PaLib");
        EXPECT_EQ(info.status, c.status);
        EXPECT_FALSE(info.installDir);
        EXPECT_EQ(info.contentDir.has_value(), c.contentDir != nullptr);
        if (c.contentDir) {
            EXPECT_EQ(*info.contentDir, fs::path(c.contentDir));
        }
        EXPECT_EQ(info.contentVersion.has_value(), c.version != nullptr);
        if (c.version) {
            EXPECT_EQ(info.contentVersion->toText(3), c.version);
        }
    }
}

TEST_F(InstalledProductsCacheTest, RegistryValuesBecomeACompactSortedFile) {
    InstalledProductsCache cache = InstalledProductsCache::standard();

    putText(RegistryHive::Machine, makerKey("PaLib"), "ContentVersion", "2.1.3");
    InstallInfo info = cache.readInstallInfo("PaLib");
    EXPECT_EQ(info.status, 0);
    ASSERT_TRUE(info.contentVersion);
    EXPECT_EQ(info.contentVersion->toText(3), "2.1.3");
    EXPECT_FALSE(info.installDir || info.contentDir || info.installVSTDir || info.installVST64Dir);
    EXPECT_EQ(pythonJsonCheck(cacheFile("PaLib")), "True ContentVersion\n");

    const std::pair<const char*, const char*> values[] = {{"InstallDir", "/opt/app"},
                                                          {"ContentDir", "/srv/Ü content"},
                                                          {"ContentVersion", "3.0.1-beta.2"},
                                                          {"InstallVSTDir", "/vst"},
                                                          {"InstallVST64Dir", "/vst64"}};
    for (const auto& [name, text] : values) {
        std::string utf8 = text;
        RegistryTestTools::TestHives::put(
            RegistryHive::Machine, makerKey("PaApp"), name, EngineTestSupport::kRegSz,
            RegistryTestTools::utf16z(name == std::string("ContentDir")
                                          ? std::u16string(u"/srv/\u00dc content")
                                          : std::u16string(utf8.begin(), utf8.end())));
    }
    info = cache.readInstallInfo("PaApp");
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(pythonJsonCheck(cacheFile("PaApp")),
              "True ContentDir,ContentVersion,InstallDir,InstallVST64Dir,InstallVSTDir\n");
    // A pre-release version is kept with its three numbers only.
    EXPECT_EQ(
        fileText(cacheFile("PaApp")),
        "{\"ContentDir\":\"/srv/\xc3\x9c content\",\"ContentVersion\":\"3.0.1\",\"InstallDir\":\"/opt/app\","
        "\"InstallVST64Dir\":\"/vst64\",\"InstallVSTDir\":\"/vst\"}\n");

    // From now on the file answers, whatever the registry says.
    putText(RegistryHive::Machine, makerKey("PaApp"), "InstallDir", "/elsewhere");
    info = cache.readInstallInfo("PaApp");
    ASSERT_TRUE(info.installDir);
    EXPECT_EQ(*info.installDir, fs::path("/opt/app"));
}

TEST_F(InstalledProductsCacheTest, AWriteGroupPutsItsRecordsInPlaceTogetherAtItsEnd) {
    InstalledProductsCache cache = InstalledProductsCache::standard();
    const char* const keys[] = {"PaOne", "PaTwo", "PaThree"};
    for (const char* key : keys)
        putText(RegistryHive::Machine, makerKey(key), "ContentDir", std::string("/content/") + key);
    writeFile(cacheFile("PaThree"), "{\"ContentDir\":\"/old\"}\n");
    std::thread other;
    std::string seenByOther;
    {
        InstalledProductsCache::WriteGroup group;
        for (const char* key : {"PaOne", "PaTwo"}) {
            const InstallInfo info = cache.readInstallInfo(key);
            EXPECT_EQ(info.status, 0) << key;
            EXPECT_FALSE(fs::exists(cacheFile(key))) << "gathered, not yet in place: " << key;
            // This thread reads what it gathered, and its change is gathered over it.
            EXPECT_EQ(cache.readInstallInfo(key).contentDir, fs::path(std::string("/content/") + key));
        }
        EXPECT_EQ(cache.updateInstallInfo("PaThree", [](InstallInfo& info) { info.installDir = "/app"; }), 0);
        EXPECT_EQ(cache.updateInstallInfo("PaTwo", [](InstallInfo& info) { info.installDir = "/two"; }), 0);
        EXPECT_EQ(fileText(cacheFile("PaThree")), "{\"ContentDir\":\"/old\"}\n");
        // Another thread gathers nothing: it finds the old record.
        other = std::thread([&] { seenByOther = cache.readInstallInfo("PaThree").contentDir->string(); });
        other.join();
        InstalledProductsCache::WriteGroup inner;
        EXPECT_EQ(inner.finish(), 0u) << "an inner group has nothing of its own";
        EXPECT_FALSE(fs::exists(cacheFile("PaOne")));
        EXPECT_EQ(group.finish(), 0u);
    }
    EXPECT_EQ(seenByOther, "/old");
    EXPECT_EQ(fileText(cacheFile("PaOne")), "{\"ContentDir\":\"/content/PaOne\"}\n");
    EXPECT_EQ(fileText(cacheFile("PaTwo")), "{\"ContentDir\":\"/content/PaTwo\",\"InstallDir\":\"/two\"}\n");
    EXPECT_EQ(fileText(cacheFile("PaThree")), "{\"ContentDir\":\"/old\",\"InstallDir\":\"/app\"}\n");
    for (const char* key : keys)
        EXPECT_EQ(pythonJsonCheck(cacheFile(key)).substr(0, 5), "True ") << key;
    // No new file is left beside the records.
    size_t temporaries = 0;
    for (const auto& entry : fs::directory_iterator(InstalledProductsCache::cacheFolder()))
        if (entry.path().extension() == ".tmp") ++temporaries;
    EXPECT_EQ(temporaries, 0u);
}

TEST_F(InstalledProductsCacheTest, NoValuesGiveTwoAndNoFile) {
    InstalledProductsCache cache = InstalledProductsCache::standard();
    EXPECT_EQ(cache.readInstallInfo("PaLib").status, 2); // no key
    OV::PLATFORM::RegistryStore::forHive(RegistryHive::Machine)->createKey(makerKey("PaLib"));
    putText(RegistryHive::Machine, makerKey("PaLib"), "Unrelated", "x");
    EXPECT_EQ(cache.readInstallInfo("PaLib").status, 2); // a key without the five values
    // Only the machine hive's 64-bit view counts.
    putText(RegistryHive::User, makerKey("PaThing"), "InstallDir", "/user");
    putText(RegistryHive::Machine, makerKey32("PaThing"), "InstallDir", "/wow");
    EXPECT_EQ(cache.readInstallInfo("PaThing").status, 2);
    EXPECT_FALSE(fs::exists(cacheFile("PaLib")));
    EXPECT_FALSE(fs::exists(cacheFile("PaThing")));
}

TEST_F(InstalledProductsCacheTest, KeysThatAreNoPlainFileNameGetNoFile) {
    InstalledProductsCache cache = InstalledProductsCache::standard();
    for (const std::string key : {"", ".", "..", "Sub\\PaLib", "../PaLib", "Pa/Lib"}) {
        SCOPED_TRACE(key);
        putText(RegistryHive::Machine, makerKey(key), "InstallDir", "/x");
        EXPECT_EQ(cache.readInstallInfo(key).status, 3);
        EXPECT_EQ(cache.writeInstallInfo(key, InstallInfo{}), 3);
        EXPECT_EQ(cache.updateInstallInfo(key, [](InstallInfo&) {}), 3);
    }
    size_t entries = 0;
    for (const auto& entry : fs::recursive_directory_iterator(publicDocuments())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2u); // Orvalis/installed_products, nothing inside
}

TEST_F(InstalledProductsCacheTest, AFailedWriteAnswersThreeAndLeavesTheOldEntry) {
    InstalledProductsCache cache = InstalledProductsCache::standard();
    // The file's place holds a folder with content: the rename cannot replace it.
    writeFile(cacheFile("PaLib") / "keep", "old");
    InstallInfo info;
    info.installDir = "/new";
    EXPECT_EQ(cache.writeInstallInfo("PaLib", info), 3);
    EXPECT_EQ(cache.updateInstallInfo("PaLib", [](InstallInfo& i) { i.installDir = "/new"; }), 3);
    EXPECT_EQ(fileText(cacheFile("PaLib") / "keep"), "old");
    for (const auto& entry : fs::directory_iterator(cacheFolder()))
        EXPECT_TRUE(entry.path().filename() == "PaLib.json" || entry.path().extension() == ".lock")
            << entry.path(); // no temporary file is left behind
}

TEST_F(InstalledProductsCacheTest, UpdateKeepsOtherValuesAndReplacesABrokenFile) {
    InstalledProductsCache cache = InstalledProductsCache::standard();
    // Without a file the record starts from the registry's values.
    putText(RegistryHive::Machine, makerKey("PaLib"), "InstallDir", "/opt/lib");
    EXPECT_EQ(cache.updateInstallInfo("PaLib", [](InstallInfo& i) { i.contentDir = "/content"; }), 0);
    EXPECT_EQ(fileText(cacheFile("PaLib")), "{\"ContentDir\":\"/content\",\"InstallDir\":\"/opt/lib\"}\n");
    EXPECT_EQ(cache.updateInstallInfo("PaLib", [](InstallInfo& i) { i.installVSTDir = "/vst"; }), 0);
    EXPECT_EQ(fileText(cacheFile("PaLib")),
              "{\"ContentDir\":\"/content\",\"InstallDir\":\"/opt/lib\",\"InstallVSTDir\":\"/vst\"}\n");
    writeFile(cacheFile("PaLib"), "{broken");
    EXPECT_EQ(cache.updateInstallInfo("PaLib", [](InstallInfo& i) { i.contentDir = "/c2"; }), 0);
    EXPECT_EQ(fileText(cacheFile("PaLib")), "{\"ContentDir\":\"/c2\"}\n");
}

TEST_F(InstalledProductsCacheTest, TheUninstallEntryIsPatchedOnce) {
    const std::string entry = kUninstallRoot + "\\Orvalis PaLib";
    const std::string command = "C:\\Program Files\\Orvalis\\uninstall.exe /S";
    // The entry lives in the 32-bit view; its path already names that view.
    putText(RegistryHive::Machine, entry, "UninstallString", command);

    InstalledProductsCache cache = InstalledProductsCache::standard();
    EXPECT_EQ(cache.readInstallInfo("PaLib").status, 2); // patched although the product has no values
    const std::string patched =
        "cmd.exe /C del \"" + cacheFile("PaLib").string() + "\" && start \"\" " + command;
    EXPECT_EQ(sqliteValueHex(machineHive(), entry, "UninstallString"), utf16zHex(patched));

    EXPECT_TRUE(patchUninstallString("PaLib", "Orvalis"));
    EXPECT_EQ(registryText(RegistryHive::Machine, entry, "UninstallString"), patched);

    // No entry, or no command: nothing to patch.
    EXPECT_FALSE(patchUninstallString("PaApp", "Orvalis"));
    OV::PLATFORM::RegistryStore::forHive(RegistryHive::Machine)
        ->createKey(kUninstallRoot + "\\Orvalis PaApp");
    EXPECT_FALSE(patchUninstallString("PaApp", "Orvalis"));
}

TEST_F(InstalledProductsCacheTest, ACachePathThatAShellWouldReadOtherwiseIsNotWritten) {
    for (const char* folderName : {"Public \"x\"", "Public %TEMP%", "A&B", "A^B", "A|B", "A<B", "A>B"}) {
        SCOPED_TRACE(folderName);
        const fs::path publicFolder = folder.path() / folderName;
        setenv("OV_FOLDER_PUBLIC_DOCUMENTS", publicFolder.c_str(), 1);
        const std::string entry = kUninstallRoot + "\\Orvalis PaLib";
        putText(RegistryHive::Machine, entry, "UninstallString", "uninstall.exe");
        EXPECT_FALSE(patchUninstallString("PaLib", "Orvalis"));
        EXPECT_EQ(registryText(RegistryHive::Machine, entry, "UninstallString"), "uninstall.exe");
    }
}

TEST_F(InstalledProductsCacheTest, LockNamesAreTheKeysShortSha1) {
    for (const std::string key : {"PaLib", "Halvion", "Ä product"}) {
        const std::string digest =
            RegistryTestTools::commandOutput("printf '%s' '" + key + "' | sha1sum | cut -c1-8 | tr -d '\\n'");
        EXPECT_EQ(InstalledProductsCache::lockName(key), digest + ".lock") << key;
    }
}

// A child takes the product's lock and is killed while it holds it.
TEST_F(InstalledProductsCacheTest, AHolderKilledInTheLockBlocksNoOne) {
    InstalledProductsCache cache = InstalledProductsCache::standard();
    writeFile(cacheFile("PaLib"), "{\"InstallDir\":\"/held\"}");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const fs::path lockFile = cacheFolder() / InstalledProductsCache::lockName("PaLib");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OV::GP::FileStorage lock;
        const char byte = lock.open(lockFile, 3, OV::GP::FileStorage::LockAndWait) ? '1' : '0';
        (void)!write(ready[1], &byte, 1);
        for (;;)
            pause();
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');

    auto reading = std::async(std::launch::async, [&] { return cache.readInstallInfo("PaLib"); });
    // While the child holds the lock the read waits for it.
    EXPECT_EQ(reading.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const InstallInfo info = reading.get();
    EXPECT_EQ(info.status, 0);
    ASSERT_TRUE(info.installDir);
    EXPECT_EQ(*info.installDir, fs::path("/held"));
    close(ready[0]);
    close(ready[1]);
}

// Two processes change two different values of one record many times; neither loses the other's.
TEST_F(InstalledProductsCacheTest, TwoProcessesSettingTwoFoldersKeepBoth) {
    InstalledProductsCache(nullptr, nullptr, nullptr); // the folder exists before the children start
    constexpr int kRounds = 60;
    pid_t children[2];
    for (int which = 0; which < 2; ++which) {
        children[which] = fork();
        ASSERT_GE(children[which], 0);
        if (children[which] == 0) {
            InstalledProductsCache cache(
                [](const std::string&) { return false; },
                [](const std::string&, const std::string&, std::string&) { return false; },
                [](const std::string&, const std::string&) { return false; });
            int failures = 0;
            for (int round = 0; round < kRounds; ++round) {
                const fs::path value = "/" + std::to_string(which) + "/" + std::to_string(round);
                failures += cache.updateInstallInfo("PaLib", [&](InstallInfo& info) {
                    (which == 0 ? info.installDir : info.contentDir) = value;
                }) != 0;
            }
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(fileText(cacheFile("PaLib")), "{\"ContentDir\":\"/1/59\",\"InstallDir\":\"/0/59\"}\n");
}

// Threads of one process exclude each other through the same lock file.
TEST_F(InstalledProductsCacheTest, TwoThreadsSettingTwoFoldersKeepBoth) {
    InstalledProductsCache cache([](const std::string&) { return false; },
                                 [](const std::string&, const std::string&, std::string&) { return false; },
                                 [](const std::string&, const std::string&) { return false; });
    constexpr int kRounds = 60;
    auto writer = [&](int which) {
        int failures = 0;
        for (int round = 0; round < kRounds; ++round) {
            const fs::path value = "/" + std::to_string(which) + "/" + std::to_string(round);
            failures += cache.updateInstallInfo("PaLib", [&](InstallInfo& info) {
                (which == 0 ? info.installDir : info.contentDir) = value;
            }) != 0;
        }
        return failures;
    };
    auto first = std::async(std::launch::async, writer, 0);
    auto second = std::async(std::launch::async, writer, 1);
    EXPECT_EQ(first.get(), 0);
    EXPECT_EQ(second.get(), 0);
    EXPECT_EQ(fileText(cacheFile("PaLib")), "{\"ContentDir\":\"/1/59\",\"InstallDir\":\"/0/59\"}\n");
}

} // namespace
} // namespace OV::RD3
