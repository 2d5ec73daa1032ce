// Fuzz entry: arbitrary bytes as a sound document read by the importer's sound reader, which decides by
// the opening chunk and the document version whether it is a single sound, a multi sound or a document
// of the first version (read into a first-version mixer of its own). Any crash, leak, hang or unbounded
// allocation is a finding; every read must answer one of the load results. Seeds are the test builder's
// documents of each kind, and a performance of channels, an insert and presets.
#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/framework/SoundFile_V2IMPORT.h"
#include "importer/fuzz/FuzzEngine.h"
#include "importer/model/SoundReader_V2IMPORT.h"
#include "importer/tests/DocumentBuilder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace OV::FUZZ::SoundReaderFuzz {

namespace {

using namespace OV::V2IMPORT;

std::vector<uint8_t> opened(std::uint32_t tag, std::uint32_t version, std::int32_t byteOrder) {
    TESTING::DocumentBuilder document(version, byteOrder);
    if (tag == GP::fourCC("ssnd"))
        TESTING::writeSingleSoundHeader(document.chunk(tag), 2);
    else if (tag != infoChunkTag)
        document.chunk(tag).writeUInt32(2), document.stream().writeUInt32(77);
    TESTING::writeFramedInfo(document.chunk(infoChunkTag), "Opened");
    document.chunk(GP::fourCC("ctpg")).writeUInt32(0);
    if (tag == GP::fourCC("ssnd")) document.mark(GP::fourCC("SSND"));
    if (tag == GP::fourCC("vsnd")) document.mark(GP::fourCC("VSND"));
    return document.finish();
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    TESTING::startXmlLayer();
    ImporterOwnerThread owner;
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, data, size);
    SoundReader reader;
    const std::int32_t result = loadDocument(source, reader);
    if (result < eLoadRead || result > eLoadFailed) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    TESTING::startXmlLayer();
    DESC::createPathRegistry();
    ImporterOwnerThread owner;
    return {
        opened(infoChunkTag, 304, GP::Stream::AsStored),
        opened(GP::fourCC("vsnd"), 306, GP::Stream::Reversed),
        opened(GP::fourCC("vsnd"), 307, GP::Stream::AsStored),
        opened(GP::fourCC("ssnd"), 317, GP::Stream::Reversed),
        performanceSeed(GP::Stream::AsStored),
    };
}

} // namespace OV::FUZZ::SoundReaderFuzz
