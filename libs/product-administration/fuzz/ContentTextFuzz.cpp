// Fuzz entry: arbitrary bytes as an enciphered text of a content database's row: the first two bytes give
// the row's generator position, the rest is the stored text (base64 of Blowfish blocks), deciphered the way
// the resource finders and the category database decipher their rows. A text that deciphers without a zero
// byte is enciphered again and must decipher back to itself. Seeds are texts our own cipher enciphers. Any
// crash, leak, hang or read past the input is a finding.
#include "product-administration/engine/TextCipher_RD3.h"
#include "product-administration/resources/ResourceFinder_RD3.h"
#include "product-administration/resources/ResourceSeed_RD3.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OV::FUZZ::ContentTextFuzz {

namespace {

OV::RD3::BlowfishKey keyAt(uint64_t position) {
    return OV::RD3::BlowfishKey::fromText(
        std::to_string(*OV::RD3::randomSequenceValue(position, OV::RD3::resourceCipherSeed)));
}

std::vector<uint8_t> seed(uint16_t position, const std::string& text) {
    const std::string stored = OV::RD3::cipherText(text, keyAt(position), false);
    std::string bytes = {static_cast<char>(position & 0xFF), static_cast<char>(position >> 8)};
    bytes += stored;
    return {bytes.begin(), bytes.end()};
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint64_t position = data[0] | uint64_t{data[1]} << 8;
    const std::string stored(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::optional<std::string> plain = OV::RD3::decipherStoredText(stored, position);
    if (!plain || plain->empty()) return 0;
    const OV::RD3::BlowfishKey key = keyAt(position);
    if (OV::RD3::cipherText(OV::RD3::cipherText(*plain, key, false), key, true) != *plain) __builtin_trap();
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    return {seed(0, "Deep Bass"), seed(5, "Warm Pad"), seed(1, "pictures/Gr\xc3\xbcn.png"),
            seed(401, std::string(64, 'x')), seed(2, "12345678")};
}

} // namespace OV::FUZZ::ContentTextFuzz
