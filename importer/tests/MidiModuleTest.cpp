// The MIDI modules made by the factory and put in slots: their codes, pins and variables, the
// mapper's inner chain, the parents whose parameters they find, the arpeggiator's older start
// mode, and the MIDI player's tracks: ids, selecting and stop notes, loop lengths and standard
// MIDI files (written here byte by byte) loaded as tracks.
#include "DocumentBuilder.h"
#include "ImporterTestSupport.h"
#include "SignalGraphTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/IStorage_GP.h"
#include "gp/MemoryStream_GP.h"
#include "gp/MessageBox_GP.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/InternalEffectTable_V2IMPORT.h"
#include "importer/model/MIDI_FilterModules_V2IMPORT.h"
#include "importer/model/MIDI_MapperModule_V2IMPORT.h"
#include "importer/model/MIDI_NoteModules_V2IMPORT.h"
#include "importer/model/MIDI_PlayerModule_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MidiFileTrack_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using AB::BeatTickTime;
using AB::eThreadImmediate;
using GP::fourCC;

// Tests subtract these four ids to see only what a module adds itself. The codes are case
// sensitive: the module's own 'bYps' is not the slot's 'byps', so a search for 'byps' can tell
// whether the parent's parameters are linked.
const std::set<std::uint32_t> soundModuleParameterIds = {SoundModule::morphXId, SoundModule::morphYId,
                                                         SoundModule::variationRecallId, fourCC("bYps")};

// Reads the owner's own map and not findParameter(), so variables reached through a parent or an
// inner module don't show up. The set is sorted, which makes comparisons independent of the order
// of registration.
std::set<std::uint32_t> ownIds(const VariableOwner& owner) {
    std::set<std::uint32_t> ids;
    for (const auto& [id, variable] : owner.variables())
        ids.insert(id);
    return ids;
}

// Works on its own copy, so the caller's set stays whole. Erasing an id that isn't there does
// nothing, so a module lacking one of the removed ids gives the same result; where that matters
// the ids are checked separately.
std::set<std::uint32_t> without(std::set<std::uint32_t> ids, const std::set<std::uint32_t>& removed) {
    for (std::uint32_t id : removed)
        ids.erase(id);
    return ids;
}

// Both ends belong to the range: 1000100 to 1000110 gives 11 ids. A first id above the last gives
// an empty set, and the last must be below the largest 32-bit value for the loop to end.
std::set<std::uint32_t> idRange(std::uint32_t first, std::uint32_t last) {
    std::set<std::uint32_t> ids;
    for (std::uint32_t id = first; id <= last; ++id)
        ids.insert(id);
    return ids;
}

// Looks through all wires of the pin, because inside a structure a pin can have further wires
// besides the one asked about. A null pin on either side counts as not connected.
bool fedBy(InputPin* pin, OutputPin* source) {
    if (!pin || !source) return false;
    for (const auto* wire : pin->wires())
        if (wire->source() == source) return true;
    return false;
}

// The test framework builds a new fixture for each test, so every test starts with its own engine
// and no modules of an earlier one. Derived fixtures extend SetUp() and have to call this one
// first, since their modules come from the engine's factory.
class MidiModuleFixture : public ::testing::Test {
protected:
    void SetUp() override { engine.setUp(); }
    void TearDown() override { engine.deinit(); }

    // A module of the factory in a new slot at the end of the main structure.
    Module* make(std::int32_t typeId) {
        Module* module = engine.factory()->create(typeId);
        EXPECT_NE(module, nullptr) << typeId;
        // From here on the module has a slot as its parent, which several tests reach through
        // parent(). Tests don't delete modules made this way; only the step list test keeps its
        // module outside a slot and owns it.
        structure().insertSlot(99, nullptr, eSlotOrdinary, module);
        return module;
    }
    // Gives null when the factory's module is of another class, after recording the failure. The
    // test goes on at that point, so callers assert the pointer before they use it.
    template <class M> M* makeAs(std::int32_t typeId) {
        auto* module = dynamic_cast<M*>(make(typeId));
        EXPECT_NE(module, nullptr) << typeId;
        return module;
    }
    Structure& structure() { return *engine.mainModule()->structure(); }
    // A module holds two separate variable lists, one of parameters and one of properties, both on
    // a VariableOwner base. The cast picks the list; the same id may stand in both with different
    // meanings.
    static ParameterOwner& parameters(Module* module) { return static_cast<ParameterOwner&>(*module); }
    static PropertyOwner& properties(Module* module) { return static_cast<PropertyOwner&>(*module); }
    // Searches only the owner's own map and returns null for an absent id. Comparing it with
    // findParameter() shows whether a variable belongs to the module or was found elsewhere.
    static VariableBase* own(const VariableOwner& owner, std::uint32_t id) {
        const auto entry = owner.variables().find(id);
        return entry == owner.variables().end() ? nullptr : entry->second;
    }

    // Declared before the engine on purpose: members are built in this order and destroyed in
    // reverse, so the thread scope is in place for the engine's whole life, including its
    // destructor.
    TESTING::OwnerThreadScope owner;
    Engine engine;
};

TEST_F(MidiModuleFixture, TheFactoryMakesEveryMidiModuleWithItsCodesAndOnlyMidiPins) {
    struct Case {
        std::int32_t typeId;
        const char* code; // null: no codes, no name
        const char* name;
    };
    for (const Case& c : {Case{5, nullptr, ""}, Case{6, nullptr, ""}, Case{7, nullptr, ""},
                          Case{8, nullptr, ""}, Case{13, "play", "MIDI Player"},
                          Case{14, "aprg", "Arpeggiator"}, Case{15, "sseq", "Step Sequencer"},
                          Case{16, "mmap", "MIDI Mapper"}, Case{51, "mfil", "MIDI Filter"},
                          Case{52, "mmod", "MIDI Transformer"}, Case{53, "mpch", "MIDI Program Change"}}) {
        SCOPED_TRACE(c.typeId);
        Module* module = make(c.typeId);
        // An assertion leaves the whole test and not just this round, so the later type ids aren't
        // tried either. The trace above names the type id that failed.
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->objectTypeId(), c.typeId);
        if (c.code) {
            EXPECT_EQ(module->objectCode(), fourCharacterId(c.code));
            EXPECT_EQ(module->groupCode(), fourCC("midi"));
            EXPECT_EQ(module->className(), c.name);
            SoundModule* part = module->soundModule();
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->module(), module);
            ASSERT_NE(part->documentReader(), nullptr);
        } else {
            EXPECT_EQ(module->soundModule(), nullptr) << "the building blocks have no sound-module part";
        }
        // The slot offers one MIDI pin each way; the mapper takes as many as it offers.
        EXPECT_EQ(module->outside().audioInputCount(), 0u);
        EXPECT_EQ(module->outside().audioOutputCount(), 0u);
        EXPECT_EQ(module->outside().midiInputCount(), 1u);
        EXPECT_EQ(module->outside().midiOutputCount(), 1u);
    }
    // The table checks codes and pins only. These three make further modules to check the concrete
    // class, since a code alone doesn't show which class the factory chose.
    EXPECT_NE(dynamic_cast<MIDI_FilterSoundModule*>(make(51)), nullptr);
    EXPECT_NE(dynamic_cast<MIDI_PlayerStructureModule*>(make(13)), nullptr);
    EXPECT_NE(dynamic_cast<MIDI_MapperStructureModule*>(make(16)), nullptr);
}

