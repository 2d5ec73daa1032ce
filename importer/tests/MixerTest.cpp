// The mixer on the running importer's graph: channel insertion by position and mode with the master
// kept last, channels an edit emptied removed at its end (or kept), the master flag and the master
// volume, aux sends before and after the output stage, channel names, the channel's "Mixer" page,
// and channel deletion.
#include "ImporterTestSupport.h"
#include "SignalGraphTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/framework/RecursiveWalk_V2IMPORT.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/ImportEngine_V2IMPORT.h"
#include "importer/model/InternalFXModule_V2IMPORT.h"
#include "importer/model/MIDI_FilterModules_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using TESTING::feeder;
using TESTING::PinCounts;
using TESTING::TestModule;

// Each test runs on an engine started in SetUp and shut down in TearDown. The raw pointers lead
// into that engine's graph, so nothing here frees them and they must not be used after TearDown.
// The mixer begins with one channel, at index 0; tests that need more add them, and indices shift
// whenever a channel is inserted or removed before them.
class MixerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes gtest skip the test body but still run TearDown, so
        // shutdownImportEngine must cope with an engine that did not start.
        ASSERT_TRUE(initImportEngine());
        engine = importEngine.load()->object();
        // The mixer is found by its place, slot 0 of the main module's structure. Should another
        // kind of module sit there, the cast gives null and the assertion stops the test before
        // structure is read through it.
        mixer = dynamic_cast<MixerModule*>(engine->mainModule()->structure()->slotAt(0)->module());
        ASSERT_NE(mixer, nullptr);
        structure = mixer->mixerStructure();
    }
    void TearDown() override { shutdownImportEngine(); }

    // Looked up anew on each call, because an index names a different strip once a channel has
    // been inserted or removed before it.
    MixerChannelStructure* strip(std::size_t n) { return structure->channelStructure(n); }
    // The insert at row of channel n, made (empty) while the channel has fewer.
    SlotBase* insert(std::size_t n, std::size_t row) {
        // Inserts lie behind the strip's leading children of kind 1, so a row is turned into a
        // slot index by adding their number: with two leading children, row 1 is slot 3. Slots are
        // appended until the row exists, so asking for row 1 of a strip without inserts makes two.
        // This means that a mere look at an insert can change the strip.
        MixerChannelStructure* s = strip(n);
        while (s->countChildrenOfKind2() <= row)
            insertModuleSlot(*s, s->countChildrenOfKind2(), 0);
        return s->slotAt(s->leadingChildrenOfKind1() + row);
    }
    // The default position 99 lies past the end of the short lists used here, which puts the
    // channel last. Callers must use the returned index and not the position they asked for. The
    // name is set after the insertion, so whatever is built during the insertion still sees the
    // default name.
    std::size_t addChannel(const std::string& name, std::size_t position = 99) {
        const std::size_t n = insertMixerChannel(*structure, position, eChannelAudioIn | eChannelAudioOut);
        structure->channelModule(n)->setName(name);
        return n;
    }
    // Names in channel order, so that one comparison checks both which channels exist and where
    // they stand.
    std::vector<std::string> channelNames() {
        std::vector<std::string> names;
        for (std::size_t n = 0; n < structure->channelCount(); ++n) {
            std::string name;
            structure->channelModule(n)->getName(name);
            names.push_back(name);
        }
        return names;
    }
    // Gives null when the output stage has no float parameter of that id, so callers that go on to
    // dereference it rely on the stage being complete.
    Parameter<float>* outputVolume(std::size_t n) {
        return dynamic_cast<Parameter<float>*>(
            strip(n)->outputStageSlot()->module()->findParameter(stageVolumeId));
    }
    // Channel b's first insert carries the second audio output of a module in channel a's first insert.
    TestModule* linkAcross(std::size_t a, std::size_t b) {
        // Two outputs are needed: the first stays with channel a's insert, while the one at index
        // 1 is moved to channel b's insert.
        auto* shared = new TestModule(PinCounts{2, 2, 0, 0});
        insert(a, 0)->setModule(shared);
        // EXPECT is used because a gtest ASSERT returns without a value and would not compile in a
        // function that returns a pointer.
        EXPECT_TRUE(moveSlotContent(*insert(b, 0), *insert(a, 0), 1));
        return shared;
    }

    Engine* engine = nullptr;
    MixerModule* mixer = nullptr;
    MixerStructure* structure = nullptr;
};

