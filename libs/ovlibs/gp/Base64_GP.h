// Base64 with the standard alphabet of RFC 4648 and '=' padding, whole buffers at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace OV::GP {

std::string base64Encode(const void* data, size_t size);
inline std::string base64Encode(std::span<const uint8_t> bytes) {
    return base64Encode(bytes.data(), bytes.size());
}
inline std::string base64Encode(std::string_view bytes) {
    return base64Encode(bytes.data(), bytes.size());
}

// Throws std::logic_error "error: missing padding in base64 input string" for a length that is not a
// multiple of 4, and "error: base64 decode error" for a byte outside the alphabet or misplaced padding.
std::vector<uint8_t> base64Decode(std::string_view text);

} // namespace OV::GP
