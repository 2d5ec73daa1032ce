// A breadth-first walk below a start item that stops at every item its handle type accepts (the
// presets of a document, with `HPreset`): all of depth 1 in child-list order, then those of depth 2,
// and so on; the start item itself is never reported. The iterator owns nothing but its work list:
// the items belong to their repository, which must outlive it and not change while it walks.
#pragma once

#include "ov-sound/ItemAccessor_SOUND.h"
#include "ov-sound/ItemHandle_SOUND.h"
#include "ov-sound/Item_SOUND.h"

#include <cstdint>
#include <deque>

namespace OV::SOUND {

template <typename Handle> class ItemIterator : public ItemAccessor {
public:
    static constexpr uint32_t kNoDepthLimit = 0xFFFFFFFFu;

    struct Entry {
        Item* item = nullptr;
        uint32_t depth = 0;
    };

    // Children of an entry are visited only while its depth is below `maxDepth`.
    ItemIterator(const HItem& start, uint32_t maxDepth) : maxDepth(maxDepth), startEntry{start.get(), 0} {
        if (0 < maxDepth && startEntry.item != nullptr) {
            for (const auto& child : startEntry.item->getChildren())
                pending.push_back(Entry{child.item.get(), 1});
        }
        if (startEntry.item != nullptr) next();
    }
    ~ItemIterator() override = default;

    // Moves `current` to the following accepted item, or empties it.
    void next() {
        if (startEntry.item == nullptr) return;
        while (!pending.empty()) {
            const Entry entry = pending.front();
            pending.pop_front();
            pushChildren(entry);
            Handle found{ItemHandle(entry.item)};
            if (found.isValid()) {
                currentEntry = entry;
                current = found;
                return;
            }
        }
        currentEntry = Entry{};
        current = Handle();
    }

    const uint32_t maxDepth;
    // The item reached; empty when the walk is over.
    Handle current;
    Entry currentEntry;

protected:
    void pushChildren(const Entry& entry) {
        if (!(entry.depth < maxDepth) || entry.item == nullptr) return;
        for (const auto& child : entry.item->getChildren())
            pending.push_back(Entry{child.item.get(), entry.depth + 1});
    }

private:
    std::deque<Entry> pending;
    const Entry startEntry;
};

} // namespace OV::SOUND
