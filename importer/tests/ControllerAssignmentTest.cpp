// Controller pages, their sixteen assignments and the assignments' destinations: defaults and
// registration, mapping into the destination windows, gate and trigger buttons, relative mode,
// following targets, names and clearing.
#include "VariableTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/PerformancePresetsManager_V2IMPORT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using AB::eThreadCurrent;
using AB::eThreadImmediate;
using AB::eThreadPosted;
using TESTING::RecordingSubscriber;
using TESTING::TestOwner;
using Destination = ControllerAssignment::Destination;

// Checks how a controller page's assignments drive a target parameter and how moves of the target
// come back to them. Most tests share a fixture with an engine, one float target whose default is
// 0.25, and a page of container 0. A destination links an assignment to the target through a
// window of minimum and range: sets on the assignment are then checked on the target, and sets on
// the target on the assignment or its window. The last tests cover the registration flags of user
// and fixed pages and the stored form of the performance presets.
std::string nameAt(const VariableBase& variable, std::size_t length) {
    std::string text;
    variable.getNameForLength(length, text, false);
    return text;
}

// T must be the exact value type of the property: for another type the cast gives null. The
// assertion then leaves this helper only, and the calling test goes on with the failure recorded.
template <class T> void setProperty(VariableOwner& owner, std::uint32_t id, T value) {
    auto* property = dynamic_cast<Property<T>*>(owner.findVariable(id));
    ASSERT_NE(property, nullptr) << "property " << id;
    property->setValue(value, eThreadImmediate);
}

// A page of container 0 with its assignments, and a target parameter in an owner of its own, all
// in a set-up engine.
class AssignmentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The text is 13 characters long, like its key. No short form is given, so the "FltCtf"
        // expected in the tests has to be derived from this name.
        targetDescriptor.names[13] = "Filter Cutoff";
        // Ten steps over 0 to 1 make 0.1 the smallest step, which the expected windows of the
        // setRange test rely on.
        targetDescriptor.setSteps(10);
        // The link is set before init, so the owner is already part of the engine when it
        // initialises; the page below follows the same order.
        targetOwner.link = &scope.engine;
        targetOwner.init();
        target = new SimpleParameter<float>(targetDescriptor);
        target->setId(1);
        // From here the owner manages the target. The fixture keeps a plain pointer and never
        // deletes it.
        targetOwner.ParameterOwner::addVariable(target);
        target->initialise();
        page.setEngineLink(&scope.engine);
        page.init();
    }
    void TearDown() override {
        // The page goes first, because its destinations point at the target that the second owner
        // releases.
        page.deinit();
        targetOwner.deinit();
    }

    ControllerAssignment& assignment(std::int32_t id) { return *page.assignment(id); }
    // A destination of the target with the window given, on assignment id.
    Destination* addDestination(std::int32_t id, float minimum, float range) {
        auto* destination = new Destination(&assignment(id), target);
        // The window is set before the insertion, so the assignment meets the destination with its
        // final window.
        destination->setRange(minimum, range);
        assignment(id).insertDestination(destination, assignment(id).destinations().size());
        return destination;
    }

    // Members are destroyed in reverse order of declaration: the page and the target's owner go
    // before the engine, and the thread scope goes last.
    TESTING::OwnerThreadScope thread;
    // Outlives the engine, which deinitialises the released target at its end.
    FloatVariablePropertiesMinMaxDef targetDescriptor{0.0f, 1.0f, 0.25f};
    TESTING::EngineScope scope;
    TestOwner targetOwner;
    SimpleParameter<float>* target = nullptr;
    ControllerPage page{nullptr, 0};
};

