// The descriptor base of every parameter and property: the description plus the operations the
// variables delegate to (limiting, value text, normalisation, stream form) and an optional
// publisher for descriptors that change. Descriptors are shared and outlive their variables;
// their conversions may run on any thread, changes happen on the importer's owner thread.
#pragma once

#include "gp/Stream_GP.h"
#include "importer/framework/DefaultValuePolicies_V2IMPORT.h"
#include "importer/framework/VariableInfo_V2IMPORT.h"
#include "importer/framework/VariablePropertiesPublisher_V2IMPORT.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace OV::V2IMPORT::DESC {

template <class T> inline constexpr bool isNumericValue = std::is_arithmetic_v<T>;
// Value types the stream helper writes and reads; records without a stream form store nothing.
template <class T> inline constexpr bool hasStreamForm = requires(GP::Stream& stream, const T& in, T& out) {
    StreamValueHelper::write(stream, in);
    StreamValueHelper::read(stream, out);
};

template <class T> class VariablePropertiesBase : public PUBLIC::VariableInfo<T> {
public:
    VariablePropertiesBase() = default;
    VariablePropertiesBase(const VariablePropertiesBase&) = delete;
    VariablePropertiesBase& operator=(const VariablePropertiesBase&) = delete;
    ~VariablePropertiesBase() override {
        if (publisher_) publisher_->deinit();
    }

    void setRange(T min, T max, int delivery) override {
        PUBLIC::VariableInfo<T>::setRange(min, max, delivery);
        announce(eMessageRangeChanged, delivery);
    }
    void setSteps(std::int32_t steps) override {
        PUBLIC::VariableInfo<T>::setSteps(steps);
        announce(eMessageStepsChanged, AB::eThreadCurrent);
    }
    VariablePropertiesPublisher* getPublisher() const override { return publisher_.get(); }
    void announceChange(int delivery) override { announce(eMessageNameChanged, delivery); }

    // Numeric values limited to the range (compared in the value type); others unchanged.
    virtual T clamp(T value) const {
        if constexpr (isNumericValue<T>) {
            if (!this->hasRange) return value;
            if (value < this->min) value = this->min;
            if (value > this->max) value = this->max;
        }
        return value;
    }
    virtual bool valueToString(T value, std::string& text) const {
        if constexpr (isNumericValue<T>)
            return DefaultValueStringizer<T>::instance.valueToString(*this, value, text);
        else if constexpr (std::is_same_v<T, std::string>) {
            if (&text != &value) text = value;
            return true;
        } else {
            (void)value;
            (void)text;
            return false;
        }
    }
    virtual bool stringToValue(const std::string& text, T& value) const {
        if constexpr (isNumericValue<T>)
            return DefaultValueStringizer<T>::instance.stringToValue(text, value);
        else if constexpr (std::is_same_v<T, std::string>) {
            value = text;
            return true;
        } else {
            (void)text;
            (void)value;
            return false;
        }
    }
    // The plain conversions: a number is its own normalised value, other types give 0.
    virtual float toNormalized(T value) const {
        return ValueConverterDoNothing<T>::instance.toNormalized(value);
    }
    virtual T fromNormalized(float normalized) const {
        return ValueConverterDoNothing<T>::instance.fromNormalized(normalized, this->defaultValue);
    }
    virtual std::int32_t streamVersion() const { return 1; }
    virtual void writeValue(const T& value, GP::Stream& stream) const {
        if constexpr (std::is_enum_v<T>)
            StreamValueHelper::write(stream, static_cast<std::int32_t>(value));
        else if constexpr (hasStreamForm<T>)
            StreamValueHelper::write(stream, value);
        else {
            (void)value;
            (void)stream;
        }
    }
    virtual bool readValue(T& value, GP::Stream& stream, std::int32_t storedVersion) const {
        (void)storedVersion;
        if constexpr (std::is_enum_v<T>) {
            std::int32_t stored = 0;
            StreamValueHelper::read(stream, stored);
            value = static_cast<T>(stored);
        } else if constexpr (hasStreamForm<T>) {
            StreamValueHelper::read(stream, value);
        } else {
            (void)value;
            (void)stream;
        }
        return true;
    }

    // Marks the descriptor changeable and makes its publisher (once), which announces itself.
    void createPublisher() {
        this->setFlag(PUBLIC::eVariableInfoChangeable);
        if (publisher_) return;
        publisher_ = std::make_unique<VariablePropertiesPublisher>(*this);
        publisher_->init();
    }

    // Fills a variable's information record: names (displayName keeps pointing into this
    // descriptor), range, default, kinds, unit, the flags and steps. The format is always
    // "%.2f"; the info flags are not copied.
    template <class U = T> void describe(PUBLIC::VariableInfo<U>& info) const {
        static_cast<PUBLIC::MultiNameProperties&>(info) = *this;
        if constexpr (isNumericValue<T> && isNumericValue<U>) {
            if (this->hasRange) {
                info.min = static_cast<U>(this->min);
                info.max = static_cast<U>(this->max);
                info.hasRange = true;
            }
            info.defaultValue = static_cast<U>(this->defaultValue);
        } else {
            info.defaultValue = this->defaultValue;
        }
        info.hasDefault = true;
        info.stepKind = this->stepKind;
        info.unit = this->unit;
        info.format = "%.2f";
        for (int i = 0; i < 3; ++i)
            info.extraFlags[i] = this->extraFlags[i];
        info.setSteps(this->steps);
        info.choiceKind = this->choiceKind;
    }

protected:
    void announce(int message, int delivery) {
        if (publisher_) publisher_->publish(this, message, nullptr, static_cast<AB::eThread>(delivery));
    }

private:
    std::unique_ptr<VariablePropertiesPublisher> publisher_;
};

// Float, int, unsigned and bool descriptors made from minimum, maximum and default.
template <class T> class NumericVariablePropertiesBase : public VariablePropertiesBase<T> {
    static_assert(isNumericValue<T>);

public:
    NumericVariablePropertiesBase(T min, T max, T defaultValue) {
        this->hasDefault = false;
        this->setRange(min, max, AB::eThreadImmediate);
        this->defaultValue = defaultValue;
        this->hasDefault = true;
    }
};

// Descriptors of value types without range or number text: strings, times, records.
template <class T> class SimpleVariablePropertiesBase : public VariablePropertiesBase<T> {};

} // namespace OV::V2IMPORT::DESC
