// Test support: writes container documents field by field, independently of the library's writer,
// and runs the library's reader and writer over memory.
#pragma once

#include "ov-sound/ClassId_SOUND.h"
#include "ov-sound/ItemHeader_SOUND.h"
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/ItemWriter_SOUND.h"
#include "ov-sound/Item_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/MemoryStream_GP.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace OvSoundTests {

using Bytes = std::vector<uint8_t>;

// Low byte first: 0x0010700E becomes 0E 70 10 00.
inline void put32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void put64(Bytes& out, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Overwrites eight bytes that are already there, so the caller keeps at + 8 within out.size(). It
// fills in lengths that are known only once the content behind them is written.
inline void patch64(Bytes& out, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void patch32(Bytes& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putBytes(Bytes& out, std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}
// A string of the container: the count of UTF-16 units, then the units (ASCII texts only here).
inline void putWide(Bytes& out, std::string_view ascii) {
    // One char gives one unit, so the char count is also the unit count: "ab" becomes 02 00 00 00
    // 61 00 62 00.
    put32(out, static_cast<uint32_t>(ascii.size()));
    for (char c : ascii) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
}
inline void putFloat(Bytes& out, float value) {
    uint32_t bits;
    // memcpy takes the bit pattern without breaking the aliasing rules; 1.0f is 0x3F800000 and is
    // stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    put32(out, bits);
}
inline uint32_t get32(const Bytes& in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(in[at + i]) << (8 * i);
    return v;
}
inline uint64_t get64(const Bytes& in, size_t at) {
    uint64_t v = 0;
    // Each byte is widened before its shift, since shifting an int by 32 or more is undefined.
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(in[at + i]) << (8 * i);
    return v;
}

// One class frame: its header, then (inside it) the next frame of the list, then `ownData`, which
// holds everything after the base frame (the own-data version word included).
struct FrameShape {
    uint32_t classId;
    // Version word 1 and nothing after it: the innermost frame with this default takes 20 + 4 = 24
    // bytes.
    Bytes ownData = {1, 0, 0, 0};
    uint32_t magic = OV::SOUND::kItemMagic;
    uint32_t classVersion = 1;
};

struct ItemShape {
    OV::SOUND::ItemId id;
    // Outermost first; the last one is normally the 24-byte frame of class 1.
    std::vector<FrameShape> frames = {FrameShape{OV::SOUND::ClassItem}};
    // Key and child, written in the order given here, with no sorting and no check for duplicate
    // keys.
    std::vector<std::pair<uint32_t, ItemShape>> children;
    uint32_t childrenVersion = 1;
};

// Recurses inward: a frame writes its header, lets the next frame write itself whole, then adds
// its own data and patches its length. The lengths therefore nest: a 24-byte class 1 frame inside
// a frame with 23 bytes of own data gives 20 + 24 + 23 = 67.
inline void putFrames(Bytes& out, const std::vector<FrameShape>& frames, size_t i) {
    if (i == frames.size()) return;
    // An index, not a pointer, because the vector may reallocate while the inner frames are
    // appended.
    const size_t start = out.size();
    put64(out, 0);
    put32(out, frames[i].magic);
    put32(out, frames[i].classId);
    put32(out, frames[i].classVersion);
    putFrames(out, frames, i + 1);
    out.insert(out.end(), frames[i].ownData.begin(), frames[i].ownData.end());
    patch64(out, start, out.size() - start);
}

// Writes a 40-byte header (length, four words, 16-byte id), the frames, then the children. The
// length in front covers all of it, children included, so it is patched last: a childless item of
// class 1 takes 40 + 24 + 8 = 72 bytes.
inline void putItem(Bytes& out, const ItemShape& item) {
    const size_t start = out.size();
    put64(out, 0);
    put32(out, 1);
    put32(out, OV::SOUND::kItemHeaderMagic);
    put32(out, 1);
    put32(out, 0);
    const auto id = item.id.bytes();
    out.insert(out.end(), id.begin(), id.end());
    putFrames(out, item.frames, 0);
    put32(out, item.childrenVersion);
    put32(out, static_cast<uint32_t>(item.children.size()));
    for (const auto& [key, child] : item.children) {
        // A child is announced by its key and by the magic and class of its outermost frame, 12
        // bytes in front of the item itself. The last two repeat what the child's first frame
        // says, and are 0 for a child without frames.
        put32(out, key);
        put32(out, child.frames.empty() ? 0 : child.frames.front().magic);
        put32(out, child.frames.empty() ? 0 : child.frames.front().classId);
        putItem(out, child);
    }
    patch64(out, start, out.size() - start);
}

inline Bytes build(const ItemShape& item) {
    Bytes out;
    putItem(out, item);
    return out;
}

inline OV::SOUND::ItemId idOf(uint8_t n) {
    OV::GP::Uuid bytes{};
    // The same value goes into the whole id, so different n give different ids.
    bytes.fill(n);
    return OV::SOUND::ItemId::fromBytes(bytes);
}

// An item of class 1 with the id made of the byte, over its children.
inline ItemShape plain(uint8_t idByte, std::vector<std::pair<uint32_t, ItemShape>> children = {}) {
    ItemShape shape;
    shape.id = idOf(idByte);
    shape.children = std::move(children);
    return shape;
}

inline void installFactory() {
    OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
}

// The position is where the stream stood when the read ended, whether it succeeded or failed.
struct ReadResult {
    uint32_t code;
    int64_t position;
};

inline ReadResult readInto(OV::SOUND::Item& item, const Bytes& bytes, OV::SOUND::ReadContext& context) {
    // Done on each read, so tests that only read need no set-up for it.
    installFactory();
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    const uint32_t code = OV::SOUND::readItem(item, stream, context);
    return {code, stream.memoryStorage.tell64()};
}

inline uint32_t readInto(OV::SOUND::Item& item, const Bytes& bytes) {
    // A fresh context for each call, so no filter or table carries over from an earlier read.
    OV::SOUND::ReadContext context;
    return readInto(item, bytes, context).code;
}

inline std::pair<uint32_t, Bytes> writeOut(const OV::SOUND::Item& item) {
    OV::GP::MemoryStream stream;
    stream.memoryStorage.openWithGrowthFactor(OV::GP::IStorage::ModeReadWrite, 1024, 1.0f);
    OV::SOUND::WriteContext context;
    const uint32_t code = OV::SOUND::writeItem(item, stream, context);
    const uint8_t* data = stream.memoryStorage.data();
    // The bytes come back whatever the code is; after a failure they may hold only part of the
    // item, so look at the code first.
    return {code, Bytes(data, data + stream.memoryStorage.tell64())};
}

} // namespace OvSoundTests

namespace OvSoundTests {

// The keys of an item's children, in their order.
inline std::vector<uint32_t> keysOf(const OV::SOUND::Item& item) {
    std::vector<uint32_t> keys;
    for (const auto& entry : item.getChildren())
        keys.push_back(entry.key);
    return keys;
}

inline std::vector<OV::SOUND::ClassFrameInfo> peekFrames(const Bytes& bytes) {
    OV::GP::MemoryStream stream;
    // Only the bytes are needed here: no item is passed and the factory is not installed, unlike
    // in readInto.
    stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return OV::SOUND::peekFrameList(stream);
}

} // namespace OvSoundTests
