// The state of one read of an item tree: which items have their own frames read (the filter), how
// deep the walk goes, and where the skipped items lie so that they can be loaded later. A context
// belongs to one thread at a time.
#pragma once

#include "ov-sound/ItemHeader_SOUND.h"

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

namespace OV::GP {
class IStorage;
class Stream;
} // namespace OV::GP

namespace OV::SOUND {

class Item;

// Where the own frames of an item that a filtered read skipped lie.
struct DeferredEntry {
    // Absolute stream position of the item's first class frame.
    int64_t framePosition = 0;
    // Bytes of the outermost frame that follow its 20-byte frame header.
    uint64_t frameBytes = 0;
    ItemHeader header;
    uint32_t depth = 0;
};

using DeferredTable = std::unordered_map<const Item*, DeferredEntry>;

class ReadContext {
public:
    enum FilterMode : uint32_t { ReadAll = 0, SkipWanted = 1, ReadWantedOnly = 2 };
    static constexpr uint32_t kNoDepthLimit = 0xFFFFFFFFu;
    // Items nested deeper than this fail the read whatever the depth limit, so that the reader's
    // recursion stays far from the end of the stack.
    static constexpr uint32_t kMaxNesting = 256;

    ReadContext();
    ~ReadContext();
    ReadContext(const ReadContext&) = delete;
    ReadContext& operator=(const ReadContext&) = delete;

    void setFilterMode(uint32_t mode) { filterMode = mode; }
    uint32_t getFilterMode() const { return filterMode; }
    // False and no change while the mode is 0 (read everything).
    bool addWantedClass(uint32_t classId, uint32_t magic);
    // Empties the wanted pairs and sets the mode to 0.
    void clearFilter();
    const std::set<std::pair<uint32_t, uint32_t>>& getWantedClasses() const { return wanted; }
    // Whether the item's own frames are to be read.
    bool wants(const Item& item) const;

    // The first entry per item wins; entries of items the reader deleted are removed.
    DeferredTable* getDeferredTable() const { return deferred; }
    // Uses the caller's table (which must outlive the context) in place of the context's own.
    void useDeferredTable(DeferredTable* table);

    // Children of an item are read only while the item's depth is below the limit.
    uint32_t depthLimit = kNoDepthLimit;
    uint32_t currentDepth = 0;
    const ItemHeader* currentHeader = nullptr;
    // Bytes the subtree payloads of this read have expanded to so far; nested payloads share one
    // budget, so they cannot multiply.
    uint64_t expandedBytes = 0;

    // The end of the stream being read, measured once per storage and read (afresh whenever no
    // item is being read) so that every length and count can be held against the bytes that
    // remain. Used by the reader only.
    int64_t streamEnd(GP::Stream& stream);
    // Bytes from the stream's position to that end; 0 when the position is unknown.
    uint64_t bytesLeft(GP::Stream& stream);
    void forgetStreamEnd() { measuredStorage = nullptr; }

private:
    uint32_t filterMode = ReadAll;
    std::set<std::pair<uint32_t, uint32_t>> wanted;
    DeferredTable* deferred = nullptr;
    bool ownsDeferred = false;
    const GP::IStorage* measuredStorage = nullptr;
    int64_t measuredEnd = 0;
};

} // namespace OV::SOUND
