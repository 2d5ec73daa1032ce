// The controller metadata validators: each rule's code and exact message, and the order the rules run in.
#include "abFramework/QbxMetadata_AB.h"

#include <gtest/gtest.h>

using namespace qbx::metadata::v1;
using parameter_descriptive_info::Attributes;
using parameter_descriptive_info::Style;
using parameter_descriptive_info::Table;
using parameter_descriptive_info::Type;
using parameter_navigation::Data;
using parameter_navigation::Group;
using parameter_navigation::Parameter;
using parameter_navigation::Section;

namespace {

// Gives n distinct texts, "v0" up to "v" followed by n - 1; n of 0 gives an empty list.
std::vector<std::string> values(size_t n) {
    std::vector<std::string> v;
    for (size_t i = 0; i < n; ++i)
        v.push_back("v" + std::to_string(i));
    return v;
}

// One table with the result it must give. Code 0 goes with an empty message and means that no rule
// objected.
struct DescriptiveCase {
    const char* what;
    Table table;
    int32_t code;
    std::string message;
};

// Prefix shared by the messages of this validator. The rest of each message is spelled out in the
// cases, so a change of wording fails the test.
const std::string kPdi = "Parameter Descriptive Information: ";

} // namespace

// Runs the validator over small tables, mostly of one entry, so that a single rule decides the
// outcome. The entry with count 129 has a second faulty entry beside it, and the lower code, 8
// rather than 9, must be reported.
TEST(QbxMetadataRules, DescriptiveInfoTable) {
    // A value count of 0 means it is not set: count 0 with three values passes, while count 0 with
    // two values fails because 2 is below 3. When both are given they must agree, so 4 against 5
    // gives code 4 although both lie within 3 to 128. A toggle takes no values or two, and a
    // bipolar discrete parameter needs an odd number, so 3 passes and 4 does not.
    const std::vector<DescriptiveCase> cases = {
        {"empty table", {}, 0, ""},
        {"discrete, count 0, two values",
         {{3, {Type::Discrete, Style::Menu, 0, values(2)}}},
         7,
         kPdi + "Attributes for parameter id '3' define a 'value count' of '0' and 'display values' of size "
                "'2' of "
                "which at least one is less than '3'. Please consider either using a toggle parameter type "
                "instead "
                "or increasing the defined 'value count'/'display values'"},
        {"discrete, count 0, three values", {{3, {Type::Discrete, Style::Menu, 0, values(3)}}}, 0, ""},
        {"discrete, count 129 beats a later rule-9 fault",
         {{1, {Type::Discrete, Style::Default, 129, {}}}, {2, {Type::Discrete, Style::Waveform, 4, {}}}},
         8,
         kPdi + "Attributes for parameter id '1' define a 'value count' of '129' and 'display values' of "
                "size '0' "
                "of which at least one is greater than '128'. Please consider reducing the defined 'value "
                "count'/'display values'"},
        {"bipolar discrete, three values",
         {{0, {Type::BipolarDiscrete, Style::Default, 0, values(3)}}},
         0,
         ""},
        {"bipolar discrete, four values",
         {{0, {Type::BipolarDiscrete, Style::Value, 0, values(4)}}},
         6,
         kPdi + "Parameter with id '0' is defined as 'bipolar discrete' but defines an even and thus invalid "
                "number "
                "of values. Please define an odd number of values or use a different parameter type."},
        {"toggle, no values", {{5, {Type::Toggle, Style::Power, 0, {}}}}, 0, ""},
        {"toggle, two values", {{5, {Type::Toggle, Style::Temposync, 2, values(2)}}}, 0, ""},
        {"toggle, one value",
         {{5, {Type::Toggle, Style::Default, 0, values(1)}}},
         5,
         kPdi + "Attributes for parameter id '5' define a 'toggle' type, but 'display values' contains '1' "
                "entries"},
        {"toggle with knob",
         {{9, {Type::Toggle, Style::Knob, 0, {}}}},
         2,
         kPdi + "Attributes for parameter id '9' define an incompatible style 'Knob' for the given parameter "
                "type "
                "'Toggle'"},
        {"waveform discrete, count 4, no values",
         {{4, {Type::Discrete, Style::Waveform, 4, {}}}},
         9,
         kPdi + "Attribute for parameter id '4' defines style 'Waveform' but no display values"},
        {"discrete, count and size differ",
         {{6, {Type::Discrete, Style::Menu, 4, values(5)}}},
         4,
         kPdi + "Attributes for parameter id '6' define a 'value count' '4' that does not match the defined "
                "'display values' size '5'"},
        {"discrete, no count, no values",
         {{6, {Type::Discrete, Style::Menu, 0, {}}}},
         3,
         kPdi + "Attributes for parameter id '6' define it as a discrete parameter type, but 'display "
                "values' is "
                "empty and 'value count' is set to `0`"},
        {"unknown type passes validation", {{8, {static_cast<Type>(5), Style::Default, 0, {}}}}, 0, ""},
    };
    // The expectations do not stop the loop, so one run reports each failing case, named by its
    // description.
    for (const auto& c : cases) {
        const Result r = validateParameterDescriptiveInfo(c.table);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }
}

