// Reading the header of a class frame and holding the lengths and sizes found inside the frame
// against the frame's end, so that a forged size is refused before anything is allocated for it.
#pragma once

#include <cstdint>
#include <string>

namespace OV::GP {
class Stream;
}

namespace OV::SOUND {

class Item;
class ReadContext;
struct WriteContext;

struct ClassFrameBounds {
    int64_t start = 0;
    uint64_t length = 0;
    // Stream position just past the frame.
    int64_t end = 0;
};

// Reads the frame's length, magic, class id and class version (the factory has chosen the class
// already, so they are not compared). False when the header cannot be read, or the frame is shorter
// than its header or reaches past the end of the stream.
bool readClassFrameHeader(GP::Stream& stream, ReadContext& context, ClassFrameBounds& bounds);
// The start of the own frame of a class derived directly from `Item`: the frame header, the frame of
// class 1 and the own-data version, which must be 1. Answers 0, 6 or 8.
uint32_t readItemFrameStart(Item& item, GP::Stream& stream, ReadContext& context, ClassFrameBounds& bounds);
// The own data of a list item that carries only its name (a bank, a module bank): the item's
// frame, version 1 and the name as a wide string. The writer is called inside the class's own
// frame; the reader changes `name` only when the whole frame was read.
uint32_t writeNamedItemData(const Item& item, GP::Stream& stream, WriteContext& context,
                            const std::string& name);
uint32_t readNamedItemFrame(Item& item, GP::Stream& stream, ReadContext& context, std::string& name);
// Bytes from the stream's position to the frame's end; 0 when the position is past it or unknown.
uint64_t bytesLeftInFrame(GP::Stream& stream, const ClassFrameBounds& bounds);
// A 32-bit byte count and the bytes, the count first held against the bytes left in the frame.
bool readFrameByteString(GP::Stream& stream, const ClassFrameBounds& bounds, std::string& text);

} // namespace OV::SOUND
