// The object factory: creation by type id with the stamped record values, class names from the
// module-type names, shutdown, and the flush of released objects with its immediate-release flag.
#include "ImporterTestSupport.h"
#include "LoggedObject.h"
#include "SignalGraphTestSupport.h"
#include "gp/FourCC_GP.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/ObjectRecordImpl_V2IMPORT.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/ExternalPlugInModule_V2IMPORT.h"
#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/ObjectRecordTable_V2IMPORT.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using GP::fourCC;
using TESTING::LoggedObject;
using TESTING::TestModule;

using InverterLike = NoRTObjectRecordImpl<1000, TestModule, fourCC("invt"), fourCC("vifx")>;
using UnnamedRecord = NoRTObjectRecordImpl<77, TestModule, fourCC("zzzz"), fourCC("test")>;
using RenamedRecord = NoRTObjectRecordImpl<77, TestModule, fourCC("rvb1"), fourCC("vifx")>;

// Gives each test a factory of its own with the standard records and no engine. Objects made by
// create belong to the caller, hence the unique_ptr around each result.
class FactoryFixture : public ::testing::Test {
protected:
    void SetUp() override { registerObjectRecords(factory, nullptr); }

    // Declared before the factory and so destroyed after it: the scope still holds while the
    // factory is torn down.
    TESTING::OwnerThreadScope owner;
    ObjectFactory factory;
};

// An unknown id must leave no trace. The publisher count shows that no object was built and then
// discarded, and the size of the map shows that looking up an id does not add an entry, as
// operator[] on a map would.
TEST_F(FactoryFixture, TypesWithoutARecordMakeNothing) {
    const std::size_t records = factory.recordsByTypeId().size();
    const std::int32_t publishers = livePublisherCount.load();
    for (const std::int32_t typeId : {0, 9, 17, 50, 54, -1}) {
        EXPECT_EQ(factory.create(typeId), nullptr) << typeId;
        EXPECT_EQ(factory.record(typeId), nullptr) << typeId;
    }
    EXPECT_EQ(livePublisherCount.load(), publishers) << "an object was made";
    EXPECT_EQ(factory.recordsByTypeId().size(), records);
}

// The main module's record carries neither object nor group code. Such a module gets an empty
// class name, not the "?Unknown?" of a code without a name.
TEST_F(FactoryFixture, TypeOneIsTheMainModuleWithoutCodesOrName) {
    std::unique_ptr<Module> module(factory.create(MainModule::factoryTypeId));
    ASSERT_NE(dynamic_cast<MainModule*>(module.get()), nullptr);
    EXPECT_EQ(module->objectTypeId(), 1);
    EXPECT_EQ(module->objectCode(), 0u);
    EXPECT_EQ(module->groupCode(), 0u);
    EXPECT_EQ(module->className(), "");
    EXPECT_EQ(module->transport(), nullptr) << "the transport comes with attach";
    EXPECT_EQ(factory.recordsByObjectCode().count(0), 0u) << "a record without codes is kept by type id only";
}

