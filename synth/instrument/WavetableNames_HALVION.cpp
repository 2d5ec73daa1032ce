// The wavetable name tables (see header). Constant-initialised: no start-up order to respect.
#include "synth/instrument/WavetableNames_HALVION.h"

namespace OV::HALVION {

namespace {

using Categories = std::array<std::array<WavetableName, wavetableSlotCount>, wavetableCategoryCount>;

// Flattens the table category by category and slot by slot, leaving out unused slots. The position
// in the result is the index that an oscillator's wavetable value selects: 0 and 1 are category 0,
// and 2 is "Squ-Sw I", the first of category 1.
constexpr std::array<std::string_view, wavetableNameCount> shortNamesInOrder(const Categories& names) {
    // Starts out with empty names, so any entry the loop does not reach stays an empty text.
    std::array<std::string_view, wavetableNameCount> out{};
    size_t n = 0;
    for (const auto& category : names)
        for (const WavetableName& slot : category)
            if (!slot.longName.empty() && n < out.size()) out[n++] = slot.shortName;
    return out;
}

} // namespace

// The order of the rows carries meaning. Inserting, removing or moving one shifts the position of
// those after it, and with it the name shown for a given parameter value. Categories with fewer
// rows than wavetableSlotCount end in empty slots, which the long name marks as unused, so a real
// wavetable needs a long name.
constexpr Categories wavetableNames = {{
    {{
        // category 0
        {"Pulse-Saw PWM", "VA-PWM"},
        {"Pulse-Saw Sync", "VA-Sync"},
    }},
    {{
        // category 1
        {"Square-Saw I", "Squ-Sw I"},
        {"Square-Saw II", "Squ-Sw II"},
        {"Smooth Square", "SmoSqu"},
        {"Sin-Square", "Sin-Squ"},
        {"Sin-Triangle", "Sin-Tri"},
        {"Polysaw I", "Plysaw I"},
        {"Polysaw II", "Plysaw II"},
        {"Roughmath I", "Math I"},
        {"Roughmath II", "Math II"},
        {"Roughmath III", "Math III"},
        {"Escalation I", "Esca I"},
        {"Escalation II", "Esca II"},
        {"Multiplex", "M-plex"},
        {"Sinformant", "SinForm"},
        {"AdditivOctaves", "AddOct"},
        {"Additivmix I", "Additiv I"},
        {"Additivmix II", "Additiv II"},
        {"Additivmix III", "Additiv III"},
        {"Additivmix IV", "Additiv IV"},
        {"Additivmix V", "Additiv V"},
        {"Additivmix VI", "Additiv VI"},
        {"Inharmonic", "Inharm"},
        {"Sinarmonic I", "Sinarm I"},
        {"Sinarmonic II", "Sinarm II"},
        {"Woody", "Woody"},
    }},
    {{
        // category 2
        {"HardSync", "Sync"},       {"Acid", "Acid"},           {"Groan I", "Grn I"},
        {"Groan II", "Grn II"},     {"Groan III", "Grn III"},   {"Groan IV", "Grn IV"},
        {"Crude", "Crude"},         {"Drive I", "Drive I"},     {"Drive II", "Drive II"},
        {"Drive III", "Drive III"}, {"Electric", "Electr"},     {"Screamer", "Scrim"},
        {"Dirty Needle", "Needl"},  {"Dirty Throat", "Throat"}, {"Dirty PWM", "PWM"},
        {"Strontium", "Stront"},    {"Crusher", "Crush"},       {"Reducer", "Reduc"},
        {"Kangaroo", "Kanga"},      {"Frozen", "Frozen"},       {"Vulgar", "Vulgar"},
        {"Classic", "Classic"},     {"Disto", "Disto"},         {"Carbon", "Carbon"},
    }},
    {{
        // category 3
        {"Gentle Speech", "Speech"},  {"Modern Talking", "M-Talk"}, {"Deep Throat", "D-Throat"},
        {"Melomantic", "Melom"},      {"Melofant", "Melof"},        {"Digigrain I", "Grain I"},
        {"Digigrain II", "Grain II"}, {"Formant Saw", "F-Saw"},     {"Formant Square", "F-Squ"},
        {"Sonic", "Sonic"},           {"Squelchy", "Skelchy"},      {"Duckorgan", "D-org"},
        {"Flenders I", "Flend I"},    {"Flenders II", "Flend II"},  {"Flenders III", "Flend III"},
        {"Digi Cook I", "Digi I"},    {"Digi Cook II", "Digi II"},  {"Digi Cook III", "Digi III"},
        {"Chrome", "Chrom"},          {"Magyr", "Magyr"},           {"A.I.", "A.I."},
        {"Silver", "Silver"},         {"Scrap Yard", "S-Yard"},     {"Wicked", "Wicked"},
        {"Bronze", "Bronz"},          {"Arctic", "Arctic"},         {"Herby", "Herby"},
        {"Bender", "Bender"},         {"Guitar Pulse", "G-Pulse"},  {"E-Bass Pulse", "B-Pulse"},
    }},
    {{
        // category 4
        {"Camchord", "Chord"},
        {"Colors", "Color"},
        {"Iron", "Iron"},
        {"Cicada", "Cica"},
        {"Melancholia", "Melan"},
        {"Lunacy", "Luna"},
    }},
}};

namespace {

// Uses the same test for a used slot as shortNamesInOrder; the two must agree, or the check below
// would not describe the flattened list.
constexpr int32_t filledSlots(const Categories& names) {
    int32_t n = 0;
    for (const auto& category : names)
        for (const WavetableName& slot : category)
            n += slot.longName.empty() ? 0 : 1;
    return n;
}

} // namespace

// The categories hold 2 + 25 + 24 + 30 + 6 = 87 names. With fewer, the flattened list would end in
// empty names; with more, its bounds test would silently drop the last ones. Either mismatch stops
// the build here.
static_assert(filledSlots(wavetableNames) == wavetableNameCount, "every wavetable has one slot");

// Computed during compilation from the table above, which therefore has to be defined first. The
// views point to string literals, so they stay valid for the whole run.
constexpr std::array<std::string_view, wavetableNameCount> wavetableShortNames =
    shortNamesInOrder(wavetableNames);

} // namespace OV::HALVION