// Ids 0 to 7 are knobs, with default 0.5 and the unit "%"; ids 8 to 15 are buttons, with default 0
// and no unit.
TEST_F(AssignmentFixture, PageRegistersSixteenAssignmentsKnobsThenButtons) {
    ASSERT_EQ(page.parameterCount(), 16u);
    for (std::int32_t id = 0; id < 16; ++id) {
        SCOPED_TRACE(id);
        ControllerAssignment& a = assignment(id);
        // The assignment has several bases, so the cast picks the one that parameterAt is compared
        // with.
        EXPECT_EQ(page.parameterAt(static_cast<std::size_t>(id)), static_cast<ParameterBase*>(&a));
        EXPECT_EQ(a.hasAssignmentFlag(eAssignmentButton), id >= 8);
        EXPECT_EQ(a.defaultValue, id <= 7 ? 0.5f : 0.0f);
        EXPECT_EQ(a.getValue(), a.defaultValue);
        EXPECT_EQ(a.unit, id <= 7 ? "%" : "");
        EXPECT_TRUE(a.ParameterBase::hasFlag(eVariableRegistered));
        EXPECT_FALSE(a.ParameterBase::hasFlag(eVariableHookOnPostedSets));
        // Its descriptor names (it is its own descriptor); the variable names follow the
        // destinations, of which there are none yet.
        std::string text;
        a.FloatVariablePropertiesMinMaxDef::getName(26, text, false);
        EXPECT_EQ(text, "---");
        EXPECT_EQ(a.fullName(), "Empty Controller Assignment");
        EXPECT_EQ(a.propertyCount(), 15u);
    }
    EXPECT_EQ(page.propertyCount(), 7u);
}

// A longer name appears at the length where it just fits: "Empty Assign" needs 12 characters,
// "Empty Assignment" 16 and the full name 27. The lengths 11 and 26 are one short of the next
// form. Below 5 no word fits, and the result is four dashes or nothing.
TEST_F(AssignmentFixture, NamesWithoutDestinationsFollowTheLength) {
    const std::pair<std::size_t, const char*> cases[] = {
        {3, ""},
        {4, "----"},
        {5, "Empty"},
        {8, "Empty"},
        {11, "Empty"},
        {12, "Empty Assign"},
        {16, "Empty Assignment"},
        {26, "Empty Assignment"},
        {27, "Empty Controller Assignment"},
        {40, "Empty Controller Assignment"},
    };
    for (const auto& [length, expected] : cases)
        EXPECT_EQ(nameAt(assignment(3), length), expected) << length;
}

// Property 6 holds the long names and property 5 the short ones. With two destinations the long
// ones are joined by a comma and a space, the short ones by a comma alone.
TEST_F(AssignmentFixture, DestinationsTakeTheTargetsNamesAndKnobDefault) {
    std::string defaultName;
    addDestination(2, 0.0f, 1.0f);
    ControllerAssignment& a = assignment(2);
    EXPECT_EQ(dynamic_cast<Property<std::string>*>(a.findProperty(6))->getValue(), "Filter Cutoff");
    EXPECT_EQ(dynamic_cast<Property<std::string>*>(a.findProperty(5))->getValue(), "FltCtf");
    // The length decides between the two: 40 has room for the 13 characters of the long name, 8
    // only for the short one.
    EXPECT_EQ(nameAt(a, 40), "Filter Cutoff");
    EXPECT_EQ(nameAt(a, 8), "FltCtf");
    a.getDefaultName(defaultName);
    EXPECT_EQ(defaultName, "Filter Cutoff");
    // A knob's default becomes its single target's default position.
    EXPECT_FLOAT_EQ(a.defaultValue, 0.25f);
    // A second destination, even on the same target, ends the single-target case, so the default
    // goes back from 0.25 to a knob's usual 0.5.
    addDestination(2, 0.0f, 1.0f);
    EXPECT_EQ(dynamic_cast<Property<std::string>*>(a.findProperty(6))->getValue(),
              "Filter Cutoff, Filter Cutoff");
    EXPECT_EQ(dynamic_cast<Property<std::string>*>(a.findProperty(5))->getValue(), "FltCtf,FltCtf");
    EXPECT_FLOAT_EQ(a.defaultValue, 0.5f);
    // The assignment is listed once although two of its destinations have this target.
    EXPECT_EQ(page.assignmentsTargeting(target), std::vector<ControllerAssignment*>{&a});
}