// The position asked for is limited so that the master remains last. With A, B and the master M at
// index 2, a request for 5 yields 2, and M moves on to 3.
TEST_F(MixerFixture, AChannelInsertedPastTheMasterLandsBeforeIt) {
    structure->channelModule(0)->setName("A");
    addChannel("B");
    const std::size_t m = addChannel("M");
    // With eThreadImmediate the change is in force when the call returns, which the assertion on
    // the next line depends on.
    strip(m)->setUseAsMaster(true, AB::eThreadImmediate);
    ASSERT_EQ(masterChannelIndex(*structure), 2);

    const std::size_t added = insertMixerChannel(*structure, 5, eChannelAudioOut);
    EXPECT_EQ(added, 2u);
    structure->channelModule(added)->setName("new");
    EXPECT_EQ(channelNames(), (std::vector<std::string>{"A", "B", "new", "M"}));
    EXPECT_EQ(masterChannelIndex(*structure), 3);
    // With a master, a channel's output goes into the master's input instead of the mixer's.
    const std::vector<Wire*>& intoMaster = structure->channelSlot(3)->outside().audioInput(0)->wires();
    // The earlier channels may feed the same input, so the newest wire is the one looked at.
    // back() on an empty vector is undefined, hence the assertion first.
    ASSERT_FALSE(intoMaster.empty());
    EXPECT_EQ(intoMaster.back()->source(), structure->channelSlot(added)->outside().audioOutput(0));
}

// Bit 1 wires the audio input, bit 2 the audio output and bit 4 the MIDI input, independently of
// one another: mode 0 leaves the channel unwired and mode 7, being 1 + 2 + 4, wires all three.
// Each case inserts at position 0, ahead of the channel that was already there.
TEST_F(MixerFixture, TheModeBitsWireTheNewChannel) {
    struct Case {
        std::uint32_t mode;
        bool audioIn, audioOut, midiIn;
    };
    for (const Case& c :
         {Case{0, false, false, false}, Case{1, true, false, false}, Case{2, false, true, false},
          Case{4, false, false, true}, Case{7, true, true, true}}) {
        SCOPED_TRACE(c.mode);
        const std::size_t n = insertMixerChannel(*structure, 0, c.mode);
        ASSERT_EQ(n, 0u);
        MixerChannelSlot* slot = structure->channelSlot(n);
        // Seen from inside, the directions are swapped: the mixer's inner audio output is what
        // feeds the channels, and its inner audio input is what collects them.
        ThroughputLayer::InsideView& inner = structure->inside();
        EXPECT_EQ(feeder(slot->outside().audioInput(0)) == inner.audioOutput(0), c.audioIn);
        // The comparison above would also be false for an input fed from somewhere else. This one
        // makes sure that without the bit there is no wire at all.
        EXPECT_EQ(slot->outside().audioInput(0)->wires().empty(), !c.audioIn);
        const std::vector<Wire*>& sink = inner.audioInput(0)->wires();
        // The collecting input is shared with the other channels, so a wire being there proves
        // nothing by itself; its source has to be the new channel's output.
        const bool intoSink = !sink.empty() && sink.back()->source() == slot->outside().audioOutput(0);
        EXPECT_EQ(intoSink, c.audioOut);
        // MIDI comes from the inner output with index 15, the sixteenth, although the channel
        // stands at position 0: the output is not chosen by the channel's position.
        EXPECT_EQ(feeder(slot->outside().midiInput(0)) == inner.midiOutput(15), c.midiIn);
        // Takes the channel out again so that each case starts from the same list and a wire of
        // the previous case cannot be mistaken for one of the next.
        removeMixerChannel(*structure, n);
    }
}

// Deleting a module also empties the slots in other channels that carry its further outputs. A
// channel emptied in this way stays until endEdit, which removes it unless told to keep it. In the
// first round the count goes from 2 to 1; in the second it stays at 2.
TEST_F(MixerFixture, AChannelAnEditEmptiedIsRemovedAtItsEndUnlessKept) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        const std::size_t b = addChannel("B");
        linkAcross(0, b);
        const std::size_t before = structure->channelCount();

        mixer->beginEdit("Delete Module");
        // Empties the slot that holds the module itself; channel b has only the slot linked to it.
        emptySlot(*insert(0, 0));
        // Channel b has to be examined before endEdit, since afterwards the index may no longer
        // name a channel.
        EXPECT_EQ(insert(b, 0)->module(), nullptr) << "the linked slot goes with the module";
        EXPECT_EQ(structure->channelCount(), before) << "nothing is removed while the edit runs";
        mixer->endEdit(keep);

        EXPECT_EQ(structure->channelCount(), keep ? before : before - 1);
        // Both ways of ending must balance beginEdit, or a later edit would count as nested in
        // this one.
        EXPECT_EQ(mixer->editNesting(), 0);
        // The kept channel is removed by hand, which brings the mixer back to its single channel
        // for the part below.
        if (keep) removeMixerChannel(*structure, b);
    }
    // A channel that was empty when the edit began is no linked channel: it stays.
    const std::size_t plain = addChannel("plain");
    // The edit touches nothing. The channel was added last, so its index plus one is the full
    // count, and that count must be the same after the edit.
    mixer->beginEdit("Nothing");
    mixer->endEdit(false);
    EXPECT_EQ(structure->channelCount(), plain + 1);
}

