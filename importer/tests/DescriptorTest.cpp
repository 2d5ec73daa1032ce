// Descriptor families: names by length, the description record, clamping, normalisation and the
// publisher of changeable descriptors.
#include "ImporterTestSupport.h"
#include "abFramework/BeatTickTime_AB.h"
#include "gp/MemoryStream_GP.h"
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/descriptors/IntFamilies_V2IMPORT.h"
#include "importer/descriptors/MorphVariableProperties_V2IMPORT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace OV::V2IMPORT;
using namespace OV::V2IMPORT::DESC;

// A descriptor with three names, each stored under its own length: 3, 6 and 16 characters. The
// lookup relies on these keys, so a name stored under a wrong key would be chosen for the wrong
// limit.
struct AttackTime : FloatVariablePropertiesMinMaxDef {
    AttackTime() : FloatVariablePropertiesMinMaxDef(0.0f, 200.0f, 0.0f) {
        names[3] = "Att";
        names[6] = "Attack";
        names[16] = "Env. Attack Time";
    }
};

// The lookup takes the greatest key that does not exceed the limit: 10 gives the entry at 6, 5 the
// one at 3. If no name fits, the shortest is used, whole or cut to the limit: for 2, "Att" becomes
// "At" when cutting is allowed. A limit of 0 with cutting gives an empty text and still succeeds.
TEST(DescriptorNames, NameByMaximumLength) {
    const AttackTime attack;
    struct Case {
        std::size_t length;
        bool cut;
        const char* name;
    } cases[] = {{10, false, "Attack"},
                 {16, false, "Env. Attack Time"},
                 {1000, false, "Env. Attack Time"},
                 {6, false, "Attack"},
                 {5, false, "Att"},
                 {2, false, "Att"},
                 {2, true, "At"},
                 {0, true, ""},
                 {3, true, "Att"}};
    for (const Case& c : cases) {
        // Starts with other text, so that a call which leaves the name untouched fails, above all
        // where the expected result is empty.
        std::string name = "old";
        EXPECT_TRUE(attack.getName(c.length, name, c.cut));
        EXPECT_EQ(name, c.name) << c.length << (c.cut ? " cut" : "");
    }
    EXPECT_EQ(attack.fullName(), "Env. Attack Time");

    const FloatVariablePropertiesMinMaxDef unnamed(0.0f, 1.0f, 0.0f);
    std::string name;
    // Without names the call reports failure but still sets the placeholder, so a caller that
    // ignores the result has something to show.
    EXPECT_FALSE(unnamed.getName(10, name, true));
    EXPECT_EQ(name, "????");
}

TEST(DescriptorNames, DisplayNameWinsAndSurvivesDescribe) {
    AttackTime attack;
    // displayName points into the descriptor's own map instead of holding a text, so the entry it
    // refers to must stay in place while the pointer is used.
    attack.displayName = &attack.names[6];
    EXPECT_EQ(attack.fullName(), "Attack");
    PUBLIC::VariableInfo<float> info;
    attack.describe(info);
    // describe copies the pointer itself: it refers to the entry in attack, not to the copy in
    // info.names. The record must therefore not use it after the descriptor is gone.
    EXPECT_EQ(info.displayName, &attack.names[6]);
    EXPECT_EQ(info.names.size(), 3u);
}

