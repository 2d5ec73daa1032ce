// The plain description of a variable's values (names by maximum length, range, default, steps,
// unit and format) that descriptors carry and that variables fill for their callers. Read on any
// thread; changed only on the importer's owner thread.
#pragma once

#include "importer/framework/FlagOwner_V2IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

namespace OV::V2IMPORT {
namespace DESC {
class VariablePropertiesPublisher;
}

namespace PUBLIC {

enum eVariableInfoFlags : std::uint32_t {
    // Values reach the normalised range through a non-linear value converter.
    eVariableInfoNonLinear = 1,
    // The descriptor owns a publisher and may change after construction.
    eVariableInfoChangeable = 2,
};

// Display names keyed by the longest text each is meant for.
class MultiNameProperties {
public:
    // The longest name is asked for with this length.
    static constexpr std::size_t fullNameLength = 1000;

    std::map<std::size_t, std::string> names;
    // One entry of names that is the full name, or null.
    const std::string* displayName = nullptr;

    // The name with the largest key not above maxLength; when every key is above it, the
    // shortest-key name, cut to maxLength when cut is set. "????" and false without names.
    bool getName(std::size_t maxLength, std::string& name, bool cut) const;
    // displayName when set, else the longest name.
    std::string fullName() const;
};

// Range fields of the value types that have one.
template <class T> struct MinMax {
    T min{};
    T max{};
    bool hasRange = false;
};
// String-like value types have no range.
template <class T> struct NoMinMax {};

template <class T> inline constexpr bool hasMinMax = std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <class T>
class VariableInfo : public TOOLS::FlagOwner<eVariableInfoFlags>,
                     public std::conditional_t<hasMinMax<T>, MinMax<T>, NoMinMax<T>>,
                     public MultiNameProperties {
public:
    using ValueType = T;

    VariableInfo() = default;
    VariableInfo(const VariableInfo&) = default;
    VariableInfo& operator=(const VariableInfo&) = default;
    ~VariableInfo() override = default;

    // On a bare record these only store; descriptors also announce the change.
    virtual void setRange(T min, T max, int delivery) {
        (void)delivery;
        if constexpr (hasMinMax<T>) {
            this->min = min;
            this->max = max;
            this->hasRange = true;
        } else {
            (void)min;
            (void)max;
        }
    }
    virtual void setSteps(std::int32_t steps) { this->steps = steps; }
    virtual DESC::VariablePropertiesPublisher* getPublisher() const { return nullptr; }
    virtual void announceChange(int delivery) { (void)delivery; }

    bool hasDefault = false;
    std::string unit;
    std::string format;
    std::int32_t stepKind = 0;
    bool extraFlags[3] = {false, false, false};
    T defaultValue{};
    std::int32_t steps = 0;
    std::int32_t choiceKind = 0;
};

} // namespace PUBLIC
} // namespace OV::V2IMPORT
