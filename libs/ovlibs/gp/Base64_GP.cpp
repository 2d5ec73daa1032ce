// RFC 4648 base64: three bytes to four characters, the last group padded with '='.
#include "gp/Base64_GP.h"

#include <array>
#include <stdexcept>

namespace OV::GP {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers are negative, so one test for v < 0 in the decoder catches a foreign byte and a
// misplaced '=' alike.
constexpr int8_t kInvalid = -1;
constexpr int8_t kPad = -2;

// Covers all 256 byte values, so any input byte cast to unsigned char is a valid index. It is
// evaluated at compile time and needs no initialisation at run time.
constexpr std::array<int8_t, 256> makeDecodeTable() {
    std::array<int8_t, 256> table{};
    for (auto& v : table)
        v = kInvalid;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    table['='] = kPad;
    return table;
}

constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

[[noreturn]] void decodeError() {
    throw std::logic_error("error: base64 decode error");
}

} // namespace

std::string base64Encode(const void* data, size_t size) {
    const auto* in = static_cast<const uint8_t*>(data);
    // Rounds up to whole groups: 0 bytes give 0 characters, 1 to 3 give 4, and 4 give 8.
    std::string out((size + 2) / 3 * 4, '=');
    char* o = out.data();
    size_t i = 0;
    // Written as i + 3 <= size because size - 3 would wrap around for inputs shorter than three
    // bytes.
    for (; i + 3 <= size; i += 3, o += 4) {
        // The bytes 4D 61 6E form 0x4D616E, whose six-bit parts 19, 22, 5 and 46 give "TWFu".
        const uint32_t v = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kAlphabet[(v >> 6) & 63];
        o[3] = kAlphabet[v & 63];
    }
    // The tail keeps the '=' it was filled with where no bits are left.
    if (const size_t rest = size - i; rest > 0) {
        // A lone byte 4D becomes 0x4D0000, parts 19 and 16, hence "TQ==". The second byte is read
        // only when it exists.
        const uint32_t v = uint32_t(in[i]) << 16 | (rest == 2 ? uint32_t(in[i + 1]) << 8 : 0);
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::vector<uint8_t> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) throw std::logic_error("error: missing padding in base64 input string");
    // Sized for a text without padding; the final resize cuts the one or two bytes that padding
    // takes away. An empty text gives an empty result.
    std::vector<uint8_t> out(text.size() / 4 * 3);
    size_t written = 0;
    for (size_t i = 0; i < text.size(); i += 4) {
        int8_t v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = kDecode[static_cast<unsigned char>(text[i + k])];
        const bool last = i + 4 == text.size();
        // Padding may only end the last group, as "x==" or "xx=" after at least two characters.
        int pads = 0;
        if (last && v[3] == kPad) pads = v[2] == kPad ? 2 : 1;
        // Must come before the shifts, which would turn a negative marker into garbage bits. In
        // "TQ=A" the last character is no pad, so pads stays 0 and the '=' at index 2 is rejected.
        for (int k = 0; k < 4 - pads; ++k)
            if (v[k] < 0) decodeError();
        const uint32_t bits = uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 |
                              uint32_t(pads < 2 ? v[2] : 0) << 6 | uint32_t(pads < 1 ? v[3] : 0);
        out[written++] = static_cast<uint8_t>(bits >> 16);
        if (pads < 2) out[written++] = static_cast<uint8_t>(bits >> 8);
        if (pads < 1) out[written++] = static_cast<uint8_t>(bits);
    }
    out.resize(written);
    return out;
}

} // namespace OV::GP
