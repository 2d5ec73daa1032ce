// The internal effects made by the factory and put in a slot: the parameters each registers on
// which descriptor, the ids, names and value texts, the pins, the public order of the ids, the
// fixed values and the reader hooks.
#include "ImporterTestSupport.h"
#include "SignalGraphTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/IStorage_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/Structure_V2IMPORT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeindex>
#include <vector>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using AB::eThreadImmediate;
using GP::fourCC;

// Turns a code into the key under which variables() holds a parameter. Codes are four characters,
// so shorter ones carry trailing spaces, as in "la  " or "f   ". The registration test puts these
// keys in one list with a fourCC() value, so both functions have to pack the characters alike.
std::uint32_t id(const char* code) {
    return fourCharacterId(code);
}

// One parameter that a module has to register. The type is kept as std::type_index because
// std::type_info itself can't be copied into a vector.
struct ExpectedRow {
    const char* id;
    std::type_index descriptor;
};
// The expected parameters of one effect. Several tests walk these records, so a row added here is
// checked for registration, for its descriptor class and flags, and for agreement with the public
// order.
struct EffectRows {
    // The number handed to the factory's create(); the tests also use it to find a record again.
    std::int32_t typeId;
    // Used only in failure messages; nothing compares it with the class of the module that was
    // made.
    const char* name;
    // The order of the rows doesn't matter for the registration check, which sorts the ids before
    // it compares them.
    std::vector<ExpectedRow> rows;
};

