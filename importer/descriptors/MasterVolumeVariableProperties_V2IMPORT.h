// The mixer's master volume: a fader position 0..1 shown as the decibels of its gain.
#pragma once

#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/parameters/SpecialValueTexts_V2IMPORT.h"

namespace OV::V2IMPORT::DESC::MIXER_MODULE_DETAIL {

class MasterVolumeVariableProperties : public FloatVariablePropertiesBase {
public:
    MasterVolumeVariableProperties() {
        names[4] = "Vol.";
        names[6] = "Volume";
        unit = "dB";
        format = "%2.0f";
        hasDefault = false;
        defaultValue = 0.75f;
        hasDefault = true;
    }

    // Plain numbers are read back as positions, not as decibels.
    bool valueToString(float value, std::string& text) const override {
        return volumeFaderText(*this, value, text);
    }
};

} // namespace OV::V2IMPORT::DESC::MIXER_MODULE_DETAIL
