// The path-stable edits on the running importer's graph: destinations into a removed slot's module
// removed first (the module's own pages left alone), every wire of an input removed, moves refused
// outside the ordinary slots, channel moves bounded by the master, a destination never added twice,
// and the 64 page places of a container.
#include "ImporterTestSupport.h"
#include "SignalGraphTestSupport.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/ImportEngine_V2IMPORT.h"
#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;

// Each test gets its own running import engine, and the pointers kept here are borrowed from that
// engine's graph: the fixture never deletes them, and they must not be used once TearDown has shut
// the engine down. The edits under test are free functions that work on this live graph, so a test
// changes it through them and then reads the result back from the slots, pins, pages and wires.
class EditFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initImportEngine());
        engine = importEngine.load()->object();
        // The cast gives null when the first slot holds some other module, and the assertion after
        // it then ends SetUp before the mixer is used. GoogleTest skips the test body after such a
        // failure but still runs TearDown.
        mixer = dynamic_cast<MixerModule*>(engine->mainModule()->structure()->slotAt(0)->module());
        ASSERT_NE(mixer, nullptr);
        structure = mixer->mixerStructure();
        strip = structure->channelStructure(0);
    }
    void TearDown() override { shutdownImportEngine(); }

    // A chorus in the channel's first insert.
    Chorus1Module* addChorus() {
        // The slot comes from the global default slot and not from `strip`. The tests rely on both
        // being the same place: removing the strip's first insert must release this chorus.
        Module* module = replaceSlotModule(*defaultSlot.load()->object(), Chorus1Module::effectTypeId);
        return dynamic_cast<Chorus1Module*>(module);
    }
    ControllerPage* newPage(ControllerPageOwner& owner) {
        // A negative position means that no page was inserted. It has to be tested before the cast
        // below, which would turn -1 into a huge index.
        const std::int32_t position = insertControllerPage(owner, 0);
        return position < 0 ? nullptr : owner.container(0)->pages()[static_cast<std::size_t>(position)];
    }
    // Takes whichever id the chorus lists first, so the tests depend on no particular parameter.
    // Null means that the list was empty or the lookup failed, and the caller has to check it.
    ParameterBase* firstPublicParameter(Chorus1Module& chorus) {
        std::vector<std::uint32_t> ids;
        chorus.listParameterIds(ids);
        return ids.empty() ? nullptr : chorus.findParameter(ids.front());
    }

    Engine* engine = nullptr;
    MixerModule* mixer = nullptr;
    MixerStructure* structure = nullptr;
    MixerChannelStructure* strip = nullptr;
};

TEST_F(EditFixture, DestinationsIntoAModuleGoBeforeItsSlotAndItsOwnPagesAreLeftAlone) {
    Chorus1Module* chorus = addChorus();
    ASSERT_NE(chorus, nullptr);
    ParameterBase* target = firstPublicParameter(*chorus);
    ASSERT_NE(target, nullptr);
    ControllerPage* mixerPage = newPage(*mixer);
    ControllerPage* ownPage = newPage(*chorus);
    ASSERT_TRUE(mixerPage && ownPage);
    // Both assignments get the same target, so a different outcome after the detach can only come
    // from the page that holds them.
    ControllerAssignment& outside = *mixerPage->assignment(0);
    ControllerAssignment& inside = *ownPage->assignment(0);
    addDestinationToAssignment(outside, *target, 1);
    addDestinationToAssignment(inside, *target, 1);
    // A destination into the mixer's own parameter is no destination into the chorus.
    addDestinationToAssignment(*mixerPage->assignment(1), *mixer->masterVolumeParameter(), 1);

    detachModuleDestinations(*chorus, true, true);
    EXPECT_TRUE(outside.destinations().empty());
    EXPECT_EQ(inside.destinations().size(), 1u) << "the chorus's own pages are among its objects";
    EXPECT_EQ(mixerPage->assignment(1)->destinations().size(), 1u);

    // Removing the slot does the same before the module goes.
    addDestinationToAssignment(outside, *target, 1);
    // The count is taken before the removal so that the check is relative to it. Children of kind
    // 1 stand ahead of the inserts, which makes their number the index of the first insert.
    const std::size_t inserts = strip->countChildrenOfKind2();
    ASSERT_TRUE(removeStructureSlot(*strip, strip->leadingChildrenOfKind1()));
    EXPECT_TRUE(outside.destinations().empty());
    EXPECT_EQ(strip->countChildrenOfKind2(), inserts - 1);
    // The chorus is still read after its slot has gone, so this check needs release to be a state
    // of the module and not its immediate deletion.
    EXPECT_TRUE(chorus->isReleased());
}

