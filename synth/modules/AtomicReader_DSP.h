// Hand-over of complete settings blocks from editing threads to the audio thread without locks,
// allocation or freeing on the audio thread.
//
// A producer (user-interface or loading thread) fills a block of the owner's `ReadData` type with
// the newest settings, applies its change and pushes the block onto `pending`. At its next control
// tick the audio thread takes the newest block, applies it and hands every block it is done with
// back on `garbage`. A periodic user-interface timer frees the garbage; producers reuse a garbage
// block before they allocate a new one, so a steady stream of edits stops allocating once the
// garbage list is primed.
//
// Threads: publish, resetWorking and readWorking on producer threads (serialised by the producer
// lock, so two producers never interleave their read-modify-publish); takeLatest, applyLatest,
// recycle, discardPending and tryResetWorking on the audio thread (never blocking); the timer tick
// on the user-interface thread.
//
// Requirements on `T::ReadData`: it derives from TaggedListNode, is default-constructible and has
// `copyFrom(const ReadData&)`, which copies the settings (not the link). `T` may provide
// `static ReadData* createReadData()` and `static void releaseReadData(ReadData*)` to allocate and
// free blocks its own way; otherwise plain new (without throwing) and delete are used.
//
// The owner must give `working` its current settings (resetWorking) before the first publish, and
// again whenever it changes its live settings by other means, because every published block starts
// as a copy of `working`: that way a block carries all edits published before it, even those the
// audio thread has not applied yet.
#pragma once

#include "gp/Aligner_GP.h"
#include "synth/modules/TaggedList_DSP.h"
#include "synth/modules/TimerService_DSP.h"

#include <mutex>
#include <new>

namespace OV::HALVION {

template <class T> class AtomicReader : public TimerTarget, public OV::GP::SIMD::Aligner {
public:
    using ReadData = typename T::ReadData;

    // Requested reclaim period in milliseconds; the timer manager fits it to its base period.
    static constexpr int32_t reclaimPeriod = 20;

    AtomicReader() : timerService(TimerService::current()) {
        if (timerService) timer = timerService->addTimer(this, reclaimPeriod, 0);
    }

    AtomicReader(const AtomicReader&) = delete;
    AtomicReader& operator=(const AtomicReader&) = delete;

    ~AtomicReader() override {
        if (timerService && timer) timerService->removeTimer(this, timer);
        releaseList(takeAllFromTaggedList(garbage));
        releaseList(takeAllFromTaggedList(pending));
    }

    // Producer side. Builds a block from the newest settings, lets `edit` (called as edit(block))
    // change it, makes it the newest settings and pushes it. Returns false when no block could be
    // allocated: the change is then lost. The caller sets its changed bits after a true answer.
    template <class Edit> bool publish(Edit&& edit) {
        std::lock_guard<std::mutex> lock(producerLock);
        ReadData* node = obtainNode();
        if (!node) return false;
        node->copyFrom(working);
        edit(*node);
        working.copyFrom(*node);
        pushOntoTaggedList(pending, node);
        return true;
    }

    // Producer side: sets the newest settings without publishing (the owner's initialisation).
    template <class Fill> void resetWorking(Fill&& fill) {
        std::lock_guard<std::mutex> lock(producerLock);
        fill(working);
    }

    // Audio side: the same without waiting; false when a producer holds the lock.
    template <class Fill> bool tryResetWorking(Fill&& fill) {
        std::unique_lock<std::mutex> lock(producerLock, std::try_to_lock);
        if (!lock.owns_lock()) return false;
        fill(working);
        return true;
    }

    // Producer side: read access to the newest settings (for writing a state while a block is pending).
    template <class Read> void readWorking(Read&& read) const {
        std::lock_guard<std::mutex> lock(producerLock);
        read(static_cast<const ReadData&>(working));
    }

    bool hasPending() const { return !taggedListEmpty(pending); }

    // Audio side: the newest pending block, or null. Older blocks go to the garbage; the caller
    // applies the block and then hands it back with recycle().
    ReadData* takeLatest() {
        if (taggedListEmpty(pending)) return nullptr;
        TaggedListNode* newest = takeAllFromTaggedList(pending);
        if (!newest) return nullptr;
        TaggedListNode* older = nextInTaggedList(newest);
        while (older) {
            TaggedListNode* following = nextInTaggedList(older);
            pushOntoTaggedList(garbage, older);
            older = following;
        }
        newest->link = 0;
        return static_cast<ReadData*>(newest);
    }

    // Audio side: hands a block taken with takeLatest back for reuse or freeing.
    void recycle(ReadData* node) {
        if (node) pushOntoTaggedList(garbage, node);
    }

    // Audio side: takeLatest, apply(block), recycle. Returns whether a block was applied.
    template <class Apply> bool applyLatest(Apply&& apply) {
        ReadData* node = takeLatest();
        if (!node) return false;
        apply(static_cast<const ReadData&>(*node));
        recycle(node);
        return true;
    }

    // Audio side: drops whatever is pending, unapplied (a state loaded on the audio thread wins).
    bool discardPending() {
        ReadData* node = takeLatest();
        recycle(node);
        return node != nullptr;
    }

    // User-interface thread: the timer tick frees the garbage.
    bool onEvent(uint32_t id, const void* data) override {
        (void)data;
        if (id != timerEventId) return false;
        releaseList(takeAllFromTaggedList(garbage));
        return true;
    }

private:
    ReadData* obtainNode() {
        if (TaggedListNode* reused = takeAllFromTaggedList(garbage)) {
            releaseList(nextInTaggedList(reused));
            reused->link = 0;
            return static_cast<ReadData*>(reused);
        }
        return allocate();
    }

    static ReadData* allocate() {
        if constexpr (requires { T::createReadData(); }) {
            return T::createReadData();
        } else {
            return new (std::nothrow) ReadData();
        }
    }

    static void release(ReadData* node) {
        if constexpr (requires { T::releaseReadData(node); }) {
            T::releaseReadData(node);
        } else {
            delete node;
        }
    }

    static void releaseList(TaggedListNode* node) {
        while (node) {
            TaggedListNode* following = nextInTaggedList(node);
            release(static_cast<ReadData*>(node));
            node = following;
        }
    }

    TaggedListHead pending{0};
    TaggedListHead garbage{0};
    ReadData working;
    TimerService* timerService = nullptr;
    TimerHandle timer = nullptr;
    mutable std::mutex producerLock;
};

} // namespace OV::HALVION