TEST_F(MidiModuleFixture, PagesAndPageContainersAreStepsBelowEveryMidiSoundModule) {
    for (const std::int32_t typeId : {51, 52, 53, 14, 15, 13, 16}) {
        SCOPED_TRACE(typeId);
        Module* module = make(typeId);
        SoundModule& part = *module->soundModule();
        // There are exactly three containers, numbered 0 to 2. Both directions are checked, from
        // index to object and from object back to index, because object paths are written one way
        // and resolved the other.
        for (std::int32_t k = 0; k < 3; ++k) {
            EXPECT_EQ(module->childSection(eSectionPageContainer, static_cast<std::uint64_t>(k)),
                      part.container(k));
            EXPECT_EQ(module->indexOfChild(part.container(k)), static_cast<std::uint64_t>(k));
        }
        EXPECT_EQ(module->childSection(eSectionPageContainer, 3), nullptr);
        EXPECT_EQ(module->childSection(eSectionControllerPage, 0), nullptr) << "no pages yet";
        // Pages are numbered over the containers in order: container 0's first, then 2's.
        auto* fixed = new ControllerPage(&part, 2);
        // The second argument is the container number, and inserting at -1 appends within that
        // container. The page of container 2 goes in first, so the order of insertion differs from
        // the numbering expected below.
        auto* user = new ControllerPage(&part, 0);
        auto* second = new ControllerPage(&part, 0);
        part.insertPage(fixed, -1);
        part.insertPage(user, -1);
        part.insertPage(second, -1);
        // Inserted as fixed, user, second, but numbered user 0, second 1, fixed 2: container 0
        // comes first with its two pages, the empty container 1 takes no number, and container 2
        // follows.
        const std::vector<ControllerPage*> order = {user, second, fixed};
        for (std::size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(module->childSection(eSectionControllerPage, i), order[i]) << i;
            EXPECT_EQ(module->indexOfChild(order[i]), i);
        }
        EXPECT_EQ(module->childSection(eSectionControllerPage, 3), nullptr);
        // The other kinds stay the module's: its variables by id.
        EXPECT_EQ(module->childSection(eSectionParameter, SoundModule::morphXId),
                  dynamic_cast<TreePathSection*>(parameters(module).findParameter(SoundModule::morphXId)));
    }
}

TEST_F(MidiModuleFixture, AFilterSoundModuleCarriesMidiThroughItsSlot) {
    Module* filter = make(51);
    auto* slot = dynamic_cast<SlotBase*>(filter->parent());
    ASSERT_NE(slot, nullptr);
    // The slot feeds the module's MIDI input and is fed by its MIDI output.
    EXPECT_EQ(TESTING::feeder(filter->outside().midiInput(0)), slot->inside().midiOutput(0));
    // Seen from the content, the slot's pins are reversed: its inside output delivers what enters
    // the slot, and its inside input collects what the module sends out. Both directions are
    // needed for MIDI to pass through.
    EXPECT_EQ(TESTING::feeder(slot->inside().midiInput(0)), filter->outside().midiOutput(0));
}

// Follows one mapper from its parts to its wires to its variables. The inner structure has to
// exist and be built before slots 0 and 1 can be read, which is why those checks are assertions.
TEST_F(MidiModuleFixture, ABuiltMapperChainsAFilterThenAModifierAndFindsTheirVariables) {
    auto* mapper = makeAs<MIDI_MapperStructureModule>(16);
    ASSERT_NE(mapper, nullptr);
    MIDI_MapperStructure* inner = mapper->mapperStructure();
    ASSERT_NE(inner, nullptr);
    EXPECT_TRUE(inner->isBuilt());
    ASSERT_EQ(inner->childCount(), 2u);
    EXPECT_EQ(inner->filterSlot(), 0u);
    EXPECT_EQ(inner->modifierSlot(), 1u);
    Module* filter = inner->slotAt(0)->module();
    Module* modifier = inner->slotAt(1)->module();
    ASSERT_NE(dynamic_cast<MIDI_FilterModuleVariablesAsParameters*>(filter), nullptr);
    ASSERT_NE(dynamic_cast<MIDI_ModifierModuleVariablesAsParameters*>(modifier), nullptr);
    EXPECT_EQ(inner->filter(), filter);
    EXPECT_EQ(inner->modifier(), modifier);

    // input -> filter -> modifier -> output, inside the structure (besides each slot's own wires).
    EXPECT_TRUE(fedBy(filter->outside().midiInput(0), inner->inside().midiOutput(0)));
    // This looks for one particular wire instead of the pin's single feeder, because each slot
    // brings wires of its own to the same pins.
    EXPECT_TRUE(fedBy(modifier->outside().midiInput(0), filter->outside().midiOutput(0)));
    EXPECT_TRUE(fedBy(inner->inside().midiInput(0), modifier->outside().midiOutput(0)));
    // The filter must not reach the structure's output directly, or events would arrive a second
    // time without passing the modifier.
    EXPECT_FALSE(fedBy(inner->inside().midiInput(0), filter->outside().midiOutput(0)));
    // And the structure sits between the mapper's own MIDI pins.
    EXPECT_EQ(TESTING::feeder(inner->outside().midiInput(0)), mapper->inside().midiOutput(0));
    EXPECT_EQ(TESTING::feeder(mapper->inside().midiInput(0)), inner->outside().midiOutput(0));

    // Every inner variable is found through the mapper, as the inner module's own.
    for (std::uint32_t id : {1000100u, 1000107u, 1000110u})
        EXPECT_EQ(parameters(mapper).findParameter(id), own(parameters(filter), id)) << id;
    // Pointers are compared, so the mapper has to return the inner module's very object. A copy
    // with equal values would not do, as changes made through the mapper would then miss the inner
    // module.
    for (std::uint32_t id : {1000200u, 1000201u, 1000205u, 1000206u})
        EXPECT_EQ(parameters(mapper).findParameter(id), own(parameters(modifier), id)) << id;
    // Two nulls would also compare equal in the loops above, so one id of each inner module is
    // checked to exist.
    EXPECT_NE(parameters(mapper).findParameter(1000100), nullptr);
    EXPECT_NE(parameters(mapper).findParameter(1000201), nullptr);
    // The mapper's own sound-level parameters come first.
    EXPECT_EQ(parameters(mapper).findParameter(SoundModule::morphXId),
              own(parameters(mapper), SoundModule::morphXId));
}

// The same ids exist in two forms: types 5 and 7 register them as parameters, types 6 and 8 as
// properties. In each form the other list has to stay empty.
TEST_F(MidiModuleFixture, FilterAndModifierListsAsParametersOrAsProperties) {
    const std::set<std::uint32_t> filterIds = idRange(1000100, 1000110);
    const std::set<std::uint32_t> modifierIds = idRange(1000200, 1000206);
    struct Case {
        std::int32_t typeId;
        const std::set<std::uint32_t>& ids;
        bool asParameters;
    };
    for (const Case& c : {Case{5, filterIds, true}, Case{6, filterIds, false}, Case{7, modifierIds, true},
                          Case{8, modifierIds, false}}) {
        SCOPED_TRACE(c.typeId);
        Module* module = make(c.typeId);
        // The two lists have different types, so both branches are cast to their common base to
        // give the conditional one type. After that the checks are the same for all four modules.
        const VariableOwner& holding = c.asParameters ? static_cast<VariableOwner&>(parameters(module))
                                                      : static_cast<VariableOwner&>(properties(module));
        const VariableOwner& other = c.asParameters ? static_cast<VariableOwner&>(properties(module))
                                                    : static_cast<VariableOwner&>(parameters(module));
        EXPECT_EQ(ownIds(holding), c.ids);
        EXPECT_TRUE(other.variables().empty());
        for (const auto& [id, variable] : holding.variables()) {
            EXPECT_TRUE(variable->hasFlag(eVariableRegistered)) << id;
            EXPECT_FALSE(variable->hasFlag(eVariableHookOnPostedSets))
                << id << ": no value-change restriction";
        }
        // Only the properties form links its parent's parameters.
        auto* slot = dynamic_cast<SlotBase*>(module->parent());
        ASSERT_NE(slot, nullptr);
        ParameterBase* slotBypass = static_cast<ParameterOwner&>(*slot).findParameter(fourCC("byps"));
        ASSERT_NE(slotBypass, nullptr);
        // The slot's bypass serves as the probe: types 6 and 8 return the slot's own object for
        // 'byps', while types 5 and 7 find nothing.
        EXPECT_EQ(parameters(module).findParameter(fourCC("byps")), c.asParameters ? nullptr : slotBypass);
    }
}

TEST_F(MidiModuleFixture, FilterAndModifierSoundModulesHaveTheListAndTheSoundParametersOnly) {
    struct Case {
        std::int32_t typeId;
        std::set<std::uint32_t> ids;
    };
    for (const Case& c : {Case{51, idRange(1000100, 1000110)}, Case{52, idRange(1000200, 1000206)}}) {
        SCOPED_TRACE(c.typeId);
        Module* module = make(c.typeId);
        EXPECT_EQ(without(ownIds(parameters(module)), soundModuleParameterIds), c.ids);
        for (std::uint32_t id : soundModuleParameterIds)
            EXPECT_NE(own(parameters(module), id), nullptr) << id;
        EXPECT_EQ(parameters(module).findParameter(fourCC("byps")), nullptr)
            << "the parent's are never found";
        // The count would include linked variables as well, so equality shows there are none: 11 +
        // 4 = 15 for the filter and 7 + 4 = 11 for the modifier.
        EXPECT_EQ(parameters(module).variableCount(), c.ids.size() + soundModuleParameterIds.size());
    }
}

