// Delivery, subscriptions and forwarding of publishers, and the lock-free posting of messages from
// other threads. Posting pops a node from the free pool and pushes it on the pending list, one
// 64-bit compare-and-swap each; the owner thread takes the whole pending list in one swap.
//
// Message nodes are kept for the life of the process: a thread that read a pool head may still
// read that node's link after another thread took it, so a node must never be freed while posting
// can run. Nodes are made in blocks listed from one global, and recycled through the pool.
#include "importer/framework/Publisher_V2IMPORT.h"

#include "importer/framework/ImporterGlobals_V2IMPORT.h"

#include <algorithm>
#include <memory>
#include <new>

namespace OV::V2IMPORT::DESC {

static_assert(sizeof(void*) == 8, "tagged list heads keep a node address in 48 bits of a 64-bit word");

struct MessageNode {
    // Read without the mutex by a poster whose pool head went stale, hence atomic.
    std::atomic<MessageNode*> next{nullptr};
    Publisher* publisher = nullptr;
    const void* source = nullptr;
    int message = 0;
    std::unique_ptr<MessageData> data;
};

namespace {

constexpr std::uint64_t addressMask = (std::uint64_t{1} << 48) - 1;
constexpr int counterShift = 48;
constexpr std::size_t initialPoolNodes = 50;
constexpr std::size_t nodesPerBlock = 16;

MessageNode* nodeOf(std::uint64_t head) {
    return reinterpret_cast<MessageNode*>(head & addressMask);
}

std::uint64_t nextHead(std::uint64_t previous, MessageNode* node) {
    const std::uint64_t counter = ((previous >> counterShift) + 1) & 0xFFFF;
    return counter << counterShift | static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(node));
}

bool fitsInHead(const void* address) {
    return (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address)) & ~addressMask) == 0;
}

void pushNode(std::atomic<std::uint64_t>& list, MessageNode* node) {
    std::uint64_t head = list.load(std::memory_order_relaxed);
    do {
        node->next.store(nodeOf(head), std::memory_order_relaxed);
    } while (!list.compare_exchange_weak(head, nextHead(head, node), std::memory_order_release,
                                         std::memory_order_relaxed));
}

MessageNode* popNode(std::atomic<std::uint64_t>& list) {
    std::uint64_t head = list.load(std::memory_order_acquire);
    while (MessageNode* node = nodeOf(head)) {
        MessageNode* next = node->next.load(std::memory_order_relaxed);
        if (list.compare_exchange_weak(head, nextHead(head, next), std::memory_order_acquire,
                                       std::memory_order_acquire))
            return node;
    }
    return nullptr;
}

struct NodeBlock {
    NodeBlock* next = nullptr;
    std::unique_ptr<MessageNode[]> nodes;
};

// Every block ever made; never freed (see the top of this file).
std::atomic<NodeBlock*> nodeBlocks{nullptr};

// Makes count nodes, answers one and puts the rest in the pool. Null when memory is exhausted or
// the nodes lie above the 48 bits a tagged head can address.
MessageNode* makeNodes(std::size_t count) {
    std::unique_ptr<NodeBlock> block(new (std::nothrow) NodeBlock);
    if (!block) return nullptr;
    block->nodes.reset(new (std::nothrow) MessageNode[count]);
    if (!block->nodes || !fitsInHead(&block->nodes[count - 1])) return nullptr;
    NodeBlock* kept = block.release();
    NodeBlock* expected = nodeBlocks.load(std::memory_order_relaxed);
    do {
        kept->next = expected;
    } while (!nodeBlocks.compare_exchange_weak(expected, kept, std::memory_order_release,
                                               std::memory_order_relaxed));
    for (std::size_t i = 1; i < count; ++i)
        pushNode(freeNodeList, &kept->nodes[i]);
    return &kept->nodes[0];
}

void recycle(MessageNode* node) {
    node->data.reset();
    node->publisher = nullptr;
    node->source = nullptr;
    pushNode(freeNodeList, node);
}

