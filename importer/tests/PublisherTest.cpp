// Delivery, subscriptions, forwarding, posting and the lifetime of publishers and subscribers.
#include "ImporterTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace OV::V2IMPORT {
namespace {

using DESC::Publisher;
using TESTING::RecordingSubscriber;
using TESTING::TestPublisher;

// Deriving from ClonableMessageData lets a posted message keep a copy of the full type, which a
// dynamic_cast in the subscriber can then confirm.
struct TextData : ClonableMessageData<TextData> {
    explicit TextData(std::string text) : text(std::move(text)) {}
    std::string text;
};

// Gives each test an initialised publisher and four recording subscribers on the owner thread.
// Subscribers act through their answer and onReceive members, so a test can change subscriptions
// or destroy objects in the middle of a delivery and then compare what was received.
class ImporterPublisher : public ::testing::Test {
protected:
    ImporterPublisher() { publisher.init(); }

    // On the owner thread this mode delivers before it returns, so the result is the subscribers'
    // combined answer.
    int publishNow(int message, const MessageData* data = nullptr) {
        return publisher.publish(&publisher, message, data, AB::eThreadCurrent);
    }

    TESTING::OwnerThreadScope owner;
    TestPublisher publisher;
    // One array, so the subscribers' address order, which is the delivery order, is known.
    RecordingSubscriber subscribers[4];
};

TEST_F(ImporterPublisher, DeliveryStopsAtAnswerThreeAndReportsTwo) {
    struct Case {
        int answers[4];
        int result;
        std::size_t reached;
    };
    // The result is the highest answer, with 3 reported as 2. In {1, 3, 0, 0} the second
    // subscriber answers 3, so delivery ends after two and returns 2; in {0, 1, 2, 0} the 2 stops
    // nothing and all four are reached.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, 4}, {{0, 1, 2, 0}, 2, 4}, {{1, 3, 0, 0}, 2, 2},
        {{3, 1, 1, 1}, 2, 1}, {{0, 1, 0, 0}, 1, 4},
    };
    for (std::size_t i = 0; i < 4; ++i)
        publisher.subscribe(&subscribers[i], i);
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < 4; ++i) {
            subscribers[i].answer = c.answers[i];
            subscribers[i].received.clear();
        }
        EXPECT_EQ(publishNow(DESC::eMessageValueChanged), c.result);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(subscribers[i].received.size(), i < c.reached ? 1u : 0u) << "subscriber " << i;
    }
}

TEST_F(ImporterPublisher, SubscriberUnsubscribedDuringDeliveryGetsNothingMore) {
    for (std::size_t i = 0; i < 4; ++i)
        publisher.subscribe(&subscribers[i], i);
    // Subscriber 2 comes later in address order, so it is removed before the running delivery gets
    // to it.
    subscribers[0].onReceive = [&](std::uint64_t, int, const MessageData*) {
        publisher.unsubscribe(&subscribers[2]);
    };
    publishNow(DESC::eMessageValueChanged);
    EXPECT_EQ(subscribers[1].received.size(), 1u);
    EXPECT_TRUE(subscribers[2].received.empty());
    // The delivery has to step over the removed entry and go on to the one behind it.
    EXPECT_EQ(subscribers[3].received.size(), 1u);
    EXPECT_FALSE(publisher.isSubscribed(&subscribers[2]));

    subscribers[0].onReceive = nullptr;
    publishNow(DESC::eMessageValueChanged);
    EXPECT_TRUE(subscribers[2].received.empty());
    EXPECT_EQ(subscribers[3].received.size(), 2u);
}

TEST_F(ImporterPublisher, SubscriberAddedDuringDeliveryWaitsForTheNextOne) {
    publisher.subscribe(&subscribers[0], 0);
    subscribers[0].onReceive = [&](std::uint64_t, int, const MessageData*) {
        // Subscriber 3 sorts behind subscriber 0, so if it joined the map at once the running
        // delivery would still reach it.
        publisher.subscribe(&subscribers[3], 3);
    };
    publishNow(DESC::eMessageValueChanged);
    // A waiting subscription already counts as subscribed, although it receives nothing until the
    // next delivery.
    EXPECT_TRUE(publisher.isSubscribed(&subscribers[3]));
    EXPECT_TRUE(subscribers[3].received.empty());
    subscribers[0].onReceive = nullptr;
    publishNow(DESC::eMessageValueChanged);
    EXPECT_EQ(subscribers[3].received.size(), 1u);
}

