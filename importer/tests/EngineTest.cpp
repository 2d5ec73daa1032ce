// The engine and its main module: set-up, child lookup, the MIDI port table, the transport reached
// through the parents, released objects kept until the engine's deinit and destroyed in release
// order (depth first inside a flush), the main module's pin resizing down the chain, and a slot's
// module replaced by type id.
#include "ImporterTestSupport.h"
#include "LoggedObject.h"
#include "SignalGraphTestSupport.h"
#include "gp/FourCC_GP.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/ObjectRecordImpl_V2IMPORT.h"
#include "importer/framework/TreePath_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <functional>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using GP::fourCC;
using TESTING::feeder;
using TESTING::LoggedObject;
using TESTING::PinCounts;
using TESTING::RecordingSubscriber;
using TESTING::TestModule;
using TESTING::TestRack;

// A module that says when it is destroyed.
class WatchedModule : public TestModule {
public:
    // The body runs before the TestModule part is torn down. The test for null matters because
    // modules made by the factory leave the callback empty, and calling an empty std::function
    // throws.
    ~WatchedModule() override {
        if (onDelete) onDelete();
    }
    // Holds whatever the lambda captures by reference, so the captured locals must still be alive
    // when the module is destroyed, which for a released module means until the engine's deinit.
    std::function<void()> onDelete;
};

using WatchedRecord = NoRTObjectRecordImpl<77, WatchedModule, fourCC("watc"), fourCC("test")>;
using OtherRecord = NoRTObjectRecordImpl<78, TestModule, fourCC("othr"), fourCC("test")>;

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { engine.setUp(); }
    void TearDown() override { deinit(); }
    // Lets a test run the engine's deinit early and look at the result; the flag then keeps
    // TearDown from running it a second time.
    void deinit() {
        if (!deinitialised) engine.deinit();
        deinitialised = true;
    }

    // Dereferences without a check, so it is valid after SetUp; a newly constructed engine has a
    // null main module.
    MainModule& main() { return *engine.mainModule(); }
    Structure& mainStructure() { return *engine.mainModule()->structure(); }
    // A kind-2 slot at the end of the main structure holding the module.
    SlotBase* addMainSlot(Module* module, std::size_t position = 99) {
        // The default 99 lies beyond the few slots these tests make, so the slot goes to the end.
        // The lookup therefore uses the index insertSlot returns and not the requested position.
        return mainStructure().slotAt(mainStructure().insertSlot(position, nullptr, eSlotOrdinary, module));
    }

    // Declared before the engine so that it is constructed first and, as members are destroyed in
    // reverse order, outlives the engine.
    TESTING::OwnerThreadScope owner;
    Engine engine;
    bool deinitialised = false;
};

TEST(Engine, PortTableIsUnassignedAndKeepsTheOwner) {
    int host = 0;
    // No setUp() here: the assertions describe what the constructor alone leaves behind. The host
    // is a plain int because nothing but its address is compared.
    Engine engine(&host);
    EXPECT_EQ(engine.owner(), &host);
    EXPECT_EQ(engine.midiPortManager().owner(), &host);
    for (const std::int64_t port : engine.midiPortManager().ports())
        EXPECT_EQ(port, -1);
    EXPECT_EQ(engine.midiPortManager().ports().size(), 16u);
    EXPECT_EQ(engine.factory(), nullptr) << "nothing is made before set-up";
    EXPECT_EQ(engine.mainModule(), nullptr);

    // Its deinit only lets the host object go.
    const std::int32_t state = engine.midiPortManager().state();
    // The state was read beforehand, so the comparison after the call shows that deinit clears the
    // owner and leaves the state number as it was.
    engine.midiPortManager().deinit();
    EXPECT_EQ(engine.midiPortManager().owner(), nullptr);
    EXPECT_EQ(engine.midiPortManager().state(), state);
}