// The request is refused without a return value to tell so, which is why the outcome is read back
// three ways: the strip's own flag, the mixer's master index, which is -1 when there is no master,
// and the channel type.
TEST_F(MixerFixture, AChannelWithALinkedSlotCannotBeTheMaster) {
    const std::size_t b = addChannel("B");
    linkAcross(0, b);
    strip(b)->setUseAsMaster(true, AB::eThreadImmediate);
    EXPECT_FALSE(strip(b)->isMaster());
    EXPECT_EQ(masterChannelIndex(*structure), -1);
    EXPECT_EQ(structure->channelModule(b)->channelType(), eChannelSource)
        << "a channel with linked slots is a source";
}

// While no channel is the master, the volume set on the mixer is held in the structure's cache and
// touches no channel. The value travels as follows: 0.3 goes into the cache while both outputs
// stay at 0.75, M then takes 0.3 on becoming master, 0.6 set on M's output is read back as the
// mixer's volume, and 0.2 set on the mixer arrives at M's output.
TEST_F(MixerFixture, ANewMasterTakesTheCurrentMasterVolume) {
    const std::size_t m = addChannel("M");
    EAL::Mixer handle(mixer);
    handle.setMasterVolume(0.3f);
    // The structure's cached value is checked directly, since there is no master output yet from
    // which it could be read.
    EXPECT_FLOAT_EQ(structure->cachedMasterVolume(), 0.3f);
    ASSERT_NE(outputVolume(m), nullptr);
    EXPECT_FLOAT_EQ(outputVolume(m)->getValue(), 0.75f) << "no master yet";

    strip(m)->setUseAsMaster(true, AB::eThreadImmediate);
    // The flag alone moves the volume: nothing sets M's output between the 0.75 above and the 0.3
    // here.
    EXPECT_FLOAT_EQ(outputVolume(m)->getValue(), 0.3f);
    EXPECT_FLOAT_EQ(outputVolume(0)->getValue(), 0.75f) << "other channels keep theirs";

    // The master's volume is the mixer's from now on, both ways.
    outputVolume(m)->setValue(0.6f, AB::eThreadImmediate);
    EXPECT_FLOAT_EQ(structure->masterVolume(), 0.6f);
    handle.setMasterVolume(0.2f);
    EXPECT_FLOAT_EQ(outputVolume(m)->getValue(), 0.2f);
}

TEST_F(MixerFixture, TheStripsMidiFilterAndModifierAreTheMidiModulesWithTheirVariablesAsProperties) {
    MixerChannelStructure* s = strip(0);
    // The two indices count the strip's slots of all kinds, not its inserts. Both slots must be
    // there before the casts below reach through them.
    ASSERT_NE(s->slotAt(s->midiFilterIndex()), nullptr);
    ASSERT_NE(s->slotAt(s->midiModifierIndex()), nullptr);
    EXPECT_NE(
        dynamic_cast<MIDI_FilterModuleVariablesAsProperties*>(s->slotAt(s->midiFilterIndex())->module()),
        nullptr);
    EXPECT_NE(
        dynamic_cast<MIDI_ModifierModuleVariablesAsProperties*>(s->slotAt(s->midiModifierIndex())->module()),
        nullptr);
}

