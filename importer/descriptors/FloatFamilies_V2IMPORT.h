// The float descriptor families: linear ranges (and the percent, pan and width bases), the plain
// 0..1 base, the logarithmic, square and cube families, decibels, compression ratios and the
// modulation rate with its tempo-sync text. Conversions run on any thread.
#pragma once

#include "importer/descriptors/ValuePolicies_V2IMPORT.h"

#include <string>

namespace OV::V2IMPORT::DESC {

// A float range with linear normalisation, not limited either way.
class FloatVariablePropertiesMinMaxDef : public NumericVariablePropertiesBase<float> {
public:
    FloatVariablePropertiesMinMaxDef(float min, float max, float defaultValue)
        : NumericVariablePropertiesBase<float>(min, max, defaultValue) {}

    // (value - min) / (max - min), 0 for an empty range.
    float toNormalized(float value) const override;
    float fromNormalized(float normalized) const override;
};

class PercentVariablePropertiesBase : public FloatVariablePropertiesMinMaxDef {
public:
    PercentVariablePropertiesBase() : FloatVariablePropertiesMinMaxDef(0.0f, 100.0f, 50.0f) {
        unit = "%";
        format = "%.0f";
    }
};

class PanVariablePropertiesBase : public FloatVariablePropertiesMinMaxDef {
public:
    PanVariablePropertiesBase() : FloatVariablePropertiesMinMaxDef(-1.0f, 1.0f, 0.0f) { format = "%.2f"; }
};

class WidthVariablePropertiesBase : public FloatVariablePropertiesMinMaxDef {
public:
    WidthVariablePropertiesBase() : FloatVariablePropertiesMinMaxDef(0.0f, 2.0f, 1.0f) { format = "%.2f"; }
};

// 0..1, default 0.5; the value is its own normalised value.
class FloatVariablePropertiesBase : public NumericVariablePropertiesBase<float> {
public:
    FloatVariablePropertiesBase() : NumericVariablePropertiesBase<float>(0.0f, 1.0f, 0.5f) {}
};

class ExponentialFloatVariableProperties
    : public VariablePropertiesWithValueConverter<FloatVariablePropertiesMinMaxDef,
                                                  ExponentialValueConverter> {
public:
    ExponentialFloatVariableProperties(float min, float max, float defaultValue)
        : VariablePropertiesWithValueConverter(min, max, defaultValue) {}
};

class HertzVariablePropertiesBase
    : public VariablePropertiesWithValueConverter<FloatVariablePropertiesMinMaxDef,
                                                  ExponentialValueConverter> {
public:
    HertzVariablePropertiesBase(float min, float max, float defaultValue)
        : VariablePropertiesWithValueConverter(min, max, defaultValue) {
        unit = "Hz";
        format = "%.0f";
    }
};

class SquareFloatVariableProperties
    : public VariablePropertiesWithValueConverter<FloatVariablePropertiesMinMaxDef, SquareValueConverter> {
public:
    SquareFloatVariableProperties(float min, float max, float defaultValue)
        : VariablePropertiesWithValueConverter(min, max, defaultValue) {}
};

class CubicFloatVariableProperties
    : public VariablePropertiesWithValueConverter<FloatVariablePropertiesMinMaxDef, CubicValueConverter> {
public:
    CubicFloatVariableProperties(float min, float max, float defaultValue)
        : VariablePropertiesWithValueConverter(min, max, defaultValue) {}
};

class DBFloatVariablePropertiesBase
    : public VariablePropertiesWithValueConverter<FloatVariablePropertiesMinMaxDef, SquareValueConverter> {
public:
    DBFloatVariablePropertiesBase(float min, float max, float defaultValue)
        : VariablePropertiesWithValueConverter(min, max, defaultValue) {}
};

class DBFloatVariableProperties
    : public VariablePropertiesWithValueStringizer<DBFloatVariablePropertiesBase, DBFloatValueStringizer> {
public:
    DBFloatVariableProperties(float min, float max, float defaultValue)
        : VariablePropertiesWithValueStringizer(min, max, defaultValue) {
        createPublisher();
    }
};

class CompressionRatioVariableProperties
    : public VariablePropertiesWithValueStringizer<FloatVariablePropertiesMinMaxDef,
                                                   CompressionRatioValueStringizer> {
public:
    CompressionRatioVariableProperties(float min, float max, float defaultValue)
        : VariablePropertiesWithValueStringizer(min, max, defaultValue) {}
};

// The default value text followed by " Hz" (the rates' unit is part of their text).
bool hertzText(const PUBLIC::VariableInfo<float>& info, float value, std::string& text);
// Tempo-sync text of a normalised position: "24/4" at 0 .. "1/96" at 1.
bool tempoSyncText(float normalized, std::string& text);

namespace DETAIL {

// The modulation rate of the modulation effects: a rate in Hz or, with the sync flag, a
// tempo-sync division of the beat picked by the rate's normalised position.
template <class Base> class LFORateSyncVariableProperties : public Base {
public:
    LFORateSyncVariableProperties(float min, float max, float defaultValue) : Base(min, max, defaultValue) {
        this->names[4] = "Rate";
        this->names[8] = "Mod Rate";
        this->names[15] = "Modulation Rate";
        this->unit.clear();
        this->format = "%.2f";
    }

    bool valueToString(float value, std::string& text) const override {
        if (sync) return tempoSyncText(this->toNormalized(value), text);
        return hertzText(*this, value, text);
    }

    bool sync = false;
};

} // namespace DETAIL
} // namespace OV::V2IMPORT::DESC
