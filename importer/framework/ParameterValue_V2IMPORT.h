// The typed levels of parameters and properties: the typed interface (Variable), the descriptor
// level (names, range, default, texts and normalisation delegated to the shared descriptor) and
// the value level (the stored value, its refresh from the owner object, the set rules and the
// 'varv' chunk). Parameters clamp and gate the owner hook by notify mode; properties do neither.
//
// Threads: owner thread (checked in debug builds). The refresh depth is atomic so that a refresh
// re-entered from a subscriber of the variable's own message 11 pulls nothing a second time.
#pragma once

#include "gp/Stream_GP.h"
#include "importer/framework/VariableBase_V2IMPORT.h"
#include "importer/framework/VariablePropertiesBase_V2IMPORT.h"
#include "importer/framework/VariablePropertiesPublisher_V2IMPORT.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>

namespace OV::V2IMPORT::DESC {

// Scalars travel by value, texts, times and records by reference.
template <class T> using ValueArg = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

// Value types that have a slot kind (every type but the touched-parameter record).
template <class T> inline constexpr bool hasSlotKind = requires {
    VariableValueTraits<T>::kind;
};

// Gives each typed variable a distinct variant base; it holds nothing.
template <class V, int N> class VariableVariantHelper {
public:
    virtual ~VariableVariantHelper() = default;
};

template <class T, class Base>
class Variable : public Base, public VariableVariantHelper<Variable<T, Base>, 1> {
public:
    using ValueType = T;
    using Arg = ValueArg<T>;
    using Descriptor = VariablePropertiesBase<T>;

    void getDefaultName(std::string& text) const override { text = getDescriptor().fullName(); }
    void resetToDefault(AB::eThread mode) override { setValue(getDescriptor().defaultValue, mode); }
    bool getNameForLength(std::size_t maxLength, std::string& text, bool cut) const override {
        return getDescriptor().getName(maxLength, text, cut);
    }
    void storeValue(VariableValueSlot& slot) override {
        if constexpr (hasSlotKind<T>)
            storeIntoSlot(slot, getValue());
        else
            (void)slot;
    }
    void storeDefault(VariableValueSlot& slot) override {
        if constexpr (hasSlotKind<T>)
            storeIntoSlot(slot, getDescriptor().defaultValue);
        else
            (void)slot;
    }
    bool restoreValue(const VariableValueSlot& slot) override {
        if constexpr (hasSlotKind<T>) {
            T value{};
            if (!readFromSlot(slot, value)) return false;
            setValue(value, AB::eThreadImmediate);
            return true;
        } else {
            (void)slot;
            return false;
        }
    }

    virtual Arg getValue() = 0;
    virtual void setValue(Arg value, AB::eThread mode) = 0;
    virtual Arg getEffectiveValue() { return getValue(); }
    virtual const Descriptor& getDescriptor() const = 0;
    // Only a descriptor that has a publisher can be subscribed to.
    virtual void subscribeDescriptor(Subscriber* subscriber, std::uint64_t cookie) {
        if (VariablePropertiesPublisher* publisher = getDescriptor().getPublisher())
            publisher->subscribe(subscriber, cookie);
    }
    virtual void unsubscribeDescriptor(Subscriber* subscriber) {
        if (VariablePropertiesPublisher* publisher = getDescriptor().getPublisher())
            publisher->unsubscribe(subscriber);
    }
    virtual bool valueToString(Arg value, std::string& text) const {
        return getDescriptor().valueToString(value, text);
    }
    virtual bool stringToValue(const std::string& text, T& value) const {
        return getDescriptor().stringToValue(text, value);
    }

