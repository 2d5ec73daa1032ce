/*
 * Covers two steps around a sound's record: reducing its attributes to what the database taxonomy
 * takes, and telling from a path what kind of sound file it is. The normalising tests depend on
 * the global value sets built by the base class's start-up, and one of them empties the property
 * sets for a while. The classifying test writes its files to a temporary folder first.
 */
#include "SoundConverterEnvironment.h"

#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/tools/SoundConverter/SoundInfoConversion_SND.h"
#include "testing/TempFolder.h"

#include <fstream>

namespace OV::SND::TESTS {
namespace {

using Set = std::set<std::string>;
using SoundInfoConversion = SoundConverterTest;

// Each input is run twice, once into a separate set and once in place.
TEST_F(SoundInfoConversion, NormalisingForTheDatabaseTaxonomy) {
    struct Case {
        Set input;
        Set output;
    } cases[] = {
        // "Bright" is a property, "Rock" a genre without "Multitrack"; the sub-type brings its type.
        {{"Instrument", "Grand Piano", "Bright", "Rock"}, {"Grand Piano", "Instrument", "Piano/Keys"}},
        {{"Multitrack", "Rock"}, {"Multitrack", "Rock"}},
        // A property first, whatever else it is.
        {{"Wooden", "Instrument"}, {"Instrument"}},
        // "Lead" is no effect property; "Plates" brings "Reverb".
        {{"Effect", "Plates", "Lead"}, {"Effect", "Lead", "Plates", "Reverb"}},
        // Instrument properties stay on the effect side: "Distorted" is an effect sub-type there.
        {{"Effect", "Distorted", "Warm"}, {"Distorted", "Distortion", "Effect"}},
        // Neither side named: no property goes, but the genres still do.
        {{"Oneshot", "Bright", "Wooden", "Jazz"}, {"Bright", "Oneshot", "Percussion", "Wooden"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show that the result replaces the old content and is not added to
        // it.
        Set output = {"stale"};
        EXPECT_TRUE(normaliseForDatabaseTaxonomy(c.input, output).isOk());
        EXPECT_EQ(output, c.output);
        // Input and output are the same object here, so the function must not clear its output
        // before it has finished with the input.
        Set same = c.input;
        EXPECT_EQ(normaliseForDatabaseTaxonomy(same, same).code, 0);
        EXPECT_EQ(same, c.output) << "in place";
    }
}

TEST_F(SoundInfoConversion, MissingPropertyValuesAnswerSeven) {
    Set values = {"Instrument", "Bright"};
    EXPECT_FALSE(removePropertyValues(2, kInstrumentSide, values));
    EXPECT_TRUE(removePropertyValues(3, kInstrumentSide, values));
    EXPECT_EQ(values, Set{"Instrument"});

    // The sets are global and other tests in the same program need them, so they are copied and
    // put back at the end. The checks between are EXPECTs, which do not return early and skip the
    // restore.
    const auto kept = propertyValueSets;
    propertyValueSets.clear();
    Set output;
    EXPECT_EQ(normaliseForDatabaseTaxonomy({"Effect", "Plates"}, output).code, 7);
    EXPECT_EQ(normaliseForDatabaseTaxonomy({"Plates"}, output).code, 0) << "no side, nothing to remove";
    propertyValueSets = kept;
}

TEST_F(SoundInfoConversion, ClassifyingFiles) {
    OV::TESTING::TempFolder folder("ov-classify");
    {
        // The inner block destroys the repository before the file it wrote is classified.
        OV::SOUND::Repository repository;
        std::unique_ptr<OV::SOUND::Item> preset = std::make_unique<OV::SOUND::Preset>();
        ASSERT_TRUE(repository.getRoot()->addChild(preset));
        ASSERT_EQ(repository.writeToFile(folder / "container.ovs"), 0u);
    }
    std::ofstream(folder / "text.ovs") << "no item header";
    std::ofstream(folder / "empty.ovs");
    std::filesystem::create_directories(folder / "folder.ovs");
    std::filesystem::create_directories(folder / "folder.vsd");
    // An .ovs file is judged by its content: with the right ending but no item header, or as a
    // folder, it gives 0. The .vsd and .hfxp endings are enough by themselves, in either case:
    // "OLD.VSD" is never created and "folder.vsd" is a directory, yet both give 2.
    struct Case {
        const char* name;
        int kind;
        bool container;
    } cases[] = {
        {"container.ovs", 3, true}, {"text.ovs", 0, false},    {"empty.ovs", 0, false},
        {"folder.ovs", 0, false},   {"missing.ovs", 0, false}, {"OLD.VSD", 2, false},
        {"old.Hfxp", 2, false},     {"folder.vsd", 2, false},  {"noextension", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classifySoundFile(folder / c.name), c.kind) << c.name;
        EXPECT_EQ(isSoundContainerPath(folder / c.name), c.container) << c.name;
    }
}

} // namespace
} // namespace OV::SND::TESTS
