// The object-model facade on the running importer's graph: a channel made master moves last as a
// group channel, extra outputs (refused inside an edit, or given a linked channel of their own),
// effect values imported by public order, the next free insert, channels inserted and found.
#include "ImporterTestSupport.h"
#include "SignalGraphTestSupport.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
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

// A module that takes every extra audio pin it is offered.
class GrowingModule : public TESTING::TestModule {
public:
    // Starts with one audio input, one audio output and no MIDI pins, so the first extra pair
    // makes two of each.
    GrowingModule() : TestModule(TESTING::PinCounts{1, 1, 0, 0}) {}
    // Type 5 stands for an audio input and type 6 for an audio output, as the branches of addPin
    // show; a pin of another type is refused here.
    bool canAddPin(std::uint32_t type) const override { return type == 5 || type == 6; }
    // resizePins takes complete counts, so the side that does not grow is passed on unchanged. Any
    // type but 5 lands in the output branch, which relies on canAddPin having turned other types
    // away.
    bool addPin(std::uint32_t type) override {
        if (type == 5)
            resizePins(audioInputs().count() + 1, audioOutputs().count(), 0, 0);
        else
            resizePins(audioInputs().count(), audioOutputs().count() + 1, 0, 0);
        return true;
    }
    // The last pin on either side has to stay: of two inputs one may go, of one none.
    bool canRemovePin(std::uint32_t type) const override {
        if (type == 5) return audioInputs().count() > 1;
        return type == 6 && audioOutputs().count() > 1;
    }
    // The argument is ignored; the limit on how far the pins shrink lies in canRemovePin.
    bool pinsRemovable(std::uint32_t) const override { return true; }
};

// An older document's effect as the facade reads it.
struct StoredEffect {
    // The fields are open so that a test can append values one by one, while the import call is
    // handed the whole object.
    std::string effectName;
    std::vector<float> effectValues;
    const std::string& name() const { return effectName; }
    const std::vector<float>& values() const { return effectValues; }
};

// Each test gets a graph of its own: SetUp starts the process-wide engine and digs out the mixer,
// TearDown shuts it down. A start is refused while an engine runs, so a test that left one behind
// would make the next SetUp fail.
class FacadeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(initImportEngine());
        engine = importEngine.load()->object();
        // If slot 0 held a module of another class, the cast would give null and the handle would
        // be empty; the assertion then stops before the mixer is dereferenced.
        mixer =
            EAL::Mixer(dynamic_cast<MixerModule*>(engine->mainModule()->structure()->slotAt(0)->module()));
        ASSERT_TRUE(mixer);
        structure = mixer.object()->mixerStructure();
    }
    // GoogleTest calls this even after a fatal failure in SetUp, which works because a shutdown
    // without a running engine does nothing.
    void TearDown() override { shutdownImportEngine(); }

    EAL::ChannelRecord addChannel(const std::string& name) {
        EAL::ChannelRecord record;
        // Index 99 lies past the last channel, and the new channel lands at the end: after the
        // default channel 0, the first call gives channel 1 and the second channel 2.
        EXPECT_TRUE(mixer.insertChannel(99, record, eChannelAudioIn | eChannelAudioOut));
        // A failed EXPECT lets the helper run on, so the handle is checked before it is
        // dereferenced.
        if (record.channel) record.channel.object()->setName(name);
        return record;
    }
    // Reads the names in channel order on each call, so comparing the result with a list checks
    // positions as well as presence.
    std::vector<std::string> channelNames() {
        std::vector<std::string> names;
        for (std::size_t n = 0; n < structure->channelCount(); ++n) {
            std::string name;
            structure->channelModule(n)->getName(name);
            names.push_back(name);
        }
        return names;
    }
    // The number of leading children is also the index of the first insert behind them: three
    // leading children put it at slot 3. Look the slot up again after channels were moved or
    // removed, since the index may then mean another strip.
    SlotBase* firstInsert(std::size_t channel) {
        MixerChannelStructure* strip = structure->channelStructure(channel);
        return strip->slotAt(strip->leadingChildrenOfKind1());
    }

    // Engine and structure are borrowed pointers into the running graph, filled by SetUp and not
    // to be used after TearDown.
    Engine* engine = nullptr;
    EAL::Mixer mixer;
    MixerStructure* structure = nullptr;
};

