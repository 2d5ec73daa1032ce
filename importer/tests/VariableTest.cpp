// Values, setting, gating, refreshing and texts of parameters and properties, and the variable
// classes bound to their owner object.
#include "VariableTestSupport.h"
#include "abFramework/BeatTickTime_AB.h"
#include "gp/FourCC_GP.h"
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/descriptors/IntFamilies_V2IMPORT.h"
#include "importer/framework/PlugInParameter_V2IMPORT.h"
#include "importer/framework/TouchedParameterInfo_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"

#include <gtest/gtest.h>

#include <utility>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using AB::eThreadCurrent;
using AB::eThreadImmediate;
using AB::eThreadPosted;
using TESTING::RecordingSubscriber;
using TESTING::TestOwner;

// The underlying type is fixed as int, so the enumeration can also hold numbers without an
// enumerator, such as the 4 used with the grid descriptor below.
enum class eColour : int { red = 0, green = 1, blue = 2, violet = 3 };

// A test with the test thread as owner thread and one initialised owner; variables are added
// through add() and released by the owner.
class VariableFixture : public ::testing::Test {
protected:
    void SetUp() override { owner.init(); }
    // Runs when the locals of the test body are already gone, which is why tests detach their
    // local subscribers themselves before they end.
    void TearDown() override { owner.deinit(); }

    // The id has to be set before registration, and initialise comes after it because it hands the
    // default to the owner's setter. Returning the concrete type saves the tests a cast.
    template <class V> V* addParameter(V* variable, std::uint32_t id) {
        variable->setId(id);
        owner.ParameterOwner::addVariable(variable);
        variable->initialise();
        return variable;
    }
    // A property is refreshed, not initialised. That does not run an in-property's setter, so a
    // property starts without the call with the default that a parameter makes.
    template <class V> V* addProperty(V* variable, std::uint32_t id) {
        variable->setId(id);
        owner.PropertyOwner::addVariable(variable);
        variable->refresh();
        return variable;
    }
    // The messages the subscriber saw, then forgets them.
    static std::vector<int> take(RecordingSubscriber& subscriber) {
        // Copying and clearing together means a later check sees just the messages that came after
        // this one.
        std::vector<int> seen = subscriber.messages();
        subscriber.received.clear();
        return seen;
    }

    TESTING::OwnerThreadScope thread;
    TestOwner owner;
    // Being a fixture member, this descriptor is still there when TearDown releases the variables
    // bound to it, unlike a descriptor local to a test.
    FloatVariablePropertiesMinMaxDef unit{0.0f, 1.0f, 0.25f};
};

TEST_F(VariableFixture, FloatsWithinTheToleranceAreNoChange) {
    auto* gain = addParameter(new SimpleParameter<float>(unit), 1);
    gain->setValue(0.5f, eThreadImmediate);
    RecordingSubscriber subscriber;
    gain->subscribe(&subscriber, 7);
    // 1e-21 is far below a float step at 0.5, so only a tolerance below it is visible through a
    // value that differs by it: the tolerance itself is checked on the equality directly.
    gain->setValue(0.5f + 1e-21f, eThreadImmediate);
    EXPECT_TRUE(take(subscriber).empty());
    // The two checks bracket the tolerance: a difference of 1e-21 counts as equal, one of 1e-20
    // does not.
    EXPECT_TRUE(VariableValueTraits<float>::equal(1e-21f, 0.0f));
    EXPECT_FALSE(VariableValueTraits<float>::equal(1e-20f, 0.0f));
    // Near 0.5 a float step is about 6e-8, so adding 1e-6 moves the value by some 17 steps and is
    // a real change.
    gain->setValue(0.5f + 1e-6f, eThreadImmediate);
    EXPECT_EQ(take(subscriber), std::vector<int>{eMessageValueChanged});
    gain->unsubscribe(&subscriber);
}

TEST(VariableValues, TimesCompareBeatAndTickOnly) {
    AB::BeatTickTime a(4, 120000);
    AB::BeatTickTime b = a;
    // Only this field differs now, and the two times still compare equal; a single tick more, set
    // below, is enough to make them differ.
    b.beats = 99.0;
    EXPECT_TRUE(VariableValueTraits<AB::BeatTickTime>::equal(a, b));
    b.tick = 120001;
    EXPECT_FALSE(VariableValueTraits<AB::BeatTickTime>::equal(a, b));
    EXPECT_EQ(VariableValueTraits<eColour>::typeFlag, 0x100u);
    EXPECT_EQ(VariableValueTraits<eColour>::kind, eValueKindInt);
}

