// The master section of the block render at the output rate: the equalizer module writes its
// kernel's values (the master effect modules write their kernels' parameters at their own control
// and ramp steps); then per output sample the decimated voices with the bypass taps go through effect 1
// (unless it runs oversampled, before the decimator), effect 2 and the equalizer, the master volume, the
// guard against a NaN and the peak meters.
//
// Audio thread only: no allocation, no lock. Inline, so that the render's per-sample loop keeps it
// in line.
#pragma once

#include "platform/vector/Float4.h"
#include "synth/engine/VoiceChain_HALVION.h"
#include "synth/modules/MasterEffectKernels_DSP.h"
#include "synth/modules/SampleRateConstants_DSP.h"
#include "synth/modules/SingleMasterEQ_DSP.h"

#include <algorithm>

namespace OV::HALVION::MasterSection {

using OV::DSP::Float4;

// The equalizer module writes its values into the section's record (the one it is attached to).
inline void follow(const SingleMasterEQ& eq, VoiceChain& c) {
    eq.followKernel(c.equalizer);
}

// One output sample: `y` the decimated voices (left, right), `bypass` the bypass taps before
// effect 1, effect 2 and the equalizer, `volume` the master volume in every lane. Effect 1 is
// skipped here when it runs oversampled.
inline Float4 process(VoiceChain& c, Float4 y, const Float4 (&bypass)[4], bool effect1Oversampled,
                      const SampleRateConstants& outputRate, Float4 volume) {
    const MasterEffectParameters& effect1 = c.masterEffects[0];
    if (!effect1Oversampled) {
        const Float4 in = y + bypass[1];
        if (effect1.kind != MasterEffectKind::none)
            y = MasterEffectKernel::process(effect1, c.masterEffectStates[0], in, outputRate);
        else
            y = in;
    }
    {
        const Float4 in = y + bypass[2];
        const MasterEffectParameters& effect2 = c.masterEffects[1];
        y = effect2.kind != MasterEffectKind::none
                ? MasterEffectKernel::process(effect2, c.masterEffectStates[1], in, outputRate)
                : in;
    }
    y += bypass[3];
    y = MasterEQKernel::process(c.equalizer, y);

    Float4 out = volume * y;
    // A NaN from a broken state never reaches the device.
    return OV::DSP::onlyWhere(out == out, out);
}

// The meters keep the running maximum of the squared output; the slow tick reads and resets them.
inline void meter(float& leftPeak, float& rightPeak, Float4 out) {
    const Float4 squared = out * out;
    leftPeak = std::max(leftPeak, squared.first());
    rightPeak = std::max(rightPeak, OV::DSP::broadcastLane<1>(squared).first());
}

} // namespace OV::HALVION::MasterSection