TEST_F(MidiModuleFixture, TheListsKeepTheirTypesAndTheModifierDefaults) {
    Module* filter = make(51);
    EXPECT_NE(dynamic_cast<Parameter<PUBLIC::MIDI_FILTER::eChannelThru>*>(own(parameters(filter), 1000100)),
              nullptr);
    EXPECT_NE(dynamic_cast<Parameter<bool>*>(own(parameters(filter), 1000101)), nullptr);
    EXPECT_NE(dynamic_cast<Parameter<unsigned int>*>(own(parameters(filter), 1000108)), nullptr);
    // Type 8 holds its list as properties, hence the casts to Property below, whereas the filter
    // sound module above holds parameters. A cast to the wrong value type gives null, which is how
    // the stored type is checked.
    Module* modifier = make(8);
    auto* transpose = dynamic_cast<Property<int>*>(own(properties(modifier), 1000200));
    auto* lowIn = dynamic_cast<Property<unsigned int>*>(own(properties(modifier), 1000202));
    auto* highIn = dynamic_cast<Property<unsigned int>*>(own(properties(modifier), 1000203));
    ASSERT_NE(transpose, nullptr);
    ASSERT_NE(lowIn, nullptr);
    ASSERT_NE(highIn, nullptr);
    EXPECT_EQ(transpose->getValue(), 0);
    EXPECT_EQ(lowIn->getValue(), 1u);
    EXPECT_EQ(highIn->getValue(), 127u);
    EXPECT_EQ(transpose->getDescriptor().min, -48);
    EXPECT_EQ(transpose->getDescriptor().max, 48);
    EXPECT_NE(dynamic_cast<Property<PUBLIC::MIDI_MODIFIER::eMapChannel>*>(own(properties(modifier), 1000206)),
              nullptr);
    auto* curve =
        dynamic_cast<Property<MEDIA::MidiModifier::eCurveType>*>(own(properties(modifier), 1000201));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->getValue(), MEDIA::MidiModifier::eCurveLinear);
    // The value is shown through the descriptor, so this also checks that the property is tied to
    // a descriptor that knows the curve's name.
    std::string text;
    ASSERT_TRUE(curve->getValueText(text, false));
    EXPECT_EQ(text, "Linear");
}

TEST_F(MidiModuleFixture, TheProgramChangeModuleFindsItsParentsParametersAfterItsOwn) {
    Module* module = make(53);
    // Four ids of its own, 1001300 to 1001303, remain once the shared sound parameters are taken
    // away. Unlike the filter and modifier sound modules, this one also finds its slot's
    // parameters.
    EXPECT_EQ(without(ownIds(parameters(module)), soundModuleParameterIds), idRange(1001300, 1001303));
    auto* slot = dynamic_cast<SlotBase*>(module->parent());
    ASSERT_NE(slot, nullptr);
    ParameterBase* slotBypass = static_cast<ParameterOwner&>(*slot).findParameter(fourCC("byps"));
    ASSERT_NE(slotBypass, nullptr);
    EXPECT_EQ(parameters(module).findParameter(fourCC("byps")), slotBypass);
    // Its own come first in the counted order, then the parent's.
    const std::size_t ownCount = parameters(module).variables().size();
    // The counted order runs through the own variables first and goes on into the parent's. With n
    // own variables, indices 0 to n - 1 have this module as owner, and index n is the slot's
    // bypass.
    for (std::size_t i = 0; i < ownCount; ++i)
        EXPECT_EQ(parameters(module).variableAt(i)->owner(),
                  static_cast<VariableOwner*>(&parameters(module)));
    EXPECT_EQ(parameters(module).variableAt(ownCount), slotBypass);

    VariableBase* number = own(parameters(module), MIDI_ProgramChangeSoundModule::programNumberId);
    VariableBase* channel = own(parameters(module), MIDI_ProgramChangeSoundModule::channelId);
    ASSERT_NE(number, nullptr);
    ASSERT_NE(channel, nullptr);
    // Only the program number carries these two flags; the channel beside it has neither. Giving
    // both the same flags would change how one of them treats a value that is set.
    EXPECT_TRUE(number->hasFlag(eVariableHookOnPostedSets));
    EXPECT_TRUE(number->hasFlag(eVariableAlwaysChanged));
    EXPECT_FALSE(channel->hasFlag(eVariableHookOnPostedSets));
    EXPECT_FALSE(channel->hasFlag(eVariableAlwaysChanged));
}

TEST_F(MidiModuleFixture, TheProgramStepTriggersAreTransientAndChangeNothing) {
    Module* module = make(53);
    auto* number = dynamic_cast<Parameter<int>*>(
        own(parameters(module), MIDI_ProgramChangeSoundModule::programNumberId));
    ASSERT_NE(number, nullptr);
    // A known value that differs from an untouched default makes any side effect of the triggers
    // visible at the end of each round.
    number->setValue(5, eThreadImmediate);
    for (std::uint32_t id :
         {MIDI_ProgramChangeSoundModule::programUpId, MIDI_ProgramChangeSoundModule::programDownId}) {
        SCOPED_TRACE(id);
        auto* trigger = dynamic_cast<TriggerParameterFinal*>(own(parameters(module), id));
        ASSERT_NE(trigger, nullptr);
        // Masking first asks that every bit of the mask is set and leaves all other flags free.
        EXPECT_EQ(trigger->flags() & 0xC002u, 0xC002u);
        EXPECT_FALSE(trigger->hasFlag(eVariableHookOnPostedSets));
        TESTING::RecordingSubscriber subscriber;
        trigger->subscribe(&subscriber, 1);
        // Setting true sends exactly one trigger message and leaves nothing behind: the value
        // reads false afterwards and the program number is still 5.
        trigger->setValue(true, eThreadImmediate);
        EXPECT_EQ(subscriber.messages(), std::vector<int>{eMessageTriggered});
        // The subscriber is local to this round while the trigger lives on with its module, so it
        // has to be taken off before it goes out of scope.
        trigger->unsubscribe(&subscriber);
        EXPECT_FALSE(trigger->getValue());
        EXPECT_EQ(number->getValue(), 5);
    }
}

TEST_F(MidiModuleFixture, TheArpeggiatorAndTheStepSequencerRegisterTheirOwnRows) {
    Module* arpeggiator = make(14);
    Module* sequencer = make(15);
    // The range holds 21 ids; without 1000404 there are 20. That id belongs to the older start
    // mode and is known only when reading, so it must not be registered.
    const std::set<std::uint32_t> arpeggiatorIds = without(idRange(1000400, 1000420), {1000404});
    EXPECT_EQ(without(ownIds(parameters(arpeggiator)), soundModuleParameterIds), arpeggiatorIds);
    EXPECT_EQ(arpeggiatorIds.size(), 20u);
    EXPECT_EQ(own(parameters(arpeggiator), 1000404), nullptr);
    EXPECT_EQ(without(ownIds(parameters(sequencer)), soundModuleParameterIds),
              (std::set<std::uint32_t>{1000400, 1000402, 1000403, 1000404, 1000405, 1000406, 1000414, 1000425,
                                       1000426, 1000427, 1000429, 1000430, 1000431, 1000432}));
    for (Module* module : {arpeggiator, sequencer}) {
        for (const auto& [id, variable] : parameters(module).variables()) {
            // The shared sound parameters are left out because the flag check applies only to the
            // rows the two modules register themselves.
            if (soundModuleParameterIds.count(id)) continue;
            EXPECT_EQ(variable->flags() & 0x402u, 0x402u) << id;
        }
    }

    auto* startMode = dynamic_cast<Parameter<PUBLIC::MIDI_ARPEGGIATOR::ePlayQuantisationWithStep>*>(
        own(parameters(arpeggiator), 1000420));
    ASSERT_NE(startMode, nullptr);
    // The address is compared: the parameter has to use the shared descriptor instance, not an
    // equal copy.
    EXPECT_EQ(&startMode->getDescriptor(), &DETAIL::StartmodeVariableProperties::instance());
    // The same id names different parameters on different descriptors in the two modules.
    auto* run = dynamic_cast<Parameter<bool>*>(own(parameters(arpeggiator), 1000400));
    auto* on = dynamic_cast<Parameter<bool>*>(own(parameters(sequencer), 1000400));
    ASSERT_NE(run, nullptr);
    ASSERT_NE(on, nullptr);
    EXPECT_NE(run, on);
    EXPECT_NE(dynamic_cast<const DETAIL::ActiveVariableProperties*>(&run->getDescriptor()), nullptr);
    EXPECT_NE(dynamic_cast<const MIDI_STEPSEQUENCER_DETAIL::OnVariableProperties*>(&on->getDescriptor()),
              nullptr);
    // Neither registers properties beyond its sound-module part's.
    EXPECT_EQ(ownIds(properties(arpeggiator)), ownIds(properties(sequencer)));
}

