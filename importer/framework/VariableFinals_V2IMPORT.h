// The variable classes the engine objects create: simple variables that only keep their value,
// variables bound to their owner object (setting calls the owner's setter; the in-out forms read
// the owner's getter whenever the variable is read), triggers that fire an owner action, flexible
// parameters over function objects, and the name property with its fallback name. The bindings
// are function objects that capture the owner; the owner releases its variables before it goes,
// so they never outlive it. Owner thread; setters and actions run before the announcement.
#pragma once

#include "importer/framework/ParameterValue_V2IMPORT.h"
#include "importer/framework/VariableOwner_V2IMPORT.h"

#include <functional>
#include <string>
#include <utility>

namespace OV::V2IMPORT::DESC {

template <class T> class SimpleParameter : public ParameterValue<T> {
public:
    explicit SimpleParameter(const VariablePropertiesBase<T>& descriptor) : ParameterValue<T>(descriptor) {}
};

template <class T> class SimplePropertyFinal : public PropertyValue<T> {
public:
    explicit SimplePropertyFinal(const VariablePropertiesBase<T>& descriptor)
        : PropertyValue<T>(descriptor) {}
};

// The setter takes the value and the notify mode; a setter without the mode is adapted.
template <class T> class InParameterFinal : public ParameterValue<T> {
public:
    using Setter = std::function<void(ValueArg<T>, AB::eThread)>;

    InParameterFinal(const VariablePropertiesBase<T>& descriptor, Setter setter)
        : ParameterValue<T>(descriptor), setter_(std::move(setter)) {}
    InParameterFinal(const VariablePropertiesBase<T>& descriptor, std::function<void(ValueArg<T>)> setter)
        : ParameterValue<T>(descriptor),
          setter_([setter = std::move(setter)](ValueArg<T> value, AB::eThread) { setter(value); }) {}

protected:
    void notifyPendingChange(AB::eThread mode) override {
        if (setter_) setter_(this->storedValue(), mode);
    }

private:
    Setter setter_;
};

template <class T> class InOutParameterFinal : public ParameterValue<T> {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(ValueArg<T>)>;

    InOutParameterFinal(const VariablePropertiesBase<T>& descriptor, Getter getter, Setter setter)
        : ParameterValue<T>(descriptor), getter_(std::move(getter)), setter_(std::move(setter)) {}

    bool isOutputParameter() const override { return true; }

protected:
    // The owner's value, limited like any set.
    void pullFromOwner() override {
        if (getter_) this->storedValue() = this->getDescriptor().clamp(getter_());
    }
    void notifyPendingChange(AB::eThread mode) override {
        (void)mode;
        if (setter_) setter_(this->storedValue());
    }

private:
    Getter getter_;
    Setter setter_;
};

template <class T> class InPropertyFinal : public PropertyValue<T> {
public:
    using Setter = std::function<void(ValueArg<T>)>;

    InPropertyFinal(const VariablePropertiesBase<T>& descriptor, Setter setter)
        : PropertyValue<T>(descriptor), setter_(std::move(setter)) {}

protected:
    void notifyPendingChange(AB::eThread mode) override {
        (void)mode;
        if (setter_) setter_(this->storedValue());
    }

private:
    Setter setter_;
};

template <class T> class InOutPropertyFinal : public PropertyValue<T> {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(ValueArg<T>)>;

    InOutPropertyFinal(const VariablePropertiesBase<T>& descriptor, Getter getter, Setter setter)
        : PropertyValue<T>(descriptor), getter_(std::move(getter)), setter_(std::move(setter)) {}

protected:
    // Properties take the owner's value as it is.
    void pullFromOwner() override {
        if (getter_) this->storedValue() = getter_();
    }
    void notifyPendingChange(AB::eThread mode) override {
        (void)mode;
        if (setter_) setter_(this->storedValue());
    }

private:
    Getter getter_;
    Setter setter_;
};

// Setting true fires the action (as the notify-mode gates allow) and announces message 12; the
// value itself never changes. Setting false does nothing.
class TriggerParameterFinal : public ParameterValue<bool> {
public:
    using Action = std::function<void(AB::eThread)>;

    TriggerParameterFinal(const VariablePropertiesBase<bool>& descriptor, Action action)
        : ParameterValue<bool>(descriptor), action_(std::move(action)) {}

    void setValue(bool value, AB::eThread mode) override {
        assertVariableThread();
        if (!value) return;
        if (hookAllowed(mode) && action_) action_(mode);
        publish(this, eMessageTriggered, nullptr, mode);
    }

private:
    Action action_;
};

// A parameter whose owner side is two optional function objects: the setter gets a pointer to
// the stored value and the notify mode, the getter answers a pointer to the owner's value.
template <class T = float> class FlexibleParameter : public ParameterValue<T> {
public:
    using Setter = std::function<void(T*, AB::eThread)>;
    using Getter = std::function<T*()>;

    explicit FlexibleParameter(const VariablePropertiesBase<T>& descriptor, Setter setter = {},
                               Getter getter = {})
        : ParameterValue<T>(descriptor), setter_(std::move(setter)), getter_(std::move(getter)) {}

    void setSetter(Setter setter) { setter_ = std::move(setter); }
    void setGetter(Getter getter) { getter_ = std::move(getter); }

protected:
    void pullFromOwner() override {
        if (!getter_) return;
        if (const T* value = getter_()) this->storedValue() = this->getDescriptor().clamp(*value);
    }
    void notifyPendingChange(AB::eThread mode) override {
        if (setter_) setter_(&this->storedValue(), mode);
    }

private:
    Setter setter_;
    Getter getter_;
};

// A name that falls back to a name its owner sets while it is empty.
class NameProperty : public SimplePropertyFinal<std::string> {
public:
    explicit NameProperty(const VariablePropertiesBase<std::string>& descriptor)
        : SimplePropertyFinal<std::string>(descriptor) {}

    const std::string& getEffectiveValue() override {
        const std::string& name = getValue();
        return name.empty() ? fallbackName_ : name;
    }
    void setFallbackName(const std::string& name) { fallbackName_ = name; }
    const std::string& fallbackName() const { return fallbackName_; }

private:
    std::string fallbackName_;
};

// Creation helpers: each variable gets flag 2 and its id.
template <class V> V* prepareVariable(V* variable, std::uint32_t id) {
    variable->setFlag(eVariableRegistered);
    variable->setId(id);
    return variable;
}

// A property bound to a destination's setter, returned for the caller to add.
template <class T>
InPropertyFinal<T>* newDestinationInProperty(typename InPropertyFinal<T>::Setter setter,
                                             const VariablePropertiesBase<T>& descriptor, std::uint32_t id) {
    return prepareVariable(new InPropertyFinal<T>(descriptor, std::move(setter)), id);
}

// A simple property, returned for the caller to add.
template <class T>
SimplePropertyFinal<T>* newSimpleProperty(const VariablePropertiesBase<T>& descriptor, std::uint32_t id) {
    return prepareVariable(new SimplePropertyFinal<T>(descriptor), id);
}

template <class T>
SimpleParameter<T>* VariableOwner::addSimpleParameter(const VariablePropertiesBase<T>& descriptor,
                                                      std::uint32_t id) {
    auto* parameter = prepareVariable(new SimpleParameter<T>(descriptor), id);
    addVariable(parameter);
    parameter->initialise();
    return parameter;
}

} // namespace OV::V2IMPORT::DESC
