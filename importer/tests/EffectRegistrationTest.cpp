// The delay, reverb, filter, equaliser and stereo effects made by the factory and put in a slot:
// the parameters each registers on which descriptor, the module's own descriptors (Delay1's
// times, Delay2's rate, the bands and trigger-update switches), what is written first, the
// values, names and texts of their descriptors, the pattern delay's two stored forms, and the
// catalogue with every descriptor row.
#include "ImporterTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/IStorage_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using GP::fourCC;

// Ids are compared as packed 32-bit numbers, and all four characters count. Shorter codes must
// therefore be written with their trailing blanks, as in "a1  " or "mix ".
std::uint32_t id(const char* code) {
    return fourCharacterId(code);
}

// One expected parameter: the id it is stored under and the exact class its descriptor must have
// at run time. The id stays text so that it can be shown in failure traces and used as a map key,
// and it is packed through id() where a number is needed.
struct Row {
    const char* id;
    std::type_index descriptor;
};
// The expectations for one factory type. The typeId is what the factory is asked for, while the
// name only labels failure messages.
struct Effect {
    std::int32_t typeId;
    const char* name;
    std::vector<Row> rows;
};

using LFORate = DETAIL::LFORateSyncVariableProperties<FloatVariablePropertiesMinMaxDef>;

// Per module the ids it registers, in registration order, and the class of each descriptor.
const std::vector<Effect>& effects() {
    // The table is built on the first call and lives until the program ends, so references handed
    // out by effects() and effect() stay valid across tests. A parameter added to one of these
    // modules needs a row here, because the first test compares the full id set and a missing or
    // surplus id fails it.
    static const std::vector<Effect> table = {
        {20,
         "Delay1Module",
         {{"numl", typeid(DETAIL::Delay1NumVariableProperties)},
          {"numr", typeid(DETAIL::Delay1NumVariableProperties)},
          {"inpt", typeid(DETAIL::Delay1FxInputVariableProperties)},
          {"link", typeid(DETAIL::Delay1LinkVariableProperties)},
          {"dnml", typeid(DETAIL::Delay1NumVariableProperties)},
          {"dnmr", typeid(DETAIL::Delay1NumVariableProperties)},
          {"fdbk", typeid(DETAIL::Delay1FeedbackVariableProperties)},
          {"xamt", typeid(DETAIL::Delay1XAmtVariableProperties)},
          {"lcut", typeid(DETAIL::Delay1LoCutVariableProperties)},
          {"hcut", typeid(DETAIL::Delay1HiCutVariableProperties)},
          {"mix ", typeid(DETAIL::Delay1MixVariableProperties)},
          {"tunl", typeid(DETAIL::Delay1TuneLVariableProperties)},
          {"tunr", typeid(DETAIL::Delay1TuneRVariableProperties)},
          {"dulb", typeid(DETAIL::DummyLockLinkWhileReadingVariableProperties)},
          {"dule", typeid(DETAIL::DummyLockLinkWhileReadingVariableProperties)}}},
        {21,
         "Delay2Module",
         {{"dlay", typeid(DETAIL::Delay2DelayVariableProperties)},
          {"dofs", typeid(DETAIL::Delay2OffsetVariableProperties)},
          {"fdbk", typeid(DETAIL::Delay2FeedbackVariableProperties)},
          {"finv", typeid(DETAIL::Delay2FBInvertVariableProperties)},
          {"xamt", typeid(DETAIL::Delay2XAmtVariableProperties)},
          {"lfod", typeid(DETAIL::Delay2LFODepthVariableProperties)},
          {"lfo ", typeid(LFORate)},
          {"sync", typeid(DETAIL::Delay2SyncVariableProperties)},
          {"phsl", typeid(DETAIL::Delay2PhaseLVariableProperties)},
          {"phsr", typeid(DETAIL::Delay2PhaseRVariableProperties)},
          {"lcut", typeid(DETAIL::Delay2LoCutVariableProperties)},
          {"hcut", typeid(DETAIL::Delay2HiCutVariableProperties)},
          {"mix ", typeid(DETAIL::Delay2MixVariableProperties)}}},
        {40,
         "PatternDelayModule",
         {{"fxin", typeid(PatternDelayFXInputVariableProperties)},
          {"dlyu", typeid(PatternDelayDelayUnitVariableProperties)},
          {"fine", typeid(PatternDelayFineVariableProperties)},
          {"dly1", typeid(PatternDelayDelay1VariableProperties)},
          {"dly2", typeid(PatternDelayDelay2VariableProperties)},
          {"dly3", typeid(PatternDelayDelay3VariableProperties)},
          {"dly4", typeid(PatternDelayDelay4VariableProperties)},
          {"fb1 ", typeid(PatternDelayFeedback1VariableProperties)},
          {"fb2 ", typeid(PatternDelayFeedback2VariableProperties)},
          {"fb3 ", typeid(PatternDelayFeedback3VariableProperties)},
          {"fb4 ", typeid(PatternDelayFeedback4VariableProperties)},
          {"fbal", typeid(PatternDelayFeedbackAllVariableProperties)},
          {"pan1", typeid(PatternDelayPan1VariableProperties)},
          {"pan2", typeid(PatternDelayPan2VariableProperties)},
          {"pan3", typeid(PatternDelayPan3VariableProperties)},
          {"pan4", typeid(PatternDelayPan4VariableProperties)},
          {"lvl1", typeid(PatternDelayLevel1VariableProperties)},
          {"lvl2", typeid(PatternDelayLevel2VariableProperties)},
          {"lvl3", typeid(PatternDelayLevel3VariableProperties)},
          {"lvl4", typeid(PatternDelayLevel4VariableProperties)},
          {"lcut", typeid(PatternDelayLowCutVariableProperties)},
          {"hcut", typeid(PatternDelayHighCutVariableProperties)},
          {"mix ", typeid(PatternDelayMixVariableProperties)}}},
        {22,
         "EarlyReflectionsModule",
         {{"mix ", typeid(EreMixVariableProperties)},
          {"stro", typeid(EreStereoVariableProperties)},
          {"ldcy", typeid(EreLoDecayVariableProperties)},
          {"hdcy", typeid(EreHiDecayVariableProperties)},
          {"pdly", typeid(ErePreDelayVariableProperties)},
          {"lofs", typeid(EreLROffsetVariableProperties)},
          {"size", typeid(EreSizeVariableProperties)},
          {"diff", typeid(EreDiffusionVariableProperties)}}},
        {23,
         "Reverb1Module",
         {{"pdly", typeid(Reverb1PreDelayVariableProperties)},
          {"size", typeid(Reverb1RoomsizeVariableProperties)},
          {"damp", typeid(Reverb1DampingVariableProperties)},
          {"lflt", typeid(Reverb1LPVariableProperties)},
          {"stds", typeid(Reverb1StereosensVariableProperties)},
          {"wet ", typeid(Reverb1WetVariableProperties)}}},
        {24,
         "Reverb2Module",
         {{"pdly", typeid(Reverb2PreDelayVariableProperties)},
          {"symm", typeid(Reverb2SymVariableProperties)},
          {"size", typeid(Reverb2SizeVariableProperties)},
          {"el  ", typeid(Reverb2ELVariableProperties)},
          {"diff", typeid(Reverb2DiffusionVariableProperties)},
          {"hdcy", typeid(Reverb2HIDECVariableProperties)},
          {"ldcy", typeid(Reverb2LODECVariableProperties)},
          {"hieq", typeid(Reverb2HIEQVariableProperties)},
          {"loeq", typeid(Reverb2LOEQVariableProperties)},
          {"mix ", typeid(Reverb2MixVariableProperties)}}},
        {36,
         "VitaVerbModule",
         {{"pred", typeid(VitaVerbPreDelayVariableProperties)},
          {"size", typeid(VitaVerbSizeVariableProperties)},
          {"diff", typeid(VitaVerbDiffusionVariableProperties)},
          {"lcut", typeid(VitaVerbLowCutVariableProperties)},
          {"hcut", typeid(VitaVerbHighCutVariableProperties)},
          {"hdec", typeid(VitaVerbHighDecayVariableProperties)},
          {"pres", typeid(VitaVerbPresenceVariableProperties)},
          {"erlt", typeid(VitaVerbEarlyLateVariableProperties)},
          {"mix ", typeid(VitaVerbMixVariableProperties)}}},
        {37,
         "CabinetSatModule",
         {{"drve", typeid(CabinetSatDriveVariableProperties)},
          {"lcut", typeid(CabinetSatLowCutVariableProperties)},
          {"lres", typeid(CabinetSatLowResVariableProperties)},
          {"tilt", typeid(CabinetSatTiltVariableProperties)},
          {"hcut", typeid(CabinetSatHighCutVariableProperties)},
          {"hres", typeid(CabinetSatHighResVariableProperties)},
          {"vol ", typeid(CabinetSatVolumeVariableProperties)},
          {"mix ", typeid(CabinetSatMixVariableProperties)}}},
        {31,
         "FilterbankModule",
         {{"tuvp", typeid(DETAIL::FBKTriggerUpdateVariablePropertiesVariableProperties)},
          {"shft", typeid(DETAIL::FBShiftVariableProperties)},
          {"splt", typeid(DETAIL::FBLRSplitVariableProperties)},
          {"a1  ", typeid(DETAIL::FBKBandValueVariableProperties)},
          {"a2  ", typeid(DETAIL::FBKBandValueVariableProperties)},
          {"a3  ", typeid(DETAIL::FBKBandValueVariableProperties)},
          {"a4  ", typeid(DETAIL::FBKBandValueVariableProperties)},
          {"a5  ", typeid(DETAIL::FBKBandValueVariableProperties)},
          {"a6  ", typeid(DETAIL::FBKBandValueVariableProperties)},
          {"a7  ", typeid(DETAIL::FBKBandValueVariableProperties)},
          {"a8  ", typeid(DETAIL::FBKBandValueVariableProperties)},
          {"gain", typeid(DETAIL::FBGainVariableProperties)},
          {"mix ", typeid(DETAIL::FBMixVariableProperties)}}},
        {28,
         "GraphicEQModule",
         {{"tuvp", typeid(DETAIL::TriggerUpdateVariablePropertiesVariableProperties)},
          {"lend", typeid(DETAIL::GEQLowendVariableProperties)},
          {"wdth", typeid(DETAIL::GEQWidthVariableProperties)},
          {"gn1 ", typeid(DETAIL::GEQBandValueVariableProperties)},
          {"gn2 ", typeid(DETAIL::GEQBandValueVariableProperties)},
          {"gn3 ", typeid(DETAIL::GEQBandValueVariableProperties)},
          {"gn4 ", typeid(DETAIL::GEQBandValueVariableProperties)},
          {"gn5 ", typeid(DETAIL::GEQBandValueVariableProperties)},
          {"gn6 ", typeid(DETAIL::GEQBandValueVariableProperties)},
          {"gn7 ", typeid(DETAIL::GEQBandValueVariableProperties)},
          {"gn8 ", typeid(DETAIL::GEQBandValueVariableProperties)},
          {"gnc ", typeid(DETAIL::GEQGNCVariableProperties)}}},
        {49,
         "MicConditionerModule",
         {{"invl", typeid(MicConditionerInvLVariableProperties)},
          {"invr", typeid(MicConditionerInvRVariableProperties)},
          {"hpol", typeid(MicConditionerHPOnLVariableProperties)},
          {"hpor", typeid(MicConditionerHPOnRVariableProperties)},
          {"hpfr", typeid(MicConditionerHPFreqVariableProperties)},
          {"hppl", typeid(MicConditionerHPPolesVariableProperties)},
          {"dlyl", typeid(MicConditionerDelayLVariableProperties)},
          {"finl", typeid(MicConditionerFineLVariableProperties)},
          {"dlyr", typeid(MicConditionerDelayRVariableProperties)},
          {"finr", typeid(MicConditionerFineRVariableProperties)},
          {"mslr", typeid(MicConditionerMSLRVariableProperties)},
          {"samt", typeid(MicConditionerSAmtVariableProperties)}}},
        {30,
         "MultimodeFilterModule",
         {{"ctof", typeid(MMFFreqVariableProperties)},
          {"reso", typeid(MMFQVariableProperties)},
          {"type", typeid(MMFTypeVariableProperties)},
          {"2p4p", typeid(MMF2P4VariableProperties)},
          {"4srd", typeid(MMF4PSPRDVariableProperties)},
          {"stlv", typeid(MMFSatVariableProperties)},
          {"mix ", typeid(MMFMixVariableProperties)}}},
        {29,
         "ParamEQModule",
         {{"lof ", typeid(PEQLoFreqVariableProperties)},
          {"logn", typeid(PEQLoGainVariableProperties)},
          {"m1f ", typeid(PEQMid1FreqVariableProperties)},
          {"m1bw", typeid(PEQMid2BWVariableProperties)},
          {"m1gn", typeid(PEQMid1GainVariableProperties)},
          {"m2f ", typeid(PEQMid2FreqVariableProperties)},
          {"m2bw", typeid(PEQMid2BWVariableProperties)},
          {"m2gn", typeid(PEQMid2GainVariableProperties)},
          {"hif ", typeid(PEQHiFreqVariableProperties)},
          {"hign", typeid(PEQHiGainVariableProperties)}}},
        {34,
         "StereoMixModule",
         {{"lrsw", typeid(LRSwapVariableProperties)},
          {"blnc", typeid(BalanceVariableProperties)},
          {"xovr", typeid(XOverVariableProperties)},
          {"lowd", typeid(LoWidthVariableProperties)},
          {"lopn", typeid(LoPanVariableProperties)},
          {"hiwd", typeid(HiWidthVariableProperties)},
          {"hipn", typeid(HiPanVariableProperties)}}}};
    return table;
}