// The send takes its signal from one of two pins: the output stage's output when post-fader, or
// whatever feeds the output stage when pre-fader. Changing the property moves the wire at once, in
// either direction, and leaves the strip's main path alone.
TEST_F(MixerFixture, APreFaderAuxSendIsFedBeforeTheOutputStage) {
    MixerChannelStructure* s = strip(0);
    ASSERT_TRUE(insertAuxSend(*s, 0, true));
    ASSERT_EQ(s->auxSends().size(), 1u);
    SlotBase* send = s->auxSends().front();
    EXPECT_EQ(s->slotAt(s->childCount() - 1), send) << "after the output stage";
    EXPECT_EQ(structure->channelSlot(0)->audioOutputs().count(), 2u)
        << "the channel has an output for the send";
    // The strip's outputs appear as inputs from inside. Input 0 belongs to the output stage, so
    // the first send arrives at input 1, which matches the count of two outputs above.
    EXPECT_EQ(feeder(s->inside().audioInput(1)), send->outside().audioOutput(0));

    SlotBase* output = s->outputStageSlot();
    // Remembered before the switch, so that the pre-fader source can be compared with exactly the
    // pin that fed the stage beforehand.
    OutputPin* beforeOutput = feeder(output->outside().audioInput(0));
    ASSERT_NE(beforeOutput, nullptr);
    EXPECT_EQ(feeder(send->outside().audioInput(0)), output->outside().audioOutput(0))
        << "post-fader at first";

    auto* preFader = dynamic_cast<Property<bool>*>(send->module()->findProperty(auxPreFaderId));
    ASSERT_NE(preFader, nullptr);
    preFader->setValue(true, AB::eThreadImmediate);
    EXPECT_EQ(feeder(send->outside().audioInput(0)), beforeOutput);
    // Switching back shows that the post-fader source is found again and was not lost when the
    // wire moved.
    preFader->setValue(false, AB::eThreadImmediate);
    EXPECT_EQ(feeder(send->outside().audioInput(0)), output->outside().audioOutput(0));
    // The output stage still feeds the strip's first output.
    EXPECT_EQ(feeder(s->inside().audioInput(0)), output->outside().audioOutput(0));
}

// Ids the stages once had are skipped and reading goes on, while an id that is unknown altogether
// makes the read fail. A known volume follows the questionable entry in each stream, and whether
// it arrives shows if the reader went past that entry correctly.
TEST_F(MixerFixture, StoredValuesOfRetiredStageParametersAreDropped) {
    // A 'varo' of two entries, each a float 'varv' of version 0: the id given, then the volume.
    auto entry = [](GP::Stream& stream, std::uint32_t id, float value) {
        // The id is written twice, once ahead of the variable and once inside it. The order of the
        // fields is the format itself: one field more or less would shift everything that follows.
        stream.writeUInt32(id);
        stream.writeUInt32(GP::fourCC("varv"));
        stream.writeUInt32(0);
        stream.writeUInt32(GP::fourCC("var "));
        stream.writeUInt32(0);
        stream.writeUInt32(id);
        stream.writeFloat(value);
    };
    struct Case {
        std::uint32_t id;
        bool read;
    };
    Module* output = strip(0)->outputStageSlot()->module();
    Module* input = strip(0)->slotAt(0)->module();
    // The first four ids are dropped quietly and the last two are refused. The refused ones lie
    // just outside the accepted group or close by, so a test for a plain range of ids would not
    // give this result.
    for (const Case& c : {Case{1000005, true}, Case{1000006, true}, Case{1000009, true}, Case{1000010, true},
                          Case{1000003, false}, Case{1000011, false}}) {
        SCOPED_TRACE(c.id);
        // The same ids are tried on both ends of the strip, as each stage reads its own variables.
        for (Module* stage : {output, input}) {
            GP::MemoryStream stream;
            ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
            stream.writeUInt32(GP::fourCC("varo"));
            stream.writeUInt32(1);
            stream.writeUInt32(2);
            entry(stream, c.id, 0.9f);
            // The second entry must be one the stage really has, and the two stages have their
            // volume under different ids.
            const std::uint32_t known = stage == output ? stageVolumeId : stageInputVolumeId;
            entry(stream, known, 0.25f);
            // Writing leaves the stream at its end, so it is wound back for the read to begin at
            // the first byte.
            stream.memoryStorage.seek64(0, 0);
            auto* parameter = dynamic_cast<Parameter<float>*>(stage->findParameter(known));
            ASSERT_NE(parameter, nullptr);
            // The parameter may still hold the 0.25 of an earlier case. Without the reset, a read
            // that fails would look as if it had delivered the value.
            parameter->resetToDefault(AB::eThreadImmediate);
            // Calling the base class by name leaves out any override in the stage classes, so what
            // is tested is the reading of variables alone.
            EXPECT_EQ(stage->ParameterOwner::read(stream, TOOLS::eStreamVariables), c.read);
            // 0.25 has an exact float form, so plain equality is enough and can be compared with
            // the expected outcome.
            EXPECT_EQ(parameter->getValue() == 0.25f, c.read) << "the entry after a dropped one is read";
            EXPECT_EQ(stage->findParameter(c.id), nullptr) << "nothing is added";
        }
    }
}