TEST_F(MidiModuleFixture, TheStepListIsOwnedWhileTheSequencerIsAttached) {
    // This module never goes into a slot: the test owns it and calls attach() and deinit() itself,
    // so it can look at the step list before, during and after the attached time.
    std::unique_ptr<Module> module(engine.factory()->create(MIDI_StepSequencerModule::factoryTypeId));
    auto* sequencer = dynamic_cast<MIDI_StepSequencerModule*>(module.get());
    ASSERT_NE(sequencer, nullptr);
    EXPECT_EQ(sequencer->steps().owner(), nullptr);
    // Attaching without a parent is enough to give the list its owner and initialise it. Before
    // this call the list exists but has no owner.
    sequencer->attach(nullptr);
    EXPECT_EQ(sequencer->steps().owner(), sequencer);
    EXPECT_EQ(sequencer->steps().state(), TOOLS::InitDeInitObjectBase::StateInitialised);
    sequencer->steps().insertRow({true, false, 60, 100, 2}, 0);
    // The row went in as {true, false, 60, 100, 2}, so column 2 holds 60.
    EXPECT_EQ(std::get<2>(sequencer->steps().row(0)), 60);
    sequencer->deinit();
    // Once deinit() is done the list must no longer point to the sequencer, while the list object
    // itself is still there to be asked.
    EXPECT_EQ(sequencer->steps().owner(), nullptr);
    EXPECT_EQ(sequencer->steps().state(), TOOLS::InitDeInitObjectBase::StateDeinitialising);
}

// A 'varo' chunk holding "Clock Sync" (1000401) and the older start mode (1000404).
const DETAIL::SyncVariableProperties& syncDescriptor() {
    // A static descriptor lasts for the rest of the run, so parameters built on the returned
    // reference can't outlive it.
    static const DETAIL::SyncVariableProperties descriptor;
    return descriptor;
}

// Writes the two values a stored arpeggiator needs for the conversion: the sync switch and the
// older start mode. The value of the older mode is written through the current mode's descriptor,
// under the older id.
void writeLegacyStartMode(GP::Stream& stream, bool sync, std::int32_t stored) {
    SimpleParameter<bool> syncValue(syncDescriptor());
    syncValue.setValue(sync, eThreadImmediate);
    SimpleParameter<PUBLIC::MIDI_ARPEGGIATOR::ePlayQuantisationWithStep> startMode(
        DETAIL::StartmodeVariableProperties::instance());
    startMode.setValue(static_cast<PUBLIC::MIDI_ARPEGGIATOR::ePlayQuantisationWithStep>(stored),
                       eThreadImmediate);
    stream.writeUInt32(variableOwnerChunkTag);
    stream.writeUInt32(1);
    // The number of entries that follow; each is an id and then the value in its own stream form.
    // It has to match the two entries written below.
    stream.writeUInt32(2);
    stream.writeUInt32(MIDI_ArpeggiatorModule::syncId);
    syncValue.write(stream, TOOLS::eStreamVariables);
    stream.writeUInt32(MIDI_ArpeggiatorModule::legacyStartModeId);
    startMode.write(stream, TOOLS::eStreamVariables);
}

TEST_F(MidiModuleFixture, TheOlderStartModeBecomesTheCurrentOne) {
    struct Case {
        std::int32_t stored;
        bool sync;
        std::int32_t expected;
    };
    // A stored value above 0 moves up by one whatever the sync says: 1 becomes 2 and 2 becomes 3.
    // Only 0 depends on it, giving 1 when synced and 0 when free, so both values have to be read
    // to convert it.
    for (const Case& c :
         {Case{0, true, 1}, Case{0, false, 0}, Case{2, false, 3}, Case{2, true, 3}, Case{1, false, 2}}) {
        SCOPED_TRACE(testing::Message() << c.stored << (c.sync ? " synced" : " free"));
        Module* arpeggiator = make(14);
        GP::MemoryStream stream;
        ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
        writeLegacyStartMode(stream, c.sync, c.stored);
        // Writing leaves the position at the end, so the stream goes back to its start before it
        // is read.
        stream.memoryStorage.seek64(0, 0);
        // Naming the base class calls its read directly and passes by any override, so only the
        // variable chunk is expected in the stream.
        ASSERT_TRUE(parameters(arpeggiator).VariableOwner::read(stream, TOOLS::eStreamVariables));
        auto* startMode = dynamic_cast<Parameter<PUBLIC::MIDI_ARPEGGIATOR::ePlayQuantisationWithStep>*>(
            own(parameters(arpeggiator), MIDI_ArpeggiatorModule::startModeId));
        ASSERT_NE(startMode, nullptr);
        EXPECT_EQ(static_cast<std::int32_t>(startMode->getValue()), c.expected);
        // The older id is used up by the read: its value lands in the current parameter, and no
        // variable is registered under it.
        EXPECT_EQ(own(parameters(arpeggiator), MIDI_ArpeggiatorModule::legacyStartModeId), nullptr);
    }
}

