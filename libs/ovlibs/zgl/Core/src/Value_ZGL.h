// Small tagged numbers and texts that controls exchange: value edits and list cells hold them, listeners
// receive them, lists sort their rows by them. Plain value semantics. Main thread.
#pragma once

#include <cstdint>
#include <string>

namespace OV::ZGL {

class Value {
public:
    enum Type : int32_t {
        FloatType = 0,
        IntType = 1,
        SmallIntType = 2,
        BoundedIntType = 3,
        DoubleType = 4,
        TextType = 5
    };

    Value() = default;
    // The integer is stored unchanged under the given type (callers pass 1).
    Value(int32_t v, int32_t t) : type(t) { number.i = v; }

    static Value fromFloat(float f);
    static Value fromDouble(double d);
    // A value of the type holding the smallest or largest number the type can hold; 0 for other types.
    static Value minimumOf(int32_t t);
    static Value maximumOf(int32_t t);

    void setInt(int32_t v);
    void setFloat(float f);
    void setDouble(double d);
    // At most 127, no lower bound.
    void setSmallInt(int32_t v);
    // Limited to 0 to 16.
    void setBoundedInt(int32_t v);

    float toFloat() const;
    double asDouble() const;
    // Floats and doubles to the nearest integer, halves to even; 0 for other types.
    int32_t toInt() const;

    // Keeps this value's type and takes the source's number converted into it.
    void assignConverted(const Value& source);

    // A strict weak order for sorting a column whose cells share one type: both sides are read as the
    // left value's type; NaN sorts after every number; types without an order compare as equal.
    bool isLess(const Value& other) const;
    bool isGreater(const Value& other) const;

    int32_t type = FloatType;
    union Number {
        float f;
        int32_t i;
        double d;
    } number{0.0f};

protected:
    // The other value's number read as this value's type.
    float otherFloat(const Value& other) const;
    int32_t otherInt(const Value& other) const;
    double otherDouble(const Value& other) const;
};

// A value that may also be a text (type 5), as list cells hold them.
class AlphaNumericalValue : public Value {
public:
    AlphaNumericalValue() : Value(0, TextType) {}
    // The number and its type unchanged, no text.
    explicit AlphaNumericalValue(const Value& value) : Value(value) {}

    // A text value reads the decimal number its text starts with (0 when it starts with none).
    int32_t toInt() const;
    // The number as text ("%f" for floats and doubles), stored in the value and returned; a text value
    // keeps its text.
    const std::string& formatText();
    // As for numbers; a text target takes the source's formatText.
    void assignConverted(AlphaNumericalValue& source);
    bool isLess(const AlphaNumericalValue& other) const;
    bool isGreater(const AlphaNumericalValue& other) const;

    std::string text;
};

} // namespace OV::ZGL
