// libFuzzer entry: reads arbitrary bytes as a compressed document the way owners do (header
// check, chunk walk, typed reads, seeks). Any crash, leak or unbounded allocation is a finding.
#include "gp/CompressedStream_GP.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OV::GP::MemoryStream source;
    source.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
    OV::GP::CompressedStream document;
    if (!document.create(source, "Test", 1)) return 0;
    uint32_t version = 0;
    document.compressedStorage.checkDocumentHeader(version);
    for (int section = 0; section < 8 && !document.hasFailed(); ++section) {
        const uint32_t tag = document.compressedStorage.getChunkTag();
        if (tag == OV::GP::CompressedStorage::methodNone) break;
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