// The value sent is minimum + range x position. In the reversed window this is 1.0 - 1.0 x 0.3 =
// 0.7.
TEST_F(AssignmentFixture, ValuesMapIntoTheWindow) {
    struct Case {
        float minimum, range, value, sent;
    };
    const Case cases[] = {
        {0.2f, 0.5f, 0.4f, 0.4f}, // 0.2 + 0.5 x 0.4
        {0.0f, 1.0f, 0.7f, 0.7f},
        {1.0f, -1.0f, 0.3f, 0.7f}, // a negative range reverses the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Destination* d = addDestination(1, c.minimum, c.range);
        assignment(1).setValue(c.value, eThreadCurrent);
        EXPECT_NEAR(target->getValue(), c.sent, 1e-6f);
        EXPECT_NEAR(d->last(), c.sent, 1e-6f);
        // lastApplied keeps the controller's position while last keeps the value sent; the
        // reversed window tells them apart, with 0.3 and 0.7.
        EXPECT_NEAR(assignment(1).lastApplied(), c.value, 1e-6f);
        // Removes the destination, so that the next case does not drive the target through two
        // windows at once.
        assignment(1).clear();
    }
}

TEST_F(AssignmentFixture, RelativeModeMovesByTheChangeAndDragsTheWindow) {
    ControllerAssignment& a = assignment(0);
    setProperty(a, 12, true);
    EXPECT_TRUE(a.hasAssignmentFlag(eAssignmentRelativeMode));
    Destination* d = addDestination(0, 0.0f, 1.0f);
    // Both reference points are set by hand, so the set to 0.6 counts as a move of 0.1 from 0.5
    // and starts from the target value 0.3.
    d->setLast(0.3f);
    a.setLastApplied(0.5f);
    a.setValue(0.6f, eThreadCurrent);
    EXPECT_NEAR(target->getValue(), 0.4f, 1e-6f); // 0.3 + 1.0 x (0.6 - 0.5)

    // The target moved past the top of the window 0.2..0.7: the window follows it.
    d->setRange(0.2f, 0.5f);
    target->setValue(0.9f, eThreadImmediate);
    // The range stays 0.5 and the minimum moves to 0.9 - 0.5 = 0.4, which puts the top of the
    // window exactly on the target's new value.
    EXPECT_NEAR(d->minimum(), 0.4f, 1e-6f);
    EXPECT_NEAR(d->range(), 0.5f, 1e-6f);
    EXPECT_NEAR(d->last(), 0.9f, 1e-6f);
}

TEST_F(AssignmentFixture, GateAlternatesBetweenTheWindowEnds) {
    ControllerAssignment& a = assignment(9);
    // The cast gives the value the property's own enum type; with another type setProperty would
    // not find the property.
    setProperty(a, 8, static_cast<PUBLIC::CONTROLLERASSIGNMENT_PROPERTIES::eButtonBehavior>(eButtonGate));
    addDestination(9, 0.0f, 1.0f);
    // Gives the gate a known start: with the target at the low end, the first apply must send the
    // high end.
    target->setValue(0.0f, eThreadImmediate);
    for (float expected : {1.0f, 0.0f, 1.0f, 0.0f}) {
        // apply is called without a new value, so the alternation comes from the gate and not from
        // a position.
        a.apply(eThreadCurrent);
        EXPECT_FLOAT_EQ(target->getValue(), expected);
    }
}

// The threshold is inclusive: 0.49 neither moves the target nor sends a message, while 0.5 does
// both.
TEST_F(AssignmentFixture, TriggerFiresFromHalfWayAndAnnounces12) {
    ControllerAssignment& a = assignment(10);
    setProperty(a, 8, static_cast<PUBLIC::CONTROLLERASSIGNMENT_PROPERTIES::eButtonBehavior>(eButtonTrigger));
    addDestination(10, 0.0f, 1.0f);
    target->setValue(0.0f, eThreadImmediate);
    RecordingSubscriber seen;
    a.subscribe(&seen, 0);
    a.setValue(0.49f, eThreadCurrent);
    EXPECT_FLOAT_EQ(target->getValue(), 0.0f);
    EXPECT_TRUE(seen.messages().empty());
    a.setValue(0.5f, eThreadCurrent);
    EXPECT_FLOAT_EQ(target->getValue(), 1.0f);
    // The moved target is followed back (message 11) before the trigger is announced.
    const std::vector<int> messages = seen.messages();
    // Other messages may come before it, so only the last one and the number of trigger messages
    // are checked. The check for an empty list must stop the test, since back() needs an element.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), eMessageTriggered);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), eMessageTriggered), 1);
    EXPECT_EQ(a.getValue(), 0.0f); // a trigger has no position
    // The subscriber is a local object and the assignment outlives it, so it must be taken off
    // before the test ends.
    a.unsubscribe(&seen);
}

