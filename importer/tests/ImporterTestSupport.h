// Helpers shared by the importer's tests: making the test thread the importer's owner thread, a
// concrete publisher and a subscriber that records what it receives.
#pragma once

#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/framework/Publisher_V2IMPORT.h"
#include "platform/threads/ThreadControl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OV::V2IMPORT::TESTING {

// Makes the constructing thread the owner thread for the scope, as the engine start-up would.
class OwnerThreadScope {
public:
    OwnerThreadScope()
        : previous_(
              DESC::ownerThreadId.exchange(static_cast<std::int32_t>(PLATFORM::currentThreadHandle()))) {}
    ~OwnerThreadScope() { DESC::ownerThreadId.store(previous_); }

private:
    std::int32_t previous_;
};

class TestPublisher : public DESC::Publisher {
public:
    void getDefaultName(std::string& text) const override { text = "Test Object"; }
};

struct Received {
    std::uint64_t cookie;
    int message;
};

class RecordingSubscriber : public DESC::Subscriber {
public:
    int receive(std::uint64_t cookie, int message, const MessageData* data) override {
        received.push_back({cookie, message});
        if (onReceive) onReceive(cookie, message, data);
        return answer;
    }

    std::vector<int> messages() const {
        std::vector<int> numbers;
        for (const Received& r : received)
            numbers.push_back(r.message);
        return numbers;
    }

    int answer = 0;
    std::function<void(std::uint64_t, int, const MessageData*)> onReceive;
    std::vector<Received> received;
};

} // namespace OV::V2IMPORT::TESTING