TEST_F(FacadeFixture, TheSecondOfThreeMadeMasterTakesOverFromTheThird) {
    structure->channelModule(0)->setName("first");
    EAL::ChannelRecord second = addChannel("second");
    EAL::ChannelRecord third = addChannel("third");
    // The third channel is already last, so becoming master leaves it at index 2.
    third.channel.setUseAsMaster(true);
    ASSERT_TRUE(structure->channelStructure(2)->isMaster());

    // The new master moves from index 1 to 2, which pushes the third channel down to 1 and takes
    // the master role from it.
    second.channel.setUseAsMaster(true);
    EXPECT_EQ(channelNames(), (std::vector<std::string>{"first", "third", "second"}));
    EXPECT_TRUE(second.channel.object()->channelStructure()->isMaster());
    EXPECT_FALSE(third.channel.object()->channelStructure()->isMaster());
    EXPECT_EQ(masterChannelIndex(*structure), 2);
    EXPECT_EQ(second.channel.object()->channelType(), eChannelGroup);
    // The handle follows its channel through the move and reports the new position.
    EXPECT_EQ(second.channel.channelNumber(), 2);
    // The change ran as a named edit, and a nesting of 0 shows that the edit was closed again.
    EXPECT_EQ(mixer.object()->lastEditName(), "Set Use as Master");
    EXPECT_EQ(mixer.object()->editNesting(), 0);

    second.channel.setUseAsMaster(false);
    EXPECT_EQ(masterChannelIndex(*structure), -1);
}

TEST_F(FacadeFixture, AModuleThatTakesNoPinGetsNoExtraOutputButTheEditStillRuns) {
    EAL::Slot slot(firstInsert(0));
    EAL::Module chorus(slot.createModule(Chorus1Module::effectTypeId));
    ASSERT_TRUE(chorus);
    EXPECT_EQ(chorus.mixer(), mixer.object());
    // Puts another name in place first, so that finding "Add Extra Output" below proves that the
    // refused call opened an edit of its own.
    mixer.object()->beginEdit("Earlier");
    mixer.object()->endEdit(false);

    // The refusal must leave no trace in the graph: still one output on the module and one channel
    // in the mixer.
    EXPECT_FALSE(chorus.addExtraOutput());
    EXPECT_EQ(mixer.object()->lastEditName(), "Add Extra Output");
    EXPECT_EQ(mixer.object()->editNesting(), 0);
    EXPECT_EQ(chorus.object()->outside().audioOutputCount(), 1u);
    EXPECT_EQ(structure->channelCount(), 1u);
    EXPECT_FALSE(EAL::Module().addExtraOutput()) << "a handle without a module";
}

TEST_F(FacadeFixture, AnExtraOutputGetsALinkedChannelOfItsOwn) {
    auto* module = new GrowingModule;
    // The slot is given the module here and the test does not delete it.
    firstInsert(0)->setModule(module);
    EAL::Module handle(module);
    ASSERT_TRUE(handle.addExtraOutput());
    EXPECT_EQ(module->outside().audioOutputCount(), 2u);
    EXPECT_EQ(module->outside().audioInputCount(), 2u) << "the inputs are balanced";
    ASSERT_EQ(structure->channelCount(), 2u);
    SlotBase* linked = firstInsert(1);
    // Both slots point to the same module. The new one names the first as its link master and
    // starts at pin offset 1, the second output, counting from 0.
    EXPECT_EQ(linked->module(), module);
    EXPECT_EQ(linked->linkMaster(), firstInsert(0));
    EXPECT_EQ(linked->pinOffset(), 1u);
    EXPECT_EQ(structure->channelModule(1)->channelType(), eChannelSource);

    // The channel of the linked slot cannot be the master; a master channel's module takes no extra pin.
    structure->channelStructure(1)->setUseAsMaster(true, AB::eThreadImmediate);
    EXPECT_FALSE(structure->channelStructure(1)->isMaster());
    // Channel 0 holds the module's own slot rather than a linked one, so it may become master;
    // from then on a further output is refused and both counts stay at 2.
    structure->channelStructure(0)->setUseAsMaster(true, AB::eThreadImmediate);
    ASSERT_TRUE(structure->channelStructure(0)->isMaster());
    EXPECT_FALSE(handle.addExtraOutput());
    EXPECT_EQ(module->outside().audioOutputCount(), 2u);
    EXPECT_EQ(structure->channelCount(), 2u);
}

