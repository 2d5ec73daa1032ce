// Noise source: table selection over the loaded list, read positions restarted by a type change and
// carried by voice moves.
#include "synth/modules/NoiseOsc_DSP.h"

#include "VoiceModuleFixture.h"
#include "synth/modules/ModuleMath_DSP.h"

#include <gtest/gtest.h>

#include <cstring>

namespace OV::HALVION {
namespace {

class Noise : public TEST::VoiceModuleTest {
protected:
    // After both calls type 0 is selected, the state the tests below start from.
    Noise() {
        noise.attachLanes(
            LaneView<NoiseOsc::LaneGroup>(lanes, sizeof(NoiseOsc::LaneGroup), NoiseOsc::laneGroups));
        noise.attach(&engine);
    }
    // Lanes are numbered across groups of four: lane 6 is lane 2 of group 1.
    void setRead(int32_t lane, int32_t index, float fraction) {
        setLane(noise.lanes[lane / 4].readIndex, lane % 4, index);
        setLane(noise.lanes[lane / 4].readFraction, lane % 4, fraction);
    }
    int32_t readIndex(int32_t lane) { return noise.lanes[lane / 4].readIndex.lane(lane % 4); }
    float readFraction(int32_t lane) { return noise.lanes[lane / 4].readFraction.lane(lane % 4); }

    // Declared before the oscillator, which works on this storage through a view, so that it is
    // destroyed after it.
    NoiseOsc::LaneGroup lanes[NoiseOsc::laneGroups];
    NoiseOsc noise;
};

TEST_F(Noise, TheTwelveTypesAndTheirNames) {
    EXPECT_STREQ(NoiseOsc::typeNames[0].longName, "White Noise");
    EXPECT_STREQ(NoiseOsc::typeNames[4].shortName, "Metal");
    EXPECT_STREQ(NoiseOsc::typeNames[9].shortName, "Hi-Met");
    EXPECT_STREQ(NoiseOsc::typeNames[11].longName, "Aluminium");
}

TEST_F(Noise, InitSelectsTheFirstTable) {
    const NoiseTable& first = *TEST::FakeTables::noiseTables[0];
    EXPECT_EQ(noise.tableDescriptor.samples, first.samples());
    // The fake table of type t has length t + 3. The length is held once per lane, so the last
    // lane must show it too.
    EXPECT_EQ(noise.tableDescriptor.length.lane(3), 3);
    EXPECT_EQ(noise.type, 0);
}

TEST_F(Noise, EveryLoadedTypeSelectsItsTableAndOthersAreIgnored) {
    for (int32_t type = 0; type < 12; ++type) {
        ASSERT_TRUE(noise.setType(type));
        const NoiseTable& table = *TEST::FakeTables::noiseTables[type];
        EXPECT_EQ(noise.tableDescriptor.samples, table.samples());
        // The samples pointer stands one past the start of the data, so index -1 is readable. The
        // fake tables keep their type number there, which proves whose data is selected.
        EXPECT_EQ(noise.tableDescriptor.samples[-1], static_cast<float>(type)) << "the leading guard";
        EXPECT_EQ(noise.tableDescriptor.length.lane(0), type + 3);
    }
    // A valid type other than 0, so that a refused call that reset the selection would show.
    noise.setType(5);
    EXPECT_FALSE(noise.setType(12)) << "one past the loaded tables";
    EXPECT_FALSE(noise.setType(-1));
    EXPECT_EQ(noise.type, 5);
    EXPECT_EQ(noise.tableDescriptor.samples, TEST::FakeTables::noiseTables[5]->samples());
}

TEST_F(Noise, ChangingTheTypeRestartsEveryLane) {
    // No lane is left at index 0 or fraction 0, so one missed by the restart is caught.
    for (int32_t lane = 0; lane < 64; ++lane)
        setRead(lane, lane + 1, 0.5f);
    setLane(noise.lanes[3].colour, 1, 0.75f);
    // Has to differ from the selected type 0, since the restart is tested for a change of type.
    noise.setType(2);
    for (int32_t lane = 0; lane < 64; ++lane) {
        EXPECT_EQ(readIndex(lane), 0);
        EXPECT_EQ(readFraction(lane), 0.0f);
    }
    EXPECT_EQ(noise.lanes[3].colour.lane(1), 0.75f) << "only the read state restarts";
}

TEST_F(Noise, MovingAVoiceCarriesItsReadPosition) {
    setRead(6, 42, 0.25f);
    setRead(1, 7, 0.5f);
    // Destination first, source second. Lane 1 is in group 0 and lane 6 is lane 2 of group 1, so
    // the copy crosses both group and position; the source keeps its values.
    noise.copyVoice(1, 6);
    EXPECT_EQ(readIndex(1), 42);
    EXPECT_EQ(readFraction(1), 0.25f);
    EXPECT_EQ(readIndex(6), 42);
    EXPECT_EQ(readFraction(6), 0.25f);
}

TEST(NoiseWithoutTables, PlaysSilenceInsteadOfNothing) {
    TEST::FakeInstrument instrument;
    EngineContext engine(&instrument);
    // Both look-ups are replaced before attach, which already selects a table.
    engine.findNoiseTable = [](int32_t) -> const NoiseTable* { return nullptr; };
    engine.countNoiseTables = []() { return 0; };
    NoiseOsc noise;
    noise.attach(&engine);
    ASSERT_NE(noise.tableDescriptor.samples, nullptr);
    EXPECT_EQ(noise.tableDescriptor.length.lane(2), 1);
    EXPECT_EQ(noise.tableDescriptor.samples[-1], 0.0f);
    EXPECT_EQ(noise.tableDescriptor.samples[1], 0.0f);
    // The number of loaded tables sets the limit, not the twelve names, so even type 0 is refused.
    EXPECT_FALSE(noise.setType(0));
}

} // namespace
} // namespace OV::HALVION