// A linear search by type id. An unknown id throws instead of returning an empty effect, since a
// caller looping over no rows would pass without checking anything.
const Effect& effect(std::int32_t typeId) {
    for (const Effect& e : effects())
        if (e.typeId == typeId) return e;
    throw std::logic_error("no such effect in the table");
}

// What a registered parameter is built on.
struct Seen {
    // The address tells whether two parameters share one descriptor object, which the class in the
    // next field can't show.
    const void* descriptor = nullptr;
    // The type starts as void, which is the class of no descriptor, so a variable that matches
    // none of the known value kinds can't equal a table row by accident.
    std::type_index type = typeid(void);
    std::uint32_t typeFlag = 0;
};

// Tries one value type. The cast succeeds only when the variable really is a SimpleParameter of T;
// otherwise seen is left untouched. Because typeid is applied to a reference, it yields the class
// of the actual descriptor object and not the base class that getDescriptor() is declared to
// return.
template <class T> bool inspectAs(VariableBase* variable, Seen& seen, std::uint32_t typeFlag) {
    auto* parameter = dynamic_cast<SimpleParameter<T>*>(variable);
    if (!parameter) return false;
    seen = {&parameter->getDescriptor(), typeid(parameter->getDescriptor()), typeFlag};
    return true;
}

// Finds the value type of a variable by trying the four kinds in turn. The || chain stops at the
// first success, so its result isn't needed. A null pointer or another kind falls through and
// gives the default Seen, with a null descriptor, the void type and no flag.
Seen inspect(VariableBase* variable) {
    Seen seen;
    inspectAs<float>(variable, seen, eVariableTypeFloat) ||
        inspectAs<bool>(variable, seen, eVariableTypeBool) ||
        inspectAs<std::int32_t>(variable, seen, eVariableTypeInt) ||
        inspectAs<std::uint32_t>(variable, seen, eVariableTypeUnsigned);
    return seen;
}

