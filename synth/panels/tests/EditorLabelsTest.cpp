// The editor's fixed texts: the effect menus carry the engine types their rows name, the captions
// follow the type, the controller names keep their single and their short forms, and the type names
// the editor shows are the texts the host reads for the same choice.
#include "synth/instrument/tests/HostTextsFixture.h"

#include "synth/panels/EditorLabels_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::HALVION::TESTS {
namespace {

namespace L = OV::HALVION::EditorLabels;

// The menu row that shows an engine effect type; -1 when no row does.
int effectRowOfType(int32_t type) {
    // The scan stops at the first match, so a type listed twice would go unnoticed here; the row
    // count at the end of the next test covers that case.
    for (size_t r = 0; r < L::effectMenuRows; ++r)
        if (L::effectTypeMenuValues[r] == type) return static_cast<int>(r);
    return -1;
}

// Menu order and engine order differ, so both directions are checked: picked types must land on
// their expected row, then every type must occur once.
TEST(EditorLabels, EffectRowsByEngineType) {
    struct Case {
        int32_t type;
        int row;
        std::string_view longName;
        std::string_view shortName;
        std::array<std::string_view, 4> captions;
    };
    // Type 17 sits in row 0, types 0, 5, 11 and 12 sit one row after their own number, and 14
    // comes before 13 (rows 14 and 15). A row therefore can't be computed from a type by a fixed
    // offset.
    const Case cases[] = {
        {17, 0, "None", "None", {"n.a.", "n.a.", "n.a.", "n.a."}},
        {0, 1, "Reverb", "Reverb", {"Dry/Wet", "Size", "Density", "Color"}},
        {5, 6, "Flanger Negative Mono", "Flanger -1", {"Dry/Wet", "Rate", "Feedback", "Depth"}},
        {11, 12, "Delay", "Delay", {"Dry/Wet", "Damp", "Time Left", "Time Right"}},
        {12, 13, "Delay Synced", "Delay S", {"Dry/Wet", "Damp", "Feedback", "Left"}},
        {14, 14, "Dimension Expander", "Dim Exp", {"Dry/Wet", "Size", "n.a.", "n.a."}},
        {13, 15, "Classic Tube", "C Tube", {"Dry/Wet", "Drive", "n.a.", "n.a."}},
        {16, 17, "Brauner Tube", "B Tube", {"Dry/Wet", "Drive", "n.a.", "n.a."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const int row = effectRowOfType(c.type);
        // This has to be an ASSERT: a missing type gives -1, which the cast below would turn into
        // a huge index into the name table.
        ASSERT_EQ(row, c.row);
        const auto r = static_cast<size_t>(row);
        EXPECT_EQ(L::effectTypeNames[r].longName, c.longName);
        EXPECT_EQ(L::effectTypeNames[r].shortName, c.shortName);
        // Captions are stored per parameter family, not per row, so the row is first mapped to its
        // family.
        const auto family = static_cast<size_t>(L::effectParameterFamilyOfRow[r]);
        // All four captions are compared, so a knob the effect doesn't use must read "n.a." rather
        // than be empty.
        EXPECT_EQ(L::effectParameterLabels[family], c.captions);
    }
    // Every engine type has exactly one row.
    for (int32_t type = 0; type < static_cast<int32_t>(L::effectMenuRows); ++type) {
        int rows = 0;
        // With as many types as rows, one hit per type also rules out a row holding a value
        // outside 0 to effectMenuRows - 1.
        for (int32_t v : L::effectTypeMenuValues)
            rows += v == type;
        EXPECT_EQ(rows, 1) << "type " << type;
    }
}

TEST(EditorLabels, TheSecondEffectMenuStopsBeforeTheTubes) {
    ASSERT_EQ(L::effectMenuRowCounts[0], 18);
    ASSERT_EQ(L::effectMenuRowCounts[1], 15);
    for (size_t r = 0; r < L::effectMenuRows; ++r) {
        const bool tube = L::effectTypeNames[r].longName.find("Tube") != std::string_view::npos;
        // The check works both ways: rows 0 to 14 must not contain "Tube" and rows 15 to 17 must.
        EXPECT_EQ(tube, r >= static_cast<size_t>(L::effectMenuRowCounts[1]))
            << L::effectTypeNames[r].longName;
    }
}

TEST(EditorLabels, InsertTypesAndCaptions) {
    struct Case {
        size_t type;
        std::string_view longName;
        std::string_view shortName;
        std::array<std::string_view, 2> captions;
    };
    // Insert tables are indexed by the type itself with no row lookup, and here "None" is type 0,
    // not 17 as for the effects.
    const Case cases[] = {
        {0, "None", "None", {"n.a.", "n.a."}},
        {2, "Sample & Hold", "S & H", {"Dry/Wet", "Pitch"}},
        {5, "HP LP Filter", "Filter", {"Hp", "Lp"}},
        {8, "Hardclipper", "Clip", {"Dry/Wet", "Drive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(L::insertTypeNames[c.type].longName, c.longName);
        EXPECT_EQ(L::insertTypeNames[c.type].shortName, c.shortName);
        EXPECT_EQ(L::insertParameterLabels[c.type], c.captions);
    }
}

TEST(EditorLabels, ControllerNames) {
    struct Case {
        size_t controller;
        std::string_view longName;
        std::string_view shortName;
    };
    // Short forms follow no single rule: 80 drops "Button" while 81 keeps "Btn", and 0 and 65 are
    // not shortened. Controllers 1 and 33 differ only in their number.
    const Case cases[] = {
        {0, "0.Bank Select", "0.Bank Select"},
        {1, "1.Modulation Wheel", "1.Modn Wheel"},
        {19, "19.General Purpose Slider 4", "19.Gen Purp 4"},
        {33, "33.Modulation Wheel", "33.Modn Wheel"},
        {64, "64.Hold Pedal", "64.Hold"},
        {65, "65.Portamento", "65.Portamento"},
        {66, "66.Sustenuto Pedal", "66.Sustenuto"},
        {79, "79.Sound Control 10", "79.Snd Ctrl 10"},
        {80, "80.General Purpose Button 1", "80.Gen Purp 1"},
        {81, "81.General Purpose Button 2", "81.Gen Purp Btn 2"},
        {121, "121.All Controllers Off", "121.All Ctrler Off"},
        {127, "127.Poly Operation", "127.Poly Op"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(L::midiControllerNames[c.controller].longName, c.longName);
        EXPECT_EQ(L::midiControllerNames[c.controller].shortName, c.shortName);
    }
    // Row n names controller n in both forms.
    for (size_t n = 0; n < L::midiControllerNames.size(); ++n) {
        // The dot is needed: a bare "1" would also accept a name starting with "12.".
        const std::string prefix = std::to_string(n) + ".";
        EXPECT_TRUE(L::midiControllerNames[n].longName.starts_with(prefix)) << n;
        EXPECT_TRUE(L::midiControllerNames[n].shortName.starts_with(prefix)) << n;
    }
}

// The host's n-th choice of a type parameter is the editor's menu row n: the same words, and the
// same order, so a type chosen in the editor reads back the same from the host.
using EditorLabelsAndHostTexts = HostTextsFixture;

TEST_F(EditorLabelsAndHostTexts, TypeMenusReadAsTheHostsChoices) {
    struct Case {
        ParameterId id;
        size_t rows;
        std::string_view (*shortName)(size_t row);
    };
    // These lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case.
    const auto effect = [](size_t row) { return L::effectTypeNames[row].shortName; };
    const auto insert = [](size_t row) { return L::insertTypeNames[row].shortName; };
    const Case cases[] = {
        {ParameterId::masterFx1Type, static_cast<size_t>(L::effectMenuRowCounts[0]), effect},
        {ParameterId::masterFx2Type, static_cast<size_t>(L::effectMenuRowCounts[1]), effect},
        {ParameterId::insert1Type, L::insertTypeCount, insert},
        {ParameterId::insert2Type, L::insertTypeCount, insert},
    };
    for (const Case& c : cases) {
        const auto id = static_cast<uint32_t>(c.id);
        for (size_t row = 0; row < c.rows; ++row) {
            // Choices are spread evenly over 0 to 1, so the divisor must fit each parameter's own
            // count: row 1 is 1/17 in the first effect menu but 1/14 in the second. A count below
            // two would divide by zero.
            const float v = static_cast<float>(row) / static_cast<float>(c.rows - 1);
            // The host's text is matched against the short name, not the long one.
            EXPECT_EQ(valueText(id, v), c.shortName(row)) << "parameter " << id << " row " << row;
        }
    }
}

} // namespace
} // namespace OV::HALVION::TESTS