TEST_F(ImporterPublisher, SubscribingTwiceKeepsTheFirstCookie) {
    publisher.subscribe(&subscribers[0], 7);
    publisher.subscribe(&subscribers[0], 9); // both still pending
    publishNow(DESC::eMessageValueChanged);
    publisher.subscribe(&subscribers[0], 11); // already in the map
    publishNow(DESC::eMessageValueChanged);
    // Two deliveries give two messages, so subscribing again neither adds a second entry nor
    // replaces the cookie.
    ASSERT_EQ(subscribers[0].received.size(), 2u);
    EXPECT_EQ(subscribers[0].received[0].cookie, 7u);
    EXPECT_EQ(subscribers[0].received[1].cookie, 7u);
}

TEST_F(ImporterPublisher, IsSubscribedFollowsTheLastPendingChange) {
    struct Case {
        const char* steps; // s subscribe, u unsubscribe, d deliver
        bool subscribed;
    };
    // In "sdu" the delivery has moved the subscription into the map and the unsubscribe is still
    // pending, yet the answer must already be false. In "sus" the last of three pending changes
    // wins.
    const Case cases[] = {{"s", true},    {"ss", true},   {"su", false}, {"sus", true}, {"sdu", false},
                          {"sdus", true}, {"ssu", false}, {"u", false},  {"sd", true}};
    for (const Case& c : cases) {
        TestPublisher local;
        local.init();
        RecordingSubscriber subscriber;
        for (const char* step = c.steps; *step; ++step) {
            if (*step == 's') local.subscribe(&subscriber, 1);
            if (*step == 'u') local.unsubscribe(&subscriber);
            if (*step == 'd')
                local.publish(&local, DESC::eMessageValueChanged, nullptr, AB::eThreadImmediate);
        }
        EXPECT_EQ(local.isSubscribed(&subscriber), c.subscribed) << c.steps;
        // The d steps may have left messages behind; only the next delivery counts.
        subscriber.received.clear();
        // Checks the answer of isSubscribed against what a real delivery does.
        local.publish(&local, DESC::eMessageValueChanged, nullptr, AB::eThreadImmediate);
        EXPECT_EQ(subscriber.received.size(), c.subscribed ? 1u : 0u) << c.steps;
    }
}

TEST_F(ImporterPublisher, PostIsRefusedOutsideTheInitialisedState) {
    struct Case {
        int steps; // 0 constructed only, 1 initialised, 2 deinitialised
        int posted;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 0}}) {
        TestPublisher local;
        if (c.steps >= 1) local.init();
        if (c.steps >= 2) local.deinit();
        // The state runs from 1 when constructed through 2 after init to 3 after deinit, and only
        // state 2 accepts posts.
        EXPECT_EQ(local.state(), c.steps == 0 ? 1 : c.steps == 1 ? 2 : 3);
        RecordingSubscriber subscriber;
        // Subscribed after init, so the initialisation message is not among the two counted below.
        if (c.steps == 1) local.subscribe(&subscriber, 1);
        EXPECT_EQ(local.post(&local, DESC::eMessageValueChanged, nullptr), c.posted);
        EXPECT_EQ(local.publish(&local, DESC::eMessageValueChanged, nullptr, AB::eThreadPosted), c.posted);
        if (c.posted == 0) {
            // Only the low 48 bits are compared; they are zero when nothing is queued, which shows
            // that the refused messages left no entry behind.
            EXPECT_EQ(DESC::pendingMessageList.load() & 0xFFFFFFFFFFFFull, 0u);
        }
        DESC::processPostedMessages();
        // The post and the posted publish each queue one message, hence two.
        EXPECT_EQ(subscriber.received.size(), c.posted ? 2u : 0u);
    }
}

TEST_F(ImporterPublisher, ForwardedSubscribersReceiveTheTargetsMessages) {
    TestPublisher target;
    target.init();
    publisher.subscribe(&subscribers[0], 5);
    // The existing subscription moves to the target together with its cookie 5.
    publisher.forwardTo(&target);
    EXPECT_EQ(publisher.forwardTarget(), &target);
    EXPECT_TRUE(publisher.isSubscribed(&subscribers[0]));
    EXPECT_TRUE(target.isSubscribed(&subscribers[0]));

    target.publish(&target, DESC::eMessageValueChanged, nullptr, AB::eThreadCurrent);
    publishNow(DESC::eMessageTriggered); // delivered through the target
    // One message was published on each side; a count of two shows that neither arrived twice.
    ASSERT_EQ(subscribers[0].received.size(), 2u);
    EXPECT_EQ(subscribers[0].received[0].cookie, 5u);
    EXPECT_EQ(subscribers[0].messages(),
              (std::vector<int>{DESC::eMessageValueChanged, DESC::eMessageTriggered}));

    // Later subscriptions and names go to the target too.
    publisher.subscribe(&subscribers[1], 6);
    EXPECT_TRUE(target.isSubscribed(&subscribers[1]));
    publisher.unsubscribe(&subscribers[0]);
    EXPECT_FALSE(target.isSubscribed(&subscribers[0]));
    publisher.setName("Lead");
    std::string name;
    target.getName(name);
    EXPECT_EQ(name, "Lead");

    // A forwarding cycle is refused.
    target.forwardTo(&publisher);
    EXPECT_EQ(target.forwardTarget(), nullptr);
}