TEST_F(MidiModuleFixture, ABrokenOlderStartModeStopsTheRead) {
    Module* arpeggiator = make(14);
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
    stream.writeUInt32(variableOwnerChunkTag);
    stream.writeUInt32(1);
    stream.writeUInt32(1);
    stream.writeUInt32(MIDI_ArpeggiatorModule::legacyStartModeId);
    // This stands where the value's own data should begin. The id is accepted, but its value can't
    // be read, so the whole read has to report failure.
    stream.writeUInt32(fourCC("junk"));
    stream.memoryStorage.seek64(0, 0);
    EXPECT_FALSE(parameters(arpeggiator).VariableOwner::read(stream, TOOLS::eStreamVariables));
    // An id the arpeggiator never had is refused, as by every module.
    GP::MemoryStream unknown;
    ASSERT_TRUE(unknown.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
    unknown.writeUInt32(variableOwnerChunkTag);
    unknown.writeUInt32(1);
    unknown.writeUInt32(1);
    unknown.writeUInt32(1000499);
    // The value is well formed this time and only the id is unknown. The older start mode isn't
    // registered either, yet it is accepted, so the refusal rests on the id being known and not on
    // registration alone.
    SimpleParameter<bool>(syncDescriptor()).write(unknown, TOOLS::eStreamVariables);
    unknown.memoryStorage.seek64(0, 0);
    EXPECT_FALSE(parameters(arpeggiator).VariableOwner::read(unknown, TOOLS::eStreamVariables));
}

// A MIDI sound module's own document: its opening chunk with the object code, then 'info'.
std::vector<std::uint8_t> midiDocument(std::uint32_t objectCode, const char* name) {
    TESTING::DocumentBuilder document(317);
    TESTING::writeEffectHeader(document.chunk(fourCC("vmid")), objectCode, 2);
    // A null name leaves the 'info' chunk out altogether, which is not the same as a chunk with an
    // empty name.
    if (name) TESTING::writeFramedInfo(document.chunk(infoChunkTag), name);
    document.mark(fourCC("VMID"));
    return document.finish();
}

// The stream reads straight from the caller's bytes. A document built in the call's argument lives
// until the whole expression ends, so it outlasts the load.
std::int32_t loadInto(const std::vector<std::uint8_t>& bytes, SoundModule& module) {
    GP::MemoryStream source;
    source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return module.loadFromStream(source);
}

class MidiDocumentFixture : public MidiModuleFixture {
protected:
    // The XML layer and the path registry come up before the engine, so they are there for every
    // module and document of these tests. The registry call may be repeated for each test.
    void SetUp() override {
        TESTING::startXmlLayer();
        TESTING::createPathRegistryOnce();
        MidiModuleFixture::SetUp();
    }
};

TEST_F(MidiDocumentFixture, ADocumentReadToItsEndAnnouncesTheNameOnceMore) {
    struct Case {
        std::int32_t typeId;
        const char* code;
    };
    // Counts only the name messages, because loading can announce other things too. The unary plus
    // turns the enumerator into an int, the type the list holds.
    auto nameMessages = [](const TESTING::RecordingSubscriber& subscriber) {
        const std::vector<int> messages = subscriber.messages();
        return std::count(messages.begin(), messages.end(), +eMessageNameChanged);
    };
    for (const Case& c : {Case{51, "mfil"}, Case{52, "mmod"}, Case{53, "mpch"}, Case{14, "aprg"},
                          Case{15, "sseq"}, Case{13, "play"}, Case{16, "mmap"}}) {
        SCOPED_TRACE(c.code);
        Module* module = make(c.typeId);
        SoundModule& part = *module->soundModule();
        TESTING::RecordingSubscriber subscriber;
        module->subscribe(&subscriber, 7);
        // The sound information brings the name, the document's end announces it again.
        EXPECT_EQ(loadInto(midiDocument(fourCharacterId(c.code), "Arp Lead"), part), eLoadRead);
        // One message comes from the sound information and one from the document's end. The last
        // message of all has to be a name message, so nothing may be announced after it.
        EXPECT_EQ(nameMessages(subscriber), 2);
        ASSERT_FALSE(subscriber.messages().empty());
        EXPECT_EQ(subscriber.messages().back(), eMessageNameChanged);
        std::string name;
        module->getName(name);
        EXPECT_EQ(name, "Arp Lead");
        // Clearing makes the next count start from zero, so the two messages of the successful
        // load aren't counted again.
        subscriber.received.clear();
        // Another module's document is refused before anything is read: nothing is announced.
        EXPECT_NE(loadInto(midiDocument(fourCC("zzzz"), "Other"), part), eLoadRead);
        // The object code 'zzzz' belongs to none of the modules, so the load stops before the
        // 'info' chunk. The name from the first document has to survive.
        EXPECT_EQ(nameMessages(subscriber), 0);
        module->getName(name);
        EXPECT_EQ(name, "Arp Lead");
        // A document that breaks after its sound information gets no announcement of its end.
        TESTING::DocumentBuilder broken(317);
        TESTING::writeEffectHeader(broken.chunk(fourCC("vmid")), fourCharacterId(c.code), 2);
        TESTING::writeFramedInfo(broken.chunk(infoChunkTag), "Broken");
        // The 'info' chunk before this one is intact, so its name is read and announced. Then the
        // state fails on its first word, and the load ends without the second message.
        broken.chunk(fourCC("prst")).writeUInt32(fourCC("junk"));
        broken.mark(fourCC("VMID"));
        EXPECT_EQ(loadInto(broken.finish(), part), eLoadFailed);
        EXPECT_EQ(nameMessages(subscriber), 1) << "only the sound information's own";
        // The subscriber is local to the round and the module lives on in its slot, so the link
        // has to be cut here.
        module->unsubscribe(&subscriber);
    }
}

TEST_F(MidiDocumentFixture, NamesLiveInTheSoundInformation) {
    Module* module = make(52);
    TESTING::RecordingSubscriber subscriber;
    module->subscribe(&subscriber, 1);
    module->setName("Velocity");
    module->setName("Velocity");
    // Two calls give one message: only a real change of the name is announced.
    EXPECT_EQ(subscriber.messages(), std::vector<int>{eMessageNameChanged})
        << "the same name again changes nothing";
    EXPECT_EQ(module->soundModule()->soundInfo().name, "Velocity");
    module->unsubscribe(&subscriber);
}

class PlayerFixture : public MidiModuleFixture {
protected:
    void SetUp() override {
        MidiModuleFixture::SetUp();
        player = makeAs<MIDI_PlayerStructureModule>(13);
        // A fatal failure during set-up keeps the test body from running, so the tests below use
        // the player without checking it again.
        ASSERT_NE(player, nullptr);
    }
    Property<int>& stopNoteProperty() {
        auto* property = dynamic_cast<Property<int>*>(own(properties(player), MIDI_PlayerModule::stopNoteId));
        EXPECT_NE(property, nullptr);
        return *property;
    }

    MIDI_PlayerStructureModule* player = nullptr;
};

TEST_F(PlayerFixture, ThePlayerRegistersItsOwnVariablesWithoutTheValueChangeRestriction) {
    // Parameters and properties are separate lists, so 1000300 and 1000301 can appear here and
    // again among the properties below.
    EXPECT_EQ(without(ownIds(parameters(player)), soundModuleParameterIds),
              (std::set<std::uint32_t>{1000300, 1000301, 1000304}));
    auto* selected =
        dynamic_cast<Parameter<int>*>(own(parameters(player), MIDI_PlayerModule::selectedTrackId));
    ASSERT_NE(selected, nullptr);
    // The parameter has to use the descriptor object the player itself keeps, because its upper
    // limit changes as tracks are added. With a copy the parameter would keep an outdated range.
    EXPECT_EQ(&selected->getDescriptor(), &player->selectedTrackDescriptor());
    for (std::uint32_t id : {1000300u, 1000301u, 1000304u})
        EXPECT_FALSE(own(parameters(player), id)->hasFlag(eVariableHookOnPostedSets)) << id;
    EXPECT_EQ(parameters(player).findParameter(fourCC("byps")), nullptr) << "the parent's are not linked";

    // Four own properties after the sound-module part's: ids 1000300..1000303 are not the part's.
    const std::set<std::uint32_t> own4 = idRange(1000300, 1000303);
    const std::set<std::uint32_t> all = ownIds(properties(player));
    for (std::uint32_t id : own4) {
        SCOPED_TRACE(id);
        VariableBase* property = own(properties(player), id);
        ASSERT_NE(property, nullptr);
        EXPECT_FALSE(property->hasFlag(eVariableHookOnPostedSets));
        // One line for two expectations: both low flag bits have to be set for the stop note, and
        // must not both be set for the other three.
        EXPECT_EQ((property->flags() & 3u) == 3u, id == MIDI_PlayerModule::stopNoteId);
    }
    // The filter sound module serves as the baseline, since it adds no properties of its own.
    // Taking the player's four away has to leave exactly the same set.
    Module* filter = make(51);
    EXPECT_EQ(without(all, own4), ownIds(properties(filter))) << "the rest are the sound-module part's";
}

TEST_F(PlayerFixture, TheStopNoteTakesOnlyFreeNotesInItsRange) {
    Property<int>& stop = stopNoteProperty();
    EXPECT_EQ(stop.getValue(), -1);
    player->insertTrack(-1, -1);
    player->trackAt(0)->setSelectingNoteProperty(60);
    // The rebuild gathers the tracks' notes in the container, so that note 60 counts as taken
    // before stop notes are tried.
    player->rebuildSelectingNotes();
    struct Case {
        std::int32_t note;
        std::int32_t expected;
    };
    // A refused note leaves the one before it in place. 5 is taken; 128 and -3 lie outside -2 to
    // 127, and 60 selects a track, so all three leave 5. The two ends, -2 and 127, are accepted.
    for (const Case& c : {Case{5, 5}, Case{128, 5}, Case{-3, 5}, Case{60, 5}, Case{-2, -2}, Case{127, 127}}) {
        SCOPED_TRACE(c.note);
        player->setStopNote(c.note);
        EXPECT_EQ(player->stopNote(), c.expected);
    }
    // Through the property: the property reads back what the container kept.
    player->setStopNote(7);
    // The container refuses 60 because a track uses it, and the property has to go back to 7.
    // Otherwise the property would show a note that isn't in force.
    stop.setValue(60, eThreadImmediate);
    EXPECT_EQ(player->stopNote(), 7);
    EXPECT_EQ(stop.getValue(), 7);
    stop.setValue(12, eThreadImmediate);
    EXPECT_EQ(player->stopNote(), 12);
}

TEST_F(PlayerFixture, SelectingNotesAreKeptOnlyOnceAndNeverForTheStopNote) {
    for (int i = 0; i < 4; ++i)
        player->insertTrack(-1, -1);
    player->setStopNote(40);
    // The first track with a note keeps it. Track 0 gets 60, track 1 loses its second 60, track 2
    // loses 40 to the stop note, and track 3 keeps 61.
    const std::int32_t notes[] = {60, 60, 40, 61};
    for (int i = 0; i < 4; ++i)
        player->trackAt(static_cast<std::size_t>(i))->setSelectingNoteProperty(notes[i]);
    player->rebuildSelectingNotes();
    EXPECT_EQ(player->trackAt(0)->selectingNote(), 60);
    EXPECT_EQ(player->trackAt(1)->selectingNote(), -1);
    EXPECT_EQ(player->trackAt(2)->selectingNote(), -1);
    EXPECT_EQ(player->trackAt(3)->selectingNote(), 61);
    auto* secondNote =
        dynamic_cast<Property<int>*>(player->trackAt(1)->findProperty(Vesk2Track::selectingNoteId));
    ASSERT_NE(secondNote, nullptr);
    EXPECT_EQ(secondNote->getValue(), -1) << "the property says so too";
    // The map leads from note to track id, not to position, so it stays right when tracks are
    // moved or inserted before others.
    EXPECT_EQ(player->selectingNotes(),
              (std::map<std::int32_t, std::int32_t>{{60, player->idOfTrack(player->trackAt(0))},
                                                    {61, player->idOfTrack(player->trackAt(3))}}));
}

TEST_F(PlayerFixture, TracksGetIdsPositionsAndRangesFromTheContainer) {
    EXPECT_EQ(player->trackIndexOfId(1), -1) << "empty";
    // An index of -1 or one past the end appends, and the return value is the position used. An id
    // of -1 draws the next one from the counter.
    EXPECT_EQ(player->insertTrack(-1, -1), 0);
    EXPECT_EQ(player->insertTrack(7, -1), 1) << "past the end appends";
    EXPECT_EQ(player->insertTrack(0, 10), 0) << "a given id is kept";
    EXPECT_EQ(player->insertTrack(-1, -1), 3);
    // The ids by position are now 10, 1, 2, 3. The track with the given id 10 went in at the front
    // and moved the others up, while the counter went on from 2 to 3.
    EXPECT_EQ(player->trackIndexOfId(10), 0);
    EXPECT_EQ(player->trackIndexOfId(1), 1);
    EXPECT_EQ(player->trackIndexOfId(2), 2);
    EXPECT_EQ(player->trackIndexOfId(3), 3) << "the counter does not follow given ids";
    EXPECT_EQ(player->trackIndexOfId(-1), -1);
    EXPECT_EQ(player->trackIndexOfId(99), -1);
    // Four tracks make the highest index 3, and the descriptors follow the count. Below 0 lie the
    // special values: -1 for the selected track, and down to -2 for the next active one.
    EXPECT_EQ(player->selectedTrackDescriptor().max, 3);
    EXPECT_EQ(player->selectedTrackDescriptor().min, -1);
    EXPECT_EQ(player->activeTrackDescriptor().max, 3);
    EXPECT_EQ(player->nextActiveTrackDescriptor().min, -2);
    EXPECT_EQ(player->nextActiveTrackDescriptor().max, 3);

    // The track texts come from the names, read under the container's lock.
    player->trackAt(2)->setNameProperty("Bass");
    std::string text;
    ASSERT_TRUE(player->selectedTrackDescriptor().valueToString(2, text));
    EXPECT_EQ(text, "Bass");

    // Tracks sit below the player in object paths.
    Vesk2Track* third = player->trackAt(2);
    // The inner cast settles through which base the path section is reached, so the pointers
    // compared are those of the same base object.
    EXPECT_EQ(third->parentSection(), static_cast<TreePathSection*>(static_cast<MIDI_PlayerModule*>(player)));
    EXPECT_EQ(player->childSection(eSectionTrack, 2), third);
    EXPECT_EQ(player->indexOfChild(third), 2u);
    // Valid positions are 0 to 3, so 4 is the first one past the end and has to give null.
    EXPECT_EQ(player->childSection(eSectionTrack, 4), nullptr);
    EXPECT_EQ(third->engine(), &engine);

    player->removeAllTracks();
    EXPECT_EQ(player->trackCount(), 0u);
    EXPECT_EQ(player->trackIndexOfId(10), -1);
}

TEST_F(PlayerFixture, ALoopLengthOfZeroClearsTheLoopingMark) {
    player->insertTrack(-1, -1);
    Vesk2Track* track = player->trackAt(0);
    auto* loop = dynamic_cast<Property<BeatTickTime>*>(track->findProperty(Vesk2Track::loopLengthId));
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->getValue(), (BeatTickTime{4, 0})) << "the descriptor's default";
    struct Case {
        BeatTickTime length;
        bool looping;
    };
    // Zero is tried twice, once on a new track and once after a real length, so the mark is seen
    // to go off again. A single tick is enough to set it, so beats and ticks both count.
    for (const Case& c : {Case{{0, 0}, false}, Case{{2, 0}, true}, Case{{0, 0}, false}, Case{{0, 1}, true}}) {
        loop->setValue(c.length, eThreadImmediate);
        EXPECT_EQ(track->loopLength(), c.length);
        EXPECT_EQ(track->loopOn(), c.looping) << c.length.beat << ":" << c.length.tick;
    }
}