// One stored value chunk as a parameter writes it: 'varv', the nested 'var ', the value.
template <class V>
void storeValue(GP::MemoryStream& stream, std::uint32_t version, std::uint32_t code, V value) {
    // ASSERT_TRUE leaves the function with a plain return, so this helper has to return void. It
    // ends only this helper; the test that called it carries on.
    ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
    stream.writeUInt32(fourCC("varv"));
    stream.writeUInt32(version);
    stream.writeUInt32(fourCC("var "));
    stream.writeUInt32(version);
    stream.writeUInt32(code);
    // Only float is written in floating-point form; any other V goes out as a 32-bit unsigned
    // number. This lets one helper produce both stored forms of the pattern delay's taps, chosen
    // by the argument type.
    if constexpr (std::is_same_v<V, float>)
        stream.writeFloat(value);
    else
        stream.writeUInt32(value);
    // Back to the start, so that the caller can hand the stream straight to a parameter's read.
    stream.memoryStorage.seek64(0, 0);
}

// Gives each test its own running engine, whose factory and main structure the helpers use.
// GoogleTest builds a new fixture object for every test, so slots and modules don't carry over
// from one test to the next.
class EffectRegistrationFixture : public ::testing::Test {
protected:
    void SetUp() override { engine.setUp(); }
    void TearDown() override { engine.deinit(); }

    // A module of the factory in a new slot at the end of the main structure.
    Module* make(std::int32_t typeId) {
        // The check is an EXPECT because ASSERT can't be used in a function that returns a value.
        // The type id is streamed into the message, since many tests call make() in a loop. Every
        // call creates a further module in a further slot, so two calls with the same id give two
        // separate modules. The tests on this fixture don't delete what they get from here.
        Module* module = engine.factory()->create(typeId);
        EXPECT_NE(module, nullptr) << typeId;
        engine.mainModule()->structure()->insertSlot(99, nullptr, eSlotOrdinary, module);
        return module;
    }
    // Gives null when the factory's module is of another class, so tests that use the members of M
    // can check the pointer first.
    template <class M> M* makeAs(std::int32_t typeId) { return dynamic_cast<M*>(make(typeId)); }
    // The module's own parameter under the id (not its slot's), null when none.
    static VariableBase* own(Module* module, const char* code) {
        const auto& variables = static_cast<ParameterOwner&>(*module).variables();
        auto entry = variables.find(id(code));
        return entry == variables.end() ? nullptr : entry->second;
    }
    // Looks up the module's own parameter and insists on its value type. A missing id and a wrong
    // T both end in the exception, which GoogleTest reports as a failure of the running test.
    // Callers can therefore use the reference without a null check.
    template <class T> static SimpleParameter<T>& parameter(Module* module, const char* code) {
        auto* found = dynamic_cast<SimpleParameter<T>*>(own(module, code));
        if (!found) throw std::logic_error(std::string("no parameter '") + code + "' of that kind");
        return *found;
    }
    // The ids of the module's 'varo' chunk in the order they are written.
    static std::vector<std::uint32_t> writtenIds(Module* module) {
        GP::MemoryStream stream;
        EXPECT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 4096));
        auto& owner = static_cast<ParameterOwner&>(*module);
        // The call is qualified with VariableOwner, which switches off virtual dispatch: it is
        // this class's write that runs, even if a derived class overrides it. The stream then
        // holds the 'varo' tag, version 1, the number of entries, and for each entry its id
        // followed by its value chunk.
        owner.VariableOwner::write(stream, TOOLS::eStreamVariables);
        stream.memoryStorage.seek64(0, 0);
        EXPECT_EQ(stream.readUInt32(), fourCC("varo"));
        EXPECT_EQ(stream.readUInt32(), 1u);
        const std::uint32_t count = stream.readUInt32();
        std::vector<std::uint32_t> ids;
        // The loop also stops once the stream has failed, so a wrong count can't make it run on
        // over data that isn't there.
        for (std::uint32_t i = 0; i < count && !stream.hasFailed(); ++i) {
            // The id is kept before the value is read, so the list records the written order even
            // when reading the value fails.
            ids.push_back(stream.readUInt32());
            // Each entry reads itself back on a fresh variable of its own kind.
            VariableBase* variable = owner.variables().at(ids.back());
            // Besides checking the value, this read moves the stream past the entry's chunk.
            // Without it the next readUInt32 would take part of a value for an id. The at() above
            // throws if the stream names an id the module hasn't registered.
            EXPECT_TRUE(variable->read(stream, TOOLS::eStreamVariables)) << i;
        }
        return ids;
    }

    // Declared before the engine, so it is constructed first and destroyed last, and the scope is
    // in force for the engine's whole life.
    TESTING::OwnerThreadScope ownerThread;
    Engine engine;
};

TEST_F(EffectRegistrationFixture, EveryEffectRegistersExactlyItsRowsOnTheirDescriptors) {
    for (const Effect& e : effects()) {
        SCOPED_TRACE(e.name);
        Module* module = make(e.typeId);
        // These four come with every sound module, whatever the effect. The effect's rows are
        // added to them to give the complete set.
        std::vector<std::uint32_t> expected = {SoundModule::morphXId, SoundModule::morphYId,
                                               SoundModule::variationRecallId, fourCC("bYps")};
        for (const Row& row : e.rows)
            expected.push_back(id(row.id));
        // The table is in registration order, whereas variables() is walked in ascending order of
        // the packed ids. Sorting the expected list lines the two up, so the registration order
        // itself isn't checked here.
        std::sort(expected.begin(), expected.end());
        std::vector<std::uint32_t> registered;
        for (const auto& [variableId, variable] : static_cast<ParameterOwner&>(*module).variables())
            registered.push_back(variableId);
        // Comparing whole vectors catches missing and additional ids in one step.
        EXPECT_EQ(registered, expected);

        for (const Row& row : e.rows) {
            SCOPED_TRACE(row.id);
            VariableBase* variable = own(module, row.id);
            ASSERT_NE(variable, nullptr);
            // The descriptor and the value type come from the same inspection, so the flag
            // expected below follows from what the parameter was found to be, not from the table.
            const Seen seen = inspect(variable);
            EXPECT_EQ(seen.type, row.descriptor);
            // The trigger-update switch hooks immediate sets, every other one posted sets.
            const std::uint32_t hook =
                std::string(row.id) == "tuvp" ? eVariableHookOnImmediateSets : eVariableHookOnPostedSets;
            // An exact comparison, so any further flag bit fails too. For a float parameter such
            // as "mix " the expected value is the registered bit, the float type bit and the
            // posted-sets bit, and nothing else.
            EXPECT_EQ(variable->flags(), eVariableRegistered | seen.typeFlag | hook);
        }
    }
}

TEST_F(EffectRegistrationFixture, IdsAreFourCharactersWithTheirBlanks) {
    // The first character lands in the highest byte. For "a1  " the bytes are 0x61 for a, 0x31 for
    // 1 and twice 0x20 for the blanks, which gives 0x61312020. The blanks are part of the id, so
    // "a1" without them would be another number.
    EXPECT_EQ(id("a1  "), 0x61312020u);
    EXPECT_EQ(id("gn8 "), 0x676E3820u);
    EXPECT_EQ(id("2p4p"), 0x32703470u);
    // The same id means something else in each module.
    struct Case {
        std::int32_t typeId;
        const char* id;
        float min;
        float max;
    };
    // The limits are whole numbers that float holds exactly, so min and max can be compared
    // without a tolerance. "size" shows the point best: its range is 1 to 100 in two modules, 0 to
    // 99 in the third and 0 to 100 in the fourth.
    for (const Case& c : {Case{20, "lcut", 10, 5000}, Case{21, "lcut", 10, 5000}, Case{40, "lcut", 20, 8000},
                          Case{36, "lcut", 15, 5000}, Case{22, "size", 1, 100}, Case{24, "size", 1, 100},
                          Case{23, "size", 0, 99}, Case{36, "size", 0, 100}, Case{37, "lcut", 25, 8000},
                          Case{37, "hcut", 80, 25000}}) {
        const auto& d = parameter<float>(make(c.typeId), c.id).getDescriptor();
        EXPECT_EQ(d.min, c.min) << c.typeId << " '" << c.id << "'";
        EXPECT_EQ(d.max, c.max) << c.typeId << " '" << c.id << "'";
    }
    Module* reverb1 = make(23);
    // The lookup must give null and not some other parameter, because a reader searching for the
    // usual mix id would otherwise get a wrong value. The same holds below for "pred", which takes
    // the place of "pdly".
    EXPECT_EQ(own(reverb1, "mix "), nullptr) << "Reverb1 stores its mix under 'wet '";
    EXPECT_NE(own(reverb1, "wet "), nullptr);
    Module* vitaVerb = make(36);
    EXPECT_NE(own(vitaVerb, "pred"), nullptr);
    EXPECT_EQ(own(vitaVerb, "pdly"), nullptr);
}