TEST_F(VariableFixture, SlotsCarryEachKindAndEnumerationsTakeUnsignedNumbers) {
    RegisteredIntType<int> colours;
    colours.addValue(0, "Red", true, nullptr);
    colours.addValue(1, "Green", false, nullptr);
    colours.addValue(2, "Blue", false, nullptr);
    colours.addValue(3, "Violet", false, nullptr);
    RegisteredIntTypeVariableProperties<eColour> colourDescriptor(&colours);
    auto* colour = addProperty(new SimplePropertyFinal<eColour>(colourDescriptor), 2);
    EXPECT_EQ(colour->flags() & 0x100u, 0x100u);

    VariableValueSlot slot;
    // An enumeration stores itself as an int, but takes an unsigned number from a slot as well.
    // With `assigned` still false the value is not even looked at.
    slot.value = std::uint32_t{3};
    EXPECT_FALSE(colour->restoreValue(slot)) << "an unassigned slot is refused";
    slot.assigned = true;
    EXPECT_TRUE(colour->restoreValue(slot));
    EXPECT_EQ(colour->getValue(), eColour::violet);
    // A float is a kind the enumeration does not take. The refusal must leave the earlier value in
    // place, so violet is checked again.
    slot.value = 2.0f;
    EXPECT_FALSE(colour->restoreValue(slot));
    EXPECT_EQ(colour->getValue(), eColour::violet);

    StringVariablePropertiesBase text;
    SimpleVariablePropertiesBase<AB::BeatTickTime> time;
    IntTypeVariableProperties<unsigned, 0, 255, 0> count;
    auto* name = addProperty(new SimplePropertyFinal<std::string>(text), 3);
    auto* loop = addProperty(new SimplePropertyFinal<AB::BeatTickTime>(time), 4);
    auto* number = addProperty(new SimplePropertyFinal<unsigned>(count), 5);
    name->setValue("Lead", eThreadImmediate);
    loop->setValue(AB::BeatTickTime(2, 60000), eThreadImmediate);
    number->setValue(9u, eThreadImmediate);
    const std::pair<VariableBase*, int> kinds[] = {{name, eValueKindText},
                                                   {loop, eValueKindTime},
                                                   {number, eValueKindUnsigned},
                                                   {colour, eValueKindInt}};
    for (const auto& [variable, kind] : kinds) {
        VariableValueSlot stored;
        variable->storeValue(stored);
        EXPECT_TRUE(stored.assigned);
        // which() is the index of the type held by the variant, so the kind constants have to keep
        // the same order as the variant's types.
        EXPECT_EQ(stored.value.which(), kind);
    }
    // A slot moves between kinds, and a time goes back whole.
    VariableValueSlot shared;
    // The same slot is filled twice: the time replaces the text, and the text property must then
    // refuse the slot.
    name->storeValue(shared);
    loop->storeValue(shared);
    // Clears the property first, so the 2 and 60000 seen afterwards can only have come out of the
    // slot.
    loop->setValue(AB::BeatTickTime(0, 0), eThreadImmediate);
    EXPECT_TRUE(loop->restoreValue(shared));
    EXPECT_EQ(loop->getValue().beat, 2);
    EXPECT_EQ(loop->getValue().tick, 60000);
    EXPECT_FALSE(name->restoreValue(shared));
    VariableValueSlot defaults;
    // The property currently holds 9, so getting 0 shows that the descriptor's default was stored
    // and not the value. boost::get throws if the slot holds another type, which would fail the
    // test too.
    number->storeDefault(defaults);
    EXPECT_EQ(boost::get<std::uint32_t>(defaults.value), 0u);
}

