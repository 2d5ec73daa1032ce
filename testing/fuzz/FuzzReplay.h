// The fuzz entries of the tree as the replay program sees them: a name, the entry that takes one
// input, and the seeds our own writers make. The table is generated from the fuzz/ folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::FUZZ {

using Bytes = std::vector<uint8_t>;

struct Entry {
    const char* name;
    int (*fuzzOne)(const uint8_t* data, size_t size);
    std::vector<Bytes> (*seeds)();
};

const std::vector<Entry>& entries();

} // namespace OV::FUZZ
