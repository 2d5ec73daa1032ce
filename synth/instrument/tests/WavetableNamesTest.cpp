// The wavetable name tables against each other and against the engine's wavetable order, whose
// groups and slots they label.
#include "synth/instrument/WavetableNames_HALVION.h"
#include "synth/modules/StaticTables_DSP.h"

#include <gtest/gtest.h>

namespace OV::HALVION::TESTS {
namespace {

TEST(WavetableNames, ShortNamesAreTheFilledSlotsInOrder) {
    EXPECT_EQ(wavetableShortNames[0], "VA-PWM");
    EXPECT_EQ(wavetableShortNames[86], "Luna");
    EXPECT_EQ(wavetableNames[1][0].longName, "Square-Saw I");
    EXPECT_EQ(wavetableNames[1][0].shortName, "Squ-Sw I");
    EXPECT_TRUE(wavetableNames[0][2].longName.empty());
    EXPECT_TRUE(wavetableNames[0][2].shortName.empty());
    EXPECT_EQ(wavetableNames[3][10].shortName, "Skelchy");

    size_t position = 0;
    for (const auto& category : wavetableNames) {
        bool ended = false;
        for (const WavetableName& slot : category) {
            // Filled slots come first in every category; each filled slot has both names.
            if (slot.longName.empty()) {
                EXPECT_TRUE(slot.shortName.empty());
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << slot.longName;
            EXPECT_FALSE(slot.shortName.empty()) << slot.longName;
            EXPECT_LE(slot.shortName.size(), 11u) << slot.longName;
            ASSERT_LT(position, wavetableShortNames.size());
            EXPECT_EQ(wavetableShortNames[position], slot.shortName) << position;
            ++position;
        }
    }
    EXPECT_EQ(position, wavetableShortNames.size());
}

TEST(WavetableNames, CategoriesMatchTheEnginesGroups) {
    buildWavetableOrder();
    const WavetableOrder& order = wavetableOrder();
    ASSERT_EQ(order.order.size(), wavetableShortNames.size());
    for (int32_t c = 0; c < wavetableCategoryCount; ++c) {
        int32_t filled = 0;
        for (const WavetableName& slot : wavetableNames[static_cast<size_t>(c)])
            filled += slot.longName.empty() ? 0 : 1;
        EXPECT_EQ(filled, order.groupSizes[c]) << c;
    }
    // The virtual-analogue tables open the first category.
    EXPECT_EQ(order.order[0], 85);
    EXPECT_EQ(order.order[1], 87);
    EXPECT_EQ(wavetableNames[0][0].longName, "Pulse-Saw PWM");
    EXPECT_EQ(wavetableNames[0][1].longName, "Pulse-Saw Sync");
}

} // namespace
} // namespace OV::HALVION::TESTS