TEST_F(VariableFixture, ParameterSetsAreClampedAnnouncedOnceAndForcedByTheFlag) {
    auto* gain = addParameter(new SimpleParameter<float>(unit), 1);
    EXPECT_FLOAT_EQ(gain->getValue(), 0.25f);
    EXPECT_EQ(gain->flags() & 0xFFu, 4u);
    RecordingSubscriber subscriber;
    gain->subscribe(&subscriber, 1);
    gain->setValue(1.5f, eThreadImmediate);
    EXPECT_EQ(gain->getValue(), 1.0f);
    EXPECT_EQ(take(subscriber), std::vector<int>{eMessageValueChanged});
    // The clamp comes before the comparison: 1.5 becomes 1.0, which equals the stored value, so
    // nothing is announced. Comparing the raw 1.5 with 1.0 would announce a change on each such
    // set.
    gain->setValue(1.5f, eThreadImmediate);
    EXPECT_TRUE(take(subscriber).empty());
    // With this flag the same set is announced although the stored value stays 1.0.
    gain->setFlag(eVariableAlwaysChanged);
    gain->setValue(1.5f, eThreadImmediate);
    EXPECT_EQ(take(subscriber), std::vector<int>{eMessageValueChanged});

    // Properties store what they are given.
    auto* level = addProperty(new SimplePropertyFinal<float>(unit), 2);
    level->setValue(1.5f, eThreadImmediate);
    EXPECT_EQ(level->getValue(), 1.5f);

    // Normalised values are clamped as well: -0.2 ends at the minimum and 7.0 at the maximum.
    gain->setNormalized(-0.2f, eThreadImmediate);
    EXPECT_EQ(gain->getValue(), 0.0f);
    gain->setNormalized(7.0f, eThreadImmediate);
    EXPECT_EQ(gain->getNormalized(), 1.0f);
    gain->resetToDefault(eThreadImmediate);
    EXPECT_FLOAT_EQ(gain->getValue(), 0.25f);
    gain->unsubscribe(&subscriber);
}

TEST_F(VariableFixture, OwnerHookFollowsTheNotifyModeGates) {
    struct Case {
        std::uint32_t flags;
        AB::eThread mode;
        bool reachesHook;
    };
    // Each flag shuts out the other mode: the posted flag blocks immediate sets and the immediate
    // flag blocks posted ones. With neither flag both modes reach the hook, and with both flags
    // none does.
    const Case cases[] = {
        {0, eThreadImmediate, true},
        {0, eThreadPosted, true},
        {eVariableHookOnPostedSets, eThreadImmediate, false},
        {eVariableHookOnPostedSets, eThreadPosted, true},
        {eVariableHookOnImmediateSets, eThreadImmediate, true},
        {eVariableHookOnImmediateSets, eThreadPosted, false},
        {eVariableHookOnPostedSets | eVariableHookOnImmediateSets, eThreadImmediate, false},
        {eVariableHookOnPostedSets | eVariableHookOnImmediateSets, eThreadPosted, false},
    };
    // Parameters of earlier cases stay registered until TearDown, so each case needs an id of its
    // own.
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        std::vector<std::pair<float, AB::eThread>> calls;
        auto* gain = addParameter(
            new InParameterFinal<float>(unit, [&](float v, AB::eThread m) { calls.emplace_back(v, m); }),
            id++);
        // Registration has already called the setter once with the default; that call is dropped
        // so that the set below is counted alone.
        calls.clear();
        // Set after registration, so the flags gate the set under test and not the first call with
        // the default.
        gain->setFlag(static_cast<eVariableFlags>(c.flags));
        RecordingSubscriber subscriber;
        gain->subscribe(&subscriber, 1);
        gain->setValue(0.75f, c.mode);
        // A posted set takes full effect only when the queue is processed; an immediate one is
        // already done by then.
        processPostedMessages();
        EXPECT_EQ(gain->getValue(), 0.75f);
        // The flags gate the owner's hook alone. Subscribers get one message in all eight cases,
        // and the value is stored in all of them.
        EXPECT_EQ(subscriber.messages(), std::vector<int>{eMessageValueChanged});
        // An ASSERT and not an EXPECT, because calls[0] must not be read when the list is empty.
        ASSERT_EQ(calls.size(), c.reachesHook ? 1u : 0u) << "flags " << c.flags << " mode " << c.mode;
        if (c.reachesHook) {
            EXPECT_EQ(calls[0], std::make_pair(0.75f, c.mode));
        }
        gain->unsubscribe(&subscriber);
    }
}

