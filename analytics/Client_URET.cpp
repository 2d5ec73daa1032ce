// The client singleton, its session start and end, the transfer setting's operations and the two request
// operations over cpprestsdk's HTTP client.
#include "analytics/Client_URET.h"

#include "analytics/ClientSettings_URET.h"
#include "analytics/ClientTiming_URET.h"
#include "analytics/Names_URET.h"
#include "analytics/SessionMarker_URET.h"
#include "analytics/SuperProperties_URET.h"
#include "analytics/TrackingConfiguration_URET.h"
#include "analytics/TransferSetting_URET.h"

#include <thread>

namespace ov::uret {

namespace {

std::mutex& holderMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Client>& holder() {
    static std::shared_ptr<Client> client;
    return client;
}

} // namespace

std::shared_ptr<Client> Client::instancePointer() {
    std::lock_guard<std::mutex> lock(holderMutex());
    if (!holder()) {
        holder().reset(new Client());
        holder()->self = holder();
    }
    return holder();
}

Client& Client::instance() {
    return *instancePointer();
}

Client::~Client() = default;

void Client::setSuperProperty(std::string name, PropertyValue value) {
    instance().tracker.setProperty(std::move(name), std::move(value));
}

void Client::registerPropertyProvider(std::string name, PropertyProvider provider) {
    instance().tracker.addPropertyProvider(std::move(name), std::move(provider));
}

void Client::track(Event event, void* context) {
    instance().enqueue(std::move(event), context, {});
}

bool Client::enqueue(Event event, void* context, EventCompletion completion) {
    if (readTransferSetting() != TransferState::Allowed) return false;
    tracker.enqueue(std::move(event), context, std::move(completion));
    worker.wake();
    return true;
}

void Client::setDataFile(std::filesystem::path path, uint64_t maxSavedEvents) {
    instance().tracker.dataFile = DataFileSettings{std::move(path), maxSavedEvents, kPropSessionId};
}

void Client::setOptionalFlag(bool send) {
    instance().sendStartEvent = send;
}

void Client::initialize(std::string appName, OV::GP::Version version, int32_t mode, bool collectDefaults) {
    ClientSettings& settings = clientSettings();
    settings.productKey = appName;
    settings.transferState.store(TransferState::Uncached);
    // The old marker goes first: it clears "uret-init", which the new one for the same key then reads.
    removeSessionMarker();
    installSessionMarker(std::make_unique<SessionMarker>(std::move(appName)));
    instance().start(version, mode, collectDefaults);
}

void Client::start(const OV::GP::Version& version, int32_t mode, bool collectDefaults) {
    startTime = steadyNow();
    tracker.loadSavedEvents();
    if (collectDefaults) {
        collectSuperProperties(tracker, version, mode);
        tracker.addPropertyProvider(kPropTimeSinceAppStart, uptimeProvider);
    }
    if (sendStartEvent) enqueue(makeApplicationStartEvent(), nullptr, {});
    if (mode == 1 || mode == 2) projectTokenOverride = testProjectToken;
    if (readTransferSetting() == TransferState::Allowed) startWorkerAfterDownload();
}

void Client::startWorkerAfterDownload() {
    downloadConfiguration([weak = weakSelf()](bool success) {
        const std::shared_ptr<Client> client = weak.lock();
        // A download that completes after the user turned the transfer off starts nothing.
        if (client && readTransferSetting() == TransferState::Allowed) client->worker.start(success);
    });
}

bool Client::shutdown() {
    std::shared_ptr<Client> client = instancePointer();
    const bool hadEvents = !client->tracker.queueEmpty();
    client->enqueue(Event(kEventApplicationEnd, true), nullptr, {});
    const int64_t deadline = steadyNow() + clientTiming().sendWindow.count();
    client->worker.requestStop();
    client->settleRequests(deadline);
    client->worker.stop(deadline);
    // The client is going: a download that completes from now on must not start its worker again.
    client->worker.requestStop();
    client->tracker.saveQueuedEvents();
    {
        std::lock_guard<std::mutex> lock(holderMutex());
        if (holder() == client) holder().reset();
    }
    client.reset();
    removeSessionMarker();
    ClientSettings& settings = clientSettings();
    settings.productKey = kSharedKey;
    settings.transferState.store(TransferState::Uncached);
    return hadEvents;
}

bool Client::isTransferAllowed() {
    return readTransferSetting() == TransferState::Allowed;
}

void Client::setTransferAllowed(bool allowed) {
    const bool wasAllowed = readTransferSetting() == TransferState::Allowed;
    Client& client = instance();
    if (!allowed && wasAllowed) {
        client.enqueue(Event(kEventOptOut, true), nullptr, {});
        const int64_t deadline = steadyNow() + clientTiming().sendWindow.count();
        client.worker.requestStop();
        client.settleRequests(deadline);
        client.worker.stop(deadline);
    }
    const TransferState wanted = allowed ? TransferState::Allowed : TransferState::Denied;
    if (clientSettings().transferState.load() != wanted) storeTransferSetting(allowed);
    if (wasAllowed) return;
    if (allowed) client.startWorkerAfterDownload();
}

void Client::httpGet(std::string url, HttpCompletion completion) {
    startRequest(url, web::http::http_request(web::http::methods::GET), std::move(completion),
                 kConfigurationAnswerLimit);
}

void Client::httpPost(std::string url, std::string body, HttpCompletion completion) {
    web::http::http_request request(web::http::methods::POST);
    request.set_body(body, "text/plain; charset=utf-8");
    startRequest(url, std::move(request), std::move(completion), kUploadAnswerLimit);
}

web::http::client::http_client_config Client::requestConfiguration() {
    web::http::client::http_client_config configuration;
    configuration.set_validate_certificates(true);
    return configuration;
}

void Client::startRequest(const std::string& url, web::http::http_request request, HttpCompletion completion,
                          size_t answerLimit) {
    std::unique_ptr<web::http::client::http_client> client;
    try {
        // Both throw for a text that is no URI, a scheme other than http or https, or a URI without a host.
        const web::uri target(url);
        client = std::make_unique<web::http::client::http_client>(target, requestConfiguration());
    } catch (const std::exception&) {
        return;
    }
    std::lock_guard<std::mutex> lock(requestMutex);
    pplx::cancellation_token token = requestCancellation.get_token();
    // The request's own source, linked to the client's, lets the chain stop a transfer it no longer reads.
    pplx::cancellation_token_source transfer = pplx::cancellation_token_source::create_linked_source(token);
    pplx::task<web::http::http_response> response = client->request(request, transfer.get_token());
    {
        std::lock_guard<std::mutex> count(pending->mutex);
        ++pending->count;
    }
    // The chain never fails, so this last step always runs, after the completion.
    lastRequest = attachCompletion(std::move(response), std::move(completion), answerLimit, transfer)
                      .then([requests = pending] {
                          {
                              std::lock_guard<std::mutex> count(requests->mutex);
                              --requests->count;
                          }
                          requests->done.notify_all();
                      });
}

pplx::task<void> Client::latestRequest() const {
    std::lock_guard<std::mutex> lock(requestMutex);
    return lastRequest;
}

void Client::settleRequests(int64_t deadline) {
    const ClientTiming& timing = clientTiming();
    while (steadyNow() < deadline)
        std::this_thread::sleep_for(
            std::min(timing.settleStep, std::chrono::nanoseconds(deadline - steadyNow())));
    {
        std::unique_lock<std::mutex> count(pending->mutex);
        pending->done.wait_for(count, timing.uploadWait, [this] { return pending->count == 0; });
    }
    std::lock_guard<std::mutex> lock(requestMutex);
    requestCancellation = pplx::cancellation_token_source();
}

} // namespace ov::uret