// A pin's name joins the position, counted from 1 and padded to two digits, with the channel's
// name: index 2 and "Bass" give "03. Bass". The default name ignores the name given and follows
// the type, with the master flag taking precedence.
TEST_F(MixerFixture, ChannelSlotsAreNamedByPositionAndType) {
    addChannel("B");
    const std::size_t third = addChannel("Bass");
    std::string text;
    MixerChannelSlot* slot = structure->channelSlot(third);
    slot->outputPinName(*slot->outside().audioOutput(0), text);
    EXPECT_EQ(text, "03. Bass");

    struct Case {
        std::int32_t type;
        bool master;
        const char* name;
    };
    // Type 1 occurs twice: it is "Input" without the flag and "Master" with it, which shows that
    // the flag wins over the type.
    for (const Case& c : {Case{0, false, "Source"}, Case{1, false, "Input"}, Case{2, false, "Group"},
                          Case{1, true, "Master"}}) {
        structure->channelModule(third)->setChannelType(c.type, AB::eThreadImmediate);
        strip(third)->setUseAsMaster(c.master, AB::eThreadImmediate);
        // Still called on the channel named "Bass", which must not show up in the default name.
        slot->getDefaultName(text);
        EXPECT_EQ(text, c.name) << c.type;
    }
}

// Container 1 holds the fixed pages and container 0 the user's. The end of an edit brings the
// fixed page up to date, and the second round checks that it reuses the existing page and does not
// add another.
TEST_F(MixerFixture, AnEditGivesEachChannelOneMixerPage) {
    MixerChannelModule* channel = structure->channelModule(0);
    for (int round = 0; round < 2; ++round) {
        mixer->beginEdit("Propagate");
        mixer->endEdit(false);
    }
    ControllerPageContainer* fixed = channel->container(1);
    ASSERT_EQ(fixed->pages().size(), 1u);
    ControllerPage* page = fixed->pages().front();
    std::string name;
    page->getName(name);
    EXPECT_EQ(name, "Mixer");
    struct Case {
        std::int32_t assignment;
        std::uint32_t parameter;
    };
    // Assignments 0 to 2 carry the volume, pan and input volume, and 8 to 10 the on, mute and solo
    // switches. Those from 3 on are left for the aux sends.
    for (const Case& c : {Case{0, stageVolumeId}, Case{1, stagePanId}, Case{2, stageInputVolumeId},
                          Case{8, channelOnId}, Case{9, stageMuteId}, Case{10, channelSoloId}}) {
        ControllerAssignment* assignment = page->assignment(c.assignment);
        ASSERT_NE(assignment, nullptr);
        ASSERT_EQ(assignment->destinations().size(), 1u) << c.assignment;
        // The targets are compared as objects, so the page must drive the very parameter that the
        // channel finds under the id, not a copy with the same value.
        EXPECT_EQ(assignment->destinations().front()->target(), channel->findParameter(c.parameter))
            << c.assignment;
    }
    // The strip has no aux send, so the first of the send assignments stays empty.
    EXPECT_TRUE(page->assignment(3)->destinations().empty());
}

// The sends fill the assignments from 3 on in their order, so the send at index 1 goes to
// assignment 4 and is labelled 2. A send has one place: putting it on the Mixer page takes it away
// from the user page that drove it.
TEST_F(MixerFixture, TheMixerPageTakesTheAuxSendsOver) {
    MixerChannelModule* channel = structure->channelModule(0);
    MixerChannelStructure* s = strip(0);
    ASSERT_TRUE(insertAuxSend(*s, 0, true));
    ASSERT_TRUE(insertAuxSend(*s, 1, true));
    // All stages use the same volume id, so the two parameters can be told apart only by asking
    // each send's own module.
    ParameterBase* first = s->auxSends()[0]->module()->findParameter(stageVolumeId);
    ParameterBase* second = s->auxSends()[1]->module()->findParameter(stageVolumeId);
    // A user page already drives the second send.
    const std::int32_t position = insertControllerPage(*channel, 0);
    // The reference is used again after the edit. It stays good because the edit removes the
    // assignment's destination and not the page that holds the assignment.
    ControllerAssignment& user =
        *channel->container(0)->pages()[static_cast<std::size_t>(position)]->assignment(5);
    addDestinationToAssignment(user, *second, 1);

    mixer->beginEdit("Propagate");
    mixer->endEdit(false);
    ControllerPage* page = channel->container(1)->pages().front();
    struct Case {
        std::int32_t assignment;
        ParameterBase* send;
        const char* shortName;
        const char* longName;
    };
    for (const Case& c :
         {Case{3, first, "Aux 1", "Aux Volume 1"}, Case{4, second, "Aux 2", "Aux Volume 2"}}) {
        SCOPED_TRACE(c.assignment);
        ControllerAssignment& aux = *page->assignment(c.assignment);
        ASSERT_EQ(aux.destinations().size(), 1u);
        EXPECT_EQ(aux.destinations().front()->target(), c.send);
        // Property 5 is the short name and 6 the long one; both number the sends from 1.
        EXPECT_EQ(dynamic_cast<Property<std::string>*>(aux.findProperty(5))->getValue(), c.shortName);
        EXPECT_EQ(dynamic_cast<Property<std::string>*>(aux.findProperty(6))->getValue(), c.longName);
    }
    EXPECT_TRUE(user.destinations().empty()) << "its destination moved to the Mixer page";
    EXPECT_TRUE(page->assignment(5)->destinations().empty()) << "no third send";
}

