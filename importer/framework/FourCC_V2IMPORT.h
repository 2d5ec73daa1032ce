// Four-character codes of the older host's documents and object model: chunk tags, object codes,
// group codes and most module parameter ids. The first character is the most significant byte and
// blanks are kept, so "mix " is 0x6D697820. Every code in the importer is made with this function.
#pragma once

#include <cstdint>

namespace OV::V2IMPORT {

constexpr std::uint32_t fourCC(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

} // namespace OV::V2IMPORT
