// Fuzz entry: arbitrary bytes as a document whose top item is a subtree, an encryption or an
// application-specific item, so mutations reach the packed payload, its size bounds and the nested
// holder tree. Any crash, leak, unbounded allocation or read past the input is a finding; so is a
// document that reads, is written, and whose written form does not settle by the second rewrite
// (the first may regroup sound-information attributes of hidden presets).
#include "ov-sound/BinaryChunkItem_SOUND.h"
#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/ItemWriter_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/SubtreeItem_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/MemoryStream_GP.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace OV::FUZZ::SubtreeFuzz {

namespace {

using OV::GP::IStorage;
using OV::GP::MemoryStream;

std::vector<uint8_t> written(const OV::SOUND::Item& item) {
    MemoryStream out;
    out.memoryStorage.openWithGrowthFactor(IStorage::ModeReadWrite, 1024, 1.0f);
    OV::SOUND::WriteContext context;
    if (OV::SOUND::writeItem(item, out, context) != OV::SOUND::ResultSuccess) return {};
    const uint8_t* bytes = out.memoryStorage.data();
    return {bytes, bytes + out.memoryStorage.tell64()};
}

uint32_t readInto(OV::SOUND::Item& item, const uint8_t* data, size_t size) {
    MemoryStream source;
    source.memoryStorage.openBuffer(IStorage::ModeRead, data, size);
    OV::SOUND::ReadContext context;
    const uint32_t code = OV::SOUND::readItem(item, source, context);
    if (source.memoryStorage.tell64() > static_cast<int64_t>(size)) __builtin_trap();
    return code;
}

template <typename T> void check(const uint8_t* data, size_t size) {
    T item;
    if (!OV::SOUND::isSuccessCode(readInto(item, data, size))) return;
    const std::vector<uint8_t> first = written(item);
    if (first.empty()) __builtin_trap();
    T again;
    if (readInto(again, first.data(), first.size()) != OV::SOUND::ResultSuccess) __builtin_trap();
    const std::vector<uint8_t> second = written(again);
    T third;
    if (readInto(third, second.data(), second.size()) != OV::SOUND::ResultSuccess) __builtin_trap();
    if (written(third) != second) __builtin_trap();
}

std::unique_ptr<OV::SOUND::Item> chunk(const char* text, size_t repeat) {
    auto item = std::make_unique<OV::SOUND::BinaryChunkItem>();
    std::vector<char> bytes;
    for (size_t i = 0; i < repeat; ++i)
        bytes.insert(bytes.end(), text, text + std::strlen(text));
    item->getChunk().assign(bytes.data(), bytes.size());
    return item;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
    check<OV::SOUND::SubtreeItem>(data, size);
    check<OV::SOUND::EncryptionItem>(data, size);
    check<OV::SOUND::AppSpecific>(data, size);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
    std::vector<std::vector<uint8_t>> out;
    out.push_back(written(OV::SOUND::SubtreeItem()));

    OV::SOUND::SubtreeItem packed;
    auto first = chunk("filter cutoff ", 40);
    packed.getHolder().addChild(first);
    auto second = chunk("lfo", 3);
    packed.getHolder().addChild(second);
    out.push_back(written(packed));
    packed.setPacked(false);
    out.push_back(written(packed));

    OV::SOUND::EncryptionItem state;
    auto stateChunk = chunk("state", 50);
    state.getHolder().addChild(stateChunk);
    state.setPacked(true);
    out.push_back(written(state));

    OV::SOUND::AppSpecific app;
    auto hidden = chunk("hidden", 4);
    app.addChild(hidden);
    out.push_back(written(app));
    return out;
}

} // namespace OV::FUZZ::SubtreeFuzz
