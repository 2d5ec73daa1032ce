// The block render: per output sample the control tick with its event window and the ramp step;
// at the start of each run of outputs (up to the next control tick) the coefficient stage and the
// voice pass over the run's frames at the oversampled rate (VoicePass_HALVION.h); then per output
// the run's frames into the ring, decimation to the output rate and the master section (effects,
// equalizer, volume, meters).
//
// Audio thread only, under the host's engine lock: no allocation, no lock, no system call. The
// floating-point mode of the host (flush-to-zero, denormals as zero) is set for the call and the
// caller's restored afterwards, so no denormal is ever computed or put out.
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/engine/MasterSection_HALVION.h"
#include "synth/engine/VoicePass_HALVION.h"

#include "gp/RealtimeSection_GP.h"

#include <algorithm>
#include <bit>
#include <cfenv>

namespace OV::HALVION {

namespace {

class FloatingPointScope {
public:
    FloatingPointScope() {
        std::fegetenv(&saved);
        OV::GP::setAudioFloatingPointMode();
    }
    ~FloatingPointScope() { std::fesetenv(&saved); }
    FloatingPointScope(const FloatingPointScope&) = delete;
    FloatingPointScope& operator=(const FloatingPointScope&) = delete;

private:
    std::fenv_t saved;
};

// 2 pi x 10 Hz: the voice sum's DC blocker, as the inserts' and the comb's.
constexpr float voiceDcOmega = 62.831898f;

// The voice sum's DC blocker on (left, right, bypass) at the rate whose period is `inverseRate`.
inline Float4 blockVoiceDc(VoiceChain& c, Float4 x, const Float4& inverseRate) {
    return blockDc(x, c.voiceDc, inverseRate * voiceDcOmega);
}

// The voice frames `first` .. `first + count - 1` of the run into the ring: the left and right
// sums, through effect 1 when it runs oversampled (with the bypass path's share at its direct
// target), and the bypass sum beside them. When effect 1 runs oversampled, the voice sum's DC
// blocker runs here at the voices' rate, so that the effect gets no DC; otherwise the render runs it
// after the decimator, at the output rate.
void writeRunFrames(VoiceChain& c, const RunSums& sums, int32_t first, int32_t count, bool effect1Oversampled,
                    const Float4& bypassGate, const SampleRateConstants& voiceRate) {
    const MasterEffectParameters& effect1 = c.masterEffects[0];
    for (int32_t f = first; f < first + count; ++f) {
        // (left, right, bypass, 0): the three sums transposed, so that lane k of each is in column k;
        // the columns add as horizontalSum adds the lanes of one vector, so each sum has its bits.
        Float4 column0 = sums.left[f], column1 = sums.right[f], column2 = sums.bypass[f],
               column3 = Float4::zero();
        OV::DSP::transpose(column0, column1, column2, column3);
        Float4 slot = (column0 + column2) + (column1 + column3);
        if (effect1Oversampled) {
            const Float4 blocked = blockVoiceDc(c, slot, voiceRate.inverseRate);
            const float bypassSum = blocked.lane(2);
            const Float4 frame = MasterEffectKernel::processOversampled(
                effect1, c.masterEffectStates[0],
                Float4(blocked.lane(0), blocked.lane(1), 0.0f, 0.0f) + bypassGate * bypassSum);
            slot = Float4(frame.lane(0), frame.lane(1), bypassSum, 0.0f);
        }
        c.ring.write(slot);
    }
}

} // namespace

void HalvionAudio::startVoiceRun(const VoiceBlock& voices, RunPlan& plan, RunSums& sums, bool rampDue,
                                 uint32_t outputsLeft, int32_t framesDue) {
    // The voice part of the ramps and the coefficients (then, or when a new voice slot asks for
    // them) run here at the start of a run; inside a run the voice pass runs them group by group.
    const int32_t groups = std::min(voiceGroupCount, VoiceChain::groupCount);
    const bool refresh = coefficientRefresh != 0;
    coefficientRefresh = 0;
    // The settings the coefficient stage reads beside its groups' section inputs: when one changed,
    // every group takes all its inputs again.
    CoefficientSettings settings;
    settings.rate = &voices.rate;
    settings.rateBits = std::bit_cast<uint32_t>(voices.rate.rate.first());
    settings.switches = uint32_t(sourceOff[0] != 0) | uint32_t(sourceOff[1] != 0) << 1 |
                        uint32_t(sourceOff[2] != 0) << 2 | uint32_t(voices.noiseOn) << 3 |
                        uint32_t(voices.modulationOn) << 4;
    for (int32_t n = 0; n < 2; ++n) {
        settings.filterKinds[n] = voiceFilters.filters[n].setup.kind;
        settings.insertKinds[n] = inserts[n].setup.kind;
    }
    for (int32_t n = 0; n < 3; ++n) {
        const OscillatorShape& shape = chain.oscillators[n];
        settings.oscillatorModes[n] = shape.mode;
        settings.oscillatorFlags[n] = shape.flags | int32_t(shape.audioRatePosition != 0) << 8;
        for (int32_t lane = 0; lane < 4; ++lane)
            settings.kindThresholdBits[n][lane] =
                std::bit_cast<uint32_t>(wavetableOsc.oscillators[n].kindThreshold.lane(lane));
    }
    if (refresh || !(settings == coefficientSettings)) {
        coefficientSettings = settings;
        coefficientGroupsDue = ~0u;
    }
    if (rampDue) stepVoiceRamps((1u << EngineContext::laneGroups) - 1u);
    if (rampDue || refresh) {
        wavetableOsc.refreshDrift();
        // The oscillators write their shapes themselves; the modulation oscillator's routing of the
        // lanes follows its module here.
        modOsc.routeLanes();
        const uint32_t moved = takeCoefficientInputs((1u << groups) - 1u);
        voices.runStartCoefficients(groups, moved);
        // The lanes started since the last step restart their analog shapes from their phases.
        wavetableOsc.prepareStartedLanes();
    }
    // Nothing between two outputs changes what the voices compute but the control tick, the ramp
    // step and a coefficient refresh (the master section neither reads nor writes voice state), so
    // the outputs up to the next control tick are rendered in one run, their ramp steps inside it;
    // their frames go into the ring output by output, as the decimator and the oversampled master
    // effect expect. The tick comes when the counter, read before its decrement, is 1.
    int32_t limit = static_cast<int32_t>(std::min<uint32_t>(outputsLeft, maxRunOutputs));
    const int32_t untilTick = ticks.samplesToControl();
    if (untilTick >= 1) limit = std::min(limit, untilTick);
    if (coefficientRefresh != 0) limit = 1;
    plan.plan(*this, limit, framesDue, ticks.samplesToRamp(), std::max(ticks.rampPeriod(), 1));
    renderVoicePasses(VoiceRun(voices, plan, sums), groups);
}

void HalvionAudio::render(float* left, float* right, uint32_t frames) {
    FloatingPointScope floatingPoint;

    runRequestedReset();
    const int32_t period = blockSize > 1 ? blockSize : 1;
    clockTransport.update(frames, followsExternalSync(), sampleRate);

    const int32_t c0 = ticks.samplesToControl();
    if (c0 > 1) checkClockSync();
    int64_t window = static_cast<int64_t>(c0) - 1;
    uint32_t cursor = 0;
    uint32_t lastTick = 0;

    const SampleRateConstants& outputRate = rateRecords[ratePlain];
    VoiceChain& c = chain;
    const VoiceBlock voices(*this);
    RunPlan plan;
    RunSums sums;
    // Outputs of the current run still to be written to the ring, and the first of their frames.
    int32_t runOutputs = 0;
    int32_t runFrame = 0;
    for (uint32_t i = 0; i < frames; ++i) {
        // Control tick and the event window that ends here.
        if (ticks.countControl()) {
            checkClockSync();
            const int64_t start = static_cast<int64_t>(i) - window;
            if (start >= 0 && static_cast<uint64_t>(start) >= cursor) {
                processEvents(static_cast<uint32_t>(start), cursor, static_cast<uint32_t>(window));
                lastTick = i;
            }
            window = period;
            ticks.scheduleControl(period);
            controlUpdate();
        }

        // Ramps every ramp period: the gains here, the voices' at the start of a run or inside it,
        // the master section's at the output. The decimator's modes take at most four frames per output.
        const bool rampDue = ticks.countRamp();
        if (rampDue) gainSmoother.addIncrements();
        const int32_t framesDue = std::min(c.ring.framesPerOutput, maxFramesPerOutput);
        if (runOutputs == 0) {
            startVoiceRun(voices, plan, sums, rampDue, frames - i, framesDue);
            runOutputs = plan.outputs;
            runFrame = 0;
        }
        const bool effect1Oversampled = c.effect1Oversampled;
        const MasterEffectParameters& effect1 = c.masterEffects[0];
        writeRunFrames(c, sums, runFrame, framesDue, effect1Oversampled, bypassGate, voices.rate);
        runFrame += framesDue;
        --runOutputs;
        alignas(16) float decimated[4];
        decimate(decimated, c.ring);
        if (!effect1Oversampled)
            blockVoiceDc(c, Float4::load(decimated), outputRate.inverseRate).store(decimated);
        if (selectedBypassTarget) *selectedBypassTarget = Float4(decimated[2]);

        // The master section at the output rate.
        if (rampDue) stepMasterSectionRamps();
        MasterSection::follow(masterEQ, c);
        const Float4 out =
            MasterSection::process(c, Float4(decimated[0], decimated[1], 0.0f, 0.0f), bypassTargets,
                                   effect1Oversampled, outputRate, broadcastLane<0>(gainSmoother.gains(3)));
        c.effect1Oversampled = effect1.oversampled && effect1.kind != MasterEffectKind::none;
        MasterSection::meter(peakMeter[0].runningPeak, peakMeter[1].runningPeak, out);
        if (left) left[i] = out.lane(0);
        if (right) right[i] = out.lane(1);
    }

    // On a silent input the voice sum blocker's step k y flushes to zero below 1.2e-38 / k, so its
    // state would stop near 1e-34 and the output hold its negative for ever; a state that small is
    // put on zero (once a block: it only has to get there).
    c.voiceDc = OV::DSP::onlyWhere(OV::DSP::abs(c.voiceDc) >= Float4(1.0e-30f), c.voiceDc);

    if (frames >= cursor) processEvents(lastTick, cursor, frames - lastTick);
}

} // namespace OV::HALVION
