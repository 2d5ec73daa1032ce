// Tests of a client session's start and end: the session marker, the start and end events, and the data
// file of unsent events.
#include "analytics/EventJson_URET.h"
#include "analytics/JsonFile_URET.h"
#include "analytics/Names_URET.h"
#include "analytics/SessionMarker_URET.h"

#include "ClientSessionSupport.h"

#include <clocale>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

using namespace ov::uret;
using namespace AnalyticsTest;

// Run by ClientLifecycle.ChildEndingWithoutShutdownIsReported in a child process: a session that ends
// without shutdown.
TEST(ClientChildSession, DISABLED_StartWithoutShutdown) {
    // This is a plain TEST and not part of the session fixture, so no TearDown calls
    // Client::shutdown() here. The parent's fixture has already pointed the environment it passes
    // on at its own test setup.
    Client::setOptionalFlag(false);
    Client::initialize("Halvion", OV::GP::Version(), 0, false);
    // _exit() does not flush stdio buffers, so without this line the child's test output could be
    // lost.
    std::fflush(nullptr);
    // _exit() skips atexit handlers and static destructors, so nothing can end the session on the
    // way out and uret-init stays 1. The parent also requires the exit status 0.
    _exit(0);
}

// Adds views of what a session leaves behind: events that reached the tracking service, events put
// back into the tracker's queue, and the raw bytes of the data file.
class ClientLifecycle : public ClientSessionTest {
protected:
    // The start event the service received, or null.
    web::json::value postedEvent(const std::string& name) const {
        // Each call decodes every recorded POST again and returns the first match in posting
        // order. A body that does not decode is null, so it is skipped and does not throw.
        for (const auto& batch : batches())
            if (batch.is_array())
                for (const auto& event : batch.as_array())
                    if (event.at("event").as_string() == name) return event;
        return web::json::value::null();
    }
    // Names of the queued events, in queue order. Each entry is also checked for the two marks of
    // a restored event: the cached property is 1 and the entry is persistent. The 1000 is far
    // above the few events these tests write, so one batch is enough.
    static std::vector<std::string> restoredNames() {
        std::vector<std::string> names;
        for (QueuedEvent& entry : Client::instance().tracker.takeBatch(1000)) {
            EXPECT_EQ(eventJsonIntProperty(entry.event, kPropWasCached), 1) << entry.event.serialize();
            EXPECT_TRUE(entry.persistent);
            names.push_back(entry.event.at("event").as_string());
        }
        return names;
    }
    // Binary mode keeps the exact bytes for comparison. A file that cannot be opened gives an
    // empty string, the same as an empty file.
    static std::string fileText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// A first session on fresh hives has no earlier marker to find, so its start event reports 0. The
// marker is 1 while the session runs and 0 after shutdown.
TEST_F(ClientLifecycle, FirstStartMarksTheSessionAndShutdownClearsIt) {
    startServers();
    Client::initialize("Halvion", OV::GP::Version(), 0, false);
    EXPECT_EQ(setting("Halvion", "uret-init"), 1);
    // The upload happens in the background, so the event is polled for. The check is an ASSERT
    // because the member lookups below would throw on null.
    ASSERT_TRUE(eventually([&] { return !postedEvent(kEventApplicationStart).is_null(); }));
    const auto start = postedEvent(kEventApplicationStart);
    EXPECT_EQ(start.at("properties").at(kPropAbnormalTermination).as_number().to_int64(), 0);
    EXPECT_EQ(start.at("properties").at(kPropWasCached).as_number().to_uint64(), 0u);
    Client::shutdown();
    EXPECT_EQ(setting("Halvion", "uret-init"), 0);
    // After shutdown the settings no longer belong to "Halvion" but to the key "Shared", and no
    // marker object is left installed.
    EXPECT_EQ(clientSettings().productKey, "Shared");
    EXPECT_EQ(installedSessionMarker(), nullptr);
}

// A crash is imitated with a real second process, because a session inside this one could not end
// without the fixture's TearDown shutting it down.
TEST_F(ClientLifecycle, ChildEndingWithoutShutdownIsReported) {
    // The child is this same test program, found through Linux's /proc. The string must outlive
    // the spawn call, since argv points into its buffer.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The DISABLED_ prefix keeps the child's test out of ordinary runs, so the first flag is
    // needed to run it at all. The filter then limits the child to that one test.
    char* argv[] = {self.data(), const_cast<char*>("--gtest_also_run_disabled_tests"),
                    const_cast<char*>("--gtest_filter=ClientChildSession.DISABLED_StartWithoutShutdown"),
                    nullptr};
    pid_t child = -1;
    // posix_spawn returns an error number and not -1, so 0 is the value for success. Passing
    // environ hands the child the variables that SetUp changed.
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after WIFEXITED. A status of 0 alone does not show that the
    // test ran, because a filter that matches nothing also exits with 0; the marker value checked
    // next does show it.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(setting("Halvion", "uret-init"), 1);

    // The servers start after the child has ended, so the start event found below can come only
    // from this process.
    startServers();
    Client::initialize("Halvion", OV::GP::Version(), 0, false);
    ASSERT_TRUE(eventually([&] { return !postedEvent(kEventApplicationStart).is_null(); }));
    EXPECT_EQ(postedEvent(kEventApplicationStart)
                  .at("properties")
                  .at(kPropAbnormalTermination)
                  .as_number()
                  .to_int64(),
              1);
    // The old marker has been reported, and the setting is 1 again for the running session. Only
    // the shutdown below brings it to 0.
    EXPECT_EQ(setting("Halvion", "uret-init"), 1);
    Client::shutdown();
    EXPECT_EQ(setting("Halvion", "uret-init"), 0);
}

TEST_F(ClientLifecycle, DeniedShutdownSavesTheRestoredEventsAgain) {
    // This value for the product stands against the 1 that SetUp stored under "Shared". The
    // request count of 0 below shows that the product's refusal decides.
    putSetting("Halvion", "uret-allow-transfer", 0);
    startServers();
    const auto dataFile = folder / "UserData.json";
    // The file has to be in place before initialize(), which restores from it. Neither event
    // carries the cached property yet.
    folder.write("UserData.json", R"([{"event":"a","properties":{"n":1}},{"event":"b","properties":{}}])");
    Client::setDataFile(dataFile, 1500);
    Client::initialize("Halvion", OV::GP::Version(), 0, false);
    // True here, with the restored events still queued. The second session below empties its queue
    // first and expects false.
    EXPECT_TRUE(Client::shutdown());

    const web::json::value saved = readJsonFile(dataFile);
    ASSERT_TRUE(saved.is_array());
    EXPECT_EQ(eventNames(saved), (std::vector<std::string>{"a", "b"}));
    // Saving keeps an event's own properties: "a" still has n = 1 and has gained the cached
    // property with the value 1.
    EXPECT_EQ(saved.at(0).at("properties").at("n").as_number().to_int64(), 1);
    EXPECT_EQ(saved.at(0).at("properties").at(kPropWasCached).as_number().to_uint64(), 1u);
    EXPECT_EQ(postCount() + downloadCount(), 0u);

    // The next session has nothing to restore but saves again: an empty array.
    Client::setDataFile(dataFile, 1500);
    Client::setOptionalFlag(false);
    Client::initialize("Halvion", OV::GP::Version(), 0, false);
    // The batch is dropped on purpose, so the queue has nothing left for shutdown to save.
    Client::instance().tracker.takeBatch(1000);
    EXPECT_FALSE(Client::shutdown());
    EXPECT_EQ(fileText(dataFile), "[]");
}

// Two separate ways to run without a data file. Each case switches off one thing only: EmptyPath
// keeps a usable limit, and LimitZero keeps a usable path.
struct NoFileCase {
    const char* name;
    bool emptyPath;
    uint64_t limit;
};

class ClientLifecycleNoFile : public ClientLifecycle, public ::testing::WithParamInterface<NoFileCase> {};

TEST_P(ClientLifecycleNoFile, TouchesNoFile) {
    const NoFileCase c = GetParam();
    putSetting("Halvion", "uret-allow-transfer", 0);
    const std::string content = R"([{"event":"a","properties":{}}])";
    const auto dataFile = folder.write("UserData.json", content);
    // The time is kept because a rewrite with identical bytes would not show in the content.
    const auto before = std::filesystem::last_write_time(dataFile);
    Client::setDataFile(c.emptyPath ? std::filesystem::path() : dataFile, c.limit);
    Client::setOptionalFlag(false);
    Client::initialize("Halvion", OV::GP::Version(), 0, false);
    // The file holds a valid event, so an empty queue shows that it was not read.
    EXPECT_TRUE(Client::instance().tracker.queueEmpty());
    // A queued event gives shutdown something to save, so an untouched file below is not merely
    // the result of an empty queue.
    Client::instance().enqueue(Event("kept", true), nullptr, {});
    Client::shutdown();
    EXPECT_EQ(fileText(dataFile), content);
    EXPECT_EQ(std::filesystem::last_write_time(dataFile), before);
    // One directory entry means that no other file was left beside UserData.json. The {} is the
    // end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClientLifecycleNoFile,
                         ::testing::Values(NoFileCase{"EmptyPath", true, 1500},
                                           NoFileCase{"LimitZero", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A null content means no file at all, while "" creates an empty one; both must restore nothing.
struct RestoreCase {
    const char* name;
    const char* content; // nullptr: no file
    std::vector<std::string> restored;
};

class ClientLifecycleRestore : public ClientLifecycle, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(ClientLifecycleRestore, RestoresOnlyEvents) {
    const RestoreCase c = GetParam();
    putSetting("Halvion", "uret-allow-transfer", 0);
    if (c.content != nullptr) folder.write("UserData.json", c.content);
    Client::setDataFile(folder / "UserData.json", 1500);
    Client::setOptionalFlag(false);
    Client::initialize("Halvion", OV::GP::Version(), 0, false);
    EXPECT_EQ(restoredNames(), c.restored);
}

// Text that does not parse restores nothing, even though a complete event stands before the
// missing bracket. In the last case five of seven elements fall out: no name, an empty name, a
// list as properties, a bare 7 and a numeric name. "a" and "c" remain in file order, and the
// cached value 0 of "a" must have become 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientLifecycleRestore,
    ::testing::Values(
        RestoreCase{"Missing", nullptr, {}},
        RestoreCase{"DoesNotParse", R"([{"event":"a","properties":{}})", {}},
        RestoreCase{"NotAnArray", R"({"event":"a","properties":{}})", {}}, RestoreCase{"Empty", "", {}},
        RestoreCase{
            "SkipsNonEvents",
            R"([{"properties":{}},{"event":"a","properties":{"Was cached":0}},{"event":"","properties":{}},)"
            R"({"event":"b","properties":[]},7,{"event":3,"properties":{}},{"event":"c","properties":{"x":1.5}}])",
            {"a", "c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientLifecycle, SecondShutdownWorksOnAFreshClient) {
    putSetting("Halvion", "uret-allow-transfer", 0);
    Client::initialize("Halvion", OV::GP::Version(), 0, false);
    Client::shutdown();
    // The value 5 is neither the 1 of a running session nor the 0 of an ended one, so any write by
    // the second shutdown would show.
    putSetting("Halvion", "uret-init", 5);
    EXPECT_FALSE(Client::shutdown());
    EXPECT_EQ(setting("Halvion", "uret-init"), 5);
}

TEST(JsonFile, Errors) {
    // The two kinds of read failure differ by type: a file that is not there gives
    // invalid_argument, one with damaged content gives runtime_error.
    EXPECT_THROW(readJsonFile("/nonexistent/uret/UserData.json"), std::invalid_argument);
    EXPECT_THROW(writeJsonFile("relative.json", web::json::value::array()), std::invalid_argument);
    OV::TESTING::TempFolder folder("uret-json");
    const auto broken = folder.write("broken.json", "[1,");
    EXPECT_THROW(readJsonFile(broken), std::runtime_error);
    // A folder that does not exist: nothing written, nothing thrown.
    EXPECT_NO_THROW(writeJsonFile(folder / "missing" / "x.json", web::json::value::array()));
    // A first write that fails (here: the file size limit refuses the bytes) leaves no file, never an
    // empty one that a later read would take for damage.
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit drops to 1 byte, less than the two bytes of "[]". Keeping the hard limit
    // lets an unprivileged process raise the soft one again.
    const struct rlimit tiny = {1, limit.rlim_max};
    // The default action of SIGXFSZ ends the process. With the signal ignored, the write fails
    // with an error that the writer can handle.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    EXPECT_NO_THROW(writeJsonFile(folder / "first.json", web::json::value::array()));
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, oldHandler);
    // The limit covers all regular files the process writes, so it is lifted before this check,
    // whose own report may go to a file.
    EXPECT_FALSE(std::filesystem::exists(folder / "first.json"));
}

TEST(JsonFile, AWrittenFileIsTheUsersAloneWhateverTheUmask) {
    OV::TESTING::TempFolder folder("uret-json");
    const auto file = folder / "UserData.json";
    // With a umask of 0 nothing is masked out, so the mode 0600 checked below must come from the
    // writer itself.
    const mode_t mask = ::umask(0);
    writeJsonFile(file, web::json::value::array());
    ::umask(mask);
    EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0600));
    EXPECT_EQ(readJsonFile(file).serialize(), "[]");
}

TEST(JsonFile, ReadsNumbersInTheClassicLocale) {
    // A locale whose decimal separator is a comma, built for this test only.
    OV::TESTING::TempFolder folder("uret-locale");
    // localedef compiles the locale into the temporary folder. The folder's name must equal the
    // name given to setlocale() below, since the C library looks it up by that name under LOCPATH.
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE";
    setenv("LOCPATH", folder.path().c_str(), 1);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE did not load";
    // A parser that follows a comma locale would stop at the dot and read 1.5 as 1.
    const auto file = folder.write("numbers.json", "[1.5,-0.25,2e3]");
    const web::json::value value = readJsonFile(file);
    // The library's parser reads a bare number through the C library's locale.
    const web::json::value bare = readJsonFile(folder.write("bare.json", "1.5"));
    // The locale is put back before the checks, so a failing ASSERT cannot leave the comma locale
    // to later tests.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    ASSERT_TRUE(value.is_array());
    EXPECT_EQ(value.at(0).as_double(), 1.5);
    EXPECT_EQ(value.at(1).as_double(), -0.25);
    EXPECT_EQ(value.at(2).as_double(), 2000.0);
    ASSERT_TRUE(bare.is_number());
    EXPECT_EQ(bare.as_double(), 1.5);
}

} // namespace