// Rule 2 runs over the whole table before rule 3 looks at any entry, so the result does not depend on where
// the entries fall in the hash order.
TEST(QbxMetadataRules, AnEarlierRuleWinsWhateverTheEntryOrder) {
    // The one entry that breaks rule 2 gets a different id in each round, which can move it to
    // another place in the iteration order relative to ids 100 to 109.
    for (uint32_t styleId : {0u, 1u, 50u, 1000u}) {
        Table table;
        table.max_load_factor(1.0f);
        table[styleId] = {Type::Continuous, Style::Menu, 0, {}};
        // These ten entries have neither a count nor values, so each of them breaks rule 3.
        // Checking entry by entry would return code 3 whenever one of them came first.
        for (uint32_t id = 100; id < 110; ++id)
            table[id] = {Type::Discrete, Style::Menu, 0, {}};
        const Result r = validateParameterDescriptiveInfo(table);
        EXPECT_EQ(r.code, 2);
        // The message must name the id of the rule 2 entry, which shows that the right entry was
        // found and not just the right code.
        EXPECT_EQ(r.message,
                  kPdi + "Attributes for parameter id '" + std::to_string(styleId) +
                      "' define an incompatible style 'Menu' for the given parameter type 'Continuous'");
    }
}

TEST(QbxMetadataRules, NamesOfTypesAndStyles) {
    EXPECT_EQ(typeName(Type::BipolarDiscrete), "BipolarDiscrete");
    // A value outside the enumeration gives an empty name instead of failing; the same holds for
    // styles below.
    EXPECT_EQ(typeName(static_cast<Type>(5)), "");
    EXPECT_EQ(styleName(Style::FilterType), "FilterType");
    EXPECT_EQ(styleName(static_cast<Style>(8)), "");
    // Size and last element together catch an entry that is added, dropped or moved to the end of
    // the list.
    EXPECT_EQ(waveformNames.size(), 21u);
    EXPECT_EQ(waveformNames.back(), "complex");
    EXPECT_EQ(filterTypeNames.size(), 16u);
    EXPECT_EQ(filterTypeNames.back(), "band_reject");
    // The empty slot uses the largest 32-bit unsigned value as its id, so that number cannot serve
    // as the id of a real parameter.
    EXPECT_EQ(parameter_navigation::emptyParameter.id, 4294967295u);
    EXPECT_TRUE(parameter_navigation::emptyParameter.name.empty());
}

namespace {

// Builds a section with valid parameters first and empty slots after them. Ids start at 0 in each
// section, so two sections built here share ids; the case with exactly 16 entries passes all the
// same, which shows that repeated ids are not rejected.
Section section(std::string name, size_t valid, size_t empty = 0) {
    Section s{std::move(name), {}};
    for (size_t i = 0; i < valid; ++i)
        s.parameters.push_back({static_cast<uint32_t>(i), "p" + std::to_string(i)});
    for (size_t i = 0; i < empty; ++i)
        s.parameters.push_back(parameter_navigation::emptyParameter);
    return s;
}

// One navigation record with its expected result, in the same form as the descriptive cases: code
// 0 and no message when it passes.
struct NavigationCase {
    const char* what;
    Data data;
    int32_t code;
    std::string message;
};

const std::string kNav = "Parameter navigation: ";

} // namespace

// Covers the performance mode and the groups, whose rules differ. The performance mode must have a
// section and holds at most 16 entries, while a group may have no sections and its sections may
// hold 20 entries.
TEST(QbxMetadataRules, NavigationTable) {
    // Empty slots count towards the limit: 8 + 2 + 7 = 17 is refused and 9 + 1 + 6 = 16 passes.
    // They do not count as valid parameters, so a section made only of them gives code 16, as does
    // one with no entries. A lone section may go unnamed, but with two sections the unnamed one at
    // index 1 gives code 15, in a group as well. An empty group name is reported before duplicate
    // names, even when the duplicates come first in the list.
    const std::vector<NavigationCase> cases = {
        {"no performance mode", {}, 11, kNav + "The Performance Mode is undefined"},
        {"one unnamed section", {{section("", 2)}, {}}, 0, ""},
        {"second section unnamed",
         {{section("A", 2), section("", 2)}, {}},
         15,
         kNav + "Undefined name for section at index '1' (0-based) in Performance Mode"},
        {"10 and 7 entries",
         {{section("A", 8, 2), section("B", 7)}, {}},
         12,
         kNav + "Performance Mode has 17 parameter in total, although a maximum of 16 is allowed"},
        {"exactly 16 entries", {{section("A", 9, 1), section("B", 6)}, {}}, 0, ""},
        {"only empty slots",
         {{section("A", 0, 3)}, {}},
         16,
         kNav + "Section 'A' in Performance Mode does not define any parameter with a valid id"},
        {"no parameters",
         {{section("A", 0)}, {}},
         16,
         kNav + "Section 'A' in Performance Mode does not define any parameter with a valid id"},
        {"duplicate group names",
         {{section("A", 1)}, {Group{"G", {section("S", 1)}}, Group{"G", {section("S", 1)}}}},
         14,
         kNav + "Data contains duplicate group names"},
        {"empty group name at index 2 beats duplicates",
         {{section("A", 1)}, {Group{"G", {}}, Group{"G", {}}, Group{"", {}}}},
         13,
         kNav + "Undefined name for group at index '2' (0-based)"},
        {"group with no sections, limit not applied to groups",
         {{section("A", 1)}, {Group{"G", {}}, Group{"H", {section("", 20)}}}},
         0,
         ""},
        {"unnamed second section of a group",
         {{section("A", 1)}, {Group{"G", {section("S", 1), section("", 1)}}}},
         15,
         kNav + "Undefined name for section at index '1' (0-based) of group 'G'"},
        {"group section with only empty slots",
         {{section("A", 1)}, {Group{"G", {section("S", 0, 2)}}}},
         16,
         kNav + "Section 'S' in group 'G' does not define any parameter with a valid id"},
    };
    // As above, a failing case is reported by name and the remaining ones still run.
    for (const auto& c : cases) {
        const Result r = validateParameterNavigation(c.data);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }
}