TEST_F(PlayerFixture, ReplacingATrackKeepsItsIdAndAnnouncesItsProperties) {
    player->insertTrack(-1, -1);
    player->insertTrack(-1, -1);
    const std::int32_t id = player->idOfTrack(player->trackAt(1));
    // A track built by hand has no properties until its property part is initialised. It has to
    // come before the values are set and before the track is handed over, because the player looks
    // at the properties when it takes the track.
    auto* fresh = new Vesk2Track(player);
    fresh->PropertyOwner::init();
    fresh->setName("Lead");
    fresh->setLoopLength({8, 0});
    fresh->storeSelectingNote(64);
    // Fills the list with the rows of the old tracks first, so the new values in row 1 can only
    // come from the replacement.
    player->fileList().refreshAll();
    player->replaceTrack(1, fresh);
    EXPECT_EQ(player->trackAt(1), fresh);
    // The new track takes over the old one's id, so whatever refers to the track by id still finds
    // it.
    EXPECT_EQ(player->idOfTrack(fresh), id);
    auto* name = dynamic_cast<Property<std::string>*>(fresh->findProperty(Vesk2Track::nameId));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getValue(), "Lead");
    // The row shows the same values as the track: the name in column 0, the loop length in column
    // 2, the selecting note in column 3 and the id in column 5.
    const auto& row = player->fileList().row(1);
    EXPECT_EQ(std::get<0>(row), "Lead");
    EXPECT_EQ(std::get<2>(row), (BeatTickTime{8, 0}));
    EXPECT_EQ(std::get<3>(row), 64);
    EXPECT_EQ(std::get<5>(row), id);
}

TEST_F(PlayerFixture, TheStoredSelectedTrackBecomesThePendingSelection) {
    for (int i = 0; i < 3; ++i)
        player->insertTrack(-1, -1);
    // Writes a variable chunk with a single entry, the selected track. The descriptor is passed in
    // so that the value is checked against the player's current range, which covers 0 to 2 for
    // three tracks.
    auto write = [](GP::Stream& stream, const VariablePropertiesBase<int>& descriptor, int value) {
        SimpleParameter<int> selected(descriptor);
        selected.setValue(value, eThreadImmediate);
        stream.writeUInt32(variableOwnerChunkTag);
        stream.writeUInt32(1);
        stream.writeUInt32(1);
        stream.writeUInt32(MIDI_PlayerModule::selectedTrackId);
        selected.write(stream, TOOLS::eStreamVariables);
    };
    auto* selected =
        dynamic_cast<Parameter<int>*>(own(parameters(player), MIDI_PlayerModule::selectedTrackId));
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(player->fileList().pendingSelection, -1);
    // Two reads in a row show that a later stored selection replaces the pending one, instead of
    // being ignored because one is already waiting.
    for (const int stored : {2, 1}) {
        GP::MemoryStream stream;
        ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
        write(stream, player->selectedTrackDescriptor(), stored);
        stream.memoryStorage.seek64(0, 0);
        ASSERT_TRUE(parameters(player).VariableOwner::read(stream, TOOLS::eStreamVariables));
        // The stored index is only noted in the list, and the parameter stays at -1. The selection
        // can then be applied later, once the tracks it refers to are in place.
        EXPECT_EQ(player->fileList().pendingSelection, stored);
        EXPECT_EQ(selected->getValue(), -1) << "kept aside, the selection itself is untouched";
    }
    // Switched off, the parameter reads the value itself.
    player->fileList().pendingSelection = MidiFileListPublisher::selectionReadingOff;
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
    write(stream, player->selectedTrackDescriptor(), 2);
    stream.memoryStorage.seek64(0, 0);
    ASSERT_TRUE(parameters(player).VariableOwner::read(stream, TOOLS::eStreamVariables));
    // The marker has to survive the read, since it is a switch and not a selection. With it set,
    // the stored 2 goes directly into the parameter.
    EXPECT_EQ(player->fileList().pendingSelection, MidiFileListPublisher::selectionReadingOff);
    EXPECT_EQ(selected->getValue(), 2);
}

