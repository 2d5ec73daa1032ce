// Publishers and subscribers of the importer's engine graph. Every engine object announces its
// changes through a Publisher; subscribers register under a cookie of their choice and receive
// small message numbers with an optional data record.
//
// Threads: delivery happens only on the importer's owner thread (or on a caller's thread when it
// asks for immediate delivery), always under the importer mutex; subscription changes also take
// that mutex. Any thread may post: a posted message waits in a lock-free list until the owner
// thread drains it, in posting order. Construction and destruction of publishers belong to the
// owner thread.
#pragma once

#include "abFramework/Thread_AB.h"
#include "importer/framework/InitDeInitObject_V2IMPORT.h"
#include "importer/framework/MessageData_V2IMPORT.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace OV::V2IMPORT::DESC {

class Publisher;
// A posted message waiting in the pending list or the free-node pool.
struct MessageNode;

// Delivers a chain taken from the pending list (newest first) in posting order, then returns its
// nodes to the pool. On the owner thread a message posted meanwhile is delivered after the chain.
void deliverPostedMessages(MessageNode* chain);

// Message numbers of the graph; the object-model classes raise 5 to 10.
enum eMessage : int {
    eMessageInitialized = 2,
    eMessageDeinitializing = 3,
    eMessageBeforeInsert = 5,
    eMessageAfterInsert = 6,
    eMessageBeforeReorder = 7,
    eMessageAfterReorder = 8,
    eMessageBeforeRemove = 9,
    eMessageAfterRemove = 10,
    eMessageValueChanged = 11,
    eMessageTriggered = 12,
    eMessageNameChanged = 13,
    eMessageRowInserted = 14,
    eMessageRowRemoved = 15,
    eMessageRowChanged = 16,
    eMessageEntryChanged = 19,
    eMessageRangeChanged = 21,
    eMessageStepsChanged = 22,
};

class Subscriber {
public:
    Subscriber() = default;
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;
    // Leaves every publisher it is registered with.
    virtual ~Subscriber();

    // 0 to 3; 3 stops the delivery to the subscribers after this one.
    virtual int receive(std::uint64_t cookie, int message, const MessageData* data);

private:
    friend class Publisher;
    // The publishers that deliver to this subscriber once their pending subscriptions are applied.
    std::set<Publisher*> publishers_;
};

class Publisher : public TOOLS::InitDeInitObject<Publisher> {
public:
    struct PublisherDeinitializationData : ClonableMessageData<PublisherDeinitializationData> {
        explicit PublisherDeinitializationData(Publisher* publisher) : publisher(publisher) {}
        Publisher* publisher;
    };

    Publisher();
    // Delivers what waits for this publisher (on the owner thread), then drops every queued message
    // that still names it, leaves its subscribers and its forwarding links.
    ~Publisher() override;

    void deinit() override;
    void init() override;
    virtual void subscriberAdded(Subscriber* subscriber);
    virtual void subscriberRemoved(Subscriber* subscriber);
    virtual void setName(const std::string& text);
    virtual void getName(std::string& text) const;
    virtual void getDisplayName(std::string& text) const;
    virtual void getDefaultName(std::string& text) const = 0;

    // Mode 0 delivers on the owner thread and posts elsewhere, 1 delivers at once, any other value
    // posts. Answers the largest subscriber answer, 2 when a subscriber stopped the delivery.
    int publish(const void* source, int message, const MessageData* data, AB::eThread mode);
    // 1 queued (with a copy of data), 0 refused: not initialised, delivery blocked, or no node.
    int post(const void* source, int message, const MessageData* data);

    void subscribe(Subscriber* subscriber, std::uint64_t cookie);
    void unsubscribe(Subscriber* subscriber);
    bool isSubscribed(Subscriber* subscriber) const;
    void applyPendingSubscriptions();
    // Sends every later publication and subscription through target; the current subscribers move
    // there with their cookies. A target that forwards back to this publisher is refused.
    void forwardTo(Publisher* target);
    Publisher* forwardTarget() const;

private:
    struct PendingSubscription {
        Subscriber* subscriber;
        std::uint64_t cookie;
        bool add;
    };

    friend class Subscriber;
    friend void deliverPostedMessages(MessageNode* chain);

    Publisher* root();
    int deliver(int message, const MessageData* data);
    int pendingBalance(const Subscriber* subscriber) const;
    void dropQueuedMessages();

    std::map<Subscriber*, std::uint64_t> subscribers_;
    std::vector<PendingSubscription> pendingSubscriptions_;
    Publisher* forwardTarget_ = nullptr;
    std::string name_;
    std::set<Publisher*> forwarders_;
    // Read by posting threads.
    std::atomic<bool> deliveryBlocked_{false};
};

// Drains the posted messages and delivers them in posting order. Does nothing off the owner thread:
// there every message would only be posted again.
void processPostedMessages();

} // namespace OV::V2IMPORT::DESC