TEST_F(VariableFixture, InParameterSetterRunsOnceAtRegistrationWithTheDefault) {
    IntTypeVariableProperties<int, 0, 16, 4> slots;
    std::vector<std::pair<int, AB::eThread>> calls;
    auto* parameter =
        new InParameterFinal<int>(slots, [&](int v, AB::eThread m) { calls.emplace_back(v, m); });
    parameter->setFlag(eVariableRegistered);
    addParameter(parameter, 1001202);
    // Set after registration, so the first call with the default 4 went through although it was an
    // immediate one. The immediate set of 7 that follows is held back, and the count stays at 1.
    parameter->setFlag(eVariableHookOnPostedSets);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::make_pair(4, eThreadImmediate));
    parameter->setValue(7, eThreadImmediate);
    EXPECT_EQ(calls.size(), 1u);

    // A setter without the notify mode, and a property's setter, which is never gated.
    std::vector<bool> seen;
    BoolVariablePropertiesBase<false> flag;
    auto* bypass = addParameter(
        new InParameterFinal<bool>(flag, std::function<void(bool)>([&](bool b) { seen.push_back(b); })),
        OV::GP::fourCC("byps"));
    auto* active = addProperty(new InPropertyFinal<bool>(flag, [&](bool b) { seen.push_back(b); }), 7);
    bypass->setValue(true, eThreadImmediate);
    active->setValue(true, eThreadImmediate);
    // The first entry is the parameter's default, delivered at registration. The property
    // delivered nothing when it was added, so the other two entries are the two sets.
    EXPECT_EQ(seen, (std::vector<bool>{false, true, true}));
}

TEST_F(VariableFixture, InOutVariablesReportOwnerChangesOnTheNextRead) {
    float member = 0.5f;
    int setterCalls = 0;
    int getterCalls = 0;
    auto* level = addParameter(new InOutParameterFinal<float>(
                                   unit,
                                   [&] {
                                       ++getterCalls;
                                       return member;
                                   },
                                   [&](float v) {
                                       ++setterCalls;
                                       member = v;
                                   }),
                               1);
    EXPECT_TRUE(level->isOutput());
    EXPECT_EQ(member, 0.25f) << "initialise hands the default to the owner";
    RecordingSubscriber subscriber;
    level->subscribe(&subscriber, 1);
    // The owner's variable changes without the parameter being told. The next getValue calls the
    // getter, clamps 3.0 to 1.0, stores it and announces the change.
    member = 3.0f;
    EXPECT_EQ(level->getValue(), 1.0f) << "the owner's value is clamped";
    EXPECT_EQ(take(subscriber), std::vector<int>{eMessageValueChanged});
    // Reading again gives 1.0 after the clamp, which equals the stored value, so no second message
    // goes out.
    EXPECT_EQ(level->getValue(), 1.0f);
    EXPECT_TRUE(take(subscriber).empty());

    // A subscriber reading the variable inside its own message 11 starts no second pull.
    member = 0.5f;
    // Starts the count afresh, so that it covers the single outer read below and whatever the
    // subscriber's own read adds to it.
    getterCalls = 0;
    float inside = -1.0f;
    // The handler reads the variable while that same variable is still delivering its message. A
    // second pull from there would raise the getter count to 2; seeing 0.5 inside shows that the
    // value is stored before it is announced.
    subscriber.onReceive = [&](std::uint64_t, int message, const MessageData*) {
        if (message == eMessageValueChanged) inside = level->getValue();
    };
    EXPECT_EQ(level->getValue(), 0.5f);
    EXPECT_EQ(inside, 0.5f);
    EXPECT_EQ(getterCalls, 1);
    subscriber.onReceive = nullptr;
    level->unsubscribe(&subscriber);

    // Properties take the owner's value unclamped.
    int track = 3;
    IntTypeVariableProperties<int, -1, 15, -1> index;
    auto* selected = addProperty(new InOutPropertyFinal<int>(
                                     index, [&] { return track; }, [&](int v) { track = v; }),
                                 2);
    // Far above the descriptor's maximum of 15, yet the property reports it as it is; the
    // parameter above would have cut it to its range.
    track = 40;
    EXPECT_EQ(selected->getValue(), 40);

    // Outside any owner nothing is pulled.
    InOutParameterFinal<float> loose(
        unit, [&] { return 0.9f; }, [](float) {});
    // The getter would give 0.9, so the default 0.25 shows that it was not asked.
    EXPECT_EQ(loose.getValue(), 0.25f);
}

