// Four-character codes: chunk ids, document tags, object codes and parameter ids as one 32-bit
// value, first character most significant, blanks kept ("mix " is 0x6D697820). Every such code in
// the program is made with this function.
#pragma once

#include <cstdint>

namespace OV::GP {

constexpr uint32_t fourCC(const char (&code)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

} // namespace OV::GP