TEST_F(AssignmentFixture, ApplyRunsAsTheVariableFlagsAllow) {
    ControllerAssignment& a = assignment(4);
    addDestination(4, 0.0f, 1.0f);
    // Assignments start without this flag, as the registration test checks. With it the value is
    // still stored at once, but an immediate set does not reach the target.
    a.ParameterBase::setFlag(eVariableHookOnPostedSets);
    a.setValue(0.8f, eThreadImmediate);
    EXPECT_FLOAT_EQ(a.getValue(), 0.8f);
    EXPECT_FLOAT_EQ(target->getValue(), 0.25f); // not applied: only posted sets apply
    a.setValue(0.6f, eThreadPosted);
    EXPECT_NEAR(target->getValue(), 0.6f, 1e-6f);
}

// A range that is too small is raised to one step and keeps its sign, so -0.001 becomes -0.1. In
// the second case the far end would be 0.5 + 1.8 = 2.3; the range is kept and the minimum gives
// way by 0.3.
TEST_F(AssignmentFixture, SetRangeHoldsTheTargetsResolutionAndTheLimits) {
    struct Case {
        float minimum, range, expectedMinimum, expectedRange;
    };
    const Case cases[] = {
        {0.5f, 0.001f, 0.5f, 0.1f}, // below one of the target's 10 steps
        {0.5f, 1.8f, 0.2f, 1.8f},   // the far end is held at 2.0
        {-1.5f, 1.0f, -1.0f, 1.0f}, {0.5f, -0.001f, 0.5f, -0.1f}, {3.0f, 5.0f, 2.0f, 2.0f},
    };
    // One destination serves all the cases, because setRange replaces both the minimum and the
    // range.
    Destination* d = addDestination(5, 0.0f, 1.0f);
    for (const Case& c : cases) {
        d->setRange(c.minimum, c.range);
        EXPECT_NEAR(d->minimum(), c.expectedMinimum, 1e-6f) << c.minimum << ", " << c.range;
        EXPECT_NEAR(d->range(), c.expectedRange, 1e-6f) << c.minimum << ", " << c.range;
        // The window is the destination's two properties.
        EXPECT_NEAR(dynamic_cast<Property<float>*>(d->findProperty(0))->getValue(), c.expectedMinimum, 1e-6f);
        EXPECT_NEAR(dynamic_cast<Property<float>*>(d->findProperty(1))->getValue(), c.expectedRange, 1e-6f);
    }
}

// The way back is the inverse of the mapping, (target - minimum) / range, which has no answer for
// a range of 0.
TEST_F(AssignmentFixture, ASingleAssignmentFollowsItsTargetUnlessTheWindowIsEmpty) {
    ControllerAssignment& a = assignment(6);
    Destination* d = addDestination(6, 0.2f, 0.5f);
    target->setValue(0.6f, eThreadImmediate);
    EXPECT_NEAR(a.getValue(), 0.8f, 1e-6f); // (0.6 - 0.2) / 0.5

    // A stored window of range 0 maps everything to one point: the value stays.
    dynamic_cast<Property<float>*>(d->findProperty(1))->setValue(0.0f, eThreadImmediate);
    // setRange raises small ranges to one step, as the test before this one shows, so the range is
    // written through its property. The assertion confirms that the 0 has arrived.
    ASSERT_EQ(d->range(), 0.0f);
    target->setValue(0.9f, eThreadImmediate);
    EXPECT_NEAR(a.getValue(), 0.8f, 1e-6f);
    // With a range of 0 the inverse mapping would divide by zero and give infinity.
    EXPECT_TRUE(std::isfinite(a.getValue()));
}