TEST_F(VariableFixture, FlexibleParameterUsesItsOptionalFunctions) {
    float member = 0.0f;
    auto* morph = addParameter(new FlexibleParameter<float>(unit), 1001200);
    // Without a setter or getter the parameter simply stores its value, as a plain one does.
    morph->setValue(0.5f, eThreadImmediate);
    EXPECT_EQ(morph->getValue(), 0.5f);
    // The functions are optional and can be installed after registration. Both work through
    // pointers: the setter receives the address of the new value and the getter returns the
    // address of the owner's.
    morph->setSetter([&](float* value, AB::eThread) { member = *value; });
    morph->setGetter([&] { return &member; });
    morph->setValue(0.75f, eThreadImmediate);
    EXPECT_EQ(member, 0.75f);
    // The value comes through the getter and is clamped to the range, so -2.0 is read as 0.0.
    member = -2.0f;
    EXPECT_EQ(morph->getValue(), 0.0f);
}

TEST_F(VariableFixture, TriggersFireByModeAndNeverStore) {
    TriggerVariableProperties trigger;
    std::vector<AB::eThread> fired;
    auto* recall =
        addParameter(new TriggerParameterFinal(trigger, [&](AB::eThread m) { fired.push_back(m); }), 1);
    // The gate works for triggers as for other parameters: the posted set reaches the function and
    // the immediate one does not, while the subscriber is told of both.
    recall->setFlag(eVariableHookOnPostedSets);
    RecordingSubscriber subscriber;
    recall->subscribe(&subscriber, 1);
    recall->setValue(true, eThreadPosted);
    processPostedMessages();
    EXPECT_EQ(fired, std::vector<AB::eThread>{eThreadPosted});
    EXPECT_EQ(take(subscriber), std::vector<int>{eMessageTriggered});
    recall->setValue(true, eThreadImmediate);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(take(subscriber), std::vector<int>{eMessageTriggered});
    // Setting false is not a trigger, so neither the function nor the subscriber hears of it.
    recall->setValue(false, eThreadImmediate);
    EXPECT_TRUE(take(subscriber).empty());
    // Two sets to true have gone by and the value is still false; a trigger is an event, not a
    // state.
    EXPECT_FALSE(recall->getValue());
    recall->unsubscribe(&subscriber);
}

TEST_F(VariableFixture, TextsGoThroughTheDescriptor) {
    FloatVariablePropertiesMinMaxDef hertz(20.0f, 20000.0f, 440.0f);
    hertz.unit = "Hz";
    hertz.format = "%.1f";
    auto* frequency = addParameter(new SimpleParameter<float>(hertz), 1);
    std::string text;
    EXPECT_TRUE(frequency->getValueText(text, true));
    EXPECT_EQ(text, "440.0 Hz");
    EXPECT_TRUE(frequency->getValueText(text, false));
    EXPECT_EQ(text, "440.0");
    // The descriptor is changed after the parameter was made, and the next text already follows
    // it. With an empty unit no trailing space is added either.
    hertz.unit.clear();
    EXPECT_TRUE(frequency->getValueText(text, true));
    EXPECT_EQ(text, "440.0");

    RecordingSubscriber subscriber;
    frequency->subscribe(&subscriber, 1);
    // Text that is not a number is refused before anything is set, so there is no message.
    EXPECT_FALSE(frequency->setValueFromText("loud", eThreadImmediate));
    EXPECT_TRUE(take(subscriber).empty());
    EXPECT_TRUE(frequency->setValueFromText("1000", eThreadImmediate));
    EXPECT_EQ(frequency->getValue(), 1000.0f);
    EXPECT_EQ(take(subscriber), std::vector<int>{eMessageValueChanged});
    // A value that no conversion gives, so it can be seen that a failed one leaves the output
    // alone.
    float normalized = -1.0f;
    EXPECT_FALSE(frequency->textToNormalized("x", normalized));
    EXPECT_EQ(normalized, -1.0f);
    // 20000 is the maximum and maps to 1.0; going the other way, 0.0 maps to the minimum and is
    // formatted as "20.0".
    EXPECT_TRUE(frequency->textToNormalized("20000", normalized));
    EXPECT_EQ(normalized, 1.0f);
    EXPECT_TRUE(frequency->normalizedToText(0.0f, text, false));
    EXPECT_EQ(text, "20.0");
    frequency->unsubscribe(&subscriber);

    std::string name;
    frequency->getDisplayName(name);
    // Each name is stored with a length. A limit of 5 rules out the entry for 1000 and leaves
    // "Freq", while the display name takes the longest one.
    hertz.names = {{4, "Freq"}, {1000, "Frequency"}};
    frequency->getDisplayName(name);
    EXPECT_EQ(name, "Frequency");
    EXPECT_TRUE(frequency->getNameForLength(5, name, false));
    EXPECT_EQ(name, "Freq");
    // A name set on the variable itself goes before the descriptor's names, which are still filled
    // in.
    frequency->setName("Cutoff");
    frequency->getDisplayName(name);
    EXPECT_EQ(name, "Cutoff");
}

