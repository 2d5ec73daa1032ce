// Typed values: setters, ranges, conversions, texts and the order lists sort by.
#include "zgl/Core/src/Value_ZGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace OV::ZGL {
namespace {

// Tables of inputs go through the setters, readers, formatter and converter of typed numbers, and
// the results are compared exactly. The type number decides range and order: 0 has the float
// range, 1 that of int32, 2 ends at 127, 3 at 16, 4 has the double range and 5 is text. Setters
// and assignConverted apply bounds, while the two-argument constructor stores what it gets, so it
// can build values that no setter would produce.
TEST(ValueTest, SettersStoreTypeAndBoundTheirNumber) {
    struct Case {
        void (Value::*set)(int32_t);
        int32_t in;
        int32_t type;
        int32_t out;
    };
    // The small int is cut at 127 but keeps -5. The bounded one turns -5 into 0, although
    // minimumOf(3) answers 1, so the two lower ends must not be derived from each other.
    const Case cases[] = {
        {&Value::setInt, -5, 1, -5},        {&Value::setSmallInt, -5, 2, -5},
        {&Value::setSmallInt, 127, 2, 127}, {&Value::setSmallInt, 128, 2, 127},
        {&Value::setBoundedInt, -5, 3, 0},  {&Value::setBoundedInt, 16, 3, 16},
        {&Value::setBoundedInt, 40, 3, 16}, {&Value::setBoundedInt, 7, 3, 7},
    };
    for (const Case& c : cases) {
        // No row expects 9 or a double, so a setter that leaves the type or number alone is
        // noticed.
        Value v = Value::fromDouble(9.0);
        (v.*c.set)(c.in);
        EXPECT_EQ(v.type, c.type) << c.in;
        EXPECT_EQ(v.toInt(), c.out) << c.in;
    }
    Value plain;
    EXPECT_EQ(plain.type, 0);
    EXPECT_EQ(plain.toFloat(), 0.0f);
    EXPECT_EQ(Value(300, 2).toInt(), 300) << "the two-argument constructor stores unchanged";
}

TEST(ValueTest, RangesByType) {
    EXPECT_EQ(Value::minimumOf(0).toFloat(), -std::numeric_limits<float>::max());
    EXPECT_EQ(Value::maximumOf(0).toFloat(), 3.4028235e38f);
    // Written as a subtraction because 2147483648 does not fit an int, and the plain negative
    // literal would have a wider type.
    EXPECT_EQ(Value::minimumOf(1).toInt(), -2147483647 - 1);
    EXPECT_EQ(Value::maximumOf(1).toInt(), 2147483647);
    EXPECT_EQ(Value::minimumOf(2).toInt(), 0);
    EXPECT_EQ(Value::maximumOf(2).toInt(), 127);
    EXPECT_EQ(Value::minimumOf(3).toInt(), 1);
    EXPECT_EQ(Value::maximumOf(3).toInt(), 16);
    EXPECT_EQ(Value::minimumOf(4).asDouble(), -1.7976931348623157e308);
    EXPECT_EQ(Value::maximumOf(4).asDouble(), 1.7976931348623157e308);
    for (int32_t t : {5, 9, -1}) {
        EXPECT_EQ(Value::maximumOf(t).type, t);
        EXPECT_EQ(Value::maximumOf(t).asDouble(), 0.0);
    }
}

TEST(ValueTest, ReadingConvertsWithHalvesToEven) {
    struct Case {
        Value v;
        float f;
        double d;
        int32_t i;
    };
    // Halves go to the even neighbour: 2.5 reads as 2, 3.5 as 4 and -2.5 as -2.
    const Case cases[] = {
        {Value::fromFloat(2.5f), 2.5f, 2.5, 2},
        {Value::fromFloat(3.5f), 3.5f, 3.5, 4},
        {Value::fromFloat(-2.5f), -2.5f, -2.5, -2},
        {Value::fromDouble(7.6), 7.6f, 7.6, 8},
        {Value(42, 1), 42.0f, 42.0, 42},
        {Value(0, 5), 0.0f, 0.0, 0},
        // Beyond int32 the nearest end; NaN gives 0 instead of an undefined conversion.
        {Value::fromDouble(1e12), 1e12f, 1e12, 2147483647},
        {Value::fromDouble(-1e12), -1e12f, -1e12, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.toFloat(), c.f);
        EXPECT_EQ(c.v.asDouble(), c.d);
        EXPECT_EQ(c.v.toInt(), c.i) << c.d;
    }
    // NaN stands outside the table because it differs from itself, so the loop's EXPECT_EQ on
    // toFloat would fail for it.
    EXPECT_EQ(Value::fromFloat(std::nanf("")).toInt(), 0);
}

TEST(ValueTest, TextValuesReadTheLeadingNumberAndFormatNumbers) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Leading blanks are skipped and reading stops after the digits, so "  12x" gives 12. Text
    // that does not start with a number gives 0, and a number too large ends at the int32 maximum.
    for (const Case& c : {Case{"42 dB", 42}, Case{"dB 42", 0}, Case{"", 0}, Case{"-7", -7}, Case{"  12x", 12},
                          Case{"99999999999", 2147483647}}) {
        AlphaNumericalValue v;
        v.text = c.text;
        EXPECT_EQ(v.toInt(), c.value) << c.text;
    }
    struct Format {
        Value v;
        const char* text;
    };
    for (const Format& c :
         {Format{Value::fromFloat(1.5f), "1.500000"}, Format{Value::fromDouble(-0.25), "-0.250000"},
          Format{Value(-12, 1), "-12"}, Format{Value(5, 3), "5"}}) {
        AlphaNumericalValue v(c.v);
        // formatText both answers the text and stores it in the value; a float or double gets six
        // decimals, an integer none.
        EXPECT_EQ(v.formatText(), c.text);
        EXPECT_EQ(v.text, c.text);
        EXPECT_EQ(v.type, c.v.type) << "formatting keeps the type";
    }
    AlphaNumericalValue text;
    text.text = "kept";
    EXPECT_EQ(text.formatText(), "kept");
}

