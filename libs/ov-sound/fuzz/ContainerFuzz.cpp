// Fuzz entry: arbitrary bytes as a sound container document, read the ways callers do (every
// item, a filtered read that skips most own frames, a read stopped by a depth limit). Any crash,
// leak, unbounded allocation, read or seek past the input is a finding; so is a document that
// reads, is written back, and whose written form does not settle by the second rewrite (the first
// may regroup sound-information attributes that do not fit the attribute tables).
#include "ov-sound/Bank_SOUND.h"
#include "ov-sound/BinaryChunkItem_SOUND.h"
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/ItemWriter_SOUND.h"
#include "ov-sound/Item_SOUND.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/SoundInfoItem_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/MemoryStream_GP.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace OV::FUZZ::ContainerFuzz {

namespace {

using OV::GP::IStorage;
using OV::GP::MemoryStream;

bool written(const OV::SOUND::Item& item, MemoryStream& out) {
    out.memoryStorage.openWithGrowthFactor(IStorage::ModeReadWrite, 1024, 1.0f);
    OV::SOUND::WriteContext context;
    return OV::SOUND::writeItem(item, out, context) == OV::SOUND::ResultSuccess;
}

// Reads the written document back (which must succeed) and writes it again.
void rewritten(MemoryStream& document, MemoryStream& out) {
    MemoryStream again;
    again.memoryStorage.openBuffer(IStorage::ModeRead, document.memoryStorage.data(),
                                   static_cast<uint64_t>(document.memoryStorage.tell64()));
    OV::SOUND::ReadContext fresh;
    OV::SOUND::Item back;
    if (OV::SOUND::readItem(back, again, fresh) != OV::SOUND::ResultSuccess) __builtin_trap();
    if (!written(back, out)) __builtin_trap();
}

bool sameBytes(MemoryStream& a, MemoryStream& b) {
    const int64_t size = a.memoryStorage.tell64();
    return size == b.memoryStorage.tell64() &&
           std::memcmp(a.memoryStorage.data(), b.memoryStorage.data(), static_cast<size_t>(size)) == 0;
}

std::vector<uint8_t> documentBytes(const OV::SOUND::Item& root) {
    MemoryStream out;
    if (!written(root, out)) return {};
    const uint8_t* bytes = out.memoryStorage.data();
    return {bytes, bytes + out.memoryStorage.tell64()};
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
    for (int pass = 0; pass < 3; ++pass) {
        MemoryStream source;
        source.memoryStorage.openBuffer(IStorage::ModeRead, data, size);
        OV::SOUND::ReadContext context;
        if (pass == 1) {
            context.setFilterMode(OV::SOUND::ReadContext::ReadWantedOnly);
            context.addWantedClass(131, OV::SOUND::kItemMagic);
        }
        if (pass == 2) context.depthLimit = 3;
        OV::SOUND::peekItemUuid(source);
        OV::SOUND::peekFrameList(source);
        OV::SOUND::Item root;
        const uint32_t code = OV::SOUND::readItem(root, source, context);
        if (source.memoryStorage.tell64() > static_cast<int64_t>(size)) __builtin_trap();
        if (pass == 1 || !OV::SOUND::isSuccessCode(code)) continue;

        MemoryStream first;
        if (!written(root, first)) __builtin_trap();
        MemoryStream second;
        rewritten(first, second);
        MemoryStream third;
        rewritten(second, third);
        if (!sameBytes(second, third)) __builtin_trap();
    }
    return 0;
}

// Documents our writer makes: an empty item, a tree of plain children, a bank of presets and a
// binary chunk, so the mutations reach every frame kind the reader knows.
std::vector<std::vector<uint8_t>> seeds() {
    OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
    std::vector<std::vector<uint8_t>> out;
    out.push_back(documentBytes(OV::SOUND::Item()));

    OV::SOUND::Item tree;
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<OV::SOUND::Item> child = std::make_unique<OV::SOUND::Item>();
        tree.addChild(child);
    }
    out.push_back(documentBytes(tree));

    OV::SOUND::Bank bank;
    bank.name = "Seed bank";
    bank.createPreset();
    bank.createPreset();
    out.push_back(documentBytes(bank));

    OV::SOUND::Item holder;
    std::unique_ptr<OV::SOUND::Item> chunk = std::make_unique<OV::SOUND::BinaryChunkItem>();
    static_cast<OV::SOUND::BinaryChunkItem&>(*chunk).trailer = 0x5A5A;
    holder.addChild(chunk);
    out.push_back(documentBytes(holder));

    // A preset whose sound information has a SubType filed under another Type: its first rewrite
    // regroups the attributes.
    OV::SOUND::Item document;
    std::unique_ptr<OV::SOUND::Item> preset = std::make_unique<OV::SOUND::Preset>();
    if (auto* info = dynamic_cast<OV::SOUND::SoundInfoItem*>(preset->getChildren().get(0))) {
        info->getMetadata().setDeviceTypeFlags(OV::SOUND::SoundMetadata::kInstrumentFlag);
        info->getMetadata().addTypePath("Bass", "Soft Lead", "Round");
        info->getMetadata().addMode("Dry");
    }
    document.addChild(preset);
    out.push_back(documentBytes(document));
    return out;
}

} // namespace OV::FUZZ::ContainerFuzz