TEST_F(VariableFixture, DescribeAsFloatFillsTheRecordForEveryType) {
    IntTypeVariableProperties<int, -12, 12, 3> semitones;
    semitones.unit = "st";
    semitones.format = "%d";
    auto* transpose = addParameter(new SimpleParameter<int>(semitones), 1);
    PUBLIC::VariableInfo<float> info;
    transpose->describeAsFloat(info);
    EXPECT_TRUE(info.hasRange);
    EXPECT_EQ(info.min, -12.0f);
    EXPECT_EQ(info.max, 12.0f);
    EXPECT_EQ(info.defaultValue, 3.0f);
    EXPECT_TRUE(info.hasDefault);
    EXPECT_EQ(info.unit, "st");
    // The record carries floats, so the descriptor's "%d" is not passed on: an integer format
    // cannot print a float.
    EXPECT_EQ(info.format, "%.2f");
    EXPECT_EQ(info.steps, semitones.steps);

    RegisteredIntType<int> grid;
    // The registered values have a gap on purpose. The range runs from 0 to 4, but the steps come
    // from the number of entries: three values make two steps. The default is the entry registered
    // with true, which is 1.
    grid.addValue(0, "2 x 1", false, nullptr);
    grid.addValue(1, "4 x 1", true, nullptr);
    grid.addValue(4, "4 X 2", false, nullptr);
    RegisteredIntTypeVariableProperties<eColour> gridDescriptor(&grid);
    auto* size = addProperty(new SimplePropertyFinal<eColour>(gridDescriptor), 3);
    PUBLIC::VariableInfo<float> enumInfo;
    size->describeAsFloat(enumInfo);
    EXPECT_EQ(enumInfo.defaultValue, 1.0f);
    EXPECT_TRUE(enumInfo.hasRange);
    EXPECT_EQ(enumInfo.min, 0.0f);
    EXPECT_EQ(enumInfo.max, 4.0f);
    EXPECT_EQ(enumInfo.steps, 2);
    EXPECT_EQ(enumInfo.format, "%.2f");

    StringVariablePropertiesBase text;
    text.names = {{1000, "Track Name"}};
    auto* name = addProperty(new SimplePropertyFinal<std::string>(text), 2);
    PUBLIC::VariableInfo<float> textInfo;
    // Filled in beforehand, so that the 0.0 expected below shows the field being written and not
    // merely left alone.
    textInfo.defaultValue = 5.0f;
    name->describeAsFloat(textInfo);
    EXPECT_EQ(textInfo.defaultValue, 0.0f);
    EXPECT_FALSE(textInfo.hasRange);
    EXPECT_EQ(textInfo.fullName(), "Track Name");
}

TEST_F(VariableFixture, DescriptorSubscriptionsNeedTheDescriptorsPublisher) {
    FloatVariablePropertiesMinMaxDef amount(0.0f, 1.0f, 0.5f);
    auto* shift = addParameter(new SimpleParameter<float>(amount), 1);
    RecordingSubscriber early;
    // The descriptor has no publisher yet, so this subscription goes nowhere, and creating the
    // publisher afterwards does not bring it back.
    shift->subscribeDescriptor(&early, 1);
    amount.createPublisher();
    RecordingSubscriber later;
    shift->subscribeDescriptor(&later, 2);
    amount.announceChange(eThreadImmediate);
    amount.setRange(0.0f, 2.0f, eThreadImmediate);
    amount.setSteps(10);
    EXPECT_TRUE(early.messages().empty());
    // Each of the three calls gives one message, in call order; announceChange is the one reported
    // as a changed name.
    EXPECT_EQ(later.messages(),
              (std::vector<int>{eMessageNameChanged, eMessageRangeChanged, eMessageStepsChanged}));
    shift->unsubscribeDescriptor(&later);
}

