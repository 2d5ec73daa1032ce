// Fuzz entry: arbitrary bytes as a PE image whose version resource is read. Seeds are images that the
// tests' own PE writer makes (both header kinds).
#include "platform/peversion/PeVersion.h"
#include "platform/peversion/tests/PeFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace OV::FUZZ::PeVersionFuzz {

int fuzzOne(const uint8_t* data, size_t size) {
    OV::PLATFORM::FixedFileVersion version;
    OV::PLATFORM::readFixedFileVersion(std::span<const uint8_t>(data, size), version);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    PeFileWriter::Options plain;
    plain.pe32Plus = false;
    return {PeFileWriter::build(), PeFileWriter::build(plain)};
}

} // namespace OV::FUZZ::PeVersionFuzz
