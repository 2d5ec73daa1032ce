// The parameter of a hosted plug-in: it keeps the plug-in's normalised value as it is (not limited
// to 0..1) and converts through a descriptor of its own. Transient: never stored with its owner.
// Owner thread.
#pragma once

#include "importer/framework/ParameterValue_V2IMPORT.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace OV::V2IMPORT::DESC {

// The descriptor a plug-in parameter carries: until the plug-in says more, a continuous 0..1
// value named after its position.
class PlugInParameterProperties : public NumericVariablePropertiesBase<float> {
public:
    PlugInParameterProperties() : NumericVariablePropertiesBase<float>(0.0f, 1.0f, 0.0f) {}

    // Names and unit cleared, range 0..1 (announced when there is a publisher), default 0.5,
    // continuous, and the one name "Param <index + 1>" under its own length.
    void resetToIndex(std::uint32_t index);
};

namespace VARIABLE_DETAIL {
// Holds the plug-in parameter's descriptor so that it exists before the parameter's bases.
struct PlugInDescriptorHolder {
    PlugInParameterProperties ownDescriptor;
};
} // namespace VARIABLE_DETAIL

class PlugInParameter : private VARIABLE_DETAIL::PlugInDescriptorHolder, public ParameterValueBase<float> {
public:
    PlugInParameter() : ParameterValueBase<float>(ownDescriptor) { setFlag(eVariableTransient); }
    // The parameter the plug-in knows under id: value -1 (nothing heard from the plug-in yet)
    // on a descriptor reset to that index.
    explicit PlugInParameter(std::uint32_t id) : PlugInParameter() {
        ownDescriptor.resetToIndex(id);
        setId(id);
        normalized_ = -1.0f;
    }

    // Names, unit and format come from the plug-in.
    PlugInParameterProperties& descriptor() { return ownDescriptor; }

    float getNormalized() override { return normalized_; }
    // Announced as mode 0 whatever mode is given.
    void setNormalized(float normalized, AB::eThread mode) override {
        (void)mode;
        assertVariableThread();
        if (std::fabs(normalized - normalized_) < floatEqualityTolerance) return;
        normalized_ = normalized;
        publish(this, eMessageValueChanged, nullptr, AB::eThreadCurrent);
    }
    float getValue() override { return getDescriptor().fromNormalized(normalized_); }
    void setValue(float value, AB::eThread mode) override {
        (void)value;
        (void)mode;
    }
    // A text the caller already holds is left as it is.
    bool getValueText(std::string& text, bool withUnit) override {
        if (text.empty()) normalizedToText(normalized_, text, withUnit);
        return true;
    }
    // The unit is appended only when the value text does not already name it.
    bool normalizedToText(float normalized, std::string& text, bool withUnit) override {
        text.clear();
        valueToString(getDescriptor().fromNormalized(normalized), text);
        const std::string& unit = getDescriptor().unit;
        if (withUnit && !unit.empty() && text.find(unit) == std::string::npos) {
            text += ' ';
            text += unit;
        }
        return true;
    }

private:
    float normalized_ = 0.0f;
};

} // namespace OV::V2IMPORT::DESC
