// The sound variations' morph positions 0..1, shown and read as percent.
#pragma once

#include "importer/descriptors/FloatFamilies_V2IMPORT.h"

namespace OV::V2IMPORT::DESC::DETAIL {

// Keeps the value as a fraction and converts only at the text boundary, so range, default and
// normalisation stay in 0..1 while texts are in percent.
class MorphVariableProperties : public FloatVariablePropertiesMinMaxDef {
public:
    MorphVariableProperties() : FloatVariablePropertiesMinMaxDef(0.0f, 1.0f, 0.0f) {
        unit = "%";
        format = "%.1f";
    }

    bool valueToString(float value, std::string& text) const override {
        // The scaled number goes to the shared stringizer: 0.25 is passed on as 25.
        return DefaultValueStringizer<float>::instance.valueToString(*this, value * 100.0f, text);
    }
    bool stringToValue(const std::string& text, float& value) const override {
        float percent = 0.0f;
        // Parsed into a local first, so a failed read leaves the caller's value untouched.
        if (!DefaultValueStringizer<float>::instance.stringToValue(text, percent)) return false;
        value = percent * 0.01f;
        return true;
    }
};

} // namespace OV::V2IMPORT::DESC::DETAIL