TEST_F(EditFixture, DisconnectingAnInputRemovesEveryWire) {
    // With the channel that is there from the start, these two make three, and each brings one
    // wire to the mixer's inner input.
    insertMixerChannel(*structure, 1, eChannelAudioOut);
    insertMixerChannel(*structure, 2, eChannelAudioOut);
    InputPin& sink = *structure->inside().audioInput(0);
    ASSERT_EQ(sink.wires().size(), 3u);
    // The sources are copied out first because disconnecting empties the wire list. Each wire is
    // then checked from its other end as well, since a wire is known to both of its pins.
    std::vector<OutputPin*> sources;
    for (Wire* wire : sink.wires())
        sources.push_back(wire->source());
    disconnectInputPin(sink);
    EXPECT_TRUE(sink.wires().empty());
    for (OutputPin* source : sources)
        EXPECT_EQ(source->wireCount(), 0u);

    OutputPin& from = *structure->inside().audioOutput(0);
    ASSERT_GT(from.wireCount(), 0u);
    disconnectOutputPin(from);
    EXPECT_EQ(from.wireCount(), 0u);
    // A pin stays usable after it has been emptied: the new wire is the only one, so the count is
    // 1 and not 4.
    EXPECT_TRUE(connectPins(sink, *structure->channelSlot(0)->outside().audioOutput(0)));
    EXPECT_EQ(sink.wires().size(), 1u);
}

TEST_F(EditFixture, MovesOutsideTheOrdinarySlotsAreRefused) {
    insertModuleSlot(*strip, 1, 0);
    insertModuleSlot(*strip, 2, 0);
    const std::size_t first = strip->leadingChildrenOfKind1();
    std::vector<SlotBase*> order;
    // The order is kept as slot pointers. All refused cases run on the same strip, so a move that
    // was carried out in part would show here and would also upset the cases after it.
    for (std::size_t i = 0; i < strip->childCount(); ++i)
        order.push_back(strip->slotAt(i));
    struct Case {
        std::vector<std::size_t> indices;
        std::size_t target;
    };
    const std::size_t tail = strip->childCount() - 1;
    // In turn: a source ahead of the inserts, a target ahead of them, a list in which one bad
    // index spoils the good one, the last child as source, and a target past the last child. A
    // refusal covers the whole list, so no slot of it moves.
    for (const Case& c : {Case{{0}, first + 1}, Case{{first}, 1}, Case{{first, 1}, first + 2},
                          Case{{tail}, first}, Case{{first}, tail + 1}}) {
        SCOPED_TRACE(c.target);
        EXPECT_FALSE(moveSlots(*strip, c.indices, c.target));
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(strip->slotAt(i), order[i]) << i;
    }
    // The target counts positions as they are before the move. Taking out the slot at `first`
    // shifts the ones behind it down by one, so a target of first + 3 ends at first + 2, and the
    // old second insert becomes the first.
    EXPECT_TRUE(moveSlots(*strip, {first}, first + 3));
    EXPECT_EQ(strip->slotAt(first + 2), order[first]);
    EXPECT_EQ(strip->slotAt(first), order[first + 1]);
}

