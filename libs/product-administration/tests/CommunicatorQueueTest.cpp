// The communicator's message queue: messages copied on the producing thread, delivered only by dispatch on
// the dispatching thread in arrival order, a dispatch that finds the queue busy, listener registration
// and removal (completion, refused start, a client that goes away), and the translation of task-based
// operations' messages.
#include "OperationTestSupport.h"

#include "product-administration/client/MessageData_PA.h"
#include "product-administration/client/StaticCommunicator_PA.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using OV::PA::eError;
using OV::PA::OperationData;
using OV::PA::OperationRef;
using OV::PA::StaticCommunicator;

namespace {

// Records each message with the thread it came on and the payload's value at that moment.
class ThreadClient : public OV::PA::ClientBase {
public:
    void onNotification(uint32_t, OV::PA::NotificationData*) override {}
    void onOperationMessage(const OperationRef& reference, eError code, OperationData* data) override {
        received.push_back({reference, code, data ? data->getMessage() : "", std::this_thread::get_id()});
        if (onMessage) onMessage(reference);
    }
    struct Received {
        OperationRef reference;
        eError code;
        std::string text;
        std::thread::id thread;
    };
    std::vector<Received> received;
    std::function<void(const OperationRef&)> onMessage;
};

// A payload whose copy waits until it is let go: the producer then holds the queue.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
};

class GatedPayload : public OperationData::tDataBase {
public:
    explicit GatedPayload(Gate* gate) : gate(gate) {}
    std::unique_ptr<tDataBase> clone() const override {
        std::unique_lock<std::mutex> lock(gate->mutex);
        gate->entered = true;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->open; });
        return std::make_unique<GatedPayload>(gate);
    }
    Gate* gate;
};

OperationRef ref(uint32_t id, int32_t messageKind, int32_t kind = OV::PA::OperationLoadProductInfos) {
    return {id, kind, messageKind};
}

// A start that answers the given code and id without reaching any engine.
StaticCommunicator::Starter starter(eError code, uint32_t id) {
    return [=](uint32_t& operationId) {
        operationId = id;
        return code;
    };
}

