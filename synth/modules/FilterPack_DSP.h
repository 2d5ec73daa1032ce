// The synth's two voice filters: per filter the selected type, the cutoff, bandwidth and resonance
// slots, the type's coefficient record the engine's filter kernels read, the per-voice filter
// memories and a per-voice comb delay line. The routing and the per-sample filtering are the
// engine's; this module computes what changes with a type, a rate or the voice count.
//
// Threads: setType deferred, setOff and readState with an origin other than 2 run on editing or
// loading threads and only store selections, set bits of `changed` and fill hand-over blocks. The
// control update, readState with origin 2, reset, the lane operations and refreshRate run on the
// audio thread and never allocate. setSampleRate and setLaneCount (re)allocate the delay lines and
// run only while the audio thread is stopped.
#pragma once

#include "synth/modules/AtomicReader_DSP.h"
#include "synth/modules/EngineContext_DSP.h"
#include "platform/vector/Float4.h"
#include "synth/modules/OldEffectBase_DSP.h"
#include "synth/modules/Saturn_DSP.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace OV::GP {
class Stream;
}

namespace OV::HALVION {

class FilterPack : public OV::DSP::OldEffectBase {
public:
    static constexpr int32_t filterCount = 2;
    static constexpr int32_t laneGroups = EngineContext::laneGroups;
    static constexpr int32_t voiceLanes = EngineContext::voiceLanes;
    static constexpr uint32_t recordVersion = 1;

    // Internal types as the kernels number them.
    static constexpr int32_t typeAcid = 8;
    static constexpr int32_t typeScream = 9;
    static constexpr int32_t typeDaft = 10;
    static constexpr int32_t typeComb = 11;
    static constexpr int32_t typeNone = 12;
    static constexpr int32_t menuEntries = 13;
    static constexpr int32_t menuNone = 11;

    // Per-lane filter memories m0-m12; m11 is the frequency-modulation input.
    static constexpr int32_t memoryCount = 13;
    static constexpr int32_t fmInput = 11;

    // Hand-over block: cutoff 1, cutoff 2, bandwidth 1, bandwidth 2, resonance 1, resonance 2.
    using ReadData = SaturnReadData<6>;

    // `changed`: bits 0-15 filter 1 needs its type applied, bits 16-31 filter 2.
    static constexpr uint32_t typeChanged(int32_t filter) { return 1u << (16 * filter); }
    static constexpr uint32_t filterBits(int32_t filter) { return 0xFFFFu << (16 * filter); }

    using Range = SaturnRange;

    // What the kernels read of a filter's type, in this order.
    struct Coefficients {
        OV::DSP::Float4 input;    // the ladders' input part; Acid and Comb coefficients
        OV::DSP::Float4 stageMix; // the ladders' stage weights; Acid coefficients
        OV::DSP::Float4 dcBlock;  // 2 pi x 6.5 Hz / rate in all four
        float damping = 1.0f;
        int32_t type = typeNone; // the effective type
        float rate = 1.0f;
    };

    struct LaneGroup {
        // The smoothed cutoff and second value (octaves) and the resonance the kernels start from.
        OV::DSP::Float4 cutoff{5.0f};
        OV::DSP::Float4 second{5.0f};
        OV::DSP::Float4 resonance;
        // Per-tick coefficients of the kernels.
        OV::DSP::Float4 coefficient[6];
        OV::DSP::Float4 m[memoryCount];
        // Each lane's region of the comb delay buffer; null while there is none.
        float* comb[4] = {};
    };