TEST_F(EditFixture, ChannelMovesStopAtTheMaster) {
    for (std::size_t n = 1; n < 4; ++n)
        insertMixerChannel(*structure, n, eChannelAudioOut);
    // Modules are remembered by pointer because the indices change with each move.
    std::vector<MixerChannelModule*> channels;
    for (std::size_t n = 0; n < 4; ++n)
        channels.push_back(structure->channelModule(n));
    // The last of the four channels becomes the master before the first move, which puts the limit
    // at index 3.
    structure->channelStructure(3)->setUseAsMaster(true, AB::eThreadImmediate);

    EXPECT_FALSE(moveChannels(*structure, 3, 0)) << "the master stays";
    // The target 9 is cut to 3, the master's index, and taking channel 0 out shifts the others
    // down, so it lands at 2. The order 0, 1, 2, 3 becomes 1, 2, 0, 3, and the next move from 2 to
    // 0 restores it.
    EXPECT_TRUE(moveChannels(*structure, 0, 9)) << "limited to the master's place";
    EXPECT_EQ(structure->channelModule(2), channels[0]);
    EXPECT_EQ(structure->channelModule(3), channels[3]);
    EXPECT_TRUE(moveChannels(*structure, 2, 0));
    EXPECT_EQ(structure->channelModule(0), channels[0]);
}

TEST_F(EditFixture, AnAssignmentTakesEachTargetOnce) {
    ControllerPage* page = newPage(*mixer);
    ASSERT_NE(page, nullptr);
    ControllerAssignment& assignment = *page->assignment(0);
    ParameterBase& volume = *mixer->masterVolumeParameter();
    MixerChannelModule* channel = structure->channelModule(0);
    ParameterBase& solo = *channel->findParameter(channelSoloId);

    // The result is the destination's position in the assignment. Volume gets 0 and solo gets 1;
    // adding volume again gives its old position 0 and the size stays 2.
    EXPECT_EQ(addDestinationToAssignment(assignment, volume, 1), 0u);
    EXPECT_EQ(addDestinationToAssignment(assignment, solo, 1), 1u);
    EXPECT_EQ(addDestinationToAssignment(assignment, volume, 1), 0u);
    EXPECT_EQ(assignment.destinations().size(), 2u);
    // A new destination spans the full normalised range, from 0 with a width of 1, and its last
    // value starts at what the target holds now.
    const ControllerAssignment::Destination& first = *assignment.destinations().front();
    EXPECT_FLOAT_EQ(first.minimum(), 0.0f);
    EXPECT_FLOAT_EQ(first.range(), 1.0f);
    EXPECT_FLOAT_EQ(first.last(), volume.getNormalized());

    // Flag 0 clears the assignment first.
    EXPECT_EQ(addDestinationToAssignment(assignment, solo, 0), 1u)
        << "an existing target is found before anything";
    // This parameter is not in the assignment yet, so the flag takes effect here: volume and solo
    // are both dropped and the new destination starts again at position 0.
    ParameterBase& on = *channel->findParameter(channelOnId);
    EXPECT_EQ(addDestinationToAssignment(assignment, on, 0), 0u);
    ASSERT_EQ(assignment.destinations().size(), 1u);
    EXPECT_EQ(assignment.destinations().front()->target(), &on);

    removeAssignmentDestination(assignment, 0);
    EXPECT_TRUE(assignment.destinations().empty());
}

