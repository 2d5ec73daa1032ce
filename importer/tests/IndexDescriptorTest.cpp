// Track-index descriptors over a test container, and index-selecting descriptors with their
// table: special texts, track names, ranges that follow the tracks, announced changes.
#include "importer/descriptors/IndexSelectingTypeVariableProperties_V2IMPORT.h"
#include "importer/descriptors/TrackIndexVariableProperties_V2IMPORT.h"
#include "importer/tests/ImporterTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::V2IMPORT::DESC {
namespace {

// A vector of names stands in for the real tracks, and the descriptors reach it through the
// TrackIndexTracks interface, so a test changes the tracks by editing the vector. Texts are looked
// up live, but the numeric range moves only when followTrackCount is called. The index-selecting
// descriptors work from a table of their own instead, and edits to it reach the range through
// tableChanged. Subscribers attached before these calls record which changes are announced and in
// what order.
class TestTracks : public TrackIndexTracks {
public:
    std::size_t trackCount() const override { return names.size(); }
    // An index past the end and an empty name both answer false and leave the caller's string
    // alone. The descriptors turn that answer into "Invalid".
    bool trackName(std::size_t index, std::string& name) const override {
        if (index >= names.size() || names[index].empty()) return false;
        name = names[index];
        return true;
    }
    std::vector<std::string> names;
};

std::string text(const auto& d, int value) {
    // The marker text exposes a descriptor that answers true without writing anything. Callers
    // also rely on true being returned for values shown as "Invalid".
    std::string t = "unchanged";
    EXPECT_TRUE(d.valueToString(value, t));
    return t;
}

TEST(TrackIndexDescriptors, SpecialValuesAndTrackNames) {
    TestTracks tracks;
    const SelectedTrackIndexVariableProperties selected(&tracks);
    const ActiveTrackIndexVariableProperties active(&tracks);
    const NextActiveTrackIndexVariableProperties next(&tracks);

    EXPECT_EQ(text(selected, -1), "No Track selected");
    EXPECT_EQ(text(active, -1), "No Track playing");
    EXPECT_EQ(text(selected, -2), "Invalid");
    EXPECT_EQ(text(next, -2), "Nothing scheduled");
    EXPECT_EQ(text(next, -1), "Track will stop playing");
    EXPECT_EQ(text(selected, 0), "Invalid"); // no tracks yet
    EXPECT_EQ(text(selected, -7), "Invalid");

    // The empty middle name makes a gap: the count is 3, yet index 1 has no name to show.
    tracks.names = {"Intro", "", "Verse"};
    EXPECT_EQ(text(active, 0), "Intro");
    EXPECT_EQ(text(active, 1), "Invalid"); // a position without a track
    EXPECT_EQ(text(active, 2), "Verse");
    EXPECT_EQ(text(active, 3), "Invalid");

    EXPECT_EQ(selected.min, -1);
    // The three names have not narrowed the range, since followTrackCount was not called. Steps
    // are max minus min: 1023 - (-1) = 1024 here, and 1023 - (-2) = 1025 for the next-track
    // descriptor with its extra special value.
    EXPECT_EQ(selected.max, 1023);
    EXPECT_EQ(selected.defaultValue, -1);
    EXPECT_EQ(selected.steps, 1024);
    EXPECT_EQ(next.min, -2);
    EXPECT_EQ(next.defaultValue, -2);
    EXPECT_EQ(next.steps, 1025);
    EXPECT_TRUE(next.marker);
    EXPECT_FALSE(active.marker);
    EXPECT_TRUE(selected.hasFlag(PUBLIC::eVariableInfoChangeable));
    EXPECT_EQ(selected.fullName(), "Track Select");
    EXPECT_EQ(next.fullName(), "MIDI Player Playing Next Track");
}

TEST(TrackIndexDescriptors, RangesFollowTheTrackCount) {
    TESTING::OwnerThreadScope owner;
    TestTracks tracks;
    SelectedTrackIndexVariableProperties selected(&tracks);
    NextActiveTrackIndexVariableProperties next(&tracks);
    TESTING::RecordingSubscriber subscriber;
    // Only this descriptor is subscribed to, so the range change of the next-track descriptor is
    // not in the recorded messages.
    selected.getPublisher()->subscribe(&subscriber, 1);

    tracks.names = {"A", "B", "C"};
    // Three tracks give a highest index of 2. The minimum keeps its special values, -1 here and -2
    // for the next-track descriptor.
    selected.followTrackCount(tracks.trackCount());
    next.followTrackCount(tracks.trackCount());
    EXPECT_EQ(selected.min, -1);
    EXPECT_EQ(selected.max, 2);
    EXPECT_EQ(next.min, -2);
    EXPECT_EQ(next.max, 2);
    EXPECT_EQ(selected.clamp(5), 2);

    tracks.names.clear();
    // With no tracks the maximum drops to -1 and meets the minimum, so even index 0 clamps to "No
    // Track selected".
    selected.followTrackCount(0);
    EXPECT_EQ(selected.max, -1);
    EXPECT_EQ(selected.clamp(0), -1);
    EXPECT_EQ(subscriber.messages(), (std::vector<int>{eMessageRangeChanged, eMessageRangeChanged}));
}

TEST(IndexSelectingDescriptors, NewDescriptorHoldsTheUnknownEntry) {
    const IndexSelectingTypeVariableProperties d(0);
    std::string t;
    // Before init the table holds a single entry at -2, so minimum, maximum and default coincide
    // and there are 0 steps.
    ASSERT_TRUE(d.valueToString(-2, t));
    EXPECT_EQ(t, "????");
    EXPECT_EQ(d.min, -2);
    EXPECT_EQ(d.max, -2);
    EXPECT_EQ(d.defaultValue, -2);
    EXPECT_EQ(d.steps, 0);
    EXPECT_EQ(d.stepKind, 1);
    EXPECT_EQ(d.choiceKind, 2);
    EXPECT_TRUE(d.hasFlag(PUBLIC::eVariableInfoChangeable));
    EXPECT_EQ(d.table().count(), 1u);
    std::string name;
    EXPECT_FALSE(d.getName(1000, name, false));
}

TEST(IndexSelectingDescriptors, InitResetAndRefillKeepATableAndAnnounce) {
    TESTING::OwnerThreadScope owner;
    IndexSelectingTypeVariableProperties d(0);
    TESTING::RecordingSubscriber subscriber;
    d.getPublisher()->subscribe(&subscriber, 1);

    // init swaps the -2 entry for "None" at -1, which is why the count stays 1 while minimum and
    // default move up.
    d.init();
    EXPECT_EQ(d.table().count(), 1u);
    EXPECT_EQ(d.min, -1);
    EXPECT_EQ(d.defaultValue, -1);
    std::string t;
    ASSERT_TRUE(d.valueToString(-1, t));
    EXPECT_EQ(t, "None");

    d.table().addValue(0, "Page 1");
    d.table().addValue(1, "Page 2");
    // The two added pages count towards the range after this call: the maximum becomes 1 and the
    // steps 1 - (-1) = 2.
    d.tableChanged();
    EXPECT_EQ(d.max, 1);
    EXPECT_EQ(d.steps, 2);
    // A value outside the table falls back to the default, -1, and not to the nearest end. The
    // track-index descriptors differ: there 5 clamps to the maximum, 2.
    EXPECT_EQ(d.clamp(5), -1);
    ASSERT_TRUE(d.valueToString(1, t));
    EXPECT_EQ(t, "Page 2");
    EXPECT_EQ(d.fromNormalized(1.0f), 1);

    d.resetTable();
    EXPECT_EQ(d.table().count(), 1u);
    EXPECT_EQ(d.max, -1);
    EXPECT_EQ(d.defaultValue, -1);
    EXPECT_FALSE(d.valueToString(0, t));

    const std::vector<int> oneRefresh{eMessageRangeChanged, eMessageStepsChanged, eMessageNameChanged};
    std::vector<int> expected;
    // init, tableChanged and resetTable each send range, steps and name in that order, nine
    // messages in all. The two addValue calls add none.
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), oneRefresh.begin(), oneRefresh.end());
    EXPECT_EQ(subscriber.messages(), expected);
    d.deinit();
}

} // namespace
} // namespace OV::V2IMPORT::DESC