TEST_F(EffectRegistrationFixture, OwnDescriptorsPerModuleAndSharedOnesPerKind) {
    // Splits a module's rows into those on descriptors that are members of the module and those on
    // shared ones. The ids in own and the addresses returned by members are parallel lists: entry
    // i of one belongs to entry i of the other, so both must be kept in the same order.
    struct Case {
        std::int32_t typeId;
        // The ids on descriptors of the module itself; all other rows share theirs.
        std::vector<const char*> own;
        // Takes the module as an argument because it is run on two instances of the same type,
        // whose member addresses have to differ.
        std::function<std::vector<const void*>(Module*)> members;
    };
    const std::vector<Case> cases = {
        {20,
         {"numl", "numr", "dnml", "dnmr"},
         [](Module* m) -> std::vector<const void*> {
             // A cast to a reference throws std::bad_cast when the module is of another class, so
             // the addresses below are those of a real Delay1Module.
             auto& d = dynamic_cast<Delay1Module&>(*m);
             return {&d.numeratorLeft, &d.numeratorRight, &d.denominatorLeft, &d.denominatorRight};
         }},
        {21,
         {"lfo "},
         [](Module* m) -> std::vector<const void*> { return {&dynamic_cast<Delay2Module&>(*m).rate}; }},
        {31,
         {"tuvp", "a1  ", "a2  ", "a3  ", "a4  ", "a5  ", "a6  ", "a7  ", "a8  "},
         [](Module* m) -> std::vector<const void*> {
             auto& f = dynamic_cast<FilterbankModule&>(*m);
             // The switch comes first and the bands follow in array order, to match the order of
             // the ids in own. The graphic equaliser's case is built in the same way.
             std::vector<const void*> v{&f.triggerUpdate};
             for (const auto& band : f.bandValues)
                 v.push_back(&band);
             return v;
         }},
        {28,
         {"tuvp", "gn1 ", "gn2 ", "gn3 ", "gn4 ", "gn5 ", "gn6 ", "gn7 ", "gn8 "},
         [](Module* m) -> std::vector<const void*> {
             auto& g = dynamic_cast<GraphicEQModule&>(*m);
             std::vector<const void*> v{&g.triggerUpdate};
             for (const auto& band : g.bandValues)
                 v.push_back(&band);
             return v;
         }},
        {30, {}, nullptr},
        {29, {}, nullptr},
    };
    // Each case compares two instances of one module type. One instance could show that a
    // descriptor is a member, but not that the remaining descriptors are shared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        Module* first = make(c.typeId);
        Module* second = make(c.typeId);
        std::map<std::string, const void*> firstMembers;
        std::map<std::string, const void*> secondMembers;
        // The member function is called only for ids listed in own. The cases for types 30 and 29
        // have an empty list, so the loop doesn't run and their empty std::function isn't called,
        // which would throw.
        for (std::size_t i = 0; i < c.own.size(); ++i) {
            firstMembers[c.own[i]] = c.members(first)[i];
            secondMembers[c.own[i]] = c.members(second)[i];
        }
        for (const Row& row : effect(c.typeId).rows) {
            SCOPED_TRACE(row.id);
            const void* a = inspect(own(first, row.id)).descriptor;
            const void* b = inspect(own(second, row.id)).descriptor;
            // The keys are std::string, so the id is matched by its characters and not by the
            // address of the literal. Using count() first keeps operator[] from inserting a null
            // entry for a shared id.
            if (firstMembers.count(row.id)) {
                EXPECT_EQ(a, firstMembers[row.id]);
                EXPECT_EQ(b, secondMembers[row.id]);
                // Member descriptors carry state of their own module, such as a range or an owner.
                // If two modules used the same one, a change in the first would show up in the
                // second.
                EXPECT_NE(a, b);
            } else {
                EXPECT_EQ(a, b);
            }
        }
    }
    // Delay1's placeholders share one descriptor; both bandwidths the one shared instance.
    Module* delay = make(20);
    EXPECT_EQ(inspect(own(delay, "dulb")).descriptor,
              &DETAIL::DummyLockLinkWhileReadingVariableProperties::instance());
    EXPECT_EQ(inspect(own(delay, "dule")).descriptor,
              &DETAIL::DummyLockLinkWhileReadingVariableProperties::instance());
    Module* eq = make(29);
    // The first mid band is registered on the descriptor of the second, so both bandwidths have
    // the same address. This also fixes what the user sees: "m1bw" answers with the names of band
    // 2, as the loop below checks.
    EXPECT_EQ(inspect(own(eq, "m1bw")).descriptor, &PEQMid2BWVariableProperties::instance());
    EXPECT_EQ(inspect(own(eq, "m2bw")).descriptor, &PEQMid2BWVariableProperties::instance());
    for (const char* code : {"m1bw", "m2bw"}) {
        std::string name;
        // The length selects the name. At 15 characters the full "Mid 2 Bandwidth", itself 15
        // long, still fits, while 4 leaves only "M2BW".
        own(eq, code)->getNameForLength(15, name, false);
        EXPECT_EQ(name, "Mid 2 Bandwidth") << code;
        own(eq, code)->getNameForLength(4, name, false);
        EXPECT_EQ(name, "M2BW") << code;
    }
}

TEST_F(EffectRegistrationFixture, Delay1BuildsItsTimesInOrderAndWritesLinkAndTimesFirst) {
    auto* delay = makeAs<Delay1Module>(20);
    ASSERT_NE(delay, nullptr);
    // Built numerator left, denominator left, numerator right, denominator right.
    EXPECT_LT(static_cast<const void*>(&delay->numeratorLeft),
              static_cast<const void*>(&delay->denominatorLeft));
    // Members are constructed in the order of their declaration, and members with the same access
    // get rising addresses in that order. Comparing addresses thus pins the construction order
    // without any hook in the constructors.
    EXPECT_LT(static_cast<const void*>(&delay->denominatorLeft),
              static_cast<const void*>(&delay->numeratorRight));
    EXPECT_LT(static_cast<const void*>(&delay->numeratorRight),
              static_cast<const void*>(&delay->denominatorRight));
    // The index identifies a time and selects its names; it doesn't follow the construction order.
    // In the order built the indexes are 1, 3, 2, 4.
    EXPECT_EQ(delay->numeratorLeft.index(), 1);
    EXPECT_EQ(delay->denominatorLeft.index(), 3);
    EXPECT_EQ(delay->numeratorRight.index(), 2);
    EXPECT_EQ(delay->denominatorRight.index(), 4);
    // Only the right-hand times know their module. Reading one of them has to leave a trace in the
    // module, as the next test shows, whereas the left-hand ones have nothing to report.
    EXPECT_EQ(delay->numeratorLeft.owner(), nullptr);
    EXPECT_EQ(delay->denominatorLeft.owner(), nullptr);
    EXPECT_EQ(delay->numeratorRight.owner(), delay);
    EXPECT_EQ(delay->denominatorRight.owner(), delay);
    // The module also keeps pointers to the two right-hand parameters, and they must be the very
    // objects registered under those ids.
    EXPECT_EQ(delay->numeratorRightParameter, &parameter<std::int32_t>(delay, "numr"));
    EXPECT_EQ(delay->denominatorRightParameter, &parameter<std::int32_t>(delay, "dnmr"));

    const std::vector<std::uint32_t> ids = writtenIds(delay);
    // An assertion and not an expectation, because begin() + 5 below would run past the end of a
    // shorter list.
    ASSERT_GE(ids.size(), 5u);
    // These five ids must lead the chunk in exactly this order, since a reader restores the
    // entries one after another. In plain id order "dnml" and "dnmr" would come before "link".
    EXPECT_EQ(std::vector<std::uint32_t>(ids.begin(), ids.begin() + 5),
              (std::vector<std::uint32_t>{id("link"), id("numl"), id("dnml"), id("numr"), id("dnmr")}));
    // Four ids come with the sound module and one of them, 'bYps', isn't written, which leaves 3.
    // With the 15 rows of the table the chunk holds 18 entries.
    EXPECT_EQ(ids.size(), 3u + 15u) << "three stored sound-module parameters ('bYps' is not stored)";

    // The filterbank writes its shift first, the graphic equaliser its low end and width; the
    // others keep the id order.
    EXPECT_EQ(writtenIds(make(31)).front(), id("shft"));
    const std::vector<std::uint32_t> eq = writtenIds(make(28));
    EXPECT_EQ(std::vector<std::uint32_t>(eq.begin(), eq.begin() + 2),
              (std::vector<std::uint32_t>{id("lend"), id("wdth")}));
    const std::vector<std::uint32_t> mix = writtenIds(make(34));
    // The stereo mixer stands for the modules without a special order: its ids come out in
    // ascending numeric order.
    EXPECT_TRUE(std::is_sorted(mix.begin(), mix.end()));
}

