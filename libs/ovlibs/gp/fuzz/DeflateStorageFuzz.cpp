// Fuzz entry: arbitrary bytes as the zlib stream of a deflate storage, read the ways owners do: all
// at once with a size hint (straight into the caller's buffer), in pieces, with forward and
// backward seeks. Seeds are streams our deflater writes.
#include "gp/MemoryStorage_GP.h"
#include "gp/ZLibStorage_GP.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::FUZZ::DeflateStorageFuzz {

using OV::GP::IStorage;

int fuzzOne(const uint8_t* data, size_t size) {
    // The first byte picks the size hint an owner would pass (the chunk's stored size).
    const uint64_t hint = size > 0 ? uint64_t(data[0]) * 37u : 0u;
    for (const uint64_t expected : {uint64_t(0), hint, uint64_t(1) << 40}) {
        OV::GP::MemoryStorage target;
        target.openBuffer(IStorage::ModeRead, data, size);
        OV::GP::ZLibStorage storage;
        if (!storage.open(&target, 9, expected)) continue;
        std::vector<uint8_t> buffer(4096);
        storage.read(buffer.data(), expected != 0 && expected <= buffer.size() ? expected : buffer.size());
        storage.seek64(5, IStorage::FromStart);
        storage.read(buffer.data(), 100);
        storage.seek64(300, IStorage::FromCurrent);
        storage.read(buffer.data(), 17);
        storage.tell64();
        storage.rewind();
        while (storage.read(buffer.data(), 1000) == 1000) {
        }
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    for (const size_t length : {size_t(0), size_t(1200)}) {
        std::vector<uint8_t> content(length);
        for (size_t i = 0; i < length; ++i)
            content[i] = static_cast<uint8_t>((i * 7) ^ (i >> 3));
        OV::GP::MemoryStorage target;
        target.open(IStorage::ModeWrite, 0, 1);
        {
            OV::GP::ZLibStorage storage;
            if (!storage.open(&target, 6, 0)) continue;
            storage.write(content.data(), content.size());
            storage.write(nullptr, 0);
        }
        out.emplace_back(target.data(), target.data() + target.getPosition());
    }
    return out;
}

} // namespace OV::FUZZ::DeflateStorageFuzz
