// Fuzz entry: arbitrary bytes as the stored fields of a MIDI filter and a velocity modifier (the
// importer stores them straight from the older host's records), then the velocity table built and
// every event kind put through the filter. Seeds are records of fields an owner would store.
#include "media/MidiFilter_MEDIA.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace OV::FUZZ::MidiFilterFuzz {

namespace {

constexpr size_t fieldCount = 14;

int32_t field(const uint8_t* data, size_t size, size_t n) {
    uint32_t v = 0;
    for (size_t b = 0; b < 4; ++b) {
        const size_t at = 4 * n + b;
        v |= uint32_t(at < size ? data[at] : 0) << (8 * b);
    }
    return static_cast<int32_t>(v);
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    OV::MEDIA::MidiModifier modifier;
    modifier.value = field(data, size, 0);
    modifier.offset = field(data, size, 1);
    modifier.linkedValue = field(data, size, 2);
    modifier.curveType = static_cast<OV::MEDIA::MidiModifier::eCurveType>(field(data, size, 3));
    modifier.inputLow = field(data, size, 4);
    modifier.inputHigh = field(data, size, 5);
    modifier.outputLow = field(data, size, 6);
    modifier.outputHigh = field(data, size, 7);
    modifier.buildVelocityTable();
    for (int32_t v : modifier.velocityTable)
        if (v < 0 || v > 127) __builtin_trap();
    modifier.setInputLow(field(data, size, 8));
    modifier.setInputHigh(field(data, size, 9));
    modifier.setOutputLow(field(data, size, 6));
    modifier.setOutputHigh(field(data, size, 7));

    OV::MEDIA::MidiFilter filter;
    filter.statusMask = static_cast<uint32_t>(field(data, size, 10));
    filter.channelMask = static_cast<uint32_t>(field(data, size, 11));
    filter.keyLow = field(data, size, 12) >> 16;
    filter.keyHigh = field(data, size, 12) & 0xFFFF;
    filter.velocityLow = field(data, size, 13) >> 16;
    filter.velocityHigh = field(data, size, 13) & 0xFFFF;
    for (int status = 0; status < 256; status += 5)
        filter.dropsEvent(static_cast<uint8_t>(status), static_cast<uint8_t>(status / 2), 64);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    const int32_t records[][fieldCount] = {
        {0, 0, 0, 4, 1, 127, 0, 127, 1, 127, 0, 0, 127, 127},
        {5, -3, 2, 7, 20, 100, 10, 120, 30, 90, 1 << 2, 1 << 9, (36 << 16) | 96, (1 << 16) | 127},
    };
    for (const auto& record : records) {
        std::vector<uint8_t> bytes(4 * fieldCount);
        for (size_t n = 0; n < fieldCount; ++n)
            for (size_t b = 0; b < 4; ++b)
                bytes[4 * n + b] = static_cast<uint8_t>(static_cast<uint32_t>(record[n]) >> (8 * b));
        out.push_back(bytes);
    }
    return out;
}

} // namespace OV::FUZZ::MidiFilterFuzz
