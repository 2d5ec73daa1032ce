// Test support: the synth engine as an instrument of the host base, until the real instrument exists.
// It owns a HalvionAudio set up so that a note-on plays a band-limited saw through oscillator 1 and
// filter 1, describes one stereo port per output pair ("Halvion 1", ...) and renders into the first
// two enabled output channels of each block.
// Threads: construction, init, setSampleRate and the options on the main thread; process and reset on
// the audio thread.
#pragma once

#include "abFramework/IInstrument_AB.h"
#include "synth/engine/HalvionAudio_HALVION.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/Wavetable_DSP.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION::TEST {

class SynthTestInstrument : public OV::AB::IInstrument, public InstrumentServices {
public:
    static constexpr int32_t parameterTotal = 202;
    static constexpr uint32_t lowestRate = 30000;

    // Turns on the host's output clipping.
    explicit SynthTestInstrument(OV::AB::InterfaceBase* host);
    ~SynthTestInstrument() override;

    // The instrument interface.
    bool init() override;
    void exit() override;
    void process() override;
    void activate() override {}
    void channelEnablesChanged() override {}
    // Rates below 30000 are refused (the engine keeps its rate) and counted in refusedRates.
    void setSampleRate(uint32_t rate) override;
    void reset() override;
    void resetFromHost() override { reset(); }
    // Every rate unless onlyRates names some.
    bool supportsSampleRate(uint32_t rate) override;
    bool getOutputPortInfo(uint32_t port, OV::AB::PortInfo& info) override;
    float getParameter(uint32_t index) override;
    void setParameter(uint32_t index, float normalised, int32_t origin) override;

    // What the engine uses of its instrument.
    void markForRefresh(uint32_t bits, int32_t origin) override;
    float parameterValue(int32_t id) const override;
    void setParameter(int32_t id, float value, int32_t origin) override;
    void notifyHostParameterInfoChanged(int32_t) override {}
    void notifyHostStateChanged(int32_t) override {}
    int32_t currentStateTag() const override { return -1; }
    uint32_t readGlobalQualityMode() override { return globalQualityMode; }
    int32_t readMaxNumVoices() override { return maxNumVoices; }
    float readGlobalTune() override { return 0.0f; }
    bool readExternalSync() override { return false; }
    bool readEnvelopeHoldRelease() override { return true; }
    void storeGlobalQualityMode(uint32_t mode) override { globalQualityMode = mode; }
    void storeMaxNumVoices(int32_t count) override { maxNumVoices = count; }
    void storeGlobalTune(float) override {}
    void storeExternalSync(bool) override {}
    void storeEnvelopeHoldRelease(bool) override {}
    // Brackets a voice-capacity change with host processing suspended.
    void suspendForRebuild(bool begin) override;
    OV::AB::InterfaceBase* hostInterface() const override { return host; }
    OV::AB::SyncedClock* hostClock() const override;

    std::vector<uint32_t> onlyRates;
    // Set: process zero-fills its channels instead of rendering.
    std::atomic<uint8_t> mute{0};
    int32_t refusedRates = 0;
    uint32_t globalQualityMode = 2;
    int32_t maxNumVoices = 16;
    std::atomic<uint32_t> refreshBits{0};
    std::array<float, parameterTotal> values{};
    std::unique_ptr<Wavetable> sawTable;
    HalvionAudio engine;
};

} // namespace OV::HALVION::TEST
