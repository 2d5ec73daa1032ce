// The waited-for HTTP result: the waiting thread and a task-pool thread meet only under the result's mutex.
#include "analytics/AsyncHttpResult_URET.h"

#include <chrono>

namespace ov::uret {

void AsyncHttpResult::complete(const std::weak_ptr<AsyncHttpResult>& weak, bool success, std::string text) {
    const std::shared_ptr<AsyncHttpResult> result = weak.lock();
    if (!result) return;
    {
        std::lock_guard<std::mutex> lock(result->mutex);
        if (result->waitEnded || result->recorded) return;
        result->success = success;
        result->text = std::move(text);
        result->recorded = true;
    }
    result->condition.notify_all();
}

HttpCompletion AsyncHttpResult::completion(const std::shared_ptr<AsyncHttpResult>& result) {
    return [weak = std::weak_ptr<AsyncHttpResult>(result)](bool success, std::string text) {
        complete(weak, success, std::move(text));
    };
}

void AsyncHttpResult::waitFor(uint32_t limitMs) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!condition.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return recorded; })) {
        success = false;
        text = kTimeoutText;
    }
    waitEnded = true;
}

} // namespace ov::uret
