// Loading, after a filtered read, the own frames that read skipped: for one item and its subtree
// down to a depth, from the stream the table's positions refer to. One thread at a time per context.
#pragma once

#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::SOUND {

class Item;
class ReadContext;

// Reads the frames of the item, when it is marked not loaded and the context's filter wants it, then
// visits its children down to `depth` levels (0: the item alone; 0xFFFFFFFF: the whole subtree).
// 14 when a not-loaded item has no entry in the context's deferred table; an item read's code above
// 1 passes through; otherwise 0. While an item's own frames load, the hidden items they hold are
// read completely, whatever `depth` is.
uint32_t loadDeferred(Item& item, GP::Stream& stream, ReadContext& context, uint32_t depth);

} // namespace OV::SOUND
