// The importer's start-up and shutdown: the default graph that initImportEngine leaves (pin counts
// down the chain from the main module to the mixer structure, the merged MIDI input, one channel
// with its empty default slot, the variables each object registers), a second start refused, and a
// shutdown that leaves no global, no path node, no publisher and no leak behind.
#include "ImporterTestSupport.h"
#include "SignalGraphTestSupport.h"
#include "gp/FourCC_GP.h"
#include "importer/framework/ImporterGlobals_V2IMPORT.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/ImportEngine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"

#include <gtest/gtest.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using GP::fourCC;
using TESTING::feeder;

// Unlike a plain start, SetUp walks from the global handle down to the mixer structure and asserts
// each step, because the tests dereference these pointers without checking them again.
class ImportEngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Kept rather than asserted, so that a test can check the return value itself.
        started = initImportEngine();
        EAL::Engine* handle = importEngine.load();
        ASSERT_NE(handle, nullptr);
        engine = handle->object();
        ASSERT_NE(engine, nullptr);
        Structure* main = engine->mainModule()->structure();
        ASSERT_NE(main, nullptr);
        mixerSlot = main->slotAt(0);
        ASSERT_NE(mixerSlot, nullptr);
        // A module of another class gives null here and ends the set-up at the next line.
        mixer = dynamic_cast<MixerModule*>(mixerSlot->module());
        ASSERT_NE(mixer, nullptr);
        mixerStructure = mixer->mixerStructure();
        ASSERT_NE(mixerStructure, nullptr);
    }
    // Needed after each test: the engine is global, and the next start would be refused while it
    // runs.
    void TearDown() override { shutdownImportEngine(); }

    bool started = false;
    // Borrowed pointers into the running graph; none of them may be used after the shutdown.
    Engine* engine = nullptr;
    SlotBase* mixerSlot = nullptr;
    MixerModule* mixer = nullptr;
    MixerStructure* mixerStructure = nullptr;
};

