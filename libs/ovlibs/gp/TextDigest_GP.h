// Message digests of texts and byte blocks (MD5, SHA-1, SHA-256 through OpenSSL's EVP interface) and
// reading a hexadecimal number at a position of a text. Stateless, safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::GP {

// Digest kinds; any other value means no digest.
enum DigestKind : int32_t {
    kDigestMd5 = 1,    // 16 bytes
    kDigestSha1 = 2,   // 20 bytes
    kDigestSha256 = 3, // 32 bytes
};

// The digest bytes; empty for an unknown kind. A null pointer digests no bytes.
std::vector<uint8_t> digest(const void* data, size_t size, int32_t kind);
// The digest of the text's bytes as lower-case hexadecimal; empty for an unknown kind.
std::string hashToHex(const std::string& text, int32_t kind);

// Reads a number with strtoll in base 16 from pos (leading blanks, a sign and a 0x prefix allowed) and
// stores it truncated to 32 bits. The number of characters read, or -1 with value untouched when pos is
// past the text, nothing is read or the number does not fit 64 bits.
int64_t parseHexInt(const std::string& text, size_t pos, int32_t& value);

} // namespace OV::GP