// Per module the ids it registers and the class of the descriptor each one is built on.
const std::vector<EffectRows>& registrationTable() {
    // Built on the first call and shared by the later ones. That lets callers keep references to
    // rows, and lets them take begin() and end() from two separate calls, since both refer to the
    // same vector. Modules 41, 42 and 44 build their rate on the same template instance, whereas
    // 19 uses that template over a different base class for "mfrq".
    static const std::vector<EffectRows> table = {
        {44,
         "AMModulatorModule",
         {{"rate", typeid(DETAIL::LFORateSyncVariableProperties<HertzVariablePropertiesBase>)},
          {"sync", typeid(AMModulatorSyncVariableProperties)},
          {"renv", typeid(AMModulatorRateEnvVariableProperties)},
          {"modu", typeid(AMModulatorModulationVariableProperties)},
          {"menv", typeid(AMModulatorModEnvVariableProperties)},
          {"phsl", typeid(AMModulatorPhaseLVariableProperties)},
          {"phsr", typeid(AMModulatorPhaseRVariableProperties)},
          {"thrs", typeid(AMModulatorThresholdVariableProperties)},
          {"atck", typeid(AMModulatorAttackVariableProperties)},
          {"rlse", typeid(AMModulatorReleaseVariableProperties)}}},
        {48,
         "AutoFilterModule",
         {{"coff", typeid(AutoFilterCutOffVariableProperties)},
          {"type", typeid(AutoFilterTypeVariableProperties)},
          {"2p4p", typeid(AutoFilter2P4PVariableProperties)},
          {"reso", typeid(AutoFilterResonanceVariableProperties)},
          {"slvl", typeid(AutoFilterSatLevelVariableProperties)},
          {"dpth", typeid(AutoFilterDepthVariableProperties)},
          {"thrh", typeid(AutoFilterThresholdVariableProperties)},
          {"atck", typeid(AutoFilterAttackVariableProperties)},
          {"rels", typeid(AutoFilterReleaseVariableProperties)},
          {"mix ", typeid(AutoFilterMixVariableProperties)}}},
        {18,
         "Chorus1Module",
         {{"mode", typeid(DETAIL::Chorus1ModeTypeVariableProperties)},
          {"lfoR", typeid(DETAIL::Chorus1RateSyncVariableProperties)},
          {"wdth", typeid(DETAIL::Chorus1WidthVariableProperties)},
          {"itsy", typeid(DETAIL::Chorus1IntesityVariableProperties)},
          {"sync", typeid(DETAIL::Chorus1SyncVariableProperties)},
          {"stro", typeid(DETAIL::Chorus1StereoVariableProperties)}}},
        {19,
         "Chorus2Module",
         {{"dlay", typeid(DETAIL::Chorus2DelayVariableProperties)},
          {"lrdy", typeid(DETAIL::Chorus2LRDelayVariableProperties)},
          {"mdpt", typeid(DETAIL::Chorus2ModDepthVariableProperties)},
          {"mfrq", typeid(DETAIL::LFORateSyncVariableProperties<FloatVariablePropertiesMinMaxDef>)},
          {"phsl", typeid(DETAIL::Chorus2PhaseLVariableProperties)},
          {"phsr", typeid(DETAIL::Chorus2PhaseRVariableProperties)},
          {"fdbk", typeid(DETAIL::Chorus2FeedbackVariableProperties)},
          {"mix ", typeid(DETAIL::Chorus2MixVariableProperties)},
          {"inv ", typeid(DETAIL::Chorus2InvertVariableProperties)},
          {"sync", typeid(DETAIL::Chorus2SyncVariableProperties)}}},
        {32,
         "EnsembleModule",
         {{"mix ", typeid(EnMixVariableProperties)},
          {"f   ", typeid(EnFVariableProperties)},
          {"fd  ", typeid(EnFDVariableProperties)},
          {"t   ", typeid(EnTVariableProperties)},
          {"td  ", typeid(EnTDVariableProperties)},
          {"lp  ", typeid(EnLPVariableProperties)}}},
        {42,
         "FlangerModule",
         {{"cntr", typeid(FlangerCenterVariableProperties)},
          {"rate", typeid(DETAIL::LFORateSyncVariableProperties<HertzVariablePropertiesBase>)},
          {"dpth", typeid(FlangerDepthVariableProperties)},
          {"phsl", typeid(FlangerPhaseLVariableProperties)},
          {"phsr", typeid(FlangerPhaseRVariableProperties)},
          {"fbck", typeid(FlangerFeedbackVariableProperties)},
          {"lcut", typeid(FlangerLowCutVariableProperties)},
          {"hcut", typeid(FlangerHighCutVariableProperties)},
          {"invr", typeid(FlangerInvertVariableProperties)},
          {"mix ", typeid(FlangerMixVariableProperties)},
          {"sync", typeid(FlangerSyncVariableProperties)}}},
        {41,
         "PhaserModule",
         {{"cntr", typeid(PhaserCenterVariableProperties)},
          {"rate", typeid(DETAIL::LFORateSyncVariableProperties<HertzVariablePropertiesBase>)},
          {"sync", typeid(PhaserSyncVariableProperties)},
          {"dpth", typeid(PhaserDepthVariableProperties)},
          {"phsl", typeid(PhaserPhaseLVariableProperties)},
          {"phsr", typeid(PhaserPhaseRVariableProperties)},
          {"fbck", typeid(PhaserFeedbackVariableProperties)},
          {"bwdt", typeid(PhaserBandwidthVariableProperties)},
          {"lcut", typeid(PhaserLowCutVariableProperties)},
          {"mix ", typeid(PhaserMixVariableProperties)},
          {"invr", typeid(PhaserInvertVariableProperties)}}},
        {43,
         "RotorModule",
         {{"fsto", typeid(RotorFastOnVariableProperties)},
          {"acel", typeid(RotorAccelVariableProperties)},
          {"slow", typeid(RotorSlowVariableProperties)},
          {"fast", typeid(RotorFastVariableProperties)},
          {"ints", typeid(RotorIntensityVariableProperties)},
          {"hcut", typeid(RotorHighCutVariableProperties)},
          {"lohi", typeid(RotorLowHighVariableProperties)},
          {"sprd", typeid(RotorSpreadVariableProperties)},
          {"mix ", typeid(RotorMixVariableProperties)}}},
        {25,
         "EasyCompressorModule",
         {{"trsd", typeid(DETAIL::Comp1TreshVariableProperties)},
          {"rtio", typeid(DETAIL::Comp1RatioVariableProperties)},
          {"atck", typeid(DETAIL::Comp1AttackVariableProperties)},
          {"rlse", typeid(DETAIL::Comp1ReleaseVariableProperties)},
          {"gain", typeid(DETAIL::Comp1GainVariableProperties)},
          {"la  ", typeid(DETAIL::Comp1LAVariableProperties)}}},
        {26,
         "MultiCompressorModule",
         {{"thsd", typeid(Comp2TreshVariableProperties)},
          {"gnl ", typeid(Comp2GainLVariableProperties)},
          {"gnlm", typeid(Comp2GainLMVariableProperties)},
          {"gnhm", typeid(Comp2GainHMVariableProperties)},
          {"gnh ", typeid(Comp2GainHVariableProperties)},
          {"rtl ", typeid(Comp2RatioLVariableProperties)},
          {"rtlm", typeid(Comp2RatioLMVariableProperties)},
          {"rthm", typeid(Comp2RatioHMVariableProperties)},
          {"rth ", typeid(Comp2RatioHVariableProperties)},
          {"atck", typeid(Comp2AttackVariableProperties)},
          {"rlse", typeid(Comp2ReleaseVariableProperties)},
          {"gain", typeid(Comp2OutGainVariableProperties)},
          {"la  ", typeid(Comp2LAVariableProperties)}}},
        {47,
         "ExpanderModule",
         {{"thrs", typeid(ExpanderThresholdVariableProperties)},
          {"rtio", typeid(ExpanderRatioVariableProperties)},
          {"atck", typeid(ExpanderAttackVariableProperties)},
          {"rels", typeid(ExpanderReleaseVariableProperties)},
          {"mix ", typeid(ExpanderMixVariableProperties)},
          {"outg", typeid(ExpanderOutGainVariableProperties)}}},
        {46,
         "GateModule",
         {{"lcut", typeid(GateLowCutVariableProperties)},
          {"hcut", typeid(GateHighCutVariableProperties)},
          {"thrs", typeid(GateThresholdVariableProperties)},
          {"hyst", typeid(GateHysteresisVariableProperties)},
          {"atck", typeid(GateAttackVariableProperties)},
          {"hold", typeid(GateHoldVariableProperties)},
          {"rels", typeid(GateReleaseVariableProperties)},
          {"mix ", typeid(GateMixVariableProperties)}}},
        {27,
         "LimiterModule",
         {{"lahd", typeid(LimiterLookAheadVariableProperties)},
          {"rlse", typeid(LimiterReleaseVariableProperties)},
          {"ingn", typeid(LimiterInGainVariableProperties)},
          {"gain", typeid(LimiterOutGainVariableProperties)}}},
        {38,
         "DistortionModule",
         {{"drve", typeid(DistortionDriveVariableProperties)},
          {"cntr", typeid(DistortionCenterVariableProperties)},
          {"bost", typeid(DistortionBoostVariableProperties)},
          {"vol ", typeid(DistortionVolumeVariableProperties)},
          {"mix ", typeid(DistortionMixVariableProperties)}}},
        {33,
         "FreqShifterModule",
         {{"splt", typeid(DETAIL::FsStereoSplitVariableProperties)},
          {"mix ", typeid(DETAIL::FsMixVariableProperties)},
          {"fdbk", typeid(DETAIL::FsFeedbackVariableProperties)},
          {"shft", typeid(DETAIL::FsAmountVariableProperties)},
          {"rnge", typeid(DETAIL::FreqShifterRangeTypeVariableProperties)}}},
        {45,
         "GrainShifterModule",
         {{"shft", typeid(GrainShifterShiftVariableProperties)},
          {"sflr", typeid(GrainShifterShiftLRVariableProperties)},
          {"fine", typeid(GrainShifterFineVariableProperties)},
          {"fnlr", typeid(GrainShifterFineLRVariableProperties)},
          {"grnr", typeid(GrainShifterGrainRateVariableProperties)},
          {"phlr", typeid(GrainShifterPhaseLRVariableProperties)},
          {"revs", typeid(GrainShifterReverseVariableProperties)},
          {"fdbk", typeid(GrainShifterFeedbackVariableProperties)},
          {"mix ", typeid(GrainShifterMixVariableProperties)}}},
        {39,
         "HarmonicShaperModule",
         {{"spfr", typeid(HarmonicShaperSplitFreqVariableProperties)},
          {"drve", typeid(HarmonicShaperDriveVariableProperties)},
          {"dyna", typeid(HarmonicShaperDynamicVariableProperties)},
          {"odvn", typeid(HarmonicShaperOddEvenVariableProperties)},
          {"tone", typeid(HarmonicShaperToneVariableProperties)},
          {"vol ", typeid(HarmonicShaperVolumeVariableProperties)},
          {"mix ", typeid(HarmonicShaperMixVariableProperties)}}},
        {35,
         "LoFiModule",
         {{"mix ", typeid(LofiMixVariableProperties)},
          {"ofst", typeid(LofiOffsetVariableProperties)},
          {"dthr", typeid(LofiDitherVariableProperties)},
          {"jttr", typeid(LofiJitterVariableProperties)},
          {"bdpt", typeid(LofiBitDepthVariableProperties)},
          {"srte", typeid(LofiSampleRateVariableProperties)}}}};
    return table;
}