    struct Filter {
        Saturn cutoff;
        Saturn bandwidth;
        Saturn resonance;
        int32_t menuType = menuNone;
        int32_t type = typeNone;
        // Set by the engine from the filter's on/off parameter: the kernels then see type 12.
        uint8_t off = 0;
        // Set while the comb delay buffer could not be allocated: the kernels output silence for
        // this filter and touch no delay line.
        uint8_t silent = 0;
        Coefficients coefficients;
        LaneGroup lanes[laneGroups];
        // Comb delay lines: per lane `delayLength` floats in a region of `delayStride`.
        int32_t delayLength = 0;
        int32_t delayStride = 0;
        OV::DSP::Int4 delayLengthLanes;
        OV::DSP::Int4 delayReadLimit; // delayLength - 4
        OV::DSP::Float4 delayMaximum; // c + 3
        OV::DSP::Int4 delayMinimum{4};
        OV::DSP::Float4 maxDelay; // min(rate / 8, c + 3)
        std::unique_ptr<float[]> delayBuffer;
        size_t delayBufferFloats = 0;
    };

    FilterPack() = default;
    ~FilterPack() override = default;

    // The internal type of a menu index, -1 for an index the menu does not have.
    static int32_t typeForMenuIndex(int32_t menuIndex);
    // The menu's name of an index, or null.
    static const char* menuName(int32_t menuIndex);
    // Bit k set: the effective type uses per-lane value m_k (the values resets clear and moves copy).
    static uint32_t laneValueMask(int32_t effectiveType);
    static Range cutoffRange();
    static Range bandwidthRange(int32_t type);
    // The ladder family's input mix and four stage weights of types 0-5.
    static const float (&ladderWeights(int32_t type))[5];
    // The first eight record floats of type 8 at a rate: t1 - 1, 1/(t1 + 1), -0.0232457 t1,
    // t2 - 1, 1/(t2 + 1), 0.124678 t2, t3 - 1, 1/(t3 + 1) for one-pole sections at 2125, 314 and 60 Hz.
    static void acidCoefficients(float rate, OV::DSP::Float4& first, OV::DSP::Float4& second);
    // The DC blocker behind every kind: a one-pole high-pass at 6.5 Hz.
    static float dcBlockCoefficient(float rate);

    // Stores the engine, then init.
    void attach(EngineContext* owner);
    bool init() override;
    // Clears every lane's memories (and comb lines) of the current effective types.
    void reset() override;
    bool readState(OV::GP::Stream& stream, int32_t origin) override;
    bool writeState(OV::GP::Stream& stream) override;
    // Rebuilds the delay lines and the rate-dependent coefficients from `sampleRate`.
    void setSampleRate() override;
    // Lanes = n rounded up to a multiple of 4 (4-64); a change rebuilds as setSampleRate does.
    void setLaneCount(int32_t n);

    // deferred: any thread but the audio thread (the type applies at the next control tick);
    // immediate: the audio thread. Answers false for an unchanged or unknown menu index.
    bool setType(int32_t filter, int32_t menuIndex, bool deferred);
    // The filter's on/off switch; the change applies at the next control tick.
    void setOff(int32_t filter, bool value);
    int32_t effectiveType(int32_t filter) const;

    void resetLane(int32_t lane);
    void copyVoice(int32_t to, int32_t from);
    // The engine's filter rate changed: coefficients at that rate, types applied again.
    void refreshRate();
    // The control tick's update; answers whether something changed.
    bool controlUpdate();

    EngineContext* engine = nullptr;
    Filter filters[filterCount];
    int32_t lanes = voiceLanes;
    std::atomic<uint32_t> changed{0};
    AtomicReader<FilterPack> reader;

protected:
    // A zero-initialised block of `floats` floats for the delay lines (freed with delete[]), or
    // null when it cannot be had.
    virtual float* allocateDelayBuffer(size_t floats);

private:
    bool validFilter(int32_t i) const { return i >= 0 && i < filterCount; }
    void applyType(int32_t i);
    void applyBandwidthRange(int32_t i);
    void computeCoefficients(Filter& f, int32_t effective);
    void setRateCoefficients(Filter& f, float rate);
    void rebuildDelayLines(Filter& f, float rate);
    void clearLaneValues(Filter& f, int32_t group, int32_t laneMask);
    void clearCombLane(Filter& f, int32_t lane);
    void fillFromLive(ReadData& data) const;
    void markForRefresh(uint32_t bits, int32_t origin) const;
};

} // namespace OV::HALVION
