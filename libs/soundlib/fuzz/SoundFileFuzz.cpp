// Fuzz entry: arbitrary bytes as a sound file; the first byte picks its kind by name (a sound container,
// or an older ".vsd" document), the rest is the file. It is loaded the way the instrument opens a sound,
// read the way a scan reads a file into the sound database's row, and its sound information is read the
// way the converter lists a file's sounds. Seeds are containers and older documents our own writers make.
// Any crash, leak, hang or unbounded allocation is a finding.
#include "gp/CompressedStream_GP.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"
#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"
#include "ov-sound/tools/SoundConverter/Init_SOUNDCONVERTER.h"
#include "ov-sound/tools/SoundConverter/SoundInfoConversion_SND.h"
#include "ovxml/v1/Init_OVXML.h"
#include "ovxml/v1/XmlDocument_OVXML.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "testing/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::FUZZ::SoundFileFuzz {

namespace {

using OV::SND::fourCC;

// The folder is a function-local static, made at the first call and shared by every seed and input
// of the process, so the steps below reuse a few fixed file names in it.
const OV::TESTING::TempFolder& scratch() {
    static const OV::TESTING::TempFolder folder("soundlib-fuzz-file");
    return folder;
}

// The XML layer, the attribute vocabulary and a sound database of this process's own, built once.
OV::SND::PresetManagerDB& database() {
    // The lambda runs once, at the first call. The master it makes is never deleted, so the
    // reference returned below stays valid for the rest of the process.
    static OV::SND::DBPresetMaster* master = [] {
        // Both set-ups are guarded because other code in the same process may already have run
        // them.
        if (!OV::OVXML::isInitialized()) OV::OVXML::initialize();
        if (OV::SND::getCategoryNames(OV::SND::kDatabaseTaxonomy, OV::SND::kInstrumentSide) == nullptr) {
            OV::SND::buildAttributeValueSets();
            OV::SND::Init_SOUNDCONVERTER();
        }
        // The old value is copied into a string, since the pointer from getenv may no longer hold
        // after setenv. The optional also keeps "not set" apart from "set to an empty text", so
        // the variable can be put back exactly.
        std::optional<std::string> saved;
        if (const char* old = std::getenv("OV_FOLDER_LOCAL_APPDATA")) saved = old;
        ::setenv("OV_FOLDER_LOCAL_APPDATA", (scratch() / "appdata").c_str(), 1);
        OV::SND::PresetManagerDB::setProductName("Halvion");
        auto* made = new OV::SND::DBPresetMaster;
        made->openDatabase(false);
        // The variable points into the scratch folder just while the database is opened, then the
        // process has its own setting back.
        if (saved)
            ::setenv("OV_FOLDER_LOCAL_APPDATA", saved->c_str(), 1);
        else
            ::unsetenv("OV_FOLDER_LOCAL_APPDATA");
        return made;
    }();
    // The result of openDatabase is not looked at; a missing database shows here instead. Without
    // one there is nothing to refer to, so the process stops rather than run inputs that skip the
    // scan.
    if (master->getDatabase() == nullptr) std::abort();
    return *master->getDatabase();
}

// Any byte picks a kind by its lowest bit: 0, 2 or 254 give "Sound.ohsv", 7 gives "Sound.vsd". The
// two paths are fixed, so each file written replaces the last one of its kind.
std::filesystem::path fileOfKind(uint8_t kind) {
    return scratch() / (kind % 2 == 0 ? "Sound.ohsv" : "Sound.vsd");
}

// A file that cannot be opened gives an empty vector, as the stream's iterators then meet at once.
std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Puts the kind byte in front, which fuzzOne takes off again, so a seed has the same layout as an
// input.
std::vector<uint8_t> withKind(uint8_t kind, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), kind);
    return bytes;
}

