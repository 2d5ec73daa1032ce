// The Blowfish text cipher of the engine log and of the enciphered texts of content databases: Blowfish in
// ECB mode over the text's bytes padded with 1 to 8 zero bytes, carried as base64 text. Plain functions and
// an immutable key schedule, safe on any thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

struct bf_key_st;

namespace OV::RD3 {

// A prepared Blowfish key schedule, built once from the key bytes and wiped when it is freed.
class BlowfishKey {
public:
    BlowfishKey(const void* keyBytes, size_t size);
    // The text's bytes followed by its terminating zero byte form the key.
    static BlowfishKey fromText(const std::string& keyText);

    const bf_key_st* schedule() const { return key.get(); }

private:
    struct Wipe {
        void operator()(bf_key_st* schedule) const;
    };
    std::unique_ptr<bf_key_st, Wipe> key;
};

// Enciphering: the empty text stays empty; otherwise the bytes are padded with zero bytes to the next
// multiple of 8 above their length, enciphered block by block and answered as standard base64.
// Deciphering: white space around the text is ignored; the text up to the first zero byte of the deciphered
// bytes; the empty text when the base64 is bad or does not hold whole blocks.
std::string cipherText(const std::string& text, const BlowfishKey& key, bool decipher);

// The same with a key text whose bytes and terminating zero form the key; an empty text or key answers the
// text unchanged.
std::string cipherTextWithKey(const std::string& text, const std::string& key, bool decipher);

} // namespace OV::RD3