TEST_F(EngineFixture, SetUpLinksTheGraphToTheEngine) {
    EXPECT_EQ(engine.engine(), &engine);
    // The qualified call names the base class whose state is read.
    EXPECT_EQ(engine.PropertyOwner::state(), 2);
    ASSERT_NE(engine.factory(), nullptr);
    EXPECT_EQ(engine.factory()->engine(), &engine);
    EXPECT_EQ(main().engine(), &engine);
    EXPECT_EQ(main().objectTypeId(), 1);
    EXPECT_EQ(mainStructure().engine(), &engine);
    EXPECT_EQ(main().parentSection(), &engine);
    ObjectFactory* factory = engine.factory();
    MainModule* mainModule = engine.mainModule();
    // Both pointers were saved first, so the comparison would catch a second set-up that built new
    // objects in place of the old ones.
    engine.setUp();
    EXPECT_EQ(engine.factory(), factory) << "a second set-up changes nothing";
    EXPECT_EQ(engine.mainModule(), mainModule);

    // The engine's one variable: the touched-parameter property.
    EXPECT_EQ(engine.variableCount(), 1u);
    PropertyBase* touched = engine.findProperty(Engine::touchedParameterPropertyId);
    ASSERT_NE(touched, nullptr);
    EXPECT_TRUE(touched->hasFlag(eVariableRegistered));
    EXPECT_EQ(touched->engine(), &engine);
    std::string name;
    touched->getDisplayName(name);
    EXPECT_EQ(name, "Touched Param");
}

TEST_F(EngineFixture, ChildKeyZeroIsTheMainModuleForAnyIndex) {
    // The last two indices are the largest 32-bit value and one that does not fit in 32 bits, so
    // the main module is found without regard to the index.
    for (const std::uint64_t index : {0ull, 1ull, 16ull, 0xFFFFFFFFull, 1ull << 40})
        EXPECT_EQ(engine.childSection(eSectionLayer, index), &main()) << index;
    PropertyBase* touched = engine.findProperty(Engine::touchedParameterPropertyId);
    EXPECT_EQ(engine.childSection(eSectionProperty, 2), touched);
    EXPECT_EQ(engine.indexOfChild(touched), 2u);
    EXPECT_EQ(engine.childSection(eSectionProperty, 3), nullptr);
    // This index is 4294967298, whose low 32 bits are 2, the index of the touched property. Null
    // shows that the lookup compares the full 64 bits; a cut to 32 bits would find the property.
    EXPECT_EQ(engine.childSection(eSectionProperty, (1ull << 32) + 2), nullptr);
    for (const std::int32_t kind : {eSectionOutputPin, eSectionInputPin, eSectionParameter, eSectionTrack})
        EXPECT_EQ(engine.childSection(kind, 0), nullptr) << kind;

    // Paths from the engine reach down through the main module.
    createPathRegistry();
    auto* module = new TestModule;
    addMainSlot(module);
    TreePathNode* path = makeTreePath(module, &engine);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->depth(), 4) << "main module, main structure, slot, module";
    // The round trip: the path made from the module up to the engine must lead back down to the
    // very same object.
    EXPECT_EQ(TreePath::resolve(&engine, path), module);
    destroyPathRegistry();
}

TEST_F(EngineFixture, LayersOfTheMainStructureReachTheMainTransport) {
    Transport* transport = main().transport();
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->tempo, 120.0f);
    EXPECT_EQ(transport->numerator, 4);
    EXPECT_EQ(transport->denominator, 4);
    // The run-time type is checked because transport() returns a pointer to another declared type.
    EXPECT_NE(dynamic_cast<AB::Transport*>(transport), nullptr);

    auto* module = new TestModule;
    SlotBase* slot = addMainSlot(module);
    // Pointer equality from here down: the layers share the main module's transport object and do
    // not hold copies with equal values.
    EXPECT_EQ(mainStructure().transport(), transport);
    EXPECT_EQ(slot->transport(), transport);
    EXPECT_EQ(module->transport(), transport);
    EXPECT_EQ(module->outside().audioInput(0)->engine(), &engine);
}

