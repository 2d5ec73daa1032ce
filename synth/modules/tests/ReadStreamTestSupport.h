// A read-only stream over a copy of some bytes, for the module tests that read records back. One
// definition for every test file of the program: the record, modulation and voice-module helpers all
// use it.
#pragma once

#include "gp/MemoryStream_GP.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace OV::HALVION::TEST {

class ReadStream {
public:
    explicit ReadStream(std::vector<uint8_t> bytes) : copy(std::move(bytes)) {
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, copy.data(), copy.size());
    }
    bool atEnd() { return stream.memoryStorage.getPosition() == copy.size(); }
    OV::GP::MemoryStream stream;

private:
    std::vector<uint8_t> copy;
};

} // namespace OV::HALVION::TEST