// Builds a container with one preset directly under the root, writes it to the scratch file and
// reads it back. If the write fails the seed is an empty vector, which fuzzOne passes over.
std::vector<uint8_t> container(const std::string& name, const std::string& author) {
    using OV::SOUND::Repository;
    const std::filesystem::path file = fileOfKind(0);
    Repository repository;
    const OV::SOUND::HPreset preset = Repository::addNewPreset(repository, Repository::getRoot(repository));
    OV::SOUND::SoundMetadata metadata;
    metadata.name = name;
    metadata.author = author;
    Repository::setPresetSoundInfo(repository, preset, metadata);
    Repository::writePresetChunk(
        repository, preset,
        [](OV::GP::Stream& stream) {
            // The chunk's content is 4 + 8 + 4 + 4 = 20 bytes.
            stream.writeUInt32(1);
            stream.writeUInt64(4);
            stream.writeUInt32(fourCC("prst"));
            stream.writeUInt32(0x50525354);
            return true;
        },
        false);
    if (repository.writeToFile(file) != 0) return {};
    return withKind(0, readBytes(file));
}

// Writes an older document chunk by chunk. The inner block ends the stream's life before the file
// is read back, so the seed does not miss bytes still held by the writer.
std::vector<uint8_t> olderDocument(const std::string& name) {
    const std::filesystem::path file = fileOfKind(1);
    {
        OV::GP::CompressedFileStream out;
        if (!out.create(file, OV::GP::IStorage::ModeWrite, "#OV#ToneCasing#Sound#", 305)) return {};
        out.compressedStorage.setChunkTag(fourCC("ssnd"));
        for (const uint32_t value : {1u, fourCC("-OV-"), fourCC("OvHa")})
            out.writeUInt32(value);
        // The name goes into the XML as it stands, in two places, so it must not hold markup
        // characters such as "<" or "&".
        const std::string xml =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OV_DOC_HEADER doc_version=\"305\"><doc_name>" +
            name + "</doc_name><info><commonAttr><DisplayName>" + name +
            "</DisplayName><Author>Ann</Author><Bankname>Older Bank</Bankname><Prop "
            "Rating=\"2\"/></commonAttr>"
            "<TechnicalAttr><DeviceType A=\"Instrument\"/></TechnicalAttr><MusicalAttr Tempo=\"1000\">"
            "<Instrument A=\"Bass\"/></MusicalAttr></info></OV_DOC_HEADER>\n";
        out.compressedStorage.setChunkTag(fourCC("info"));
        // The text is preceded by a tag, a version and its length in bytes, which has to match the
        // bytes written after it; no terminating zero is counted or written.
        out.writeUInt32(OV::OVXML::kBlobTag);
        out.writeUInt32(OV::OVXML::kBlobVersion);
        out.writeUInt32(static_cast<uint32_t>(xml.size()));
        out.write(xml.data(), xml.size());
        out.compressedStorage.setChunkTag(fourCC("prst"));
        out.writeUInt32(0x1234);
        out.compressedStorage.setChunkTag(fourCC("SSND"));
        out.writeUInt32(0);
    }
    return withKind(1, readBytes(file));
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    // Without a first byte there is no kind to pick. An input of one byte is still run, as an
    // empty file.
    if (size == 0) return 0;
    OV::SND::PresetManagerDB& db = database();
    const std::filesystem::path file = fileOfKind(data[0]);
    {
        // Truncating drops the tail of a longer earlier input, and the block closes the stream so
        // that the loaders below see the whole file.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));
    }
    {
        // The results of all three readers are ignored: refusing a damaged file is as good an
        // outcome as loading it.
        OV::SND::DBSoundFile sound;
        sound.loadSupportedFile(file, true);
    }
    {
        // The row is deleted again so that rows do not pile up over a run and one input's row does
        // not turn the next input's add into an update.
        OV::SND::DBSoundFile scanned(&db);
        scanned.addOrUpdateFile(file);
        db.deleteEntry(file);
    }
    std::vector<std::unique_ptr<OV::SOUND::SoundInfoData>> sounds;
    OV::SND::readSoundInfoDataFromFile(file, sounds);
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    // Called for its set-up alone, so the XML layer and the vocabulary are ready before the
    // writers run. The second seed has a name beyond ASCII and an empty author.
    database();
    return {container("Glass Keys", "Ann"), container("Gr\xc3\xbcn Pad", ""), olderDocument("Older Keys")};
}

} // namespace OV::FUZZ::SoundFileFuzz