// What a registered effect parameter is built on.
struct Seen {
    // The address of the descriptor, which shows whether two parameters share one object; the type
    // alone can't tell that.
    const void* descriptor = nullptr;
    // std::type_index has no default constructor, so void stands for "nothing recognised". No row
    // expects void, so a parameter that inspect() can't place fails the type comparison.
    std::type_index type = typeid(void);
    // The type bit expected in the variable's flags. It stays 0 when no value type matched.
    std::uint32_t typeFlag = 0;
};

// Tries one value type: fills seen and returns true if the variable is a SimpleParameter of T, and
// otherwise leaves seen as it was. A null variable also gives false, because dynamic_cast of a
// null pointer yields null.
template <class T> bool inspectAs(VariableBase* variable, Seen& seen, std::uint32_t typeFlag) {
    auto* parameter = dynamic_cast<SimpleParameter<T>*>(variable);
    if (!parameter) return false;
    // getDescriptor() yields the general descriptor type, but typeid on a reference to a
    // polymorphic object reports the class it was really built as. That is what makes the
    // comparison with the table's specific classes possible.
    seen = {&parameter->getDescriptor(), typeid(parameter->getDescriptor()), typeFlag};
    return true;
}

// Finds the value type by trial, since VariableBase is all that the lookup returns.
Seen inspect(VariableBase* variable) {
    Seen seen;
    // The || chain stops at the first type that fits, so at most one call fills seen. An effect
    // with a parameter of another enumeration type needs its own line here; without it the result
    // stays at its defaults and the registration test fails for that row.
    inspectAs<float>(variable, seen, eVariableTypeFloat) ||
        inspectAs<bool>(variable, seen, eVariableTypeBool) ||
        inspectAs<PUBLIC::eCH1ModeEnum>(variable, seen, eVariableTypeEnumeration) ||
        inspectAs<PUBLIC::eFSRangeEnum>(variable, seen, eVariableTypeEnumeration);
    return seen;
}

// Gives each test a fresh engine. Modules are made through the real factory and inserted into the
// main structure, so a test sees them as part of a running model and not as loose objects.
class EffectFixture : public ::testing::Test {
protected:
    // Has to come before the first make(), which needs the engine's factory, main module and
    // structure.
    void SetUp() override { engine.setUp(); }
    // Runs before the fixture's members are destroyed. Listeners that are local to a test body are
    // already gone by then, which is why the tests unsubscribe them first.
    void TearDown() override { engine.deinit(); }

