// The chorus's modulation rate: Hz, or with the sync flag the note length of that rate.
#pragma once

#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/parameters/SpecialValueTexts_V2IMPORT.h"

namespace OV::V2IMPORT::DESC::DETAIL {

class Chorus1RateSyncVariableProperties : public FloatVariablePropertiesMinMaxDef {
public:
    Chorus1RateSyncVariableProperties() : FloatVariablePropertiesMinMaxDef(0.1f, 10.0f, 5.0f) {
        names[4] = "Rate";
        names[15] = "Modulation Rate";
        format = "%.2f";
    }

    bool valueToString(float value, std::string& text) const override {
        if (sync) return rateFractionText(value, text);
        return hertzText(*this, value, text);
    }

    bool sync = false;
};

} // namespace OV::V2IMPORT::DESC::DETAIL