TEST_F(EffectRegistrationFixture, Delay1LearnsWhatWasReadForItsRightHandTimes) {
    auto* source = makeAs<Delay1Module>(20);
    // The values differ from one another and from the default of 4, so a mix-up between times or a
    // value that was never transferred shows in the checks below. The left denominator isn't set.
    parameter<std::int32_t>(source, "numl").setValue(3, AB::eThreadImmediate);
    parameter<std::int32_t>(source, "numr").setValue(7, AB::eThreadImmediate);
    parameter<std::int32_t>(source, "dnmr").setValue(16, AB::eThreadImmediate);
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 4096));
    // Writes only the variable chunk, with virtual dispatch switched off by the qualified name.
    // The read further down is qualified in the same way, so the two sides handle the same format.
    static_cast<ParameterOwner&>(*source).VariableOwner::write(stream, TOOLS::eStreamVariables);
    stream.memoryStorage.seek64(0, 0);

    auto* target = makeAs<Delay1Module>(20);
    // Both marks must be clear before the read, otherwise the checks after it would prove nothing.
    EXPECT_FALSE(target->numeratorRightRead);
    EXPECT_FALSE(target->denominatorRightRead);
    ASSERT_TRUE(static_cast<ParameterOwner&>(*target).VariableOwner::read(stream, TOOLS::eStreamVariables));
    EXPECT_EQ(parameter<std::int32_t>(target, "numl").getValue(), 3);
    EXPECT_EQ(parameter<std::int32_t>(target, "numr").getValue(), 7);
    // Reading sets a mark and stores the value for each right-hand time, beside the parameter's
    // own value. After the read the module holds 7 for the numerator and 16 for the denominator,
    // each with its mark set.
    EXPECT_TRUE(target->numeratorRightRead);
    EXPECT_EQ(target->numeratorRightValue, 7);
    EXPECT_TRUE(target->denominatorRightRead);
    EXPECT_EQ(target->denominatorRightValue, 16);
    EXPECT_FALSE(source->numeratorRightRead) << "writing marks nothing";

    // A time read on its own descriptor without a module only gives the value.
    DETAIL::Delay1NumVariableProperties loose(2);
    GP::MemoryStream one;
    ASSERT_TRUE(one.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 16));
    // The value lies outside the range of 1 to 64 on purpose. It comes back as -5, so readValue
    // itself doesn't clamp.
    one.writeInt32(-5);
    one.memoryStorage.seek64(0, 0);
    std::int32_t value = 0;
    EXPECT_TRUE(loose.readValue(value, one, 1));
    EXPECT_EQ(value, -5);
}

TEST_F(EffectRegistrationFixture, TheTriggerUpdateVariableIsKeptByItsModule) {
    auto* bank = makeAs<FilterbankModule>(31);
    auto* eq = makeAs<GraphicEQModule>(28);
    ASSERT_NE(bank, nullptr);
    ASSERT_NE(eq, nullptr);
    // The module's pointer and the registered parameter must be one object, so that code using the
    // pointer acts on what is stored and shown under "tuvp".
    EXPECT_EQ(bank->triggerUpdateParameter, &parameter<bool>(bank, "tuvp"));
    EXPECT_EQ(eq->triggerUpdateParameter, &parameter<bool>(eq, "tuvp"));
    EXPECT_FALSE(bank->triggerUpdateParameter->getValue());
    std::string name;
    // A length of 100 leaves room for the longest name. The two modules give different texts,
    // which tells their switch descriptors apart although both use the same id.
    own(bank, "tuvp")->getNameForLength(100, name, false);
    EXPECT_EQ(name, "FBKTriggerUpdateVariableProperties");
    own(eq, "tuvp")->getNameForLength(100, name, false);
    EXPECT_EQ(name, "TriggerUpdateVariableProperties");
    // A module that is only constructed has registered nothing yet, so the pointer must be null
    // and not left uninitialised.
    FilterbankModule unregistered;
    EXPECT_EQ(unregistered.triggerUpdateParameter, nullptr);
}

TEST(EffectMemberDescriptors, ADeinitialisedModuleForgetsTheVariablesItKept) {
    TESTING::OwnerThreadScope owner;
    // No engine is involved here: the test creates the modules itself, attaches them to nothing
    // and deletes them at the end.
    auto* delay = new Delay1Module;
    auto* bank = new FilterbankModule;
    auto* eq = new GraphicEQModule;
    // The element type has to be spelled out, because the three pointers are of different classes
    // and a plain braced list couldn't deduce a common one.
    for (Module* m : std::initializer_list<Module*>{delay, bank, eq})
        m->attach(nullptr);
    EXPECT_NE(delay->numeratorRightParameter, nullptr);
    EXPECT_NE(delay->denominatorRightParameter, nullptr);
    EXPECT_NE(bank->triggerUpdateParameter, nullptr);
    EXPECT_NE(eq->triggerUpdateParameter, nullptr);
    // Deinitialising comes before deletion so that the objects still exist when their pointers are
    // examined. The variables have been released at that point, and a pointer that kept its old
    // value would dangle.
    for (Module* m : std::initializer_list<Module*>{delay, bank, eq})
        m->deinit();
    // The variables are gone with the owner's release.
    EXPECT_TRUE(static_cast<ParameterOwner&>(*delay).variables().empty());
    EXPECT_EQ(delay->numeratorRightParameter, nullptr);
    EXPECT_EQ(delay->denominatorRightParameter, nullptr);
    EXPECT_EQ(bank->triggerUpdateParameter, nullptr);
    EXPECT_EQ(eq->triggerUpdateParameter, nullptr);
    delete delay;
    delete bank;
    delete eq;
}

