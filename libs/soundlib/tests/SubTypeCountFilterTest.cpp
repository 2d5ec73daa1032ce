/*
 * Tests filterSubTypeCounts, which keeps the counts of sub-types under the chosen types and sets
 * the others to zero. The fixture starts the converter library once and builds filter states whose
 * callable returns a fixed list of ticked types. The first test runs a table of ticks, flags and
 * device filters against the same seven counts. The second covers refused calls, the arguments
 * passed to the callable, and the result after the library is shut down, so it must start the
 * library again before it ends.
 */
#include "soundlib/SubTypeCountFilter_SND.h"

#include "ov-sound/tools/SoundConverter/AttributeTaxonomy_SND.h"
#include "ov-sound/tools/SoundConverter/Init_SOUNDCONVERTER.h"

#include <gtest/gtest.h>

namespace OV::SND {
namespace {

using Counts = std::map<std::string, int32_t>;

class SubTypeCountFilter : public ::testing::Test {
protected:
    void SetUp() override {
        // A static local runs this once per process, and the comma operator builds the value sets
        // before the library starts.
        static const bool started = (buildAttributeValueSets(), Init_SOUNDCONVERTER());
        (void)started;
    }
    static SubTypeFilterState ticking(std::vector<std::string> ticked, bool useAllTypes) {
        SubTypeFilterState state;
        state.useAllTypes = useAllTypes;
        // The list is captured by copy, so the callable stays valid after ticking returns.
        state.parentValues = [ticked](std::vector<std::string>& out, const Counts&, void*) {
            out.insert(out.end(), ticked.begin(), ticked.end());
        };
        return state;
    }
};

// Values of both sides, a type name and a value outside the taxonomy, each counted 5.
Counts counted() {
    Counts counts;
    for (const char* value :
         {"Fingered Bass", "Sub Bass", "Grand Piano", "Rock", "Plates", "Bass", "Oneshot"})
        counts[value] = 5;
    return counts;
}

TEST_F(SubTypeCountFilter, KeepsOnlyTheSubTypesOfTheTickedTypes) {
    struct Case {
        const char* what;
        std::vector<std::string> ticked;
        bool useAllTypes;
        int32_t deviceFilter;
        std::vector<std::string> kept;
    } cases[] = {
        {"nothing ticked", {}, false, 1, {}},
        {"all instrument types", {}, true, 1, {"Fingered Bass", "Sub Bass", "Grand Piano", "Rock"}},
        {"all effect types", {}, true, 2, {"Plates"}},
        {"Bass", {"Bass"}, false, 1, {"Fingered Bass", "Sub Bass"}},
        {"Bass and Multitrack", {"Bass", "Multitrack"}, true, 1, {"Fingered Bass", "Sub Bass", "Rock"}},
        {"Bass on the effect side", {"Bass"}, false, 0, {}},
        {"a value without sub-types", {"Oneshot", "Reverb"}, false, 2, {"Plates"}},
    };
    // In the row with ticks and useAllTypes both set, the ticks decide: Grand Piano drops to 0.
    for (const Case& c : cases) {
        Counts counts = counted();
        EXPECT_TRUE(filterSubTypeCounts(ticking(c.ticked, c.useAllTypes), c.deviceFilter, counts, nullptr))
            << c.what;
        Counts expected;
        // Filtered values stay in the map at 0, so all seven keys are expected.
        for (const auto& entry : counted())
            expected[entry.first] = 0;
        for (const std::string& value : c.kept)
            expected[value] = 5;
        EXPECT_EQ(counts, expected) << c.what;
    }
}

TEST_F(SubTypeCountFilter, NeedsItsParentValuesAndTheTaxonomy) {
    Counts counts = counted();
    EXPECT_FALSE(filterSubTypeCounts(SubTypeFilterState{}, 1, counts, nullptr));
    EXPECT_EQ(counts, counted());

    // The callable sees the counts and the browser's extra argument.
    int extra = 0;
    SubTypeFilterState state;
    state.parentValues = [](std::vector<std::string>& out, const Counts& seen, void* argument) {
        *static_cast<int*>(argument) = static_cast<int>(seen.size());
        out.push_back("Bass");
    };
    EXPECT_TRUE(filterSubTypeCounts(state, 1, counts, &extra));
    EXPECT_EQ(extra, 7);

    Exit_SOUNDCONVERTER();
    counts = counted();
    EXPECT_FALSE(filterSubTypeCounts(ticking({}, true), 1, counts, nullptr));
    EXPECT_TRUE(filterSubTypeCounts(ticking({"Bass"}, false), 1, counts, nullptr));
    EXPECT_EQ(counts["Sub Bass"], 0) << "without a taxonomy no value is a sub-type";
    // The fixture's static start does not run a second time.
    Init_SOUNDCONVERTER();
}

} // namespace
} // namespace OV::SND
