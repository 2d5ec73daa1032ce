// Tests of the HTTP request layer against the recording server: status check, bodies, the POST's headers,
// unusable URLs, answer limits, and the waited-for result.
#include "analytics/AsyncHttpResult_URET.h"
#include "analytics/Client_URET.h"

#include "HttpTestSupport.h"
#include "RecordingServer.h"

#include <gtest/gtest.h>

#include <set>
#include <strings.h>
#include <thread>

namespace {

using namespace AnalyticsTest;
using ov::uret::AsyncHttpResult;
using ov::uret::Client;

// The chain's last step runs on a pool thread just after the completion: it is waited for too, so no
// request is still running when the test program exits (LeakSanitizer would report its tasks).
Outcome settled(CompletionProbe& probe) {
    // The completion is awaited first, because only then is it known whether one arrived. Without
    // one the wait for the request is left out.
    const Outcome outcome = probe.wait();
    if (outcome.text != "no completion") Client::instance().latestRequest().wait();
    return outcome;
}

// Starts a GET and blocks until it is finished, so consecutive calls reach the server in order and
// meet its prepared answers one by one.
Outcome get(const std::string& url) {
    CompletionProbe probe;
    Client::instance().httpGet(url, probe.completion());
    return settled(probe);
}

Outcome post(const std::string& url, const std::string& body) {
    CompletionProbe probe;
    Client::instance().httpPost(url, body, probe.completion());
    return settled(probe);
}

TEST(HttpRequest, OnlyA2xxStatusSucceeds) {
    // The rows stand on both sides of the range's edges: 199 and 300 fail, 200 and 299 succeed. On
    // failure the text is the fixed status message and the answer's body is not passed on.
    const struct {
        int status;
        const char* body;
        bool success;
        const char* text;
    } cases[] = {
        {200, "", true, ""},
        {204, "", true, ""},
        {299, "fine", true, "fine"},
        {200, "Version=1\n", true, "Version=1\n"},
        {199, "", false, ov::uret::kStatusNot2xx},
        {300, "moved", false, ov::uret::kStatusNot2xx},
        {404, "not here", false, ov::uret::kStatusNot2xx},
        {500, "broken", false, ov::uret::kStatusNot2xx},
    };
    std::vector<Answer> answers;
    for (const auto& c : cases)
        answers.push_back(Answer().status(c.status).body(c.body));
    // The server gives its answers in turn, so the second loop must send its requests in the same
    // order as the table.
    RecordingServer server(answers);
    for (const auto& c : cases) {
        const Outcome outcome = get(server.url());
        EXPECT_EQ(outcome.success, c.success) << c.status;
        EXPECT_EQ(outcome.text, c.text) << c.status;
    }
    const auto requests = server.requests();
    // One request for each row also shows that a 300, 404 or 500 is not tried again.
    ASSERT_EQ(requests.size(), std::size(cases));
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/");
}

TEST(HttpRequest, BodiesArriveByteForByte) {
    // The length is given explicitly because the text contains a zero byte, where a C string would
    // end. The literal is split so that the a is not read as part of the hex escape. The bytes are
    // not valid UTF-8, so any text conversion on the way would change them.
    const std::string bytes("\xff\xfe\x00"
                            "a\xc0\x80\xed\xa0\x80\r\n",
                            11);
    // The same bytes go out twice, once plain for the GET and once chunked for the POST.
    RecordingServer server({Answer().bytes(bytes), Answer().bytes(bytes).chunked()});
    EXPECT_EQ(get(server.url() + "/tracking.cfg").text, bytes);
    EXPECT_EQ(post(server.url(), "x").text, bytes);
    EXPECT_EQ(server.requests().at(0).path, "/tracking.cfg");
}

TEST(HttpRequest, PostSendsItsTextToTheUrlItselfWithOneHeaderOfItsOwn) {
    RecordingServer server({Answer().body("1")});
    // The last two bytes are outside ASCII and show that the body is sent unconverted.
    const std::string body = "ip=1&data=W3siZXZlbnQiOiJlIn1d\xc3\xa9";
    const Outcome outcome = post(server.url() + "/track/?verbose=1", body);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.text, "1");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The path, its closing slash and the query must arrive as given, with nothing appended.
    EXPECT_EQ(requests[0].path, "/track/?verbose=1");
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].header("Content-Type"), "text/plain; charset=utf-8");
    // Everything else is what the HTTP library adds to every request.
    const std::set<std::string> library = {"host", "content-length", "user-agent", "connection",
                                           "content-type"};
    // Header names do not depend on case in HTTP, so they are compared in lower case. The set is
    // an upper bound: an extra header fails the test, but one missing from the request does not.
    for (const auto& [name, value] : requests[0].headers) {
        std::string lower = name;
        // tolower() is undefined for negative values, which a plain char can have, hence the cast
        // to unsigned char.
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(library.count(lower)) << name << ": " << value;
    }
}