TEST_F(AssignmentFixture, SwitchPropertiesAreBitsOfTheFlagWord) {
    struct Case {
        std::uint32_t id;
        eAssignemtFlags bit;
    };
    const Case cases[] = {
        {0, eAssignmentFootPedal1},    {14, eAssignmentFootPedal2}, {1, eAssignmentFootSwitch1},
        {2, eAssignmentFootSwitch2},   {3, eAssignmentMidiReceive}, {4, eAssignmentMidiSend},
        {12, eAssignmentRelativeMode},
    };
    ControllerAssignment& a = assignment(7);
    // Foot pedal 1 stays on through the loop, so each case shows that its switch sets and clears
    // its own bit and leaves another one alone.
    setProperty(a, 0, true);
    for (const Case& c : cases) {
        // This is the bit held on for the other cases; clearing it here would break their expected
        // values.
        if (c.id == 0) continue;
        setProperty(a, c.id, true);
        EXPECT_EQ(a.assignmentFlags(), eAssignmentFootPedal1 | c.bit) << c.id;
        setProperty(a, c.id, false);
        EXPECT_EQ(a.assignmentFlags(), std::uint32_t{eAssignmentFootPedal1}) << c.id;
    }
    // Sync master starts set (its descriptor's default) and clears only its own bit.
    setProperty(a, 13, false);
    // Coming after false, this set is a real change of the property and adds the bit beside that
    // of foot pedal 1.
    setProperty(a, 13, true);
    EXPECT_EQ(a.assignmentFlags(), eAssignmentFootPedal1 | eAssignmentSyncMaster);
}

// Three settings are changed and three messages are expected. The whole list is compared, so a
// missing, doubled or different message fails as well.
TEST_F(AssignmentFixture, KnobRangeAndButtonSettingsAnnounceARangeChange) {
    ControllerAssignment& a = assignment(11);
    RecordingSubscriber seen;
    // Listens at the assignment's publisher, while the trigger test subscribes to the assignment
    // itself.
    a.getPublisher()->subscribe(&seen, 0);
    setProperty(a, 7, 900);
    setProperty(a, 9, static_cast<PUBLIC::CONTROLLERASSIGNMENT_PROPERTIES::eButtonReaction>(1));
    setProperty(a, 8, static_cast<PUBLIC::CONTROLLERASSIGNMENT_PROPERTIES::eButtonBehavior>(eButtonGate));
    EXPECT_EQ(seen.messages(),
              (std::vector<int>{eMessageRangeChanged, eMessageRangeChanged, eMessageRangeChanged}));
    EXPECT_EQ(a.knobRange(), 900);
    a.getPublisher()->unsubscribe(&seen);
}

// Destinations, knob range, switches and value are first moved away from their defaults, so that
// each reset can be seen.
TEST_F(AssignmentFixture, ClearRemovesDestinationsAndResetsTheProperties) {
    ControllerAssignment& a = assignment(12);
    addDestination(12, 0.0f, 1.0f);
    addDestination(12, 0.1f, 0.5f);
    setProperty(a, 7, 900);
    setProperty(a, 12, true);
    setProperty(a, 14, true);
    a.setValue(0.7f, eThreadCurrent);
    a.clear();
    EXPECT_TRUE(a.destinations().empty());
    // The destination list keeps rows beside the destinations themselves, and both must be
    // emptied.
    EXPECT_EQ(a.destinationList().size(), 0u);
    EXPECT_EQ(a.getValue(), a.defaultValue);
    EXPECT_EQ(a.knobRange(), 270); // the descriptor's default, not the constructor's 360
    EXPECT_FALSE(a.hasAssignmentFlag(eAssignmentRelativeMode));
    EXPECT_FALSE(a.hasAssignmentFlag(eAssignmentFootPedal2));
    EXPECT_EQ(dynamic_cast<Property<std::string>*>(a.findProperty(6))->getValue(), "");
    EXPECT_EQ(nameAt(a, 40), "Empty Controller Assignment");
}

TEST_F(AssignmentFixture, ADestinationGoesWithItsTarget) {
    // A target in an owner of no engine is deinitialised as soon as its owner releases it.
    TestOwner local;
    local.init();
    // Uses the fixture's descriptor again, so the row and the names show "Filter Cutoff" for this
    // target too.
    auto* own = new SimpleParameter<float>(targetDescriptor);
    own->setId(1);
    local.ParameterOwner::addVariable(own);
    ControllerAssignment& a = assignment(13);
    // addDestination would link the fixture's own target, so the destination is made here for the
    // local one.
    a.insertDestination(new Destination(&a, own), 0);
    ASSERT_EQ(a.destinations().size(), 1u);
    EXPECT_EQ(a.destinationList().size(), 1u);
    // No window was set, so this is the range text of a destination as constructed.
    EXPECT_EQ(a.destinationList().row(0).rangeText, "100%");
    EXPECT_EQ(a.destinationList().row(0).targetName, "Filter Cutoff");
    local.deinit(); // message 3 of the target reaches the assignment
    // The assignment drops the destination by itself when the target goes; pointers to it must not
    // be used afterwards.
    EXPECT_TRUE(a.destinations().empty());
    EXPECT_EQ(a.destinationList().size(), 0u);
    EXPECT_EQ(nameAt(a, 8), "Empty");
}

