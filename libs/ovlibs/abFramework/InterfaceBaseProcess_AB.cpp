// The real-time half of the host base: one device block through the instrument (audio thread: no
// lock, no allocation on the normal path) and the choice of the rate the instrument runs at (main
// thread, under the engine mutex).
#include "abFramework/InterfaceBase_AB.h"

#include "abFramework/MasterClock_AB.h"
#include "gp/FilePath_GP.h"
#include "gp/RealtimeSection_GP.h"

#include <atomic>
#include <xmmintrin.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <span>

namespace OV::AB {

namespace {

struct Ratio {
    uint32_t numerator;
    uint32_t denominator;
};

// Rates below the device rate are tried first: they cost the instrument less.
constexpr Ratio firstPass[] = {{1, 1}, {1, 2}, {2, 3}, {3, 4}, {1, 3}, {1, 4}};
constexpr Ratio secondPass[] = {{2, 1}, {3, 2}, {4, 3}, {3, 1}, {4, 1}};

// Percent of a block's real-time duration per nanosecond and frame is 1e-7 x rate; the extra tenth
// leaves headroom for the driver's share of the callback.
constexpr double loadPerRate = 0.00000011;
constexpr float loadCeiling = 100.0f;

void zeroEnabledChannels(PortBlockList& list, uint32_t frames) {
    for (std::size_t b = 0; b < list.size(); ++b) {
        AudioBlock& block = list.block(b);
        if (!block.channels()) continue;
        const uint32_t n = std::min(frames, block.capacity());
        for (uint32_t c = 0; c < block.channelCount(); ++c) {
            float* samples = block.channel(c);
            if (!samples || block.isChannelDisabled(c)) continue;
            block.beginWrite(c);
            std::memset(samples, 0, std::size_t(n) * sizeof(float));
            block.endWrite(c);
        }
    }
}

} // namespace

uint32_t InterfaceBase::findConvertibleRate(uint32_t rate, uint32_t& numerator, uint32_t& denominator) {
    if (!instrument) return 0;
    for (const std::span<const Ratio> pass :
         {std::span<const Ratio>(firstPass), std::span<const Ratio>(secondPass)})
        for (const Ratio& r : pass) {
            const uint64_t candidate = uint64_t(rate) * r.numerator / r.denominator;
            if (candidate == 0 || candidate > UINT32_MAX) continue;
            if (instrument->supportsSampleRate(uint32_t(candidate))) {
                numerator = r.numerator;
                denominator = r.denominator;
                return uint32_t(candidate);
            }
        }
    return 0;
}

bool InterfaceBase::directlyUsable(uint32_t rate) {
    if (!instrument) return false;
    uint32_t numerator = 1, denominator = 1;
    return instrument->supportsSampleRate(rate) || findConvertibleRate(rate, numerator, denominator) != 0;
}

bool InterfaceBase::isSampleRateUsable(uint32_t rate) {
    return directlyUsable(rate) || (rate == 48000 && directlyUsable(44100)) ||
           (rate == 44100 && directlyUsable(48000));
}

int32_t InterfaceBase::getTotalLatency() {
    if (!instrument || engineRate == 0) return 0;
    int64_t latency =
        std::llround(double(instrument->getLatency()) * double(deviceRate) / double(engineRate));
    if (resampling && resamplersReady) latency += int64_t(inputResampler.delay()) * (inputCount > 0 ? 2 : 1);
    return int32_t(latency);
}

void InterfaceBase::negotiateSampleRate(uint32_t rate) {
    running = false;
    const int32_t oldLatency = getTotalLatency();
    std::lock_guard<std::recursive_mutex> lock(mutex);
    deviceRate = rate;
    loadFactor = float(double(rate) * loadPerRate);

    uint32_t found = 0;
    if (instrument && instrument->supportsSampleRate(rate)) {
        found = rate;
    } else {
        uint32_t numerator = 1, denominator = 1;
        found = findConvertibleRate(rate, numerator, denominator);
        if (found == 0) found = directlyUsable(44100) ? 44100 : directlyUsable(48000) ? 48000 : 0;
    }
    // No rate: the engine keeps the rate it had (a zero rate would divide by zero in every
    // rate-dependent value), and nothing is processed until a usable rate is negotiated.
    if (found == 0) return;
    engineRate = found;

    resampling = engineRate != deviceRate;
    if (resampling) {
        setupResamplers();
        eventTimeScale = double(engineRate) / double(deviceRate);
    }
    bindBlockLists();
    if (clock) clock->updateSampleRateDependents();
    if (instrument) instrument->setSampleRate(engineRate);
    if (getTotalLatency() != oldLatency) latencyChanged();
    running = true;
}

void InterfaceBase::clipDeviceOutputs() {
    for (std::size_t b = 0; b < deviceOutputs->size(); ++b) {
        AudioBlock& block = deviceOutputs->block(b);
        if (block.isSilent() || !block.channels()) continue;
        for (uint32_t c = 0; c < block.channelCount(); ++c) {
            if (block.isChannelDisabled(c) || !block.channel(c)) continue;
            const ChannelRecord& record = block.channelRecord(c);
            const bool peakWasValid = record.peakValid && record.writers == 0;
            const float peak = record.peak;
            const uint32_t frames = block.frameCount();
            block.limitChannel(c, 1.0f);
            if (block.frameCount() == frames && peakWasValid) block.setCachedPeak(c, std::min(peak, 1.0f));
        }
    }
}

void InterfaceBase::silenceDeviceOutputs() {
    zeroEnabledChannels(*deviceOutputs, deviceOutputs->currentFrames());
}

void InterfaceBase::processBlock() {
    // The floating-point mode belongs to the thread: set for the block and given back afterwards.
    std::fenv_t savedEnvironment;
    std::fegetenv(&savedEnvironment);
    const unsigned savedControl = _mm_getcsr();
    GP::setAudioFloatingPointMode();

    if (instrument && deviceOutputs && engineOutputs) {
        const uint32_t deviceFrames = deviceOutputs->currentFrames();
        const int64_t start = GP::monotonicNanoseconds();

        if (inputMaskChanges.load() != 0) {
            inputMaskChanges.exchange(0);
            applyInputMasks();
        }
        if (outputMaskChanges.load() != 0) {
            outputMaskChanges.exchange(0);
            applyOutputMasks();
        }

        if (!resampling) {
            instrument->process();
        } else {
            const uint32_t engineOut = inputResampler.outputFramesFor(deviceFrames);
            const bool haveInputs =
                inputCount > 0 && deviceInputs && engineInputs && deviceInputs->size() > 0;
            const uint32_t engineIn =
                haveInputs ? inputResampler.outputFramesFor(deviceInputs->block(0).frameCount()) : engineOut;
            // The engine-side blocks hold one second at the engine rate; a longer device block would be
            // written past them, so it plays as silence while both resamplers keep their phase.
            uint32_t room = UINT32_MAX;
            for (std::size_t b = 0; b < engineOutputs->size(); ++b)
                if (engineOutputs->block(b).channelCount() > 0)
                    room = std::min(room, engineOutputs->block(b).capacity());
            if (haveInputs)
                for (std::size_t b = 0; b < engineInputs->size(); ++b)
                    if (engineInputs->block(b).channelCount() > 0)
                        room = std::min(room, engineInputs->block(b).capacity());
            if (std::max(engineOut, engineIn) > std::min(room, engineRate)) {
                silenceDeviceOutputs();
                inputResampler.advanceWithoutData(deviceFrames, engineOut);
                outputResampler.advanceWithoutData(engineOut, deviceFrames);
            } else {
                if (engineOutputs->currentFrames() != engineOut) {
                    for (std::size_t b = 0; b < engineOutputs->size(); ++b)
                        engineOutputs->block(b).setFrameCount(engineOut);
                    engineOutputs->setCurrentFrames(engineOut);
                }
                if (haveInputs) {
                    if (engineInputs->currentFrames() != engineIn) {
                        for (std::size_t b = 0; b < engineInputs->size(); ++b)
                            engineInputs->block(b).setFrameCount(engineIn);
                        engineInputs->setFrameCounts(engineIn);
                    }
                    engineFrames = int32_t(engineIn);
                    inputResampler.process(*deviceInputs, *engineInputs);
                } else {
                    engineFrames = int32_t(engineOut);
                    inputResampler.advanceWithoutData(deviceFrames, engineOut);
                }
                instrument->process();
                outputResampler.process(*engineOutputs, *deviceOutputs, engineFrames);
            }
        }

        // The instrument has read the block's events during process.
        midiEvents.clear();
        eventCursor = nullptr;

        if (clipOutputs) clipDeviceOutputs();

        const int64_t elapsed = GP::monotonicNanoseconds() - start;
        if (elapsed > 0) {
            // Zero frames give an infinite load, which the ceiling holds at 100.
            instantaneousLoad = float(double(elapsed) / double(deviceFrames) * double(loadFactor));
            float load = 0.7f * processingLoad + 0.3f * instantaneousLoad;
            if (!(load <= loadCeiling)) load = loadCeiling;
            // Other threads (the sound database's scan pacing) read the load while blocks run.
            std::atomic_ref<float>(processingLoad).store(load, std::memory_order_relaxed);
        }
    }

    _mm_setcsr(savedControl);
    std::fesetenv(&savedEnvironment);
}

} // namespace OV::AB
