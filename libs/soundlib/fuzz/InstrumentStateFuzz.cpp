// Fuzz entry: arbitrary bytes as the chunk list of an instrument's state (both header byte orders), so
// mutations reach the 'bank' chunk with its numbered entry records of every version, 'batc' and the
// controller pages with their lengths. Any crash, leak, unbounded allocation or read past the input is a
// finding; so is a state that reads and whose written form does not read back to the same bytes.
#include "gp/MemoryStream_GP.h"
#include "soundlib/Instrument_SND.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::FUZZ::InstrumentStateFuzz {

namespace {

using OV::GP::IStorage;
using OV::GP::MemoryStream;
using OV::SND::fourCC;

// The instrument base's own chunks only; no host, no database.
class StateOnly : public OV::SND::Instrument {
public:
    StateOnly() : Instrument(nullptr, 0) { programList.resize(kProgramCount); }
    void process() override {}
    void activate() override {}
    void channelEnablesChanged() override {}
    void setSampleRate(uint32_t) override {}
    void reset() override {}
    void* makeEntryPayload(OV::GP::Stream&, uint64_t) override { return nullptr; }
    void getStateChunkIds(std::vector<uint32_t>& ids, int32_t) override {
        ids = {fourCC("bank"), fourCC("ctpg")};
    }
};

std::vector<uint8_t> written(StateOnly& instrument) {
    MemoryStream out;
    out.memoryStorage.openWithGrowthFactor(IStorage::ModeReadWrite, 1024, 1.0f);
    if (!instrument.writePresetChunks(out, 1)) return {};
    const uint8_t* bytes = out.memoryStorage.data();
    return {bytes, bytes + out.memoryStorage.tell64()};
}

bool readInto(StateOnly& instrument, const uint8_t* data, size_t size) {
    MemoryStream in;
    in.memoryStorage.openBuffer(IStorage::ModeRead, data, size);
    const bool read = instrument.readPresetChunks(in, size, 1);
    if (in.memoryStorage.tell64() > static_cast<int64_t>(size)) __builtin_trap();
    return read;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    StateOnly instrument;
    if (!readInto(instrument, data, size)) return 0;
    const std::vector<uint8_t> first = written(instrument);
    if (first.empty()) __builtin_trap();
    StateOnly again;
    if (!readInto(again, first.data(), first.size())) __builtin_trap();
    if (written(again) != first) __builtin_trap();
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    StateOnly empty;
    out.push_back(written(empty));

    StateOnly full;
    full.programListEnabled = true;
    full.currentProgramIndex = 2;
    full.programList[0] = {"Lead", "/sounds/Lead.ohsv", nullptr};
    full.programList[2] = {"Pad 2.0", "/sounds/Pad 2.0.ohsv", nullptr};
    full.programList[127] = {"Last", "/sounds/Last.ohsv", nullptr};
    full.controllerPages =
        std::make_unique<std::vector<uint8_t>>(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
    out.push_back(written(full));

    // A 'batc' chunk, and the same list with its headers in the other byte order.
    MemoryStream list;
    list.memoryStorage.openWithGrowthFactor(IStorage::ModeReadWrite, 256, 1.0f);
    list.writeUInt32(2);
    list.writeUInt64(4);
    list.writeUInt32(fourCC("batc"));
    list.writeUInt32(1);
    list.writeUInt64(4);
    list.writeUInt32(fourCC("ctpg"));
    list.writeUInt32(fourCC("EMTY"));
    const uint8_t* bytes = list.memoryStorage.data();
    std::vector<uint8_t> little(bytes, bytes + list.memoryStorage.tell64());
    out.push_back(little);
    std::vector<uint8_t> big = little;
    auto swap = [&](size_t at, size_t width) {
        for (size_t i = 0; i < width / 2; ++i)
            std::swap(big[at + i], big[at + width - 1 - i]);
    };
    swap(0, 4);
    for (size_t at = 4; at + 12 <= big.size(); at += 12 + 4) {
        swap(at, 8);
        swap(at + 8, 4);
    }
    out.push_back(big);
    return out;
}

} // namespace OV::FUZZ::InstrumentStateFuzz