// The chain the owner thread is delivering, in posting order; null while none is. Guarded by
// importerMutex. Messages drained by a nested publish are queued at its end, so that posting order
// holds even when a subscriber publishes from inside its receive.
struct DeliveryChain {
    MessageNode* head = nullptr;
    MessageNode* tail = nullptr;
};
DeliveryChain* activeChain = nullptr;

} // namespace

void deliverPostedMessages(MessageNode* chain) {
    if (!chain) return;
    std::lock_guard lock(importerMutex);
    MessageNode* const tail = chain;
    MessageNode* ordered = nullptr;
    while (chain) {
        MessageNode* next = chain->next.load(std::memory_order_relaxed);
        chain->next.store(ordered, std::memory_order_relaxed);
        ordered = chain;
        chain = next;
    }
    if (!isOwnerThread()) {
        // Only the owner thread delivers posted messages: queue them again, oldest first.
        while (MessageNode* node = ordered) {
            ordered = node->next.load(std::memory_order_relaxed);
            Publisher* publisher = node->publisher;
            if (publisher && publisher->state() == Publisher::StateInitialised &&
                !publisher->deliveryBlocked_.load(std::memory_order_acquire))
                pushNode(pendingMessageList, node);
            else
                recycle(node);
        }
        return;
    }
    if (activeChain) {
        if (activeChain->tail)
            activeChain->tail->next.store(ordered, std::memory_order_relaxed);
        else
            activeChain->head = ordered;
        activeChain->tail = tail;
        return;
    }
    DeliveryChain delivery{ordered, tail};
    activeChain = &delivery;
    struct Finish {
        DeliveryChain& delivery;
        // Also reached when a receive throws: the rest of the chain goes back to the pool.
        ~Finish() {
            while (MessageNode* node = delivery.head) {
                delivery.head = node->next.load(std::memory_order_relaxed);
                recycle(node);
            }
            activeChain = nullptr;
        }
    } finish{delivery};
    while (MessageNode* node = delivery.head) {
        delivery.head = node->next.load(std::memory_order_relaxed);
        if (!delivery.head) delivery.tail = nullptr;
        // A publisher destroyed meanwhile has cleared its nodes' publisher.
        if (node->publisher) node->publisher->root()->deliver(node->message, node->data.get());
        recycle(node);
    }
}

void processPostedMessages() {
    if (!isOwnerThread()) return;
    std::lock_guard lock(importerMutex);
    std::uint64_t head = pendingMessageList.load(std::memory_order_acquire);
    while (nodeOf(head) &&
           !pendingMessageList.compare_exchange_weak(head, nextHead(head, nullptr), std::memory_order_acq_rel,
                                                     std::memory_order_acquire)) {
    }
    deliverPostedMessages(nodeOf(head));
}

Subscriber::~Subscriber() {
    std::lock_guard lock(importerMutex);
    for (Publisher* publisher : publishers_) {
        publisher->subscribers_.erase(this);
        std::erase_if(publisher->pendingSubscriptions_, [this](const Publisher::PendingSubscription& entry) {
            return entry.subscriber == this;
        });
    }
}

int Subscriber::receive(std::uint64_t, int, const MessageData*) {
    return 0;
}

Publisher::Publisher() {
    // The pool is kept for the process, so only the first publisher ever fills it.
    static std::once_flag poolFilled;
    if (livePublisherCount.load(std::memory_order_relaxed) == 0) {
        std::call_once(poolFilled, [] {
            if (MessageNode* node = makeNodes(initialPoolNodes)) pushNode(freeNodeList, node);
        });
    }
    livePublisherCount.fetch_add(1, std::memory_order_relaxed);
}

Publisher::~Publisher() {
    processPostedMessages();
    {
        std::lock_guard lock(importerMutex);
        dropQueuedMessages();
        // Afterwards every subscriber left in the map is alive and lists this publisher.
        applyPendingSubscriptions();
        for (const auto& entry : subscribers_)
            entry.first->publishers_.erase(this);
        subscribers_.clear();
        if (forwardTarget_) forwardTarget_->forwarders_.erase(this);
        for (Publisher* forwarder : forwarders_)
            forwarder->forwardTarget_ = nullptr;
    }
    livePublisherCount.fetch_sub(1, std::memory_order_relaxed);
}