    // A module of the factory in a new slot at the end of the main structure.
    Module* make(std::int32_t typeId) {
        // The tests don't remove the modules they make, so several of the same type can exist side
        // by side in one engine. The check is an EXPECT because GoogleTest's ASSERT macros can't
        // be used in a function that returns a value.
        Module* module = engine.factory()->create(typeId);
        EXPECT_NE(module, nullptr) << typeId;
        Structure& structure = *engine.mainModule()->structure();
        // 99 is simply past the few slots that a test creates, so the new slot goes last.
        structure.insertSlot(99, nullptr, eSlotOrdinary, module);
        return module;
    }
    // Gives null when the factory's module is not an M, so callers that use the result check it or
    // look something up through it first.
    template <class M> M* makeAs(std::int32_t typeId) { return dynamic_cast<M*>(make(typeId)); }
    // The module's own parameter under the id (not its slot's), null when none.
    static VariableBase* own(Module* module, const char* code) {
        // Goes through ParameterOwner to reach the map held by the module. The lookup uses find()
        // and so never adds an entry for an unknown code.
        const auto& variables = static_cast<ParameterOwner&>(*module).variables();
        auto entry = variables.find(id(code));
        return entry == variables.end() ? nullptr : entry->second;
    }
    // For ids of float rows only: a bool or enumeration parameter fails the cast just as a missing
    // id does. The reference belongs to the module's parameter and is valid as long as that module
    // is.
    static Parameter<float>& floatParameter(Module* module, const char* code) {
        auto* parameter = dynamic_cast<Parameter<float>*>(own(module, code));
        EXPECT_NE(parameter, nullptr) << code;
        return *parameter;
    }

    // Declared before engine, so it is constructed first and destroyed last. The engine's whole
    // lifetime therefore lies within this scope; swapping the two members would break that.
    TESTING::OwnerThreadScope owner;
    Engine engine;
};

// Compares complete id lists and not just the presence of each row, so a parameter that is missing
// and one that is registered in addition both fail.
TEST_F(EffectFixture, EveryEffectRegistersExactlyItsRowsAfterTheSoundModuleParameters) {
    for (const EffectRows& effect : registrationTable()) {
        SCOPED_TRACE(effect.name);
        Module* module = make(effect.typeId);
        // The four ids that these modules have besides their own rows. The limiter, with four
        // rows, must therefore show eight ids in all.
        std::vector<std::uint32_t> expected = {SoundModule::morphXId, SoundModule::morphYId,
                                               SoundModule::variationRecallId, fourCC("bYps")};
        for (const ExpectedRow& row : effect.rows)
            expected.push_back(id(row.id));
        // The registered ids are collected in the map's own order, which is ascending by number,
        // so the expected ones must be sorted the same way before the two vectors can be compared
        // element by element.
        std::sort(expected.begin(), expected.end());
        std::vector<std::uint32_t> registered;
        for (const auto& [variableId, variable] : static_cast<ParameterOwner&>(*module).variables())
            registered.push_back(variableId);
        EXPECT_EQ(registered, expected);

        for (const ExpectedRow& row : effect.rows) {
            SCOPED_TRACE(row.id);
            VariableBase* variable = own(module, row.id);
            // An ASSERT, since the lines below dereference the variable. It ends the whole test,
            // so later effects are not looked at after such a failure.
            ASSERT_NE(variable, nullptr);
            const Seen seen = inspect(variable);
            EXPECT_EQ(seen.type, row.descriptor);
            // Registered, of its type, hook only for posted sets.
            EXPECT_EQ(variable->flags(), eVariableRegistered | seen.typeFlag | eVariableHookOnPostedSets);
            // The literal numbers pin the flag bits themselves, which the symbolic check above
            // would not notice changing. 0x406 and 0x412 share 0x402 and differ only in the type
            // bit, 0x004 for float and 0x010 for bool. Enumeration rows have the symbolic check
            // alone.
            if (seen.typeFlag == eVariableTypeFloat) {
                EXPECT_EQ(variable->flags(), 0x406u);
            } else if (seen.typeFlag == eVariableTypeBool) {
                EXPECT_EQ(variable->flags(), 0x412u);
            }
        }
    }
}