TEST_F(FacadeFixture, AnExtraOutputGivenUpTakesItsChannelAlong) {
    auto* module = new GrowingModule;
    firstInsert(0)->setModule(module);
    EAL::Module handle(module);
    ASSERT_TRUE(handle.addExtraOutput());
    ASSERT_TRUE(handle.addExtraOutput());
    ASSERT_EQ(structure->channelCount(), 3u);
    // Each extra output takes the next offset: the module's own slot is at 0, channel 1 at 1,
    // channel 2 at 2.
    EXPECT_EQ(firstInsert(2)->pinOffset(), 2u);
    EXPECT_EQ(module->outside().audioOutputCount(), 3u);

    // Emptying the last channel's linked slot gives up one pin pair, and with it that slot; the
    // edit then removes the channel it emptied.
    mixer.object()->beginEdit("Remove Output");
    // The slot checks that follow have to come before endEdit: channel 2 still exists while the
    // edit is open, and afterwards index 2 is gone.
    emptySlot(*firstInsert(2));
    EXPECT_EQ(module->outside().audioOutputCount(), 2u);
    EXPECT_EQ(module->outside().audioInputCount(), 2u);
    EXPECT_EQ(firstInsert(2)->module(), nullptr);
    EXPECT_EQ(firstInsert(1)->module(), module) << "the slot at the remaining offset keeps its pair";
    mixer.object()->endEdit(false);
    EXPECT_EQ(structure->channelCount(), 2u);

    // Emptying the module's own slot empties the next channel's slot first (its pair given up), then
    // takes the module out; the emptied channel goes at the end of the edit.
    mixer.object()->beginEdit("Delete Module");
    emptySlot(*firstInsert(0));
    mixer.object()->endEdit(false);
    EXPECT_EQ(structure->channelCount(), 1u);
    EXPECT_EQ(firstInsert(0)->module(), nullptr);
    // The pointer is read after the module has left its slot, so this check depends on the object
    // still existing in its released state.
    EXPECT_TRUE(module->isReleased());
}

TEST_F(FacadeFixture, AnEffectTakesAsManyValuesAsItHasPublicParameters) {
    // An effect of ten public parameters, all registered, without fixed values.
    const InternalEffectRow* chosen = nullptr;
    // Takes the first row that fits; the assertion after the loop reports a table that has none.
    for (const InternalEffectRow& row : internalEffects) {
        if (row.idCount() != 10 || !row.fixedValues[0].id.empty()) continue;
        chosen = &row;
        break;
    }
    ASSERT_NE(chosen, nullptr);
    EAL::Slot slot(firstInsert(0));
    EAL::InternalPlugIn effect(dynamic_cast<InternalFXModule*>(slot.createModule(chosen->typeId)));
    ASSERT_TRUE(effect);
    std::vector<ParameterBase*> parameters;
    StoredEffect stored{"Imported", {}};
    for (std::size_t i = 0; i < chosen->idCount(); ++i) {
        // Collected in the order of the row's ids, so that index i means the same parameter here
        // and in the stored values.
        parameters.push_back(effect.object()->findParameter(chosen->idAt(i)));
        ASSERT_NE(parameters.back(), nullptr) << i;
        // Each value is the opposite end of where the parameter stands now.
        stored.effectValues.push_back(parameters.back()->getNormalized() > 0.5f ? 0.0f : 1.0f);
    }
    // An eleventh value for ten parameters: the import must accept the surplus. The comparison
    // below runs over the parameters, so it never looks for this value.
    stored.effectValues.push_back(0.5f);
    ASSERT_EQ(stored.effectValues.size(), 11u);

    EXPECT_TRUE(effect.importVesk1Effect(stored, AB::eThreadImmediate));
    for (std::size_t i = 0; i < parameters.size(); ++i)
        EXPECT_FLOAT_EQ(parameters[i]->getNormalized(), stored.effectValues[i]) << i;
    std::string name;
    effect.object()->getName(name);
    EXPECT_EQ(name, "Imported");
}

