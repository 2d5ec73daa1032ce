// Two small MIDI processing records kept by importer objects: a filter that
// says which events its owner drops, and a modifier holding a velocity curve
// as a 128-entry table.
#pragma once

#include <array>
#include <cstdint>

namespace OV::MEDIA {

class MidiFilter {
public:
    virtual ~MidiFilter() = default;

    // The owner's rule: the status class bit (status >> 4) - 8 of statusMask,
    // the channel bit of channelMask (channel messages only), and for note-ons
    // the key range and the range of non-zero velocities.
    bool dropsEvent(uint8_t status, uint8_t data1, uint8_t data2) const;

    uint32_t statusMask = 0;
    uint32_t channelMask = 0;
    int32_t keyLow = 0;
    int32_t keyHigh = 127;
    int32_t velocityLow = 0;
    int32_t velocityHigh = 127;
};

class MidiModifier {
public:
    // 0-3 bend towards high velocities (strongest first), 4 is linear,
    // 5-8 bend towards low velocities (weakest first).
    enum eCurveType : int32_t {
        eCurveConvex16 = 0,
        eCurveConvex8 = 1,
        eCurveConvex4 = 2,
        eCurveConvex2 = 3,
        eCurveLinear = 4,
        eCurveConcave2 = 5,
        eCurveConcave4 = 6,
        eCurveConcave8 = 7,
        eCurveConcave16 = 8,
    };

    MidiModifier();
    virtual ~MidiModifier() = default;

    void setInputLow(int32_t v);
    void setInputHigh(int32_t v);
    void setOutputLow(int32_t v);
    void setOutputHigh(int32_t v);
    // Rebuilds the table from the fields, each taken as limited to 0..127 (stored fields may hold
    // anything): every entry is a velocity.
    void buildVelocityTable();

    int32_t value = 0;
    int32_t offset = 0;
    bool linked = false;
    int32_t linkedValue = 0;
    eCurveType curveType = eCurveLinear;
    int32_t inputLow = 1;
    int32_t inputHigh = 127;
    int32_t outputLow = 0;
    int32_t outputHigh = 127;
    int32_t setting = 16;
    std::array<int32_t, 128> velocityTable{};
};

} // namespace OV::MEDIA
