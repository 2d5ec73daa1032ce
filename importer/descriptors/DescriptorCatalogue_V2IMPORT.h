// The catalogue of generated descriptor rows: for each row its class, family, the values the row
// states, and a factory of a probe that reaches the descriptor through one value-type-free
// interface (texts of min, max and default, clamp, text and normalised round trips). Tests walk
// it; the probes of shared rows point at the shared instance, the others own a fresh descriptor.
#pragma once

#include "abFramework/BeatTickTime_AB.h"
#include "importer/framework/NumberText_V2IMPORT.h"
#include "importer/framework/TouchedParameterInfo_V2IMPORT.h"
#include "importer/framework/VariablePropertiesBase_V2IMPORT.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace OV::V2IMPORT::DESC {

class DescriptorProbe {
public:
    enum eWhich { eMin, eDefault, eMax };

    virtual ~DescriptorProbe() = default;
    virtual const void* descriptor() const = 0;
    virtual const PUBLIC::MultiNameProperties& names() const = 0;
    virtual std::int32_t steps() const = 0;
    virtual std::int32_t stepKind() const = 0;
    virtual std::int32_t choiceKind() const = 0;
    virtual std::uint32_t infoFlags() const = 0;
    virtual bool hasRange() const = 0;
    // Integer, bool and enumeration values: those have a whole-number normalised round trip.
    virtual bool isWholeNumber() const = 0;
    // The value as the catalogue writes it: decimal, shortest float, false/true, quoted text,
    // beat:tick; empty for values without a text form.
    virtual std::string plainText(eWhich which) const = 0;
    virtual bool clampKeeps(eWhich which) const = 0;
    virtual bool inOrder() const = 0; // min <= default <= max
    // The value's display text, read back and shown again.
    virtual bool valueText(eWhich which, std::string& text) const = 0;
    virtual bool textAgain(const std::string& text, std::string& again) const = 0;
    virtual bool normalizedRoundTrip(eWhich which) const = 0;
};

template <class T> T valueTypeOf(const VariablePropertiesBase<T>&);

template <class T> class TypedDescriptorProbe : public DescriptorProbe {
public:
    explicit TypedDescriptorProbe(const VariablePropertiesBase<T>& d) : d_(d) {}

    const void* descriptor() const override { return &d_; }
    const PUBLIC::MultiNameProperties& names() const override { return d_; }
    std::int32_t steps() const override { return d_.steps; }
    std::int32_t stepKind() const override { return d_.stepKind; }
    std::int32_t choiceKind() const override { return d_.choiceKind; }
    std::uint32_t infoFlags() const override { return d_.flags(); }
    bool hasRange() const override {
        if constexpr (isNumericValue<T> || std::is_enum_v<T>) return d_.hasRange;
        return false;
    }
    bool isWholeNumber() const override { return std::is_integral_v<T> || std::is_enum_v<T>; }
    std::string plainText(eWhich which) const override {
        if constexpr (isNumericValue<T> || std::is_enum_v<T>) {
            if (which != eDefault && !d_.hasRange) return {};
        } else if (which != eDefault)
            return {};
        const T v = value(which);
        if constexpr (std::is_same_v<T, bool>)
            return v ? "true" : "false";
        else if constexpr (std::is_same_v<T, float>) {
            std::string text;
            formatWith("%g", v, text);
            return text;
        } else if constexpr (std::is_enum_v<T>)
            return std::to_string(static_cast<std::int32_t>(v));
        else if constexpr (std::is_integral_v<T>)
            return std::to_string(v);
        else if constexpr (std::is_same_v<T, std::string>)
            return "\"" + v + "\"";
        else if constexpr (std::is_same_v<T, AB::BeatTickTime>)
            return std::to_string(v.beat) + ":" + std::to_string(v.tick);
        else
            return {};
    }
    bool clampKeeps(eWhich which) const override {
        const T v = value(which);
        if constexpr (std::is_same_v<T, AB::BeatTickTime>)
            return d_.clamp(v).beat == v.beat && d_.clamp(v).tick == v.tick;
        else if constexpr (std::is_same_v<T, TouchedParameterInfo>)
            return VariableValueTraits<TouchedParameterInfo>::equal(d_.clamp(v), v);
        else
            return d_.clamp(v) == v;
    }
    bool inOrder() const override {
        if constexpr (isNumericValue<T> || std::is_enum_v<T>) {
            if (!d_.hasRange) return true;
            return d_.min <= d_.defaultValue && d_.defaultValue <= d_.max && d_.min <= d_.max;
        }
        return true;
    }
    bool valueText(eWhich which, std::string& text) const override {
        return d_.valueToString(value(which), text);
    }
    bool textAgain(const std::string& text, std::string& again) const override {
        T v{};
        return d_.stringToValue(text, v) && d_.valueToString(v, again);
    }
    bool normalizedRoundTrip(eWhich which) const override {
        const T v = value(which);
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            return d_.fromNormalized(d_.toNormalized(v)) == v;
        return true;
    }

private:
    T value(eWhich which) const {
        if constexpr (isNumericValue<T> || std::is_enum_v<T>) {
            if (which == eMin) return d_.min;
            if (which == eMax) return d_.max;
        }
        return d_.defaultValue;
    }

    const VariablePropertiesBase<T>& d_;
};

// A probe that owns its descriptor.
template <class C>
class OwningDescriptorProbe : public TypedDescriptorProbe<decltype(valueTypeOf(std::declval<const C&>()))> {
public:
    explicit OwningDescriptorProbe(std::unique_ptr<C> d)
        : TypedDescriptorProbe<decltype(valueTypeOf(std::declval<const C&>()))>(*d), owned_(std::move(d)) {}

private:
    std::unique_ptr<C> owned_;
};

template <class C> std::unique_ptr<DescriptorProbe> probeOf(const C& descriptor) {
    return std::make_unique<TypedDescriptorProbe<decltype(valueTypeOf(descriptor))>>(descriptor);
}
template <class C> std::unique_ptr<DescriptorProbe> ownedProbe() {
    return std::make_unique<OwningDescriptorProbe<C>>(std::make_unique<C>());
}

struct DescriptorCatalogueEntry {
    const char* name;
    const char* family;
    // As the row states them; empty where the row gives none.
    const char* min;
    const char* max;
    const char* defaultValue;
    const char* steps;
    bool shared;
    // The family reads its own value texts back (not so for decibel and fader texts).
    bool readsOwnText;
    std::unique_ptr<DescriptorProbe> (*probe)();
};

} // namespace OV::V2IMPORT::DESC