TEST_F(ImporterPublisher, InitAndNameChangesAreAnnounced) {
    TestPublisher local;
    // Subscribing is possible before init, and is the only way to see the initialisation message.
    local.subscribe(&subscribers[0], 1);
    local.init();
    std::string text;
    local.getDisplayName(text);
    EXPECT_EQ(text, "Test Object");
    local.setName("Pad");
    local.setName("Pad");
    local.getDisplayName(text);
    EXPECT_EQ(text, "Pad");
    // Two setName calls give a single name message, because the second changes nothing.
    EXPECT_EQ(subscribers[0].messages(),
              (std::vector<int>{DESC::eMessageInitialized, DESC::eMessageNameChanged}));
}

TEST_F(ImporterPublisher, DeinitAnnouncesItselfAndDropsForwarding) {
    TestPublisher forwarder;
    forwarder.init();
    forwarder.forwardTo(&publisher);
    publisher.subscribe(&subscribers[0], 1);
    subscribers[0].onReceive = [&](std::uint64_t, int message, const MessageData* data) {
        if (message != DESC::eMessageDeinitializing) return;
        const auto* record = dynamic_cast<const Publisher::PublisherDeinitializationData*>(data);
        // ASSERT_NE returns without a value on failure, so it needs the lambda to return void.
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->publisher, &publisher);
        EXPECT_EQ(publisher.state(), 2); // the state moves to 3 after the message
    };
    publisher.deinit();
    EXPECT_EQ(subscribers[0].messages(), (std::vector<int>{DESC::eMessageDeinitializing}));
    EXPECT_EQ(publisher.state(), 3);
    // Deinitialising the target also clears the pointer held by the forwarder, which would
    // otherwise outlive its use.
    EXPECT_EQ(forwarder.forwardTarget(), nullptr);
    publisher.subscribe(&subscribers[1], 1);
    // A deinitialised publisher takes no new subscriptions.
    EXPECT_FALSE(publisher.isSubscribed(&subscribers[1]));
}

TEST_F(ImporterPublisher, PostedMessageKeepsItsOwnCopyOfTheRecord) {
    publisher.subscribe(&subscribers[0], 1);
    std::string seen;
    subscribers[0].onReceive = [&](std::uint64_t, int, const MessageData* data) {
        const auto* text = dynamic_cast<const TextData*>(data);
        // "sliced" marks a record that arrived without its full type.
        seen = text ? text->text : "sliced";
    };
    {
        // The record is changed and then destroyed before the queue is drained, so only a copy
        // taken while posting can still read "first take".
        TextData record("first take");
        EXPECT_EQ(publisher.publish(&publisher, DESC::eMessageValueChanged, &record, AB::eThreadPosted), 1);
        record.text = "changed after posting";
    }
    // The posted mode queues even on the owner thread; nothing arrives before
    // processPostedMessages.
    EXPECT_TRUE(subscribers[0].received.empty());
    DESC::processPostedMessages();
    EXPECT_EQ(seen, "first take");
}

TEST_F(ImporterPublisher, PostsFromInsideADeliveryKeepPostingOrder) {
    publisher.subscribe(&subscribers[0], 1);
    subscribers[0].onReceive = [&](std::uint64_t, int message, const MessageData*) {
        // The callback also runs for 200, which it publishes itself; without this guard it would
        // recurse without end.
        if (message != 100) return;
        publisher.publish(&publisher, 103, nullptr, AB::eThreadPosted);
        // Drains the pending list again while 101 and 102 still wait in the running delivery.
        publisher.publish(&publisher, 200, nullptr, AB::eThreadImmediate);
    };
    for (int message : {100, 101, 102})
        publisher.publish(&publisher, message, nullptr, AB::eThreadPosted);
    DESC::processPostedMessages();
    // 200 is delivered inside the handling of 100. The nested drain must not let 103 overtake 101
    // and 102, which were posted earlier.
    EXPECT_EQ(subscribers[0].messages(), (std::vector<int>{100, 200, 101, 102, 103}));
}