// Similar parameters carry different codes in different modules, so a code must be looked up
// exactly as its own module spells it.
TEST_F(EffectFixture, IdsAreFourCharactersAndDifferFromModuleToModule) {
    // The first character lands in the highest byte: 'l' is 0x6C, 'a' is 0x61 and each padding
    // space is 0x20. Sorting ids by number therefore sorts them like their text.
    EXPECT_EQ(fourCC("la  "), 0x6C612020u);
    Module* modulator = make(44);
    Module* autoFilter = make(48);
    // The modulator writes its release and threshold as "rlse" and "thrs", the auto filter as
    // "rels" and "thrh". Each module must lack the other's spelling.
    for (const char* code : {"rlse", "thrs"}) {
        EXPECT_NE(own(modulator, code), nullptr) << code;
        EXPECT_EQ(own(autoFilter, code), nullptr) << code;
    }
    for (const char* code : {"rels", "thrh"}) {
        EXPECT_EQ(own(modulator, code), nullptr) << code;
        EXPECT_NE(own(autoFilter, code), nullptr) << code;
    }
    auto* chorus = makeAs<Chorus1Module>(18);
    ASSERT_NE(own(chorus, "lfoR"), nullptr);
    // The chorus member is called rate, yet it is registered as "lfoR". Comparing addresses proves
    // that this very member is the descriptor; the two lookups after it show that case counts and
    // that the member's name is no id.
    EXPECT_EQ(inspect(own(chorus, "lfoR")).descriptor, &chorus->rate);
    EXPECT_EQ(own(chorus, "lfor"), nullptr);
    EXPECT_EQ(own(chorus, "rate"), nullptr);
    EXPECT_NE(own(make(25), "la  "), nullptr);
}

