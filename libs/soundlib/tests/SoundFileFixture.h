// Sound files for the tests: sound containers made by the container library, older sound documents made
// by the compressed-document writer, the start of the sound converter they need, and a shell for the
// date and touch tools that check and set their times.
#pragma once

#include "DatabaseFileFixture.h"
#include "gp/CompressedStream_GP.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"
#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"
#include "ov-sound/tools/SoundConverter/Init_SOUNDCONVERTER.h"
#include "ovxml/v1/Init_OVXML.h"
#include "ovxml/v1/XmlDocument_OVXML.h"
#include "soundlib/DBSoundFile_SND.h"

namespace OV::SND::TESTS {

// A sound container file with one complete preset, made by the container library: its sound information
// (named after the file unless the metadata has a name) and a 'prst' payload of one 32-bit value.
inline void writeSoundFile(const std::filesystem::path& file, OV::SOUND::SoundMetadata metadata = {},
                           uint32_t payload = 0x50525354) {
    std::filesystem::create_directories(file.parent_path());
    using OV::SOUND::Repository;
    Repository repository;
    const OV::SOUND::HPreset preset = Repository::addNewPreset(repository, Repository::getRoot(repository));
    ASSERT_TRUE(preset.isValid());
    if (metadata.name.empty()) metadata.name = file.stem().string();
    Repository::setPresetSoundInfo(repository, preset, metadata);
    ASSERT_TRUE(Repository::writePresetChunk(
        repository, preset,
        [payload](OV::GP::Stream& stream) {
            stream.writeUInt32(payload);
            return true;
        },
        false));
    ASSERT_EQ(repository.writeToFile(file), 0u);
}

// An older sound document: the opening chunk's values, the info chunk's XML in its frame, the state
// chunks, and the closing chunk; each part can be changed to damage it.
struct OlderDocument {
    std::string type = "#OV#ToneCasing#Sound#";
    uint32_t version = 305;
    uint32_t firstChunk = fourCC("ssnd");
    std::vector<uint32_t> opening = {1, fourCC("-OV-"), fourCC("OvHa")};
    bool info = true;
    std::string xml = infoXml("Glass Keys", "Ann");
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> chunks = {{fourCC("prst"), {0x1234}}};
    bool closing = true;
    std::vector<std::pair<uint32_t, std::vector<uint32_t>>> afterClosing;

    // The bank name is the "Bankname" element's text, the tempo the musical group's attributes.
    static std::string infoXml(const std::string& name, const std::string& author,
                               const std::string& bankname = "Older Bank",
                               const std::string& musicalAttributes = " Tempo=\"1000\"") {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OV_DOC_HEADER doc_version=\"305\" "
               "doc_platform=\"1\" "
               "doc_writeprotected=\"0\"><doc_name>" +
               name +
               "</doc_name><doc_type>com.orvalis.ToneCasing.sound</doc_type><doc_category>document</"
               "doc_category>"
               "<info><commonAttr><DisplayName>" +
               name + "</DisplayName><Author>" + author + "</Author><Vendor>Orvalis</Vendor><Bankname>" +
               bankname +
               "</Bankname><Comment>glassy</Comment>"
               "<Icon/><Prop Rating=\"2\"/><Color A=\"Blue\"/></commonAttr><TechnicalAttr><DeviceType "
               "A=\"Instrument\"/><KeyLayout/><TechnicalProperties NumInputs=\"0\" NumOutputs=\"2\" "
               "CPUUsage=\"1\" MemUsage=\"2\" LoadTime=\"3\"/><Plugins/></TechnicalAttr><MusicalAttr" +
               musicalAttributes +
               "><Instrument "
               "A=\"Bass\"/><Type/><Timbre/><Articulation/><Genre/><TimeSignature/>"
               "<Key/><Chord/><Scale/><Tuning/></MusicalAttr></info></OV_DOC_HEADER>\n";
    }
    void write(const std::filesystem::path& file) const {
        OV::GP::CompressedFileStream out;
        ASSERT_TRUE(out.create(file, OV::GP::IStorage::ModeWrite, type, version));
        auto chunk = [&](uint32_t id, const std::vector<uint32_t>& values) {
            out.compressedStorage.setChunkTag(id);
            for (uint32_t value : values)
                out.writeUInt32(value);
        };
        chunk(firstChunk, opening);
        if (info) {
            out.compressedStorage.setChunkTag(fourCC("info"));
            out.writeUInt32(OV::OVXML::kBlobTag);
            out.writeUInt32(OV::OVXML::kBlobVersion);
            out.writeUInt32(static_cast<uint32_t>(xml.size()));
            out.write(xml.data(), xml.size());
        }
        for (const auto& [id, values] : chunks)
            chunk(id, values);
        if (closing) chunk(fourCC("SSND"), {0});
        for (const auto& [id, values] : afterClosing)
            chunk(id, values);
    }
};

// The application's start of the XML layer and the attribute vocabulary for one test. Another suite of
// the program may have started the vocabulary already; then it is left as it is.
class SoundConverterStart {
public:
    SoundConverterStart() {
        if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
        if (getCategoryNames(kDatabaseTaxonomy, kInstrumentSide) != nullptr) return;
        buildAttributeValueSets();
        started = Init_SOUNDCONVERTER();
    }
    ~SoundConverterStart() {
        if (started) Exit_SOUNDCONVERTER();
    }
    SoundConverterStart(const SoundConverterStart&) = delete;
    SoundConverterStart& operator=(const SoundConverterStart&) = delete;

private:
    bool started = false;
};

inline std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace OV::SND::TESTS