// Container 2 gives a fixed page, container 0 a user page. Both are built in one engine, so their
// flags and descriptors can be compared directly.
TEST(ControllerPageRegistration, FixedPagesWithholdFlag2AndDescriptorsAreBuiltOnce) {
    TESTING::OwnerThreadScope thread;
    TESTING::EngineScope scope;
    ControllerPage user(nullptr, 0);
    ControllerPage fixed(nullptr, 2);
    for (ControllerPage* page : {&user, &fixed}) {
        page->setEngineLink(&scope.engine);
        page->init();
    }
    EXPECT_FALSE(user.isFixedPage());
    EXPECT_TRUE(fixed.isFixedPage());
    auto flagsOf = [](const VariableOwner& owner, std::uint32_t id) {
        // The id must exist, because the result is dereferenced without a test for null.
        return owner.findVariable(id)->flags();
    };
    for (std::uint32_t id : {1u, 2u, 3u}) {
        // The page owns parameters as well as properties, so the cast chooses in which of the two
        // sets the id is looked up.
        EXPECT_TRUE(flagsOf(static_cast<PropertyOwner&>(user), id) & eVariableRegistered) << id;
        EXPECT_FALSE(flagsOf(static_cast<PropertyOwner&>(fixed), id) & eVariableRegistered) << id;
    }
    for (std::uint32_t id : {1u, 5u, 7u}) {
        EXPECT_TRUE(flagsOf(static_cast<PropertyOwner&>(user), id) & eVariableTransient) << id;
    }
    const ControllerAssignment& onUser = *user.assignment(0);
    const ControllerAssignment& onFixed = *fixed.assignment(0);
    for (std::uint32_t id : {5u, 6u}) {
        // Comparing with the whole mask demands both bits on the user page; the line below demands
        // that neither is set on the fixed one.
        EXPECT_EQ(flagsOf(onUser, id) & 0x2002u, 0x2002u) << id;
        EXPECT_EQ(flagsOf(onFixed, id) & 0x2002u, 0u) << id;
    }
    for (std::uint32_t id : {8u, 9u, 12u}) {
        EXPECT_TRUE(flagsOf(onUser, id) & eVariableRegistered) << id;
        EXPECT_FALSE(flagsOf(onFixed, id) & eVariableRegistered) << id;
    }
    // One descriptor for every page's property and every assignment's property of a row.
    auto descriptorOf = [](const VariableOwner& owner, std::uint32_t id) {
        // The cast answers a Property only for bool rows, so this helper suits ids such as 1 and
        // 14 and not the text or number properties.
        return &dynamic_cast<const Property<bool>*>(owner.findVariable(id))->getDescriptor();
    };
    // Addresses are compared, not contents: both pages must use the very same descriptor object.
    EXPECT_EQ(descriptorOf(static_cast<PropertyOwner&>(user), 1),
              descriptorOf(static_cast<PropertyOwner&>(fixed), 1));
    EXPECT_EQ(descriptorOf(onUser, 14), descriptorOf(onFixed, 14));
    // Both pages are deinitialised while the engine still exists, as in the fixture's TearDown.
    for (ControllerPage* page : {&user, &fixed})
        page->deinit();
}

