// MIDI filter and velocity-curve modifier records.
#include "media/MidiFilter_MEDIA.h"

#include <algorithm>
#include <cmath>

namespace OV::MEDIA {

bool MidiFilter::dropsEvent(uint8_t status, uint8_t data1, uint8_t data2) const {
    if (status < 0x80) return false;
    const unsigned statusClass = (status >> 4) - 8;
    if (statusMask & (1u << statusClass)) return true;
    if (status < 0xF0 && (channelMask & (1u << (status & 0x0F)))) return true;
    if ((status & 0xF0) == 0x90) {
        if (data1 < keyLow || data1 > keyHigh) return true;
        if (data2 != 0 && (data2 < velocityLow || data2 > velocityHigh)) return true;
    }
    return false;
}

MidiModifier::MidiModifier() {
    buildVelocityTable();
}

// The other end as a setter could have left it: a stored field may hold anything, and one step
// beyond an end of int32 would overflow.
void MidiModifier::setInputLow(int32_t v) {
    const int32_t c = std::clamp(v, 1, 126);
    const int32_t high = std::clamp(inputHigh, 2, 127);
    inputLow = c < high ? c : high - 1;
    buildVelocityTable();
}

void MidiModifier::setInputHigh(int32_t v) {
    const int32_t c = std::clamp(v, 2, 127);
    const int32_t low = std::clamp(inputLow, 1, 126);
    inputHigh = c > low ? c : low + 1;
    buildVelocityTable();
}

void MidiModifier::setOutputLow(int32_t v) {
    outputLow = std::min(v, 127);
    buildVelocityTable();
}

void MidiModifier::setOutputHigh(int32_t v) {
    outputHigh = std::min(v, 127);
    buildVelocityTable();
}

void MidiModifier::buildVelocityTable() {
    // The fields may have been stored by the owner directly, from a settings file: the table works
    // with them limited to what a velocity holds, so no difference below can overflow and every
    // entry is a velocity. A collapsed input range never divides by zero.
    constexpr int32_t lowestVelocity = 0;
    constexpr int32_t highestVelocity = 127;
    const int32_t inLow = std::clamp(inputLow, lowestVelocity, highestVelocity);
    const int32_t inHigh = std::clamp(inputHigh, lowestVelocity, highestVelocity);
    const int32_t outLow = std::clamp(outputLow, lowestVelocity, highestVelocity);
    const int32_t outHigh = std::clamp(outputHigh, lowestVelocity, highestVelocity);
    const int32_t span = std::max(inHigh - inLow, 1);
    const double lo = outLow == 0 ? 1.0 : outLow;
    const double hi = outHigh == 0 ? 1.0 : outHigh;
    for (int32_t i = 0; i < 128; ++i) {
        if (i < inLow) {
            velocityTable[i] = outLow;
            continue;
        }
        if (i > inHigh) {
            velocityTable[i] = outHigh;
            continue;
        }
        const double x = static_cast<double>(i - inLow) / span;
        const double y = 1.0 - x;
        double c;
        switch (curveType) {
        case eCurveConvex16:
            c = 1.0 - (0.9375 * std::pow(y, 16) + 0.0625 * y);
            break;
        case eCurveConvex8:
            c = 1.0 - (0.875 * std::pow(y, 8) + 0.125 * y);
            break;
        case eCurveConvex4:
            c = 1.0 - (0.75 * std::pow(y, 4) + 0.25 * y);
            break;
        case eCurveConvex2:
            c = 1.0 - (y * y + y) / 2.0;
            break;
        case eCurveConcave2:
            c = (x * x + x) / 2.0;
            break;
        case eCurveConcave4:
            c = 0.75 * std::pow(x, 4) + 0.25 * x;
            break;
        case eCurveConcave8:
            c = 0.875 * std::pow(x, 8) + 0.125 * x;
            break;
        case eCurveConcave16:
            c = 0.9375 * std::pow(x, 16) + 0.0625 * x;
            break;
        default:
            c = x;
            break;
        }
        // rint rounds ties to even in the default rounding mode.
        velocityTable[i] = static_cast<int32_t>(lo + std::rint((hi - lo) * c));
    }
}

} // namespace OV::MEDIA
