// Layers, pins and views; structures and the order of their slots; slot wiring with mute, bypass
// and link groups; wires; the feedback check before a connection.
#include "SignalGraphTestSupport.h"
#include "gp/MemoryStream_GP.h"
#include "importer/descriptors/IntFamilies_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"

#include <gtest/gtest.h>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using TESTING::feeder;
using TESTING::GraphFixture;
using TESTING::PinCounts;
using TESTING::RecordingSubscriber;
using TESTING::TestModule;

using SignalLayers = GraphFixture;

TEST_F(SignalLayers, ResizingAListRemovesTheLastPairsLastFirst) {
    TestModule module({3, 1, 0, 0});
    module.attach(nullptr);
    RecordingSubscriber watcher;
    for (std::uint64_t i = 0; i < 3; ++i)
        module.audioInputs().inputAt(i)->subscribe(&watcher, i);
    InputPin* first = module.audioInputs().inputAt(0);

    module.audioInputs().resize(1, &module);

    ASSERT_EQ(module.audioInputs().count(), 1u);
    EXPECT_EQ(module.audioInputs().inputAt(0), first);
    ASSERT_EQ(watcher.received.size(), 2u);
    EXPECT_EQ(watcher.received[0].cookie, 2u);
    EXPECT_EQ(watcher.received[1].cookie, 1u);
    for (const auto& r : watcher.received)
        EXPECT_EQ(r.message, eMessageDeinitializing);
    EXPECT_EQ(module.audioInputs().inputAt(1), nullptr);
    module.deinit();
}

TEST_F(SignalLayers, ViewsShowTheListsFromBothSidesWithTheirTypeBits) {
    TestModule module({2, 3, 1, 4});
    module.attach(nullptr);
    auto& in = module.inside();
    auto& out = module.outside();
    EXPECT_EQ(out.audioInputCount(), 2u);
    EXPECT_EQ(out.audioOutputCount(), 3u);
    EXPECT_EQ(in.audioInputCount(), 3u);
    EXPECT_EQ(in.audioOutputCount(), 2u);
    EXPECT_EQ(in.midiInputCount(), 4u);
    EXPECT_EQ(in.midiOutputCount(), 1u);
    // The inside's input is the other half of the outside's output of the same pair.
    EXPECT_EQ(in.audioInput(1)->partner(), out.audioOutput(1));
    EXPECT_EQ(in.audioOutput(0)->partner(), out.audioInput(0));
    EXPECT_EQ(out.audioInput(2), nullptr);
    EXPECT_EQ(in.midiInput(4), nullptr);

    EXPECT_EQ(out.audioInput(0)->typeBits(), 5u);
    EXPECT_EQ(out.audioOutput(0)->typeBits(), 6u);
    EXPECT_EQ(out.midiInput(0)->typeBits(), 9u);
    EXPECT_EQ(out.midiOutput(0)->typeBits(), 10u);
    out.audioInput(0)->setExternal(true);
    out.midiOutput(0)->setExternal(true);
    EXPECT_EQ(out.audioInput(0)->typeBits(), 37u);
    EXPECT_EQ(out.midiOutput(0)->typeBits(), 42u);

    std::size_t cursor = 0;
    std::size_t seen = 0;
    while (out.nextAudioOutput(cursor))
        ++seen;
    EXPECT_EQ(seen, 3u);

    // Removing through the inside takes the pair from the list the pin comes from.
    RecordingSubscriber watcher;
    module.subscribe(&watcher, 0);
    EXPECT_TRUE(in.removeAudioOutput(0));
    EXPECT_EQ(module.audioInputs().count(), 1u);
    EXPECT_EQ(module.audioOutputs().count(), 3u);
    EXPECT_EQ(watcher.messages(), (std::vector<int>{eMessageBeforeRemove, eMessageAfterRemove}));
    EXPECT_FALSE(in.removeAudioOutput(1));
    EXPECT_TRUE(out.insertAudioOutput(3));
    EXPECT_FALSE(out.insertAudioOutput(5));
    EXPECT_EQ(module.audioOutputs().count(), 4u);
    module.deinit();
}

class CodedSlot : public DefaultSlot {
public:
    std::uint32_t objectCode() const override { return GP::fourCC("slot"); }
};

