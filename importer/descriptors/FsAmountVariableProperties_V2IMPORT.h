// The frequency shifter's shift amount, shown scaled by its display scale.
#pragma once

#include "importer/descriptors/FloatFamilies_V2IMPORT.h"

namespace OV::V2IMPORT::DESC::DETAIL {

class FsAmountVariableProperties : public FloatVariablePropertiesMinMaxDef {
public:
    FsAmountVariableProperties() : FloatVariablePropertiesMinMaxDef(-10000.0f, 10000.0f, 0.0f) {
        names[4] = "Amnt";
        names[6] = "Amount";
        names[12] = "Shift Amount";
        unit = "Hz";
        createPublisher();
    }

    // Always "%.2f", whatever the format; the scale is not removed when reading a text back.
    bool valueToString(float value, std::string& text) const override {
        return formatWith("%.2f", value * displayScale, text);
    }

    // Nothing changes the range or the scale after construction.
    const float displayScale = 0.0001f;
};

} // namespace OV::V2IMPORT::DESC::DETAIL
