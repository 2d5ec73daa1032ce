// The band descriptors of the filterbank and the graphic equaliser: each module holds eight
// band ranges and eight band values of its own, each changeable (info flag 2 and a publisher)
// and named after its band, 1 to 8. Only the band values carry parameters. Conversions on any
// thread; changes on the owner thread.
#pragma once

#include "importer/descriptors/FloatFamilies_V2IMPORT.h"

#include <array>
#include <cstdint>
#include <string>

namespace OV::V2IMPORT::DESC::DETAIL {

// The one name: the prefix and the band number, under the key of its length.
inline void nameBand(PUBLIC::MultiNameProperties& descriptor, const char* prefix, std::int32_t band) {
    std::string name = prefix + std::to_string(band);
    const std::size_t length = name.size();
    descriptor.names[length] = std::move(name);
}

class FBKBandRangeVariableProperties : public FloatVariablePropertiesMinMaxDef {
public:
    // Without a band (the catalogue's probe): band 1.
    explicit FBKBandRangeVariableProperties(std::int32_t band = 1)
        : FloatVariablePropertiesMinMaxDef(0.0f, 0.0f, 0.0f) {
        createPublisher();
        nameBand(*this, "Band ", band);
        unit = "Hz";
        format = "%.0f";
    }
};

// A factor 0..1 shown in decibels.
class FBKBandValueVariableProperties : public DBFloatVariableProperties {
public:
    explicit FBKBandValueVariableProperties(std::int32_t band = 1)
        : DBFloatVariableProperties(0.0f, 1.0f, 1.0f) {
        createPublisher();
        nameBand(*this, "Band ", band);
        unit = "dB";
        format = "%.1f";
    }
};

class GEQBandRangeVariableProperties : public FloatVariablePropertiesMinMaxDef {
public:
    explicit GEQBandRangeVariableProperties(std::int32_t band = 1)
        : FloatVariablePropertiesMinMaxDef(0.0f, 0.0f, 0.0f) {
        createPublisher();
        nameBand(*this, "Band", band);
        unit = "Hz";
        format = "%.0f";
    }
};

class GEQBandValueVariableProperties : public FloatVariablePropertiesMinMaxDef {
public:
    explicit GEQBandValueVariableProperties(std::int32_t band = 1)
        : FloatVariablePropertiesMinMaxDef(-20.0f, 20.0f, 0.0f) {
        createPublisher();
        nameBand(*this, "Gain", band);
        unit = "dB";
        format = "%.1f";
    }
};

// A module's eight bands of one kind, built in band order.
template <class Band> std::array<Band, 8> eightBands() {
    return {Band{1}, Band{2}, Band{3}, Band{4}, Band{5}, Band{6}, Band{7}, Band{8}};
}

} // namespace OV::V2IMPORT::DESC::DETAIL
