// The analytics client: the one process-wide object behind the analytics. It holds the state of its HTTP
// requests (the cancellation source every request carries and the task of the latest request) and the
// client's start time. Its operations may be called from any thread except the audio thread.
#pragma once

#include "analytics/HttpRequest_URET.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace ov::uret {

class Client {
public:
    // The client, created on first use.
    static Client& instance();

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Start a GET of url, or a POST of body to url as "text/plain; charset=utf-8", and return at once;
    // completion reports the outcome later. A url that is no http or https URI with a host sends nothing
    // and destroys completion uncalled.
    void httpGet(std::string url, HttpCompletion completion);
    void httpPost(std::string url, std::string body, HttpCompletion completion);

    // The final task of the most recently started request (an empty task before the first).
    pplx::task<void> latestRequest() const;

    // Steady-clock nanoseconds at the client's start; read by the uptime provider.
    int64_t startTime = 0;

private:
    Client() = default;

    void startRequest(const std::string& url, web::http::http_request request, HttpCompletion completion,
                      size_t answerLimit);

    // Guards the two request fields against a request started on another thread.
    mutable std::mutex requestMutex;
    pplx::cancellation_token_source requestCancellation;
    pplx::task<void> lastRequest;
};

} // namespace ov::uret
