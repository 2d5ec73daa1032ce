/*
 * Checks the attribute vocabulary against fixed expectations: the value lists by version, side and
 * category, the reverse lookup from a value to its category, and the sets used to filter document
 * values. The tests read process-wide tables that must already be built when a test body starts,
 * since none of them sets the tables up first. Just one test tears the tables down, and it
 * rebuilds them before it ends so that tests running after it in the same process find them
 * intact. A change to the taxonomy rows will usually need the sizes and positions here changed
 * with it.
 */
#include "SoundConverterEnvironment.h"

#include <algorithm>

namespace OV::SND::TESTS {
namespace {

// The order matters as well as the content: these 18 names are compared element by element with
// the end of a subtype list and with a whole genre list.
const std::vector<std::string> kGenres = {"Avantgarde",
                                          "Orchestral/Classical",
                                          "Film Music",
                                          "Ambient/Electronica",
                                          "Drum&Bass/Breaks",
                                          "House",
                                          "Techno/Electro",
                                          "Industrial",
                                          "Dance/Trance",
                                          "HipHop/Downbeat",
                                          "Funk/Soul",
                                          "Reggae/Dub",
                                          "Latin/Afro-Cuban",
                                          "Rock",
                                          "Pop",
                                          "Jazz",
                                          "Folk/Country",
                                          "Ethnic/World"};

using Taxonomy = SoundConverterTest;

// A missing category gives the largest size_t, so it cannot be mistaken for a category that exists
// with an empty list, which gives 0.
size_t sizeOf(int version, int side, const std::string& category) {
    const auto* values = getCategoryValues(version, side, category);
    return values ? values->size() : size_t(-1);
}

TEST_F(Taxonomy, CategorySizesOfEachVersionAndSide) {
    struct Case {
        int version;
        int side;
        const char* category;
        size_t size;
    } cases[] = {
        {1, kInstrumentSide, "Instrument", 18},
        {1, kInstrumentSide, "Source", 19},
        {1, kInstrumentSide, "Articulation", 19},
        {1, kEffectSide, "Type", 20},
        {1, kEffectSide, "Application", 15},
        {1, kEffectSide, "Genre", 18},
        {2, kInstrumentSide, "Type", 19},
        {2, kInstrumentSide, "SubType", 160},
        {2, kInstrumentSide, "Multitrack", 18},
        {2, kInstrumentSide, "Percussion", 12},
        {2, kEffectSide, "Type", 19},
        {2, kEffectSide, "SubType", 69},
        {2, kEffectSide, "Enhancer", 0},
        {2, kEffectSide, "Mode", 20},
        {3, kInstrumentSide, "SubType", 160},
        {3, kInstrumentSide, "Mode", 19},
        {3, kEffectSide, "Mode", 15},
        {3, kEffectSide, "Vocoder", 0},
        {3, kEffectSide, "SubType", 69},
    };
    // EXPECT rather than ASSERT lets every row run, and the streamed version, side and category
    // tell which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(sizeOf(c.version, c.side, c.category), c.size)
            << c.version << "/" << c.side << " " << c.category;
}

// Covers each way a lookup can miss: a category dropped in version 3, versions 0 and 4 outside the
// known range, and a side that is neither instrument nor effect.
TEST_F(Taxonomy, AbsentVersionsSidesAndCategoriesAreNull) {
    EXPECT_EQ(getCategoryValues(3, kInstrumentSide, "Timbre"), nullptr);
    EXPECT_EQ(getCategoryValues(3, kInstrumentSide, "Genre"), nullptr);
    EXPECT_EQ(getCategoryValues(3, kEffectSide, "Characteristic"), nullptr);
    EXPECT_EQ(getCategoryValues(3, kEffectSide, "Application"), nullptr);
    EXPECT_EQ(getCategoryValues(4, kInstrumentSide, "Type"), nullptr);
    EXPECT_EQ(getCategoryValues(2, 2, "Type"), nullptr);
    EXPECT_EQ(getCategoryNames(0, kInstrumentSide), nullptr);
    // Lookups never insert.
    EXPECT_EQ(getCategoryValues(3, kInstrumentSide, "Timbre"), nullptr);
    // Looking up with operator[] on a map would leave an empty entry for version 4 behind; this
    // catches such a change.
    EXPECT_EQ(taxonomyTables.count(4), 0u);
}

TEST_F(Taxonomy, SubTypeListsEndWithTheGenresAndTheEffectModeWithLead) {
    const auto& instrument = *getCategoryValues(2, kInstrumentSide, "SubType");
    EXPECT_EQ(instrument.front(), "Grand Piano");
    // The list has 160 entries, so its last 18 start at index 142. Index 141 is therefore the last
    // value before the genres.
    EXPECT_EQ(instrument[141], "Other FX");
    EXPECT_TRUE(std::equal(kGenres.begin(), kGenres.end(), instrument.end() - 18));
    const auto& effect = *getCategoryValues(2, kEffectSide, "SubType");
    EXPECT_EQ(effect.front(), "Mono Delay");
    // The effect subtypes do not get the genres appended; their list ends with a value of its own.
    EXPECT_EQ(effect.back(), "Channelstrip Parallel");

    const auto& mode = *getCategoryValues(3, kEffectSide, "Mode");
    EXPECT_EQ(mode.front(), "Acoustic Piano");
    EXPECT_EQ(mode[13], "Mastering");
    // The list holds 15 values, so index 14 is the last, and "Lead" comes after the 14 others.
    EXPECT_EQ(mode[14], "Lead");
    EXPECT_EQ(getCategoryValues(2, kEffectSide, "Mode")->back(), "Granular");
    EXPECT_EQ(*getCategoryValues(1, kEffectSide, "Genre"), kGenres);
}

// A value can stand in several categories, and the index keeps the one registered first. In
// version 2 "Rock" is among the instrument subtypes, which end with the genres, yet the lookup
// gives "Multitrack". Changing the order of registration would change these answers without
// changing any list.
TEST_F(Taxonomy, ReverseIndexKeepsTheFirstRegistration) {
    struct Case {
        int version;
        int side;
        const char* value;
        const char* category; // null: not registered
    } cases[] = {
        {3, kInstrumentSide, "Grand Piano", "Piano/Keys"},
        {3, kInstrumentSide, "Piano/Keys", "Type"},
        {3, kInstrumentSide, "Rock", "Multitrack"},
        {3, kInstrumentSide, "Arpeggiated", "Mode"},
        {3, kInstrumentSide, "Wooden", "Percussion"},
        {3, kEffectSide, "Plates", "Reverb"},
        {3, kEffectSide, "Lead", "Mode"},
        {3, kEffectSide, "Bright", nullptr},
        {2, kInstrumentSide, "Wooden", "Percussion"},
        {2, kInstrumentSide, "Rock", "Multitrack"},
        {2, kEffectSide, "Bright", "Characteristic"},
        {2, kEffectSide, "Enhancer", "Type"},
        {1, kInstrumentSide, "Lead", "Articulation"},
        {1, kInstrumentSide, "Rock", "Genre"},
        {1, kEffectSide, "Granular", "Mode"},
        {3, kInstrumentSide, "Oneshot", nullptr},
    };
    for (const Case& c : cases) {
        const std::string* found = findValueCategory(c.version, c.side, c.value);
        // A null category means that the value must not be found, as with "Bright", which the
        // effect side has in version 2 but no longer in version 3.
        if (c.category == nullptr) {
            EXPECT_EQ(found, nullptr) << c.value;
        } else {
            // ASSERT stops the test here, because the next check dereferences the pointer.
            ASSERT_NE(found, nullptr) << c.value;
            EXPECT_EQ(*found, c.category) << c.version << "/" << c.side << " " << c.value;
        }
    }
}

TEST_F(Taxonomy, CategoryNameSets) {
    EXPECT_EQ(*getCategoryNames(1, kInstrumentSide),
              (std::set<std::string>{"Articulation", "Genre", "Instrument", "Source", "Timbre"}));
    const auto& effect3 = *getCategoryNames(3, kEffectSide);
    // The 22 names include "Enhancer" and "Vocoder", whose lists are empty in version 3: a
    // category counts by its name, not by having values.
    EXPECT_EQ(effect3.size(), 22u);
    for (const char* name : {"SubType", "Type", "Mode", "Enhancer", "Vocoder", "Resonator", "Re-Sampler",
                             "Amp Simulator", "Speaker Simulator", "Reverb"})
        EXPECT_EQ(effect3.count(name), 1u) << name;
    EXPECT_EQ(effect3.count("Application"), 0u);
    EXPECT_EQ(getCategoryNames(3, kInstrumentSide)->size(), 22u);
}

// Every document attribute value is either in the database taxonomy or a property value, except the
// few the conversion deals with itself.
TEST_F(Taxonomy, PropertyValuesCoverWhatTheDatabaseTaxonomyLacks) {
    // Goes through every version 1 value of the side and collects those that neither the version 3
    // taxonomy nor the version 3 property list knows. Comparing the whole set also catches a value
    // that becomes covered unexpectedly.
    for (int side : {kInstrumentSide, kEffectSide}) {
        std::set<std::string> uncovered;
        for (const auto& [category, values] : taxonomyTables.at(1)[side])
            for (const std::string& value : values)
                if (!findValueCategory(3, side, value) && !getPropertyValues(3, side)->count(value))
                    uncovered.insert(value);
        // "Synth" is expected on the instrument side because reading a document replaces it with a
        // lead, pad or miscellaneous synth value.
        const std::set<std::string> expected = side == kInstrumentSide
                                                   ? std::set<std::string>{"Other", "Synth"}
                                                   : std::set<std::string>{"Other"};
        EXPECT_EQ(uncovered, expected);
    }
    EXPECT_EQ(getPropertyValues(3, kInstrumentSide)->size(), 38u);
    EXPECT_EQ(getPropertyValues(3, kEffectSide)->size(), 57u);
    EXPECT_EQ(getPropertyValues(2, kEffectSide), nullptr);
}

// These are the sets readLetteredValues accepts values from, so a value missing here would be
// dropped from documents without an error. The struct holds references, so the live sets are
// compared and not copies.
TEST_F(Taxonomy, ValueSetsHoldTheDocumentAttributeLists) {
    struct Case {
        const std::set<std::string>& set;
        int side;
        const char* category;
    } cases[] = {{instrumentValueSet, kInstrumentSide, "Instrument"},
                 {sourceValueSet, kInstrumentSide, "Source"},
                 {timbreValueSet, kInstrumentSide, "Timbre"},
                 {articulationValueSet, kInstrumentSide, "Articulation"},
                 {genreValueSet, kInstrumentSide, "Genre"},
                 {effectTypeValueSet, kEffectSide, "Type"},
                 {effectModeValueSet, kEffectSide, "Mode"},
                 {characteristicValueSet, kEffectSide, "Characteristic"},
                 {applicationValueSet, kEffectSide, "Application"}};
    for (const Case& c : cases) {
        const auto& list = *getCategoryValues(1, c.side, c.category);
        // The list is turned into a set first, so order and repeats play no part in the
        // comparison.
        EXPECT_EQ(c.set, std::set<std::string>(list.begin(), list.end())) << c.category;
    }
}

TEST_F(Taxonomy, ExitAndRestartBuildTheSameTables) {
    // Plain auto makes full copies; references would follow the globals through the exit and
    // compare them with themselves.
    const auto tables = taxonomyTables;
    const auto index = valueCategoryIndex;
    const auto names = categoryNameSets;
    Exit_SOUNDCONVERTER();
    EXPECT_TRUE(taxonomyTables.empty());
    EXPECT_TRUE(categoryNameSets.empty());
    EXPECT_EQ(getCategoryValues(3, kInstrumentSide, "Type"), nullptr);
    // Exit empties the tables and the name sets but leaves the reverse index filled. The restart
    // must then end with the same index, not one altered by registering everything again.
    EXPECT_EQ(valueCategoryIndex, index);
    // Also puts the tables back for tests that run later in the same process.
    EXPECT_TRUE(Init_SOUNDCONVERTER());
    EXPECT_EQ(taxonomyTables, tables);
    EXPECT_EQ(valueCategoryIndex, index);
    EXPECT_EQ(categoryNameSets, names);
}

// The statement runs in a child process, so its exit does not end the test run or touch the tables
// here. The pattern is matched against what the child writes to stderr, so changing the message
// means changing it here too.
TEST_F(Taxonomy, SecondStartIsFatal) {
    EXPECT_EXIT(Init_SOUNDCONVERTER(), ::testing::ExitedWithCode(1),
                "Error libs/ov-sound/tools/SoundConverter/src/Init_SOUNDCONVERTER:44");
}

} // namespace
} // namespace OV::SND::TESTS
