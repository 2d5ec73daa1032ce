// What the engine objects register from their rows: the slots' bypass over the link group, the
// module's parameters before its slot's, the main module's and the engine's variables.
#include "SignalGraphTestSupport.h"
#include "VariableTestSupport.h"
#include "gp/FourCC_GP.h"
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"

#include <gtest/gtest.h>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using AB::eThreadCurrent;
using AB::eThreadImmediate;
using AB::eThreadPosted;

constexpr std::uint32_t slotBypassId = 0x62797073; // 'byps'

class SlotRegistration : public TESTING::GraphFixture {
protected:
    static Parameter<bool>* bypassOf(SlotBase* slot) {
        return dynamic_cast<Parameter<bool>*>(
            static_cast<ParameterOwner*>(slot)->findParameter(slotBypassId));
    }
};

TEST_F(SlotRegistration, BypassParameterSpreadsOverTheLinkGroup) {
    auto* shared = new TESTING::TestModule({2, 2, 1, 1});
    SlotBase* master = addSlot(shared);
    SlotBase* linked = addSlot(new TESTING::TestModule);
    SlotBase* alone = addSlot(new TESTING::TestModule);
    ASSERT_TRUE(linkSlot(linked, master, 1));

    Parameter<bool>* bypass = bypassOf(linked);
    ASSERT_NE(bypass, nullptr);
    EXPECT_EQ(bypass->flags() & 0x1403u, 0x1003u); // flags 1 and 2, the immediate-only hook, no 0x400
    EXPECT_FALSE(bypass->getValue());

    // Only immediate sets reach the slot.
    bypass->setValue(true, eThreadPosted);
    EXPECT_FALSE(master->isBypassed());
    bypass->setValue(false, eThreadCurrent);
    bypass->setValue(true, eThreadImmediate);
    EXPECT_TRUE(master->isBypassed());
    EXPECT_TRUE(linked->isBypassed());
    EXPECT_FALSE(alone->isBypassed());
    // Read back through the master's own parameter.
    EXPECT_TRUE(bypassOf(master)->getValue());

    // The slot properties are kept out of the stored chunk.
    for (std::uint32_t id : {0u, 2u}) {
        PropertyBase* property = static_cast<PropertyOwner*>(master)->findProperty(id);
        ASSERT_NE(property, nullptr) << id;
        EXPECT_TRUE(property->hasFlag(eVariableTransient)) << id;
    }
}

TEST_F(SlotRegistration, LinksNeverCloseARing) {
    SlotBase* a = addSlot(new TESTING::TestModule);
    SlotBase* b = addSlot(new TESTING::TestModule);
    ASSERT_TRUE(linkSlot(a, b, 0));
    EXPECT_FALSE(linkSlot(b, a, 0)); // each the other's master
    EXPECT_EQ(b->linkMaster(), b);
    EXPECT_EQ(a->linkMaster(), b);
    // Set on the member, the bypass reaches its master.
    a->setBypass(true);
    EXPECT_TRUE(b->isBypassed());
    EXPECT_TRUE(a->isBypassed());
}

TEST_F(SlotRegistration, AModuleSearchesItsOwnParametersBeforeItsSlots) {
    auto* module = new TESTING::TestModule;
    SlotBase* slot = addSlot(module);
    static const FloatVariablePropertiesMinMaxDef gain(0.0f, 1.0f, 0.5f);
    auto* own = static_cast<ParameterOwner*>(module)->addSimpleParameter(gain, 7);
    auto* parameters = static_cast<ParameterOwner*>(module);
    ASSERT_EQ(parameters->parameterCount(), 2u);
    EXPECT_EQ(parameters->parameterAt(0), own);
    EXPECT_EQ(parameters->parameterAt(1), static_cast<ParameterOwner*>(slot)->findParameter(slotBypassId));
    EXPECT_EQ(parameters->findParameter(slotBypassId), parameters->parameterAt(1));
}

TEST(EngineRegistration, MainModuleAndEngineVariables) {
    TESTING::OwnerThreadScope thread;
    TESTING::EngineScope scope;
    MainModule* main = scope.engine.mainModule();
    ASSERT_NE(main, nullptr);
    auto* tempo = dynamic_cast<Parameter<float>*>(static_cast<ParameterOwner*>(main)->findParameter(0));
    ASSERT_NE(tempo, nullptr);
    EXPECT_FLOAT_EQ(tempo->getValue(), 120.0f);
    // A standard parameter: its hook runs only for posted sets.
    EXPECT_TRUE(tempo->hasFlag(eVariableHookOnPostedSets));
    EXPECT_FALSE(tempo->hookAllowed(eThreadImmediate));
    EXPECT_TRUE(tempo->hookAllowed(eThreadPosted));
    auto* properties = static_cast<PropertyOwner*>(main);
    ASSERT_EQ(properties->propertyCount(), 3u);
    EXPECT_FALSE(properties->findProperty(1)->hasFlag(eVariableTransient));
    EXPECT_TRUE(properties->findProperty(3)->hasFlag(eVariableTransient));
    EXPECT_TRUE(properties->findProperty(4)->hasFlag(eVariableTransient));
    EXPECT_EQ(properties->findProperty(2), nullptr);
    ASSERT_NE(scope.engine.findProperty(Engine::touchedParameterPropertyId), nullptr);
    EXPECT_TRUE(scope.engine.findProperty(Engine::touchedParameterPropertyId)->hasFlag(eVariableRegistered));
}

} // namespace
} // namespace OV::V2IMPORT