TEST_F(ImporterPublisher, EitherSideMayGoFirst) {
    {
        auto local = std::make_unique<TestPublisher>();
        local->init();
        RecordingSubscriber subscriber;
        local->subscribe(&subscriber, 1);
        // The subscriber is declared after the publisher's pointer but outlives the object, so the
        // publisher has to detach itself from it.
        local.reset(); // the subscriber is destroyed afterwards and must not reach it
    }
    {
        TestPublisher local;
        local.init();
        auto early = std::make_unique<RecordingSubscriber>();
        auto pending = std::make_unique<RecordingSubscriber>();
        local.subscribe(early.get(), 1);
        // This delivery moves the first subscription into the map, while the one made next stays
        // pending; the two destructions thus cover both places.
        local.publish(&local, DESC::eMessageValueChanged, nullptr, AB::eThreadImmediate);
        local.subscribe(pending.get(), 2); // still pending when it goes
        early.reset();
        pending.reset();
        EXPECT_EQ(local.publish(&local, DESC::eMessageValueChanged, nullptr, AB::eThreadImmediate), 0);
    }
}

TEST_F(ImporterPublisher, SubscriberDestroyedDuringDeliveryIsSkipped) {
    // Its heap address may sort before or after the array, so the test asserts nothing about
    // whether it received the message.
    auto* doomed = new RecordingSubscriber;
    RecordingSubscriber* order[3] = {&subscribers[0], &subscribers[1], &subscribers[2]};
    for (RecordingSubscriber* s : order)
        publisher.subscribe(s, 0);
    publisher.subscribe(doomed, 9);
    subscribers[0].onReceive = [&](std::uint64_t, int, const MessageData*) {
        delete doomed;
        // Cleared so that the check after the delivery proves the callback ran.
        doomed = nullptr;
    };
    publishNow(DESC::eMessageValueChanged);
    EXPECT_EQ(doomed, nullptr);
    for (RecordingSubscriber* s : order)
        EXPECT_EQ(s->received.size(), 1u);
}

TEST_F(ImporterPublisher, DestroyedPublisherDropsItsQueuedMessages) {
    // p and q post in the given order; p is destroyed on a thread that cannot deliver, so its
    // messages are dropped and q's still arrive in order.
    for (const char* order : {"pqpq", "qpqp", "pp", "qpp", "ppq"}) {
        auto p = std::make_unique<TestPublisher>();
        TestPublisher q;
        p->init();
        q.init();
        RecordingSubscriber ofP, ofQ;
        p->subscribe(&ofP, 1);
        q.subscribe(&ofQ, 2);
        int sequence = 0;
        // Message numbers follow the position in the string: "pqpq" gives q the numbers 101 and
        // 103.
        for (const char* step = order; *step; ++step)
            (*step == 'p' ? static_cast<Publisher&>(*p) : q).post(nullptr, 100 + sequence++, nullptr);
        // The join completes p's destruction before the owner thread drains the queue.
        std::thread([&] { p.reset(); }).join();
        DESC::processPostedMessages();
        EXPECT_TRUE(ofP.received.empty()) << order;
        std::vector<int> expected;
        for (int i = 0; order[i]; ++i)
            if (order[i] == 'q') expected.push_back(100 + i);
        EXPECT_EQ(ofQ.messages(), expected) << order;
    }
}

TEST_F(ImporterPublisher, PublisherDestroyedDuringADeliveryLosesItsQueuedMessages) {
    auto p = std::make_unique<TestPublisher>();
    p->init();
    RecordingSubscriber ofP;
    p->subscribe(&ofP, 1);
    publisher.subscribe(&subscribers[0], 0);
    subscribers[0].onReceive = [&](std::uint64_t, int message, const MessageData*) {
        // Message 101 already waits behind 100 when p goes, so the running drain must drop it and
        // still reach 102.
        if (message == 100) p.reset();
    };
    // Gives the dropped message a record copy of its own to release.
    TextData record("kept until dropped");
    publisher.post(nullptr, 100, nullptr);
    p->post(nullptr, 101, &record);
    publisher.post(nullptr, 102, nullptr);
    DESC::processPostedMessages();
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(ofP.received.empty());
    EXPECT_EQ(subscribers[0].messages(), (std::vector<int>{100, 102}));
}

TEST_F(ImporterPublisher, DestructorDeliversWhatWaits) {
    // Declared outside the block so that it outlives the publisher, whose destructor delivers to
    // it.
    RecordingSubscriber subscriber;
    {
        TestPublisher local;
        local.init();
        local.subscribe(&subscriber, 1);
        local.post(nullptr, 100, nullptr);
    }
    // On the owner thread and outside a delivery, the destructor drains first; compare the tests
    // above, where queued messages are dropped.
    EXPECT_EQ(subscriber.messages(), (std::vector<int>{100}));
}

} // namespace
} // namespace OV::V2IMPORT