TEST(ValueTest, AssignConvertedKeepsTheTargetType) {
    struct Case {
        Value target;
        Value source;
        double expected;
    };
    // The source is rounded first and then bounded by the target's type: 7.6 into type 2 gives 8,
    // 300 gives 127, and 40 into type 3 gives 16.
    const Case cases[] = {
        {Value(0, 2), Value::fromFloat(7.6f), 8},
        {Value(0, 2), Value::fromDouble(300.0), 127},
        {Value(0, 3), Value::fromFloat(-3.0f), 0},
        {Value(0, 3), Value(40, 1), 16},
        {Value(0, 1), Value(0, 5), 0},
        {Value(0, 1), Value::fromDouble(2.5), 2},
        {Value::fromFloat(1.0f), Value(3, 1), 3},
        {Value::fromFloat(1.0f), Value::fromDouble(0.5), 0.5},
        {Value::fromDouble(1.0), Value::fromFloat(0.25f), 0.25},
        {Value::fromDouble(1.0), Value(0, 5), 0},
    };
    for (const Case& c : cases) {
        Value t = c.target;
        t.assignConverted(c.source);
        EXPECT_EQ(t.type, c.target.type);
        EXPECT_EQ(t.asDouble(), c.expected) << c.target.type << " from " << c.source.type;
    }
    AlphaNumericalValue textTarget, source(Value::fromFloat(1.5f));
    textTarget.assignConverted(source);
    EXPECT_EQ(textTarget.type, 5);
    EXPECT_EQ(textTarget.text, "1.500000");
    EXPECT_EQ(source.text, "1.500000") << "the source keeps the text it formatted";
    AlphaNumericalValue intTarget(Value(9, 1)), textSource;
    textSource.text = "42";
    // The target starts at 9, so the 0 was written by the call. This differs from toInt, which
    // would read 42 out of the text.
    intTarget.assignConverted(textSource);
    EXPECT_EQ(intTarget.toInt(), 0) << "a text source gives 0 to a number";
}

TEST(ValueTest, OrderIsStrictWeakWithNanLast) {
    const float nan = std::nanf("");
    std::vector<float> numbers = {3.0f, nan, -1.0f, 2.0f, nan, 0.0f, -7.5f, 2.0f, nan, 10.0f};
    std::mt19937 rng(71);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(numbers.begin(), numbers.end(), rng);
        std::vector<Value> values;
        for (float f : numbers)
            values.push_back(Value::fromFloat(f));
        // std::sort needs a strict weak order. With a plain < NaN would count as equal to both 1
        // and 2 although 1 < 2, and the sort's behaviour would be undefined.
        std::sort(values.begin(), values.end(), [](const Value& a, const Value& b) { return a.isLess(b); });
        for (size_t i = 0; i < values.size(); ++i) {
            // Three of the ten numbers are NaN, so indexes 0 to 6 hold the others; 2.0 occurs
            // twice, hence less or equal below.
            if (i < 7) {
                EXPECT_FALSE(std::isnan(values[i].toFloat())) << i;
                if (i > 0) {
                    EXPECT_LE(values[i - 1].toFloat(), values[i].toFloat());
                }
            } else {
                EXPECT_TRUE(std::isnan(values[i].toFloat())) << i;
            }
        }
    }
    // Irreflexive, and greater is less with the sides swapped.
    const Value n = Value::fromDouble(std::nan("")), one = Value::fromDouble(1.0);
    EXPECT_FALSE(n.isLess(n));
    EXPECT_FALSE(n.isGreater(n));
    EXPECT_TRUE(one.isLess(n));
    EXPECT_TRUE(n.isGreater(one));
    EXPECT_FALSE(n.isLess(one));
    EXPECT_TRUE(Value(-3, 1).isLess(Value(2, 1)));
    EXPECT_TRUE(Value(2, 2).isGreater(Value(-3, 2)));
    EXPECT_FALSE(Value(0, 9).isLess(Value(1, 9))) << "a type without an order";
    AlphaNumericalValue a, b, c;
    a.text = "ab";
    b.text = "abc";
    // The first byte is 0xC3: 195 unsigned, after 'a' at 97, but -61 as a signed char, which would
    // sort before it.
    c.text = "\xC3\xA9";
    EXPECT_TRUE(a.isLess(b)) << "a shorter prefix first";
    EXPECT_TRUE(b.isLess(c)) << "bytes compare unsigned";
    EXPECT_TRUE(c.isGreater(a));
}

} // namespace
} // namespace OV::ZGL