TEST_F(EngineFixture, SetUpGivesSixteenExternalPinsOfEachKind) {
    for (ThroughputLayer* layer :
         {static_cast<ThroughputLayer*>(&main()), static_cast<ThroughputLayer*>(&mainStructure())}) {
        EXPECT_EQ(layer->audioInputs().count(), 16u);
        EXPECT_EQ(layer->audioOutputs().count(), 16u);
        EXPECT_EQ(layer->midiInputs().count(), 16u);
        EXPECT_EQ(layer->midiOutputs().count(), 16u);
    }
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(main().outside().audioInput(i)->typeBits(), 37u);
        EXPECT_EQ(main().outside().audioOutput(i)->typeBits(), 38u);
        EXPECT_EQ(main().outside().midiInput(i)->typeBits(), 41u);
        EXPECT_EQ(main().outside().midiOutput(i)->typeBits(), 42u);
        // The outside MIDI output has 42 and the inside one 10, so the two sides of the same pin
        // index differ by exactly 32.
        EXPECT_EQ(main().inside().midiOutput(i)->typeBits(), 10u) << "only the outside pins are external";
    }
    // Stops at 14 because the last MIDI input is not wired 1:1; it takes a wire from each of the
    // 16 MIDI inputs and is checked separately below.
    for (std::size_t i = 0; i < 15; ++i)
        EXPECT_EQ(feeder(mainStructure().outside().midiInput(i)), main().inside().midiOutput(i)) << i;
    EXPECT_EQ(mainStructure().outside().midiInput(15)->wires().size(), 16u);
}

TEST_F(EngineFixture, AReleasedObjectStaysInitialisedUntilTheEngineDeinit) {
    auto* module = new WatchedModule;
    bool deleted = false;
    module->onDelete = [&] { deleted = true; };
    SlotBase* slot = addMainSlot(module);
    RecordingSubscriber subscriber;
    module->subscribe(&subscriber, 1);

    slot->removeModule();
    EXPECT_TRUE(module->isReleased());
    // 2 is also the state the engine reports after set-up: being released does not by itself move
    // the module out of it.
    EXPECT_EQ(module->Publisher::state(), 2);
    EXPECT_EQ(module->ParameterOwner::state(), 2);
    EXPECT_TRUE(module->isSubscribed(&subscriber));
    EXPECT_FALSE(deleted);
    EXPECT_EQ(subscriber.messages(), std::vector<int>{}) << "no message 3 before the engine goes";

    // Called here and not left to TearDown, which runs after the test body has ended, when the
    // flag and the subscriber that the module still refers to would be gone.
    deinit();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(subscriber.messages(), std::vector<int>{eMessageDeinitializing});
}

TEST_F(EngineFixture, ObjectsAreDestroyedInReleaseOrder) {
    std::vector<std::string> log;
    auto* a = new LoggedObject("A", log);
    auto* b = new LoggedObject("B", log);
    engine.release(a);
    engine.release(b);
    EXPECT_TRUE(a->released);
    EXPECT_EQ(a->state(), 2);
    EXPECT_TRUE(log.empty());
    deinit();
    // A is deinitialised and deleted before B is touched. Two passes, one for deinit and one for
    // delete, would give a different log.
    EXPECT_EQ(log, (std::vector<std::string>{"deinit A", "delete A", "deinit B", "delete B"}));
}

TEST_F(EngineFixture, AnObjectReleasedInsideAFlushGoesBeforeTheDeinitContinues) {
    std::vector<std::string> log;
    auto* parent = new LoggedObject("parent", log);
    parent->onDeinit = [&] {
        // Runs in the middle of the parent's deinit, while the engine is already flushing. The
        // child is deinitialised and deleted before this call returns, so its two entries come
        // ahead of the next line's.
        engine.release(new LoggedObject("child", log));
        log.push_back("parent continues");
    };
    engine.release(parent);
    deinit();
    EXPECT_EQ(log, (std::vector<std::string>{"deinit parent", "deinit child", "delete child",
                                             "parent continues", "delete parent"}));
}