// The position counts the channel's fixed and user pages as one list, fixed first: 0 is the Mixer
// page and 1 the user page. When the mixer is set to show its own pages, the selected channel and
// its position no longer matter.
TEST_F(MixerFixture, TheCurrentPageIsTheSelectedChannelsUnlessTheMixerShowsItsOwn) {
    MixerChannelModule* channel = structure->channelModule(0);
    mixer->beginEdit("Propagate");
    mixer->endEdit(false);
    ControllerPage* mixerPage = channel->container(1)->pages().front();
    const std::int32_t userAt = insertControllerPage(*channel, 0);
    ControllerPage* userPage = channel->container(0)->pages()[static_cast<std::size_t>(userAt)];
    const std::int32_t ownAt = insertControllerPage(*mixer, 0);
    ControllerPage* own = mixer->container(0)->pages()[static_cast<std::size_t>(ownAt)];

    auto* selected = dynamic_cast<Property<int>*>(mixer->PropertyOwner::findProperty(mixerSelectedChannelId));
    auto* shown = dynamic_cast<Property<int>*>(channel->PropertyOwner::findVariable(channelPagesId));
    auto* showUser =
        dynamic_cast<Property<bool>*>(mixer->PropertyOwner::findProperty(SoundModule::showUserPagesId));
    auto* userSelection =
        dynamic_cast<Property<int>*>(mixer->PropertyOwner::findProperty(SoundModule::userPageSelectionId));
    ASSERT_TRUE(selected && shown && showUser && userSelection);
    struct Case {
        bool mixerPages;
        std::int32_t channel;
        std::int32_t position;
        ControllerPage* expected;
    };
    // A negative position such as -3 counts as 0, but one past the end, here 2, gives no page. An
    // unselected channel, -1, and an index beyond the list, 5, give none either.
    for (const Case& c : {Case{false, -1, 0, nullptr}, Case{false, 0, 0, mixerPage},
                          Case{false, 0, -3, mixerPage}, Case{false, 0, 1, userPage},
                          Case{false, 0, 2, nullptr}, Case{false, 5, 0, nullptr}, Case{true, 0, 0, own}}) {
        SCOPED_TRACE(testing::Message() << c.mixerPages << " " << c.channel << " " << c.position);
        showUser->setValue(c.mixerPages, AB::eThreadImmediate);
        // Set in each case, though it decides only the last one; in the others the mixer's own
        // page must not be picked in spite of it.
        userSelection->setValue(ownAt, AB::eThreadImmediate);
        selected->setValue(c.channel, AB::eThreadImmediate);
        // Written to channel 0 even when the selection is -1 or 5, so a page turning up there
        // would mean that the selection had been ignored.
        shown->setValue(c.position, AB::eThreadImmediate);
        // A made-up address that is never read through. Were page left untouched on failure, it
        // would still differ from null, so the check shows that currentPage clears it.
        ControllerPage* page = reinterpret_cast<ControllerPage*>(1);
        EXPECT_EQ(mixer->currentPage(page), c.expected != nullptr);
        EXPECT_EQ(page, c.expected);
    }
}