TEST(HttpRequest, UnusableUrlsSendNothingAndCallNoCompletion) {
    RecordingServer server({Answer()});
    // The port is what follows the last colon. With it, the ftp URL and the one with a space point
    // at the running server, so a request sent by mistake would be recorded.
    const std::string port = server.url().substr(server.url().rfind(':') + 1);
    const std::string urls[] = {"nothing",
                                "",
                                "ftp://127.0.0.1:" + port + "/tracking.cfg",
                                "http://",
                                "http:///tracking.cfg",
                                "http://127.0.0.1:" + port + "/a b"};
    // Task equality compares identity. If the latest request is still this one at the end, none of
    // the calls started a new one.
    const pplx::task<void> before = Client::instance().latestRequest();
    for (const std::string& url : urls) {
        for (bool isPost : {false, true}) {
            // Counts the copies of the completion that still exist, since each holds a reference
            // to this pointer. A count of 1 after the call means they are all gone, so none can
            // write to the local flag later.
            auto alive = std::make_shared<int>(0);
            bool called = false;
            ov::uret::HttpCompletion completion = [alive, &called](bool, std::string) { called = true; };
            if (isPost)
                Client::instance().httpPost(url, "x", std::move(completion));
            else
                Client::instance().httpGet(url, std::move(completion));
            EXPECT_FALSE(called) << url;
            EXPECT_EQ(alive.use_count(), 1) << "completion kept for " << url;
        }
    }
    EXPECT_TRUE(Client::instance().latestRequest() == before);
    EXPECT_TRUE(server.requests().empty());
}

TEST(HttpRequest, ARefusedConnectionFailsWithTheLibrarysText) {
    // Declared outside the block because it outlives the server. The server's destruction frees
    // the port, so the address is well formed but nobody listens there.
    std::string url;
    {
        RecordingServer server({Answer()});
        url = server.url();
    }
    const Outcome outcome = get(url);
    EXPECT_FALSE(outcome.success);
    // The wording depends on the library and the platform. The test therefore asks only for some
    // text, and for one that differs from the status message.
    EXPECT_FALSE(outcome.text.empty());
    EXPECT_NE(outcome.text, ov::uret::kStatusNot2xx);
}

TEST(HttpRequest, HttpsChecksTheServersCertificate) {
    RecordingServer server({Answer().body("Version=2\n")}, true);
    // The certificate is not known to OpenSSL yet, so the connection fails before any HTTP request
    // is sent, and the server records nothing.
    const Outcome refused = get(server.url() + "/tracking.cfg");
    EXPECT_FALSE(refused.success);
    EXPECT_FALSE(refused.text.empty());
    EXPECT_TRUE(server.requests().empty());

    // Trusted through OpenSSL's certificate file, the same server answers.
    setenv("SSL_CERT_FILE", server.certificate().c_str(), 1);
    const Outcome trusted = get(server.url() + "/tracking.cfg");
    // The variable affects the whole process, so it is removed before later tests open
    // connections.
    unsetenv("SSL_CERT_FILE");
    EXPECT_TRUE(trusted.success) << trusted.text;
    EXPECT_EQ(trusted.text, "Version=2\n");
    // Exactly one request: the refused attempt above never became one.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/tracking.cfg");
}

TEST(HttpRequest, AnswersAboveTheirLimitFail) {
    const long config = static_cast<long>(ov::uret::kConfigurationAnswerLimit);
    const long upload = static_cast<long>(ov::uret::kUploadAnswerLimit);
    // The order must match the calls below: three GETs, four POSTs and a last GET use up the eight
    // answers. Each limit is met exactly once and then exceeded in both forms, with the size
    // announced and chunked, where the size shows only while data arrives.
    RecordingServer server({Answer().size(config), Answer().size(config + 1),
                            Answer().size(config + 1).chunked(), Answer().size(upload),
                            Answer().size(2 * upload), Answer().size(2 * upload).chunked(),
                            Answer().status(404).size(2 * upload).chunked(), Answer().body("after")});
    // An answer of exactly the limit still succeeds; one byte more fails in the loop that follows.
    EXPECT_EQ(get(server.url()).text.size(), ov::uret::kConfigurationAnswerLimit);
    for (int i = 0; i < 2; ++i) {
        const Outcome outcome = get(server.url());
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.text, ov::uret::kAnswerTooLarge);
    }
    EXPECT_EQ(post(server.url(), "x").text.size(), ov::uret::kUploadAnswerLimit);
    for (int i = 0; i < 2; ++i) {
        const Outcome outcome = post(server.url(), "x");
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.text, ov::uret::kAnswerTooLarge);
    }
    // The status outranks the size: a 404 with an oversized body is reported as a bad status and
    // not as too large.
    EXPECT_EQ(post(server.url(), "x").text, ov::uret::kStatusNot2xx);
    // The client goes on working after abandoned transfers.
    EXPECT_EQ(get(server.url()).text, "after");
}

