// Item ids: made from the foundation library's UUIDs, stored word by word.
#include "ov-sound/ItemId_SOUND.h"

namespace OV::SOUND {

// Converts ids between their raw 16 bytes, their GUID-style fields and a stream. The byte
// conversions use shifts, so they give the same result on any processor, and each undoes the
// other.
ItemId ItemId::fresh() {
    return fromBytes(GP::newUuid());
}

ItemId ItemId::fromBytes(const GP::Uuid& b) {
    ItemId id;
    // The lowest byte comes first: bytes 11 22 33 44 (hex) become 0x44332211.
    id.data1 = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    id.data2 = static_cast<uint16_t>(b[4] | b[5] << 8);
    id.data3 = static_cast<uint16_t>(b[6] | b[7] << 8);
    for (size_t i = 0; i < 8; ++i)
        id.data4[i] = b[8 + i];
    return id;
}

GP::Uuid ItemId::bytes() const {
    GP::Uuid b{};
    for (size_t i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(data1 >> (8 * i));
    b[4] = static_cast<uint8_t>(data2);
    b[5] = static_cast<uint8_t>(data2 >> 8);
    b[6] = static_cast<uint8_t>(data3);
    b[7] = static_cast<uint8_t>(data3 >> 8);
    for (size_t i = 0; i < 8; ++i)
        b[8 + i] = data4[i];
    return b;
}

void writeItemId(const ItemId& id, GP::Stream& stream) {
    stream.writeUInt32(id.data1);
    stream.writeUInt16(id.data2);
    stream.writeUInt16(id.data3);
    stream.write(id.data4.data(), id.data4.size());
}

ItemId readItemId(GP::Stream& stream) {
    ItemId id;
    id.data1 = stream.readUInt32();
    id.data2 = stream.readUInt16();
    id.data3 = stream.readUInt16();
    // A short read blanks the whole tail rather than keeping part of it. The id returned is then
    // no real one, so callers must check the stream for failure.
    if (stream.read(id.data4.data(), id.data4.size()) != id.data4.size()) id.data4.fill(0);
    return id;
}

} // namespace OV::SOUND
