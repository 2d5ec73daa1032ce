// The outcome of one HTTP request that a thread waits for. The waiter owns the result; the request's
// completion holds only a weak reference, so a completion that arrives after the waiter has given up and
// released the result touches nothing.
#pragma once

#include "analytics/HttpRequest_URET.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace ov::uret {

class AsyncHttpResult {
public:
    inline static const std::string kTimeoutText = "Timeout expired";

    // Records the outcome in the result when it still exists and its wait has not ended; wakes the waiter.
    static void complete(const std::weak_ptr<AsyncHttpResult>& result, bool success, std::string text);
    // A completion for Client::httpGet / httpPost bound weakly to result.
    static HttpCompletion completion(const std::shared_ptr<AsyncHttpResult>& result);

    // Waits until the outcome is recorded (also when that happened before the call) or limitMs milliseconds
    // have passed; then success false and "Timeout expired". Once the wait has ended, a later completion
    // changes nothing, so the waiter may read the fields without the lock.
    void waitFor(uint32_t limitMs);

    bool success = false;
    std::string text;

private:
    std::mutex mutex;
    std::condition_variable condition;
    bool recorded = false;
    bool waitEnded = false;
};

} // namespace ov::uret
