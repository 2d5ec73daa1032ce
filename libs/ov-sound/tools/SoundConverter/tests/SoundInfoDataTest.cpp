/*
 * Follows sound information on its way into SoundInfoData, first from records filled by hand, then
 * from an info chunk, and last from whole files. The file test writes both containers and an older
 * chunk document, so it runs through the reader and the conversion together. Results are checked
 * by code as well as by content, because a failing call may leave some data filled or an old list
 * in place. The conversion relies on the global value sets, and the container helper on the
 * installed item factory; both are changed for a moment here and restored.
 */
#include "ChunkDocumentFixture.h"
#include "SoundConverterEnvironment.h"

#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"
#include "ov-sound/tools/SoundConverter/SoundInfoConversion_SND.h"
#include "ov-sound/tools/SoundConverter/SoundInfoReader_SND.h"
#include "ov-sound/tools/SoundConverter/SoundInfo_SND.h"

namespace OV::SND::TESTS {
namespace {

using OV::GP::fourCC;
using OV::SOUND::SoundInfoData;
using Set = std::set<std::string>;

class SoundInfoDataConversion : public SoundConverterTest {
protected:
    // The framework builds a new fixture object for each test, so each starts with an empty folder
    // of its own.
    OV::TESTING::TempFolder folder{"ov-soundinfo-data"};
};

TEST_F(SoundInfoDataConversion, ConvertingRecords) {
    // The side word leaves the attributes and becomes the device kind: 1 for "Instrument", 2 for
    // "Effect", 0 for neither. With both words present the instrument side wins, and "Warm" goes
    // as one of its properties.
    struct Case {
        const char* what;
        Set attributes;
        std::string inputs;
        // An empty text means no count and gives -1, while a text that is no number gives 0. A
        // count above the signed range is held at its top: 4294967295 becomes 2147483647.
        int32_t numInputs;
        int32_t deviceKind;
        Set converted;
        // The tempo times 10 as text and as the record holds it; a text that is no number gives 0.
        std::string tempo;
        uint32_t tempoTimes10;
    } cases[] = {
        {"instrument",
         {"Instrument", "Grand Piano", "Bright", "Rock"},
         "",
         -1,
         1,
         {"Grand Piano", "Piano/Keys"},
         "",
         0},
        {"effect", {"Effect", "Plates", "Lead"}, "12", 12, 2, {"Lead", "Plates", "Reverb"}, "1000", 1000},
        {"neither side", {"Oneshot", "Sound"}, "abc", 0, 0, {"Oneshot", "Sound"}, "abc", 0},
        {"both words", {"Instrument", "Effect", "Warm"}, " 3 ", 3, 1, {}, " 905 ", 905},
        {"huge count", {}, "4294967295", 2147483647, 0, {}, "4294967295", 2147483647},
    };
    for (const Case& c : cases) {
        SoundInfo info;
        info.name = "Name";
        info.author = "Author";
        info.vendor = "Vendor";
        info.comment = "Comment";
        info.color = "Red";
        info.modules = {"Osc"};
        info.attributes = c.attributes;
        info.inputs = c.inputs;
        info.tempo = c.tempo;
        SoundInfoData data;
        // An entry from earlier use, to show that the conversion empties the target before filling
        // it.
        data.properties["stale"] = "x";
        ASSERT_TRUE(convertSoundInfoToData(info, data).isOk()) << c.what;
        EXPECT_EQ(data.name, "Name");
        EXPECT_EQ(data.author, "Author");
        EXPECT_EQ(data.vendor, "Vendor");
        EXPECT_EQ(data.comment, "Comment");
        EXPECT_EQ(data.numInputs, c.numInputs) << c.what;
        // No case sets the outputs, so this is the empty text's -1 each time.
        EXPECT_EQ(data.numOutputs, -1) << c.what;
        EXPECT_EQ(data.deviceKind, c.deviceKind) << c.what;
        EXPECT_EQ(data.attributes, c.converted) << c.what;
        EXPECT_EQ(data.tempoTimes10, c.tempoTimes10) << c.what;
        EXPECT_TRUE(data.properties.empty()) << "cleared first";
    }
}

TEST_F(SoundInfoDataConversion, BanksUserSetsAndMissingPropertySets) {
    SoundInfo info;
    // The set hands the banks over in sorted order, and the path takes the first three, so "D" is
    // left out.
    info.banks = {"D", "B", "A", "C"};
    info.attributes = {"Instrument", "Grand Piano"};
    // "Plates" is missing from the attributes and gets in through its user set alone. It arrives
    // without "Reverb", the type that normalising would have added.
    info.attributeUserSets = {{"Grand Piano", "Mine"}, {"Plates", "Theirs"}};
    SoundInfoData data;
    ASSERT_TRUE(convertSoundInfoToData(info, data).isOk());
    EXPECT_EQ(data.bankPath, (std::vector<std::string>{"A", "B", "C"}));
    // A user set brings its attribute along, as setting one does.
    EXPECT_EQ(data.attributes, (Set{"Grand Piano", "Piano/Keys", "Plates"}));
    EXPECT_EQ(data.attributeUserSets,
              (SoundInfoData::TextMap{{"Grand Piano", "Mine"}, {"Plates", "Theirs"}}));

    // With the property sets gone the conversion answers 7, but only after the plain fields and
    // the bank path were filled. A caller that ignores the code would hold a record without
    // attributes. The sets are global and are put back below.
    const auto kept = propertyValueSets;
    propertyValueSets.clear();
    info.name = "Kept";
    EXPECT_EQ(convertSoundInfoToData(info, data).code, 7);
    EXPECT_EQ(data.name, "Kept");
    EXPECT_EQ(data.bankPath.size(), 3u);
    EXPECT_TRUE(data.attributes.empty());
    propertyValueSets = kept;
}

// The older layout's counts arrive as numbers (a positive count was once the text "s", read as 0).
TEST_F(SoundInfoDataConversion, OlderLayoutEndToEnd) {
    const std::vector<uint8_t> chunk = framedChunk(DocumentHeaderXml{}.text());
    SoundInfo info;
    ASSERT_TRUE(info.readInfoChunk(*streamOver(chunk)));
    SoundInfoData data;
    ASSERT_TRUE(convertSoundInfoToData(info, data).isOk());
    EXPECT_EQ(data.numInputs, 2);
    // The document says 0 outputs; the reader turns that into an empty text, and the conversion
    // turns the empty text into -1.
    EXPECT_EQ(data.numOutputs, -1);
    EXPECT_EQ(data.deviceKind, 1);
    EXPECT_EQ(data.bankPath, std::vector<std::string>{"Factory"});
    EXPECT_EQ(data.tempoTimes10, 1200u);
    // "Analog" and "Bright" go as properties and "Rock" as a genre, while "Instrument" lives on as
    // the device kind.
    EXPECT_EQ(data.attributes, (Set{"Oneshot", "Piano/Keys", "Synth Lead"}));
    EXPECT_EQ(data.attributeUserSets, (SoundInfoData::TextMap{{"Oneshot", "Mine"}}));
}

// A container with presets under the root: two with sound information, one made while no factory
// could give it any.
void writeContainer(const std::filesystem::path& file, const std::vector<std::string>& names,
                    bool barePreset) {
    OV::SOUND::Repository repository;
    for (const std::string& name : names) {
        const OV::SOUND::HPreset preset =
            OV::SOUND::Repository::addNewPreset(repository, OV::SOUND::Repository::getRoot(repository));
        // A failing ASSERT in this helper only leaves the helper; the calling test goes on.
        ASSERT_TRUE(preset.isValid());
        OV::SOUND::SoundMetadata metadata;
        metadata.name = name;
        OV::SOUND::Repository::setPresetSoundInfo(repository, preset, metadata);
    }
    if (barePreset) {
        // The factory is taken out just for the construction of this one preset and put back
        // before anything else needs it.
        OV::SOUND::ItemFactory* installed = OV::SOUND::getInstalledItemFactory();
        OV::SOUND::setItemFactory(nullptr);
        std::unique_ptr<OV::SOUND::Item> bare = std::make_unique<OV::SOUND::Preset>();
        OV::SOUND::setItemFactory(installed);
        ASSERT_TRUE(repository.getRoot()->addChild(bare));
    }
    ASSERT_EQ(repository.writeToFile(file), 0u);
}

std::vector<std::string> namesOf(const std::vector<std::unique_ptr<SoundInfoData>>& list) {
    std::vector<std::string> names;
    for (const auto& data : list)
        names.push_back(data->name);
    return names;
}

TEST_F(SoundInfoDataConversion, ReadingFilesOfEveryKind) {
    // Three presets, of which one has no sound information, so a reader should report two.
    writeContainer(folder / "two.ovs", {"First", "Second"}, true);
    writeContainer(folder / "none.ovs", {}, true);
    // The info chunk holds bare XML without the frame that the other tests put around it.
    writeChunkDocument(
        folder / "older.vsd", kSoundType, 320,
        {{fourCC("vifx"), words({1, 7})},
         {fourCC("info"), rawXml(soundInfoXml("322", "<properties><name>Older</name></properties>"
                                                     "<attributes><attribute><value>Plates</value>"
                                                     "</attribute></attributes>"))}});
    std::ofstream(folder / "text.ovs") << "no item header";
    std::ofstream(folder / "text.vsd") << "no document header";
    std::filesystem::create_directories(folder / "folder.ovs");
    // Each list starts with one entry named "old". A successful read replaces it, even with
    // nothing when no preset has information, while a failed one leaves it. Code 4 stands for a
    // path that is missing or a folder, 3 for an .ovs file that is no container, 5 for a .vsd file
    // without a document header.
    struct Case {
        const char* name;
        int32_t code;
        std::vector<std::string> names; // the list afterwards
    } cases[] = {
        {"two.ovs", 0, {"First", "Second"}},
        {"none.ovs", 0, {}},
        {"older.vsd", 0, {"Older"}},
        {"missing.ovs", 4, {"old"}},
        {"folder.ovs", 4, {"old"}},
        {"text.ovs", 3, {"old"}},
        {"text.vsd", 5, {"old"}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<SoundInfoData>> list;
        list.push_back(std::make_unique<SoundInfoData>());
        list.back()->name = "old";
        EXPECT_EQ(readSoundInfoDataFromFile(folder / c.name, list).code, c.code) << c.name;
        EXPECT_EQ(namesOf(list), c.names) << c.name;
    }

    // The older document's record is converted: its file kind words stay, "Effect" becomes the kind.
    std::vector<std::unique_ptr<SoundInfoData>> list;
    ASSERT_TRUE(readSoundInfoDataFromFile(folder / "older.vsd", list).isOk());
    // Stops the test here if the list is empty, since the checks below index into it.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->deviceKind, 2);
    EXPECT_EQ(list[0]->attributes, (Set{"Plates", "Reverb", "Sound"}));

    // The container reader appends; a file it cannot read leaves the list.
    std::vector<SoundInfoData> found(1);
    EXPECT_EQ(readSoundInfoFromContainer(folder / "two.ovs", found), 0);
    EXPECT_EQ(found.size(), 3u);
    EXPECT_EQ(readSoundInfoFromContainer(folder / "text.ovs", found), 5);
    EXPECT_EQ(readSoundInfoFromContainer(folder / "none.ovs", found), 0);
    EXPECT_EQ(found.size(), 3u);
}

} // namespace
} // namespace OV::SND::TESTS