TEST_F(EditFixture, AFullContainerHasNoPlaceLeft) {
    ControllerPageContainer& container = *mixer->container(0);
    std::vector<ControllerPage*> pages;
    // Every page made this way takes the first free place, so page i stands at place i and the
    // last one fills place 63.
    for (std::size_t i = 0; i < ControllerPageContainer::placeCount; ++i)
        pages.push_back(newPage(*mixer));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        ASSERT_NE(pages[i], nullptr);
        EXPECT_EQ(container.placeOf(pages[i]), static_cast<std::int32_t>(i));
    }
    // Reads the page's own record of having a place, which must agree with the container. A
    // missing property also gives false, so the check that page 3 reads true comes first and gives
    // the later false results a meaning.
    auto placed = [](ControllerPage* page) {
        auto* property = dynamic_cast<Property<bool>*>(page->findProperty(5));
        return property && property->getValue();
    };
    EXPECT_TRUE(placed(pages[3]));

    // Built by hand because the test needs a page that has no place yet. The engine link is set
    // before the page is handed to the mixer, and the test does not delete it.
    auto* extra = new ControllerPage(mixer, 0);
    extra->setEngineLink(engine);
    mixer->insertPage(extra, -1);
    // A place of -1 asks for the first free one. All 64 are taken, so the call fails and both the
    // container and the page still say that it has none.
    EXPECT_FALSE(placeControllerPage(container, *extra, -1));
    EXPECT_EQ(container.placeOf(extra), -1);
    EXPECT_FALSE(placed(extra));

    // A taken place is freed for the page that moves in.
    EXPECT_TRUE(placeControllerPage(container, *extra, 3));
    EXPECT_EQ(container.pageAtPlace(3), extra);
    EXPECT_EQ(container.placeOf(pages[3]), -1);
    EXPECT_FALSE(placed(pages[3]));
    EXPECT_TRUE(placed(extra));
    // Places run from 0 to 63, so 64 is already out of range.
    EXPECT_FALSE(placeControllerPage(container, *extra, 64));
    // Place 3 is now the only free one, which is why the search started with -1 must give it back
    // to the old page.
    clearControllerPagePlace(3, container);
    EXPECT_EQ(container.pageAtPlace(3), nullptr);
    EXPECT_TRUE(placeControllerPage(container, *pages[3], -1));
    EXPECT_EQ(container.placeOf(pages[3]), 3);
}

TEST_F(EditFixture, TheNextChannelsSlotOfARowIsFoundOrMade) {
    insertModuleSlot(*strip, 1, 0);
    // Rows count from the first insert, so this slot is row 1 of its channel.
    SlotBase& second = *strip->slotAt(strip->leadingChildrenOfKind1() + 1);
    EXPECT_EQ(findOrCreateChannelSlot(second, false), nullptr) << "no next channel";
    EXPECT_EQ(structure->channelCount(), 1u);

    // Allowing creation adds a channel and fills it with rows 0 and 1, so the slot returned stands
    // at the same row as the one asked about. The later call without creation must find that same
    // slot.
    SlotBase* made = findOrCreateChannelSlot(second, true);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(structure->channelCount(), 2u);
    MixerChannelStructure* next = structure->channelStructure(1);
    EXPECT_EQ(made->parent(), next);
    EXPECT_EQ(next->rowOf(made), 1u) << "the rows up to the slot's were made";
    EXPECT_EQ(findOrCreateChannelSlot(second, false), made);

    // A master is never the next channel: a new one goes before it.
    next->setUseAsMaster(true, AB::eThreadImmediate);
    EXPECT_EQ(findOrCreateChannelSlot(second, false), nullptr);
    // The new channel takes index 1 and pushes the master from 1 to 2, which raises the count from
    // 2 to 3.
    SlotBase* beforeMaster = findOrCreateChannelSlot(second, true);
    ASSERT_NE(beforeMaster, nullptr);
    EXPECT_EQ(structure->channelCount(), 3u);
    EXPECT_EQ(beforeMaster->parent(), structure->channelStructure(1));
    EXPECT_TRUE(structure->channelStructure(2)->isMaster());
}

TEST_F(EditFixture, WiresAreDroppedByTheLayerTheyComeFrom) {
    insertMixerChannel(*structure, 1, eChannelAudioOut);
    MixerChannelSlot* first = structure->channelSlot(0);
    MixerChannelSlot* second = structure->channelSlot(1);
    InputPin& sink = *structure->inside().audioInput(0);
    ASSERT_EQ(sink.wires().size(), 2u);

    // From one channel only.
    disconnectFromLayer(structure->inside(), *second);
    ASSERT_EQ(sink.wires().size(), 1u);
    EXPECT_EQ(sink.wires().front()->source(), first->outside().audioOutput(0));

    // A channel's input fed from the mixer structure around it and from another channel: only the
    // enclosing structure's wire goes.
    InputPin& input = *first->outside().audioInput(0);
    // The input already has its wire from the enclosing mixer structure, so this one makes two,
    // and they differ only in the layer their sources belong to.
    ASSERT_TRUE(input.connect(second->outside().audioOutput(0)));
    ASSERT_EQ(input.wires().size(), 2u);
    EXPECT_TRUE(disconnectEnclosingWires(input.wireOwner()));
    ASSERT_EQ(input.wires().size(), 1u);
    EXPECT_EQ(input.wires().front()->source(), second->outside().audioOutput(0));

    // The flag is cleared first, so that finding it set afterwards can only be the work of
    // clearWires.
    input.wireOwner().setChanged(false);
    clearWires(input.wireOwner());
    EXPECT_TRUE(input.wires().empty());
    EXPECT_TRUE(input.wireOwner().changed());
    EXPECT_EQ(second->outside().audioOutput(0)->wireCount(), 0u) << "the other end forgets the wire";
}