TEST(CommunicatorQueue, MessagesReachTheirClientOnlyThroughDispatchInArrivalOrder) {
    StaticCommunicator communicator;
    ThreadClient first, second;
    ASSERT_EQ(communicator.startOperationForClient(&first, starter(OV::PA::ErrorNone, 10001)), 0);
    ASSERT_EQ(communicator.startOperationForClient(&second, starter(OV::PA::ErrorNone, 10002)), 0);

    // Produced on another thread; the producer's record may go as soon as the call returns.
    std::thread producer([&] {
        for (int i = 0; i < 3; ++i) {
            OperationData data(0, "progress " + std::to_string(i));
            communicator.onOperationMessage(ref(10001, OV::PA::MessageProgress), OV::PA::ErrorNone, &data);
            data.setMessage("overwritten");
        }
        OperationData other(0, "other");
        communicator.onOperationMessage(ref(10002, OV::PA::MessageProgress), OV::PA::ErrorNone, &other);
        OperationData done(0, "done");
        communicator.onOperationMessage(ref(10001, OV::PA::MessageCompleted), OV::PA::ErrorAborted, &done);
        OperationData stray(0, "stray");
        communicator.onOperationMessage(ref(10003, OV::PA::MessageCompleted), OV::PA::ErrorNone, &stray);
    });
    producer.join();
    EXPECT_TRUE(first.received.empty()) << "nothing is delivered on the producing thread";
    EXPECT_EQ(communicator.pendingMessageCount(), 6u);

    communicator.dispatchPendingMessages();
    ASSERT_EQ(first.received.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first.received[i].text, "progress " + std::to_string(i));
        EXPECT_EQ(first.received[i].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(first.received[3].reference, ref(10001, OV::PA::MessageCompleted));
    EXPECT_EQ(first.received[3].code, OV::PA::ErrorAborted);
    ASSERT_EQ(second.received.size(), 1u);
    EXPECT_EQ(second.received[0].text, "other");
    EXPECT_EQ(communicator.pendingMessageCount(), 0u) << "a message without listener is consumed";

    // The completion took the first listener away: a late message of its operation is dropped.
    OperationData late(0, "late");
    communicator.onOperationMessage(ref(10001, OV::PA::MessageProgress), OV::PA::ErrorNone, &late);
    communicator.dispatchPendingMessages();
    EXPECT_EQ(first.received.size(), 4u);
    EXPECT_EQ(communicator.listenerCount(), 1u);
}

TEST(CommunicatorQueue, ADispatchWhileAProducerHoldsTheQueueReturnsAtOnce) {
    StaticCommunicator communicator;
    ThreadClient client;
    ASSERT_EQ(communicator.startOperationForClient(&client, starter(OV::PA::ErrorNone, 10001)), 0);
    OperationData before(0, "before");
    communicator.onOperationMessage(ref(10001, OV::PA::MessageProgress), OV::PA::ErrorNone, &before);

    Gate gate;
    std::thread producer([&] {
        OperationData held(0, "held");
        held.setPayload(std::make_unique<GatedPayload>(&gate));
        communicator.onOperationMessage(ref(10001, OV::PA::MessageProgress), OV::PA::ErrorNone, &held);
    });
    {
        std::unique_lock<std::mutex> lock(gate.mutex);
        gate.changed.wait(lock, [&] { return gate.entered; });
    }
    communicator.dispatchPendingMessages();
    EXPECT_TRUE(client.received.empty()) << "the queue was busy: nothing delivered, nothing lost";
    {
        std::lock_guard<std::mutex> lock(gate.mutex);
        gate.open = true;
    }
    gate.changed.notify_all();
    producer.join();

    communicator.dispatchPendingMessages();
    ASSERT_EQ(client.received.size(), 2u);
    EXPECT_EQ(client.received[0].text, "before");
    EXPECT_EQ(client.received[1].text, "held");
}

TEST(CommunicatorQueue, ARefusedStartRecordsNoListenerAndLeavesOthersAlone) {
    StaticCommunicator communicator;
    ThreadClient running, refused;
    ASSERT_EQ(communicator.startOperationForClient(&running, starter(OV::PA::ErrorNone, 10001)), 0);
    EXPECT_EQ(communicator.startOperationForClient(&refused, starter(OV::PA::ErrorBusy, 10002)),
              OV::PA::ErrorBusy);
    EXPECT_EQ(communicator.listenerCount(), 1u);
    for (const uint32_t id : {10001u, 10002u}) {
        OperationData data;
        communicator.onOperationMessage(ref(id, OV::PA::MessageCompleted), OV::PA::ErrorNone, &data);
    }
    communicator.dispatchPendingMessages();
    EXPECT_EQ(running.received.size(), 1u);
    EXPECT_TRUE(refused.received.empty());
}

TEST(CommunicatorQueue, AClientThatGoesAwayIsNeverCalled) {
    StaticCommunicator communicator;
    ThreadClient stays;
    auto leaves = std::make_unique<ThreadClient>();
    ASSERT_EQ(communicator.startOperationForClient(leaves.get(), starter(OV::PA::ErrorNone, 10001)), 0);
    ASSERT_EQ(communicator.startOperationForClient(leaves.get(), starter(OV::PA::ErrorNone, 10002)), 0);
    ASSERT_EQ(communicator.startOperationForClient(&stays, starter(OV::PA::ErrorNone, 10003)), 0);
    for (const uint32_t id : {10001u, 10002u, 10003u}) {
        OperationData data;
        communicator.onOperationMessage(ref(id, OV::PA::MessageProgress), OV::PA::ErrorNone, &data);
    }
    leaves.reset();
    EXPECT_EQ(communicator.listenerCount(), 1u);
    communicator.dispatchPendingMessages(); // a call into the freed client would show under ASan
    EXPECT_EQ(stays.received.size(), 1u);

    // A client that goes away while its own message is delivered takes the rest of its messages with it.
    auto self = std::make_unique<ThreadClient>();
    ASSERT_EQ(communicator.startOperationForClient(self.get(), starter(OV::PA::ErrorNone, 10004)), 0);
    int calls = 0;
    self->onMessage = [&](const OperationRef&) {
        ++calls;
        self.reset();
    };
    for (int i = 0; i < 2; ++i) {
        OperationData data;
        communicator.onOperationMessage(ref(10004, OV::PA::MessageProgress), OV::PA::ErrorNone, &data);
    }
    communicator.dispatchPendingMessages();
    EXPECT_EQ(calls, 1);
}

TEST(CommunicatorQueue, AClientStartingFromItsCallbackGetsTheNewMessagesFromTheNextDispatch) {
    StaticCommunicator communicator;
    ThreadClient client;
    ASSERT_EQ(communicator.startOperationForClient(&client, starter(OV::PA::ErrorNone, 10001)), 0);
    client.onMessage = [&](const OperationRef& reference) {
        if (reference.messageKind != OV::PA::MessageCompleted || reference.operationId != 10001) return;
        // No lock of the communicator is held here: registering and queueing work from the callback.
        ASSERT_EQ(communicator.startOperationForClient(&client, starter(OV::PA::ErrorNone, 10002)), 0);
        OperationData data(0, "second");
        communicator.onOperationMessage(ref(10002, OV::PA::MessageCompleted, OV::PA::OperationProductScan),
                                        OV::PA::ErrorNone, &data);
    };
    OperationData done;
    communicator.onOperationMessage(ref(10001, OV::PA::MessageCompleted), OV::PA::ErrorNone, &done);
    communicator.dispatchPendingMessages();
    ASSERT_EQ(client.received.size(), 1u);
    communicator.dispatchPendingMessages();
    ASSERT_EQ(client.received.size(), 2u);
    EXPECT_EQ(client.received[1].text, "second");
    EXPECT_EQ(communicator.listenerCount(), 0u);
}

TEST(CommunicatorQueue, TaskOperationMessagesAreTranslatedAndQueued) {
    using OV::RD3::Operation2;
    StaticCommunicator communicator;
    ThreadClient client;
    ASSERT_EQ(communicator.startOperationForClient(&client, starter(OV::PA::ErrorNone, 77)), 0);
    const uint64_t reference = (uint64_t{7} << 32) | 77u; // a resource scan, id 77
    auto progress = std::make_shared<OV::PA::MessageData>(3, 9);
    communicator.onOperationManagerMessage(reference, Operation2::progress, 0, progress);
    communicator.onOperationManagerMessage(reference, Operation2::stateChanged, 3, nullptr); // dropped
    communicator.onOperationManagerMessage(reference, Operation2::error, 5, nullptr);
    communicator.dispatchPendingMessages();
    ASSERT_EQ(client.received.size(), 2u);
    EXPECT_EQ(client.received[0].reference, (OperationRef{77, OV::PA::OperationResourceScan, 1}));
    EXPECT_EQ(client.received[1].reference, (OperationRef{77, OV::PA::OperationResourceScan, 3}));
    EXPECT_EQ(client.received[1].code, OV::PA::ErrorBusy);
    EXPECT_EQ(communicator.listenerCount(), 0u);
}

} // namespace
