// Builds container bytes for the tests of the foundation's containers and of their users: TOC blocks and
// header records laid out field by field from the format's tables, independently of the library's own
// record code. Header-only, for test programs, fuzz entries and benchmarks.
#pragma once

#include "gp/TextConversion_GP.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OvGpContainerTests {

using Bytes = std::string;

inline void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}
inline void put64(Bytes& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}
inline uint32_t get32(const Bytes& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}
// UTF-16LE units of a UTF-8 text, at most maxUnits of them.
inline void putUtf16(Bytes& b, size_t at, const std::string& text, size_t maxUnits) {
    const std::u16string units = OV::GP::toWide(text);
    for (size_t i = 0; i < units.size() && i < maxUnits; ++i) {
        b[at + 2 * i] = static_cast<char>(units[i] & 0xFF);
        b[at + 2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
}

inline const char* const kHeaderMarker = "/\\ OV FC MTD  /\\";
inline const char* const kTocMarker = "/\\ OV FC TOC  /\\";

struct Entry {
    std::string name;
    uint32_t id = 0;
    uint32_t version = 1;
    Bytes data;
    uint64_t attributeA = 0;
    uint64_t attributeB = 0;
};

struct Block {
    uint32_t format = 0;
    bool idMap = false;
    // The end record holds 0 ("the data size") instead of the end offset.
    bool zeroEnd = false;
    std::vector<Entry> entries;
};

inline uint32_t recordSize(uint32_t format) {
    return format == 1 ? 640 : 160;
}

// One TOC block: header, optional id map, entries, end record, data area.
inline Bytes tocBlock(const Block& block) {
    const uint32_t r = recordSize(block.format);
    const uint32_t n = static_cast<uint32_t>(block.entries.size());
    Bytes data;
    std::vector<uint64_t> offsets;
    for (const Entry& e : block.entries) {
        offsets.push_back(data.size());
        data += e.data;
    }
    Bytes out(r, '\0');
    put32(out, 0x00, block.format);
    put32(out, 0x04, 0);
    for (int i = 0x08; i < 0x10; ++i)
        out[i] = static_cast<char>(0xF0);
    put32(out, 0x10, n);
    put32(out, 0x14, block.idMap ? 1 : 0);
    put64(out, 0x18, data.size());
    std::memcpy(&out[0x20], kTocMarker, 16);
    if (block.idMap) {
        std::vector<std::pair<uint32_t, uint32_t>> pairs; // (id, index)
        for (uint32_t i = 0; i < n; ++i)
            pairs.emplace_back(block.entries[i].id, i);
        std::sort(pairs.begin(), pairs.end());
        for (const auto& [id, index] : pairs) {
            Bytes pair(8, '\0');
            put32(pair, 0, index);
            put32(pair, 4, id);
            out += pair;
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        const Entry& e = block.entries[i];
        Bytes record(r, '\0');
        put64(record, 0x00, offsets[i]);
        put32(record, 0x08, e.id);
        put32(record, 0x0C, e.version);
        put64(record, 0x10, e.attributeA);
        put64(record, 0x18, e.attributeB);
        putUtf16(record, 0x20, e.name, (r - 0x20) / 2);
        out += record;
    }
    Bytes end(r, '\0');
    put64(end, 0, block.zeroEnd ? 0 : data.size());
    out += end;
    return out + data;
}

// A 256-byte header record with its fields as the format places them.
inline Bytes headerRecord(uint32_t type, uint32_t value, uint32_t count, uint32_t following,
                          const std::string& version = "") {
    Bytes out(256, '\0');
    std::memcpy(&out[0], kHeaderMarker, 16);
    putUtf16(out, 0x42, version, 32);
    put32(out, 0x84, type);
    put32(out, 0x88, value);
    put32(out, 0x90, count);
    put32(out, 0x94, following);
    return out;
}

inline void writeFile(const std::filesystem::path& path, const Bytes& content) {
    std::ofstream(path, std::ios::binary) << content;
}

inline Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Text of n bytes that differs at every position, so misplaced reads show.
inline Bytes pattern(size_t n, uint8_t seed) {
    Bytes out(n, '\0');
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>((i * 7 + seed * 13 + i / 251) & 0xFF);
    return out;
}

} // namespace OvGpContainerTests
