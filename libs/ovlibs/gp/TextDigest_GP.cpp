// Digests through OpenSSL's EVP message-digest interface; the context is freed on every path.
#include "gp/TextDigest_GP.h"

#include "gp/StringUtilities_GP.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <openssl/evp.h>

namespace OV::GP {

namespace {

// A digest kind selects an OpenSSL algorithm, digest runs the init, update and final steps over
// the bytes, and hashToHex turns the result into text. A failure at any of those steps ends in an
// empty vector, the same result as for an unknown kind. parseHexInt stands apart and shares
// nothing with them.
const EVP_MD* messageDigest(int32_t kind) {
    switch (kind) {
    case kDigestMd5:
        return EVP_md5();
    case kDigestSha1:
        return EVP_sha1();
    case kDigestSha256:
        return EVP_sha256();
    default:
        return nullptr;
    }
}

struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

} // namespace

std::vector<uint8_t> digest(const void* data, size_t size, int32_t kind) {
    const EVP_MD* md = messageDigest(kind);
    if (!md) return {};
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), md, nullptr) != 1) return {};
    if (EVP_DigestUpdate(context.get(), data, data ? size : 0) != 1) return {};
    unsigned char buffer[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), buffer, &length) != 1) return {};
    return std::vector<uint8_t>(buffer, buffer + length);
}

std::string hashToHex(const std::string& text, int32_t kind) {
    return bytesToHex(digest(text.data(), text.size(), kind));
}

int64_t parseHexInt(const std::string& text, size_t pos, int32_t& value) {
    if (pos >= text.size()) return -1;
    const char* start = text.c_str() + pos;
    char* end = nullptr;
    // strtoll sets errno only on failure, so a value left by an earlier call would make a good
    // number look out of range.
    errno = 0;
    const long long parsed = std::strtoll(start, &end, 16);
    if (errno != 0 || end == start) return -1;
    // Going through the unsigned types keeps the low 32 bits: "FFFFFFFF" gives -1 and "100000001"
    // gives 1.
    value = static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(parsed)));
    return end - start;
}

} // namespace OV::GP