TEST_F(VariableFixture, NamePropertyFallsBackWhileEmpty) {
    StringVariablePropertiesBase text;
    auto* name = addProperty(new NameProperty(text), OV::GP::fourCC("name"));
    name->setFallbackName("Channel 1");
    EXPECT_EQ(name->getEffectiveValue(), "Channel 1");
    // The fallback is only used for the effective name. It is never stored, so the value itself
    // stays empty until a name is set.
    EXPECT_EQ(name->getValue(), "");
    name->setValue("Drums", eThreadImmediate);
    EXPECT_EQ(name->getEffectiveValue(), "Drums");
}

TEST_F(VariableFixture, PlugInParameterKeepsItsNormalisedValue) {
    auto* plugIn = addParameter(new PlugInParameter, OV::GP::fourCC("p001"));
    EXPECT_TRUE(plugIn->hasFlag(eVariableTransient));
    RecordingSubscriber subscriber;
    plugIn->subscribe(&subscriber, 1);
    // The value is kept as given, above 1.0. It is a posted set, yet the message is there without
    // the queue being processed.
    plugIn->setNormalized(1.5f, eThreadPosted);
    EXPECT_EQ(plugIn->getNormalized(), 1.5f);
    EXPECT_EQ(take(subscriber), std::vector<int>{eMessageValueChanged}) << "announced at once as mode 0";
    // A plain set does nothing here: the normalised value stays 1.5 and nobody is told.
    plugIn->setValue(0.2f, eThreadImmediate);
    EXPECT_EQ(plugIn->getNormalized(), 1.5f);
    EXPECT_TRUE(take(subscriber).empty());

    // This format already contains the unit, so the unit must not be added again, which would give
    // "1 dB dB". With the plain format further down it is added, and both give "1 dB".
    plugIn->descriptor().format = "%.0f dB";
    plugIn->descriptor().unit = "dB";
    std::string text;
    plugIn->normalizedToText(1.0f, text, true);
    EXPECT_EQ(text, "1 dB");
    plugIn->descriptor().format = "%.0f";
    plugIn->normalizedToText(1.0f, text, true);
    EXPECT_EQ(text, "1 dB");
    text = "kept";
    // Reports success without touching the text, so a caller keeps whatever was in the string
    // before.
    EXPECT_TRUE(plugIn->getValueText(text, true));
    EXPECT_EQ(text, "kept");
    plugIn->unsubscribe(&subscriber);
}

TEST_F(VariableFixture, TouchedRecordsFollowTheirParameter) {
    auto* gain = addParameter(new SimpleParameter<float>(unit), 1);
    TouchedParameterInfo first(gain, 0.5f, "Gain");
    // A copy subscribes to the parameter in its own right, so it can be told of the release
    // independently of the record it came from. Assignment, further down, does the same.
    TouchedParameterInfo copy(first);
    EXPECT_EQ(copy.parameter(), gain);
    EXPECT_TRUE(gain->isSubscribed(&copy));
    TouchedParameterInfo none;
    TouchedParameterInfo otherNone(nullptr, 0.9f, "Other");
    // Without a parameter the records are equal whatever value they hold, here 0.9 against an
    // unset one.
    EXPECT_TRUE(VariableValueTraits<TouchedParameterInfo>::equal(none, otherNone));
    copy.value = 0.5f + 1e-3f;
    EXPECT_FALSE(VariableValueTraits<TouchedParameterInfo>::equal(first, copy));
    none = first;
    EXPECT_TRUE(gain->isSubscribed(&none));

    SimpleVariablePropertiesBase<TouchedParameterInfo> touchedDescriptor;
    auto* touched = addProperty(new DETAIL::TouchedParamProperty(touchedDescriptor), 2);
    touched->setValue(first, eThreadImmediate);
    EXPECT_EQ(touched->getValue().parameter(), gain);
    VariableValueSlot slot;
    touched->storeValue(slot);
    // Such a record names a live parameter and is not kept in slots: storing leaves the slot
    // unassigned, and restoring from it is refused.
    EXPECT_FALSE(slot.assigned);
    EXPECT_FALSE(touched->restoreValue(slot));

    // Releasing the parameter drops it from every record that names it.
    owner.ParameterOwner::unregisterAll();
    EXPECT_EQ(first.parameter(), nullptr);
    EXPECT_EQ(touched->getValue().parameter(), nullptr);
    // The record still has its 0.5, but with its parameter gone it counts as equal to an empty
    // one.
    EXPECT_TRUE(VariableValueTraits<TouchedParameterInfo>::equal(first, TouchedParameterInfo()));
}

} // namespace
} // namespace OV::V2IMPORT
