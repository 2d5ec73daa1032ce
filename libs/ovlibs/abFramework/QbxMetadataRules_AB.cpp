// The controller metadata's names and the rules of its two validators. Pure functions, any thread.
#include "abFramework/QbxMetadata_AB.h"

#include "app/common/FormatString.h"

#include <functional>
#include <unordered_set>

namespace qbx::metadata::v1 {

using OV::formatString;
using parameter_descriptive_info::Attributes;
using parameter_descriptive_info::Style;
using parameter_descriptive_info::Type;

// None of the validators below compares display values with this list or the filter list after it.
// A waveform or filter type parameter is only required to have some display values, so a name
// missing from these lists is not reported here. Both vectors are built during static
// initialisation, so the constructor of a static object in another source file cannot rely on them
// being filled.
const std::vector<std::string> waveformNames = {
    "default",   "sine",      "square",    "square2",    "square3",    "square4",    "triangle",
    "triangle2", "triangle3", "triangle4", "saw",        "saw2",       "saw3",       "saw4",
    "noise",     "pwm",       "wavetable", "wavetable2", "wavetable3", "wavetable4", "complex"};

const std::vector<std::string> filterTypeNames = {"default",
                                                  "hi_pass",
                                                  "resonant_hi_pass",
                                                  "lo_pass",
                                                  "resonant_lo_pass",
                                                  "band_pass",
                                                  "all_pass",
                                                  "bell",
                                                  "prop_q",
                                                  "band_shelf",
                                                  "analog_lo_shelf",
                                                  "analog_hi_shelf",
                                                  "baxandall_lo_shelf",
                                                  "baxandall_hi_shelf",
                                                  "comb",
                                                  "band_reject"};

// The switch has no default label, so compilers that check enum switches can warn when an
// enumerator is added without a name. A number cast to Type that matches no enumerator falls out
// of the switch and gives an empty string.
std::string typeName(Type type) {
    switch (type) {
    case Type::Continuous:
        return "Continuous";
    case Type::Bipolar:
        return "Bipolar";
    case Type::Toggle:
        return "Toggle";
    case Type::Discrete:
        return "Discrete";
    case Type::BipolarDiscrete:
        return "BipolarDiscrete";
    }
    return {};
}

// Works like typeName, with an empty string for a value outside the enumerators. The result goes
// into the texts of rules 2 and 9, so a new style without a case would show there as ''.
std::string styleName(Style style) {
    switch (style) {
    case Style::Default:
        return "Default";
    case Style::Knob:
        return "Knob";
    case Style::Value:
        return "Value";
    case Style::Power:
        return "Power";
    case Style::Temposync:
        return "Temposync";
    case Style::Menu:
        return "Menu";
    case Style::Waveform:
        return "Waveform";
    case Style::FilterType:
        return "FilterType";
    }
    return {};
}

namespace {

// The numeric values let styleMismatch compare by range, which makes the order of the enumerators
// part of the rule: reordering Type or Style changes which pairs are accepted.
unsigned raw(Type t) {
    return static_cast<unsigned>(t);
}
unsigned raw(Style s) {
    return static_cast<unsigned>(s);
}

// Rules 3, 4, 7 and 8 apply to both discrete types through this test, while rule 6 tests for the
// bipolar one alone.
bool isDiscrete(const Attributes& a) {
    return a.type == Type::Discrete || a.type == Type::BipolarDiscrete;
}

// Returns true when the pair is not allowed. Default and Value pass with every type and are
// handled first, so the lines after them only see the specific styles.
bool styleMismatch(const Attributes& a) {
    const unsigned type = raw(a.type);
    const unsigned style = raw(a.style);
    if (a.style == Style::Default || a.style == Style::Value) return false;
    // Raw types 0 and 1 accept Knob only, type 2 accepts Power or Temposync, and type 3 accepts
    // the raw style range from Menu to FilterType, both ends included. A style inserted between
    // those two would be accepted for type 3 without further change.
    if (type <= 1) return a.style != Style::Knob;
    if (type == 2) return a.style != Style::Power && a.style != Style::Temposync;
    if (type == 3) return style < raw(Style::Menu) || style > raw(Style::FilterType);
    // Raw types from 4 upwards have no specific style of their own, so anything but Default or
    // Value is a mismatch.
    return true;
}

// One check: `faulty` decides and `message` builds the text, which happens only for the finding
// that is returned. The id is passed separately because it is the key of the table entry.
struct Rule {
    int32_t code;
    std::function<bool(const Attributes&)> faulty;
    std::function<std::string(uint32_t, const Attributes&)> message;
};

// Ids and counts are unsigned: %u renders the same text as %d for every id an instrument hands out and
// stays right above 2^31.
std::vector<Rule> descriptiveRules() {
    // The order of this list is the order of precedence, since the validator returns the first
    // hit. Later rules can therefore build on earlier ones having passed for the whole table.
    return {
        {2, styleMismatch,
         [](uint32_t id, const Attributes& a) {
             // The temporary strings behind both c_str() calls live until the end of the full
             // expression, so they are still valid while formatString reads them.
             return formatString(
                 "Parameter Descriptive Information: Attributes for parameter id '%u' define an "
                 "incompatible style '%s' for the given parameter type '%s'",
                 id, styleName(a.style).c_str(), typeName(a.type).c_str());
         }},
        {3,
         [](const Attributes& a) { return isDiscrete(a) && a.value_count == 0 && a.display_values.empty(); },
         [](uint32_t id, const Attributes&) {
             return formatString(
                 "Parameter Descriptive Information: Attributes for parameter id '%u' define it as "
                 "a discrete parameter type, but 'display values' is empty and 'value count' is "
                 "set to `0`",
                 id);
         }},
        {4,
         [](const Attributes& a) {
             // Zero and an empty list both mean "not given", so the two are compared only when
             // both are present: a count of 5 with 4 display values is reported, a count of 5 with
             // none is not.
             return isDiscrete(a) && a.value_count != 0 && !a.display_values.empty() &&
                    a.value_count != a.display_values.size();
         },
         [](uint32_t id, const Attributes& a) {
             return formatString(
                 "Parameter Descriptive Information: Attributes for parameter id '%u' define a "
                 "'value count' '%u' that does not match the defined 'display values' size '%zu'",
                 id, a.value_count, a.display_values.size());
         }},
        {5,
         [](const Attributes& a) {
             // A toggle may leave its display values out; if it has them, there must be exactly
             // two, one per state.
             return a.type == Type::Toggle && !a.display_values.empty() && a.display_values.size() != 2;
         },
         [](uint32_t id, const Attributes& a) {
             return formatString(
                 "Parameter Descriptive Information: Attributes for parameter id '%u' define a "
                 "'toggle' type, but 'display values' contains '%zu' entries",
                 id, a.display_values.size());
         }},
        {6,
         [](const Attributes& a) {
             // Zero is excluded explicitly because 0 % 2 == 0 would make a count or list that was
             // not given look even. With 5 values one lies in the middle with two on each side; 4
             // values have no such middle.
             const size_t size = a.display_values.size();
             return a.type == Type::BipolarDiscrete &&
                    ((a.value_count != 0 && a.value_count % 2 == 0) || (size != 0 && size % 2 == 0));
         },
         [](uint32_t id, const Attributes&) {
             return formatString(
                 "Parameter Descriptive Information: Parameter with id '%u' is defined as 'bipolar "
                 "discrete' but defines an even and thus invalid number of values. Please define an "
                 "odd number of values or use a different parameter type.",
                 id);
         }},
        {7,
         [](const Attributes& a) {
             // Zero is left out here too, as one of the two may be missing. A bipolar discrete
             // parameter with a count of 2 is even and has already been reported under code 6, so
             // code 7 reaches that type only through a size of 1.
             const size_t size = a.display_values.size();
             return isDiscrete(a) && (a.value_count == 1 || a.value_count == 2 || size == 1 || size == 2);
         },
         [](uint32_t id, const Attributes& a) {
             return formatString(
                 "Parameter Descriptive Information: Attributes for parameter id '%u' define a "
                 "'value count' of '%u' and 'display values' of size '%zu' of which at least one is "
                 "less than '3'. Please consider either using a toggle parameter type instead or "
                 "increasing the defined 'value count'/'display values'",
                 id, a.value_count, a.display_values.size());
         }},
        {8,
         [](const Attributes& a) {
             // 128 values pass and 129 fail. Both sizes are tested because a parameter may give
             // only one of them.
             return isDiscrete(a) && (a.value_count > 128 || a.display_values.size() > 128);
         },
         [](uint32_t id, const Attributes& a) {
             return formatString(
                 "Parameter Descriptive Information: Attributes for parameter id '%u' define a "
                 "'value count' of '%u' and 'display values' of size '%zu' of which at least one is "
                 "greater than '128'. Please consider reducing the defined 'value count'/'display "
                 "values'",
                 id, a.value_count, a.display_values.size());
         }},
        {9,
         [](const Attributes& a) {
             // Catches what rule 3 lets through: a discrete parameter with a count of 5 and no
             // display values passes there, but with one of these two styles it needs the names as
             // well.
             return (a.style == Style::Waveform || a.style == Style::FilterType) && a.display_values.empty();
         },
         [](uint32_t id, const Attributes& a) {
             return formatString(
                 "Parameter Descriptive Information: Attribute for parameter id '%u' defines style "
                 "'%s' but no display values",
                 id, styleName(a.style).c_str());
         }},
    };
}

// One used slot is enough, so empty slots may stand beside it. A section without any parameters
// gives false and is reported like one that holds only empty slots.
bool hasValidId(const parameter_navigation::Section& section) {
    for (const auto& p : section.parameters)
        if (p.id != parameter_navigation::kEmptySlotId) return true;
    return false;
}

} // namespace

// The rules form the outer loop, so the lowest code found anywhere in the table wins, whichever id
// has it. If id 1 breaks rule 7 and id 9 breaks rule 2, the result is code 2 for id 9. Among ids
// breaking the same rule, the table's iteration order decides. A default Result means no finding.
Result validateParameterDescriptiveInfo(const parameter_descriptive_info::Table& table) {
    for (const Rule& rule : descriptiveRules())
        for (const auto& [id, attributes] : table)
            if (rule.faulty(attributes)) return {rule.code, rule.message(id, attributes)};
    return {};
}

// Returns the first finding, but the checks do not run in the order of their codes: 11, 13, 14,
// then 15 and 16 for the Performance Mode sections, 12, and last 15 and 16 for the sections of the
// groups.
Result validateParameterNavigation(const parameter_navigation::Data& data) {
    if (data.performance_mode.empty()) return {11, "Parameter navigation: The Performance Mode is undefined"};

    for (size_t i = 0; i < data.groups.size(); ++i)
        if (data.groups[i].name.empty())
            return {13, formatString(
                            "Parameter navigation: Undefined name for group at index '%zu' (0-based)", i)};

    // Group names are compared through the size of a set: "A", "B", "A" leave 2 names for 3
    // groups. Empty names were rejected above, so two unnamed groups give code 13 and not 14.
    std::unordered_set<std::string> names;
    for (const auto& group : data.groups)
        names.insert(group.name);
    if (names.size() < data.groups.size())
        return {14, "Parameter navigation: Data contains duplicate group names"};

    const auto& performance = data.performance_mode;
    // Adds up the parameters of all Performance Mode sections and is tested only after the loop,
    // so a section with a bad name or no valid id is reported before an excessive total.
    size_t total = 0;
    for (size_t i = 0; i < performance.size(); ++i) {
        const auto& section = performance[i];
        // A lone section may stay unnamed; from two sections on, each needs a name. The same holds
        // for the sections of a group below.
        if (performance.size() >= 2 && section.name.empty())
            return {15,
                    formatString("Parameter navigation: Undefined name for section at index '%zu' (0-based) "
                                 "in Performance Mode",
                                 i)};
        if (!hasValidId(section))
            return {16,
                    formatString("Parameter navigation: Section '%s' in Performance Mode does not define any "
                                 "parameter with a valid id",
                                 section.name.c_str())};
        // Empty slots count as well: a section with 3 used and 5 empty slots adds 8.
        total += section.parameters.size();
    }
    // The limit covers the sections together, so 8 + 8 passes and 8 + 9 fails. The groups have no
    // such limit.
    if (total > 16)
        return {12,
                formatString("Parameter navigation: Performance Mode has %zu parameter in total, although a "
                             "maximum of 16 is allowed",
                             total)};

    for (const auto& group : data.groups) {
        // A group without sections passes, since this loop then has nothing to test.
        for (size_t i = 0; i < group.sections.size(); ++i) {
            const auto& section = group.sections[i];
            if (group.sections.size() >= 2 && section.name.empty())
                return {15, formatString(
                                "Parameter navigation: Undefined name for section at index '%zu' (0-based) "
                                "of group '%s'",
                                i, group.name.c_str())};
            if (!hasValidId(section))
                return {16,
                        formatString("Parameter navigation: Section '%s' in group '%s' does not define any "
                                     "parameter with a valid id",
                                     section.name.c_str(), group.name.c_str())};
        }
    }
    return {};
}

} // namespace qbx::metadata::v1
