// The two clocks that tie the host's transport to JACK's: the timebase master (the clock it replaced keeps
// running, driven from JACK's timebase callback, and is mirrored to the host) and the follower of JACK
// transport. installJackClockHooks hands them to the JACK driver, which sits below this library.
// Threads: the setters on the main thread; processBlock on JACK's process thread (the host's audio
// thread), the timebase callback on JACK's thread of the same cycle. No locks, no allocation there.
#pragma once

#include "abFramework/MasterClock_AB.h"
#include "drivers/jack/JackLibrary_ZSA.h"

namespace OV::AB {

class JackSyncedMasterClock : public MasterClock {
public:
    JackSyncedMasterClock(InterfaceBase* host, ZSA::JackLibrary* library);

    void updateSampleRateDependents() override;
    void setTempo(float bpm) override;
    void setTimeSignature(int32_t numerator, int32_t denominator) override;
    float getTempo() const override;
    int32_t getTimeSignatureNumerator() const override;
    int32_t getTimeSignatureDenominator() const override;
    // JACK's transport starts; the replaced clock follows at the next timebase callback.
    void start() override;
    // JACK's transport stops, and the replaced clock at once.
    void stop(bool rewind) override;
    void setPosition(const BeatTickTime& position) override;
    void setReferencePosition(const BeatTickTime& position) override;
    void setLoopEnabled(bool enabled) override;
    void setLoopStart(const BeatTickTime& position) override;
    void setLoopEnd(const BeatTickTime& position) override;
    void setSyncMode(int32_t) override {}
    // Mirrors the replaced clock's play state, span, tempo and signature; sets no change bits.
    void processBlock(ClockEventList& clockEvents, ClockEventList& outgoing, ClockEventList& instrumentEvents,
                      uint32_t flags, int32_t deviceFrames, uint64_t time) override;
    int32_t getLatencyMs() const override;
    void setLatencyMs(uint32_t ms) override;
    double getLatencySamples() const override;
    double getTicksPerSample() const override;

    ZSA::JackLibrary* library;
};

class JackSyncedSlaveClock : public MasterClock {
public:
    JackSyncedSlaveClock(InterfaceBase* host, ZSA::JackLibrary* library);

    void updateSampleRateDependents() override {}
    void setTempo(float) override {}
    void setTimeSignature(int32_t, int32_t) override {}
    float getTempo() const override { return loadRelaxed(tempo); }
    int32_t getTimeSignatureNumerator() const override { return loadRelaxed(numerator); }
    int32_t getTimeSignatureDenominator() const override { return loadRelaxed(denominator); }
    void start() override;
    // The rewind flag is ignored: JACK's transport keeps its place.
    void stop(bool rewind) override;
    void setPosition(const BeatTickTime&) override {}
    void setReferencePosition(const BeatTickTime&) override {}
    void setLoopEnabled(bool) override {}
    void setLoopStart(const BeatTickTime&) override {}
    void setLoopEnd(const BeatTickTime&) override {}
    void setSyncMode(int32_t) override {}
    // Follows JACK's transport: play state, position, tempo and signature; sets no change bits.
    void processBlock(ClockEventList& clockEvents, ClockEventList& outgoing, ClockEventList& instrumentEvents,
                      uint32_t flags, int32_t deviceFrames, uint64_t time) override;
    int32_t getLatencyMs() const override { return 0; }
    void setLatencyMs(uint32_t) override {}
    double getLatencySamples() const override { return 0.0; }
    double getTicksPerSample() const override { return loadRelaxed(ticksPerSample); }

    // One transport position applied as processBlock applies the one it queries; for the block step and
    // for tests.
    void follow(const jack_position_t& position, bool rolling);

    ZSA::JackLibrary* library;
    jack_client_t* client = nullptr;
    // The last usable values of JACK's fields: a 0 there keeps these.
    double jackTicksPerBeat = BeatTickTime::ticksPerBeat;
    float jackBeatsPerBar = 4.0f;
    float jackBeatType = 4.0f;
};

// JACK's timebase callback of the master-clock device: steps the replaced clock by the cycle and reports
// its position; `arg` is the JACK library holder.
void jackTimebaseCallback(jack_transport_state_t state, jack_nframes_t frames, jack_position_t* position,
                          int newPosition, void* arg);

// Gives the JACK driver the clocks above; idempotent. The audio host calls it when it is made.
void installJackClockHooks();

} // namespace OV::AB