// A variation is stored with each channel's destinations, and the mixer recalls it for all
// channels in one call. Different values in two channels make sure that neither simply receives
// the other's.
TEST_F(MixerFixture, VariationsReachEveryChannel) {
    const std::size_t second = addChannel("B");
    mixer->beginEdit("Propagate");
    mixer->endEdit(false);
    struct Case {
        std::size_t channel;
        float value;
    };
    for (const Case& c : {Case{0, 0.125f}, Case{second, 0.625f}}) {
        // The page exists because the edit above was run after the second channel had been added;
        // without it the container could be empty and front() undefined.
        ControllerPage* page = structure->channelModule(c.channel)->container(1)->pages().front();
        ASSERT_EQ(page->assignment(0)->destinations().size(), 1u);
        // Stored values are normalized, which is why the volumes are later compared through
        // getNormalized and not getValue.
        page->assignment(0)->destinations().front()->variation().store(2, c.value);
    }
    mixer->recallVariation(2, AB::eThreadImmediate);
    for (const Case& c : {Case{0, 0.125f}, Case{second, 0.625f}})
        EXPECT_FLOAT_EQ(outputVolume(c.channel)->getNormalized(), c.value) << c.channel;

    // The mixer's flag follows the channels' fixed pages, not their user pages.
    mixer->updateVariationFlags(2);
    // Variation 2 was stored on both Mixer pages, while nothing has been stored under 3 yet.
    EXPECT_TRUE(mixer->variationHasValues(2));
    EXPECT_FALSE(mixer->variationHasValues(3));
    MixerChannelModule* channel = structure->channelModule(0);
    const std::int32_t at = insertControllerPage(*channel, 0);
    ControllerAssignment& user = *channel->container(0)->pages()[static_cast<std::size_t>(at)]->assignment(0);
    addDestinationToAssignment(user, *channel->findParameter(stagePanId), 1);
    // Now variation 3 does have a value, but on a user page, so updating its flag must leave it
    // false.
    user.destinations().front()->variation().store(3, 0.5f);
    mixer->updateVariationFlags(3);
    EXPECT_FALSE(mixer->variationHasValues(3));
}

// The recall passes from the mixer through the channels down to the modules in their inserts. One
// value is stored at each level, 0.25 in the effect and 0.5 on the channel's page, and a single
// call on the mixer must deliver both.
TEST_F(MixerFixture, PerformancePresetsReachEveryChannelAndItsModules) {
    mixer->beginEdit("Propagate");
    mixer->endEdit(false);
    MixerChannelModule* channel = structure->channelModule(0);
    // Type 18 is an internal effect. The cast reaches the module that owns the pages, while the
    // effect's parameters belong to the inner module it returns from module().
    auto* chorus = dynamic_cast<SoundModule*>(replaceSlotModule(*insert(0, 0), 18));
    ASSERT_NE(chorus, nullptr);
    const std::int32_t at = insertControllerPage(*chorus, 0);
    ControllerAssignment& effect =
        *chorus->container(0)->pages()[static_cast<std::size_t>(at)]->assignment(0);
    std::vector<std::uint32_t> ids;
    dynamic_cast<InternalFXModule*>(chorus->module())->listParameterIds(ids);
    // A float parameter holds the value as it is.
    ParameterBase* effectTarget = nullptr;
    // Takes the first float parameter in the list. A stepped or boolean one could round 0.25 to
    // another value and spoil the comparison.
    for (std::uint32_t id : ids)
        if (ParameterBase* p = chorus->module()->findParameter(id);
            p && !effectTarget && p->hasFlag(eVariableTypeFloat))
            effectTarget = p;
    ASSERT_NE(effectTarget, nullptr);
    addDestinationToAssignment(effect, *effectTarget, 1);
    effect.destinations().front()->performancePreset().store(5, 0.25f);
    ControllerAssignment& volume = *channel->container(1)->pages().front()->assignment(0);
    volume.destinations().front()->performancePreset().store(5, 0.5f);

    mixer->recallPerformancePreset(5, AB::eThreadImmediate);
    EXPECT_FLOAT_EQ(effectTarget->getNormalized(), 0.25f);
    EXPECT_FLOAT_EQ(outputVolume(0)->getNormalized(), 0.5f);

    // Preset 5 has values at both levels and must be flagged in the effect, the channel and the
    // mixer. Preset 6 has none and serves as the counter-check.
    mixer->updatePresetFlags(5);
    mixer->updatePresetFlags(6);
    EXPECT_TRUE(chorus->presetManager().flag(5));
    EXPECT_TRUE(channel->presetManager().flag(5));
    EXPECT_TRUE(mixer->ControllerPageOwner::presetManager().flag(5));
    EXPECT_FALSE(mixer->ControllerPageOwner::presetManager().flag(6));
}

