// The integer, bool and enumeration descriptor families, the MIDI note and controller families,
// and the string base. Conversions run on any thread.
#pragma once

#include "importer/descriptors/ValuePolicies_V2IMPORT.h"
#include "importer/framework/NumberText_V2IMPORT.h"
#include "importer/framework/RegisteredIntType_V2IMPORT.h"

#include <cstdint>
#include <string>

namespace OV::V2IMPORT::DESC {

// The number of values of a range min..max less one, kept in 64 bits: the steps field stores
// its 32-bit form, but normalisation needs the true span (-1..2147483647 spans 2^31).
template <class T> constexpr std::int64_t rangeSpan(T min, T max) {
    return static_cast<std::int64_t>(max) - static_cast<std::int64_t>(min);
}
// What the 32-bit steps field reads for that span.
template <class T> constexpr std::int32_t stepsOf(T min, T max) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(max) - static_cast<std::uint32_t>(min));
}

// Linear normalisation over whole numbers min..max (spans in 64 bits, positions in 32-bit
// float); from a position, NaN gives the fallback and the result is limited to min..max first.
float integerToNormalized(std::int32_t value, std::int32_t min, std::int32_t max);
float integerToNormalized(std::uint32_t value, std::uint32_t min, std::uint32_t max);
std::int32_t integerFromNormalized(float normalized, std::int32_t min, std::int32_t max,
                                   std::int32_t fallback);
std::uint32_t integerFromNormalized(float normalized, std::uint32_t min, std::uint32_t max,
                                    std::uint32_t fallback);

// The bool number base: false .. true, steps 1; true also for normalised values below -0.5.
template <class T, bool Default> class IntTypeVariablePropertiesBase;
template <bool Default>
class IntTypeVariablePropertiesBase<bool, Default> : public NumericVariablePropertiesBase<bool> {
public:
    IntTypeVariablePropertiesBase() : NumericVariablePropertiesBase<bool>(false, true, Default) {
        setSteps(1);
        stepKind = 2;
        choiceKind = 1;
    }
};

// Bool and trigger descriptors: true exactly above 0.5.
template <bool Default>
class BoolVariablePropertiesBase
    : public VariablePropertiesWithValueStringizer<IntTypeVariablePropertiesBase<bool, Default>,
                                                   BoolValueStringizer> {
public:
    bool fromNormalized(float normalized) const override { return normalized > 0.5f; }
};

class TriggerVariableProperties
    : public VariablePropertiesWithValueStringizer<IntTypeVariablePropertiesBase<bool, false>,
                                                   TriggerValueStringizer> {
public:
    bool fromNormalized(float normalized) const override { return normalized > 0.5f; }
};

// Whole numbers Min..Max (int or unsigned int) with default Default.
template <class T, T Min, T Max, T Default>
class IntTypeVariableProperties : public NumericVariablePropertiesBase<T> {
public:
    IntTypeVariableProperties() : NumericVariablePropertiesBase<T>(Min, Max, Default) {
        this->setSteps(stepsOf(Min, Max));
        if (this->steps == 1) {
            this->stepKind = 2;
            this->choiceKind = 1;
        } else {
            this->stepKind = 1;
            this->choiceKind = 0;
        }
    }
    float toNormalized(T value) const override { return integerToNormalized(value, this->min, this->max); }
    T fromNormalized(float normalized) const override {
        return integerFromNormalized(normalized, this->min, this->max, this->defaultValue);
    }
};

// Note-range bounds 0..127 shown as note names.
template <class T>
class MidiNoteRangeLowerVariableProperties
    : public VariablePropertiesWithValueStringizer<IntTypeVariableProperties<T, 0, 127, 0>,
                                                   MidiNoteValueStringizer<T>> {
public:
    MidiNoteRangeLowerVariableProperties() { this->stepKind = 11; }
};
template <class T>
class MidiNoteRangeUpperVariableProperties
    : public VariablePropertiesWithValueStringizer<IntTypeVariableProperties<T, 0, 127, 127>,
                                                   MidiNoteValueStringizer<T>> {
public:
    MidiNoteRangeUpperVariableProperties() { this->stepKind = 11; }
};
// Controller numbers 0..127 shown as controller names.
template <class T>
class MidiCcVariableProperties
    : public VariablePropertiesWithValueStringizer<IntTypeVariableProperties<T, 0, 127, 0>,
                                                   MidiCcNumberStringizer<T>> {
public:
    MidiCcVariableProperties() { this->stepKind = 11; }
};

// Transposition in semitones, -48..48.
class MidiTransposeVariableProperties : public IntTypeVariableProperties<int, -48, 48, 0> {};

// An enumeration over a value table (not owned): range, default and steps from the table, value
// texts from its names.
template <class E = int> class RegisteredIntTypeVariableProperties : public VariablePropertiesBase<E> {
public:
    explicit RegisteredIntTypeVariableProperties(const RegisteredIntType<int>* table) : table_(table) {
        if (!table_ || !table_->isValid()) return;
        this->hasDefault = false;
        this->setRange(static_cast<E>(table_->minimum()), static_cast<E>(table_->maximum()),
                       AB::eThreadImmediate);
        this->defaultValue = static_cast<E>(table_->defaultValue());
        this->hasDefault = true;
        this->setSteps(static_cast<std::int32_t>(table_->count()) - 1);
        this->stepKind = 1;
        this->choiceKind = table_->count() == 2 ? 1 : 2;
    }

    const RegisteredIntType<int>* table() const { return table_; }

    E clamp(E value) const override {
        if (!table_ || table_->contains(static_cast<int>(value))) return value;
        return static_cast<E>(table_->defaultValue());
    }
    bool valueToString(E value, std::string& text) const override {
        const std::string* name = table_ ? table_->nameOf(static_cast<int>(value)) : nullptr;
        if (!name) return false;
        text = *name;
        return true;
    }
    // A value name, else any number (the variable's clamp replaces one the table lacks).
    bool stringToValue(const std::string& text, E& value) const override {
        int found = 0;
        if (table_ && table_->valueOf(text, found)) {
            value = static_cast<E>(found);
            return true;
        }
        std::int32_t number = 0;
        bool ok = false;
        parseIntText(text, number, &ok);
        if (ok) value = static_cast<E>(number);
        return ok;
    }
    float toNormalized(E value) const override {
        if (!table_) return 0.0f;
        return integerToNormalized(static_cast<std::int32_t>(value), table_->minimum(), table_->maximum());
    }
    E fromNormalized(float normalized) const override {
        if (!table_) return E{};
        return static_cast<E>(
            integerFromNormalized(normalized, table_->minimum(), table_->maximum(), table_->defaultValue()));
    }

private:
    const RegisteredIntType<int>* table_;
};

// Text values: no range, the text is its own display text.
class StringVariablePropertiesBase : public SimpleVariablePropertiesBase<std::string> {};

} // namespace OV::V2IMPORT::DESC
