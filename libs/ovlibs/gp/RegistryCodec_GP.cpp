// Registry lock and value encodings.
#include "gp/RegistryCodec_GP.h"

#include "gp/TextConversion_GP.h"

namespace OV::GP::DETAIL {

using OV::PLATFORM::RegistryValue;

// Converts numbers and text to registry value bytes and back, next to the process-wide lock that
// guards registry work. Encoders and decoders share one little-endian layout, and a decoder that
// returns false has not touched its output.
std::recursive_mutex& registryLock() {
    static std::recursive_mutex lock;
    return lock;
}

std::vector<uint8_t> encodeDword(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

std::vector<uint8_t> encodeString(const std::string& text) {
    std::u16string wide = toWide(text);
    std::vector<uint8_t> data;
    data.reserve((wide.size() + 1) * 2);
    for (char16_t unit : wide) {
        data.push_back(static_cast<uint8_t>(unit));
        data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    // The terminator is part of the stored data: "A" becomes the bytes 41 00 00 00.
    data.push_back(0);
    data.push_back(0);
    return data;
}

bool decodeShortNumber(const RegistryValue& value, uint32_t& out) {
    // A fifth byte would need a shift by 32, which is undefined for this type. Shorter data is
    // accepted: 34 12 gives 0x1234, and no data gives 0.
    if (value.data.size() > 4) return false;
    uint32_t number = 0;
    for (size_t i = 0; i < value.data.size(); ++i)
        number |= static_cast<uint32_t>(value.data[i]) << (8 * i);
    out = number;
    return true;
}

bool decodeDword(const RegistryValue& value, uint32_t& out) {
    if (value.type != OV::PLATFORM::REG_DWORD || value.data.size() != 4) return false;
    return decodeShortNumber(value, out);
}

bool decodeString(const RegistryValue& value, std::string& out) {
    if (value.type != OV::PLATFORM::REG_SZ && value.type != OV::PLATFORM::REG_EXPAND_SZ &&
        value.type != OV::PLATFORM::REG_MULTI_SZ)
        return false;
    std::u16string wide;
    wide.reserve(value.data.size() / 2);
    // An odd trailing byte is ignored, so five bytes hold two units.
    for (size_t i = 0; i + 1 < value.data.size(); i += 2) {
        char16_t unit = static_cast<char16_t>(value.data[i] | value.data[i + 1] << 8);
        if (unit == 0) break;
        wide.push_back(unit);
    }
    out = toUtf8(wide);
    return true;
}

} // namespace OV::GP::DETAIL