TEST_F(ImportEngineFixture, TheChainFromTheMainModuleToTheMixerStructureHasSixteenPinsOfEachKind) {
    EXPECT_TRUE(started);
    // The slot has a class of its own but still reports the ordinary kind, so the kind does not
    // tell it apart.
    EXPECT_NE(dynamic_cast<MixerSlot*>(mixerSlot), nullptr);
    EXPECT_EQ(mixerSlot->kind(), eSlotOrdinary);
    EXPECT_EQ(mixer->objectTypeId(), MixerModule::factoryTypeId);
    MainModule* main = engine->mainModule();
    // Ordered from the outside in, so that each entry directly encloses the next and neighbours
    // can be checked as pairs.
    const std::vector<ThroughputLayer*> chain = {main, main->structure(), mixerSlot, mixer, mixerStructure};
    for (std::size_t n = 0; n < chain.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(chain[n]->audioInputs().count(), 16u);
        EXPECT_EQ(chain[n]->audioOutputs().count(), 16u);
        EXPECT_EQ(chain[n]->midiInputs().count(), 16u);
        EXPECT_EQ(chain[n]->midiOutputs().count(), 16u);
    }
    // Each link 1:1 both ways, audio and MIDI, except the merged last MIDI input of the main structure.
    for (std::size_t n = 1; n < chain.size(); ++n) {
        ThroughputLayer& outer = *chain[n - 1];
        ThroughputLayer& inner = *chain[n];
        for (std::size_t i = 0; i < 16; ++i) {
            SCOPED_TRACE(testing::Message() << "link " << n << " pin " << i);
            // Seen from inside, the outer layer's directions are reversed: what enters it appears
            // as an inside output and feeds the inner layer's input. The next line checks the way
            // back, where the inner output feeds an inside input.
            EXPECT_EQ(feeder(inner.outside().audioInput(i)), outer.inside().audioOutput(i));
            EXPECT_EQ(feeder(outer.inside().audioInput(i)), inner.outside().audioOutput(i));
            EXPECT_EQ(feeder(outer.inside().midiInput(i)), inner.outside().midiOutput(i));
            // Link 1 is the one between the main module and its structure. Its MIDI pin 15 has
            // sixteen wires instead of one feeder and is checked after the loops.
            if (n != 1 || i != 15) {
                EXPECT_EQ(feeder(inner.outside().midiInput(i)), outer.inside().midiOutput(i));
            }
        }
    }
    // All sixteen MIDI pins of the main module arrive at this one input, in pin order. Pins 0 to
    // 14 are therefore wired twice: to their own counterpart, checked above, and to this input.
    const std::vector<Wire*>& merged = main->structure()->outside().midiInput(15)->wires();
    ASSERT_EQ(merged.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(merged[i]->source(), main->inside().midiOutput(i)) << i;
}

TEST_F(ImportEngineFixture, TheMixerHasOneChannelWhoseFirstInsertIsTheEmptyDefaultSlot) {
    ASSERT_EQ(mixerStructure->channelCount(), 1u);
    MixerChannelStructure* strip = mixerStructure->channelStructure(0);
    ASSERT_NE(strip, nullptr);
    // The global handle must name the same slot that the strip gives as its first insert, not
    // merely some empty one.
    EAL::Slot* slot = defaultSlot.load();
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(strip->countChildrenOfKind2(), 1u);
    EXPECT_EQ(slot->object(), strip->slotAt(strip->leadingChildrenOfKind1()));
    EXPECT_EQ(slot->object()->module(), nullptr);
    EXPECT_EQ(slot->channelNumber(), 0);

    // The strip: the input stage and the two MIDI places ahead, the output stage after the inserts.
    EXPECT_EQ(strip->leadingChildrenOfKind1(), 3u);
    ASSERT_NE(strip->slotAt(0)->module(), nullptr);
    EXPECT_EQ(strip->slotAt(0)->module()->objectTypeId(), ChannelInputStage::factoryTypeId);
    ASSERT_NE(strip->outputStageSlot(), nullptr);
    // The output stage has to be the last child, since it feeds the strip's output.
    EXPECT_EQ(strip->outputStageSlot(), strip->slotAt(strip->childCount() - 1));
    EXPECT_EQ(strip->outputStageSlot()->module()->objectTypeId(), ChannelOutputStage::factoryTypeId);
    EXPECT_FALSE(strip->isMaster());

    // Wired by mode 7: the mixer's first audio input in, its first audio output out, its last MIDI
    // input in; the channel slot has no MIDI output to wire.
    MixerChannelSlot* channel = mixerStructure->channelSlot(0);
    EXPECT_EQ(feeder(channel->outside().audioInput(0)), mixerStructure->inside().audioOutput(0));
    EXPECT_EQ(feeder(mixerStructure->inside().audioInput(0)), channel->outside().audioOutput(0));
    // MIDI comes from pin 15, the last of the mixer's sixteen, whereas audio starts at pin 0.
    EXPECT_EQ(feeder(channel->outside().midiInput(0)), mixerStructure->inside().midiOutput(15));
    EXPECT_EQ(channel->outside().midiOutputCount(), 0u);
    // Inside the strip, audio runs from the strip's input through every slot to its output.
    EXPECT_EQ(feeder(strip->slotAt(0)->outside().audioInput(0)), strip->inside().audioOutput(0));
    // Starts at 1 because slot 0 is fed by the strip itself. The chain includes the empty insert
    // at index 3: it is fed by slot 2 and feeds the slot behind it, so a slot without a module
    // must not break the path.
    for (std::size_t i = 1; i < strip->childCount(); ++i)
        EXPECT_EQ(feeder(strip->slotAt(i)->outside().audioInput(0)),
                  strip->slotAt(i - 1)->outside().audioOutput(0))
            << i;
    EXPECT_EQ(feeder(strip->inside().audioInput(0)), strip->outputStageSlot()->outside().audioOutput(0));
}

TEST_F(ImportEngineFixture, EveryObjectRegistersItsVariablesWithTheirFlags) {
    MixerChannelModule* channel = mixerStructure->channelModule(0);
    ASSERT_NE(channel, nullptr);
    MixerChannelStructure* strip = channel->channelStructure();
    Module* input = strip->slotAt(0)->module();
    Module* output = strip->outputStageSlot()->module();
    ASSERT_TRUE(input && output);

    // All bits in set must be on and all bits in clear off; other bits of the variable are left
    // unchecked.
    struct Case {
        const char* owner;
        VariableBase* variable;
        std::uint32_t set;
        std::uint32_t clear;
    };
    // Parameters and properties are held in separate maps, so an id may occur in both: the mixer
    // has a parameter 1 and a property 1. Both lambdas return null for an unknown id instead of
    // letting at() throw.
    auto parameter = [](ParameterOwner& owner, std::uint32_t id) -> VariableBase* {
        return owner.variables().count(id) ? owner.variables().at(id) : nullptr;
    };
    auto property = [](PropertyOwner& owner, std::uint32_t id) -> VariableBase* {
        return owner.variables().count(id) ? owner.variables().at(id) : nullptr;
    };
    // Channel and mixer own variables of both sorts. Binding them to one base at a time settles
    // which map variables() means.
    ParameterOwner& channelParameters = *channel;
    PropertyOwner& channelProperties = *channel;
    ParameterOwner& mixerParameters = *mixer;
    PropertyOwner& mixerProperties = *mixer;
    const std::vector<Case> cases = {
        {"engine 2", property(*engine, 2), eVariableRegistered, 0},
        {"channel 1000001", parameter(channelParameters, 1000001), eVariableRegistered | 0x400, 0x1000},
        {"channel 1000002", parameter(channelParameters, 1000002), eVariableRegistered | 0x1000, 0x400},
        {"channel property 1000003", property(channelProperties, 1000003), eVariableRegistered, 0},
        {"channel property 1000004", property(channelProperties, 1000004), eVariableRegistered | 0x2000, 0},
        {"channel property 1000005", property(channelProperties, 1000005), eVariableRegistered | 0x4000, 0},
        {"strip property 1000002", property(*strip, 1000002), eVariableRegistered, 0},
        {"input stage 1000004", parameter(*input, 1000004), eVariableRegistered, 0x400},
        {"output stage 1000000", parameter(*output, 1000000), eVariableRegistered, 0x400},
        {"output stage 1000007", parameter(*output, 1000007), eVariableRegistered, 0x400},
        {"output stage 1000008", parameter(*output, 1000008), eVariableRegistered, 0x400},
        {"mixer master volume 1", parameter(mixerParameters, 1), eVariableRegistered | eVariableFlag1, 0},
        {"mixer 1001206", property(mixerProperties, 1001206), eVariableRegistered | 0x4000, 0},
        {"mixer 1", property(mixerProperties, 1), eVariableRegistered, 0},
        {"mixer 5", property(mixerProperties, 5), eVariableRegistered, 0},
        {"mixer 7", property(mixerProperties, 7), eVariableRegistered, 0},
        {"mixer 8", property(mixerProperties, 8), eVariableRegistered, 0},
        {"mixer 11", property(mixerProperties, 11), eVariableRegistered, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        ASSERT_NE(c.variable, nullptr);
        // Compared with the whole mask rather than tested for nonzero: with two bits wanted, one
        // alone would not be enough.
        EXPECT_EQ(c.variable->flags() & c.set, c.set);
        EXPECT_EQ(c.variable->flags() & c.clear, 0u);
    }
    EXPECT_EQ(property(mixerProperties, 6), nullptr) << "the mixer has no property 6";
    // Ten properties in all, as 6 is left out of the range; the table above checks the flags of
    // just some of them.
    for (std::uint32_t id = 1; id <= 11; ++id)
        if (id != 6) {
            EXPECT_NE(property(mixerProperties, id), nullptr) << id;
        }
    // The totals match the rows of the table, three for the output stage and one for the input
    // stage, so an additional parameter in either stage fails here.
    EXPECT_EQ(output->ParameterOwner::variables().size(), 3u);
    EXPECT_EQ(input->ParameterOwner::variables().size(), 1u);

    // The channel finds the strip's and its stages' parameters after its own.
    EXPECT_EQ(channel->findParameter(stageVolumeId), parameter(*output, stageVolumeId));
    EXPECT_EQ(channel->findParameter(stageInputVolumeId), parameter(*input, stageInputVolumeId));
    EXPECT_EQ(channel->findParameter(channelSoloId), parameter(channelParameters, channelSoloId));
    EXPECT_EQ(channel->PropertyOwner::findProperty(channelSelectedId), property(*strip, channelSelectedId));
}

TEST_F(ImportEngineFixture, TheFactoryMakesTheMixerAsAMultiSound) {
    // This module is never put into a slot, so the unique_ptr has to delete it at the end of the
    // test.
    std::unique_ptr<Module> made(engine->factory()->create(MixerModule::factoryTypeId));
    ASSERT_NE(dynamic_cast<MixerModule*>(made.get()), nullptr);
    EXPECT_EQ(made->objectCode(), fourCC("vsnd"));
    EXPECT_EQ(made->groupCode(), fourCC("vsnd"));
    EXPECT_EQ(made->className(), "Multi Sound");
}

TEST_F(ImportEngineFixture, ASecondStartChangesNothing) {
    // The globals are noted before the second start, so that comparing pointers shows whether
    // anything was replaced, even by an equal object.
    EAL::Engine* handle = importEngine.load();
    EAL::Slot* slot = defaultSlot.load();
    TreePathNode* root = registryRoot.load();
    EXPECT_FALSE(initImportEngine());
    EXPECT_EQ(importEngine.load(), handle);
    EXPECT_EQ(handle->object(), engine);
    EXPECT_EQ(defaultSlot.load(), slot);
    EXPECT_EQ(registryRoot.load(), root);
    // A start that ran partly before being refused could have added another channel.
    EXPECT_EQ(mixerStructure->channelCount(), 1u);
}

// Uses no fixture, because the test has to choose for itself when the engine starts and stops.
TEST(ImportEngineShutdown, LeavesNothingBehind) {
    // A baseline rather than an assumed zero: the count after the shutdown has to return to
    // whatever it was before the start.
    const std::int32_t publishers = livePublisherCount.load();
    ASSERT_TRUE(initImportEngine());
    // The thread that starts the engine becomes its owner; the shutdown resets the stored id to 0.
    EXPECT_TRUE(isOwnerThread());
    EXPECT_NE(registryRoot.load(), nullptr);
    // Paths interned while the engine runs are nodes below the root.
    EAL::Slot* slot = defaultSlot.load();
    // Creates path nodes on purpose, so that the shutdown has something below the root to clear
    // away.
    ASSERT_NE(makeTreePath(slot->object(), importEngine.load()->object()->mainModule()), nullptr);
    EXPECT_NE(registryRoot.load()->firstChild.load(), nullptr);

    shutdownImportEngine();
    EXPECT_EQ(importEngine.load(), nullptr);
    EXPECT_EQ(defaultSlot.load(), nullptr);
    EXPECT_EQ(registryRoot.load(), nullptr);
    EXPECT_EQ(ownerThreadId.load(), 0);
    EXPECT_EQ(livePublisherCount.load(), publishers);

    // A shutdown without a running engine does nothing; a new start works.
    shutdownImportEngine();
    EXPECT_EQ(registryRoot.load(), nullptr);
    // A full second cycle shows that the first shutdown left no state that would block a start or
    // raise the publisher count.
    ASSERT_TRUE(initImportEngine());
    shutdownImportEngine();
    EXPECT_EQ(livePublisherCount.load(), publishers);
#if defined(__SANITIZE_ADDRESS__)
    // Built in only under AddressSanitizer. The check comes last, after both cycles, and returns
    // nonzero when it finds a leak, without ending the process.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

} // namespace
} // namespace OV::V2IMPORT