// The step count is maximum minus minimum, kept in a signed 32-bit field. 0 to 127 gives 127; 0 to
// 4294967295 wraps to -1; -1 to 2147483647 spans 2^31 and wraps to the lowest int. Integer ranges
// with just two values, like bools, get step kind 2 and choice kind 1, the wider ones 1 and 0.
TEST(DescriptorRecord, StepsAndKindsOfTheIntegerAndBoolFamilies) {
    const IntTypeVariableProperties<int, 0, 1, 0> twoValues;
    const IntTypeVariablePropertiesBase<bool, false> plainBool;
    const BoolVariablePropertiesBase<true> boolOn;
    const TriggerVariableProperties trigger;
    const IntTypeVariableProperties<int, 0, 127, 64> midi;
    const MidiTransposeVariableProperties transpose;
    const IntTypeVariableProperties<unsigned, 0, 4294967295u, 0> fullUnsigned;
    const IntTypeVariableProperties<int, -1, 2147483647, -1> fullInt;
    struct Case {
        const char* what;
        std::int32_t steps, stepKind, choiceKind;
        std::int32_t expectedSteps, expectedStepKind, expectedChoiceKind;
    } cases[] = {
        {"int 0..1", twoValues.steps, twoValues.stepKind, twoValues.choiceKind, 1, 2, 1},
        {"bool base", plainBool.steps, plainBool.stepKind, plainBool.choiceKind, 1, 2, 1},
        {"bool", boolOn.steps, boolOn.stepKind, boolOn.choiceKind, 1, 2, 1},
        {"trigger", trigger.steps, trigger.stepKind, trigger.choiceKind, 1, 2, 1},
        {"0..127", midi.steps, midi.stepKind, midi.choiceKind, 127, 1, 0},
        {"transpose", transpose.steps, transpose.stepKind, transpose.choiceKind, 96, 1, 0},
        {"unsigned 0..2^32-1", fullUnsigned.steps, fullUnsigned.stepKind, fullUnsigned.choiceKind, -1, 1, 0},
        {"int -1..2^31-1", fullInt.steps, fullInt.stepKind, fullInt.choiceKind,
         std::numeric_limits<int>::min(), 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.steps, c.expectedSteps) << c.what;
        EXPECT_EQ(c.stepKind, c.expectedStepKind) << c.what;
        EXPECT_EQ(c.choiceKind, c.expectedChoiceKind) << c.what;
    }
    EXPECT_TRUE(boolOn.defaultValue);
    EXPECT_TRUE(boolOn.hasDefault && boolOn.hasRange);
}

// An enumeration with gaps, filled out of order: 3, 0, 5. A range taken from the first and last
// entries would start at 3, so the expected 0 to 5 shows that it follows the values. The third
// argument marks 0 as the default.
struct ThreeValues : RegisteredIntType<int> {
    ThreeValues() {
        prepared = true;
        addValue(3, "Three");
        addValue(0, "Zero", true);
        addValue(5, "Five");
    }
};

// For tables the steps count entries, not distance: three entries give 2 steps although the values
// span 5. Clamping 4, which is in the range but not in the table, gives the default 0 and not a
// neighbour. A two-entry table has step kind 1, unlike the integer range 0 to 1, which has 2.
TEST(DescriptorRecord, EnumerationTables) {
    RegisteredIntType<int> two;
    two.addValue(0, "Off");
    two.addValue(1, "On");
    const ThreeValues three;
    const RegisteredIntTypeVariableProperties<int> twoDesc(&two);
    const RegisteredIntTypeVariableProperties<int> threeDesc(&three);
    EXPECT_EQ(twoDesc.choiceKind, 1);
    EXPECT_EQ(twoDesc.stepKind, 1);
    EXPECT_EQ(threeDesc.choiceKind, 2);
    EXPECT_EQ(threeDesc.stepKind, 1);
    EXPECT_EQ(threeDesc.steps, 2);
    EXPECT_EQ(threeDesc.min, 0);
    EXPECT_EQ(threeDesc.max, 5);
    EXPECT_EQ(threeDesc.defaultValue, 0);
    EXPECT_EQ(threeDesc.clamp(4), 0);
    EXPECT_EQ(threeDesc.clamp(5), 5);

    // An empty table has neither range nor default, and its step count is 0, not the -1 that
    // entries minus one would give.
    const RegisteredIntType<int> empty;
    const RegisteredIntTypeVariableProperties<int> emptyDesc(&empty);
    EXPECT_FALSE(emptyDesc.hasRange);
    EXPECT_FALSE(emptyDesc.hasDefault);
    EXPECT_EQ(emptyDesc.steps, 0);
}