void Publisher::dropQueuedMessages() {
    if (activeChain) {
        for (MessageNode* node = activeChain->head; node; node = node->next.load(std::memory_order_relaxed)) {
            if (node->publisher == this) {
                node->publisher = nullptr;
                node->data.reset();
            }
        }
    }
    // Only this function and the drain, both under the mutex, change the link of a queued node;
    // posters only push new heads, so the head word alone needs a compare-and-swap.
    for (;;) {
        std::uint64_t head = pendingMessageList.load(std::memory_order_acquire);
        MessageNode* first = nodeOf(head);
        if (!first) return;
        MessageNode* previous = first;
        for (MessageNode* node = first->next.load(std::memory_order_relaxed); node;) {
            MessageNode* next = node->next.load(std::memory_order_relaxed);
            if (node->publisher == this) {
                previous->next.store(next, std::memory_order_relaxed);
                recycle(node);
            } else {
                previous = node;
            }
            node = next;
        }
        if (first->publisher != this) return;
        if (pendingMessageList.compare_exchange_strong(
                head, nextHead(head, first->next.load(std::memory_order_relaxed)), std::memory_order_acq_rel,
                std::memory_order_acquire))
            recycle(first);
        // Either the head changed under a new post, or the next node may name this publisher too.
    }
}

void Publisher::init() {
    InitDeInitObject<Publisher>::init();
    publish(this, eMessageInitialized, nullptr, AB::eThreadCurrent);
}

void Publisher::deinit() {
    processPostedMessages();
    deliveryBlocked_.store(true, std::memory_order_release);
    const PublisherDeinitializationData data(this);
    publish(this, eMessageDeinitializing, &data, AB::eThreadCurrent);
    InitDeInitObject<Publisher>::deinit();
    {
        // Holding the mutex here also waits out a delivery running on another thread.
        std::lock_guard lock(importerMutex);
        if (forwardTarget_) forwardTarget_->forwarders_.erase(this);
        forwardTarget_ = nullptr;
        for (Publisher* forwarder : forwarders_)
            forwarder->forwardTarget_ = nullptr;
        forwarders_.clear();
    }
    deliveryBlocked_.store(false, std::memory_order_release);
}

void Publisher::subscriberAdded(Subscriber*) {}
void Publisher::subscriberRemoved(Subscriber*) {}

void Publisher::setName(const std::string& text) {
    if (Publisher* target = forwardTarget()) {
        target->setName(text);
        return;
    }
    if (text == name_) return;
    name_ = text;
    publish(this, eMessageNameChanged, nullptr, AB::eThreadCurrent);
}

void Publisher::getName(std::string& text) const {
    if (const Publisher* target = forwardTarget())
        target->getName(text);
    else
        text = name_;
}

void Publisher::getDisplayName(std::string& text) const {
    getName(text);
    if (text.empty()) getDefaultName(text);
}

Publisher* Publisher::root() {
    Publisher* publisher = this;
    while (publisher->forwardTarget_)
        publisher = publisher->forwardTarget_;
    return publisher;
}

int Publisher::publish(const void* source, int message, const MessageData* data, AB::eThread mode) {
    const bool immediate = mode == AB::eThreadImmediate || (mode == AB::eThreadCurrent && isOwnerThread());
    // A post names the publisher it was raised on; forwarding is followed when it is delivered.
    if (!immediate) return post(source, message, data);
    processPostedMessages();
    std::lock_guard lock(importerMutex);
    return root()->deliver(message, data);
}

