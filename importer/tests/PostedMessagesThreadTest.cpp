// Messages posted from several threads at once while the owner thread drains them: each thread's
// messages arrive on the owner thread in posting order, each with its own record intact. Part of
// the ThreadSanitizer run.
#include "ImporterTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace OV::V2IMPORT {
namespace {

using TESTING::TestPublisher;

struct SequenceData : ClonableMessageData<SequenceData> {
    SequenceData(int thread, int sequence)
        : thread(thread), sequence(sequence),
          text("message " + std::to_string(sequence) + " of thread " + std::to_string(thread)) {}
    int thread;
    int sequence;
    std::string text;
};

class OrderCheckingSubscriber : public DESC::Subscriber {
public:
    static constexpr int threads = 4;

    int receive(std::uint64_t cookie, int message, const MessageData* data) override {
        if (message == DESC::eMessageTriggered) return 0; // the owner's own publications
        ++received;
        const auto* record = dynamic_cast<const SequenceData*>(data);
        if (!record || record->thread < 0 || record->thread >= threads || message != 100 + record->thread ||
            cookie != static_cast<std::uint64_t>(record->thread % 2)) {
            ++damaged;
            return 0;
        }
        if (record->text != SequenceData(record->thread, record->sequence).text) ++damaged;
        if (record->sequence != next[record->thread]) ++outOfOrder;
        next[record->thread] = record->sequence + 1;
        return 0;
    }

    int next[threads] = {};
    int received = 0;
    int damaged = 0;
    int outOfOrder = 0;
};

TEST(PostedMessagesThreads, EachThreadsMessagesArriveInPostingOrder) {
    constexpr int perThread = 10000;
    TESTING::OwnerThreadScope owner;
    TestPublisher even, odd;
    even.init();
    odd.init();
    OrderCheckingSubscriber subscriber;
    even.subscribe(&subscriber, 0);
    odd.subscribe(&subscriber, 1);

    std::atomic<int> refused{0};
    std::atomic<int> running{OrderCheckingSubscriber::threads};
    std::vector<std::thread> posters;
    for (int t = 0; t < OrderCheckingSubscriber::threads; ++t) {
        posters.emplace_back([&, t] {
            TestPublisher& publisher = t % 2 ? odd : even;
            for (int i = 0; i < perThread; ++i) {
                const SequenceData record(t, i);
                // Mode 0 off the owner thread posts.
                if (publisher.publish(&publisher, 100 + t, &record, AB::eThreadCurrent) != 1) ++refused;
            }
            --running;
        });
    }
    // The owner keeps draining and publishing while the posters run.
    while (running.load() > 0) {
        DESC::processPostedMessages();
        even.publish(&even, DESC::eMessageTriggered, nullptr, AB::eThreadImmediate);
    }
    for (std::thread& poster : posters)
        poster.join();
    DESC::processPostedMessages();

    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(subscriber.damaged, 0);
    EXPECT_EQ(subscriber.outOfOrder, 0);
    for (int t = 0; t < OrderCheckingSubscriber::threads; ++t)
        EXPECT_EQ(subscriber.next[t], perThread) << "thread " << t;
    EXPECT_EQ(DESC::pendingMessageList.load() & 0xFFFFFFFFFFFFull, 0u);
}

class CountingSubscriber : public DESC::Subscriber {
public:
    int receive(std::uint64_t, int, const MessageData*) override { return ++count, 0; }
    int count = 0;
};

TEST(PostedMessagesThreads, SubscriptionsChangeWhileAPosterRuns) {
    constexpr int messages = 20000;
    TESTING::OwnerThreadScope owner;
    TestPublisher publisher;
    publisher.init();
    CountingSubscriber steady;
    publisher.subscribe(&steady, 0);
    std::atomic<bool> done{false};
    std::atomic<int> posted{0};
    std::thread poster([&] {
        for (int i = 0; i < messages; ++i)
            posted += publisher.publish(&publisher, 11, nullptr, AB::eThreadPosted);
        done = true;
    });
    for (int round = 0; !done.load(); ++round) {
        CountingSubscriber passing;
        publisher.subscribe(&passing, 1);
        DESC::processPostedMessages();
        if (round % 2) publisher.unsubscribe(&passing);
    }
    poster.join();
    DESC::processPostedMessages();
    EXPECT_EQ(posted.load(), messages);
    EXPECT_EQ(steady.count, messages);
}

TEST(PostedMessagesThreads, PublishersGoWhileOthersPost) {
    // A poster keeps posting to a lasting publisher while another thread makes short-lived publishers
    // that post and are destroyed there, off the owner thread, so their queued messages are unlinked
    // from under the running posts; the owner drains all the while.
    constexpr int messages = 20000;
    TESTING::OwnerThreadScope owner;
    TestPublisher lasting;
    lasting.init();
    OrderCheckingSubscriber subscriber;
    lasting.subscribe(&subscriber, 0);
    std::atomic<bool> done{false};
    std::thread poster([&] {
        for (int i = 0; i < messages; ++i) {
            const SequenceData record(0, i);
            lasting.post(&lasting, 100, &record);
        }
        done = true;
    });
    CountingSubscriber ofShortLived;
    std::thread churn([&] {
        while (!done.load()) {
            TestPublisher shortLived;
            shortLived.init(); // posts its message 2: this is not the owner thread
            shortLived.subscribe(&ofShortLived, 1);
            for (int i = 0; i < 3; ++i)
                shortLived.post(&shortLived, 11, nullptr);
        }
    });
    while (!done.load())
        DESC::processPostedMessages();
    poster.join();
    churn.join();
    DESC::processPostedMessages();
    EXPECT_EQ(subscriber.damaged, 0);
    EXPECT_EQ(subscriber.outOfOrder, 0);
    EXPECT_EQ(subscriber.next[0], messages);
    EXPECT_EQ(DESC::pendingMessageList.load() & 0xFFFFFFFFFFFFull, 0u);
}

} // namespace
} // namespace OV::V2IMPORT
