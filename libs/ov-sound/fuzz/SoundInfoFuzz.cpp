// Fuzz entry: arbitrary bytes as a sound-information record and as a sound-information item, so
// mutations reach the record's counts and texts and the conversion of flat attributes and
// properties into metadata. Any crash, leak, unbounded allocation or read past the input is a
// finding; so is a record that reads, is written and does not read back to the same record, and an
// item whose written form does not settle by its second rewrite (the first conversion may drop or
// regroup attributes that do not fit the tables).
#include "ov-sound/ItemReader_SOUND.h"
#include "ov-sound/ItemWriter_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"
#include "ov-sound/SoundInfoItem_SOUND.h"
#include "ov-sound/WriteContext_SOUND.h"

#include "gp/MemoryStream_GP.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::FUZZ::SoundInfoFuzz {

namespace {

using OV::GP::IStorage;
using OV::GP::MemoryStream;
using Bytes = std::vector<uint8_t>;

Bytes bytesOf(MemoryStream& stream) {
    const uint8_t* data = stream.memoryStorage.data();
    return Bytes(data, data + stream.memoryStorage.tell64());
}

Bytes recordBytes(const OV::SOUND::SoundInfoData& record) {
    MemoryStream out;
    out.memoryStorage.openWithGrowthFactor(IStorage::ModeReadWrite, 256, 1.0f);
    record.write(out);
    return bytesOf(out);
}

uint32_t readRecord(OV::SOUND::SoundInfoData& record, const uint8_t* data, size_t size) {
    MemoryStream source;
    source.memoryStorage.openBuffer(IStorage::ModeRead, data, size);
    const uint32_t code = record.read(source);
    if (source.memoryStorage.tell64() > static_cast<int64_t>(size)) __builtin_trap();
    return code;
}

Bytes itemBytes(const OV::SOUND::Item& item) {
    MemoryStream out;
    out.memoryStorage.openWithGrowthFactor(IStorage::ModeReadWrite, 256, 1.0f);
    OV::SOUND::WriteContext context;
    if (OV::SOUND::writeItem(item, out, context) != OV::SOUND::ResultSuccess) __builtin_trap();
    return bytesOf(out);
}

uint32_t readItem(OV::SOUND::Item& item, const uint8_t* data, size_t size) {
    MemoryStream source;
    source.memoryStorage.openBuffer(IStorage::ModeRead, data, size);
    OV::SOUND::ReadContext context;
    const uint32_t code = OV::SOUND::readItem(item, source, context);
    if (source.memoryStorage.tell64() > static_cast<int64_t>(size)) __builtin_trap();
    return code;
}

void checkRecord(const uint8_t* data, size_t size) {
    OV::SOUND::SoundInfoData record;
    if (readRecord(record, data, size) != OV::SOUND::ResultSuccess) return;
    const Bytes first = recordBytes(record);
    OV::SOUND::SoundInfoData again;
    if (readRecord(again, first.data(), first.size()) != OV::SOUND::ResultSuccess) __builtin_trap();
    if (!(again == record) || recordBytes(again) != first) __builtin_trap();
    // The conversions must take any record.
    OV::SOUND::SoundMetadata metadata;
    record.assignToMetadata(metadata);
    OV::SOUND::SoundInfoData flat;
    flat.assignFromItem(metadata);
}

void checkItem(const uint8_t* data, size_t size) {
    OV::SOUND::SoundInfoItem item;
    if (!OV::SOUND::isSuccessCode(readItem(item, data, size))) return;
    Bytes written = itemBytes(item);
    Bytes previous;
    for (int round = 0; round < 2; ++round) {
        OV::SOUND::SoundInfoItem again;
        if (readItem(again, written.data(), written.size()) != OV::SOUND::ResultSuccess) __builtin_trap();
        previous = written;
        written = itemBytes(again);
    }
    if (written != previous) __builtin_trap();
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
    checkRecord(data, size);
    checkItem(data, size);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
    std::vector<std::vector<uint8_t>> out;

    OV::SOUND::SoundInfoData record;
    record.name = "Glass Pad";
    record.author = "Ann";
    record.deviceKind = 1;
    record.tempoTimes10 = 1205;
    record.bankPath = {"QS8", "Pads"};
    // A SubType under another Type ("Soft Lead" is a Synth Lead) regroups on the first rewrite.
    record.attributes = {
        "Synth Pad", "Airy Pad",    "\\:Bass\\:Sub Bass\\:Deep", "\\:Bass\\:Soft Lead\\:V", "\\.Underwater",
        "\\;x",      "BrellinMulti"};
    record.attributeUserSets = {{"Airy Pad", "Mine"}};
    record.properties = {{"\\@tempo", "42F10000"}, {"\\@devicetypeflags", "1"},
                         {"\\@visib", "-1"},       {"\\@verl", "1.7.14"},
                         {"a\\\\b", "c"},          {"\\@size", "12"}};
    out.push_back(recordBytes(record));
    out.push_back(recordBytes(OV::SOUND::SoundInfoData()));

    OV::SOUND::SoundInfoItem item;
    record.assignToMetadata(item.getMetadata());
    out.push_back(itemBytes(item));
    return out;
}

} // namespace OV::FUZZ::SoundInfoFuzz
