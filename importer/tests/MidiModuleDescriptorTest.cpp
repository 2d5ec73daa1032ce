// The arpeggiator, step-sequencer, MIDI player, filter, modifier, program-change and recall
// descriptors: defaults that are not the first table entry, unnamed step-sequencer descriptors,
// ranges with special values below the note and channel numbers.
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::V2IMPORT::DESC {
namespace {

// A refused value is recorded here and the test goes on, so the caller's comparison still runs on
// whatever the call left in the string.
template <class D, class V> std::string text(const D& d, V value) {
    std::string t;
    EXPECT_TRUE(d.valueToString(value, t));
    return t;
}

// Value 0 has a text of its own, "As Played", so the default of 2 can't come from taking the
// lowest value or the first entry.
TEST(MidiModuleDescriptors, ArpeggiatorDefaultsAreNotTheFirstEntries) {
    const auto& pattern = DETAIL::PlaymodeVariableProperties::instance();
    EXPECT_EQ(pattern.min, 0);
    EXPECT_EQ(pattern.defaultValue, 2);
    EXPECT_EQ(text(pattern, pattern.defaultValue), "Up");
    EXPECT_EQ(text(pattern, pattern.min), "As Played");

    // The stored value is an entry number, not the denominator: 4 is the entry whose text is "16".
    const DETAIL::DenominatorVariableProperties speed;
    const MIDI_STEPSEQUENCER_DETAIL::DenominatorVariableProperties stepSpeed;
    EXPECT_EQ(speed.defaultValue, 4);
    EXPECT_EQ(text(speed, speed.defaultValue), "16");
    EXPECT_EQ(stepSpeed.defaultValue, 4);
    EXPECT_EQ(text(stepSpeed, stepSpeed.defaultValue), "16");
    // Equal contents, two table objects.
    EXPECT_NE(speed.table(), stepSpeed.table());
    // The temporaries live until the end of the full expression, so both pointers are read from
    // living descriptors. Only addresses are compared, not contents.
    EXPECT_NE(DETAIL::DenominatorExtVariableProperties().table(),
              MIDI_STEPSEQUENCER_DETAIL::LengthmodeVariableProperties().table());

    const DETAIL::RangeVariableProperties range;
    EXPECT_EQ(range.min, -3);
    EXPECT_EQ(range.max, 3);
    EXPECT_EQ(range.defaultValue, 1);
    EXPECT_EQ(range.stepKind, 1);
    EXPECT_EQ(range.choiceKind, 0);
    EXPECT_EQ(MIDI_STEPSEQUENCER_DETAIL::PlayTriggerVariableProperties().choiceKind, 1);
}

TEST(MidiModuleDescriptors, StepSequencerDescriptorsHaveNoNames) {
    const MIDI_STEPSEQUENCER_DETAIL::ShuffleVariableProperties shuffle;
    const MIDI_STEPSEQUENCER_DETAIL::OnVariableProperties on;
    for (std::size_t length : {0u, 4u, 1000u}) {
        std::string name;
        EXPECT_FALSE(shuffle.getName(length, name, true));
        EXPECT_EQ(name, "????");
        EXPECT_FALSE(on.getName(length, name, false));
        EXPECT_EQ(name, "????");
    }
}

TEST(MidiModuleDescriptors, PlayerAndPlayQuantisationShareOneTable) {
    const DETAIL::EventsThruVariableProperties thru;
    EXPECT_EQ(thru.defaultValue, 1);
    EXPECT_EQ(text(thru, thru.defaultValue), "All except assigned Notes");

    const DETAIL::TrackStopSelectingNoteVariableProperties stop;
    // The count of steps is the distance between the ends, not the number of values: 127 - (-2) =
    // 129, although 130 values are allowed.
    EXPECT_EQ(stop.min, -2);
    EXPECT_EQ(stop.max, 127);
    EXPECT_EQ(stop.defaultValue, -1);
    EXPECT_EQ(stop.steps, 129);

    // Two instances of one class and one of another namespace have to return the same address.
    // This is the opposite of the denominators, where each class has its own table object.
    const DETAIL::PlayQuantisationVariableProperties a, b;
    const MIDI_STEPSEQUENCER_DETAIL::PlayQuantisationVariableProperties step;
    EXPECT_EQ(a.table(), &PUBLIC::COMMONTYPES::PlayQuantisation::instance());
    EXPECT_EQ(b.table(), a.table());
    EXPECT_EQ(step.table(), a.table());

    const DETAIL::LoopLengthVariableProperties loop;
    EXPECT_EQ(loop.defaultValue.beat, 4);
    EXPECT_EQ(loop.defaultValue.tick, 0);
    EXPECT_TRUE(loop.hasDefault);

    const DETAIL::TempoVariableProperties tempo;
    EXPECT_EQ(text(tempo, 120.0f), "120.0");
}

TEST(MidiModuleDescriptors, FilterModifierAndRecallChannels) {
    // Channels are stored from 0 and shown from 1, so 15 reads "16". The two special values lie
    // below them: -1 is "All" and -2 is "Off".
    const DETAIL::ChannelThruVariableProperties thru;
    EXPECT_EQ(thru.min, -2);
    EXPECT_EQ(thru.max, 15);
    EXPECT_EQ(thru.defaultValue, -1);
    EXPECT_EQ(text(thru, thru.defaultValue), "All");
    EXPECT_EQ(text(thru, PUBLIC::MIDI_FILTER::eChannelThru(-2)), "Off");
    EXPECT_EQ(text(thru, PUBLIC::MIDI_FILTER::eChannelThru(15)), "16");

    const DETAIL::MapChannelVariableProperties map;
    // Here a special value also sits above the channels: 16 is one past the last channel and reads
    // "To All".
    EXPECT_EQ(map.min, -1);
    EXPECT_EQ(map.max, 16);
    EXPECT_EQ(text(map, PUBLIC::MIDI_MODIFIER::eMapChannel(16)), "To All");

    // This range starts at -1, so it has "All" but no "Off". The default 0 is the first channel
    // and reads "1".
    const DETAIL::RecallMidiChannelVariableProperties recall;
    EXPECT_EQ(recall.min, -1);
    EXPECT_EQ(recall.defaultValue, 0);
    EXPECT_EQ(text(recall, recall.defaultValue), "1");
    EXPECT_EQ(text(recall, -1), "All");

    const DETAIL::VelocityCurveTypeVariableProperties curve;
    EXPECT_EQ(curve.defaultValue, 4);
    EXPECT_EQ(curve.steps, 8);
    EXPECT_EQ(text(curve, MEDIA::MidiModifier::eCurveLinear), "Linear");

    std::string name;
    EXPECT_TRUE(DETAIL::FilterPitchbendVariableProperties().getName(1000, name, false));
    EXPECT_EQ(name, "Filter Filter Pitchbend");
    EXPECT_EQ(DETAIL::KeyRangeUpperVariableProperties().stepKind, 11);
    EXPECT_EQ(DETAIL::ProgramChangeMidiChannelVariableProperties().fullName(), "ProgramChange MIDI Channel");
}

} // namespace
} // namespace OV::V2IMPORT::DESC
