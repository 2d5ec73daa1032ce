// Fuzz entry: arbitrary bytes as a registry value as the store hands it over (the first byte picks
// the type, the rest is the data), decoded by every reader of settings and keys. Seeds are values
// our encoders make.
#include "gp/RegistryCodec_GP.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::FUZZ::RegistryValuesFuzz {

using OV::PLATFORM::RegistryValue;

int fuzzOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    RegistryValue value;
    value.type = data[0] % 12u;
    value.data.assign(data + 1, data + size);
    uint32_t number = 0;
    std::string text;
    OV::GP::DETAIL::decodeShortNumber(value, number);
    OV::GP::DETAIL::decodeDword(value, number);
    OV::GP::DETAIL::decodeString(value, text);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    const auto add = [&](uint32_t type, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(type)};
        bytes.insert(bytes.end(), data.begin(), data.end());
        out.push_back(bytes);
    };
    add(OV::PLATFORM::REG_DWORD, OV::GP::DETAIL::encodeDword(0x12345678));
    add(OV::PLATFORM::REG_SZ, OV::GP::DETAIL::encodeString("Gr\xC3\xB6\xC3\x9F"
                                                           "e \xF0\x9F\x8E\xB9 settings"));
    std::vector<uint8_t> multi = OV::GP::DETAIL::encodeString("first");
    const std::vector<uint8_t> second = OV::GP::DETAIL::encodeString("second");
    multi.insert(multi.end(), second.begin(), second.end());
    multi.insert(multi.end(), {0, 0});
    add(OV::PLATFORM::REG_MULTI_SZ, multi);
    return out;
}

} // namespace OV::FUZZ::RegistryValuesFuzz