// Most descriptors are one object for all modules of a type, but some are members of the module.
// Two modules of the same type are alive together here, so equal addresses mean sharing and
// different ones mean separate objects.
TEST_F(EffectFixture, ASecondModuleSharesTheStaticDescriptorsButHasItsOwnMembers) {
    struct Case {
        std::int32_t typeId;
        // The one row whose descriptor belongs to the module; the other rows of that type are
        // expected to be shared.
        const char* memberId; // null: every descriptor shared
        // Fetches the address of the member from a given module. The casts are to references, so a
        // module of the wrong class throws std::bad_cast instead of giving a null address.
        std::function<const void*(Module*)> member;
    };
    // Module 38 stands for the effects without a member descriptor, so all five of its rows must
    // give equal addresses.
    const std::vector<Case> cases = {
        {44, "rate", [](Module* m) -> const void* { return &dynamic_cast<AMModulatorModule&>(*m).rate; }},
        {18, "lfoR", [](Module* m) -> const void* { return &dynamic_cast<Chorus1Module&>(*m).rate; }},
        {19, "mfrq", [](Module* m) -> const void* { return &dynamic_cast<Chorus2Module&>(*m).rate; }},
        {41, "rate", [](Module* m) -> const void* { return &dynamic_cast<PhaserModule&>(*m).rate; }},
        {42, "rate", [](Module* m) -> const void* { return &dynamic_cast<FlangerModule&>(*m).rate; }},
        {33, "shft", [](Module* m) -> const void* { return &dynamic_cast<FreqShifterModule&>(*m).amount; }},
        {38, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        Module* first = make(c.typeId);
        Module* second = make(c.typeId);
        // The search always succeeds as long as each type in cases also has a record in the table.
        // A new case for a type that isn't there would dereference end().
        const auto& rows =
            std::find_if(registrationTable().begin(), registrationTable().end(), [&](const EffectRows& e) {
                return e.typeId == c.typeId;
            })->rows;
        for (const ExpectedRow& row : rows) {
            SCOPED_TRACE(row.id);
            const void* a = inspect(own(first, row.id)).descriptor;
            const void* b = inspect(own(second, row.id)).descriptor;
            // The null test must come first, because comparing a std::string with a null pointer
            // is undefined. The std::string is needed since == on two const char pointers would
            // compare addresses and not text.
            if (c.memberId && std::string(row.id) == c.memberId) {
                EXPECT_EQ(a, c.member(first));
                EXPECT_EQ(b, c.member(second));
                EXPECT_NE(a, b);
            } else {
                EXPECT_EQ(a, b);
            }
        }
    }
}

// The limit counts characters and is inclusive: "Out Gain" has eight, so "gain" of module 25 shows
// it at 8 and falls back to "Gain" at 7. In the same way "Shift Range" fits exactly into 11. A
// large limit such as 1000 doesn't pad the name.
TEST_F(EffectFixture, NamesByLengthFollowTheRows) {
    struct Case {
        std::int32_t typeId;
        const char* id;
        std::size_t maxLength;
        const char* name;
    };
    for (const Case& c :
         {Case{19, "lrdy", 3, "LR"}, Case{48, "coff", 20, "Cutoff"}, Case{25, "gain", 7, "Gain"},
          Case{25, "gain", 8, "Out Gain"}, Case{26, "gnl ", 7, "LoGain"}, Case{39, "odvn", 5, "Even"},
          Case{39, "odvn", 9, "OddEven"}, Case{18, "lfoR", 1000, "Modulation Rate"},
          Case{33, "rnge", 11, "Shift Range"}}) {
        std::string name;
        own(make(c.typeId), c.id)->getNameForLength(c.maxLength, name, false);
        EXPECT_EQ(name, c.name) << c.typeId << " '" << c.id << "' " << c.maxLength;
    }
}

// Checks sample rows from several modules, since parameters with the same id can differ: "mix "
// defaults to 100 in modules 47 and 48 but to 50 in module 19.
TEST_F(EffectFixture, RangesDefaultsAndValueTextsFollowTheRows) {
    EXPECT_FLOAT_EQ(floatParameter(make(19), "fdbk").getDescriptor().max, 95.5f);
    EXPECT_EQ(floatParameter(make(48), "mix ").getDescriptor().defaultValue, 100.0f);
    EXPECT_EQ(floatParameter(make(19), "mix ").getDescriptor().defaultValue, 50.0f);
    EXPECT_EQ(floatParameter(make(43), "slow").getDescriptor().defaultValue, 0.35f);
    EXPECT_EQ(floatParameter(make(43), "slow").getValue(), 0.35f) << "a new parameter starts at its default";
    EXPECT_EQ(floatParameter(make(47), "mix ").getDescriptor().defaultValue, 100.0f);
    EXPECT_EQ(floatParameter(make(33), "fdbk").getDescriptor().defaultValue, 0.0f);

    struct Case {
        std::int32_t typeId;
        const char* id;
        float value;
        const char* text;
    };
    // The ratio rows hold a value from 0 to 1 and show a ratio. The expected texts fit 1 / (1 -
    // value): 0 gives 1.00, 0.5 gives 2.00 and 1 gives inf. The shift amount is shown scaled by
    // 0.0001, so 5000 reads 0.50, and the sign is kept.
    for (const Case& c : {Case{18, "lfoR", 5.0f, "5.00 Hz"}, Case{41, "rate", 0.04f, "0.04 Hz"},
                          Case{25, "rtio", 0.5f, "2.00"}, Case{26, "rtl ", 0.5f, "2.00"},
                          Case{25, "rtio", 0.0f, "1.00"}, Case{26, "rth ", 1.0f, "inf"},
                          Case{33, "shft", 10000.0f, "1.00"}, Case{33, "shft", -10000.0f, "-1.00"},
                          Case{33, "shft", 5000.0f, "0.50"}, Case{33, "shft", 0.0f, "0.00"}}) {
        std::string text;
        EXPECT_TRUE(floatParameter(make(c.typeId), c.id).valueToString(c.value, text));
        EXPECT_EQ(text, c.text) << c.typeId << " '" << c.id << "' " << c.value;
    }

    // A unit or format of the row replaces the family's; the rest stays the family's.
    struct Texts {
        std::int32_t typeId;
        const char* id;
        const char* unit;
        const char* format;
    };
    // The strings are compared exactly, so "db" for module 39 and "dB" for module 38 are two
    // different expectations. The format isn't always what shapes the text: "rtl " has "%.0f"
    // here, yet its value 0.5 was shown above as "2.00".
    for (const Texts& c :
         {Texts{25, "atck", "ms", "%.1f"}, Texts{27, "rlse", "ms", "%.0f"}, Texts{39, "drve", "db", "%.1f"},
          Texts{38, "drve", "dB", "%.1f"}, Texts{35, "bdpt", "Bit", "%.1f"}, Texts{44, "rate", "", "%.2f"},
          Texts{19, "dlay", "Hz", "%.0f"}, Texts{26, "rtl ", "", "%.0f"}}) {
        const auto& descriptor = floatParameter(make(c.typeId), c.id).getDescriptor();
        EXPECT_EQ(descriptor.unit, c.unit) << c.typeId << " '" << c.id << "'";
        EXPECT_EQ(descriptor.format, c.format) << c.typeId << " '" << c.id << "'";
    }

    // Exponential, cubic and square rows normalise through their converters, the others linearly.
    struct Normalisation {
        std::int32_t typeId;
        const char* id;
        bool nonLinear;
        float halfway; // the value at the normalised 0.5
    };
    // The flag is checked apart from the value because the midpoint alone can't tell the curves
    // apart: "rels" and "hold" of module 46 both give 500 at 0.5, but only "rels" is non-linear.
    // For "shft" the linear midpoint is 0, as its range is symmetric.
    for (const Normalisation& c :
         {Normalisation{47, "atck", true, 7.0711f}, Normalisation{46, "atck", true, 25.0f},
          Normalisation{46, "rels", true, 500.0f}, Normalisation{46, "hold", false, 500.0f},
          Normalisation{25, "rlse", true, 100.0f}, Normalisation{45, "mix ", false, 50.0f},
          Normalisation{33, "shft", false, 0.0f}}) {
        const auto& descriptor = floatParameter(make(c.typeId), c.id).getDescriptor();
        EXPECT_EQ(descriptor.hasFlag(PUBLIC::eVariableInfoNonLinear), c.nonLinear)
            << c.typeId << " '" << c.id << "'";
        // The tolerance is needed because 7.0711 is a rounded expectation; an exact comparison
        // would fail.
        EXPECT_NEAR(descriptor.fromNormalized(0.5f), c.halfway, 1e-3f) << c.typeId << " '" << c.id << "'";
    }

    auto* mode = dynamic_cast<Parameter<PUBLIC::eCH1ModeEnum>*>(own(make(18), "mode"));
    ASSERT_NE(mode, nullptr);
    const auto& modes = mode->getDescriptor();
    std::string text;
    // An enumeration value out of range falls back to value 0 and not to the nearest valid one: 3
    // becomes 0, while 2, which is valid, stays 2.
    EXPECT_EQ(modes.clamp(static_cast<PUBLIC::eCH1ModeEnum>(3)), static_cast<PUBLIC::eCH1ModeEnum>(0));
    EXPECT_EQ(modes.clamp(static_cast<PUBLIC::eCH1ModeEnum>(2)), static_cast<PUBLIC::eCH1ModeEnum>(2));
    EXPECT_TRUE(modes.valueToString(modes.clamp(static_cast<PUBLIC::eCH1ModeEnum>(3)), text));
    EXPECT_EQ(text, "Chorus");

    auto* range = dynamic_cast<Parameter<PUBLIC::eFSRangeEnum>*>(own(make(33), "rnge"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->getDescriptor().steps, 4);
    // text still holds "Chorus" from the check before, so this also requires getValueText() to
    // replace the string and not append to it. No value has been set, so the text is that of a new
    // parameter.
    EXPECT_TRUE(range->getValueText(text, false));
    EXPECT_EQ(text, "+/- 1");
    // With four steps, 7 is out of range and goes to 0, the same rule as for the chorus mode.
    EXPECT_EQ(range->getDescriptor().clamp(static_cast<PUBLIC::eFSRangeEnum>(7)),
              static_cast<PUBLIC::eFSRangeEnum>(0));
}

// The amount's descriptor is a member of the module and can change while in use, so it needs a
// publisher of its own to tell subscribers about it.
TEST_F(EffectFixture, EachShiftAmountHasItsPublisherAndItsScale) {
    auto* shifter = makeAs<FreqShifterModule>(33);
    ASSERT_NE(shifter, nullptr);
    EXPECT_NE(shifter->amount.getPublisher(), nullptr);
    EXPECT_TRUE(shifter->amount.hasFlag(PUBLIC::eVariableInfoChangeable));
    // Maps a value of 10000 to 1, which gives the "1.00" expected for "shft" in the value text
    // test.
    EXPECT_EQ(shifter->amount.displayScale, 0.0001f);
    EXPECT_EQ(shifter->amount.unit, "Hz");
    // A variable on a changeable descriptor hears of its range changes.
    TESTING::RecordingSubscriber listener;
    // Subscribes through the parameter but checks at the descriptor's publisher, which proves that
    // the parameter passes the subscription on to the module's own descriptor.
    floatParameter(shifter, "shft").subscribeDescriptor(&listener, 7);
    EXPECT_TRUE(shifter->amount.getPublisher()->isSubscribed(&listener));
    // The listener is local to this test while the module lives until TearDown(), so it has to be
    // taken off before it goes out of scope.
    floatParameter(shifter, "shft").unsubscribeDescriptor(&listener);
}

// Reads the raw stream back word by word to pin the order of the stored parameters. By id "fdbk"
// would come before "rnge", so neither ascending ids nor the table's order, where "rnge" is last,
// would put it first.
TEST_F(EffectFixture, TheShiftRangeIsWrittenBeforeTheOtherParameters) {
    auto* shifter = make(33);
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 1024));
    // The qualified name calls VariableOwner's own version without virtual dispatch, so the stream
    // starts with the variables and with nothing that a derived class might write around them.
    static_cast<ParameterOwner&>(*shifter).VariableOwner::write(stream, TOOLS::eStreamVariables);
    // Writing leaves the position behind the data, so it goes back to the start before the reads.
    // These must follow the written order, as each one moves the position on.
    stream.memoryStorage.seek64(0, 0);
    EXPECT_EQ(stream.readUInt32(), fourCC("varo"));
    EXPECT_EQ(stream.readUInt32(), 1u);
    EXPECT_EQ(stream.readUInt32(), 8u)
        << "five rows and three sound-module parameters ('bYps' is not stored)";
    EXPECT_EQ(stream.readUInt32(), fourCC("rnge"));
}