TEST(EffectMemberDescriptors, WholeNumbersTakeFloatingPointFormatsAsTheirDoubles) {
    // The signed and the unsigned kind go through the same formats, so both instantiations of the
    // conversion are covered. Their shared positive values also allow one table of expected texts.
    IntTypeVariableProperties<std::uint32_t, 0, 16, 0> whole;
    IntTypeVariableProperties<std::int32_t, -8, 8, 0> signedWhole;
    struct Case {
        const char* format;
        std::int32_t value;
        const char* text;
    };
    // A printf conversion such as %f takes a double, and passing it an integer would be undefined
    // behaviour, so the value has to be converted according to the format. With "%.1f" the integer
    // 3 becomes "3.0", while "%d" still gets it as an integer. The cases with %% check that an
    // escaped percent sign isn't taken for the conversion.
    for (const Case& c : {Case{"%.0f", 4, "4"}, Case{"%.1f", 3, "3.0"}, Case{"%d", 7, "7"},
                          Case{"%.0f %%", 5, "5 %"}, Case{"%% %.2f", 2, "% 2.00"}, Case{"%5.1f", 1, "  1.0"},
                          Case{"%g", 16, "16"}, Case{"%e", 1, "1.000000e+00"}}) {
        whole.format = c.format;
        signedWhole.format = c.format;
        std::string text;
        EXPECT_TRUE(whole.valueToString(static_cast<std::uint32_t>(c.value), text)) << c.format;
        EXPECT_EQ(text, c.text) << c.format;
        EXPECT_TRUE(signedWhole.valueToString(c.value, text)) << c.format;
        EXPECT_EQ(text, c.text) << c.format;
    }
    // The sign must survive the conversion to double, which the positive cases above can't show.
    signedWhole.format = "%.0f";
    std::string text;
    EXPECT_TRUE(signedWhole.valueToString(-8, text));
    EXPECT_EQ(text, "-8");
    // A format that fits no number still fails.
    signedWhole.format = "%s";
    // Filled beforehand to prove that a failed conversion leaves the caller's text alone, not
    // emptied or half written.
    text = "kept";
    EXPECT_FALSE(signedWhole.valueToString(1, text));
    EXPECT_EQ(text, "kept");
}

TEST(EffectMemberDescriptors, Delay1TimesByIndex) {
    struct Case {
        std::int32_t index;
        std::vector<std::pair<std::size_t, const char*>> names;
    };
    // The indexes 1 to 4 are the four times. The neighbours 0 and 5 are valid to construct with
    // but have no names, which guards the lookup at both ends.
    for (const Case& c :
         {Case{0, {}}, Case{1, {{4, "NumL"}, {6, "NumerL"}, {8, "Numer. L"}, {14, "Numerator Left"}}},
          Case{2, {{4, "NumR"}, {6, "NumerR"}, {8, "Numer. R"}, {15, "Numerator Right"}}},
          Case{3, {{4, "DenL"}, {6, "DenomL"}, {8, "Denom. L"}, {16, "Denominator Left"}}},
          Case{4, {{4, "DenR"}, {6, "DenomR"}, {8, "Denom. R"}, {17, "Denominator Right"}}}, Case{5, {}}}) {
        SCOPED_TRACE(c.index);
        const DETAIL::Delay1NumVariableProperties d(c.index);
        EXPECT_EQ(d.index(), c.index);
        // Each name is stored under its own length, for example "NumL" under 4 and "Numerator
        // Left" under 14. Comparing the whole map also rejects additional names.
        EXPECT_EQ(d.names, (std::map<std::size_t, std::string>(c.names.begin(), c.names.end())));
        EXPECT_EQ(d.min, 1);
        EXPECT_EQ(d.max, 64);
        EXPECT_EQ(d.defaultValue, 4);
        // The steps count the intervals between values, so the range of 1 to 64 has 64 - 1 = 63.
        EXPECT_EQ(d.steps, 63);
        EXPECT_EQ(d.format, "%.0f");
        EXPECT_TRUE(d.hasFlag(PUBLIC::eVariableInfoChangeable));
        EXPECT_NE(d.getPublisher(), nullptr);
        std::string text;
        // The format is a floating-point one although the value is an integer, so this text relies
        // on the conversion checked in the previous test.
        EXPECT_TRUE(d.valueToString(4, text));
        EXPECT_EQ(text, "4");
        EXPECT_TRUE(d.valueToString(64, text));
        EXPECT_EQ(text, "64");
    }
}

TEST(EffectMemberDescriptors, BandsAreNamedOneToEightAndChangeable) {
    FilterbankModule bank;
    GraphicEQModule eq;
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i + 1);
        // Gathers the expectations for one descriptor. The descriptor is held by reference to the
        // common base, so the four arrays with their different classes can be checked in one loop
        // and it is the module's own objects that are examined.
        struct Band {
            const VariablePropertiesBase<float>& d;
            std::string name;
            float min, max, defaultValue;
            const char* unit;
            const char* format;
        };
        for (const Band& b : {Band{bank.bandRanges[i], "Band " + n, 0, 0, 0, "Hz", "%.0f"},
                              Band{bank.bandValues[i], "Band " + n, 0, 1, 1, "dB", "%.1f"},
                              Band{eq.bandRanges[i], "Band" + n, 0, 0, 0, "Hz", "%.0f"},
                              Band{eq.bandValues[i], "Gain" + n, -20, 20, 0, "dB", "%.1f"}}) {
            SCOPED_TRACE(b.name);
            // A band has a single name, stored under its length. For the first band that is "Band
            // 1" under 6 in the filterbank and "Band1" under 5 in the equaliser, which has no
            // blank.
            EXPECT_EQ(b.d.names, (std::map<std::size_t, std::string>{{b.name.size(), b.name}}));
            EXPECT_EQ(b.d.min, b.min);
            // For the two range arrays both limits are still 0, because nothing has set a range on
            // these freshly constructed modules.
            EXPECT_EQ(b.d.max, b.max);
            EXPECT_EQ(b.d.defaultValue, b.defaultValue);
            EXPECT_EQ(b.d.unit, b.unit);
            EXPECT_EQ(b.d.format, b.format);
            EXPECT_TRUE(b.d.hasFlag(PUBLIC::eVariableInfoChangeable));
            EXPECT_NE(b.d.getPublisher(), nullptr);
        }
    }
    // The filterbank's band value is a factor shown in decibels, normalised by its square root.
    const auto& value = bank.bandValues[0];
    EXPECT_TRUE(value.hasFlag(PUBLIC::eVariableInfoNonLinear));
    std::string text;
    // A factor of 1 is 20 * log10(1) = 0 dB.
    EXPECT_TRUE(value.valueToString(1.0f, text));
    EXPECT_EQ(text, "0.0");
    // Zero has no finite logarithm, so it must be shown as "-inf" and still count as a successful
    // conversion.
    EXPECT_TRUE(value.valueToString(0.0f, text));
    EXPECT_EQ(text, "-inf");
    // The square root of 0.25 is 0.5, so a quarter of the full factor sits in the middle of the
    // control.
    EXPECT_NEAR(value.toNormalized(0.25f), 0.5f, 1e-6f);
    // A band range announces its changes through its own publisher.
    TESTING::RecordingSubscriber listener;
    bank.bandRanges[2].getPublisher()->subscribe(&listener, 0);
    // The subscription has to exist before this call. The list is read straight afterwards, so the
    // message must arrive during the call itself, and exactly once.
    bank.bandRanges[2].setRange(20.0f, 200.0f, AB::eThreadImmediate);
    EXPECT_EQ(listener.messages(), std::vector<int>{eMessageRangeChanged});
    // The listener is declared after the bank and so is destroyed before it. Unsubscribing keeps
    // the publisher from holding a pointer to a dead object.
    bank.bandRanges[2].getPublisher()->unsubscribe(&listener);
    EXPECT_EQ(bank.bandRanges[3].max, 0.0f) << "each band has its own range";
}

