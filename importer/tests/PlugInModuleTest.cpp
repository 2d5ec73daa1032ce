// The external plug-in module made by the factory in a slot: parameters made on demand, stored
// values of parameters never asked for read past, its name and default name, its pins and its
// current-preset property; and the plug-in parameter's descriptor reset to an index.
#include "ImporterTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/IStorage_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/PlugInParameter_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/ExternalPlugInModule_V2IMPORT.h"
#include "importer/model/InternalFXModule_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using GP::fourCC;

// Each test gets a running engine holding one module in an ordinary slot, made through the factory
// by its type id, and an empty memory stream for hand-written stored values. The tests reach the
// module through a raw pointer and do not delete it; TearDown only deinitialises the engine.
class PlugInFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine.setUp();
        module = dynamic_cast<ExternalPlugInModule*>(
            engine.factory()->create(ExternalPlugInModule::factoryTypeId));
        // A fatal assertion here leaves SetUp and keeps the test body from running, so no test has
        // to check the module for null again.
        ASSERT_NE(module, nullptr);
        Structure& structure = *engine.mainModule()->structure();
        // The slot is looked up by the value insertSlot returns, so the fixture does not depend on
        // where the insertion really lands.
        slot = structure.slotAt(structure.insertSlot(99, nullptr, eSlotOrdinary, module));
        ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
    }
    void TearDown() override { engine.deinit(); }

    ParameterOwner& parameters() { return *module; }
    // A 'varo' chunk of 'var ' entries, as the documents keep plug-in parameters; the last entry
    // carries a version above the variables' when damaged is set.
    void writeStoredIds(const std::vector<std::uint32_t>& ids, bool damaged = false) {
        // The header is the tag, the number 1 and the entry count; each entry then takes four
        // 32-bit words. Three ids therefore give 3 + 3 * 4 = 15 words, or 60 bytes.
        stream.writeUInt32(fourCC("varo"));
        stream.writeUInt32(1);
        stream.writeUInt32(static_cast<std::uint32_t>(ids.size()));
        for (std::size_t i = 0; i < ids.size(); ++i) {
            stream.writeUInt32(ids[i]);
            stream.writeUInt32(fourCC("var "));
            // With {99, 100} and damaged set, entry 99 gets 1 and entry 100 gets 2, so the failure
            // comes only after one good entry.
            stream.writeUInt32(damaged && i + 1 == ids.size() ? 2 : 1);
            stream.writeUInt32(ids[i]);
        }
        // Writing left the position at the end; reading has to start at the 'varo' tag.
        stream.memoryStorage.seek64(0, 0);
    }
    // The qualified name runs VariableOwner's own read even if a derived class overrides it, so
    // the stream needs to hold nothing but the variables chunk.
    bool readStored() { return parameters().VariableOwner::read(stream, TOOLS::eStreamVariables); }

    // Declared first, so it is constructed before the engine and destroyed after it.
    TESTING::OwnerThreadScope owner;
    Engine engine;
    ExternalPlugInModule* module = nullptr;
    SlotBase* slot = nullptr;
    GP::MemoryStream stream;
};

