// Fuzz entry: arbitrary bytes as a compressed block (expanded at both levels into a bounded buffer),
// and as plain data compressed at both levels and expanded again. Any access outside the buffers is
// a finding, and so is data that does not come back exactly.
#include "ov-sound/LzCodec_SOUND.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace OV::FUZZ::LzCodecFuzz {

namespace {

void roundTrip(const uint8_t* data, uint32_t size, uint32_t (*compress)(const uint8_t*, uint32_t, uint8_t*)) {
    std::vector<uint8_t> block(OV::SOUND::lzCompressBound(size));
    const uint32_t n = compress(data, size, block.data());
    if (n > block.size()) __builtin_trap();
    std::vector<uint8_t> back(size);
    if (OV::SOUND::lzDecompress(block.data(), n, back.data(), size) != size) __builtin_trap();
    if (size != 0 && std::memcmp(back.data(), data, size) != 0) __builtin_trap();
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const uint32_t n = static_cast<uint32_t>(size);
    // The first byte picks the room: from too little up to a block's most generous expansion.
    const uint32_t capacity =
        size == 0 ? 0 : std::min<uint32_t>(1u << 18, (data[0] % 8 + 1) * 64u * n / 4 + 1);
    std::vector<uint8_t> out(capacity);
    for (auto expand :
         {OV::SOUND::lzDecompressLevel1, OV::SOUND::lzDecompressLevel2, OV::SOUND::lzDecompress}) {
        if (expand(data, n, out.data(), capacity) > capacity) __builtin_trap();
    }
    roundTrip(data, n, OV::SOUND::lzCompressLevel1);
    roundTrip(data, n, OV::SOUND::lzCompressLevel2);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> all;
    std::vector<uint8_t> text(600);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint8_t>("oscillator "[i % 11] + (i / 200));
    for (auto compress : {OV::SOUND::lzCompressLevel1, OV::SOUND::lzCompressLevel2}) {
        std::vector<uint8_t> block(OV::SOUND::lzCompressBound(static_cast<uint32_t>(text.size())));
        block.resize(compress(text.data(), static_cast<uint32_t>(text.size()), block.data()));
        all.push_back(block);
    }
    all.push_back(text);
    all.push_back({0x21, 'a', 'b', 0xFF, 255, 3, 255, 0, 0});
    return all;
}

} // namespace OV::FUZZ::LzCodecFuzz
