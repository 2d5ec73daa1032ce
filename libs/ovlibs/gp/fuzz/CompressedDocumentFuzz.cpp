// Fuzz entry: arbitrary bytes as a compressed document, read the way owners do (header check,
// chunk walk, typed reads, seeks). Any crash, leak or unbounded allocation is a finding. Seeds are
// documents our writer makes: raw and zlib chunks, typed values, several tags.
#include "gp/CompressedStream_GP.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::FUZZ::CompressedDocumentFuzz {

using OV::GP::CompressedStorage;

// Drives a compressed document reader over arbitrary bytes and builds matching start inputs.
// fuzzOne() opens the bytes as a read-only memory stream, walks a limited number of chunks, then
// seeks and reads once more whatever the walk met. seeds() writes its first section in the order
// in which fuzzOne() reads values back, so the two need to change together.
int fuzzOne(const uint8_t* data, size_t size) {
    OV::GP::MemoryStream source;
    source.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
    OV::GP::CompressedStream document;
    if (!document.create(source, "Test", 1)) return 0;
    uint32_t version = 0;
    document.compressedStorage.checkDocumentHeader(version);
    // The limit of 8 bounds the walk even if the input keeps yielding chunks without a failure.
    for (int section = 0; section < 8 && !document.hasFailed(); ++section) {
        const uint32_t tag = document.compressedStorage.getChunkTag();
        if (tag == CompressedStorage::methodNone) break;
        document.compressedStorage.getChunkSize();
        // Odd tags take the skip path and even ones the typed reads, so the input itself chooses.
        // Among the seeds, "next" begins and ends with even character codes and "odd1" with odd
        // ones, so each reaches its path whichever end fourCC puts lowest.
        if (tag & 1) {
            document.compressedStorage.skipChunk();
            continue;
        }
        document.readUInt32();
        document.readString();
        document.readWideString();
        document.readCString();
        document.readDouble();
    }
    document.compressedStorage.seek64(3, OV::GP::IStorage::FromStart);
    uint8_t bytes[64];
    document.read(bytes, sizeof bytes);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    for (const uint32_t method : {CompressedStorage::methodNone, CompressedStorage::methodZlib}) {
        OV::GP::MemoryStream target;
        target.memoryStorage.open(OV::GP::IStorage::ModeWrite, 0, 1);
        OV::GP::CompressedStream document;
        if (!document.create(target, "Test", 1)) continue;
        document.compressedStorage.setCompressionMethod(method);
        document.writeUInt32(0xCAFEBABE);
        document.writeString("first section");
        document.writeWideString("wide");
        // The 9 bytes are the 8 characters and the terminating zero, which readCString needs to
        // find the end.
        document.write("c string", 9);
        document.writeDouble(0.25);
        document.compressedStorage.setChunkTag(OV::GP::fourCC("next"));
        document.writeUInt32(7);
        document.writeString(std::string(40, 'x'));
        document.compressedStorage.setChunkTag(OV::GP::fourCC("odd1"));
        document.writeUInt32(9);
        document.compressedStorage.endDocument();
        // Fetched only after the last write, since a growing buffer may move. The bytes are copied
        // into the result while the target still exists.
        const uint8_t* bytes = target.memoryStorage.data();
        out.emplace_back(bytes, bytes + target.memoryStorage.getPosition());
    }
    return out;
}

} // namespace OV::FUZZ::CompressedDocumentFuzz