TEST(EffectMemberDescriptors, TheDelayUnitNamesItsSevenSteps) {
    const PatternDelayDelayUnitVariableProperties unit;
    const char* texts[] = {"1/64", "1/48", "1/32", "1/24", "1/16", "1/12", "1/8"};
    // The seven valid values are 0 to 6. This is why steps is 6 further down, and why 7 is the
    // first value that must be refused.
    for (std::uint32_t v = 0; v < 7; ++v) {
        std::string text;
        EXPECT_TRUE(unit.valueToString(v, text));
        EXPECT_EQ(text, texts[v]);
    }
    std::string text = "kept";
    // A value past the last step has no text, so the conversion fails and the previous content of
    // the string remains.
    EXPECT_FALSE(unit.valueToString(7, text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(unit.steps, 6);
    EXPECT_EQ(unit.streamVersion(), 2);
    // A tap delay shows whole units.
    const PatternDelayDelay3VariableProperties tap;
    EXPECT_TRUE(tap.valueToString(16, text));
    EXPECT_EQ(text, "16");
    EXPECT_EQ(tap.unit, "units");
    EXPECT_EQ(tap.streamVersion(), 2);
}

TEST_F(EffectRegistrationFixture, TapsAndUnitReadBothStoredForms) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* id;
        std::uint32_t version;
        float stored;              // version 1
        std::uint32_t storedWhole; // version 2
        std::uint32_t expected;
    };
    // Version 1 holds a float that is rounded with ties going to the even number: 2.5 gives 2, 3.5
    // gives 4 and 0.5 gives 0. The result is then limited to the range, so 99 becomes 16 for a tap
    // and 8 becomes 6 for the unit, while -3 becomes 0. NaN and both infinities give 0, so
    // positive infinity does not end up at the maximum. Version 2 holds the whole number itself.
    for (const Case& c :
         {Case{"dly1", 1, 2.5f, 0, 2}, Case{"dly2", 1, 3.5f, 0, 4}, Case{"dly3", 1, 15.7f, 0, 16},
          Case{"dly4", 1, nan, 0, 0}, Case{"dly1", 1, inf, 0, 0}, Case{"dly1", 1, -inf, 0, 0},
          Case{"dly1", 1, -3.0f, 0, 0}, Case{"dly2", 1, 99.0f, 0, 16}, Case{"dly3", 1, 0.5f, 0, 0},
          Case{"dly1", 2, 0, 7, 7}, Case{"dly4", 2, 0, 12, 12}, Case{"dlyu", 1, 5.5f, 0, 6},
          Case{"dlyu", 1, 8.0f, 0, 6}, Case{"dlyu", 2, 0, 3, 3}}) {
        SCOPED_TRACE(std::string(c.id) + " v" + std::to_string(c.version) + " " + std::to_string(c.stored));
        Module* delay = make(40);
        auto& tap = parameter<std::uint32_t>(delay, c.id);
        // None of the cases expects 1, so a read that succeeds without storing anything is
        // noticed.
        tap.setValue(1, AB::eThreadImmediate);
        GP::MemoryStream stream;
        // The version and the type of the stored value must agree, because the parameter decides
        // by the version how to interpret the four bytes.
        if (c.version == 1)
            storeValue(stream, 1, id(c.id), c.stored);
        else
            storeValue(stream, 2, id(c.id), c.storedWhole);
        // The read must succeed for the odd values too. A NaN in an old chunk leads to the value 0
        // and not to an error.
        EXPECT_TRUE(tap.read(stream, TOOLS::eStreamVariables));
        EXPECT_EQ(tap.getValue(), c.expected);
    }
    // What is written is the version-2 form, and it reads back as written.
    Module* source = make(40);
    parameter<std::uint32_t>(source, "dly2").setValue(9, AB::eThreadImmediate);
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
    // Writes the parameter alone, without the 'varo' chunk around it. The stream therefore begins
    // with the 'varv' tag, and the version follows at once.
    parameter<std::uint32_t>(source, "dly2").write(stream, TOOLS::eStreamVariables);
    stream.memoryStorage.seek64(0, 0);
    EXPECT_EQ(stream.readUInt32(), fourCC("varv"));
    EXPECT_EQ(stream.readUInt32(), 2u);
    stream.memoryStorage.seek64(0, 0);
    // A new module is used for reading back, so that the 9 can only come from the stream.
    auto& target = parameter<std::uint32_t>(make(40), "dly2");
    EXPECT_TRUE(target.read(stream, TOOLS::eStreamVariables));
    EXPECT_EQ(target.getValue(), 9u);
}

TEST_F(EffectRegistrationFixture, ValuesNamesAndTextsFollowTheRows) {
    // Defaults, including those a class sets over its family's.
    struct Default {
        std::int32_t typeId;
        const char* id;
        float value;
    };
    // The values are whole numbers, so an exact comparison of floats is enough. Both the
    // descriptor's default and the value of the new parameter are checked, as one could be right
    // without the other.
    for (const Default& c : {Default{36, "hdec", 83}, Default{36, "pres", 0}, Default{36, "size", 50},
                             Default{28, "wdth", 10}, Default{31, "mix ", 100}, Default{37, "mix ", 50},
                             Default{30, "mix ", 50}, Default{37, "lcut", 60}, Default{37, "hcut", 4000},
                             Default{21, "lfo ", 0}, Default{40, "lvl1", -6}, Default{29, "m1bw", 2}}) {
        auto& p = parameter<float>(make(c.typeId), c.id);
        EXPECT_EQ(p.getDescriptor().defaultValue, c.value) << c.typeId << " '" << c.id << "'";
        EXPECT_EQ(p.getValue(), c.value) << "a new parameter starts at its default";
    }
    struct Switch {
        std::int32_t typeId;
        const char* id;
        bool on;
    };
    for (const Switch& c :
         {Switch{20, "inpt", true}, Switch{40, "fxin", true}, Switch{20, "link", false},
          Switch{21, "finv", false}, Switch{21, "sync", false}, Switch{49, "invl", false},
          Switch{49, "hpor", false}, Switch{49, "mslr", false}, Switch{34, "lrsw", false}}) {
        auto& p = parameter<bool>(make(c.typeId), c.id);
        EXPECT_EQ(p.getDescriptor().defaultValue, c.on) << c.typeId << " '" << c.id << "'";
        // Two states have one interval between them, hence one step.
        EXPECT_EQ(p.getDescriptor().steps, 1);
    }

    // Normalisation: square law, linear over a range that starts at 1 or ends at 99, exponential.
    struct Normalised {
        std::int32_t typeId;
        const char* id;
        float value;
        float normalised;
    };
    for (const Normalised& c :
         {Normalised{21, "dlay", 375, 0.5f}, Normalised{23, "size", 49.5f, 0.5f},
          Normalised{23, "size", 99, 1}, Normalised{23, "damp", 1, 0}, Normalised{22, "size", 1, 0},
          Normalised{36, "pred", 1, 0}, Normalised{40, "fb1 ", -30, 0.5f}, Normalised{36, "lcut", 15, 0},
          Normalised{36, "hcut", 25000, 1}}) {
        // An example of the linear case is Reverb1's "size", which runs from 0 to 99: 49.5 / 99 =
        // 0.5, and 99 gives exactly 1. Where a range starts at 1, as for the "size" of module 22,
        // the value 1 must give 0, so the minimum has to be subtracted first.
        const auto& d = parameter<float>(make(c.typeId), c.id).getDescriptor();
        EXPECT_NEAR(d.toNormalized(c.value), c.normalised, 1e-6f) << c.typeId << " '" << c.id << "'";
    }
    const auto& vitaCut = parameter<float>(make(36), "hcut").getDescriptor();
    EXPECT_TRUE(vitaCut.hasFlag(PUBLIC::eVariableInfoNonLinear));
    // On an exponential scale the middle is the geometric mean of the limits: the root of 200 *
    // 25000 is about 2236. A linear scale would give 12600, far outside the tolerance.
    EXPECT_NEAR(vitaCut.fromNormalized(0.5f), std::sqrt(200.0f * 25000.0f), 0.5f);

    struct Name {
        std::int32_t typeId;
        const char* id;
        std::size_t length;
        const char* name;
    };
    // The number is the space available, not the length of the expected name. "Tilt" is returned
    // for 4 and for 40, and "Band 5" with its 6 characters is the answer for 10.
    for (const Name& c :
         {Name{37, "hres", 7, "LP Resp"}, Name{37, "lres", 7, "HP Reso"}, Name{37, "tilt", 4, "Tilt"},
          Name{37, "tilt", 40, "Tilt"}, Name{37, "lcut", 9, "HP Cutoff"}, Name{23, "wet ", 100, "Mix"},
          Name{20, "numr", 15, "Numerator Right"}, Name{20, "dnml", 8, "Denom. L"},
          Name{31, "a5  ", 10, "Band 5"}, Name{28, "gn8 ", 10, "Gain8"},
          Name{21, "lfo ", 15, "Modulation Rate"}, Name{40, "dlyu", 10, "Delay Unit"},
          Name{49, "mslr", 6, "MS->LR"}}) {
        std::string name;
        own(make(c.typeId), c.id)->getNameForLength(c.length, name, false);
        EXPECT_EQ(name, c.name) << c.typeId << " '" << c.id << "' " << c.length;
    }

    struct Text {
        std::int32_t typeId;
        const char* id;
        float value;
        const char* text;
    };
    // The texts are rounded to the decimals of each format, so -12.4 becomes "-12" and 12.6
    // becomes "13". The filterbank's band shows its factor in decibels: 0.1 is 20 * log10(0.1) =
    // -20.0. The modulation rate puts "Hz" into the text itself.
    for (const Text& c :
         {Text{49, "samt", -12.4f, "-12"}, Text{49, "finl", 1.234f, "1.23"}, Text{49, "dlyl", 12.6f, "13"},
          Text{21, "dlay", 375, "375.0"}, Text{31, "a1  ", 0.1f, "-20.0"}, Text{34, "hipn", -0.5f, "-0.50"},
          Text{21, "lfo ", 2.5f, "2.50 Hz"}}) {
        std::string text;
        EXPECT_TRUE(parameter<float>(make(c.typeId), c.id).valueToString(c.value, text));
        EXPECT_EQ(text, c.text) << c.typeId << " '" << c.id << "' " << c.value;
    }
    struct Unit {
        std::int32_t typeId;
        const char* id;
        const char* unit;
    };
    // The rate "lfo " has an empty unit because its text already ends in "Hz"; a unit here would
    // make a display that appends it show it twice.
    for (const Unit& c : {Unit{22, "size", ""}, Unit{23, "size", ""}, Unit{24, "size", ""},
                          Unit{36, "size", "%"}, Unit{31, "splt", "st"}, Unit{28, "wdth", "Oct"},
                          Unit{49, "hppl", "Poles"}, Unit{21, "lfo ", ""}, Unit{21, "phsl", "deg"}}) {
        EXPECT_EQ(parameter<float>(make(c.typeId), c.id).getDescriptor().unit, c.unit)
            << c.typeId << " '" << c.id << "'";
    }
}

