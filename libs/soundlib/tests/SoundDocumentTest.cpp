// The sound document's files: saving a sound as a sound container and loading it back (columns, state
// chunk, row, bytes), what the row cannot hold carried through the preset's sound information, the mapping
// between the flat sound-information record and the columns, the answers of failed loads and saves, and
// older sound documents (loaded, imported and scanned).
#include "SoundFileFixture.h"

#include "gp/FileStream_GP.h"
#include "gp/MemoryStream_GP.h"
#include "ov-sound/ClassId_SOUND.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/ItemIterator_SOUND.h"
#include "ov-sound/ReadContext_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "soundlib/DBSoundFile_SND.h"

#include <fstream>
#include <functional>
#include <iterator>

namespace OV::SND::TESTS {

using OV::SOUND::HPreset;
using OV::SOUND::Repository;
using OV::SOUND::SoundInfoData;
using OV::SOUND::SoundMetadata;
using Texts = std::vector<std::string>;

// A document whose sound state is one 32-bit value in the 'prst' chunk, as a product's instrument keeps it.
class StateDocument : public DBSoundFile {
public:
    using DBSoundFile::DBSoundFile;
    bool writeStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t) override {
        if (id != fourCC("prst") || failWrite) return false;
        stream.writeUInt32(state);
        return true;
    }
    bool readStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t, uint64_t size) override {
        if (id != fourCC("prst") || size < 4) return false;
        state = stream.readUInt32();
        return true;
    }
    void onDocumentLoading(Repository&, int32_t kind, bool) override {
        events.push_back("loading " + std::to_string(kind));
    }
    void onDocumentLoaded(Repository&) override { events.push_back("loaded"); }
    void onOlderDocumentLoading(uint32_t creatorCode, uint32_t, int32_t) override {
        events.push_back("older loading " + std::to_string(creatorCode == fourCC("-OV-")));
    }
    void onOlderDocumentLoaded(uint32_t, uint32_t typeCode, int32_t) override {
        events.push_back("older loaded " + std::to_string(typeCode == fourCC("OvHa")));
    }

    uint32_t state = 0;
    bool failWrite = false;
    Texts events;
};

std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The sound information of a container file's first preset.
SoundMetadata presetMetadata(const std::filesystem::path& file) {
    Repository repository;
    EXPECT_EQ(repository.readFromFile(file), 0u);
    OV::SOUND::ItemIterator<HPreset> presets(Repository::getRoot(repository), 0xFFFFFFFF);
    const SoundMetadata* metadata =
        presets.current.isValid() ? Repository::getPresetSoundInfo(repository, presets.current) : nullptr;
    EXPECT_NE(metadata, nullptr) << file;
    return metadata != nullptr ? *metadata : SoundMetadata{};
}

class SoundDocument : public DatabaseFile {
protected:
    std::filesystem::path content = folder / "content";
    PresetManagerDB* db = nullptr;
    RecordingListener listener;
    SoundConverterStart soundConverter;

    void SetUp() override {
        DatabaseFile::SetUp();
        DBSoundFile::setProductTypeCode(fourCC("OvHa"));
        DBSoundFile::addAcceptedCreatorCode(fourCC("OVHa"));
        OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
        ASSERT_EQ(master.openDatabase(false), 3);
        db = master.getDatabase();
        std::filesystem::create_directories(content);
        db->appendContentFolder(content);
        db->addListener(&listener);
    }
    void TearDown() override {
        db->removeListener(&listener);
        DatabaseFile::TearDown();
    }
    std::string text(DBSoundFile& document, const char* column) {
        std::string out;
        EXPECT_TRUE(document.getText(column, out)) << column;
        return out;
    }
    int32_t number(DBSoundFile& document, const char* column) {
        int32_t out = 0;
        EXPECT_TRUE(document.getInt(column, out)) << column;
        return out;
    }
    Texts list(DBSoundFile& document, const char* column) {
        Texts out;
        EXPECT_TRUE(document.getList(column, out)) << column;
        return out;
    }
};

