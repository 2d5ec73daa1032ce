// The shared stateless policies that families plug into a base: value converters (non-linear
// normalisation) and value stringizers (value texts), and the two adapters that hold one by
// pointer. Each policy has one shared instance; all of them may be used from any thread.
#pragma once

#include "importer/framework/VariablePropertiesBase_V2IMPORT.h"

#include <cstdint>
#include <string>
#include <utility>

namespace OV::V2IMPORT::DESC {

// Logarithmic positions: (log10 v - log10 min) / (log10 max - log10 min).
struct ExponentialValueConverter {
    static const ExponentialValueConverter instance;
    float toNormalized(float value, float min, float max) const;
    float fromNormalized(float normalized, float min, float max) const;
};
// Square-root positions: sqrt((v - min) / (max - min)).
struct SquareValueConverter {
    static const SquareValueConverter instance;
    float toNormalized(float value, float min, float max) const;
    float fromNormalized(float normalized, float min, float max) const;
};
// Cube-root positions: ((v - min) / (max - min))^(1/3).
struct CubicValueConverter {
    static const CubicValueConverter instance;
    float toNormalized(float value, float min, float max) const;
    float fromNormalized(float normalized, float min, float max) const;
};

// "triggering" / "triggered", or a number (not 0 is true).
struct BoolValueStringizer {
    static const BoolValueStringizer instance;
    bool valueToString(const PUBLIC::VariableInfo<bool>& info, bool value, std::string& text) const;
    bool stringToValue(const PUBLIC::VariableInfo<bool>& info, const std::string& text, bool& value) const;
};
// "On" / "Off", or a number.
struct TriggerValueStringizer {
    static const TriggerValueStringizer instance;
    bool valueToString(const PUBLIC::VariableInfo<bool>& info, bool value, std::string& text) const;
    bool stringToValue(const PUBLIC::VariableInfo<bool>& info, const std::string& text, bool& value) const;
};
// 20 log10(x) as "%.1f", "-inf" for 0; texts are read back as decibels.
struct DBFloatValueStringizer {
    static const DBFloatValueStringizer instance;
    bool valueToString(const PUBLIC::VariableInfo<float>& info, float value, std::string& text) const;
    bool stringToValue(const PUBLIC::VariableInfo<float>& info, const std::string& text, float& value) const;
};
// 1 / (1 - x) as "%.2f", "inf" for 1; texts are read back as ratios.
struct CompressionRatioValueStringizer {
    static const CompressionRatioValueStringizer instance;
    bool valueToString(const PUBLIC::VariableInfo<float>& info, float value, std::string& text) const;
    bool stringToValue(const PUBLIC::VariableInfo<float>& info, const std::string& text, float& value) const;
};
// MIDI note names "C-2" .. "G8" for 0..127.
template <class T> struct MidiNoteValueStringizer {
    static const MidiNoteValueStringizer instance;
    bool valueToString(const PUBLIC::VariableInfo<T>& info, T value, std::string& text) const;
    bool stringToValue(const PUBLIC::VariableInfo<T>& info, const std::string& text, T& value) const;
};
template <class T> inline const MidiNoteValueStringizer<T> MidiNoteValueStringizer<T>::instance{};
// Controller names "Off", "1" .. "127" for 0..127.
template <class T> struct MidiCcNumberStringizer {
    static const MidiCcNumberStringizer instance;
    bool valueToString(const PUBLIC::VariableInfo<T>& info, T value, std::string& text) const;
    bool stringToValue(const PUBLIC::VariableInfo<T>& info, const std::string& text, T& value) const;
};
template <class T> inline const MidiCcNumberStringizer<T> MidiCcNumberStringizer<T>::instance{};
extern template struct MidiNoteValueStringizer<std::uint32_t>;
extern template struct MidiCcNumberStringizer<std::uint32_t>;

// Base with its normalisation replaced by a converter's (marks the descriptor non-linear).
template <class Base, class Converter> class VariablePropertiesWithValueConverter : public Base {
public:
    template <class... A>
    explicit VariablePropertiesWithValueConverter(A&&... arguments) : Base(std::forward<A>(arguments)...) {
        this->setFlag(PUBLIC::eVariableInfoNonLinear);
    }
    float toNormalized(float value) const override {
        return converter_->toNormalized(value, this->min, this->max);
    }
    float fromNormalized(float normalized) const override {
        return converter_->fromNormalized(normalized, this->min, this->max);
    }

private:
    const Converter* converter_ = &Converter::instance;
};

// Base with its value text replaced by a stringizer's.
template <class Base, class Stringizer> class VariablePropertiesWithValueStringizer : public Base {
public:
    using T = typename Base::ValueType;
    template <class... A>
    explicit VariablePropertiesWithValueStringizer(A&&... arguments) : Base(std::forward<A>(arguments)...) {}
    bool valueToString(T value, std::string& text) const override {
        return stringizer_->valueToString(*this, value, text);
    }
    bool stringToValue(const std::string& text, T& value) const override {
        return stringizer_->stringToValue(*this, text, value);
    }

private:
    const Stringizer* stringizer_ = &Stringizer::instance;
};

} // namespace OV::V2IMPORT::DESC