int Publisher::deliver(int message, const MessageData* data) {
    applyPendingSubscriptions();
    int largest = 0;
    auto entry = subscribers_.begin();
    while (entry != subscribers_.end()) {
        Subscriber* subscriber = entry->first;
        if (pendingBalance(subscriber) >= 0) {
            largest = std::max(largest, subscriber->receive(entry->second, message, data));
            if (largest >= 3) return 2;
        }
        // A receive may change the map (a nested delivery applies pending subscriptions, a
        // destroyed subscriber leaves it): go on after this subscriber's address.
        entry = subscribers_.upper_bound(subscriber);
    }
    return largest;
}

int Publisher::post(const void* source, int message, const MessageData* data) {
    if (state() != StateInitialised || deliveryBlocked_.load(std::memory_order_acquire)) return 0;
    std::unique_ptr<MessageData> copy = data ? data->clone() : nullptr;
    MessageNode* node = popNode(freeNodeList);
    if (!node) node = makeNodes(nodesPerBlock);
    if (!node) return 0;
    node->publisher = this;
    node->source = source;
    node->message = message;
    node->data = std::move(copy);
    pushNode(pendingMessageList, node);
    return 1;
}

// The subscription changes made since the last delivery decide: the last one naming the subscriber
// wins (1 subscribed, -1 unsubscribed); 0 when there is none.
int Publisher::pendingBalance(const Subscriber* subscriber) const {
    for (auto entry = pendingSubscriptions_.rbegin(); entry != pendingSubscriptions_.rend(); ++entry)
        if (entry->subscriber == subscriber) return entry->add ? 1 : -1;
    return 0;
}

void Publisher::subscribe(Subscriber* subscriber, std::uint64_t cookie) {
    if (!subscriber) return;
    std::lock_guard lock(importerMutex);
    if (state() > StateInitialised || deliveryBlocked_.load(std::memory_order_acquire)) return;
    if (forwardTarget_) {
        forwardTarget_->subscribe(subscriber, cookie);
        return;
    }
    pendingSubscriptions_.push_back({subscriber, cookie, true});
    subscriber->publishers_.insert(this);
    subscriberAdded(subscriber);
}

void Publisher::unsubscribe(Subscriber* subscriber) {
    if (!subscriber) return;
    std::lock_guard lock(importerMutex);
    if (forwardTarget_) {
        forwardTarget_->unsubscribe(subscriber);
        return;
    }
    pendingSubscriptions_.push_back({subscriber, 0, false});
    subscriber->publishers_.erase(this);
    subscriberRemoved(subscriber);
}

bool Publisher::isSubscribed(Subscriber* subscriber) const {
    std::lock_guard lock(importerMutex);
    const Publisher* publisher = this;
    while (publisher->forwardTarget_)
        publisher = publisher->forwardTarget_;
    const int balance = publisher->pendingBalance(subscriber);
    if (balance != 0) return balance > 0;
    return publisher->subscribers_.count(subscriber) != 0;
}

void Publisher::applyPendingSubscriptions() {
    std::lock_guard lock(importerMutex);
    for (const PendingSubscription& entry : pendingSubscriptions_) {
        if (entry.add)
            subscribers_.emplace(entry.subscriber, entry.cookie); // an existing entry keeps its cookie
        else
            subscribers_.erase(entry.subscriber);
    }
    pendingSubscriptions_.clear();
}

void Publisher::forwardTo(Publisher* target) {
    std::lock_guard lock(importerMutex);
    for (const Publisher* publisher = target; publisher; publisher = publisher->forwardTarget_)
        if (publisher == this) return;
    if (forwardTarget_) forwardTarget_->forwarders_.erase(this);
    forwardTarget_ = target;
    if (!target) return;
    target->forwarders_.insert(this);
    applyPendingSubscriptions();
    const auto moving = std::move(subscribers_);
    subscribers_.clear();
    for (const auto& [subscriber, cookie] : moving) {
        subscriber->publishers_.erase(this);
        target->subscribe(subscriber, cookie);
    }
}

Publisher* Publisher::forwardTarget() const {
    std::lock_guard lock(importerMutex);
    return forwardTarget_;
}

} // namespace OV::V2IMPORT::DESC
