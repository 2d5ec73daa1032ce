// Fuzz entry: arbitrary bytes as an info chunk (framed, and as raw XML of the whole size) and as an
// older sound or performance document walked by the sound-information reader. Any crash, leak or
// unbounded allocation is a finding. Seeds are chunks and documents our own writers make.
#include "gp/CompressedStream_GP.h"
#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"
#include "ov-sound/tools/SoundConverter/Init_SOUNDCONVERTER.h"
#include "ov-sound/tools/SoundConverter/SoundInfoReader_SND.h"
#include "ovxml/v1/Init_OVXML.h"
#include "ovxml/v1/XmlDocument_OVXML.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::FUZZ::InfoChunkFuzz {

namespace {

using OV::GP::fourCC;

// The guards let this run before every input, although a second Init_SOUNDCONVERTER in a running
// process ends it. The value sets are built as well because the document-header layout filters its
// values through them.
void ensureStarted() {
    if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
    if (OV::SND::taxonomyTables.empty()) {
        OV::SND::buildAttributeValueSets();
        OV::SND::Init_SOUNDCONVERTER();
    }
}

// Treats the bytes as one document type. Input that the stream or the header check refuses ends
// here quietly, which is an ordinary outcome. The source is declared first so that it outlives the
// document stream built on it.
void walkAs(const uint8_t* data, size_t size, const char* type, uint32_t highestVersion) {
    OV::GP::MemoryStream source;
    source.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
    OV::GP::CompressedStream document;
    if (!document.create(source, type, highestVersion)) return;
    uint32_t version = 0;
    if (document.compressedStorage.checkDocumentHeader(version) != OV::GP::CompressedStorage::HeaderMatches)
        return;
    // The byte order comes from the checked header and must be set before the walk reads any
    // values.
    document.setByteOrder(document.compressedStorage.getByteOrder());
    OV::SND::SoundInfoReader reader;
    OV::SND::SoundDocumentWalk walk;
    walk.documentVersion = version;
    OV::SND::walkSoundDocument(walk, document.compressedStorage, document, reader);
}

// Version 322 is the first that keeps components apart, so this seed reaches that branch: "Osc"
// lands in components and modules, "Filter" in modules only, and both bank forms fill one set.
const char* const kInfoXml =
    "<?xml version=\"1.0\"?><soundinfo version=\"322\"><properties><name>Seed</name><inputs>2</inputs>"
    "<bank>B</bank></properties><banks><bank>C</bank></banks><components><component>Osc</component></"
    "components>"
    "<modules><module>Filter</module></modules><attributes><attribute><value>Bright</value>"
    "<user-set>Mine</user-set></attribute></attributes></soundinfo>";

// Empty elements such as "Icon" and "KeyLayout" must stay, because the reader steps over them by
// position. Without "Icon" it would stand on "Color" where it expects "Prop", and the seed would
// be refused early.
const char* const kHeaderXml =
    "<?xml version=\"1.0\"?><OV_DOC_HEADER "
    "doc_version=\"305\"><doc_name>Seed</doc_name><doc_type/><doc_category/>"
    "<info><commonAttr><DisplayName/><Author>A</Author><Vendor>V</Vendor><Bankname>B</Bankname><Comment/"
    "><Icon/>"
    "<Prop Rating=\"1\"/><Color A=\"Red\"/></commonAttr><TechnicalAttr><DeviceType "
    "A=\"Instrument\"/><KeyLayout/>"
    "<TechnicalProperties NumInputs=\"1\" "
    "NumOutputs=\"2\"/><Plugins><Plugin>Osc</Plugin></Plugins></TechnicalAttr>"
    "<MusicalAttr><Instrument A=\"Synth\"/><Type A=\"Analog\"/><Timbre A=\"Bright\"/><Articulation "
    "A=\"Lead\"/>"
    "<Genre "
    "A=\"Rock\"/></MusicalAttr></info><info><attribute><value>X</value></attribute></info></OV_DOC_HEADER>";

// Puts the 12-byte frame ahead of the XML, in the order readInfoChunk takes it apart.
std::vector<uint8_t> framed(const std::string& xml) {
    OV::GP::MemoryStream out;
    out.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 256);
    out.writeUInt32(OV::OVXML::kBlobTag);
    out.writeUInt32(OV::OVXML::kBlobVersion);
    out.writeUInt32(static_cast<uint32_t>(xml.size()));
    out.write(xml.data(), xml.size());
    // The write position gives the length, so unused room in the buffer is not copied.
    return std::vector<uint8_t>(out.memoryStorage.data(),
                                out.memoryStorage.data() + out.memoryStorage.getPosition());
}

// Builds a small document of three chunks: the given first chunk, "info", and an "SSND" chunk with
// a single 0. Each tag is set before the values that belong to its chunk.
std::vector<uint8_t> document(const char* type, uint32_t version, uint32_t firstTag,
                              const std::vector<uint32_t>& firstValues, const std::vector<uint8_t>& info,
                              uint32_t method) {
    OV::GP::MemoryStream target;
    target.memoryStorage.open(OV::GP::IStorage::ModeWrite, 0, 1);
    {
        // The inner block ends the writing stream before the target's bytes are copied out.
        OV::GP::CompressedStream out;
        if (!out.create(target, type, version)) return {};
        out.compressedStorage.setCompressionMethod(method);
        out.compressedStorage.setChunkTag(firstTag);
        for (uint32_t value : firstValues)
            out.writeUInt32(value);
        out.compressedStorage.setChunkTag(fourCC("info"));
        out.write(info.data(), info.size());
        out.compressedStorage.setChunkTag(fourCC("SSND"));
        out.writeUInt32(0);
        out.compressedStorage.endDocument();
    }
    const uint8_t* bytes = target.memoryStorage.data();
    return std::vector<uint8_t>(bytes, bytes + target.memoryStorage.getPosition());
}

} // namespace

// Return values are ignored, since refusing bad input is correct behaviour. Each attempt opens its
// own stream, because the one before has moved its position.
int fuzzOne(const uint8_t* data, size_t size) {
    ensureStarted();
    {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
        OV::SND::SoundInfo info;
        info.readInfoChunk(stream, std::nullopt, size);
    }
    {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
        OV::SND::SoundInfo info;
        info.readInfoChunk(stream, static_cast<uint32_t>(size), size);
    }
    // The same bytes are tried as both document types, as the type is part of what the document
    // stream is opened with.
    walkAs(data, size, "#OV#ToneCasing#Sound#", OV::SND::SoundInfoReader::kHighestSoundDocumentVersion);
    walkAs(data, size, "#OV#ToneCasing#Performance#",
           OV::SND::SoundInfoReader::kHighestPerformanceDocumentVersion);
    return 0;
}

// The two documents differ on purpose: the sound one holds bare XML without compression, the
// performance one a framed chunk with zlib. Both use the highest version their type accepts, 325
// and 305.
std::vector<std::vector<uint8_t>> seeds() {
    ensureStarted();
    const std::string info = kInfoXml;
    const std::string header = kHeaderXml;
    return {
        framed(info),
        framed(header),
        document("#OV#ToneCasing#Sound#", 325, fourCC("ssnd"), {1, fourCC("-OV-"), fourCC("OvHa")},
                 std::vector<uint8_t>(info.begin(), info.end()), OV::GP::CompressedStorage::methodNone),
        document("#OV#ToneCasing#Performance#", 305, fourCC("vsnd"), {2, 1}, framed(header),
                 OV::GP::CompressedStorage::methodZlib),
    };
}

} // namespace OV::FUZZ::InfoChunkFuzz
