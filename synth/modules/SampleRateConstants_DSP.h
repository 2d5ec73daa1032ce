// The rate constants of one processing rate, each in all four lanes, as the kernels read them. The
// engine keeps one record per quality mode and points its modules at the active one.
#pragma once

#include "platform/vector/Float4.h"

#include <cmath>
#include <cstdint>

namespace OV::HALVION {

struct SampleRateConstants {
    OV::DSP::Float4 inverseRate;
    OV::DSP::Float4 twoPiOverRate;
    OV::DSP::Float4 piOverRate;
    OV::DSP::Float4 ratio44100; // 44100 / rate
    OV::DSP::Float4 rate;
    OV::DSP::Float4 poleCoefficient; // 1 - 3.14 / rate
    OV::DSP::Float4 reserved;        // always zero
    OV::DSP::Float4 log2RateOver132300;

    void setRate(int32_t hz) {
        const float r = static_cast<float>(hz);
        inverseRate = 1.0f / r;
        twoPiOverRate = 6.28318531f / r;
        piOverRate = 3.14159265f / r;
        ratio44100 = 44100.0f / r;
        rate = r;
        poleCoefficient = 1.0f - 3.14f / r;
        reserved = OV::DSP::Float4::zero();
        // 7.558579e-6 is 1 / 132300 and 1.4427 is 1 / ln 2, as the tables were built with them.
        log2RateOver132300 = std::log(r * 7.558579e-6f) * 1.4427f;
    }
};

} // namespace OV::HALVION