namespace {

constexpr const char* kTextColumns[] = {"doc_name", "Author", "Vendor", "Comment", "Bankname"};
constexpr const char* kNumberColumns[] = {"Tempo",    "NumInputs", "NumOutputs",     "CPUUsage",
                                          "MemUsage", "LoadTime",  "GeneralDocType", "doc_version"};
constexpr const char* kListColumns[] = {"VP_Type", "VP_SubType", "VP_Mode", "DeviceType", "Color"};

TEST_F(SoundDocument, SaveAndLoadKeepTheColumnsTheStateAndTheBytes) {
    const auto file = content / "Deep Bass.ohsv";
    StateDocument source(db);
    source.state = 0xCAFE1234;
    source.setText("Author", "Ann O'Neil");
    source.setText("Vendor", "Orvalis");
    source.setText("Comment", "warm, round");
    source.setText("Bankname", "Factory Basses");
    source.setInt("Tempo", 1255);
    source.setInt("NumInputs", -1);
    source.setInt("NumOutputs", 4);
    source.setInt("CPUUsage", 12);
    source.setInt("MemUsage", 34);
    source.setInt("LoadTime", 56);
    source.setList("VP_Type", {"Bass", "Synth Lead"});
    source.setList("VP_SubType", {"Soft Lead", "Sub Bass"});
    // "Bass" is a Type and a mode value, so the sound information gives it to both columns.
    source.setList("VP_Mode", {"Bass", "Percussive"});
    source.setList("Color", {"Red"});
    ASSERT_EQ(source.saveToFile(file), 0u);
    EXPECT_EQ(listener.take(), std::vector<int32_t>{4});

    EXPECT_EQ(
        sqlite3("SELECT DocPath, doc_name, Author, Vendor, Comment, Bankname, Tempo, NumInputs, NumOutputs, "
                "CPUUsage, MemUsage, LoadTime, doc_version, GeneralDocType FROM OVPresetMgrTable;"),
        file.string() + "|Deep Bass|Ann O'Neil|Orvalis|warm, round|Factory Basses|1255|-1|4|12|34|56|305|0");
    EXPECT_EQ(sqlite3("SELECT ModifyDate FROM OVPresetMgrTable;"),
              shell("date -u -r '" + file.string() + "' '+%Y-%m-%d %H:%M:%S'"));
    // The file's own sound information, read by the container library alone.
    const SoundMetadata stored = presetMetadata(file);
    EXPECT_EQ(stored.name, "Deep Bass");
    EXPECT_EQ(stored.author, "Ann O'Neil");
    EXPECT_EQ(stored.deviceKind, 1u);
    EXPECT_EQ(stored.tempoTimes10, 1255u);
    ASSERT_GE(stored.bankPath.size(), 2u);
    EXPECT_EQ(stored.bankPath[1], "Factory Basses");
    EXPECT_EQ(stored.typeTree.count("Synth Lead"), 1u);
    EXPECT_EQ(stored.typeTree.at("Bass").count("Sub Bass"), 1u);

    // Saving the same sound again gives the same bytes.
    const std::string first = fileBytes(file);
    ASSERT_EQ(source.saveToFile(file), 0u);
    EXPECT_EQ(fileBytes(file), first);

    // The row's own values come in first; the file's metadata overrides the rest.
    sqlite3("UPDATE OVPresetMgrTable SET Rating = 3, Playcount = 9, Author = 'stale';");
    StateDocument loaded(db);
    ASSERT_EQ(loaded.loadFromFile(file, true), 0u);
    EXPECT_EQ(loaded.events, (Texts{"loading 0", "loaded"}));
    EXPECT_EQ(loaded.state, 0xCAFE1234u);
    EXPECT_EQ(text(loaded, "DocPath"), file.string());
    for (const char* column : kTextColumns)
        EXPECT_EQ(text(loaded, column), text(source, column)) << column;
    for (const char* column : kNumberColumns)
        EXPECT_EQ(number(loaded, column), number(source, column)) << column;
    for (const char* column : kListColumns)
        EXPECT_EQ(list(loaded, column), list(source, column)) << column;
    EXPECT_EQ(number(loaded, "Rating"), 3);
    EXPECT_EQ(number(loaded, "Playcount"), 9);

    // A loaded sound saved unchanged is the same file.
    ASSERT_EQ(loaded.saveToFile(file), 0u);
    EXPECT_EQ(fileBytes(file), first);

    // A shorter sound over a longer file leaves nothing of the old one behind.
    loaded.setText("Comment", "");
    loaded.setText("Author", "");
    ASSERT_EQ(loaded.saveToFile(file), 0u);
    OV::GP::MemoryStream out;
    auto* storage = static_cast<OV::GP::MemoryStorage*>(out.storage);
    storage->open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
    ASSERT_EQ(loaded.saveToStream(out, 0), 0u);
    const std::string shorter = fileBytes(file);
    EXPECT_LT(shorter.size(), first.size());
    EXPECT_EQ(shorter, std::string(reinterpret_cast<const char*>(storage->data()), storage->tell64()));
}

TEST_F(SoundDocument, WhatTheRowCannotHoldTravelsWithTheSound) {
    // A Type and a mode outside the database's taxonomy, and a SubType of a known Type.
    SoundMetadata metadata;
    metadata.name = "Riser";
    metadata.setDeviceTypeFlags(SoundMetadata::kInstrumentFlag);
    metadata.addSubType("Cinematic Hits", "Risers");
    metadata.addSubType("Synth Lead", "Soft Lead");
    metadata.addMode("Wide Stereo");
    metadata.addMode("Percussive");
    const auto file = content / "Riser.ohsv";
    writeSoundFile(file, metadata, 77);

    StateDocument document(db);
    ASSERT_EQ(document.loadFromFile(file, true), 0u);
    EXPECT_EQ(document.state, 77u);
    EXPECT_EQ(list(document, "VP_Type"), Texts{"Synth Lead"});
    EXPECT_EQ(list(document, "VP_SubType"), Texts{"Soft Lead"});
    EXPECT_EQ(list(document, "VP_Mode"), Texts{"Percussive"});
    EXPECT_EQ(document.getKeptModes(), (std::set<std::string>{"Percussive", "Wide Stereo"}));
    const std::map<std::string, std::set<std::string>> types = {{"Cinematic Hits", {"Risers"}},
                                                                {"Synth Lead", {"Soft Lead"}}};
    EXPECT_EQ(document.getKeptTypes(), types);

    const auto copy = content / "Riser copy.ohsv";
    ASSERT_EQ(document.saveToFile(copy), 0u);
    const SoundMetadata saved = presetMetadata(copy);
    EXPECT_EQ(saved.name, "Riser copy");
    EXPECT_EQ(saved.modes, metadata.modes);
    ASSERT_EQ(saved.typeTree.size(), 2u);
    EXPECT_EQ(saved.typeTree.at("Cinematic Hits").count("Risers"), 1u);
    EXPECT_EQ(saved.typeTree.at("Synth Lead").count("Soft Lead"), 1u);

    // A fresh sound carries nothing of the loaded one.
    document.clearValues();
    EXPECT_TRUE(document.getKeptModes().empty());
    EXPECT_TRUE(document.getKeptTypes().empty());
}

// The sound's colour: chosen in the "Color" column, kept in the file as the sound information's colour
// number (the tag's place in the column's list, 0 for none), and read back into the column by a load and
// by a scan; "White", the database's colour of a sound without one, is none.
TEST_F(SoundDocument, TheColourColumnIsSavedAsTheSoundsColourNumberAndReadBack) {
    const struct {
        Texts column;
        int32_t number;
        Texts readBack;
    } cases[] = {
        {{"Red"}, 2, {"Red"}},
        {{"Blue"}, 1, {"Blue"}},
        {{"Turquois"}, 7, {"Turquois"}},
        {{"Grey"}, 9, {"Grey"}},
        {{"White", "Pink"}, 8, {"Pink"}}, // the first real colour
        {{"White"}, 0, {"White"}},
        {{}, 0, {"White"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const auto file = content / ("Coloured " + std::to_string(c.number) + ".ohsv");
        StateDocument source(db);
        source.setList("Color", c.column);
        ASSERT_EQ(source.saveToFile(file), 0u);
        EXPECT_EQ(presetMetadata(file).colour, c.number);

        // A load reads the file's colour over whatever the row held.
        sqlite3("UPDATE OVPresetMgrTable SET Color = '{*Green}' WHERE doc_name = '" + file.stem().string() +
                "';");
        StateDocument loaded(db);
        ASSERT_EQ(loaded.loadFromFile(file, true), 0u);
        EXPECT_EQ(list(loaded, "Color"), c.readBack);

        // A scan of the changed file gives its row the file's colour.
        std::filesystem::last_write_time(file,
                                         std::filesystem::last_write_time(file) + std::chrono::hours(1));
        DBSoundFile scanner(db);
        ASSERT_TRUE(scanner.addOrUpdateFile(file));
        DBSoundFile row(db);
        row.setText("DocPath", file.string());
        ASSERT_TRUE(row.loadRow());
        EXPECT_EQ(list(row, "Color"), c.readBack);
        // The database's own text of the set: one tag, its name after its table mark.
        const std::string stored =
            sqlite3("SELECT Color FROM OVPresetMgrTable WHERE doc_name = '" + file.stem().string() + "';");
        EXPECT_EQ(stored.size() > 3 ? stored.substr(2) : stored, c.readBack.front() + "}");
        EXPECT_EQ(std::count(stored.begin(), stored.end(), '{'), 1) << stored;
    }
}

// A file's colour number outside the tags, or none at all, is a sound without a colour; a file written
// before the colour was kept (its sound information without the field) leaves the column as it was.
TEST_F(SoundDocument, AColourNumberBeyondTheTagsReadsAsNone) {
    for (const int32_t number : {0, 11, -1, 1 << 30}) {
        SCOPED_TRACE(number);
        SoundMetadata metadata;
        metadata.setDeviceTypeFlags(SoundMetadata::kInstrumentFlag);
        metadata.colour = number;
        const auto file = content / ("Number " + std::to_string(number) + ".ohsv");
        writeSoundFile(file, metadata);
        StateDocument loaded(db);
        loaded.setList("Color", {"Red"});
        ASSERT_EQ(loaded.loadFromFile(file, false), 0u);
        EXPECT_EQ(list(loaded, "Color"), Texts{"White"});
    }
    SoundInfoData record;
    record.deviceKind = 1;
    StateDocument document(db);
    document.setList("Color", {"Orange"});
    EXPECT_TRUE(document.setSoundInfoData(record));
    EXPECT_EQ(list(document, "Color"), Texts{"Orange"});
    record.setProperty("\\@color", "5");
    EXPECT_TRUE(document.setSoundInfoData(record));
    EXPECT_EQ(list(document, "Color"), Texts{"Green"});
}

TEST_F(SoundDocument, RecordToColumns) {
    struct Case {
        const char* name;
        int32_t deviceKind;
        std::set<std::string> attributes;
        Texts bankPath;
        Texts colorBefore;
        Texts type, subType, mode, deviceType;
        const char* bankname;
        Texts color;
    };
    const Case cases[] = {
        // "Bass" is a Type and a mode value; a kind other than 1 and 2 has no device type.
        {"kind 3",
         3,
         {"Synth Lead", "Bass"},
         {},
         {},
         {"Bass", "Synth Lead"},
         {},
         {"Bass"},
         {},
         "before",
         {"White"}},
        {"instrument",
         1,
         {"Soft Lead", "Not A Category", "Percussive"},
         {"Halvion", "Factory"},
         {"Red"},
         {},
         {"Soft Lead"},
         {"Percussive"},
         {"Instrument"},
         "Factory",
         {"Red"}},
        {"effect", 2, {}, {"Halvion"}, {}, {}, {}, {}, {"Effect"}, "before", {"White"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBSoundFile document(db);
        document.setText("Bankname", "before");
        document.setList("VP_Type", {"Pad"});
        document.setList("Color", c.colorBefore);
        SoundInfoData record;
        record.name = "Name";
        record.author = "Author";
        record.numInputs = -1;
        record.tempoTimes10 = 905;
        record.deviceKind = c.deviceKind;
        record.attributes = c.attributes;
        record.bankPath = c.bankPath;
        record.icon = "icon.png";
        EXPECT_TRUE(document.setSoundInfoData(record));
        EXPECT_EQ(text(document, "doc_name"), "Name");
        EXPECT_EQ(text(document, "Author"), "Author");
        EXPECT_EQ(number(document, "NumInputs"), -1);
        EXPECT_EQ(number(document, "Tempo"), 905);
        EXPECT_EQ(list(document, "VP_Type"), c.type);
        EXPECT_EQ(list(document, "VP_SubType"), c.subType);
        EXPECT_EQ(list(document, "VP_Mode"), c.mode);
        EXPECT_EQ(list(document, "DeviceType"), c.deviceType);
        EXPECT_EQ(text(document, "Bankname"), c.bankname);
        EXPECT_EQ(list(document, "Color"), c.color);
    }
    DBSoundFile document(db);
    SoundInfoData record;
    record.attributes = {"Not A Category"};
    EXPECT_FALSE(document.setTaxonomyColumn(record, "VP_Type"));
    record.attributes.insert("Bass");
    EXPECT_TRUE(document.setTaxonomyColumn(record, "VP_Mode"));
    EXPECT_FALSE(document.setTaxonomyColumn(record, "NoSuchColumn"));
}

TEST_F(SoundDocument, ColumnsToRecord) {
    struct Case {
        Texts deviceType;
        int32_t deviceKind;
        uint32_t productId;
        const char* product;
    };
    const Case cases[] = {{{"Instrument"}, 1, 7, "Halvion"},
                          {{"Effect"}, 2, 6, "Aurelyn"},
                          {{"Effect", "Instrument"}, 1, 0, "Unknown"},
                          {{}, 0, 99, "Unknown"}};
    const uint32_t ownProduct = OV::SOUND::getHostIdentity().productId;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        OV::SOUND::getHostIdentity().productId = c.productId;
        DBSoundFile document(db);
        document.setText("doc_name", "Pad One");
        document.setText("Comment", "soft");
        document.setText("Bankname", "User");
        document.setInt("Tempo", 1400);
        document.setInt("NumInputs", -1);
        document.setList("VP_Type", {"Pad"});
        document.setList("VP_Mode", {"Long Release"});
        document.setList("DeviceType", c.deviceType);
        SoundInfoData record;
        record.icon = "keep.png";
        record.author = "kept when the column has no value";
        // "Synth Lead" and "Plates" are database taxonomy values (instrument and effect side) the row does
        // not hold.
        record.attributes = {"Outside Word", "Synth Lead", "Plates"};
        record.properties = {{"key", "value"}};
        record.deviceKind = 4;
        EXPECT_TRUE(document.getSoundInfoData(record));
        EXPECT_EQ(record.name, "Pad One");
        EXPECT_EQ(record.comment, "soft");
        EXPECT_EQ(record.icon, "keep.png");
        EXPECT_EQ(record.tempoTimes10, 1400u);
        EXPECT_EQ(record.numInputs, -1);
        EXPECT_EQ(record.numOutputs, 2); // the new sound's value
        EXPECT_EQ(record.bankPath, (Texts{c.product, "User"}));
        EXPECT_TRUE(record.properties.empty());
        EXPECT_EQ(record.attributes, (std::set<std::string>{"Long Release", "Outside Word", "Pad"}));
        EXPECT_EQ(record.deviceKind, c.deviceKind);
    }
    OV::SOUND::getHostIdentity().productId = ownProduct;

    // Without columns nothing is read: the record keeps its fields.
    DBSoundFile alone;
    SoundInfoData record;
    record.name = "kept";
    record.deviceKind = 2;
    EXPECT_TRUE(alone.getSoundInfoData(record));
    EXPECT_EQ(record.name, "kept");
    EXPECT_EQ(record.deviceKind, 2);
}

TEST_F(SoundDocument, FailedSavesAnswerWhatWentWrong) {
    const auto kept = content / "Kept.ohsv";
    writeSoundFile(kept);
    const std::string keptBytes = fileBytes(kept);
    std::filesystem::create_directories(content / "Folder.ohsv");

    struct Case {
        const char* name;
        std::filesystem::path path;
        uint32_t expected;
        bool failWrite = false;
    };
    const Case cases[] = {
        {"only an extension", content / ".ohsv", 7},
        {"no file name", content / "", 7},
        {"missing folder", content / "missing" / "a.ohsv", 4},
        {"a folder at the path", content / "Folder.ohsv", 7},
        {"the state cannot be written", kept, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateDocument document(db);
        document.failWrite = c.failWrite;
        EXPECT_EQ(document.saveToFile(c.path), c.expected);
        EXPECT_TRUE(listener.take().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(content / ".ohsv"));
    EXPECT_TRUE(std::filesystem::is_directory(content / "Folder.ohsv"));
    EXPECT_EQ(fileBytes(kept), keptBytes);
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable;"), "0");
    // No temporary file is left beside the targets.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(content))
        ++entries;
    EXPECT_EQ(entries, 2u);

    // The document alone has no state chunk writer.
    DBSoundFile plain(db);
    EXPECT_EQ(plain.saveToFile(content / "plain.ohsv"), 7u);
    EXPECT_FALSE(std::filesystem::exists(content / "plain.ohsv"));

    // A container that was read only in part is never written back.
    StateDocument partial(db);
    OV::SOUND::ReadContext context;
    context.clearFilter();
    context.setFilterMode(2);
    context.addWantedClass(OV::SOUND::ClassPreset, OV::SOUND::kItemMagic);
    ASSERT_TRUE(OV::SOUND::isSuccessCode(partial.getContainer()->readFromFile(kept, context)));
    EXPECT_EQ(partial.saveToFile(kept), 7u);
    EXPECT_EQ(fileBytes(kept), keptBytes);

    OV::GP::MemoryStream stream;
    StateDocument document(db);
    EXPECT_EQ(document.saveToStream(stream, 2), 7u);
}

TEST_F(SoundDocument, SavesOutsideTheContentFoldersOrWithoutADatabase) {
    // Outside every content folder: the file, no row, still the rows-changed notice.
    const auto outside = folder / "elsewhere" / "Outside.ohsv";
    std::filesystem::create_directories(outside.parent_path());
    StateDocument document(db);
    EXPECT_EQ(document.saveToFile(outside), 0u);
    EXPECT_TRUE(std::filesystem::is_regular_file(outside));
    EXPECT_EQ(listener.take(), std::vector<int32_t>{4});
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable;"), "0");

    // A listener that answers false does not turn a written row into a failure.
    listener.answer = false;
    EXPECT_EQ(document.saveToFile(content / "Inside.ohsv"), 0u);
    EXPECT_EQ(listener.take(), std::vector<int32_t>{4});
    EXPECT_EQ(sqlite3("SELECT doc_name FROM OVPresetMgrTable;"), "Inside");
    listener.answer = true;

    // Without a database the file is written and the row is not.
    StateDocument alone;
    alone.state = 5;
    EXPECT_EQ(alone.saveToFile(content / "Alone.ohsv"), 8u);
    StateDocument reader;
    EXPECT_EQ(reader.loadFromFile(content / "Alone.ohsv", true), 0u);
    EXPECT_EQ(reader.state, 5u);
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable;"), "1");
}

TEST_F(SoundDocument, FailedLoadsAnswerNotAccepted) {
    const auto good = content / "Good.ohsv";
    writeSoundFile(good);
    const std::string bytes = fileBytes(good);
    std::ofstream(content / "text.ohsv") << "not a sound container";
    std::ofstream(content / "cut.ohsv", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    {
        Repository empty;
        ASSERT_EQ(empty.writeToFile(content / "empty.ohsv"), 0u);
    }
    struct Case {
        const char* name;
        std::filesystem::path path;
        bool containerAfter;
    };
    const Case cases[] = {
        {"not a container", content / "text.ohsv", true},
        {"missing", content / "missing.ohsv", true},
        {"cut short", content / "cut.ohsv", false},
        {"no preset", content / "empty.ohsv", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateDocument document(db);
        EXPECT_EQ(document.loadFromFile(c.path, true), 6u);
        EXPECT_EQ(document.getContainer() != nullptr, c.containerAfter);
        EXPECT_TRUE(std::find(document.events.begin(), document.events.end(), "loaded") ==
                    document.events.end());
        // The next save starts from a new container.
        OV::GP::MemoryStream out;
        static_cast<OV::GP::MemoryStorage*>(out.storage)->open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
        EXPECT_EQ(document.saveToStream(out, 0), 0u);
        EXPECT_NE(document.getContainer(), nullptr);
    }
    // The document alone takes no state chunk.
    DBSoundFile plain(db);
    EXPECT_EQ(plain.loadFromFile(good, true), 6u);
    StateDocument document(db);
    EXPECT_EQ(document.loadFromFile(good, true), 0u);
}

TEST_F(SoundDocument, OlderDocumentsLoadAsTheirSound) {
    const auto file = content / "Glass Keys.vsd";
    OlderDocument older;
    older.opening = {2, fourCC("-OV-"), fourCC("OvHa"), 99};
    older.write(file);
    sqlite3("INSERT INTO OVPresetMgrTable (DocPath, Rating) VALUES ('', 5);");
    StateDocument document(db);
    ASSERT_EQ(document.loadSupportedFile(file, true), 0u);
    EXPECT_EQ(document.state, 0x1234u);
    EXPECT_EQ(document.events, (Texts{"older loading 1", "older loaded 1"}));
    // No file of its own until it is saved, and no row to take values from.
    EXPECT_EQ(text(document, "DocPath"), "");
    EXPECT_EQ(text(document, "doc_name"), "Glass Keys");
    EXPECT_EQ(text(document, "Author"), "Ann");
    EXPECT_EQ(text(document, "Comment"), "glassy");
    EXPECT_EQ(number(document, "NumOutputs"), 2);
    EXPECT_EQ(list(document, "DeviceType"), Texts{"Instrument"});
    EXPECT_EQ(list(document, "VP_Type"), Texts{"Bass"});
    EXPECT_EQ(text(document, "Bankname"), "Older Bank");
    EXPECT_EQ(number(document, "Tempo"), 1000);
    int32_t rating = 0;
    document.getInt("Rating", rating);
    EXPECT_NE(rating, 5);

    // Saved, it becomes a sound container with the same sound.
    const auto saved = content / "Glass Keys.ohsv";
    ASSERT_EQ(document.saveToFile(saved), 0u);
    StateDocument reloaded(db);
    ASSERT_EQ(reloaded.loadSupportedFile(saved, true), 0u);
    EXPECT_EQ(reloaded.state, 0x1234u);
    EXPECT_EQ(text(reloaded, "Author"), "Ann");
    EXPECT_EQ(list(reloaded, "VP_Type"), Texts{"Bass"});
    EXPECT_EQ(text(reloaded, "Bankname"), "Older Bank");
    EXPECT_EQ(number(reloaded, "Tempo"), 1000);
    EXPECT_EQ(sqlite3("SELECT doc_name, Author, Bankname, Tempo FROM OVPresetMgrTable WHERE DocPath <> '';"),
              "Glass Keys|Ann|Older Bank|1000");
}

TEST_F(SoundDocument, OlderDocumentsThatAreRefused) {
    struct Case {
        const char* name;
        std::function<void(OlderDocument&)> change;
        uint32_t expected;
    };
    const Case cases[] = {
        {"creator 'OVHa' with any creator",
         [](OlderDocument& d) {
             d.opening = {1, fourCC("XXXX"), fourCC("OVHa")};
         },
         0},

        {"chunks after the closing one are not read",
         [](OlderDocument& d) {
             d.afterClosing = {{fourCC("xxxx"), {1}}};
         },
         0},
        {"a state chunk longer than its reader takes",
         [](OlderDocument& d) {
             d.chunks = {{fourCC("prst"), {0x1234, 7, 8}}};
         },
         0},
        {"a newer version", [](OlderDocument& d) { d.version = 306; }, 2},
        {"a performance document", [](OlderDocument& d) { d.type = "#OV#ToneCasing#Performance#"; }, 3},
        {"info first", [](OlderDocument& d) { d.firstChunk = fourCC("info"); }, 3},
        {"no info chunk", [](OlderDocument& d) { d.info = false; }, 3},
        {"unreadable info", [](OlderDocument& d) { d.xml = "<OV_DOC_HEADER><doc_name>"; }, 3},
        {"opening chunk version 3",
         [](OlderDocument& d) {
             d.opening = {3, fourCC("-OV-"), fourCC("OvHa")};
         },
         6},
        {"another type code",
         [](OlderDocument& d) {
             d.opening = {1, fourCC("-OV-"), fourCC("Othr")};
         },
         6},
        {"opening chunk cut short",
         [](OlderDocument& d) {
             d.opening = {1, fourCC("-OV-")};
         },
         6},
        {"no closing chunk", [](OlderDocument& d) { d.closing = false; }, 6},
        {"a state chunk nobody reads",
         [](OlderDocument& d) {
             d.chunks.push_back({fourCC("xxxx"), {1}});
         },
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = content / "older.vsd";
        OlderDocument older;
        c.change(older);
        older.write(file);
        StateDocument document(db);
        EXPECT_EQ(document.loadSupportedFile(file, true), c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(document.state, 0x1234u);
        }
    }
    std::ofstream(content / "plain.vsd") << "plain text";
    StateDocument document(db);
    EXPECT_EQ(document.loadSupportedFile(content / "plain.vsd", true), 1u);
    EXPECT_EQ(document.loadSupportedFile(content / "missing.vsd", true), 1u);
}

TEST_F(SoundDocument, EveryCutOfAnOlderDocumentIsRefusedOrWhole) {
    const auto whole = content / "whole.vsd";
    OlderDocument older;
    older.chunks = {{fourCC("prst"), {0x1234, 5, 6, 7}}};
    older.write(whole);
    const std::string bytes = fileBytes(whole);
    const auto cut = content / "cut.vsd";
    for (size_t size = 0; size < bytes.size(); ++size) {
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << bytes.substr(0, size);
        StateDocument document(db);
        const uint32_t code = document.loadSupportedFile(cut, true);
        EXPECT_TRUE(code == 0 || code == 1 || code == 3 || code == 6) << size << ": " << code;
        // Only a document that reaches its closing chunk holds the whole sound (that chunk's content is
        // not read).
        if (code == 0) {
            EXPECT_EQ(document.state, 0x1234u) << size;
            EXPECT_GT(size, bytes.size() - 16) << size;
        }
        // The metadata alone is read only from a whole info chunk.
        DBSoundFile reader(db);
        if (reader.readSoundDocumentInfo(cut)) {
            EXPECT_EQ(text(reader, "doc_name"), "Glass Keys") << size;
        }
    }
}

TEST_F(SoundDocument, OlderDocumentsGiveRows) {
    const auto file = content / "older.vsd";
    OlderDocument older;
    older.write(file);
    shell("touch -d '2019-03-04 05:06:07 UTC' '" + file.string() + "'");
    DBSoundFile document(db);
    ASSERT_TRUE(document.addOrUpdateFile(file));
    EXPECT_EQ(
        sqlite3(
            "SELECT DocPath, doc_name, Author, Comment, GeneralDocType, ModifyDate FROM OVPresetMgrTable;"),
        file.string() + "|Glass Keys|Ann|glassy|0|2019-03-04 05:06:07");

    const auto refused = content / "refused.vsd";
    older.opening = {1, fourCC("-OV-"), fourCC("Othr")};
    older.write(refused);
    EXPECT_FALSE(document.addOrUpdateFile(refused));
    EXPECT_FALSE(document.readSoundDocumentInfo(content / "missing.vsd"));
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable;"), "1");
}

// An older document's bank name and tempo reach the columns whichever way the document is read (loaded,
// imported or scanned), and a saved copy carries them in the places a sound container keeps them: the bank
// name behind the product in the bank path, the tempo times 10.
TEST_F(SoundDocument, OlderDocumentsBankNameAndTempoTravelToRowsAndContainers) {
    const std::string soundInfoLayout =
        "<?xml version=\"1.0\"?>\n<soundinfo version=\"330\"><properties><name>Glass Keys</name><author>"
        "Ann</author></properties><banks><bank>Warm</bank><bank>Archive</bank><bank>Zeta</bank></banks>"
        "</soundinfo>\n";
    struct Case {
        const char* name;
        std::string xml;
        const char* bankname;
        int32_t tempo;
    };
    const Case cases[] = {
        {"bank and tempo", OlderDocument::infoXml("Glass Keys", "Ann", "Older Bank", " Tempo=\"905\""),
         "Older Bank", 905},
        // No bank name and no tempo: the bank column stays empty and the tempo is none (0).
        {"neither", OlderDocument::infoXml("Glass Keys", "Ann", "", ""), "", 0},
        {"a tempo that is no number", OlderDocument::infoXml("Glass Keys", "Ann", "B", " Tempo=\"-3\""), "B",
         0},
        // Several banks: the first in set order is the bank name.
        {"the newer layout", soundInfoLayout, "Archive", 0},
    };
    const std::string product = getHostProductTypeInfo().name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3("DELETE FROM OVPresetMgrTable;");
        const auto file = content / "older.vsd";
        OlderDocument older;
        older.xml = c.xml;
        older.write(file);

        StateDocument loaded(db);
        ASSERT_EQ(loaded.loadSupportedFile(file, true), 0u);
        EXPECT_EQ(text(loaded, "Bankname"), c.bankname);
        EXPECT_EQ(number(loaded, "Tempo"), c.tempo);
        DBSoundFile scanned(db);
        ASSERT_TRUE(scanned.addOrUpdateFile(file));
        EXPECT_EQ(sqlite3("SELECT ifnull(Bankname, ''), Tempo FROM OVPresetMgrTable;"),
                  std::string(c.bankname) + "|" + std::to_string(c.tempo));
        // Read over the columns of another sound, the document's values replace its own; without a bank
        // name the column is left as it was.
        DBSoundFile over(db);
        over.setText("Bankname", "Before");
        over.setInt("Tempo", 1500);
        ASSERT_TRUE(over.readSoundDocumentInfo(file));
        EXPECT_EQ(number(over, "Tempo"), c.tempo);
        EXPECT_EQ(text(over, "Bankname"), *c.bankname != '\0' ? c.bankname : "Before");

        const auto saved = content / "saved.ohsv";
        ASSERT_EQ(loaded.saveToFile(saved), 0u);
        const SoundMetadata metadata = presetMetadata(saved);
        const Texts bankPath = *c.bankname != '\0' ? Texts{product, c.bankname} : Texts{product};
        EXPECT_EQ(metadata.bankPath, bankPath);
        EXPECT_EQ(metadata.tempoTimes10, static_cast<uint32_t>(c.tempo));
        StateDocument reloaded(db);
        ASSERT_EQ(reloaded.loadFromFile(saved, true), 0u);
        EXPECT_EQ(text(reloaded, "Bankname"), c.bankname);
        EXPECT_EQ(number(reloaded, "Tempo"), c.tempo);
        EXPECT_EQ(sqlite3("SELECT ifnull(Bankname, ''), Tempo FROM OVPresetMgrTable WHERE DocPath LIKE "
                          "'%saved.ohsv';"),
                  std::string(c.bankname) + "|" + std::to_string(c.tempo));
    }
}

// A loaded sound saved again keeps what its sound information holds beyond the columns: named and
// unparsed properties, the highest version that ever wrote it, colour, visibility, the icon, the tempo's
// exact value, attributes outside the database's taxonomy and the bank path's third entry. What the
// columns hold is written from them.
TEST_F(SoundDocument, SavedSoundsKeepTheirPresetsProperties) {
    SoundMetadata original;
    original.name = "Pad";
    original.setDeviceTypeFlags(SoundMetadata::kInstrumentFlag);
    original.properties = {{"Mood", "dark"}, {"a\\b", "slash"}};
    original.keptProperties = {{"\\@size", "3"}};
    original.keptAttributes = {"\\;x"};
    original.colour = 5;
    original.visibility = 0x10;
    original.icon = "pad.png";
    original.soundType = 7;
    original.setTempo(120.25f); // 1202 times 10, ties to even
    original.bankPath = {"Halvion", "Pads", "Warm"};
    original.addSubType("Synth Pad", "Warm Pad");
    const OV::GP::Version newer(99, 8, 7, {}, "");
    original.lastWriterVersion = newer;
    original.highestWriterVersion = newer;
    const auto file = content / "Pad.ohsv";
    writeSoundFile(file, original);
    ASSERT_EQ(presetMetadata(file).highestWriterVersion.toText(3), "99.8.7");

    struct Case {
        const char* name;
        std::function<void(DBSoundFile&)> change;
        float tempo;
        uint32_t tempoTimes10;
        Texts bankPath;
        const char* author;
    };
    const std::string product = getHostProductTypeInfo().name;
    const Case cases[] = {
        {"unchanged", [](DBSoundFile&) {}, 120.25f, 1202, {product, "Pads", "Warm"}, ""},
        {"columns changed",
         [](DBSoundFile& d) {
             d.setInt("Tempo", 1300);
             d.setText("Bankname", "Leads");
             d.setText("Author", "Bo");
         },
         130.0f,
         1300,
         {product, "Leads", "Warm"},
         "Bo"},
        // A cleared bank name takes the entries behind the product with it.
        {"bank name cleared",
         [](DBSoundFile& d) { d.setText("Bankname", ""); },
         120.25f,
         1202,
         {product},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateDocument document(db);
        ASSERT_EQ(document.loadFromFile(file, true), 0u);
        c.change(document);
        const auto copy = content / "Pad copy.ohsv";
        ASSERT_EQ(document.saveToFile(copy), 0u);
        const SoundMetadata saved = presetMetadata(copy);
        EXPECT_EQ(saved.name, "Pad copy");
        EXPECT_EQ(saved.author, c.author);
        EXPECT_EQ(saved.properties, original.properties);
        EXPECT_EQ(saved.keptProperties, original.keptProperties);
        EXPECT_EQ(saved.keptAttributes, original.keptAttributes);
        EXPECT_EQ(saved.colour, 5);
        EXPECT_EQ(saved.visibility, 0x10u);
        EXPECT_EQ(saved.icon, "pad.png");
        EXPECT_EQ(saved.soundType, 7);
        EXPECT_EQ(saved.tempo, c.tempo);
        EXPECT_EQ(saved.tempoTimes10, c.tempoTimes10);
        EXPECT_EQ(saved.bankPath, c.bankPath);
        EXPECT_EQ(saved.typeTree.count("Synth Pad"), 1u);
        EXPECT_EQ(saved.deviceKind, 1u);
        // This library wrote it last; the newer one stays the highest that ever did.
        EXPECT_EQ(saved.lastWriterVersion, OV::SOUND::getLibraryVersion());
        EXPECT_EQ(saved.highestWriterVersion.toText(3), "99.8.7");
        EXPECT_EQ(sqlite3("SELECT Tempo, Bankname FROM OVPresetMgrTable WHERE doc_name = 'Pad copy';"),
                  std::to_string(c.tempoTimes10) + "|" + (c.bankPath.size() > 1 ? c.bankPath[1] : ""));
    }

    // A sound of a new container has no properties to keep: its own writer is the highest.
    StateDocument fresh(db);
    const auto newFile = content / "New.ohsv";
    ASSERT_EQ(fresh.saveToFile(newFile), 0u);
    const SoundMetadata made = presetMetadata(newFile);
    EXPECT_TRUE(made.properties.empty());
    EXPECT_EQ(made.highestWriterVersion, OV::SOUND::getLibraryVersion());
    EXPECT_EQ(made.tempoTimes10, 1200u);
}

} // namespace
} // namespace OV::SND::TESTS
