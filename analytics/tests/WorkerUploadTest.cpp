// Tests of the upload worker against recording servers: batches and their bodies, the worker's own
// configuration download, failed uploads and their retry, and a shutdown during an upload.
#include "analytics/EventJson_URET.h"
#include "analytics/Names_URET.h"

#include "ClientSessionSupport.h"

#include <atomic>
#include <fstream>
#include <mutex>
#include <sys/resource.h>

namespace {

using namespace ov::uret;
using namespace AnalyticsTest;

// Runs the analytics client against recording servers and checks what its upload worker posts,
// reports to callbacks and leaves in the data file. Each session test scripts the servers' answers
// before the session starts, so even the first requests meet them. Uploading goes on beside the
// test's own thread, which is why the tests poll with eventually until a count of posts, downloads
// or callbacks is reached and only then look at the recorded bodies. The last test needs no
// server: it builds a request body directly and decodes it.
class WorkerUpload : public ClientSessionTest {
protected:
    // A session without the client's own start event and default properties.
    static void startSession() {
        Client::setOptionalFlag(false);
        Client::initialize("Halvion", OV::GP::Version(1, 2, 3, 4), 0, false);
    }
};

TEST_F(WorkerUpload, SendsBatchesOfFiftyInQueueOrder) {
    startServers();
    // All 120 events are queued before the session starts, so the split into 50, 50 and 20 does
    // not depend on how fast the worker is.
    for (int i = 0; i < 120; ++i)
        Client::track(Event("e" + std::to_string(i), false));
    startSession();
    ASSERT_TRUE(eventually([&] { return postCount() >= 3; }));

    const auto posted = batches();
    ASSERT_EQ(posted.size(), 3u);
    const size_t sizes[] = {50, 50, 20};
    // The number runs on across the batches, so order between them is checked too: the second must
    // begin with e50 and the third with e100.
    int next = 0;
    for (size_t b = 0; b < 3; ++b) {
        // Must stop the test here, since as_array throws on a value that is not an array.
        ASSERT_TRUE(posted[b].is_array()) << "batch " << b << " does not decode";
        ASSERT_EQ(posted[b].size(), sizes[b]);
        for (const auto& event : posted[b].as_array()) {
            EXPECT_EQ(event.at("event").as_string(), "e" + std::to_string(next++));
            EXPECT_EQ(event.at("properties").at("token").as_string(), releaseProjectToken);
            EXPECT_EQ(event.at("properties").at("Was cached").as_number().to_uint64(), 0u);
        }
    }
    const auto requests = service->requests();
    EXPECT_EQ(requests[0].path, "/track");
    EXPECT_EQ(requests[0].header("Content-Type"), "text/plain; charset=utf-8");
    // The client's download and the worker's own.
    EXPECT_EQ(downloadCount(), 2u);
    EXPECT_TRUE(Client::instance().tracker.queueEmpty());
}

TEST_F(WorkerUpload, PostsNothingBeforeItsOwnDownloadSucceeded) {
    // The client's download succeeds, the worker's first one fails, the next succeeds.
    startServers({Answer()}, {Answer(), Answer().status(500), Answer()});
    Client::track(Event("early", false));
    startSession();
    // Two downloads are the client's good one and the worker's failed one.
    ASSERT_TRUE(eventually([&] { return downloadCount() >= 2; }));
    // The worker now pauses for a minute; nothing may be posted meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(postCount(), 0u);
    // A tracked event ends the pause: the worker downloads again and then sends.
    Client::track(Event("wake", false));
    ASSERT_TRUE(eventually([&] { return postCount() >= 1; }, std::chrono::seconds(10)));
    // One by the client and two by the worker: the failed one and the one after the wake-up.
    EXPECT_EQ(downloadCount(), 3u);
    const auto posted = batches();
    // "early" is not persistent and still arrives: a failed download costs no queued event, unlike
    // a failed upload.
    EXPECT_EQ(eventNames(posted[0]), (std::vector<std::string>{"early", "wake"}));
}

// One way out of the pause after a failed upload: it runs out by itself, or a newly tracked event
// cuts it short. `repeated` lists the events expected in the second post.
struct RetryCase {
    const char* name;
    std::chrono::milliseconds pause;
    bool trackAfterFailure;
    std::vector<std::string> repeated;
};

class WorkerRetry : public WorkerUpload, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(WorkerRetry, FailedUploadKeepsPersistentEvents) {
    const RetryCase c = GetParam();
    // Set before the session starts, so that no pause can begin with another length.
    clientTiming().failurePause = c.pause;
    startServers({Answer().status(500), Answer()});
    std::mutex mutex;
    std::map<std::string, std::vector<bool>> outcomes;
    // The name is copied into the callback because the parameter is gone once record returns. The
    // map is filled by callbacks while the test polls it, hence the lock on both sides.
    auto record = [&](std::string name) {
        return [&, name](bool success, std::string) {
            std::lock_guard<std::mutex> lock(mutex);
            outcomes[name].push_back(success);
        };
    };
    Client& client = Client::instance();
    client.enqueue(Event("p1", true), nullptr, record("p1"));
    client.enqueue(Event("n1", false), nullptr, record("n1"));
    client.enqueue(Event("p2", true), nullptr, record("p2"));
    startSession();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return outcomes.size() == 3;
    }));
    // Tracked only after all three failures are reported; earlier, "wake" could have joined the
    // first batch.
    if (c.trackAfterFailure) Client::track(Event("wake", false));
    // Well before the long pause ends; after the short one.
    ASSERT_TRUE(eventually([&] { return postCount() >= 2; }, std::chrono::seconds(10)));

    const auto posted = batches();
    EXPECT_EQ(eventNames(posted[0]), (std::vector<std::string>{"p1", "n1", "p2"}));
    // "n1" is dropped as not persistent. The others keep their order and stand ahead of anything
    // tracked since: p1, p2, then wake.
    EXPECT_EQ(eventNames(posted[1]), c.repeated);
    std::lock_guard<std::mutex> lock(mutex);
    // Comparing the whole vector checks the number of calls as well: a second report seen by now
    // would make it longer than the single false.
    for (const char* name : {"p1", "n1", "p2"})
        EXPECT_EQ(outcomes[name], std::vector<bool>{false}) << name;
}