TEST_F(PlugInFixture, AParameterAskedForTwiceIsMadeOnceAsParamIndexPlusOne) {
    // The module already has variables of its own, such as the morph parameter looked up below, so
    // the test compares the growth and not the total.
    const std::size_t before = parameters().variables().size();
    ParameterBase* first = parameters().findParameter(7);
    ParameterBase* again = parameters().findParameter(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    auto* plugIn = dynamic_cast<PlugInParameter*>(first);
    ASSERT_NE(plugIn, nullptr);
    // Comparing the whole vector proves both that one parameter was made and that it is the one
    // returned.
    EXPECT_EQ(module->plugInParameters(), std::vector<PlugInParameter*>{plugIn});
    EXPECT_EQ(parameters().variables().size(), before + 1);
    EXPECT_EQ(plugIn->id(), 7u);
    EXPECT_TRUE(plugIn->hasFlag(eVariableTransient));

    std::string name;
    plugIn->getDisplayName(name);
    // Ids count from 0 and names from 1, so id 7 shows as 8.
    EXPECT_EQ(name, "Param 8");
    // "Param 8" has exactly 7 characters, so it fits the asked length uncut.
    EXPECT_TRUE(plugIn->getNameForLength(7, name, false));
    EXPECT_EQ(name, "Param 8");
    const PlugInParameterProperties& descriptor = plugIn->descriptor();
    EXPECT_EQ(descriptor.min, 0.0f);
    EXPECT_EQ(descriptor.max, 1.0f);
    EXPECT_EQ(descriptor.defaultValue, 0.5f);
    EXPECT_EQ(descriptor.steps, 0);
    // A parameter just made holds -1, which lies outside its 0 to 1 range and differs from the
    // descriptor's default of 0.5.
    EXPECT_EQ(plugIn->getValue(), -1.0f);

    // Ids that exist are found, not made; the host's index is the id.
    EXPECT_EQ(parameters().findParameter(SoundModule::morphXId)->id(), SoundModule::morphXId);
    EXPECT_EQ(parameterAtPublicIndex(*module, 7), plugIn);
    EXPECT_EQ(module->plugInParameters().size(), 1u);
}

TEST(ExternalPlugInModule, ADeinitialisedModuleMakesNoMoreParameters) {
    TESTING::OwnerThreadScope owner;
    auto* module = new ExternalPlugInModule;
    module->attach(nullptr);
    // Shows that making parameters works before deinit, so the null for id 4 afterwards can only
    // come from the deinitialised state.
    ASSERT_NE(module->findParameter(3), nullptr);
    module->deinit();
    EXPECT_EQ(module->findParameter(4), nullptr) << "it would never be released";
    EXPECT_TRUE(module->plugInParameters().empty());
    delete module;
}

TEST(PlugInParameterProperties, AResetDropsNamesAndUnitAndAnnouncesTheRange) {
    TESTING::OwnerThreadScope owner;
    PlugInParameterProperties descriptor;
    descriptor.names[3] = "Cut";
    descriptor.unit = "Hz";
    // The range changes before the publisher exists, so the listener records only what the reset
    // announces.
    descriptor.setRange(20.0f, 20000.0f, AB::eThreadImmediate);
    descriptor.createPublisher();
    TESTING::RecordingSubscriber listener;
    descriptor.getPublisher()->subscribe(&listener, 0);

    descriptor.resetToIndex(41);
    // Names are keyed by their length: index 41 gives "Param 42", 8 characters, stored under 8.
    // The old entry under 3 must be gone.
    EXPECT_EQ(descriptor.names, (std::map<std::size_t, std::string>{{8, "Param 42"}}));
    EXPECT_EQ(descriptor.fullName(), "Param 42");
    EXPECT_TRUE(descriptor.unit.empty());
    EXPECT_EQ(descriptor.min, 0.0f);
    EXPECT_EQ(descriptor.max, 1.0f);
    EXPECT_EQ(descriptor.defaultValue, 0.5f);
    EXPECT_EQ(listener.messages(), (std::vector<int>{eMessageRangeChanged, eMessageStepsChanged}));
    descriptor.getPublisher()->unsubscribe(&listener);
}

TEST_F(PlugInFixture, StoredValuesOfParametersNeverAskedForAreReadPast) {
    // Only id 7 gets a parameter; 99 and 1000 are in the stream without one.
    parameters().findParameter(7);
    writeStoredIds({7, 99, 1000});
    EXPECT_TRUE(readStored());
    // Reading must not go through the lookup that makes parameters on demand, or the count would
    // rise to 3.
    EXPECT_EQ(module->plugInParameters().size(), 1u);
    EXPECT_EQ(parameters().variables().count(99), 0u);
    EXPECT_EQ(parameters().variables().count(1000), 0u);
}

TEST_F(PlugInFixture, AStoredEntryThatDoesNotReadStopsTheReading) {
    writeStoredIds({99, 100}, true);
    // Neither 99 nor 100 has a parameter, yet the bad version still fails the read: entries
    // without a target are parsed, not jumped over.
    EXPECT_FALSE(readStored());
    EXPECT_TRUE(module->plugInParameters().empty());
}

TEST_F(PlugInFixture, TheNameLivesInTheSoundInformation) {
    std::string name;
    module->getDisplayName(name);
    EXPECT_EQ(name, "<untitled>");
    TESTING::RecordingSubscriber listener;
    module->subscribe(&listener, 0);
    module->setName("Lead Synth");
    module->setName("Lead Synth");
    EXPECT_EQ(listener.messages(), std::vector<int>{eMessageNameChanged})
        << "the same name again says nothing";
    // The name is kept in the sound information, so code that reads it there sees the change too.
    EXPECT_EQ(module->soundInfo().name, "Lead Synth");
    module->getDisplayName(name);
    EXPECT_EQ(name, "Lead Synth");
    module->unsubscribe(&listener);
    EXPECT_TRUE(module->isStreamable());
    EXPECT_EQ(module->soundModule(), static_cast<SoundModule*>(module));
}

TEST_F(PlugInFixture, AudioPinsAreRemovableWhileMoreThanOneIsLeft) {
    constexpr std::uint32_t audioIn = ePinInput | ePinAudio;
    constexpr std::uint32_t audioOut = ePinOutput | ePinAudio;
    EXPECT_EQ(module->outside().audioInputCount(), 1u);
    EXPECT_EQ(module->outside().midiInputCount(), 1u);
    EXPECT_EQ(module->outside().midiOutputCount(), 1u);
    EXPECT_FALSE(module->canRemovePin(audioIn));
    EXPECT_FALSE(module->canRemovePin(audioOut));
    // The first two arguments are the audio input and output counts: (2, 1, ...) makes only the
    // input removable, (1, 2, ...) only the output.
    module->resizePins(2, 1, 1, 1);
    EXPECT_TRUE(module->canRemovePin(audioIn));
    EXPECT_FALSE(module->canRemovePin(audioOut));
    module->resizePins(1, 2, 1, 1);
    EXPECT_FALSE(module->canRemovePin(audioIn));
    EXPECT_TRUE(module->canRemovePin(audioOut));
    EXPECT_FALSE(module->canRemovePin(ePinInput | ePinMidi)) << "MIDI pins are never removed this way";

    for (const std::uint32_t type : {audioIn, audioOut, ePinInput | ePinMidi, ePinOutput | ePinMidi}) {
        EXPECT_TRUE(module->canAddPin(type));
        EXPECT_TRUE(module->addPin(type));
        // pinsRemovable answers for the type alone and holds for MIDI as well, while canRemovePin
        // also depends on the present count.
        EXPECT_TRUE(module->pinsRemovable(type));
    }
    // Both counts are still those of resizePins(1, 2, 1, 1), although addPin returned true for
    // every type.
    EXPECT_EQ(module->outside().audioInputCount(), 1u) << "adding a pin changes nothing";
    EXPECT_EQ(module->outside().audioOutputCount(), 2u);
}

TEST_F(PlugInFixture, TheCurrentPresetFollowsTheSoundModuleProperties) {
    auto* preset = dynamic_cast<SimplePropertyFinal<int>*>(module->findProperty(fourCC("prst")));
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->getValue(), -1);
    // Compared for equality, so an additional flag fails the test just as a missing one does.
    EXPECT_EQ(preset->flags(), eVariableRegistered | eVariableTypeInt);
    std::string name;
    preset->getDisplayName(name);
    EXPECT_EQ(name, "Current Preset");
    // The module's own property must not hide those that SoundModule provides.
    EXPECT_NE(module->findProperty(SoundModule::variationFlagsId), nullptr);
    EXPECT_NE(module->findProperty(SoundModule::userPageSelectionId), nullptr);
}

} // namespace
} // namespace OV::V2IMPORT