TEST_F(EngineFixture, MainPinsResizeDownTheChain) {
    auto* rack = new TestRack;
    addMainSlot(rack, 0);
    // The arguments are audio in, audio out, MIDI in, MIDI out. The two audio zeros are raised to
    // one, which is why the loop below expects 1, 1, 2, 2 in every layer.
    main().resizeMainPins(0, 0, 2, 2);

    Structure* rackStructure = rack->structure();
    ASSERT_NE(rackStructure, nullptr);
    // Ordered from the outside in, so that each entry directly encloses the next. The rack was
    // inserted at position 0, which makes slotAt(0) its slot.
    const std::vector<ThroughputLayer*> chain = {&main(), &mainStructure(), mainStructure().slotAt(0), rack,
                                                 rackStructure};
    for (std::size_t n = 0; n < chain.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(chain[n]->audioInputs().count(), 1u);
        EXPECT_EQ(chain[n]->audioOutputs().count(), 1u);
        EXPECT_EQ(chain[n]->midiInputs().count(), 2u);
        EXPECT_EQ(chain[n]->midiOutputs().count(), 2u);
    }
    // Each link wired 1:1 both ways; the main structure's last MIDI input hears every MIDI input.
    for (std::size_t n = 1; n < chain.size(); ++n) {
        SCOPED_TRACE(n);
        ThroughputLayer& outer = *chain[n - 1];
        ThroughputLayer& inner = *chain[n];
        // Signals enter through the outer layer's inside outputs and return through its inside
        // inputs, so the two directions are checked with the sides swapped.
        EXPECT_EQ(feeder(inner.outside().audioInput(0)), outer.inside().audioOutput(0));
        EXPECT_EQ(feeder(outer.inside().audioInput(0)), inner.outside().audioOutput(0));
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(feeder(outer.inside().midiInput(i)), inner.outside().midiOutput(i));
            // Skips the main structure's last MIDI input, which has two wires and no single
            // feeder. It comes after the output check, so that direction is still tested for both
            // pins.
            if (n == 1 && i == 1) continue;
            EXPECT_EQ(feeder(inner.outside().midiInput(i)), outer.inside().midiOutput(i));
        }
    }
    const std::vector<Wire*>& merged = mainStructure().outside().midiInput(1)->wires();
    ASSERT_EQ(merged.size(), 2u);
    // The wires are kept in the order of their source pins.
    EXPECT_EQ(merged[0]->source(), main().inside().midiOutput(0));
    EXPECT_EQ(merged[1]->source(), main().inside().midiOutput(1));
    EXPECT_EQ(main().outside().audioInput(0)->typeBits(), 37u);
    EXPECT_EQ(main().outside().midiOutput(1)->typeBits(), 42u);
}

TEST_F(EngineFixture, ResizingToTheCountsItHasLaysNoWire) {
    struct Counts {
        std::size_t audioIn, audioOut, midiIn, midiOut;
    };
    struct Case {
        Counts first, again;
    };
    // The second asks for no audio pins, which is raised to the one of each it already has.
    for (const Case& c : {Case{{16, 16, 16, 16}, {16, 16, 16, 16}}, Case{{1, 1, 3, 3}, {0, 0, 3, 3}}}) {
        SCOPED_TRACE(c.first.midiIn);
        main().resizeMainPins(c.first.audioIn, c.first.audioOut, c.first.midiIn, c.first.midiOut);
        InputPin* input = mainStructure().outside().audioInput(0);
        // The missing wire is the marker: a second resize that wired again would put it back. The
        // first case leaves it missing, so in the second case the real change from 16 pins to 1
        // has to lay it anew before it can be cut.
        ASSERT_TRUE(input->disconnect(main().inside().audioOutput(0)));
        main().resizeMainPins(c.again.audioIn, c.again.audioOut, c.again.midiIn, c.again.midiOut);
        EXPECT_TRUE(input->wires().empty());
        EXPECT_EQ(main().audioInputs().count(), c.first.audioIn);
    }
}

