// The client singleton and its two request operations over cpprestsdk's HTTP client.
#include "analytics/Client_URET.h"

#include <memory>

namespace ov::uret {

Client& Client::instance() {
    static std::mutex holderMutex;
    static std::unique_ptr<Client> holder;
    std::lock_guard<std::mutex> lock(holderMutex);
    if (!holder) holder.reset(new Client());
    return *holder;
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

void Client::startRequest(const std::string& url, web::http::http_request request, HttpCompletion completion,
                          size_t answerLimit) {
    std::unique_ptr<web::http::client::http_client> client;
    try {
        // Both throw for a text that is no URI, a scheme other than http or https, or a URI without a host.
        const web::uri target(url);
        client = std::make_unique<web::http::client::http_client>(target);
    } catch (const std::exception&) {
        return;
    }
    std::lock_guard<std::mutex> lock(requestMutex);
    pplx::cancellation_token token = requestCancellation.get_token();
    // The request's own source, linked to the client's, lets the chain stop a transfer it no longer reads.
    pplx::cancellation_token_source transfer = pplx::cancellation_token_source::create_linked_source(token);
    pplx::task<web::http::http_response> response = client->request(request, transfer.get_token());
    lastRequest = attachCompletion(std::move(response), std::move(completion), answerLimit, transfer);
}

pplx::task<void> Client::latestRequest() const {
    std::lock_guard<std::mutex> lock(requestMutex);
    return lastRequest;
}

} // namespace ov::uret
