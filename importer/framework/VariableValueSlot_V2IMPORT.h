// The value types a variable can hold: the flag each type sets in the variable's flag word, the
// kind under which it travels through the type-independent value slot, and when two values count
// as equal (a variable announces a change only for an unequal value). The slot has no lock: the
// thread that calls the variable fills and reads it.
#pragma once

#include "abFramework/BeatTickTime_AB.h"

#include <boost/variant.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

namespace OV::V2IMPORT::DESC {

class TouchedParameterInfo;

// Alternatives in kind order: 0 text, 1 float, 2 unsigned, 3 int (and enumerations), 4 bool,
// 5 beat/tick time.
using VariableValueVariant =
    boost::variant<std::string, float, std::uint32_t, std::int32_t, bool, AB::BeatTickTime>;

enum eVariableValueKind : int {
    eValueKindText = 0,
    eValueKindFloat = 1,
    eValueKindUnsigned = 2,
    eValueKindInt = 3,
    eValueKindBool = 4,
    eValueKindTime = 5,
    eValueKindNone = -1,
};

struct VariableValueSlot {
    VariableValueVariant value;
    bool assigned = false;
};

// Floats closer than this are the same value.
inline constexpr float floatEqualityTolerance = 1e-20f;

// Per value type: its type flag, its slot kind and its equality.
template <class T, class Enable = void> struct VariableValueTraits;

template <> struct VariableValueTraits<float> {
    static constexpr std::uint32_t typeFlag = 4;
    static constexpr int kind = eValueKindFloat;
    static bool equal(float a, float b) { return std::fabs(a - b) < floatEqualityTolerance; }
};
template <> struct VariableValueTraits<std::uint32_t> {
    static constexpr std::uint32_t typeFlag = 0x40;
    static constexpr int kind = eValueKindUnsigned;
    static bool equal(std::uint32_t a, std::uint32_t b) { return a == b; }
};
template <> struct VariableValueTraits<std::int32_t> {
    static constexpr std::uint32_t typeFlag = 0x20;
    static constexpr int kind = eValueKindInt;
    static bool equal(std::int32_t a, std::int32_t b) { return a == b; }
};
template <class E> struct VariableValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr std::uint32_t typeFlag = 0x100;
    static constexpr int kind = eValueKindInt;
    static bool equal(E a, E b) { return static_cast<std::int32_t>(a) == static_cast<std::int32_t>(b); }
};
template <> struct VariableValueTraits<bool> {
    static constexpr std::uint32_t typeFlag = 0x10;
    static constexpr int kind = eValueKindBool;
    static bool equal(bool a, bool b) { return a == b; }
};
template <> struct VariableValueTraits<std::string> {
    static constexpr std::uint32_t typeFlag = 0x200;
    static constexpr int kind = eValueKindText;
    static bool equal(const std::string& a, const std::string& b) { return a == b; }
};
// The derived beats value is not compared.
template <> struct VariableValueTraits<AB::BeatTickTime> {
    static constexpr std::uint32_t typeFlag = 0x200;
    static constexpr int kind = eValueKindTime;
    static bool equal(const AB::BeatTickTime& a, const AB::BeatTickTime& b) {
        return a.beat == b.beat && a.tick == b.tick;
    }
};
// Touched-parameter records have no slot kind; the traits live with the record.

// Puts a value into the slot under the value type's kind; an enumeration goes in as int.
template <class T> void storeIntoSlot(VariableValueSlot& slot, const T& value) {
    if constexpr (std::is_enum_v<T>)
        slot.value = static_cast<std::int32_t>(value);
    else
        slot.value = value;
    slot.assigned = true;
}

// Takes the slot's value when it is assigned and holds the value type's kind; an enumeration also
// takes an unsigned number.
template <class T> bool readFromSlot(const VariableValueSlot& slot, T& value) {
    if (!slot.assigned) return false;
    if constexpr (std::is_enum_v<T>) {
        if (const std::int32_t* number = boost::get<std::int32_t>(&slot.value)) {
            value = static_cast<T>(*number);
            return true;
        }
        if (const std::uint32_t* number = boost::get<std::uint32_t>(&slot.value)) {
            value = static_cast<T>(*number);
            return true;
        }
        return false;
    } else {
        const T* held = boost::get<T>(&slot.value);
        if (!held) return false;
        value = *held;
        return true;
    }
}

} // namespace OV::V2IMPORT::DESC