    // The value text, with one blank and the descriptor's unit when asked for and not empty.
    bool valueTextWithUnit(Arg value, std::string& text, bool withUnit) const {
        if (!valueToString(value, text)) return false;
        const std::string& unit = getDescriptor().unit;
        if (withUnit && !unit.empty()) {
            text += ' ';
            text += unit;
        }
        return true;
    }
};

template <class T> using Parameter = Variable<T, ParameterBase>;
template <class T> using Property = Variable<T, PropertyBase>;

namespace VARIABLE_DETAIL {
inline float limitToUnit(float normalized) {
    if (normalized < 0.0f) return 0.0f;
    if (normalized > 1.0f) return 1.0f;
    return normalized;
}
} // namespace VARIABLE_DETAIL

// The descriptor level: shared, never owned, never null, fixed at construction.
template <class B> class VariableValueBase : public B {
public:
    using T = typename B::ValueType;
    using Arg = typename B::Arg;
    using Descriptor = typename B::Descriptor;

    explicit VariableValueBase(const Descriptor& descriptor) : descriptor_(&descriptor) {
        if constexpr (hasSlotKind<T>)
            this->setFlags(VariableValueTraits<T>::typeFlag);
        else
            this->setFlags(eVariableTypeOther);
    }

    const Descriptor& getDescriptor() const override { return *descriptor_; }

    float getNormalized() override {
        return VARIABLE_DETAIL::limitToUnit(descriptor_->toNormalized(this->getValue()));
    }
    void setNormalized(float normalized, AB::eThread mode) override {
        this->setValue(descriptor_->fromNormalized(VARIABLE_DETAIL::limitToUnit(normalized)), mode);
    }
    bool getValueText(std::string& text, bool withUnit) override {
        return this->valueTextWithUnit(this->getValue(), text, withUnit);
    }
    bool setValueFromText(const std::string& text, AB::eThread mode) override {
        T value{};
        if (!this->stringToValue(text, value)) return false;
        this->setValue(value, mode);
        return true;
    }
    bool normalizedToText(float normalized, std::string& text, bool withUnit) override {
        return this->valueTextWithUnit(descriptor_->fromNormalized(normalized), text, withUnit);
    }
    bool textToNormalized(const std::string& text, float& normalized) override {
        T value{};
        if (!this->stringToValue(text, value)) return false;
        normalized = descriptor_->toNormalized(value);
        return true;
    }
    float getDefaultNormalized() override { return descriptor_->toNormalized(descriptor_->defaultValue); }
    std::int32_t streamVersion() const override { return descriptor_->streamVersion(); }

    // The descriptor's description as a float record, whatever the value type: text, time and
    // record variables give default 0 and no range; the format is always "%.2f".
    void describeAsFloat(PUBLIC::VariableInfo<float>& info) const override {
        if constexpr (std::is_arithmetic_v<T>) {
            descriptor_->template describe<float>(info);
        } else {
            const Descriptor& d = *descriptor_;
            static_cast<PUBLIC::MultiNameProperties&>(info) = d;
            if constexpr (std::is_enum_v<T>) {
                if (d.hasRange) {
                    info.min = static_cast<float>(static_cast<std::int32_t>(d.min));
                    info.max = static_cast<float>(static_cast<std::int32_t>(d.max));
                    info.hasRange = true;
                }
                info.defaultValue = static_cast<float>(static_cast<std::int32_t>(d.defaultValue));
            } else {
                info.defaultValue = 0.0f;
            }
            info.hasDefault = true;
            info.stepKind = d.stepKind;
            info.unit = d.unit;
            info.format = "%.2f";
            for (int i = 0; i < 3; ++i)
                info.extraFlags[i] = d.extraFlags[i];
            info.setSteps(d.steps);
            info.choiceKind = d.choiceKind;
        }
    }

private:
    const Descriptor* descriptor_;
};

template <class T> class ParameterValueBase : public VariableValueBase<Parameter<T>> {
public:
    explicit ParameterValueBase(const VariablePropertiesBase<T>& descriptor)
        : VariableValueBase<Parameter<T>>(descriptor) {}
};

template <class T> class PropertyValueBase : public VariableValueBase<Property<T>> {
public:
    explicit PropertyValueBase(const VariablePropertiesBase<T>& descriptor)
        : VariableValueBase<Property<T>>(descriptor) {}
};

// The value level: the stored value (the descriptor's default at construction) and the hooks
// through which owner-bound classes read and feed their owner object.
template <class B> class VariableValue : public B {
public:
    using T = typename B::ValueType;
    using Arg = typename B::Arg;
    using Descriptor = typename B::Descriptor;

    explicit VariableValue(const Descriptor& descriptor) : B(descriptor), value_(descriptor.defaultValue) {}

    Arg getValue() override {
        refresh();
        return value_;
    }
    void initialise() override { pushToOwner(AB::eThreadImmediate); }
    void pushToOwner(AB::eThread mode) override { notifyPendingChange(mode); }

    // Pulls the owner's value and announces a change it made behind the variable's back (message
    // 11, mode 0). Does nothing while a refresh of this variable runs, or outside any owner.
    void refresh() override {
        if (!this->owner()) return;
        assertVariableThread();
        if (refreshDepth_.fetch_add(1, std::memory_order_acq_rel) == 0) {
            const T before = value_;
            pullFromOwner();
            if (!VariableValueTraits<T>::equal(before, value_))
                this->publish(this, eMessageValueChanged, nullptr, AB::eThreadCurrent);
        }
        refreshDepth_.fetch_sub(1, std::memory_order_acq_rel);
    }

    // 'varv' (version up to streamVersion), the nested 'var ', then the value in the
    // descriptor's encoding for that version, set with notify mode 1.
    bool read(GP::Stream& stream, std::uint32_t flags) override {
        std::uint32_t version = 0;
        if (!this->readChunkHeader(stream, variableValueChunkTag, version)) return false;
        if (!VariableBase::read(stream, flags)) return false;
        T value{};
        if (!this->getDescriptor().readValue(value, stream, static_cast<std::int32_t>(version))) return false;
        if (stream.hasFailed()) return false;
        this->setValue(value, AB::eThreadImmediate);
        return true;
    }
    void write(GP::Stream& stream, std::uint32_t flags) override {
        stream.writeUInt32(variableValueChunkTag);
        stream.writeUInt32(static_cast<std::uint32_t>(this->streamVersion()));
        VariableBase::write(stream, flags);
        this->getDescriptor().writeValue(getValue(), stream);
    }

protected:
    // Owner-bound classes read their owner here.
    virtual void pullFromOwner() {}
    // Owner-bound classes hand the stored value to their owner here.
    virtual void notifyPendingChange(AB::eThread mode) { (void)mode; }

    T& storedValue() { return value_; }
    const T& storedValue() const { return value_; }

private:
    std::atomic<std::int32_t> refreshDepth_{0};
    T value_;
};

template <class T> class ParameterValue : public VariableValue<ParameterValueBase<T>> {
public:
    using Arg = ValueArg<T>;

    explicit ParameterValue(const VariablePropertiesBase<T>& descriptor)
        : VariableValue<ParameterValueBase<T>>(descriptor) {}

    // Clamped; an equal value is no change unless the flag word says every set is one; the owner
    // hook runs as the notify-mode gates allow, before subscribers hear of the change.
    void setValue(Arg value, AB::eThread mode) override {
        assertVariableThread();
        T clamped = this->getDescriptor().clamp(value);
        if (VariableValueTraits<T>::equal(clamped, this->storedValue()) &&
            !this->hasFlag(eVariableAlwaysChanged))
            return;
        this->storedValue() = std::move(clamped);
        if (this->hookAllowed(mode)) this->notifyPendingChange(mode);
        this->publish(this, eMessageValueChanged, nullptr, mode);
    }
};

template <class T> class PropertyValue : public VariableValue<PropertyValueBase<T>> {
public:
    using Arg = ValueArg<T>;

    explicit PropertyValue(const VariablePropertiesBase<T>& descriptor)
        : VariableValue<PropertyValueBase<T>>(descriptor) {}

    // Neither clamped nor gated.
    void setValue(Arg value, AB::eThread mode) override {
        assertVariableThread();
        if (VariableValueTraits<T>::equal(value, this->storedValue())) return;
        this->storedValue() = value;
        this->notifyPendingChange(mode);
        this->publish(this, eMessageValueChanged, nullptr, mode);
    }
};

} // namespace OV::V2IMPORT::DESC
