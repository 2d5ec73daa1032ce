// Test support: the own data and frame lists of the item classes of a sound document, written field
// by field as the layout tables give them, and a complete document that uses every class.
#pragma once

#include "DocumentBuilder.h"

#include <string>

namespace OvSoundTests {

// Appends each word through put32, so own({1, 2}) gives eight bytes. The other builders start from
// such a run of words and append behind it, which makes the order of their statements the layout
// itself.
inline Bytes own(std::initializer_list<uint32_t> words) {
    Bytes out;
    for (uint32_t w : words)
        put32(out, w);
    return out;
}

// The block follows the two words raw, with no length before it. Without a block the own data ends
// after the mode.
inline Bytes authorizationOwn(uint32_t mode, const Bytes& block = {}) {
    Bytes out = own({1, mode});
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

// Starts with a 1 of its own because it is nested: rootOwn places it after four words, the
// external file reference in completeDocument after a single 1.
inline Bytes referenceRecord(uint32_t kind, std::string_view first, std::string_view second,
                             std::string_view product) {
    Bytes out = own({1, kind});
    putWide(out, first);
    putWide(out, second);
    putWide(out, product);
    return out;
}

inline Bytes rootOwn(uint32_t libraryWord, uint32_t magic, uint32_t type, const Bytes& reference,
                     uint8_t idByte) {
    Bytes out = own({1, libraryWord, magic, type});
    out.insert(out.end(), reference.begin(), reference.end());
    // The named copy makes begin and end below belong to the same object.
    const auto id = idOf(idByte).bytes();
    out.insert(out.end(), id.begin(), id.end());
    return out;
}

// The flag takes a single byte, so the words after it are unaligned: flag at offset 4, application
// at 5, the fixed 1 at 9, the version text at 13.
inline Bytes presetOwn(uint8_t factoryFlag, uint32_t application, std::string_view version) {
    Bytes out = own({1});
    out.push_back(factoryFlag);
    put32(out, application);
    put32(out, 1);
    putWide(out, version);
    return out;
}

// The length is 64 bits wide and counts bytes: "abc" gives 4 + 8 + 3 = 15 bytes. A payload passed
// as a string literal ends at its first zero byte.
inline Bytes chunkLayout(std::string_view payload) {
    Bytes out = own({1});
    put64(out, payload.size());
    putBytes(out, payload);
    return out;
}

inline Bytes binaryChunkOwn(std::string_view payload, uint32_t trailer) {
    Bytes out = own({1});
    const Bytes chunk = chunkLayout(payload);
    out.insert(out.end(), chunk.begin(), chunk.end());
    put32(out, trailer);
    return out;
}

// Three words of 1 open this layout, two from here and one from the nested chunk. The tag and
// trailer come after the payload, so their offsets move with its length.
inline Bytes presetChunkOwn(std::string_view payload, uint32_t tag, uint32_t trailer) {
    Bytes out = own({1, 1});
    const Bytes chunk = chunkLayout(payload);
    out.insert(out.end(), chunk.begin(), chunk.end());
    put32(out, tag);
    put32(out, trailer);
    return out;
}

inline Bytes audioOwn(uint32_t rate, const std::vector<std::vector<float>>& channels) {
    // The first channel sets the frame count for the whole sample, so the channels must be equally
    // long; nothing here checks it. The samples follow channel after channel, not interleaved. No
    // channels means zero frames, and channels[0] is not touched.
    const uint32_t frames = channels.empty() ? 0 : static_cast<uint32_t>(channels[0].size());
    Bytes out = own({1, rate, 1, frames, static_cast<uint32_t>(channels.size())});
    for (const auto& channel : channels)
        for (float sample : channel)
            putFloat(out, sample);
    return out;
}

inline Bytes pictureOwn(uint32_t version, uint32_t type, std::string_view path) {
    Bytes out = own({version, type});
    // The path is stored as single bytes with a byte count, unlike the putWide texts elsewhere: 19
    // for "/pictures/cover.png".
    put32(out, static_cast<uint32_t>(path.size()));
    putBytes(out, path);
    return out;
}

inline ItemShape itemOf(uint8_t idByte, std::vector<FrameShape> outerFrames,
                        std::vector<std::pair<uint32_t, ItemShape>> children = {}) {
    ItemShape item;
    item.id = idOf(idByte);
    // Frames run from the most derived class to the base, so callers list only the outer ones and
    // must leave ClassItem out.
    outerFrames.push_back(FrameShape{OV::SOUND::ClassItem});
    item.frames = std::move(outerFrames);
    item.children = std::move(children);
    return item;
}

inline ItemShape presetItem(uint8_t idByte, std::vector<std::pair<uint32_t, ItemShape>> children = {}) {
    using namespace OV::SOUND;
    return itemOf(idByte,
                  {{ClassPreset, presetOwn(0, 7, "1.7.0.0")}, {ClassAuthorization, authorizationOwn(2)}},
                  std::move(children));
}

inline Bytes block37() {
    Bytes block;
    // The bytes run from 0xA0 to 0xC4 without a repeat, so a shifted or shortened copy of the
    // block differs from it.
    for (uint8_t i = 0; i < 37; ++i)
        block.push_back(static_cast<uint8_t>(0xA0 + i));
    return block;
}

// A root with a reference and an authorization block of 37 bytes; a preset with its preset chunk;
// a bank with two presets; resources with a two-channel audio sample, a picture and a binary chunk;
// both reference items.
inline ItemShape completeDocument() {
    using namespace OV::SOUND;
    const ItemShape presetChunk =
        itemOf(3, {{ClassPresetChunkItem, presetChunkOwn("state-bytes", 0x70727374, 9)}});
    const ItemShape bank = itemOf(11,
                                  {{ClassBank,
                                    [] {
                                        // putWide appends to a buffer and returns nothing usable
                                        // here, hence the lambda that is called in place.
                                        Bytes b = own({1});
                                        putWide(b, "Factory");
                                        return b;
                                    }()}},
                                  {{0, itemOf(12, {{ClassPresetContainer, own({1})}},
                                              {{100, presetItem(13)}, {101, presetItem(14)}})}});
    const ItemShape resources = itemOf(
        20, {{ClassResources, own({1})}},
        {{100,
          plain(21, {{0, itemOf(22, {{ClassAudioSampleItem,
                                      audioOwn(44100, {{0.5f, -0.25f, 1.0f}, {0.125f, 0.0f, -1.0f}})}})}})},
         {101, plain(23, {{0, itemOf(24, {{ClassPictureItem, pictureOwn(2, 3, "/pictures/cover.png")},
                                          {ClassBinaryChunkItem, binaryChunkOwn("\x89PNG", 0)}})}})},
         {102, plain(25, {{0, itemOf(26, {{ClassBinaryChunkItem, binaryChunkOwn("abc", 4)}})}})}});
    // The id bytes of the items are all different, and the 9 inside the root's own data belongs to
    // none of them. Keep both true when adding an item, or two ids can no longer be told apart.
    return itemOf(1,
                  {{ClassRepositoryRoot,
                    rootOwn(0x0010700E, 0x5244534F, 1, referenceRecord(3, "Alpha", "Beta", "140"), 9)},
                   {ClassAuthorization, authorizationOwn(1, block37())}},
                  {{0, presetItem(2, {{1, presetChunk}})},
                   {1, itemOf(10, {{ClassBankContainer, own({1, 0xFFFFFFFF})}}, {{100, bank}})},
                   {2, resources},
                   {3, itemOf(30, {{ClassExternalFileReference,
                                    [] {
                                        Bytes b = own({1});
                                        const Bytes r =
                                            referenceRecord(2, "Library", "Sounds/Pad.ovs", "00G");
                                        b.insert(b.end(), r.begin(), r.end());
                                        return b;
                                    }()}})},
                   {4, itemOf(31, {{ClassInternalResourceReferenceItem, own({1, 2, 0})}})}});
}

} // namespace OvSoundTests