TEST_F(FactoryFixture, TheMixerRowsMakeTheStagesAndTheChannelWithoutCodes) {
    // The class check is a function pointer, which works because the lambdas below capture
    // nothing. An AuxStage also passes the cast to ChannelOutputStage, so the case for type 3 has
    // to rule it out explicitly.
    struct Case {
        std::int32_t typeId;
        bool (*isClass)(Module*);
    };
    const Case cases[] = {
        {2, [](Module* m) { return dynamic_cast<ChannelInputStage*>(m) != nullptr; }},
        {3, [](Module* m) { return dynamic_cast<ChannelOutputStage*>(m) && !dynamic_cast<AuxStage*>(m); }},
        {4, [](Module* m) { return dynamic_cast<AuxStage*>(m) != nullptr; }},
        {12, [](Module* m) { return dynamic_cast<MixerChannelModule*>(m) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        std::unique_ptr<Module> module(factory.create(c.typeId));
        ASSERT_NE(module, nullptr);
        EXPECT_TRUE(c.isClass(module.get()));
        EXPECT_EQ(module->objectTypeId(), c.typeId);
        EXPECT_EQ(module->objectCode(), 0u);
        EXPECT_EQ(module->className(), "");
    }
    std::unique_ptr<Module> mixer(factory.create(11));
    ASSERT_NE(dynamic_cast<MixerModule*>(mixer.get()), nullptr);
    // The map is keyed by signed integers, so the unsigned code is cast for the lookup. Unlike its
    // channel and stages, the mixer does have a code.
    EXPECT_EQ(factory.recordsByObjectCode().at(static_cast<std::int32_t>(fourCC("vsnd")))->typeId(), 11);
}

// Some class names are spelled out as samples; after that every row of the effect table is made
// and compared with its record.
TEST_F(FactoryFixture, ThePlugInAndEveryEffectOfTheEffectTableAreMadeWithTheirCodes) {
    struct Case {
        std::int32_t typeId;
        const char* className;
    };
    for (const Case& c : {Case{18, "Easy Chorus"}, Case{26, "Multi Compressor"},
                          Case{33, "Frequency Shifter"}, Case{35, "Lo-Fi"}, Case{44, "Amplitude Mod"},
                          Case{49, "Mic Conditioner"}, Case{1000, "Inverter"}}) {
        std::unique_ptr<Module> module(factory.create(c.typeId));
        ASSERT_NE(module, nullptr) << c.typeId;
        EXPECT_EQ(module->className(), c.className);
    }
    std::unique_ptr<Module> plugIn(factory.create(10));
    ASSERT_NE(dynamic_cast<ExternalPlugInModule*>(plugIn.get()), nullptr);
    EXPECT_EQ(plugIn->objectCode(), fourCC("ssnd"));
    EXPECT_EQ(plugIn->groupCode(), fourCC("ssnd"));
    EXPECT_EQ(plugIn->className(), "Single Sound");

    // The row is taken by reference because the effect must point to the table's own row; a copy
    // would have another address and fail the comparison.
    for (const InternalEffectRow& row : internalEffects) {
        std::unique_ptr<Module> module(factory.create(row.typeId));
        auto* effect = dynamic_cast<InternalFXModule*>(module.get());
        ASSERT_NE(effect, nullptr) << row.typeId;
        EXPECT_EQ(effect->effectRow(), &row) << row.typeId;
        EXPECT_EQ(module->objectTypeId(), row.typeId);
        EXPECT_EQ(module->objectCode(), fourCharacterId(row.objectCode)) << row.typeId;
        EXPECT_EQ(module->groupCode(), fourCC("vifx")) << row.typeId;
        // "?Unknown?" is what a code gets when it has no entry among the module-type names, so
        // each effect in the table must have one.
        EXPECT_NE(module->className(), "?Unknown?") << row.typeId;
        EXPECT_EQ(factory.recordsByObjectCode().at(static_cast<std::int32_t>(module->objectCode())),
                  factory.record(row.typeId));
    }
    // The temporary owner lives until the end of the whole statement, so the object still exists
    // while the cast examines it.
    EXPECT_NE(dynamic_cast<LimiterModule*>(std::unique_ptr<Module>(factory.create(27)).get()), nullptr);
    EXPECT_NE(dynamic_cast<FreqShifterModule*>(std::unique_ptr<Module>(factory.create(33)).get()), nullptr);
}

// Type 1000 already has a record from the fixture, which is replaced here, while 77 is new. Both
// must stamp their codes on the object, and the map by code must lead to the same record as the
// map by type id.
TEST_F(FactoryFixture, CodedRecordsAreStampedAndNamedFromTheModuleTypeNames) {
    factory.registerRecord<InverterLike>();
    factory.registerRecord<UnnamedRecord>();
    struct Case {
        std::int32_t typeId;
        std::uint32_t objectCode, groupCode;
        const char* className;
    };
    for (const Case& c : {Case{1000, fourCC("invt"), fourCC("vifx"), "Inverter"},
                          Case{77, fourCC("zzzz"), fourCC("test"), "?Unknown?"}}) {
        std::unique_ptr<Module> module(factory.create(c.typeId));
        ASSERT_NE(module, nullptr) << c.typeId;
        EXPECT_EQ(module->objectTypeId(), c.typeId);
        EXPECT_EQ(module->objectCode(), c.objectCode);
        EXPECT_EQ(module->groupCode(), c.groupCode);
        EXPECT_EQ(module->className(), c.className);
        EXPECT_EQ(factory.recordsByObjectCode().at(static_cast<std::int32_t>(c.objectCode)),
                  factory.record(c.typeId));
    }
}

// Both records use type 77 but different object codes. Replacing only the entry by type id would
// leave the old code "zzzz" leading to a record no longer in use.
TEST_F(FactoryFixture, ASecondRecordForATypeReplacesTheFirst) {
    factory.registerRecord<UnnamedRecord>();
    factory.registerRecord<RenamedRecord>();
    std::unique_ptr<Module> module(factory.create(77));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->className(), "Easy Reverb");
    EXPECT_EQ(factory.recordsByObjectCode().count(static_cast<std::int32_t>(fourCC("zzzz"))), 0u)
        << "the replaced record is gone from both maps";
}

TEST_F(FactoryFixture, AfterShutdownNothingIsMadeAndTheEngineIsGone) {
    // Declared before the factory that refers to it, so the engine is destroyed last.
    Engine engine;
    ObjectFactory engineFactory;
    registerObjectRecords(engineFactory, &engine);
    EXPECT_EQ(engineFactory.engine(), &engine);
    // Adds a record after the standard ones, to show that shutdown also drops records registered
    // later.
    engineFactory.registerRecord<InverterLike>();
    engineFactory.shutdown();
    EXPECT_EQ(engineFactory.engine(), nullptr);
    EXPECT_TRUE(engineFactory.recordsByTypeId().empty());
    EXPECT_TRUE(engineFactory.recordsByObjectCode().empty());
    // The range reaches a little past both ends of the ids used here, from below 0 to just above
    // 1000.
    for (std::int32_t typeId = -2; typeId <= 1001; ++typeId)
        ASSERT_EQ(engineFactory.create(typeId), nullptr) << typeId;
}

// Retired objects and those queued for deletion are kept in separate lists. A flush without force
// touches neither, so the log stays empty. Shutdown releases both, and each object is
// deinitialized and deleted before the next one's turn.
TEST_F(FactoryFixture, FlushWithoutForceLeavesListsAndFlag) {
    std::vector<std::string> log;
    auto* retired = new LoggedObject("retired", log);
    auto* queued = new LoggedObject("queued", log);
    factory.retire(retired);
    factory.queueForDeletion(queued);
    factory.flushReleased(false);
    EXPECT_EQ(factory.retiredList().size(), 1u);
    EXPECT_EQ(factory.deletionQueue().size(), 1u);
    EXPECT_FALSE(factory.immediateRelease());
    EXPECT_TRUE(log.empty());

    // Shutdown queues the retired objects behind those already queued.
    factory.shutdown();
    EXPECT_EQ(log, (std::vector<std::string>{"deinit queued", "delete queued", "deinit retired",
                                             "delete retired"}));
    EXPECT_TRUE(factory.retiredList().empty());
    EXPECT_TRUE(factory.deletionQueue().empty());
}

// A forced flush sets the immediate-release flag while it runs and must restore it even when an
// exception leaves it. The queue is worked through in order, so with the thrower first, the second
// object is still waiting afterwards.
TEST_F(FactoryFixture, TheFlagComesBackAfterADeinitThrows) {
    std::vector<std::string> log;
    auto* thrower = new LoggedObject("thrower", log);
    thrower->onDeinit = [] { throw std::runtime_error("deinit failed"); };
    auto* next = new LoggedObject("next", log);
    // Starts as false, so the final check also fails if the callback is not run at all.
    bool flagDuringDeinit = false;
    // A flush nested in a flush gives back the flag it found: still set.
    next->onDeinit = [&] {
        factory.flushReleased(true);
        flagDuringDeinit = factory.immediateRelease();
    };
    factory.queueForDeletion(thrower);
    factory.queueForDeletion(next);

    EXPECT_THROW(factory.flushReleased(true), std::runtime_error);
    EXPECT_FALSE(factory.immediateRelease());
    EXPECT_EQ(factory.deletionQueue().size(), 1u)
        << "what follows the failed object waits for the next flush";
    // The failed object has left the queue; its owner is the one to free it now.
    delete thrower;

    // The second flush takes up the remaining object. Its callback starts a nested flush, which
    // must restore the flag to true and not to false, as the outer flush is still running; only
    // the end of the outer one clears it.
    factory.flushReleased(true);
    EXPECT_TRUE(flagDuringDeinit);
    EXPECT_FALSE(factory.immediateRelease());
    // The last log entry shows that the object was deleted as well, not just deinitialized.
    EXPECT_EQ(log.back(), "delete next");
}

} // namespace
} // namespace OV::V2IMPORT