TEST_F(FacadeFixture, TheNextFreeSlotIsTheOneAfterTheLastModule) {
    MixerChannelStructure* strip = structure->channelStructure(0);
    // Together with the default insert these make three empty rows, 0 to 2.
    insertModuleSlot(*strip, 1, 0);
    insertModuleSlot(*strip, 2, 0);
    EAL::ChannelRecord other = addChannel("other");
    EAL::Module channel(structure->channelModule(0));
    const std::size_t first = strip->leadingChildrenOfKind1();
    struct Case {
        std::size_t filledRow; // the last row holding a module before the call; 99: none
        std::size_t expectedRow;
    };
    // The passes build on each other, since modules placed earlier stay: after the pass for row 1,
    // rows 0 and 1 are filled and row 2 is next. In the last pass all three rows are full, so row
    // 3 has to be created.
    for (const Case& c : {Case{99, 0}, Case{0, 1}, Case{1, 2}, Case{2, 3}}) {
        SCOPED_TRACE(c.filledRow);
        if (c.filledRow != 99) strip->slotAt(first + c.filledRow)->setModule(new TESTING::TestModule);
        EAL::Slot slot;
        ASSERT_TRUE(channel.nextFreeSlot(slot));
        EXPECT_EQ(strip->rowOf(slot.object()), c.expectedRow);
        EXPECT_EQ(slot.object()->module(), nullptr);
        // The call also moves the mixer's selection to the slot found. The fallback -5 is no valid
        // index, so a missing property cannot pass for channel 0.
        EXPECT_EQ(mixer.propertyValue<int>(mixerSelectedChannelId, -5), 0);
        EXPECT_EQ(mixer.propertyValue<int>(mixerSelectedSlotId, -5), static_cast<int>(c.expectedRow));
    }
    EXPECT_EQ(strip->countChildrenOfKind2(), 4u) << "the last call appended a slot";
    // Selecting the channel deselects the others.
    EAL::Slot slot;
    // The result is not needed here; the call is made for its effect on the selection.
    EAL::Module(other.channel.object()).nextFreeSlot(slot);
    auto selected = [this](std::size_t n) {
        auto* property =
            dynamic_cast<Property<bool>*>(structure->channelStructure(n)->findProperty(channelSelectedId));
        return property && property->getValue();
    };
    EXPECT_FALSE(selected(0));
    EXPECT_TRUE(selected(1));
}

TEST_F(FacadeFixture, ChannelsAreFoundByNameAndSlotsKnowTheirChannel) {
    addChannel("Bass");
    addChannel("Pad");
    EAL::Channel found;
    ASSERT_TRUE(mixer.findChannelByName(found, "Pad"));
    EXPECT_EQ(found.channelNumber(), 2);
    EXPECT_FALSE(mixer.findChannelByName(found, "Lead"));
    EAL::Slot slot(firstInsert(1));
    EXPECT_EQ(slot.channelNumber(), 1);
    EXPECT_EQ(EAL::Channel(slot).object(), structure->channelModule(1));
    EAL::Slot mixerSlot(engine->mainModule()->structure()->slotAt(0));
    EXPECT_FALSE(EAL::Channel(mixerSlot)) << "the main structure's slot is in no channel";
    EXPECT_EQ(mixerSlot.channelNumber(), -1);
    // The mixer module itself lies in no mixer, so the lookup ends in null.
    EXPECT_EQ(EAL::Module(mixer.object()).mixer(), nullptr);
}