TEST_F(EditFixture, DestinationsMoveToANewTargetWithTheirWindow) {
    ControllerPage* page = newPage(*mixer);
    ASSERT_NE(page, nullptr);
    MixerChannelModule* channel = structure->channelModule(0);
    ParameterBase& volume = *channel->findParameter(stageVolumeId);
    ParameterBase& pan = *channel->findParameter(stagePanId);
    ParameterBase& solo = *channel->findParameter(channelSoloId);
    ControllerAssignment& moving = *page->assignment(0);
    ControllerAssignment& both = *page->assignment(1);

    EXPECT_EQ(addDestination(moving, solo), 0u);
    EXPECT_EQ(addDestination(moving, volume), 1u);
    // The window differs from the default of 0 and 1, so these values surviving at the new target
    // show that the window was carried over and not made anew.
    moving.destinations()[1]->setRange(0.25f, 0.5f);
    addDestination(both, volume);
    addDestination(both, pan);

    // In `moving` only the second destination is on volume, so solo keeps position 0. In `both`,
    // volume would become a second destination on pan, and the rule of one destination per target
    // leaves a single entry.
    replaceDestinationTarget(*mixer, volume, pan);
    ASSERT_EQ(moving.destinations().size(), 2u);
    EXPECT_EQ(moving.destinations()[1]->target(), &pan) << "at the same position";
    EXPECT_FLOAT_EQ(moving.destinations()[1]->minimum(), 0.25f);
    EXPECT_FLOAT_EQ(moving.destinations()[1]->range(), 0.5f);
    ASSERT_EQ(both.destinations().size(), 1u) << "an assignment on both targets keeps one";
    EXPECT_EQ(both.destinations().front()->target(), &pan);

    // Re-streaming a header leaves the target's id.
    EXPECT_TRUE(restreamParameterHeader(moving, both));
    EXPECT_EQ(both.id(), 1u);
}

TEST_F(EditFixture, PagesAreAddedSelectedAndPlaced) {
    Chorus1Module* chorus = addChorus();
    ASSERT_NE(chorus, nullptr);
    ASSERT_TRUE(addAndSelectPage(*chorus));
    ASSERT_TRUE(addAndSelectPage(*chorus));
    auto* selection =
        dynamic_cast<Property<int>*>(chorus->PropertyOwner::findProperty(SoundModule::userPageSelectionId));
    ASSERT_NE(selection, nullptr);
    // The selection is an index into the pages: after two additions it is 1, the page added last.
    EXPECT_EQ(selection->getValue(), 1);
    EXPECT_FALSE(addAndSelectPage(*structure->channelModule(0))) << "a channel is no sound module";

    // Pages that have no place yet get the first free ones.
    ControllerPageContainer& pages = *chorus->container(0);
    // Clearing a place must leave the page list itself as it is, since the loop runs over that
    // list.
    for (ControllerPage* page : pages.pages())
        clearControllerPagePlace(pages.placeOf(page), pages);
    // The walk starts at the mixer and reaches the chorus below it. With false it leaves unplaced
    // pages alone; with true it gives them places in list order, here 0 and 1.
    walkControllerPages(*mixer, false);
    EXPECT_EQ(pages.placeOf(pages.pages()[0]), -1);
    walkControllerPages(*mixer, true);
    EXPECT_EQ(pages.placeOf(pages.pages()[0]), 0);
    EXPECT_EQ(pages.placeOf(pages.pages()[1]), 1);
}

} // namespace
} // namespace OV::V2IMPORT