TEST(DescriptorRecord, InfoFlagsMarkConvertersAndPublishers) {
    using PUBLIC::eVariableInfoChangeable;
    using PUBLIC::eVariableInfoNonLinear;
    // Declared first, so it is destroyed last and still in force when the decibel descriptor with
    // its publisher goes away.
    TESTING::OwnerThreadScope owner;
    const FloatVariablePropertiesMinMaxDef linear(0.0f, 1.0f, 0.0f);
    const HertzVariablePropertiesBase hertz(20.0f, 20000.0f, 440.0f);
    const SquareFloatVariableProperties square(0.0f, 1.0f, 0.0f);
    const CubicFloatVariableProperties cubic(0.0f, 1.0f, 0.0f);
    // This descriptor has a publisher straight from its construction, with no createPublisher
    // call, which is why it carries the changeable flag as well as the non-linear one.
    const DBFloatVariableProperties decibels(0.0f, 1.0f, 1.0f);
    const CompressionRatioVariableProperties ratio(0.0f, 1.0f, 0.0f);
    const BoolVariablePropertiesBase<false> boolean;
    struct Case {
        const char* what;
        std::uint32_t flags, expected;
    } cases[] = {
        {"linear", linear.flags(), 0},
        {"hertz", hertz.flags(), eVariableInfoNonLinear},
        {"square", square.flags(), eVariableInfoNonLinear},
        {"cubic", cubic.flags(), eVariableInfoNonLinear},
        {"dB", decibels.flags(), eVariableInfoNonLinear | eVariableInfoChangeable},
        {"ratio", ratio.flags(), 0},
        {"bool", boolean.flags(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.flags, c.expected) << c.what;
    EXPECT_NE(decibels.getPublisher(), nullptr);
    EXPECT_EQ(linear.getPublisher(), nullptr);
    EXPECT_EQ(hertz.unit, "Hz");
    EXPECT_EQ(hertz.format, "%.0f");
}

// The record has another value type than the descriptor, so the int values arrive as floats.
// Format, flags and publisher stay the record's own.
TEST(DescriptorRecord, DescribeCopiesAllButFormatAndFlags) {
    TESTING::OwnerThreadScope owner;
    IntTypeVariableProperties<int, -12, 12, 3> semis;
    semis.unit = "st";
    // Differs from the record's "%.2f", so a copied format would show below.
    semis.format = "%d";
    semis.extraFlags[1] = true;
    // Makes the source changeable. That the record's flags are still 0 afterwards shows that
    // neither the publisher nor its flag is passed on.
    semis.createPublisher();
    PUBLIC::VariableInfo<float> info;
    semis.describe(info);
    EXPECT_TRUE(info.hasRange);
    EXPECT_EQ(info.min, -12.0f);
    EXPECT_EQ(info.max, 12.0f);
    EXPECT_EQ(info.defaultValue, 3.0f);
    EXPECT_TRUE(info.hasDefault);
    EXPECT_EQ(info.unit, "st");
    EXPECT_EQ(info.format, "%.2f");
    // From -12 to 12 is 24 steps.
    EXPECT_EQ(info.steps, 24);
    EXPECT_EQ(info.stepKind, 1);
    EXPECT_TRUE(info.extraFlags[1]);
    EXPECT_EQ(info.flags(), 0u);
    EXPECT_EQ(info.getPublisher(), nullptr);
}

TEST(DescriptorPublisher, RangeStepsAndNameChangesAreAnnounced) {
    TESTING::OwnerThreadScope owner;
    TESTING::RecordingSubscriber subscriber;
    IntTypeVariableProperties<int, -1, 1023, -1> tracks;
    tracks.setRange(-1, 5, OV::AB::eThreadImmediate); // nothing to announce to yet
    tracks.createPublisher();
    EXPECT_TRUE(tracks.hasFlag(PUBLIC::eVariableInfoChangeable));
    tracks.getPublisher()->subscribe(&subscriber, 7);
    // A range change announces the range alone. The steps are set separately, here to the 4 that
    // lie between -1 and 3.
    tracks.setRange(-1, 3, OV::AB::eThreadImmediate);
    tracks.setSteps(4);
    tracks.announceChange(OV::AB::eThreadImmediate);
    // Comparing the whole list checks the count as well as the order: the range change made before
    // the publisher existed must not turn up later as an extra message.
    EXPECT_EQ(subscriber.messages(),
              (std::vector<int>{eMessageRangeChanged, eMessageStepsChanged, eMessageNameChanged}));
    EXPECT_EQ(tracks.max, 3);

    // The name is added after the publisher was created and still appears in its answer, so the
    // publisher looks names up when asked. It appends " Property" to the name.
    tracks.names[5] = "Track";
    std::string name;
    tracks.getPublisher()->getDisplayName(name);
    EXPECT_EQ(name, "Track Property");
}

// Normalised values scale over the range and round to the nearest whole number, with halves going
// to the even one: 0.5 on a table of 0 to 5 is 2.5 and gives 2. That 2 is not an entry of the
// table, so fromNormalized does not by itself yield a listed value; clamp would turn it into 0.
// Values outside 0 to 1 are clamped and NaN gives the default.
TEST(DescriptorNormalisation, IntegerAndEnumerationRounding) {
    const IntTypeVariableProperties<int, 0, 127, 64> midi;
    const IntTypeVariableProperties<int, 0, 3, 0> four;
    // The span of 2^31 does not fit an int, and a float cannot hold 2147483647 exactly. The
    // conversion has to work in a wider type for 1.0 to give exactly the maximum.
    const IntTypeVariableProperties<int, -1, 2147483647, -1> full;
    const IntTypeVariableProperties<unsigned, 0, 4294967295u, 0> fullUnsigned;
    const ThreeValues three;
    const RegisteredIntTypeVariableProperties<int> table(&three);
    struct Case {
        const char* what;
        // 64 bits hold both the int and the unsigned results, so neither changes its value in the
        // comparison.
        std::int64_t got, expected;
    } cases[] = {
        {"0..127 at 0.5 (63.5 to even)", midi.fromNormalized(0.5f), 64},
        {"0..3 at 0.5 (1.5 to even)", four.fromNormalized(0.5f), 2},
        {"0..3 at 0.166", four.fromNormalized(0.166f), 0},
        {"0..127 at 2 (clamped)", midi.fromNormalized(2.0f), 127},
        {"0..127 at NaN (default)", midi.fromNormalized(std::nanf("")), 64},
        {"full int at 1", full.fromNormalized(1.0f), 2147483647},
        {"full int at 0", full.fromNormalized(0.0f), -1},
        {"full unsigned at 1", fullUnsigned.fromNormalized(1.0f), 4294967295},
        {"full unsigned at -1 (clamped)", fullUnsigned.fromNormalized(-1.0f), 0},
        {"table 0..5 at 0.5", table.fromNormalized(0.5f), 2},
        {"table 0..5 at 1", table.fromNormalized(1.0f), 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(midi.toNormalized(127), 1.0f);
    EXPECT_EQ(full.toNormalized(2147483647), 1.0f);
    // The distance from the minimum counts, not the value: 1073741823 lies 2^30 above -1, which is
    // half of 2^31.
    EXPECT_FLOAT_EQ(full.toNormalized(1073741823), 0.5f);
    EXPECT_EQ(table.toNormalized(5), 1.0f);
    // Uses the value and not the position in the table: 3 of 5 is 0.6, whereas the middle of three
    // entries would be 0.5.
    EXPECT_FLOAT_EQ(table.toNormalized(3), 0.6f);
}

// Linear ranges go on past their ends: 30 in -10 to 10 is (30 + 10) / 20 = 2. The hertz, decibel
// and cubic results are clamped. Hertz is logarithmic, so 0.5 gives 20 times the square root of
// 1000, about 632.456. Decibels square the position, 0.5 to 0.25, and the cube takes 0.5 to 200 *
// 0.125 = 25.
TEST(DescriptorNormalisation, FloatFamilies) {
    const FloatVariablePropertiesMinMaxDef linear(-10.0f, 10.0f, 0.0f);
    // Minimum equals maximum, so the span is zero. The result must be 0 and not the outcome of a
    // division by zero.
    const FloatVariablePropertiesMinMaxDef flat(3.0f, 3.0f, 3.0f);
    const FloatVariablePropertiesBase plain;
    // Zero and negative frequencies have no logarithm; toNormalized must give 0 for them, as for
    // other values below the minimum.
    const HertzVariablePropertiesBase hertz(20.0f, 20000.0f, 440.0f);
    const DBFloatVariablePropertiesBase decibels(0.0f, 1.0f, 1.0f);
    const CubicFloatVariableProperties cubic(0.0f, 200.0f, 0.0f);
    struct Case {
        const char* what;
        // A tolerance of 0 demands the exact value. The others allow for rounding in the root,
        // power and logarithm functions.
        float got, expected, tolerance;
    } cases[] = {
        {"linear to", linear.toNormalized(5.0f), 0.75f, 0},
        {"linear to beyond", linear.toNormalized(30.0f), 2.0f, 0},
        {"linear from beyond", linear.fromNormalized(-0.5f), -20.0f, 0},
        {"empty range", flat.toNormalized(3.0f), 0.0f, 0},
        {"plain", plain.toNormalized(1.5f), 1.5f, 0},
        {"plain from", plain.fromNormalized(-2.0f), -2.0f, 0},
        {"hertz 0", hertz.fromNormalized(0.0f), 20.0f, 1e-4f},
        {"hertz 1", hertz.fromNormalized(1.0f), 20000.0f, 1e-2f},
        {"hertz 0.5", hertz.fromNormalized(0.5f), 632.456f, 1e-3f},
        {"hertz beyond", hertz.fromNormalized(1.5f), 20000.0f, 0},
        {"hertz to max", hertz.toNormalized(20000.0f), 1.0f, 0},
        {"hertz below min", hertz.toNormalized(10.0f), 0.0f, 0},
        {"hertz at 0", hertz.toNormalized(0.0f), 0.0f, 0},
        {"hertz negative", hertz.toNormalized(-5.0f), 0.0f, 0},
        {"hertz above max", hertz.toNormalized(30000.0f), 1.0f, 0},
        {"dB from 0.5", decibels.fromNormalized(0.5f), 0.25f, 0},
        {"dB to 0.25", decibels.toNormalized(0.25f), 0.5f, 0},
        {"dB to beyond", decibels.toNormalized(4.0f), 1.0f, 0},
        {"cube from 0.5", cubic.fromNormalized(0.5f), 25.0f, 0},
        {"cube to 25", cubic.toNormalized(25.0f), 0.5f, 1e-6f},
        {"cube from 2", cubic.fromNormalized(2.0f), 200.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.expected, c.tolerance) << c.what;
}

// The two bool forms differ below zero. The first is true above 0.5, so -0.6 is false. The plain
// one behaves like rounding to a whole number and testing for non-zero: -0.6 becomes -1 and so
// true, while 0.5 rounds to the even 0 and is false.
TEST(DescriptorNormalisation, BoolForms) {
    const BoolVariablePropertiesBase<false> boolean;
    const IntTypeVariablePropertiesBase<bool, false> plainBool;
    struct Case {
        float n;
        bool boolean, plain;
    } cases[] = {{0.5f, false, false}, {0.51f, true, true}, {-0.6f, false, true}, {0.0f, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(boolean.fromNormalized(c.n), c.boolean) << c.n;
        EXPECT_EQ(plainBool.fromNormalized(c.n), c.plain) << c.n;
    }
    EXPECT_EQ(boolean.toNormalized(true), 1.0f);
    EXPECT_EQ(boolean.toNormalized(false), 0.0f);
}

TEST(DescriptorClamp, NumericRangesAndOtherTypes) {
    const IntTypeVariableProperties<unsigned, 2, 127, 127> high;
    const FloatVariablePropertiesMinMaxDef linear(-1.0f, 1.0f, 0.0f);
    const StringVariablePropertiesBase text;
    EXPECT_EQ(high.clamp(0u), 2u);
    // 4000000000 would be negative as a signed int and clamp to 2. The expected 127 shows that the
    // comparison is made unsigned.
    EXPECT_EQ(high.clamp(4000000000u), 127u);
    EXPECT_EQ(linear.clamp(-3.0f), -1.0f);
    EXPECT_EQ(linear.clamp(0.25f), 0.25f);
    // Strings have no order to clamp to, so the text passes unchanged. They have no normalised
    // form either: both directions give the empty value of the target type, 0 or "".
    EXPECT_EQ(text.clamp("anything"), "anything");
    EXPECT_EQ(text.toNormalized("x"), 0.0f);
    EXPECT_EQ(text.fromNormalized(0.7f), "");
}

} // namespace

namespace {

using namespace OV::V2IMPORT::DESC;
using OV::GP::IStorage;
using OV::GP::MemoryStream;
using OV::GP::Stream;

// Writes one value of each family one after another, then reads them back, once per byte order.
// The stream holds bare values without tags or lengths, apart from the count in front of the text,
// so reader and writer must agree on types and order.
TEST(DescriptorStream, EachFamilyWritesItsWidthInTheStreamsByteOrder) {
    const FloatVariablePropertiesMinMaxDef gain(0.0f, 10.0f, 1.0f);
    const IntTypeVariableProperties<int, -100, 100, 0> offset;
    const IntTypeVariableProperties<unsigned, 0, 255, 0> count;
    const BoolVariablePropertiesBase<false> flag;
    const StringVariablePropertiesBase name;
    const SimpleVariablePropertiesBase<OV::AB::BeatTickTime> loop;
    for (const std::int32_t order : {Stream::AsStored, Stream::Reversed}) {
        MemoryStream stream;
        ASSERT_TRUE(stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 64));
        // Set before the first write; the reads below use the same stream and so the same order.
        stream.setByteOrder(order);
        // The signed integer goes first so that its bytes lie at offsets 0 to 3, where the raw
        // comparison looks.
        offset.writeValue(-2, stream);
        gain.writeValue(2.5f, stream);
        count.writeValue(200u, stream);
        flag.writeValue(true, stream);
        name.writeValue("Lead", stream);
        loop.writeValue(OV::AB::BeatTickTime(3, 120000), stream);
        const std::uint8_t* bytes = stream.memoryStorage.data();
        // -2 as a 32-bit integer in memory order, then byte-swapped for the reversed order.
        const std::uint8_t low[4] = {0xFE, 0xFF, 0xFF, 0xFF};
        // The low byte 0xFE lies at offset 0 as stored and at offset 3 when reversed. A round trip
        // alone would not show this, since swapping wrongly on both sides cancels out.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bytes[order == Stream::AsStored ? i : 3 - i], low[i]) << order;
        // The text as a count of UTF-16 units and the units.
        EXPECT_EQ(stream.memoryStorage.getPosition(), 4u + 4u + 4u + 1u + (4u + 8u) + 4u + 4u);

        // Writing left the position at the end, so the stream must be rewound before the values
        // can be read in the order they were written.
        stream.memoryStorage.seek64(0, 0);
        // The variables start with values other than those written, so a read that reports success
        // without storing anything is caught below.
        std::int32_t readOffset = 0;
        float readGain = 0.0f;
        std::uint32_t readCount = 0;
        bool readFlag = false;
        std::string readName;
        OV::AB::BeatTickTime readLoop;
        // The last argument is the version the data was written with; it matches the
        // streamVersion() of 1 checked at the end.
        EXPECT_TRUE(offset.readValue(readOffset, stream, 1));
        EXPECT_TRUE(gain.readValue(readGain, stream, 1));
        EXPECT_TRUE(count.readValue(readCount, stream, 1));
        EXPECT_TRUE(flag.readValue(readFlag, stream, 1));
        EXPECT_TRUE(name.readValue(readName, stream, 1));
        EXPECT_TRUE(loop.readValue(readLoop, stream, 1));
        EXPECT_EQ(readOffset, -2);
        EXPECT_EQ(readGain, 2.5f);
        EXPECT_EQ(readCount, 200u);
        EXPECT_TRUE(readFlag);
        EXPECT_EQ(readName, "Lead");
        EXPECT_EQ(readLoop.beat, 3);
        EXPECT_EQ(readLoop.tick, 120000);
        EXPECT_EQ(gain.streamVersion(), 1);
    }
}

} // namespace