// The tables are rebuilt when a channel is added or removed, not when one is renamed. Each entry
// is its value and its name, and an empty mixer keeps a single entry, -1 for none.
TEST_F(MixerFixture, TheSelectionTablesFollowTheChannelsAndThePages) {
    // Value and name are joined into one text, so a failed comparison prints both.
    auto names = [](const IndexSelectingType& table) {
        std::vector<std::string> list;
        for (const auto& [value, entry] : table.entries())
            list.push_back(std::to_string(value) + " " + entry.name);
        return list;
    };
    structure->channelModule(0)->setName("A");
    addChannel("B");
    // Adding C rebuilds the table after B has received its name, so B is listed by name, while C
    // is named only after its own insertion.
    addChannel("C");
    EXPECT_EQ(names(mixer->selectedChannel().table()), (std::vector<std::string>{"0 A", "1 B", "2 Input"}))
        << "the last channel was named after the table was made: its default name";
    // The removal rebuilds the table, so C now appears under its name, and the remaining channels
    // move down to 0 and 1.
    removeMixerChannel(*structure, 0);
    EXPECT_EQ(names(mixer->selectedChannel().table()), (std::vector<std::string>{"0 B", "1 C"}));
    removeMixerChannel(*structure, 0);
    // Index 0 again, because the last channel has moved there after the removal before it.
    removeMixerChannel(*structure, 0);
    EXPECT_EQ(names(mixer->selectedChannel().table()), (std::vector<std::string>{"-1 None"}));

    insertMixerChannel(*structure, 0, eChannelAudioOut);
    MixerChannelModule* channel = structure->channelModule(0);
    mixer->beginEdit("Propagate");
    mixer->endEdit(false);
    insertControllerPage(*channel, 0);
    // The fixed Mixer page comes first and the user page follows it, the same order that the
    // channel's page position counts in.
    EXPECT_EQ(names(channel->mergedPages().table()), (std::vector<std::string>{"0 Mixer", "1 User Page 1"}));
}

// The walk goes upstream from the strip's output. Where an insert has no wire on its input, it
// goes on to the insert before it in the strip, so the first module is reached although nothing
// connects it. A bypassed insert is left out.
TEST_F(MixerFixture, AWalkFollowsTheStripsSerialOrderWhereAWireIsMissing) {
    class EnteringWalk : public RecursiveWalk {
    public:
        std::set<ThroughputLayer*> entered;

    protected:
        // Only notes the layers entered. A set is enough, since the question is whether a module
        // was reached and not how often.
        void enterLayer(ThroughputLayer* layer, RecursableObject*) override { entered.insert(layer); }
    };
    auto* first = new TestModule(PinCounts{1, 1, 0, 0});
    auto* second = new TestModule(PinCounts{1, 1, 0, 0});
    insert(0, 0)->setModule(first);
    insert(0, 1)->setModule(second);
    // The second insert no longer hears the first.
    insert(0, 1)->outside().audioInput(0)->disconnectAll();
    struct Case {
        bool bypassFirst;
        bool reached;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.bypassFirst);
        insert(0, 0)->setBypass(c.bypassFirst);
        // Repeated after setBypass so that each case starts without the wire, even if changing the
        // bypass has connected the inserts again.
        insert(0, 1)->outside().audioInput(0)->disconnectAll();
        EnteringWalk walk;
        walk.walkFromPin(strip(0)->outside().audioOutput(0), WalkOptions{1, 0, 0, 0, 0}, 0);
        // Expected in both cases: it shows that the walk got into the strip, so the absence of the
        // first module is due to the bypass and not to a walk that ended early.
        EXPECT_TRUE(walk.entered.count(second));
        EXPECT_EQ(walk.entered.count(first) == 1, c.reached);
    }
}

// With two channels the valid indices are 0 and 1, so 2 is one too far. The call still opens and
// closes its edit, which leaves the edit's name behind, but it returns false and the list is
// unchanged.
TEST_F(MixerFixture, DeletingAChannelPastTheEndRemovesNothing) {
    EAL::Mixer handle(mixer);
    addChannel("B");
    EXPECT_FALSE(handle.deleteChannel(2));
    EXPECT_EQ(mixer->lastEditName(), "Delete Channel");
    // A failed deletion must close the edit it opened, or the following one would run nested.
    EXPECT_EQ(mixer->editNesting(), 0);
    EXPECT_EQ(handle.channelCount(), 2u);
    // A valid index through the same handle shows that the failure before it left the mixer in
    // working order.
    EXPECT_TRUE(handle.deleteChannel(0));
    EXPECT_EQ(channelNames(), (std::vector<std::string>{"B"}));
}

} // namespace
} // namespace OV::V2IMPORT
