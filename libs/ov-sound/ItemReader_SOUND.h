// Reading an item tree. Every length and count in the stream is held against the bytes that remain
// before it is used, nesting is limited, and a failure answers a result code with the tree left as
// far as it was read (a failed child and its siblings are deleted).
#pragma once

#include "ov-sound/ItemHeader_SOUND.h"

#include <cstdint>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::SOUND {

class Item;
class ReadContext;

// Reads the item at the stream's position into an existing item (for a child, the factory's).
uint32_t readItem(Item& item, GP::Stream& stream, ReadContext& context);
// Reads the children block and makes the item the parent of what it holds; on failure the item is
// left without children.
uint32_t readChildren(Item& item, GP::Stream& stream, ReadContext& context);

ItemHeader readItemHeader(GP::Stream& stream);
// True when an item header starts at the stream's position; the position is restored.
bool peekItemUuid(GP::Stream& stream);
// The class frames of the item at the stream's position, outermost first down to the frame of
// class 1, at most 64 of them; empty when no item header starts there. The position is restored.
std::vector<ClassFrameInfo> peekFrameList(GP::Stream& stream);
constexpr size_t kMaxPeekedFrames = 64;

} // namespace OV::SOUND
