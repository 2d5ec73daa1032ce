// Test helper: a completion that hands its one call to the test thread.
#pragma once

#include "analytics/HttpRequest_URET.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>

namespace AnalyticsTest {

struct Outcome {
    bool success = false;
    std::string text;
};

class CompletionProbe {
public:
    ov::uret::HttpCompletion completion() {
        return [promise = promise_](bool success, std::string text) {
            promise->set_value(Outcome{success, std::move(text)});
        };
    }
    // The outcome; fails the test when none arrives within a generous bound (a hang, not a speed check).
    Outcome wait() {
        auto future = promise_->get_future();
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "no completion";
            return {false, "no completion"};
        }
        return future.get();
    }

private:
    std::shared_ptr<std::promise<Outcome>> promise_ = std::make_shared<std::promise<Outcome>>();
};

} // namespace AnalyticsTest