TEST_F(FacadeFixture, BusesAreConnectedUnlessTheyCloseAMidiLoop) {
    auto* module = new TESTING::TestModule(TESTING::PinCounts{1, 1, 1, 1});
    firstInsert(0)->setModule(module);
    // Straight back into itself: a MIDI loop is refused, an audio loop is allowed.
    EAL::MidiOutputBus midiOut(module->outside().midiOutput(0));
    EAL::MidiInputBus midiIn(module->outside().midiInput(0));
    // Counted beforehand, because the refused connection must leave the wires as they were.
    const std::size_t midiWires = midiIn.object()->wires().size();
    EXPECT_FALSE(mixer.connectBus(midiOut, midiIn));
    EXPECT_EQ(midiIn.object()->wires().size(), midiWires);
    EAL::AudioOutputBus audioOut(module->outside().audioOutput(0));
    EAL::AudioInputBus audioIn(module->outside().audioInput(0));
    EXPECT_TRUE(mixer.connectBus(audioOut, audioIn));
    // The new wire is the last in the input's list.
    EXPECT_EQ(audioIn.object()->wires().back()->source(), audioOut.object());
    EXPECT_FALSE(mixer.connectBus(EAL::AudioOutputBus(), audioIn)) << "an empty bus";
}

TEST_F(FacadeFixture, ChannelsAreSelectedAloneOrAlongsideOthers) {
    addChannel("B");
    addChannel("C");
    auto selected = [this] {
        std::vector<bool> flags;
        for (std::size_t n = 0; n < structure->channelCount(); ++n)
            flags.push_back(
                dynamic_cast<Property<bool>*>(structure->channelStructure(n)->findProperty(channelSelectedId))
                    ->getValue());
        return flags;
    };
    struct Case {
        std::size_t channel;
        bool extend, toggle;
        std::vector<bool> expected;
    };
    // Each case starts from the selection the previous one left. Plain selection keeps channel 1
    // alone, extending adds 2, toggling 1 takes it out and toggling again brings it back, and a
    // plain selection of 0 clears the rest.
    for (const Case& c :
         {Case{1, false, false, {false, true, false}}, Case{2, true, false, {false, true, true}},
          Case{1, false, true, {false, false, true}}, Case{1, false, true, {false, true, true}},
          Case{0, false, false, {true, false, false}}}) {
        mixer.selectChannel(c.channel, c.extend, c.toggle, AB::eThreadImmediate);
        EXPECT_EQ(selected(), c.expected) << c.channel << c.extend << c.toggle;
    }
}

TEST_F(FacadeFixture, TypedVariableHandlesWriteThroughTheVariable) {
    MixerChannelModule* channel = structure->channelModule(0);
    EAL::_Parameter<bool> solo;
    ASSERT_TRUE(solo.find(*channel, channelSoloId));
    EXPECT_TRUE(solo.set(true, AB::eThreadImmediate));
    // The fallback is false, so true can only come from the parameter itself.
    EXPECT_TRUE(solo.value(false));
    EXPECT_TRUE(dynamic_cast<Parameter<bool>*>(channel->findParameter(channelSoloId))->getValue());

    EAL::PropertyEnum<PUBLIC::CHANNEL_PROPERTIES::eChannelTypes> type;
    ASSERT_TRUE(type.find(*channel, channelTypeId));
    type.set(static_cast<PUBLIC::CHANNEL_PROPERTIES::eChannelTypes>(eChannelGroup), AB::eThreadImmediate);
    EXPECT_EQ(channel->channelType(), eChannelGroup);

    // A parameter of another type, or an id the owner lacks, leaves the handle empty.
    EAL::_Parameter<float> wrongType;
    EXPECT_FALSE(wrongType.find(*channel, channelSoloId));
    // An empty handle refuses the write and answers a read with the caller's fallback, here -1.
    EXPECT_FALSE(wrongType.set(0.5f, AB::eThreadImmediate));
    EXPECT_FLOAT_EQ(wrongType.value(-1.0f), -1.0f);
    EAL::_Property<int> missing;
    EXPECT_FALSE(missing.find(*channel, 424242));

    EAL::Variable any(channel->findParameter(stageVolumeId));
    EXPECT_EQ(any.variableObject(), channel->findParameter(stageVolumeId));
    // Releasing clears the handle's own reference; the lookup through the channel still finds the
    // variable.
    EAL::releaseHandle(any);
    EXPECT_EQ(any.variableObject(), nullptr);
    EXPECT_NE(channel->findParameter(stageVolumeId), nullptr) << "the variable stays in the graph";
}

} // namespace
} // namespace OV::V2IMPORT