// The five-minute pause far exceeds the ten seconds the test waits, so in that case only the
// tracked event can bring the second post in time.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkerRetry,
    ::testing::Values(RetryCase{"AfterThePause", std::chrono::milliseconds(300), false, {"p1", "p2"}},
                      RetryCase{"AtOnceWhenTracked", std::chrono::minutes(5), true, {"p1", "p2", "wake"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkerUpload, PutBackEventsAreSavedWithoutToken) {
    startServers({Answer().status(500)});
    const auto dataFile = folder / "UserData.json";
    Client::setDataFile(dataFile, 1500);
    std::atomic<int> failures{0};
    Client::instance().enqueue(Event("p1", true), nullptr, [&](bool success, std::string) {
        if (!success) ++failures;
    });
    startSession();
    // The failure has to be in before the shutdown, so that the event saved is one that was
    // already posted and put back.
    ASSERT_TRUE(eventually([&] { return failures.load() == 1; }));
    Client::shutdown();

    std::ifstream in(dataFile);
    const web::json::value saved = web::json::value::parse(in);
    ASSERT_TRUE(saved.is_array());
    ASSERT_GE(saved.size(), 1u);
    EXPECT_EQ(saved.at(0).at("event").as_string(), "p1");
    // Building a request body writes the token into the queued entries themselves, so a put-back
    // event has carried one; it must be gone from the file.
    for (const auto& event : saved.as_array())
        EXPECT_FALSE(event.at("properties").has_field("token")) << event.serialize();
    // Still one: the shutdown must not report the same event as failed again.
    EXPECT_EQ(failures.load(), 1);
}

TEST_F(WorkerUpload, ShutdownReturnsAfterTheUploadItWaitsFor) {
    startServers({Answer().delayMs(1500)});
    std::atomic<int> done{0};
    std::atomic<bool> succeeded{false};
    Client::instance().enqueue(Event("slow", true), nullptr, [&](bool success, std::string) {
        // Stored before the count is raised, so whoever sees done at 1 also sees the result.
        succeeded = success;
        ++done;
    });
    startSession();
    // The post is counted while its answer is held back for 1.5 seconds, which puts the shutdown
    // below in the middle of the upload.
    ASSERT_TRUE(eventually([&] { return postCount() >= 1; }));
    // The worker waits for the answer now: its thread is named and runs at the lowest priority.
    int nice = -100;
    // Linux lists each thread of the process here under its thread id, with its name in comm.
    // getpriority takes such an id, because nice values are per thread there.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == "URET_Worker")
            nice = getpriority(PRIO_PROCESS, std::stoi(task.path().filename().string()));
    }
    // A value still at -100, outside the nice range of -20 to 19, means that no thread of that
    // name was found.
    EXPECT_EQ(nice, 19);
    Client::shutdown();
    // Read without polling: the callback must have run before shutdown returned.
    EXPECT_EQ(done.load(), 1);
    EXPECT_TRUE(succeeded.load());
}

TEST_F(WorkerUpload, TestModesCarryTheTestProjectToken) {
    startServers();
    Client::setOptionalFlag(false);
    // The third argument is 1 here and 0 in startSession; it decides which project token the
    // events carry.
    Client::initialize("Halvion", OV::GP::Version(), 1, false);
    Client::track(Event("beta", false));
    ASSERT_TRUE(eventually([&] { return postCount() >= 1; }));
    const auto posted = batches();
    ASSERT_TRUE(posted[0].is_array());
    EXPECT_EQ(posted[0].at(0).at("properties").at("token").as_string(), testProjectToken);
    // Were the two tokens equal, the check above would prove nothing.
    EXPECT_NE(testProjectToken, releaseProjectToken);
}

TEST(RequestBody, DecodesToTheEventsWithToken) {
    OV::TESTING::TempFolder folder("uret-body");
    std::vector<QueuedEvent> batch;
    for (const char* name : {"a", "b"}) {
        Event event(name, true);
        // A two-byte UTF-8 letter and characters with a meaning of their own in a form body; all
        // must survive the round trip.
        event.property("text") = std::string("caf\xc3\xa9 & =+/");
        batch.push_back(QueuedEvent{toJson(event.body), true, {}});
    }
    const std::string body = buildRequestBody(batch, "0123456789abcdef0123456789abcdef");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    ASSERT_EQ(body.rfind("ip=1&data=", 0), 0u);
    const web::json::value decoded = decodeBatch(folder, body);
    ASSERT_TRUE(decoded.is_array());
    ASSERT_EQ(decoded.size(), 2u);
    for (const auto& event : decoded.as_array()) {
        EXPECT_EQ(event.at("properties").at("token").as_string(), "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(event.at("properties").at("text").as_string(), "caf\xc3\xa9 & =+/");
    }
    // The entries themselves now carry the token.
    EXPECT_TRUE(batch[0].event.at("properties").has_field("token"));
}

} // namespace
