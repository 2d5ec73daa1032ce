// Blowfish ECB through OpenSSL's low-level block functions. OpenSSL 3 deprecates them in favour of the
// EVP interface, which offers Blowfish only through the legacy provider; the low-level calls give the same
// bytes without loading a provider, so their deprecation is silenced here and nowhere else.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <openssl/crypto.h>

#include "product-administration/engine/TextCipher_RD3.h"

#include "gp/Base64_GP.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace OV::RD3 {

namespace {

constexpr size_t kBlock = BF_BLOCK;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

void BlowfishKey::Wipe::operator()(bf_key_st* schedule) const {
    OPENSSL_cleanse(schedule, sizeof(BF_KEY));
    delete schedule;
}

BlowfishKey::BlowfishKey(const void* keyBytes, size_t size) : key(new BF_KEY{}) {
    // Blowfish uses at most 72 key bytes; more would change nothing.
    const int length = static_cast<int>(std::min<size_t>(size, 72));
    BF_set_key(key.get(), length, static_cast<const unsigned char*>(keyBytes));
}

BlowfishKey BlowfishKey::fromText(const std::string& keyText) {
    return BlowfishKey(keyText.c_str(), keyText.size() + 1);
}

std::string cipherText(const std::string& text, const BlowfishKey& key, bool decipher) {
    if (!decipher) {
        if (text.empty()) return text;
        std::vector<unsigned char> bytes((text.size() / kBlock + 1) * kBlock, 0);
        std::memcpy(bytes.data(), text.data(), text.size());
        for (size_t at = 0; at < bytes.size(); at += kBlock)
            BF_ecb_encrypt(bytes.data() + at, bytes.data() + at, key.schedule(), BF_ENCRYPT);
        return GP::base64Encode(bytes.data(), bytes.size());
    }

    size_t first = 0;
    size_t last = text.size();
    while (first < last && isSpace(text[first]))
        ++first;
    while (last > first && isSpace(text[last - 1]))
        --last;
    std::vector<uint8_t> bytes;
    try {
        bytes = GP::base64Decode(std::string_view(text).substr(first, last - first));
    } catch (const std::logic_error&) {
        return {};
    }
    // A partial block cannot be deciphered; reading it whole would run past the buffer.
    if (bytes.size() % kBlock != 0) return {};
    for (size_t at = 0; at < bytes.size(); at += kBlock)
        BF_ecb_encrypt(bytes.data() + at, bytes.data() + at, key.schedule(), BF_DECRYPT);
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
    return std::string(bytes.begin(), end);
}

std::string cipherTextWithKey(const std::string& text, const std::string& key, bool decipher) {
    if (text.empty() || key.empty()) return text;
    return cipherText(text, BlowfishKey::fromText(key), decipher);
}

} // namespace OV::RD3
