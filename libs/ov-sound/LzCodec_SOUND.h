// The block codec of compressed subtree payloads: an LZ77 format with two levels (level 1 for
// inputs below 64 KiB, level 2 with longer matches and distances beyond 8 KiB), and a decoder that
// checks every length and distance against its input and output before it copies a byte.
// Pure functions on caller buffers, callable from any thread.
#pragma once

#include <cstdint>

namespace OV::SOUND {

// Output room the compressors need for an input of the given length: the larger of length * 1.05
// and 66 bytes.
uint32_t lzCompressBound(uint32_t length);

// Compresses length bytes into output (at least lzCompressBound(length) bytes); answers the bytes
// written. Level 1 below 65,536 bytes, level 2 from there on.
uint32_t lzCompress(const uint8_t* input, uint32_t length, uint8_t* output);

// Expands a block into at most capacity bytes; answers the bytes produced, 0 for a malformed block,
// one that would need more room than capacity, or a level mark other than 0 and 1.
uint32_t lzDecompress(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity);

uint32_t lzCompressLevel1(const uint8_t* input, uint32_t length, uint8_t* output);
uint32_t lzCompressLevel2(const uint8_t* input, uint32_t length, uint8_t* output);
uint32_t lzDecompressLevel1(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity);
uint32_t lzDecompressLevel2(const uint8_t* input, uint32_t length, uint8_t* output, uint32_t capacity);

} // namespace OV::SOUND
