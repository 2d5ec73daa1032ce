// The 40-byte header in front of every item in a stream, and the frame record that a reader sees
// for each class frame.
#pragma once

#include "ov-sound/ItemId_SOUND.h"

#include <cstdint>

namespace OV::SOUND {

// The four bytes "hsvo" as a little-endian stream stores them ("ovsh" read big-endian).
constexpr uint32_t kItemHeaderMagic = 0x6F767368u;
constexpr uint64_t kItemHeaderSize = 40;
// Length, magic, class id and class version in front of every class frame.
constexpr uint64_t kFrameHeaderSize = 20;

struct ItemHeader {
    // Bytes from the first byte of this field to the end of the item's children block.
    uint64_t length = 0;
    uint32_t version = 1;
    uint32_t magic = kItemHeaderMagic;
    uint32_t word1 = 1;
    uint32_t word2 = 0;
    ItemId id;
    // False when the magic is not "hsvo".
    bool ok = false;
};

// One class frame of an item as recorded in the stream; a generic item keeps a list of them,
// outermost first.
struct ClassFrameInfo {
    // Bytes from the first byte of the length field to the end of the frame, that field included.
    uint64_t length = 0;
    uint32_t magic = 0;
    uint32_t classId = 0;
    uint32_t classVersion = 0;
    uint32_t reserved = 0;

    bool operator==(const ClassFrameInfo&) const = default;
};

} // namespace OV::SOUND
