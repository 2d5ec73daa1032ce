// The 16-byte id of an item, laid out as a Windows GUID: a 32-bit word, two 16-bit words and eight
// bytes. In memory and in a little-endian stream its bytes are those of the version-4 UUID it was
// made from, so byte 6 carries the version and byte 8 the variant.
#pragma once

#include "gp/Stream_GP.h"
#include "gp/Uuid_GP.h"

#include <array>
#include <cstdint>

namespace OV::SOUND {

struct ItemId {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};

    // A fresh random id.
    static ItemId fresh();
    static ItemId fromBytes(const GP::Uuid& bytes);
    // The 16 bytes in GUID memory order (the words little-endian).
    GP::Uuid bytes() const;

    bool operator==(const ItemId&) const = default;
};

// The three words in the stream's byte order, then the eight bytes.
void writeItemId(const ItemId& id, GP::Stream& stream);
ItemId readItemId(GP::Stream& stream);

} // namespace OV::SOUND