// Track names are asked for by the index descriptors' texts while tracks come and go.
class TrackNamesThreads : public PlayerFixture {};

TEST_F(TrackNamesThreads, AreReadUnderTheContainersLock) {
    // The flag is shared by both threads, so it is atomic. Everything else they share is the
    // player, and its container's lock has to protect that.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        std::string text;
        while (!done.load()) {
            // Indices 0 to 3 may lie past the present tracks, as the other thread keeps adding and
            // removing them. The result isn't looked at; what matters is that every access goes
            // through the lock.
            for (int i = 0; i < 4; ++i)
                player->selectedTrackDescriptor().valueToString(i, text);
        }
    });
    for (int round = 0; round < 200; ++round) {
        player->insertTrack(0, -1);
        player->insertTrack(-1, -1);
        player->trackAt(0)->setName("Track " + std::to_string(round));
        // Each round adds two tracks, so the list grows to 20 and is then emptied. The last round
        // is 199, and 199 % 10 is 9, so the test ends with no tracks.
        if (round % 10 == 9) player->removeAllTracks();
    }
    // The flag has to be set before the join, as the reader's loop ends only when it sees it.
    done.store(true);
    reader.join();
    EXPECT_EQ(player->trackCount(), 0u);
}

// Tracks moved between two containers (as a first-version MIDI part's tracks move into a player)
// while another thread asks both for their track names.
class TrackMoveThreads : public PlayerFixture {};

TEST_F(TrackMoveThreads, MoveUnderBothContainersLocks) {
    // A container of its own, not part of any player. Its eight tracks get the ids 1 to 8 from its
    // own counter.
    TrackContainer other;
    for (int i = 0; i < 8; ++i) {
        other.insertTrack(-1, -1);
        other.trackAt(static_cast<std::size_t>(i))->setName("Track " + std::to_string(i));
    }
    std::atomic<bool> done{false};
    std::thread reader([&] {
        std::string text;
        while (!done.load()) {
            for (std::size_t i = 0; i < 8; ++i) {
                // The reader takes the two containers in turn while the main thread moves tracks
                // in both directions. This is the pattern in which taking two locks in a different
                // order for each direction would make the threads wait for each other.
                player->trackName(i, text);
                other.trackName(i, text);
            }
            player->selectedTrackDescriptor().valueToString(3, text);
        }
    });
    for (int round = 0; round < 200; ++round) {
        player->takeTracksFrom(other);
        other.takeTracksFrom(*player);
    }
    // Every round ends with the tracks back in the other container, so one more move leaves them
    // in the player for the checks.
    player->takeTracksFrom(other);
    done.store(true);
    reader.join();
    ASSERT_EQ(player->trackCount(), 8u);
    EXPECT_EQ(other.trackCount(), 0u);
    // After 401 moves each track still has its id and its place: id 1 at position 0, up to id 8 at
    // position 7. The owner has to be the container that holds the track now.
    for (std::int32_t id = 1; id <= 8; ++id) {
        EXPECT_EQ(player->trackIndexOfId(id), id - 1) << id;
        EXPECT_EQ(player->trackAt(static_cast<std::size_t>(id - 1))->owner(), player);
    }
    EXPECT_FALSE(other.holdsTrackId(1));
}

// A standard MIDI file of format 1 at 480 ticks per quarter note.
struct SmfEvent {
    // Counted from the start of the track, not from the event before; smf() turns it into
    // differences. Every event is written with two data bytes, so only messages of that length
    // fit, such as notes and controllers.
    std::uint32_t tick;
    std::uint8_t status, data1, data2;
};
struct SmfTrack {
    std::vector<SmfEvent> events;
    // The time of the end-of-track event. A value before the last event is raised to that event's
    // time when the file is written, so 0 means "right after the last event".
    std::uint32_t endTick = 0;
};

// Writes the highest byte first, as MIDI files require. For 480 in two bytes, 0x01E0, the loop
// appends 0x01 and then 0xE0.
void putBE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Seven bits a byte, highest first, with the top bit set on all but the last byte. For 480 the low
// bits give 0x60, the remaining 3 goes in front as 0x83, and the bytes are 83 60. Zero still gives
// one byte.
void putVarLen(std::string& out, std::uint32_t value) {
    std::string bytes(1, static_cast<char>(value & 0x7F));
    while (value >>= 7)
        bytes.insert(bytes.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    out += bytes;
}

std::string smf(const std::vector<SmfTrack>& tracks) {
    std::string out = "MThd";
    putBE(out, 6, 4);
    putBE(out, 1, 2);
    putBE(out, static_cast<std::uint32_t>(tracks.size()), 2);
    putBE(out, 480, 2);
    for (const SmfTrack& track : tracks) {
        std::string body;
        std::uint32_t now = 0;
        for (const SmfEvent& e : track.events) {
            // The file stores the distance from the event before. The events of a track have to be
            // in order of time, because the unsigned difference would wrap to a huge number
            // otherwise.
            putVarLen(body, e.tick - now);
            now = e.tick;
            body.push_back(static_cast<char>(e.status));
            body.push_back(static_cast<char>(e.data1));
            body.push_back(static_cast<char>(e.data2));
        }
        // The larger of the two times is taken first, so the difference can't fall below zero.
        // With the last event at 0 and an end of 2400 the distance is 2400; with an end of 0 it is
        // 0.
        putVarLen(body, std::max(track.endTick, now) - now);
        // The end-of-track event contains a zero byte, so the length is given; without it the
        // string would stop after two bytes. A track's size is written only after this, since it
        // counts these bytes too.
        body += std::string("\xFF\x2F\x00", 3);
        out += "MTrk";
        putBE(out, static_cast<std::uint32_t>(body.size()), 4);
        out += body;
    }
    return out;
}

// Matches the 480 ticks that smf() writes in the file header, so a multiple of it is a whole
// number of beats in the loaded track.
constexpr std::uint32_t quarter = 480;

// The hook is a plain function and can't carry state of its own, so the texts are collected here.
// They outlive a test, which is why the fixture clears them at set-up.
std::vector<std::string> alerts;
std::int32_t recordAlert(const GP::MessageBoxRequest& request) {
    alerts.emplace_back(request.text);
    return GP::kAnswerOk;
}

class MidiFileFixture : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        alerts.clear();
        // Answers message boxes without showing them, so a test never waits for a click. The hook
        // is global, so the one before it is kept and put back when the test ends.
        previousHook = GP::setMessageBoxHook(&recordAlert);
    }
    void TearDown() override {
        GP::setMessageBoxHook(previousHook);
        PlayerFixture::TearDown();
    }
    std::filesystem::path file(const std::string& name, const std::vector<SmfTrack>& tracks) {
        return folder.write(name, smf(tracks));
    }
    // The track's events as (beat, tick, status, data 1).
    static std::vector<std::vector<std::int32_t>> eventsOf(const Vesk2Track& track) {
        // The second data byte is left out, so comparisons made with this list say nothing about
        // velocities or controller values.
        std::vector<std::vector<std::int32_t>> out;
        for (const TrackEvent& e : track.events())
            out.push_back({e.time.beat, e.time.tick, e.event.status(), e.event.data1()});
        return out;
    }

    OV::TESTING::TempFolder folder{"ov-midi-tracks"};
    GP::MessageBoxHook previousHook = nullptr;
};