TEST(AsyncHttpResult, WaitsForTheUploadsAnswer) {
    // The first answer is delayed so that the wait has normally begun before the outcome arrives.
    // The second one takes the failure path through the same wait.
    RecordingServer server({Answer().body("1").delayMs(100), Answer().status(503).body("busy")});
    for (const auto& [success, text] : {std::pair{true, "1"}, std::pair{false, ov::uret::kStatusNot2xx}}) {
        // A new result for each request, because a result keeps its first outcome.
        auto result = std::make_shared<AsyncHttpResult>();
        Client::instance().httpPost(server.url(), "data", AsyncHttpResult::completion(result));
        result->waitFor(20000);
        EXPECT_EQ(result->success, success);
        EXPECT_EQ(result->text, text);
    }
}

TEST(AsyncHttpResult, ALateAnswerChangesNothing) {
    // The answer takes 600 ms and the waits below last 50 ms, so the time limit is reached first.
    RecordingServer server({Answer().body("late").delayMs(600)});
    auto kept = std::make_shared<AsyncHttpResult>();
    Client::instance().httpPost(server.url(), "a", AsyncHttpResult::completion(kept));
    kept->waitFor(50);
    EXPECT_FALSE(kept->success);
    EXPECT_EQ(kept->text, AsyncHttpResult::kTimeoutText);
    // Waits until the late answer has really come in. Without this, the repeated checks could run
    // before there was anything to ignore.
    Client::instance().latestRequest().wait();
    EXPECT_FALSE(kept->success);
    EXPECT_EQ(kept->text, AsyncHttpResult::kTimeoutText);

    // A result the waiter has released is not touched by its completion.
    auto released = std::make_shared<AsyncHttpResult>();
    Client::instance().httpPost(server.url(), "b", AsyncHttpResult::completion(released));
    released->waitFor(50);
    // Drops the test's own reference while the request is still running. The completion then
    // arrives with no waiter left.
    released.reset();
    Client::instance().latestRequest().wait();
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(AsyncHttpResult, APostToNothingEndsAtTheLimit) {
    auto result = std::make_shared<AsyncHttpResult>();
    // An unusable URL calls no completion, so only the time limit can end this wait.
    Client::instance().httpPost("nothing", "data", AsyncHttpResult::completion(result));
    result->waitFor(30);
    EXPECT_FALSE(result->success);
    // The literal fixes the wording itself, which a comparison with the constant would not do.
    EXPECT_EQ(result->text, "Timeout expired");
}

TEST(AsyncHttpResultThreads, AnOutcomeRecordedBeforeTheWaitEndsItAtOnce) {
    auto result = std::make_shared<AsyncHttpResult>();
    std::thread completer([completion = AsyncHttpResult::completion(result)] { completion(true, "early"); });
    // The join puts the outcome firmly before the wait. If waitFor() only listened for a new
    // signal, it would miss this one and sit out its ten minutes.
    completer.join();
    result->waitFor(600000);
    EXPECT_TRUE(result->success);
    EXPECT_EQ(result->text, "early");
}

TEST(AsyncHttpResultThreads, OneOutcomeWinsAndLaterCallsChangeNothing) {
    // Which thread wins depends on scheduling, so the race is repeated to see different orders.
    for (int round = 0; round < 50; ++round) {
        auto result = std::make_shared<AsyncHttpResult>();
        const ov::uret::HttpCompletion completion = AsyncHttpResult::completion(result);
        std::thread first([&] { completion(true, "a"); });
        std::thread second([&] { completion(false, "b"); });
        result->waitFor(600000);
        // Copied before the joins, since the losing thread may not have made its call yet. The
        // comparison after the joins then shows that the loser changed nothing.
        const bool success = result->success;
        const std::string text = result->text;
        first.join();
        second.join();
        // Flag and text must come from the same call: true with "b", or false with "a", would be a
        // mixture of two outcomes.
        EXPECT_TRUE((success && text == "a") || (!success && text == "b")) << text;
        EXPECT_EQ(result->success, success);
        EXPECT_EQ(result->text, text);
        // This call runs alongside the reset() below, so it may come before or after the test
        // gives up its reference. It has a copy of the completion and only a weak pointer to the
        // result.
        std::thread late(
            [completion, weak = std::weak_ptr<AsyncHttpResult>(result)] { completion(true, "z"); });
        result.reset();
        late.join();
    }
}

} // namespace
