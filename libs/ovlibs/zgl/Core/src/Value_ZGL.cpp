// Typed values: setters, ranges, conversions, texts and ordering.
#include "zgl/Core/src/Value_ZGL.h"

#include <fmt/printf.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

namespace OV::ZGL {

namespace {

// Nearest integer with halves to even, saturated at the ends of int32 and 0 for NaN, so that no
// conversion of an out-of-range number is undefined.
int32_t roundToInt(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    // Both limits are exact in a double, so the cast below sees only numbers inside int32: 3e9
    // becomes 2147483647, while 2.5 becomes 2 and 3.5 becomes 4.
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// Only the upper end is cut: 200 becomes 127, and -5 stays -5.
int32_t capSmall(int32_t v) {
    return v < 128 ? v : 127;
}

int32_t limitBounded(int32_t v) {
    return v < 0 ? 0 : (v > 16 ? 16 : v);
}

bool isIntegerType(int32_t t) {
    return t == Value::IntType || t == Value::SmallIntType || t == Value::BoundedIntType;
}

// NaN after every number, and equal to another NaN.
template <typename T> bool lessNanLast(T a, T b) {
    // With a plain <, NaN would be equivalent to 1 and to 2 although 1 < 2, which breaks the
    // ordering std::sort requires. Testing a first makes two NaNs compare as equal.
    if (std::isnan(a)) return false;
    if (std::isnan(b)) return true;
    return a < b;
}

} // namespace

Value Value::fromFloat(float f) {
    Value v;
    v.setFloat(f);
    return v;
}

Value Value::fromDouble(double d) {
    Value v;
    v.setDouble(d);
    return v;
}

Value Value::minimumOf(int32_t t) {
    // A type without a case below keeps the integer 0 written here, under the type that was asked
    // for.
    Value v(0, t);
    switch (t) {
    case FloatType:
        // numeric_limits<float>::min() is the smallest positive normal number, so the lowest one
        // is the negated maximum.
        v.number.f = -std::numeric_limits<float>::max();
        break;
    case IntType:
        v.number.i = std::numeric_limits<int32_t>::min();
        break;
    case SmallIntType:
        v.number.i = 0;
        break;
    case BoundedIntType:
        v.number.i = 1;
        break;
    case DoubleType:
        v.number.d = -std::numeric_limits<double>::max();
        break;
    default:
        break;
    }
    return v;
}

Value Value::maximumOf(int32_t t) {
    Value v(0, t);
    switch (t) {
    case FloatType:
        v.number.f = std::numeric_limits<float>::max();
        break;
    case IntType:
        v.number.i = std::numeric_limits<int32_t>::max();
        break;
    case SmallIntType:
        v.number.i = 127;
        break;
    case BoundedIntType:
        v.number.i = 16;
        break;
    case DoubleType:
        v.number.d = std::numeric_limits<double>::max();
        break;
    default:
        break;
    }
    return v;
}

void Value::setInt(int32_t v) {
    type = IntType;
    number.i = v;
}

void Value::setFloat(float f) {
    type = FloatType;
    number.f = f;
}

void Value::setDouble(double d) {
    type = DoubleType;
    number.d = d;
}

void Value::setSmallInt(int32_t v) {
    type = SmallIntType;
    number.i = capSmall(v);
}

void Value::setBoundedInt(int32_t v) {
    type = BoundedIntType;
    number.i = limitBounded(v);
}

// Integers beyond 2^24 can lose their last digits here: 16777217 comes back as 16777216.
float Value::toFloat() const {
    if (type == FloatType) return number.f;
    if (isIntegerType(type)) return static_cast<float>(number.i);
    if (type == DoubleType) return static_cast<float>(number.d);
    return 0.0f;
}

double Value::asDouble() const {
    if (type == FloatType) return number.f;
    if (isIntegerType(type)) return number.i;
    if (type == DoubleType) return number.d;
    return 0.0;
}

int32_t Value::toInt() const {
    if (type == FloatType) return roundToInt(number.f);
    if (isIntegerType(type)) return number.i;
    if (type == DoubleType) return roundToInt(number.d);
    return 0;
}

// The target's type picks the conversion, then the same limit as in its setter applies: a double
// 300.7 put into a SmallIntType value rounds to 301 and is stored as 127. An unlisted type leaves
// the number as it was.
void Value::assignConverted(const Value& source) {
    switch (type) {
    case FloatType:
        number.f = source.toFloat();
        break;
    case IntType:
        number.i = source.toInt();
        break;
    case SmallIntType:
        number.i = capSmall(source.toInt());
        break;
    case BoundedIntType:
        number.i = limitBounded(source.toInt());
        break;
    case DoubleType:
        number.d = source.asDouble();
        break;
    default:
        break;
    }
}

float Value::otherFloat(const Value& other) const {
    if (other.type == FloatType) return other.number.f;
    float f;
    // Copies the raw bytes without converting them, so an integer 1 would read as a tiny float and
    // not as 1.0. The result has meaning only between cells of one type.
    std::memcpy(&f, &other.number, sizeof f);
    return f;
}

int32_t Value::otherInt(const Value& other) const {
    int32_t i;
    std::memcpy(&i, &other.number, sizeof i);
    return i;
}

double Value::otherDouble(const Value& other) const {
    if (other.type == DoubleType) return other.number.d;
    // A narrower number leaves the rest of the union undefined: read it as that number widened.
    if (other.type == FloatType) return other.number.f;
    if (isIntegerType(other.type)) return other.number.i;
    return 0.0;
}

bool Value::isLess(const Value& other) const {
    if (type == FloatType) return lessNanLast(number.f, otherFloat(other));
    if (type == DoubleType) return lessNanLast(number.d, otherDouble(other));
    if (isIntegerType(type)) return number.i < otherInt(other);
    return false;
}

// Swaps the operands of the isLess test instead of negating it, so equal values are neither less
// nor greater. NaN counts as greater than every number and comes first in a descending sort.
bool Value::isGreater(const Value& other) const {
    if (type == FloatType) return lessNanLast(otherFloat(other), number.f);
    if (type == DoubleType) return lessNanLast(otherDouble(other), number.d);
    if (isIntegerType(type)) return otherInt(other) < number.i;
    return false;
}

// Hides Value::toInt without overriding it, so a call through a Value reference does not parse the
// text. Reading stops at the first character that cannot continue an integer: "3.9" gives 3, while
// a double 3.9 rounds to 4.
int32_t AlphaNumericalValue::toInt() const {
    if (type != TextType) return Value::toInt();
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    int32_t v = 0;
    in >> v;
    // A failed extraction stores 0; one out of range stores the nearest end of int32.
    return v;
}

// Rewrites the text member of a number on each call, 2.5 giving "2.500000", and returns a
// reference to that member. This write is why assignConverted takes a source that is not const.
const std::string& AlphaNumericalValue::formatText() {
    if (type == FloatType)
        text = fmt::sprintf("%f", static_cast<double>(number.f));
    else if (type == DoubleType)
        text = fmt::sprintf("%f", number.d);
    else if (isIntegerType(type))
        text = std::to_string(number.i);
    return text;
}

void AlphaNumericalValue::assignConverted(AlphaNumericalValue& source) {
    if (type == TextType)
        text = source.formatText();
    else
        Value::assignConverted(source);
}

bool AlphaNumericalValue::isLess(const AlphaNumericalValue& other) const {
    // Compares bytes, so "10" sorts before "9". The other side's text is taken as it stands; a
    // number there is not formatted first.
    if (type == TextType) return text < other.text;
    return Value::isLess(other);
}

bool AlphaNumericalValue::isGreater(const AlphaNumericalValue& other) const {
    if (type == TextType) return other.text < text;
    return Value::isGreater(other);
}

} // namespace OV::ZGL