TEST_F(EffectFixture, EffectsHaveOneAudioInputAndOutputAndNoMidiPins) {
    // Walks the list of internal effects itself and not the table above, so an effect added there
    // is covered without a change to this test.
    for (const InternalEffectRow& row : internalEffects) {
        Module* module = make(row.typeId);
        EXPECT_EQ(module->outside().audioInputCount(), 1u) << row.typeId;
        EXPECT_EQ(module->outside().audioOutputCount(), 1u) << row.typeId;
        EXPECT_EQ(module->outside().midiInputCount(), 0u) << row.typeId;
        EXPECT_EQ(module->outside().midiOutputCount(), 0u) << row.typeId;
    }
    // In its slot the audio runs through the effect and MIDI passes it by.
    Module* effect = make(27);
    auto* slot = dynamic_cast<SlotBase*>(effect->parent());
    ASSERT_NE(slot, nullptr);
    // Seen from the inside, the slot's pins swap roles: its audioOutput(0) is the source that
    // feeds the effect, and its audioInput(0) takes the effect's result. For MIDI the source is
    // wired straight to the target.
    auto& q = slot->inside();
    EXPECT_EQ(TESTING::feeder(q.audioInput(0)), effect->outside().audioOutput(0));
    EXPECT_EQ(TESTING::feeder(effect->outside().audioInput(0)), q.audioOutput(0));
    EXPECT_EQ(TESTING::feeder(q.midiInput(0)), q.midiOutput(0));
}

