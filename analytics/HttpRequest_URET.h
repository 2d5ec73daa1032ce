// The request chain of the analytics' HTTP requests: the status check, the bounded read of the body and the
// one call of the caller's completion. Continuations run on threads of cpprestsdk's task pool.
#pragma once

#include <cpprest/http_client.h>
#include <pplx/pplxtasks.h>

#include <cstddef>
#include <functional>
#include <string>

namespace ov::uret {

// (success, text): the response body on success, the error text on failure. Called at most once per request,
// on a task-pool thread, never on the thread that started the request; it must not block.
using HttpCompletion = std::function<void(bool success, std::string text)>;

// The largest answers read: a configuration file, and the tracking service's answer to an upload.
inline constexpr size_t kConfigurationAnswerLimit = 64 * 1024;
inline constexpr size_t kUploadAnswerLimit = 1024 * 1024;

inline constexpr const char kStatusNot2xx[] = "HTTP status code not in 2xx range";
inline constexpr const char kAnswerTooLarge[] = "HTTP response body larger than its limit";

// Appends the status check and the completion step to the task of a request. A status outside 200..299, a
// body above answerLimit bytes, a library error or any other failure calls completion (false, text); a body
// above the limit also cancels `transfer` (the request's own token source), so the rest of it is not
// downloaded. A request cancelled from outside calls nothing. The returned task never fails.
pplx::task<void> attachCompletion(pplx::task<web::http::http_response> response, HttpCompletion completion,
                                  size_t answerLimit, pplx::cancellation_token_source transfer);

} // namespace ov::uret