TEST(DescriptorCatalogue, HoldsEveryDescriptorClassByFamily) {
    // Rows of classes, and the members of descriptor sets (named SET.member), per family.
    std::map<std::string, int> classes;
    std::map<std::string, int> setMembers;
    // A dot in the name marks a member of a descriptor set. The conditional picks one of the two
    // maps as an object, and the entry for the family is then counted up in it.
    for (const auto& entry : descriptorCatalogue())
        ++(std::string(entry.name).find('.') == std::string::npos ? classes : setMembers)[entry.family];
    struct Case {
        const char* family;
        int classes;
        int setMembers;
    };
    for (const Case& c :
         {Case{"PercentVariablePropertiesBase", 62, 0}, Case{"BoolVariablePropertiesBase<0>", 69, 1},
          Case{"BoolVariablePropertiesBase<1>", 10, 0}, Case{"TriggerVariableProperties", 6, 0},
          Case{"FloatVariablePropertiesMinMaxDef", 125, 2}, Case{"HertzVariablePropertiesBase", 36, 0},
          Case{"PanVariablePropertiesBase", 4, 0}, Case{"WidthVariablePropertiesBase", 2, 0},
          Case{"SquareFloatVariableProperties", 2, 0}, Case{"DBFloatVariableProperties", 1, 0},
          Case{"DETAIL::PatternDelayDelayXVariableProperties", 4, 0}}) {
        // Looking up an absent family creates an entry of 0, so a family that has disappeared from
        // the catalogue shows as a wrong count and not as an exception.
        EXPECT_EQ(classes[c.family], c.classes) << c.family;
        EXPECT_EQ(setMembers[c.family], c.setMembers) << c.family;
    }
    // With the modulation rates of Chorus2 and Delay2 (members over the linear family, not rows)
    // the linear family describes 129 parameters' worth of descriptors.
    EXPECT_EQ(classes["FloatVariablePropertiesMinMaxDef"] + setMembers["FloatVariablePropertiesMinMaxDef"] +
                  2,
              129);
}

TEST_F(EffectRegistrationFixture, PublicOrderAndFixedValuesFindTheirParameters) {
    for (const Effect& e : effects()) {
        SCOPED_TRACE(e.name);
        auto& module = dynamic_cast<InternalFXModule&>(*make(e.typeId));
        std::vector<std::uint32_t> ids;
        module.listParameterIds(ids);
        // The public index is the position in the list from listParameterIds. The lookup by index
        // and the lookup by id must lead to the same object, and the null check comes first
        // because two null results would also be equal.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_NE(parameterAtPublicIndex(module, i), nullptr) << i;
            EXPECT_EQ(parameterAtPublicIndex(module, i), module.findParameter(ids[i])) << i;
        }
        // Must succeed for every effect in the table, whether or not the module has values to fix.
        EXPECT_TRUE(module.applyFixedValues(AB::eThreadImmediate));
    }
    // Delay1's link is switched off, Delay2's left phase and sync reset, the filterbank's mix full.
    Module* delay1 = make(20);
    // Set to the opposite of the expected result first, since link is off by default and the call
    // would otherwise have nothing visible to change. The phase, sync and mix checks below are
    // prepared in the same way.
    parameter<bool>(delay1, "link").setValue(true, AB::eThreadImmediate);
    EXPECT_TRUE(dynamic_cast<InternalFXModule&>(*delay1).applyFixedValues(AB::eThreadImmediate));
    EXPECT_FALSE(parameter<bool>(delay1, "link").getValue());
    Module* delay2 = make(21);
    parameter<float>(delay2, "phsl").setValue(45.0f, AB::eThreadImmediate);
    parameter<bool>(delay2, "sync").setValue(true, AB::eThreadImmediate);
    EXPECT_TRUE(dynamic_cast<InternalFXModule&>(*delay2).applyFixedValues(AB::eThreadImmediate));
    EXPECT_EQ(parameter<float>(delay2, "phsl").getValue(), 0.0f);
    EXPECT_FALSE(parameter<bool>(delay2, "sync").getValue());
    Module* bank = make(31);
    parameter<float>(bank, "mix ").setValue(20.0f, AB::eThreadImmediate);
    EXPECT_TRUE(dynamic_cast<InternalFXModule&>(*bank).applyFixedValues(AB::eThreadImmediate));
    EXPECT_EQ(parameter<float>(bank, "mix ").getValue(), 100.0f);
}

TEST_F(EffectRegistrationFixture, TheRegisteringEffectsHoldAllTheirParameters) {
    std::size_t registering = 0;
    std::size_t parameters = 0;
    // Goes through the complete list of internal effects and not just the table at the top, so the
    // totals below also cover modules whose rows aren't spelled out here.
    for (const InternalEffectRow& row : internalEffects) {
        Module* module = make(row.typeId);
        // Beyond the four every sound module registers.
        const std::size_t own = static_cast<ParameterOwner&>(*module).variables().size() - 4;
        // Modules that register nothing beyond the common four add 0 to the sum and aren't counted
        // here.
        if (own > 0) ++registering;
        parameters += own;
    }
    EXPECT_EQ(registering, 32u);
    // Adding or removing a single parameter in any internal effect changes this total, so it has
    // to be updated along with such a change.
    EXPECT_EQ(parameters, 295u);
}

} // namespace
} // namespace OV::V2IMPORT
