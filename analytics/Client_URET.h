// The analytics client: the one process-wide object behind the analytics. It holds the state of its HTTP
// requests, the tracker with its event queue and properties, the upload worker and the client's start time.
// Sessions start and end on the main thread; events may be tracked on any thread except the audio thread.
#pragma once

#include "analytics/HttpRequest_URET.h"
#include "analytics/Tracker_URET.h"
#include "analytics/Worker_URET.h"
#include "gp/Version_GP.h"

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace ov::uret {

class Client {
public:
    // The client, created on first use.
    static Client& instance();

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client();

    // Properties of every later event (on the client of instance()). A name is either fixed or computed.
    static void setSuperProperty(std::string name, PropertyValue value);
    static void registerPropertyProvider(std::string name, PropertyProvider provider);
    // Queues the event unless the user denied the transfer; context goes to the providers.
    static void track(Event event, void* context = nullptr);
    // As track, with a completion told the outcome of the event's upload; false, nothing queued and
    // completion destroyed uncalled, when the transfer is denied.
    bool enqueue(Event event, void* context, EventCompletion completion);

    // Before initialize: the data file of unsent events and the most it keeps ("Session ID" groups them);
    // whether start queues the "Application start" event itself.
    static void setDataFile(std::filesystem::path path, uint64_t maxSavedEvents);
    static void setOptionalFlag(bool sendStartEvent);

    // Starts the session of appName: the session marker, the saved events, the default properties (with
    // collectDefaults), the start event, the test project token (mode 1 or 2) and, when the transfer is
    // allowed, the configuration download after which the worker starts.
    static void initialize(std::string appName, OV::GP::Version version, int32_t mode, bool collectDefaults);
    // Ends the session: "Application end", a short send window, the worker stopped, the unsent persistent
    // events saved, the client destroyed and the marker cleared. True when events were queued at its start.
    static bool shutdown();

    // Whether the user allows the transfer (a user who never decided does not: nothing is tracked or sent
    // until they choose); changing it to off sends
    // "Opt out" within a short window and stops the worker, to on downloads the configuration and starts it.
    static bool isTransferAllowed();
    static void setTransferAllowed(bool allowed);

    // Start a GET of url, or a POST of body to url as "text/plain; charset=utf-8", and return at once;
    // completion reports the outcome later. A url that is no http or https URI with a host sends nothing
    // and destroys completion uncalled.
    void httpGet(std::string url, HttpCompletion completion);
    void httpPost(std::string url, std::string body, HttpCompletion completion);
    // The HTTP client's settings of every request: an https server's certificate chain and name are checked
    // against the system's trusted certificates.
    static web::http::client::http_client_config requestConfiguration();

    // The final task of the most recently started request (an empty task before the first).
    pplx::task<void> latestRequest() const;
    // Returns once the deadline (steady-clock nanoseconds) has passed and every request started so far has
    // completed, or the upload wait after the deadline has passed too; later requests get a fresh token.
    void settleRequests(int64_t deadline);

    // A reference that completions hold, so none of them reaches a client that is gone.
    std::weak_ptr<Client> weakSelf() const { return self; }

private:
    Client() = default;

    static std::shared_ptr<Client> instancePointer();
    void start(const OV::GP::Version& version, int32_t mode, bool collectDefaults);
    void startWorkerAfterDownload();
    void startRequest(const std::string& url, web::http::http_request request, HttpCompletion completion,
                      size_t answerLimit);

    // Requests still running; shared with their last continuations, which may outlive the client.
    struct PendingRequests {
        std::mutex mutex;
        std::condition_variable done;
        size_t count = 0;
    };

    std::weak_ptr<Client> self;
    // Guards the two request fields against a request started on another thread.
    mutable std::mutex requestMutex;
    pplx::cancellation_token_source requestCancellation;
    pplx::task<void> lastRequest;
    std::shared_ptr<PendingRequests> pending = std::make_shared<PendingRequests>();

public:
    // Declared after the request state, so the worker, which may still post while it drains, goes first.
    Tracker tracker;
    Worker worker{*this, tracker};
    bool sendStartEvent = true;
    // Steady-clock nanoseconds at the client's start; read by the uptime provider.
    int64_t startTime = 0;
};

} // namespace ov::uret