TEST_F(MidiFileFixture, TheLoopLengthIsTheMaterialInWholeBars) {
    struct Case {
        const char* name;
        std::uint32_t endTick;
        std::int32_t loopBeats;
    };
    // The length rounds up to whole bars of four beats and is at least one bar. 5 beats give 8,
    // exactly 8 stay 8, one tick more gives 12, and 0 or 1 tick gives 4.
    for (const Case& c :
         {Case{"five", 5 * quarter, 8}, Case{"eight", 8 * quarter, 8},
          Case{"eight-and-a-tick", 8 * quarter + 1, 12}, Case{"at-once", 0, 4}, Case{"one-tick", 1, 4},
          Case{"twelve", 12 * quarter, 12}, Case{"four", 4 * quarter, 4}}) {
        SCOPED_TRACE(c.name);
        const auto path = file(std::string(c.name) + ".mid", {{{{0, 0x90, 60, 100}}, c.endTick}});
        Vesk2Track* track = loadMidiFileTrack(*player, path);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->loopLength(), (BeatTickTime{c.loopBeats, 0}));
        EXPECT_EQ(track->loopLength().beats, static_cast<double>(c.loopBeats));
        EXPECT_TRUE(track->loopOn());
        // The loaded track isn't in the player's list yet, so the caller owns it. Its property
        // part is shut down before the delete, matching the initialisation made when it was
        // loaded.
        track->PropertyOwner::deinit();
        delete track;
    }
    // A file without events is one bar, however long its tracks claim to be.
    for (const std::vector<SmfTrack>& empty :
         {std::vector<SmfTrack>{{{}, 9 * quarter}}, std::vector<SmfTrack>{{{}, 0}, {{}, 0}}}) {
        // The first of these files claims nine beats, which would round up to 12 if the track's
        // end counted. Without events the result has to be one bar.
        Vesk2Track* track = loadMidiFileTrack(*player, file("empty.mid", empty));
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->loopLength(), (BeatTickTime{4, 0}));
        EXPECT_TRUE(track->loopOn());
        EXPECT_TRUE(track->events().empty());
        track->PropertyOwner::deinit();
        delete track;
    }
    // The last event counts as much as the track's end.
    const auto late = file("late.mid", {{{{9 * quarter, 0x90, 60, 100}}, 0}});
    // The note at beat 9 is later than the given end, so the material is nine beats long and
    // rounds up to 12.
    Vesk2Track* track = loadMidiFileTrack(*player, late);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->loopLength(), (BeatTickTime{12, 0}));
    track->PropertyOwner::deinit();
    delete track;
    EXPECT_TRUE(alerts.empty());
}

TEST_F(MidiFileFixture, LaterFileTracksMergeAfterEventsOfTheSameTime) {
    const auto path =
        file("merge.mid", {{{{0, 0x90, 60, 100}, {quarter, 0x90, 61, 100}, {2 * quarter, 0x80, 61, 0}}, 0},
                           {{{quarter, 0x90, 70, 90}, {quarter, 0x90, 71, 90}}, 0},
                           {{{0, 0x90, 80, 90}, {quarter, 0x90, 81, 90}}, 0}});
    player->insertTrack(-1, -1);
    Vesk2Track& track = *player->trackAt(0);
    // At beat 1 the first track's note 61 comes first, then 70 and 71 of the second track in their
    // own order, and then 81 of the third. Events of equal time keep the order of the file's
    // tracks.
    ASSERT_TRUE(readMidiFileIntoTrack(track, path));
    EXPECT_EQ(eventsOf(track), (std::vector<std::vector<std::int32_t>>{{0, 0, 0x90, 60},
                                                                       {0, 0, 0x90, 80},
                                                                       {1, 0, 0x90, 61},
                                                                       {1, 0, 0x90, 70},
                                                                       {1, 0, 0x90, 71},
                                                                       {1, 0, 0x90, 81},
                                                                       {2, 0, 0x80, 61}}));
    EXPECT_EQ(track.contentLength(), (BeatTickTime{2, 0}));
    // A single event keeps the same rule.
    TrackEvent extra{{1, 0}, AB::MidiEvent::midiMessage(0xB0, 7, 100)};
    track.insertEvent(extra);
    // The list already holds four events at beat 1, at positions 2 to 5. The new one goes behind
    // them to position 6 and moves the note-off at beat 2 to 7.
    EXPECT_EQ(eventsOf(track)[6], (std::vector<std::int32_t>{1, 0, 0xB0, 7}));
    track.insertEvent({{9, 0}, AB::MidiEvent::midiMessage(0xB0, 8, 100)});
    EXPECT_EQ(eventsOf(track).back(), (std::vector<std::int32_t>{9, 0, 0xB0, 8}));
}

TEST_F(MidiFileFixture, AnEmptyFirstTrackLetsTheNextOneIn) {
    // A tempo-only first track (as format 1 files have) and a track of notes.
    const auto path =
        file("second.mid", {{{}, 0}, {{{0, 0x90, 64, 80}, {quarter, 0x80, 64, 0}}, 3 * quarter}});
    player->insertTrack(-1, -1);
    Vesk2Track& track = *player->trackAt(0);
    // An event from before the load. It must be gone afterwards, which shows that reading a file
    // replaces the track's content and doesn't merge into it.
    track.insertEvent({{0, 0}, AB::MidiEvent::midiMessage(0x90, 1, 1)});
    ASSERT_TRUE(readMidiFileIntoTrack(track, path));
    EXPECT_EQ(eventsOf(track), (std::vector<std::vector<std::int32_t>>{{0, 0, 0x90, 64}, {1, 0, 0x80, 64}}))
        << "the old events are replaced";
    // The last event is at beat 1, but the track's end at beat 3 sets the content length.
    EXPECT_EQ(track.contentLength(), (BeatTickTime{3, 0}));
}

TEST_F(MidiFileFixture, LoadingAFileAddsANamedTrackAndItsRow) {
    struct Case {
        const char* relative;
        const char* name;
    };
    for (const Case& c :
         {Case{"clip.mid", "clip"}, Case{"deep/folder/clip.mid", "clip"}, Case{"two.dots.mid", "two.dots"}}) {
        SCOPED_TRACE(c.relative);
        const std::size_t before = player->trackCount();
        // The track's name is the file's name without its folders and without the last extension
        // only, so "two.dots.mid" becomes "two.dots". Two files of the same name give two tracks
        // of that name.
        const auto path = folder.write(c.relative, smf({{{{0, 0x90, 60, 100}}, 2 * quarter}}));
        EXPECT_EQ(player->loadFromPath(path), 0);
        ASSERT_EQ(player->trackCount(), before + 1);
        Vesk2Track* track = player->trackAt(before);
        EXPECT_EQ(track->name(), c.name);
        EXPECT_EQ(track->loopLength(), (BeatTickTime{4, 0}));
        const auto& row = player->fileList().row(before);
        EXPECT_EQ(std::get<0>(row), c.name);
        // The row holds the content's two beats, while the loop length above is rounded up to a
        // bar of four.
        EXPECT_EQ(std::get<1>(row), (BeatTickTime{2, 0}));
        EXPECT_EQ(std::get<5>(row), player->idOfTrack(track));
        // There are now before + 1 tracks, so the highest index equals the old count. Loading a
        // file has to widen the range as inserting a track does.
        EXPECT_EQ(player->selectedTrackDescriptor().max, static_cast<int>(before));
    }
    EXPECT_EQ(player->fileList().size(), 3u);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(MidiFileFixture, AFileThatCannotBeReadShowsTheAlertAndAddsNothing) {
    std::string bytes = smf({{{{0, 0x90, 60, 100}, {quarter, 0x80, 60, 0}}, 2 * quarter}});
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The last five bytes are the end-of-track event with its distance of 480: 83 60 FF 2F 00.
    // Cutting them leaves the notes whole, but the track is shorter than its stated size.
    for (const Case& c : {Case{"cut.mid", bytes.substr(0, bytes.size() - 5)},
                          Case{"text.mid", "not a MIDI file"}, Case{"missing.mid", ""}}) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        const std::filesystem::path path = folder / c.name;
        // Empty bytes mean that no file is written at all, so this case tests a path that doesn't
        // exist and not an empty file.
        if (!c.bytes.empty()) folder.write(c.name, c.bytes);
        EXPECT_EQ(player->loadFromPath(path), eLoadFailed);
        EXPECT_EQ(player->trackCount(), 0u);
        // Exactly one alert per load, with the full path in it. It is checked before the next
        // call, which reads the same file again.
        EXPECT_EQ(alerts, std::vector<std::string>{"Error reading MIDI File\n" + path.string() + "."});
        EXPECT_EQ(loadMidiFileTrack(*player, path), nullptr);
    }
    // Any other path is the module's own document.
    const auto other = folder.write("clip.midi", bytes);
    // The loop leaves its last alert in the list, so it is emptied before the next check.
    alerts.clear();
    // The bytes are a complete MIDI file, but only the extension ".mid" leads to the MIDI reader.
    // With ".midi" they are taken for a module document, which fails without an alert and adds no
    // track.
    EXPECT_NE(player->loadFromPath(other), eLoadRead);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(player->trackCount(), 0u);
}

} // namespace
} // namespace OV::V2IMPORT
