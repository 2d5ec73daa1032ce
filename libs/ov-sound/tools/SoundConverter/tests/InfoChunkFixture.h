// Info chunks for the tests: XML texts in both layouts, checked with xmllint, and the chunk bytes
// (framed or raw) in a memory stream.
#pragma once

#include "gp/MemoryStream_GP.h"
#include "ovxml/v1/XmlDocument_OVXML.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace OV::SND::TESTS {

// A document-header layout document; every part can be replaced to damage it.
struct DocumentHeaderXml {
    // Starts with a space because text() pastes it straight after the element name. An empty
    // string leaves a bare root element without a version, which stays well-formed.
    std::string rootAttributes = R"( doc_version="305" doc_platform="1" doc_writeprotected="0")";
    std::string name = "Glass Keys";
    std::string common =
        R"(<commonAttr><DisplayName>Glass Keys</DisplayName><Author>Ann</Author>)"
        R"(<Vendor>Orvalis</Vendor><Bankname>Factory</Bankname><Comment>warm &amp; round</Comment>)"
        R"(<Icon>keys.png</Icon><Prop Rating="3"/><Color A="Blue"/></commonAttr>)";
    std::string deviceType = R"(<DeviceType A="Instrument"/>)";
    std::string technicalProperties =
        R"(<TechnicalProperties NumInputs="2" NumOutputs="0" CPUUsage="1" MemUsage="2" LoadTime="3"/>)";
    // The empty entry in the middle is deliberate: a reader of this document should end with two
    // module names, not three.
    std::string plugins =
        R"(<Plugins><Plugin>Wavetable Osc</Plugin><Plugin></Plugin><Plugin>Filter</Plugin></Plugins>)";
    // Pasted directly behind the MusicalAttr element name, so a replacement needs its own leading
    // space, unless it is empty.
    std::string musicalAttributes = R"( Tempo="1200")";
    std::string instrument = R"(<Instrument A="Synth" B="Piano/Keys"/>)";
    std::string type = R"(<Type A="Analog" B="Bogus"/>)";
    std::string timbre = R"(<Timbre A="Bright" C="Dark"/>)";
    std::string articulation = R"(<Articulation A="Lead"/>)";
    std::string genre = R"(<Genre A="Rock"/>)";
    std::string extraInfo =
        R"(<info><attribute><value>Oneshot</value><user-set>Mine</user-set></attribute></info>)";

    // Joins the parts in a fixed order without escaping anything. A replaced part therefore has to
    // be well-formed by itself, with an ampersand written as an entity as in the comment above, or
    // xmllint refuses the text before the reader is tried.
    std::string text() const {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OV_DOC_HEADER" + rootAttributes + "><doc_name>" +
               name +
               "</doc_name><doc_type>com.orvalis.ToneCasing.sound</doc_type><doc_category>document</"
               "doc_category>"
               "<info>" +
               common + "<TechnicalAttr>" + deviceType + R"(<KeyLayout A="Full"/>)" + technicalProperties +
               plugins + "</TechnicalAttr><MusicalAttr" + musicalAttributes + ">" + instrument + type +
               timbre + articulation + genre +
               R"(<TimeSignature A="4/4"/><Key/><Chord/><Scale/><Tuning/></MusicalAttr></info>)" + extraInfo +
               "</OV_DOC_HEADER>\n";
    }
};

// An empty version leaves the attribute out altogether instead of writing version="", so callers
// can test a root without one. The children are pasted in as they are.
inline std::string soundInfoXml(const std::string& version, const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<soundinfo" +
           (version.empty() ? std::string() : " version=\"" + version + "\"") + ">" + children +
           "</soundinfo>\n";
}

// xmllint's verdict on the text: true when it is well-formed XML.
inline bool xmllintAccepts(const std::string& xml) {
    OV::TESTING::TempFolder folder("ov-soundinfo");
    const auto file = folder / "info.xml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before xmllint opens it.
    std::ofstream(file, std::ios::binary) << xml;
    const std::string command = "xmllint --noout --nonet '" + file.string() + "' 2>/dev/null";
    // Only exit status 0 counts as accepted. A machine without xmllint therefore answers false for
    // every text, since the shell reports a failure.
    return std::system(command.c_str()) == 0;
}

// Builds the frame: tag, version and text length as three 32-bit numbers, 12 bytes, followed by
// the text without a terminator. A text of 100 bytes gives a chunk of 112. Tag and version can be
// replaced to make a frame the reader has to refuse.
inline std::vector<uint8_t> framedChunk(const std::string& xml, uint32_t tag = OV::OVXML::kBlobTag,
                                        uint32_t version = OV::OVXML::kBlobVersion) {
    OV::GP::MemoryStream out;
    out.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 256);
    out.writeUInt32(tag);
    out.writeUInt32(version);
    out.writeUInt32(static_cast<uint32_t>(xml.size()));
    out.write(xml.data(), xml.size());
    // The write position marks the end of what was written. The bytes are copied out because the
    // storage goes away with the local stream.
    return std::vector<uint8_t>(out.memoryStorage.data(),
                                out.memoryStorage.data() + out.memoryStorage.getPosition());
}

// A read-only stream over bytes the caller keeps alive.
inline std::unique_ptr<OV::GP::MemoryStream> streamOver(const std::vector<uint8_t>& bytes) {
    // The stream only borrows the buffer. A temporary vector passed in the same expression as the
    // read is fine, as it lives until the end of that full expression; a stream kept in a variable
    // needs a named vector.
    auto stream = std::make_unique<OV::GP::MemoryStream>();
    stream->memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return stream;
}

} // namespace OV::SND::TESTS