// The presets manager's page blocks carry every assignment's and destination's performance
// presets ('aspp', 'depp'); the counts stored are checked against what the page has.
TEST_F(AssignmentFixture, PageBlocksCarryTheAssignmentsPresets) {
    Destination* destination = addDestination(2, 0.0f, 1.0f);
    // The presets are created before anything is stored in them; the destination below follows the
    // same order.
    assignment(2).createPresets();
    // Assignment and destination use different slots and values, so a mix-up of the two on reading
    // would show. 0.75 and 0.125 are exact in binary floating point.
    assignment(2).performancePreset().store(5, 0.75f);
    destination->createPerformancePreset();
    destination->performancePreset().store(9, 0.125f);
    GP::MemoryStream written;
    written.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 1024);
    PerformancePresetsManager::writePageBlock(written, page);
    // After writing, the position equals the number of bytes written, so the copy ends there and
    // leaves out the unused rest of the storage.
    const std::vector<std::uint8_t> bytes(written.memoryStorage.data(),
                                          written.memoryStorage.data() + written.memoryStorage.getPosition());

    const auto readBack = [&](const std::vector<std::uint8_t>& block, std::uint32_t version) {
        // Clears what is already there, so that the checks after a read cannot pass on values from
        // before it.
        assignment(2).clearPerformancePresets();
        GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, block.data(), block.size());
        // This also moves the stream past the block version, and readPageBlock starts at what
        // follows.
        EXPECT_EQ(stream.readUInt32(), 1u) << "block version";
        return PerformancePresetsManager::readPageBlock(stream, page, version);
    };
    ASSERT_TRUE(readBack(bytes, 5));
    EXPECT_TRUE(assignment(2).performancePreset().used(5));
    EXPECT_FLOAT_EQ(assignment(2).performancePreset().value(5), 0.75f);
    // A neighbouring slot that was never stored must still be unused after the read.
    EXPECT_FALSE(assignment(2).performancePreset().used(4));
    EXPECT_FLOAT_EQ(destination->performancePreset().value(9), 0.125f);

    // Blocks written by hand: an empty 'aspp' or 'depp' is its tag, version 1 and the byte 0.
    const auto block = [](std::uint32_t assignments, std::uint32_t claimed, bool counted, std::uint32_t tag) {
        GP::MemoryStream stream;
        stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 1024);
        stream.writeUInt32(1);
        // With counted false, neither this count nor the destination counts are written, the form
        // read for versions before 4.
        if (counted) stream.writeUInt32(assignments);
        // The count written may exceed 16, but no more than 16 assignments follow: the block for
        // seventeen states a number that the page cannot match.
        for (std::uint32_t id = 0; id < assignments && id < 16; ++id) {
            // Only the first assignment gets the given tag, so a wrong one is met at the very
            // start of the list.
            stream.writeUInt32(id == 0 ? tag : GP::fourCC("aspp"));
            stream.writeUInt32(1);
            stream.writeUInt8(0);
            // Assignment 2 is the one with a destination in this test, so 1 matches the page and 2
            // claims one too many.
            const std::uint32_t destinations = id == 2 ? claimed : 0;
            if (counted) stream.writeUInt32(destinations);
            for (std::uint32_t d = 0; d < destinations; ++d) {
                stream.writeUInt32(GP::fourCC("depp"));
                stream.writeUInt32(1);
                stream.writeUInt8(0);
            }
        }
        return std::vector<std::uint8_t>(stream.memoryStorage.data(),
                                         stream.memoryStorage.data() + stream.memoryStorage.getPosition());
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint32_t version;
        bool read;
    };
    // A count below the page's own is accepted and one above it is refused. Without counts the
    // reader goes by the page's sixteen assignments, so the last block, which holds only two, ends
    // too early.
    const Case cases[] = {
        {"counted, as stored", block(16, 1, true, GP::fourCC("aspp")), 5, true},
        {"fewer assignments than the page has", block(3, 1, true, GP::fourCC("aspp")), 4, true},
        {"seventeen assignments", block(17, 1, true, GP::fourCC("aspp")), 5, false},
        {"a destination more than the assignment has", block(16, 2, true, GP::fourCC("aspp")), 5, false},
        {"another tag than 'aspp'", block(16, 1, true, GP::fourCC("xspp")), 5, false},
        {"the page's own counts before version 4", block(16, 1, false, GP::fourCC("aspp")), 3, true},
        {"cut short", block(2, 1, false, GP::fourCC("aspp")), 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // readBack clears assignment 2's presets before each read, so the cases do not build on
        // one another there.
        EXPECT_EQ(readBack(c.bytes, c.version), c.read);
    }
}

} // namespace
} // namespace OV::V2IMPORT