class SlotReplaceFixture : public EngineFixture {
protected:
    void SetUp() override {
        // Must come first, since the factory does not exist until the engine is set up.
        EngineFixture::SetUp();
        engine.factory()->registerRecord<WatchedRecord>();
        engine.factory()->registerRecord<OtherRecord>();
        held = engine.factory()->create(77);
        slot = addMainSlot(held);
        // Subscribed after the module is in place, so the recorded messages come from what the
        // test does and not from the insertion.
        slot->subscribe(&subscriber, 1);
    }

    // Still readable after a replacement, because a released module is not destroyed before the
    // engine's deinit.
    Module* held = nullptr;
    SlotBase* slot = nullptr;
    RecordingSubscriber subscriber;
};

TEST_F(SlotReplaceFixture, TheTypeTheSlotHoldsKeepsTheModule) {
    // Reports success without making a new module, and the slot's subscribers still get the four
    // messages below.
    EXPECT_TRUE(slot->replaceModule(77));
    EXPECT_EQ(slot->module(), held);
    EXPECT_FALSE(held->isReleased());
    EXPECT_EQ(subscriber.messages(), (std::vector<int>{9, 10, 5, 6}));
}

TEST_F(SlotReplaceFixture, AnotherTypeIsMadeOrRefused) {
    EXPECT_FALSE(slot->replaceModule(54));
    EXPECT_EQ(slot->module(), held) << "a type the factory cannot make leaves the slot as it was";
    // The refusal comes before any message is sent, so subscribers never hear of a change that did
    // not happen.
    EXPECT_TRUE(subscriber.messages().empty());

    EXPECT_TRUE(slot->replaceModule(78));
    ASSERT_NE(slot->module(), nullptr);
    EXPECT_EQ(slot->module()->objectTypeId(), 78);
    EXPECT_EQ(slot->module()->className(), "?Unknown?");
    EXPECT_EQ(slot->module()->parent(), slot);
    EXPECT_TRUE(held->isReleased());
    EXPECT_EQ(feeder(slot->inside().audioInput(0)), slot->module()->outside().audioOutput(0));
}

TEST(EngineLifetime, DeinitAndDeleteLeaveNothingBehind) {
    TESTING::OwnerThreadScope owner;
    // A baseline taken before the engine exists; the final count is compared with it and not with
    // zero, so publishers alive elsewhere do not disturb the test.
    const std::int32_t publishers = livePublisherCount.load();
    auto* engine = new Engine;
    engine->setUp();
    engine->factory()->registerRecord<WatchedRecord>();
    engine->factory()->registerRecord<OtherRecord>();
    Structure* structure = engine->mainModule()->structure();
    for (int i = 0; i < 4; ++i)
        structure->insertSlot(99, nullptr, eSlotOrdinary, engine->factory()->create(78));
    auto* rack = new TestRack;
    structure->insertSlot(0, nullptr, eSlotOrdinary, rack);
    // Puts a module one level deeper, so that removing the rack's slot leaves a nested structure
    // to be cleaned up as well.
    rack->structure()->insertSlot(0, nullptr, eSlotOrdinary, new TestModule(PinCounts{2, 2, 0, 0}));
    engine->mainModule()->resizeMainPins(4, 4, 2, 2);
    ASSERT_TRUE(structure->slotAt(2)->replaceModule(77));
    // The higher index goes first; removing slot 0 first would shift the others down and make
    // index 1 mean a different slot.
    structure->removeSlot(1);
    structure->removeSlot(0);
    // Makes sure objects really are waiting for deinit; with an empty list the checks below would
    // not cover deferred destruction.
    ASSERT_FALSE(engine->factory()->retiredList().empty());

    engine->deinit();
    delete engine;
    EXPECT_EQ(livePublisherCount.load(), publishers);
#if defined(__SANITIZE_ADDRESS__)
    // The recoverable form returns non-zero when it finds leaks and lets the process go on, so a
    // leak fails this test without ending the run.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

} // namespace
} // namespace OV::V2IMPORT
