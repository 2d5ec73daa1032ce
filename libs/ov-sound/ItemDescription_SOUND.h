// The flat, ordered list of key and value texts with which an item shows its fields and takes them
// back. Values are formatted as fmt formats one "{}" of their type; a key may occur more than once,
// and lookups take its first pair.
#pragma once

#include "gp/Version_GP.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OV::SOUND {

class ItemDescription {
public:
    using Pair = std::pair<std::string, std::string>;

    void add(std::string_view key, const char* value);
    void add(std::string_view key, const std::string& value);
    void add(std::string_view key, uint32_t value);
    void add(std::string_view key, int32_t value);
    void add(std::string_view key, uint64_t value);
    // The shortest text that reads back as the same float ("1", "0.5").
    void add(std::string_view key, float value);
    void add(std::string_view key, bool value);
    // The version's text with that many components; a text with a byte above 127 becomes empty.
    void add(std::string_view key, const GP::Version& value, int components);

    // The value of the first pair with the key; false, with `out` unchanged, when there is none.
    bool getString(std::string_view key, std::string& out) const;
    // The first pair's value read as an unsigned decimal number (leading blanks skipped, stopping at
    // the first other character; "-1" reads as all ones). `out` changes only when a number could be
    // read; the answer says whether the key was found.
    bool getUInt(std::string_view key, uint32_t& out) const;

    const std::vector<Pair>& getPairs() const { return pairs; }
    bool empty() const { return pairs.empty(); }

private:
    std::vector<Pair> pairs;
};

} // namespace OV::SOUND
