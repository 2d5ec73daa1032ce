// The generated descriptor rows: every row keeps the rules of its family and holds what its row
// states; the special cases of the mixer, channel, slot, controller and preset descriptors.
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace OV::V2IMPORT::DESC {
namespace {

using W = DescriptorProbe::eWhich;

std::string longestName(const PUBLIC::MultiNameProperties& n) {
    if (n.names.empty()) return "????";
    return n.names.rbegin()->second;
}

// Each row builds a probe and goes through two kinds of check. Values the row states are compared
// as text, and the family rules below them hold whether or not the row states anything.
TEST(DescriptorCatalogue, EveryRowKeepsItsFamilyRulesAndItsStatedValues) {
    const auto& catalogue = descriptorCatalogue();
    // With an empty catalogue the loop would run zero times and the test would pass without
    // checking a row.
    ASSERT_FALSE(catalogue.empty());
    for (const auto& entry : catalogue) {
        SCOPED_TRACE(entry.name);
        const auto probe = entry.probe();
        // This must be fatal, because the probe is dereferenced by the checks that follow.
        ASSERT_TRUE(probe);
        // An empty column means the row states no value. Testing the first character skips the
        // comparison then, so a blank minimum is not taken as a demand for an empty text.
        if (*entry.min) {
            EXPECT_EQ(probe->plainText(W::eMin), entry.min);
        }
        if (*entry.max) {
            EXPECT_EQ(probe->plainText(W::eMax), entry.max);
        }
        if (*entry.defaultValue) {
            EXPECT_EQ(probe->plainText(W::eDefault), entry.defaultValue);
        }
        if (*entry.steps) {
            EXPECT_EQ(std::to_string(probe->steps()), entry.steps);
        }

        // A default that clamp would change could not survive being set, so it is checked even for
        // descriptors without a range.
        EXPECT_TRUE(probe->clampKeeps(W::eDefault));
        EXPECT_TRUE(probe->inOrder());
        if (probe->hasRange()) {
            EXPECT_TRUE(probe->clampKeeps(W::eMin));
            EXPECT_TRUE(probe->clampKeeps(W::eMax));
        }
        for (W which : {W::eMin, W::eDefault, W::eMax}) {
            // Without a range the minimum and maximum carry no meaning; the default is still
            // checked.
            if (which != W::eDefault && !probe->hasRange()) continue;
            std::string text;
            // Goes from value to text to value to text and compares the two texts, not the values.
            // A text that shows a rounded number therefore still passes as long as it reads back
            // to the same text.
            if (entry.readsOwnText && probe->valueText(which, text)) {
                std::string again;
                EXPECT_TRUE(probe->textAgain(text, again)) << text;
                EXPECT_EQ(again, text);
            }
            // Whole numbers must come back exactly from their normalised form. Other types are
            // left out, since float arithmetic may return a neighbouring value.
            if (probe->isWholeNumber()) {
                EXPECT_TRUE(probe->normalizedRoundTrip(which)) << which;
            }
        }
        const auto& names = probe->names();
        // A display name takes precedence; without one the full name is the entry with the
        // greatest key.
        EXPECT_EQ(names.fullName(), names.displayName ? *names.displayName : longestName(names));
        if (entry.shared) {
            // A second probe of a shared row must reach the same descriptor as the first, not a
            // fresh copy.
            EXPECT_EQ(entry.probe()->descriptor(), probe->descriptor());
        }
    }
}

TEST(DescriptorCatalogue, RowNamesAreUnique) {
    std::vector<std::string> names;
    for (const auto& entry : descriptorCatalogue())
        names.emplace_back(entry.name);
    // adjacent_find compares neighbours, so equal names must first be brought together by sorting.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

// Converts a value to its text for the enumeration checks. A failed conversion is recorded without
// ending the test, and the caller then compares whatever text was left.
std::string text(const auto& d, auto value) {
    std::string t;
    EXPECT_TRUE(d.valueToString(value, t));
    return t;
}

TEST(EngineObjectDescriptors, EnumerationTablesAndDefaults) {
    const DETAIL::ChannelTypeVariableProperties channelType;
    EXPECT_EQ(channelType.min, 0);
    EXPECT_EQ(channelType.max, 2);
    EXPECT_EQ(channelType.defaultValue, 1);
    EXPECT_EQ(text(channelType, channelType.defaultValue), "Input Channel");

    const auto& grid = DETAIL::VariationGridSizeVariableProperties::instance();
    EXPECT_EQ(grid.defaultValue, 4);
    EXPECT_EQ(text(grid, grid.defaultValue), "4 X 2");

    const DETAIL::SelectedControlProperties control;
    using C = PUBLIC::CONTROLLERPAGE_PARAMETERS::eControllerPageParams;
    // Control values count from zero while the texts count from one: 7 is "Knob 8", 8 starts the
    // buttons again at "Button 1", and 16 stands for no control.
    EXPECT_EQ(text(control, C(7)), "Knob 8");
    EXPECT_EQ(text(control, C(8)), "Button 1");
    EXPECT_EQ(text(control, C(16)), "None");
    EXPECT_EQ(text(control, control.defaultValue), "Knob 1");

    // The recall preset travels as an unsigned number over a table of ints.
    const DETAIL::PresetSelectionVariableProperties preset;
    EXPECT_EQ(text(preset, 0u), "1");
    EXPECT_EQ(text(preset, 127u), "128");
    unsigned value = 0;
    ASSERT_TRUE(preset.stringToValue("128", value));
    EXPECT_EQ(value, 127u);
    // 128 is one past the last entry. Clamping a value that is not in the table gives 0 here, not
    // the nearest entry 127.
    EXPECT_EQ(preset.clamp(128u), 0u);
    EXPECT_EQ(preset.fromNormalized(1.0f), 127u);
}

TEST(EngineObjectDescriptors, NamesStepsAndDefaults) {
    const auto& slot = DETAIL::SlotSelectionVariableProperties::instance();
    EXPECT_EQ(slot.fullName(), "Snd. Var. Recall");
    std::string name;
    // "Sound Variation Recall" is exactly 22 characters, so it fits this limit. fullName gives the
    // shorter "Snd. Var. Recall" all the same, so the full name need not be the longest one.
    EXPECT_TRUE(slot.getName(22, name, false));
    EXPECT_EQ(name, "Sound Variation Recall");

    const auto& morph = DETAIL::MorphByAutomationVariableProperties::instance();
    EXPECT_EQ(morph.fullName(), "Enable Morphing");
    // "Enable Morphing" has 15 characters and misses the limit of 14 by one, which leaves "Morph".
    EXPECT_TRUE(morph.getName(14, name, false));
    EXPECT_EQ(name, "Morph");

    // This is what a count of 2^31 steps becomes in a signed 32-bit field, as for a range from -1
    // to 2147483647.
    EXPECT_EQ(MIXER_MODULE_DETAIL::FocusVariableProperties().steps, -2147483648);
    EXPECT_EQ(MIXER_MODULE_DETAIL::FocusSlotVariableProperties().steps, -2147483648);
    EXPECT_EQ(DETAIL::FocusVariableProperties().steps, -2147483648);
    EXPECT_EQ(DETAIL::CurrentPresetVariableProperties().steps, -2147483648);

    EXPECT_TRUE(DETAIL::ChannelOnOffVariableProperties().defaultValue);
    EXPECT_TRUE(MIXER_MODULE_DETAIL::ShowView3VariableProperties().defaultValue);
    EXPECT_FALSE(MIXER_MODULE_DETAIL::ShowView1VariableProperties().defaultValue);

    // The fader volumes keep the identity normalisation of their family and show decibels.
    const AuxVolumeVariableProperties aux;
    EXPECT_FLOAT_EQ(aux.toNormalized(0.3f), 0.3f);
    EXPECT_EQ(aux.defaultValue, 0.75f);
}

TEST(EngineObjectDescriptors, DescriptorSets) {
    auto& range = DETAIL::DestinationRangeDescriptors::instance();
    EXPECT_EQ(range.minimum.fullName(), "Destination Min");
    EXPECT_EQ(range.range.min, -2.0f);
    EXPECT_EQ(range.range.defaultValue, 1.0f);
    auto& preset = DETAIL::PresetInfoDescriptors::instance();
    EXPECT_EQ(preset.name.fullName(), "Preset Name");
    EXPECT_TRUE(preset.comment.hasDefault);
    EXPECT_EQ(preset.stored.fullName(), "Preset Stored");
    // Comparing addresses shows that instance() hands out one object, so references taken earlier
    // stay valid for later callers.
    EXPECT_EQ(&preset, &DETAIL::PresetInfoDescriptors::instance());
}

} // namespace
} // namespace OV::V2IMPORT::DESC
