// The parameter table against the numbers the engine's contract fixes: which ids move which scalar
// of the global control vector and which lane of the gain smoother (every other id moves neither),
// which ids change a module's structure, and where the motion slots', envelopes' and effects' own
// settings and Saturn slots lie.
#include "synth/params/EngineRanges_HALVION.h"
#include "synth/params/ParameterTable_HALVION.h"
#include "synth/params/RoutingValues_HALVION.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace OV::HALVION {
namespace {

TEST(ParameterTable, GlobalSlotsAndGainLanesAreTheIdsThatMoveThem) {
    // id -> scalar of the global control vector.
    const std::map<int32_t, int32_t> slots = {
        {11, 0},  {16, 1},  {21, 2},  {24, 3},  {26, 4},  {23, 5},  {39, 6},  {54, 7},  {29, 8},  {30, 9},
        {31, 10}, {32, 11}, {40, 12}, {42, 13}, {41, 14}, {43, 15}, {9, 16},  {14, 17}, {19, 18}, {10, 19},
        {15, 20}, {20, 21}, {33, 22}, {36, 23}, {34, 24}, {37, 25}, {35, 26}, {38, 27}, {0, 28},  {1, 29},
        {2, 30},  {3, 31},  {4, 32},  {5, 33},  {6, 34},  {7, 35},  {56, 36}};
    // id -> first gain lane (a routing moves that lane and the next).
    const std::map<int32_t, int32_t> lanes = {{12, 0}, {17, 2},  {22, 4},  {25, 6},
                                              {27, 8}, {52, 10}, {53, 11}, {57, 12}};
    for (int32_t id = 0; id < parameterIdCount; ++id) {
        SCOPED_TRACE(id);
        const ParameterRow& row = parameterRow(id);
        EXPECT_EQ(idNumber(row.id), id);
        const auto slot = slots.find(id);
        EXPECT_EQ(slotNumber(row.globalSlot()), slot == slots.end() ? -1 : slot->second);
        const auto lane = lanes.find(id);
        EXPECT_EQ(laneNumber(row.gainLane()), lane == lanes.end() ? -1 : lane->second);
    }
    EXPECT_EQ(slotNumber(GlobalSlot::channelPressure), 37);
    EXPECT_EQ(slotNumber(GlobalSlot::pitchOffset), 38);
    EXPECT_EQ(macroSlot(7), GlobalSlot::macro8);
}

TEST(ParameterTable, OnlyTypesWavetablesModesAndTheVoiceCountAreStructural) {
    const std::vector<int32_t> structural = {155, 157, 159, 160, 162, 163, 165, 166, 177, 179, 181, 184, 186};
    for (int32_t id = 0; id < parameterIdCount; ++id) {
        const bool expected = std::find(structural.begin(), structural.end(), id) != structural.end();
        EXPECT_EQ(parameterRow(id).structural, expected) << id;
    }
}

TEST(ParameterTable, UnitSettingsAndSaturnSlotsLieWhereTheIdsSay) {
    for (int32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(saturnIdOf(SaturnOwner::motionRate, n), 58 + n);
        EXPECT_EQ(saturnIdOf(SaturnOwner::motionLevel, n), 70 + n);
        EXPECT_EQ(motionSettingId(n, MotionSetting::sync), 74 + n);
        EXPECT_EQ(motionSettingId(n, MotionSetting::restart), 78 + n);
        EXPECT_EQ(motionSettingId(n, MotionSetting::numerator), 137 + n);
        EXPECT_EQ(motionSettingId(n, MotionSetting::denominator), 141 + n);
        EXPECT_EQ(motionSettingId(n, MotionSetting::positionSync), 145 + n);
        EXPECT_EQ(envelopeSettingId(n, EnvelopeSetting::velocity), 82 + n);
        EXPECT_EQ(envelopeSettingId(n, EnvelopeSetting::keyTracking), 86 + n);
        // The delay, then the attack time, ..., the release time.
        EXPECT_EQ(saturnIdOf(SaturnOwner::envelope, n, 0), 90 + n);
        EXPECT_EQ(saturnIdOf(SaturnOwner::envelope, n, 8), 122 + n);
    }
    EXPECT_EQ(saturnIdOf(SaturnOwner::insertSecond, 1), 43);
    EXPECT_EQ(saturnIdOf(SaturnOwner::masterEffect, 1, 3), 51);
    EXPECT_EQ(saturnIdOf(SaturnOwner::masterEq, 0, 2), 134);
    // No such slot: a fifth motion slot, an envelope slot past the release.
    EXPECT_EQ(motionSettingId(4, MotionSetting::sync), -1);
    EXPECT_EQ(saturnIdOf(SaturnOwner::envelope, 0, 9), -1);
    EXPECT_EQ(parameterRow(parameterIdCount).setter, ParameterSetter::none);
    EXPECT_EQ(parameterRow(-1).setter, ParameterSetter::none);
}

TEST(ParameterTable, VoiceCountsAreOneToSixtyFourOverSixtyThreeSteps) {
    EXPECT_EQ(voiceCountToValue(1), 0.0f);
    EXPECT_EQ(voiceCountToValue(64), 1.0f);
    // Typing 16 voices sends 15/63.
    EXPECT_EQ(voiceCountToValue(16), 15.0f / 63.0f);
}

// The routing page writes each choice as its place among the choices; an insert's position is read
// back as the engine reads it, floor(8 x) held within 0 and 7.
TEST(ParameterTable, RoutingChoicesAreTheirPlaceAmongTheChoices) {
    EXPECT_EQ(bypassSourceToValue(2), 2.0f / 3.0f);
    EXPECT_EQ(bypassTargetToValue(1), 0.5f);
    EXPECT_EQ(feedbackTapToValue(0), 0.0f);
    EXPECT_EQ(feedbackTapToValue(3), 0.75f);
    for (int32_t p = 0; p <= 7; ++p)
        EXPECT_EQ(insertPositionOf(insertPositionToValue(p)), p) << p;
    const struct {
        float value;
        int32_t position;
    } reads[] = {{0.124f, 0}, {0.126f, 1}, {0.99f, 7}, {1.5f, 7}, {-0.5f, 0}, {std::nanf(""), 0}};
    for (const auto& r : reads)
        EXPECT_EQ(insertPositionOf(r.value), r.position) << r.value;
}

TEST(ParameterTable, ANoiseTableIsItsPlaceAmongTheTwelve) {
    EXPECT_EQ(noiseTypeToValue(0), 0.0f);
    EXPECT_EQ(noiseTypeToValue(3), 3.0f / 11.0f);
    EXPECT_EQ(noiseTypeToValue(EngineRanges::noiseTypeLast), 1.0f);
}

} // namespace
} // namespace OV::HALVION
