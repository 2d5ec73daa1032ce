// The request chain. The body is read into a buffer of at most answerLimit + 1 bytes, so a server cannot make
// the client hold more than that; the library's own buffer is bounded by cancelling a transfer that goes
// beyond it.
#include "analytics/HttpRequest_URET.h"

#include <cpprest/containerstream.h>

#include <system_error>

namespace ov::uret {

namespace {

// A failure after which the rest of the answer is not wanted: the transfer is stopped, so the library does
// not go on buffering a body nobody reads.
class AbandonedTransfer : public web::http::http_exception {
public:
    using web::http::http_exception::http_exception;
};

void callCompletion(const HttpCompletion& completion, bool success, std::string text) {
    // A completion runs on a task-pool thread: nothing it throws may leave it.
    try {
        completion(success, std::move(text));
    } catch (...) {
    }
}

} // namespace

pplx::task<void> attachCompletion(pplx::task<web::http::http_response> response, HttpCompletion completion,
                                  size_t answerLimit, pplx::cancellation_token_source transfer) {
    return response
        .then([answerLimit](web::http::http_response answer) {
            const bool statusOk = answer.status_code() / 100 == 2;
            const char* const tooLarge = statusOk ? kAnswerTooLarge : kStatusNot2xx;
            if (answer.headers().content_length() > answerLimit) throw AbandonedTransfer(tooLarge);
            // The body of an error answer is read too (and dropped), so a healthy connection is not cut.
            auto buffer = std::make_shared<concurrency::streams::container_buffer<std::string>>();
            return answer.body()
                .read(*buffer, answerLimit + 1)
                .then([buffer, answerLimit, statusOk, tooLarge](size_t count) {
                    if (count > answerLimit) throw AbandonedTransfer(tooLarge);
                    if (!statusOk) throw web::http::http_exception(kStatusNot2xx);
                    // The buffer was sized for the whole read; only `count` bytes of it arrived.
                    std::string body = std::move(buffer->collection());
                    body.resize(count);
                    return body;
                });
        })
        .then([completion = std::move(completion), transfer](pplx::task<std::string> body) {
            std::string text;
            try {
                text = body.get();
            } catch (const AbandonedTransfer& e) {
                transfer.cancel();
                callCompletion(completion, false, e.what());
                return;
            } catch (const web::http::http_exception& e) {
                if (e.error_code() == std::errc::operation_canceled) return;
                callCompletion(completion, false, e.what());
                return;
            } catch (const pplx::task_canceled&) {
                return;
            } catch (const std::exception& e) {
                callCompletion(completion, false, e.what());
                return;
            } catch (...) {
                callCompletion(completion, false, "unknown error");
                return;
            }
            callCompletion(completion, true, std::move(text));
        });
}

} // namespace ov::uret
