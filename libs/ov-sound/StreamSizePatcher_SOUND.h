// Length fields written before the bytes they measure: a patcher writes a placeholder and, when it
// completes (at the latest when it is destroyed), goes back and writes the real length, so a frame
// or an item is closed on every way out of the routine that opened it.
#pragma once

#include "ov-sound/ItemHeader_SOUND.h"

#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::SOUND {

class Item;

class StreamSizePatcher {
public:
    // Remembers the position and writes a 64-bit placeholder. With `countLengthField` the length
    // counts its own 8 bytes.
    StreamSizePatcher(GP::Stream& stream, bool countLengthField, uint64_t placeholder = 0);
    virtual ~StreamSizePatcher();
    StreamSizePatcher(const StreamSizePatcher&) = delete;
    StreamSizePatcher& operator=(const StreamSizePatcher&) = delete;

    // Writes the length and returns to the end; later calls do nothing.
    void complete();

private:
    GP::Stream& stream;
    int64_t start;
    bool countLengthField;
    bool completed = false;
};

// The item header: length, version 1, "hsvo", 1, 0 and the item's id.
class ItemHeaderWriter : public StreamSizePatcher {
public:
    ItemHeaderWriter(GP::Stream& stream, const Item& item);
};

// A class frame's header: length, "DSVO", the class id and class version 1.
class ItemFrameWriter : public StreamSizePatcher {
public:
    ItemFrameWriter(GP::Stream& stream, uint32_t classId);
};

template <typename T> class ItemFrameWriterT : public ItemFrameWriter {
public:
    explicit ItemFrameWriterT(GP::Stream& stream) : ItemFrameWriter(stream, T::kClassId) {}
};

} // namespace OV::SOUND
