// Names that the engine turns into files of its own folders.
#include "product-administration/engine/FileNames_RD3.h"

#include "product-administration/client/Constants_PA.h"

#include <openssl/evp.h>

#include <fmt/format.h>

namespace OV::RD3 {

bool isPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string makeSafeFileName(const std::string& name) {
    std::string restored;
    const std::string_view placeholder = PA::locationSeparatorPlaceholder;
    for (size_t at = 0; at < name.size();) {
        if (name.compare(at, placeholder.size(), placeholder) == 0) {
            restored += PA::locationSeparator;
            at += placeholder.size();
        } else {
            restored += name[at++];
        }
    }
    std::string kept;
    for (char c : restored) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter || (c >= '0' && c <= '9') || c == ' ' || c == '+' || c == '-' || c == '_') kept += c;
    }
    if (kept != name) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_Digest(restored.data(), restored.size(), digest, &size, EVP_md5(), nullptr);
        std::string hex;
        for (unsigned int i = 0; i < size; ++i)
            hex += fmt::format("{:02x}", digest[i]);
        kept = fmt::format("{}_{}", kept, hex);
    }
    for (char& c : kept)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return kept;
}

} // namespace OV::RD3