TEST_F(SignalLayers, ModulesFallBackToTheirParentForCodesAndClassName) {
    auto* coded = new CodedSlot;
    structure->insertSlot(0, coded, eSlotOrdinary, nullptr);
    auto* plain = new TestModule;
    coded->setModule(plain);
    EXPECT_EQ(plain->objectCode(), GP::fourCC("slot"));
    // A slot answers no group code of its own and asks no further.
    EXPECT_EQ(plain->groupCode(), 0u);
    EXPECT_EQ(plain->className(), "Rack");

    plain->setObjectRecord(40, GP::fourCC("modu"), GP::fourCC("fx  "), "Delay");
    EXPECT_EQ(plain->objectCode(), GP::fourCC("modu"));
    EXPECT_EQ(plain->className(), "Delay");
    EXPECT_EQ(plain->objectTypeId(), 40);

    // At the top of the graph there is no one left to ask.
    TestModule top;
    top.attach(nullptr);
    EXPECT_EQ(top.className(), "");
    EXPECT_EQ(top.objectCode(), 0u);
    top.deinit();
}

TEST_F(SignalLayers, PathStepsNumberPinsThroughTheFourLists) {
    TestModule module({2, 1, 1, 3});
    module.attach(nullptr);
    struct Case {
        std::uint64_t number;
        PinBase* output;
        PinBase* input;
    };
    const Case cases[] = {
        {0, module.audioInputs().outputAt(0), module.audioInputs().inputAt(0)},
        {1, module.audioInputs().outputAt(1), module.audioInputs().inputAt(1)},
        {2, module.audioOutputs().outputAt(0), module.audioOutputs().inputAt(0)},
        {3, module.midiInputs().outputAt(0), module.midiInputs().inputAt(0)},
        {6, module.midiOutputs().outputAt(2), module.midiOutputs().inputAt(2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(module.childSection(eSectionOutputPin, c.number), c.output) << c.number;
        EXPECT_EQ(module.childSection(eSectionInputPin, c.number), c.input) << c.number;
        EXPECT_EQ(module.indexOfChild(c.output), c.number);
        EXPECT_EQ(c.input->parentSection(), &module);
    }
    EXPECT_EQ(module.childSection(eSectionOutputPin, 7), nullptr);
    EXPECT_EQ(module.childSection(eSectionLayer, 0), nullptr);

    DefaultSlot* slot =
        static_cast<DefaultSlot*>(structure->slotAt(structure->insertSlot(0, nullptr, 2, nullptr)));
    EXPECT_EQ(structure->childSection(eSectionLayer, 0), slot);
    EXPECT_EQ(structure->childSection(eSectionLayer, 1), nullptr);
    EXPECT_EQ(rack->childSection(eSectionLayer, 0), structure);
    EXPECT_EQ(slot->childSection(eSectionLayer, 0), nullptr);
    EXPECT_EQ(slot->childSection(eSectionParameter, bypassParameterId), nullptr);
    module.deinit();
}

TEST_F(SignalLayers, LayoutChunkRoundTripsAndRefusesOtherChunks) {
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
    TestModule written({2, 3, 0, 5});
    written.attach(nullptr);
    written.writeLayout(stream);
    // A wrong version, then counts no document of the older host holds.
    for (std::uint32_t word :
         {GP::fourCC("lays"), 2u, 1u, 1u, 1u, 1u, GP::fourCC("lays"), 1u, 1u, 0x7FFFFFFFu, 1u, 1u})
        stream.writeUInt32(word);
    stream.memoryStorage.seek64(0, 0);

    TestModule read({1, 1, 1, 1});
    read.attach(nullptr);
    EXPECT_TRUE(read.readLayout(stream));
    EXPECT_EQ(read.audioInputs().count(), 2u);
    EXPECT_EQ(read.audioOutputs().count(), 3u);
    EXPECT_EQ(read.midiInputs().count(), 0u);
    EXPECT_EQ(read.midiOutputs().count(), 5u);

    EXPECT_FALSE(read.readLayout(stream));
    for (int i = 0; i < 4; ++i)
        stream.readUInt32();
    EXPECT_FALSE(read.readLayout(stream));
    EXPECT_EQ(read.audioOutputs().count(), 3u);
    EXPECT_FALSE(read.readLayout(stream)); // at the end
    written.deinit();
    read.deinit();
}

TEST_F(SignalLayers, TheSlotStepBypassReachesItsModulesParameter) {
    const IntTypeVariableProperties<int, 0, 1, 0> onOff;
    auto* module = new TestModule;
    SlotBase* slot = addSlot(module);
    auto* bypass = module->ParameterOwner::addSimpleParameter(onOff, bypassParameterId);
    EXPECT_EQ(slot->childSection(eSectionParameter, bypassParameterId), bypass);
    EXPECT_EQ(slot->childSection(eSectionLayer, 0), module);
    slot->removeModule();
    EXPECT_EQ(slot->childSection(eSectionParameter, bypassParameterId), nullptr);
    EXPECT_EQ(slot->childSection(eSectionLayer, 0), nullptr);
}

using SignalStructures = GraphFixture;

std::vector<std::int32_t> kinds(const Structure& s) {
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < s.childCount(); ++i)
        out.push_back(s.slotAt(i)->kind());
    return out;
}

TEST_F(SignalStructures, SlotsKeepTheOrderOfTheirKinds) {
    structure->insertSlot(0, nullptr, eSlotLeading, nullptr);
    structure->insertSlot(5, nullptr, eSlotLeading, nullptr);
    structure->insertSlot(0, nullptr, eSlotTrailing, nullptr);
    EXPECT_EQ(structure->insertSlot(0, nullptr, eSlotOrdinary, nullptr), 2u);
    EXPECT_EQ(structure->insertSlot(99, nullptr, eSlotOrdinary, nullptr), 3u);
    EXPECT_EQ(kinds(*structure), (std::vector<std::int32_t>{1, 1, 2, 2, 3}));
    EXPECT_EQ(structure->leadingChildrenOfKind1(), 2u);
    EXPECT_EQ(structure->countChildrenOfKind2(), 2u);
    EXPECT_EQ(structure->insertPosition(0, eSlotTrailing), 4u);
    EXPECT_EQ(structure->insertPosition(99, eSlotLeading), 5u);

    // Moves stay inside the kind-2 run.
    SlotBase* second = structure->slotAt(3);
    EXPECT_TRUE(structure->moveSlot(3, 2));
    EXPECT_EQ(structure->slotAt(2), second);
    EXPECT_FALSE(structure->moveSlot(2, 1));
    EXPECT_FALSE(structure->moveSlot(4, 2));
    EXPECT_FALSE(structure->moveSlot(2, 5));
    EXPECT_TRUE(structure->moveSlot(2, 4));
    EXPECT_EQ(structure->slotAt(3), second);
    EXPECT_FALSE(structure->reorderSlots({0, 1}));
    EXPECT_FALSE(structure->reorderSlots({0, 1, 2, 3, 5}));

    EXPECT_TRUE(structure->removeSlot(2));
    EXPECT_EQ(kinds(*structure), (std::vector<std::int32_t>{1, 1, 2, 3}));
    EXPECT_FALSE(structure->removeSlot(4));
    EXPECT_EQ(structure->moduleOfSlot(0), nullptr);
    EXPECT_EQ(structure->moduleOfSlot(1), nullptr);
}

TEST_F(SignalStructures, InsertAndRemoveAreAnnounced) {
    RecordingSubscriber watcher;
    structure->subscribe(&watcher, 0);
    structure->insertSlot(0, nullptr, eSlotOrdinary, new TestModule);
    structure->removeSlot(0);
    EXPECT_EQ(watcher.messages(), (std::vector<int>{5, 6, 9, 10}));
    EXPECT_EQ(structure->childCount(), 0u);
}

TEST_F(SignalStructures, RemovingASlotDropsTheWiresAroundIt) {
    structure->resizePins(1, 1, 1, 1);
    SlotBase* a = addSlot(new TestModule);
    SlotBase* b = addSlot(new TestModule);
    OutputPin* fromA = a->outside().audioOutput(0);
    ASSERT_TRUE(b->outside().audioInput(0)->connect(fromA));
    ASSERT_TRUE(structure->inside().audioInput(0)->connect(b->outside().audioOutput(0)));
    ASSERT_TRUE(a->outside().audioInput(0)->connect(structure->inside().audioOutput(0)));
    EXPECT_TRUE(structure->removeSlot(0));
    EXPECT_TRUE(b->outside().audioInput(0)->wires().empty());
    EXPECT_TRUE(structure->inside().audioOutput(0)->wires().empty());
    EXPECT_EQ(feeder(structure->inside().audioInput(0)), b->outside().audioOutput(0));
}

using SlotWiring = GraphFixture;

TEST_F(SlotWiring, AnEmptySlotPassesEachInputToTheSameOutput) {
    SlotBase* slot = addSlot();
    slot->resizePins(2, 2, 1, 1);
    slot->rewire();
    auto& q = slot->inside();
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(feeder(q.audioInput(i)), q.audioOutput(i)) << i;
    EXPECT_EQ(feeder(q.midiInput(0)), q.midiOutput(0));
}

TEST_F(SlotWiring, ModuleMuteAndBypass) {
    auto* effect = new TestModule({1, 1, 0, 0});
    SlotBase* slot = addSlot(effect);
    auto& q = slot->inside();
    auto& m = effect->outside();
    EXPECT_EQ(feeder(q.audioInput(0)), m.audioOutput(0));
    EXPECT_EQ(feeder(m.audioInput(0)), q.audioOutput(0));
    // No MIDI pins on the module: MIDI passes it by.
    EXPECT_EQ(feeder(q.midiInput(0)), q.midiOutput(0));

    slot->setBypass(true);
    EXPECT_EQ(feeder(q.audioInput(0)), q.audioOutput(0));
    EXPECT_TRUE(m.audioInput(0)->wires().empty());

    slot->setMuted(true);
    EXPECT_TRUE(q.audioInput(0)->wires().empty());
    EXPECT_TRUE(q.midiInput(0)->wires().empty());
    EXPECT_TRUE(q.audioOutput(0)->wires().empty());
    EXPECT_TRUE(q.midiOutput(0)->wires().empty());
    // Bypass changed while muted keeps the slot silent.
    slot->setBypass(false);
    EXPECT_TRUE(q.audioInput(0)->wires().empty());
    slot->setMuted(false);
    EXPECT_EQ(feeder(q.audioInput(0)), m.audioOutput(0));
}

TEST_F(SlotWiring, BypassedSourceFallsSilent) {
    auto* source = new TestModule({0, 1, 1, 0});
    SlotBase* slot = addSlot(source);
    auto& q = slot->inside();
    EXPECT_EQ(feeder(q.audioInput(0)), source->outside().audioOutput(0));
    slot->setBypass(true);
    EXPECT_TRUE(q.audioInput(0)->wires().empty());
    EXPECT_TRUE(q.midiInput(0)->wires().empty());
    EXPECT_TRUE(source->outside().midiInput(0)->wires().empty());
}

TEST_F(SlotWiring, LinkedSlotUsesTheModulePinsFromItsOffset) {
    auto* shared = new TestModule({2, 2, 1, 1});
    SlotBase* master = addSlot(shared);
    // The module the slot held before it joined the group is released.
    SlotBase* linked = addSlot(new TestModule);
    RecordingSubscriber watcher;
    master->subscribe(&watcher, 0);
    ASSERT_TRUE(linkSlot(linked, master, 1));
    EXPECT_EQ(watcher.messages(), std::vector<int>{eMessageValueChanged});
    EXPECT_EQ(master->linkedSlots(), std::vector<SlotBase*>{linked});
    EXPECT_EQ(linked->linkMaster(), master);

    auto& q = linked->inside();
    auto& m = shared->outside();
    EXPECT_EQ(feeder(m.audioInput(1)), q.audioOutput(0));
    EXPECT_EQ(feeder(q.audioInput(0)), m.audioOutput(1));
    EXPECT_TRUE(q.midiInput(0)->wires().empty());
    EXPECT_TRUE(q.midiOutput(0)->wires().empty());
    // The master keeps the first pins.
    EXPECT_EQ(feeder(m.audioInput(0)), master->inside().audioOutput(0));

    // The group mutes together.
    master->setMuted(true);
    EXPECT_TRUE(linked->isMuted());
    EXPECT_TRUE(m.audioInput(1)->wires().empty());

    // Removing the master's module empties the whole group.
    master->removeModule();
    EXPECT_EQ(linked->module(), nullptr);
    EXPECT_EQ(linked->linkMaster(), linked);
    EXPECT_TRUE(master->linkedSlots().empty());
}

TEST_F(SlotWiring, WiresAreUniquePerSourceAndAnnounced) {
    TestModule a, b;
    a.attach(nullptr);
    b.attach(nullptr);
    InputPin* in = b.outside().audioInput(0);
    OutputPin* out = a.outside().audioOutput(0);
    RecordingSubscriber atInput, atOutput;
    in->subscribe(&atInput, 0);
    out->subscribe(&atOutput, 0);

    EXPECT_TRUE(in->connect(out));
    EXPECT_FALSE(in->connect(out));
    EXPECT_EQ(in->wires().size(), 1u);
    EXPECT_EQ(out->wireCount(), 1u);
    EXPECT_TRUE(in->disconnect(out));
    EXPECT_FALSE(in->disconnect(out));
    EXPECT_EQ(out->wireCount(), 0u);
    const std::vector<int> expected{5, 6, 9, 10};
    EXPECT_EQ(atOutput.messages(), expected);
    EXPECT_EQ(atInput.messages(), expected);

    // Removing a module's pins takes the wires at both halves along.
    ASSERT_TRUE(in->connect(out));
    a.audioOutputs().resize(0, &a);
    EXPECT_TRUE(in->wires().empty());
    a.deinit();
    b.deinit();
}

TEST_F(SlotWiring, ConnectViewsReplacesTheWiresOfEachInput) {
    TestModule a({2, 2, 1, 1}), b({3, 1, 1, 1}), c({1, 1, 1, 1});
    for (TestModule* m : {&a, &b, &c})
        m->attach(nullptr);
    ASSERT_TRUE(a.outside().audioInput(0)->connect(c.outside().audioOutput(0)));
    EXPECT_TRUE(connectViews(a.outside(), b.outside()));
    EXPECT_EQ(feeder(a.outside().audioInput(0)), b.outside().audioOutput(0));
    EXPECT_TRUE(a.outside().audioInput(1)->wires().empty());
    EXPECT_EQ(feeder(a.outside().midiInput(0)), b.outside().midiOutput(0));
    for (TestModule* m : {&a, &b, &c})
        m->deinit();
}

class SignalGrid : public GraphFixture {
protected:
    // A channel: a kind-2 slot holding a rack whose kind-2 slots are the rows; true marks a module.
    Structure* addChannel(const std::vector<bool>& rows) {
        auto* channel = new TESTING::TestRack;
        addSlot(nullptr)->setModule(channel);
        Structure* s = channel->structure();
        s->insertSlot(0, nullptr, eSlotLeading, nullptr);
        s->insertSlot(9, nullptr, eSlotTrailing, nullptr);
        for (bool occupied : rows)
            s->insertSlot(99, nullptr, eSlotOrdinary, occupied ? new TestModule : nullptr);
        return s;
    }
    static std::vector<Module*> rows(const Structure& s) {
        std::vector<Module*> out;
        for (std::size_t n = 0; n < s.countChildrenOfKind2(); ++n)
            out.push_back(s.slotAt(s.leadingChildrenOfKind1() + n)->module());
        return out;
    }
};

TEST_F(SignalGrid, NormalisingGivesEveryChannelOneEmptyRowMoreThanTheFullest) {
    Structure* full = addChannel({true, true});
    Structure* sparse = addChannel({false, true, false, false, true, false});
    Structure* empty = addChannel({});
    const std::vector<Module*> before = {rows(*sparse)[1], rows(*sparse)[4]};

    structure->normaliseGrid();

    EXPECT_EQ(rows(*full).size(), 3u);
    EXPECT_EQ(rows(*sparse), (std::vector<Module*>{before[0], before[1], nullptr}));
    EXPECT_EQ(rows(*empty), (std::vector<Module*>{nullptr, nullptr, nullptr}));
    for (Structure* s : {full, sparse, empty}) {
        EXPECT_EQ(s->slotAt(0)->kind(), eSlotLeading);
        EXPECT_EQ(s->slotAt(s->childCount() - 1)->kind(), eSlotTrailing);
    }
}

TEST_F(SignalGrid, LinkGroupsAreAlignedToTheLowestRowAndCollectedTogether) {
    Structure* a = addChannel({true, true});
    Structure* b = addChannel({false});
    Structure* c = addChannel({true});
    SlotBase* master = a->slotAt(a->leadingChildrenOfKind1() + 1);
    SlotBase* linked = b->slotAt(b->leadingChildrenOfKind1());
    ASSERT_TRUE(linkSlot(linked, master, 1));

    structure->alignLinkGroups();
    EXPECT_EQ(a->rowOf(master), 1u);
    EXPECT_EQ(b->rowOf(linked), 1u);
    EXPECT_EQ(rows(*b).front(), nullptr);

    std::set<Structure*> collected;
    a->collectLinkedStructures(collected);
    EXPECT_EQ(collected, (std::set<Structure*>{a, b}));
    collected.clear();
    c->collectLinkedStructures(collected);
    EXPECT_EQ(collected, std::set<Structure*>{c});
}

using Feedback = GraphFixture;

TEST_F(Feedback, AnAudioLoopIsAllowedAndNamed) {
    auto* x = new TestModule({1, 1, 0, 0}, "Echo");
    auto* y = new TestModule({1, 1, 0, 0}, "Filter");
    addSlot(x);
    addSlot(y);
    ASSERT_TRUE(y->outside().audioInput(0)->connect(x->outside().audioOutput(0)));

    std::string path;
    InputPin* a = x->outside().audioInput(0);
    OutputPin* b = y->outside().audioOutput(0);
    EXPECT_EQ(findFeedback(rack, a, b, path), eFeedbackAudioLoop);
    EXPECT_EQ(path, "Echo -> Filter");
    EXPECT_TRUE(a->connect(b));

    EXPECT_EQ(findFeedback(rack, nullptr, b, path), eFeedbackNone);
    // The other way round no loop closes.
    TestModule lone({1, 1, 0, 0}, "Lone");
    lone.attach(nullptr);
    EXPECT_EQ(findFeedback(rack, lone.outside().audioInput(0), y->outside().audioOutput(0), path),
              eFeedbackNone);
    EXPECT_EQ(path, "");
    lone.deinit();
}

TEST_F(Feedback, ALoopThroughMidiPinsIsRefused) {
    auto* arp = new TestModule({1, 0, 0, 1}, "Follower");
    auto* synth = new TestModule({0, 1, 1, 0}, "Synth");
    addSlot(arp);
    addSlot(synth);
    ASSERT_TRUE(synth->outside().midiInput(0)->connect(arp->outside().midiOutput(0)));

    std::string path;
    InputPin* a = arp->outside().audioInput(0);
    OutputPin* b = synth->outside().audioOutput(0);
    EXPECT_EQ(findFeedback(rack, a, b, path), eFeedbackMidiLoop);
    EXPECT_EQ(path, "Follower -> Synth");
}

TEST_F(Feedback, SignalIntoALinkedSlotReachesTheWholeGroup) {
    structure->resizePins(1, 1, 0, 0);
    SlotBase* master = addSlot(new TestModule({2, 2, 0, 0}, "Shared"));
    SlotBase* linked = addSlot();
    ASSERT_TRUE(linkSlot(linked, master, 1));
    // The structure's input feeds the linked slot; would the master's output back into it loop?
    ASSERT_TRUE(linked->outside().audioInput(0)->connect(structure->inside().audioOutput(0)));
    std::string path;
    EXPECT_EQ(findFeedback(rack, linked->outside().audioInput(0), master->outside().audioOutput(0), path),
              eFeedbackAudioLoop);
}

TEST_F(Feedback, ClosedLayersAreNotPassed) {
    auto* x = new TestModule({1, 1, 0, 0}, "X");
    auto* y = new TestModule({1, 1, 0, 0}, "Y");
    addSlot(x);
    addSlot(y);
    ASSERT_TRUE(y->outside().audioInput(0)->connect(x->outside().audioOutput(0)));
    y->setPassThrough(false);
    std::string path;
    EXPECT_EQ(findFeedback(rack, x->outside().audioInput(0), y->outside().audioOutput(0), path),
              eFeedbackNone);
}

} // namespace
} // namespace OV::V2IMPORT