// The public order is a separate list in each effect, so it is checked against the registered
// parameters. A listed id with no parameter behind it would make that index resolve to nothing.
TEST_F(EffectFixture, ThePublicOrderFindsTheRegisteredParameters) {
    Module* limiter = make(27);
    std::vector<std::uint32_t> ids;
    dynamic_cast<InternalFXModule&>(*limiter).listParameterIds(ids);
    // The order is the effect's own and neither sorted nor that of the registration table, which
    // starts with "lahd".
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{id("ingn"), id("rlse"), id("lahd"), id("gain")}));
    EXPECT_EQ(parameterAtPublicIndex(*limiter, 3), own(limiter, "gain"));
    // The limiter lists four ids, so 3 is the last index and 4, the first one past the end, gives
    // null.
    EXPECT_EQ(parameterAtPublicIndex(*limiter, 4), nullptr);
    EXPECT_EQ(parameterAtPublicIndex(*make(38), 0), nullptr) << "the distortion lists no ids";

    // Every listed id of an effect that registers its parameters finds one.
    for (const EffectRows& effect : registrationTable()) {
        Module* module = make(effect.typeId);
        // The vector is reused, so it is emptied to keep one effect's ids from being counted for
        // the next.
        ids.clear();
        dynamic_cast<InternalFXModule&>(*module).listParameterIds(ids);
        const auto& variables = static_cast<ParameterOwner&>(*module).variables();
        // Three ways to the same parameter have to agree: by public index, by id in the module's
        // map and through findParameter(). For an effect that lists no ids the loop does nothing.
        for (std::size_t i = 0; i < ids.size(); ++i) {
            ParameterBase* parameter = parameterAtPublicIndex(*module, i);
            EXPECT_NE(parameter, nullptr) << effect.name << " " << i;
            EXPECT_EQ(variables.count(ids[i]), 1u) << effect.name << " " << i;
            EXPECT_EQ(parameter, module->findParameter(ids[i]));
        }
    }
}

// Moves both parameters away from their fixed values first, so that the change back can be seen,
// and then checks the values as well as the order in which they were set.
TEST_F(EffectFixture, FixedValuesAreSetInOrderFromTheirTexts) {
    Module* chorus = make(19);
    Parameter<float>& phase = floatParameter(chorus, "phsl");
    auto* sync = dynamic_cast<Parameter<bool>*>(own(chorus, "sync"));
    ASSERT_NE(sync, nullptr);
    phase.setValue(90.0f, eThreadImmediate);
    sync->setValue(true, eThreadImmediate);
    // A switch's own words are "triggering" and "triggered"; the table's "Off" still reaches it.
    EXPECT_FALSE(sync->setValueFromText("Off", eThreadImmediate));
    // Subscribed only after the preparing sets, so those leave no messages and the two received
    // later come from applyFixedValues() alone. The cookies 1 and 2 tell which parameter sent
    // each.
    TESTING::RecordingSubscriber listener;
    phase.subscribe(&listener, 1);
    sync->subscribe(&listener, 2);

    EXPECT_TRUE(dynamic_cast<InternalFXModule&>(*chorus).applyFixedValues(eThreadImmediate));
    EXPECT_EQ(phase.getValue(), 0.0f);
    EXPECT_FALSE(sync->getValue());
    // Must hold before the messages are indexed. It also shows that each of the two parameters is
    // reported once.
    ASSERT_EQ(listener.received.size(), 2u);
    EXPECT_EQ(listener.received[0].cookie, 1u) << "'phsl' first, then 'sync'";
    EXPECT_EQ(listener.received[1].cookie, 2u);
    phase.unsubscribe(&listener);
    sync->unsubscribe(&listener);

    // An effect without fixed values and the bare base set nothing.
    EXPECT_TRUE(dynamic_cast<InternalFXModule&>(*make(27)).applyFixedValues(eThreadImmediate));
    // Built directly, without factory or slot, to check the base class's own behaviour: the id
    // list stays empty and having nothing to apply still counts as success.
    InternalFXModule base;
    std::vector<std::uint32_t> ids;
    base.listParameterIds(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(base.applyFixedValues(eThreadImmediate));
}

// Puts one page into each of the three containers, so the check shows both what beginContent()
// removes and that container 1 is left alone.
TEST_F(EffectFixture, ANewContentDropsThePagesOfContainersZeroAndTwo) {
    auto* effect = dynamic_cast<InternalFXModule*>(make(25));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->readerVersion(), 1);
    // The same -1 is passed for each page, so the container is chosen by the number k that the
    // page was made with.
    for (std::int32_t k = 0; k < 3; ++k)
        effect->insertPage(new ControllerPage(effect, k), -1);
    effect->beginContent();
    EXPECT_TRUE(effect->container(0)->pages().empty());
    EXPECT_EQ(effect->container(1)->pages().size(), 1u);
    EXPECT_TRUE(effect->container(2)->pages().empty());

    TESTING::RecordingSubscriber listener;
    effect->subscribe(&listener, 0);
    // Only a call with true sends a message, and it sends exactly one. The call with false comes
    // first, while the record is still empty, so that its silence can be checked.
    effect->endOfDocument(false);
    EXPECT_TRUE(listener.received.empty());
    effect->endOfDocument(true);
    EXPECT_EQ(listener.messages(), std::vector<int>{eMessageNameChanged});
    effect->unsubscribe(&listener);
}

} // namespace
} // namespace OV::V2IMPORT
