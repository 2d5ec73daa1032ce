// Transport state shared by every clock: tempo, time signature, play state, the block's position
// span and the loop, plus a word of change bits that the synth engine reads each block.
// Audio thread: the setters and followBlock take no lock and never allocate. The tempo, the time
// signature and the play state are stored atomically, so other threads may read them through the
// current* accessors while the audio thread writes them; everything else is audio-thread data.
#pragma once

#include "abFramework/BeatTickTime_AB.h"

#include <atomic>
#include <cstdint>

namespace OV::AB {

class InterfaceBase;

// Root of the transport interfaces.
class Transport {
public:
    virtual ~Transport();
};

class SyncedClock : public Transport {
public:
    enum ChangeBit : uint32_t {
        tempoChanged = 1,
        timeSignatureChanged = 2,
        playStateChanged = 4,
        loopChanged = 8,
        positionJumped = 16,
    };

    // 4/4, stopped, loop off, every position 0:0.
    SyncedClock(InterfaceBase* host, float tempo);
    ~SyncedClock() override;

    virtual void updateSampleRateDependents();

    // Only a real change is stored and flagged; a NaN tempo never compares and is ignored.
    void setTempo(float bpm);
    void setTimeSignature(int32_t numerator, int32_t denominator);
    void start();
    // Stops; with `rewind`, or when the clock was stopped already, also moves back to 0:0.
    void stop(bool rewind);
    void setPosition(const BeatTickTime& position);
    void setLoopEnabled(bool enabled);
    // Stored without a change bit.
    void setReferencePosition(const BeatTickTime& position);
    void setLoopStart(const BeatTickTime& position);
    void setLoopEnd(const BeatTickTime& position);

    // One block of a transport given from outside: `reference` is where that transport stands at the
    // block start. Continues smoothly when the reference lies within a pulse of where this clock
    // expected the block to begin; otherwise jumps.
    void followBlock(const BeatTickTime& reference, int32_t frames);

    // Readers for threads other than the audio thread.
    float currentTempo() const { return loadRelaxed(tempo); }
    int32_t currentNumerator() const { return loadRelaxed(numerator); }
    int32_t currentDenominator() const { return loadRelaxed(denominator); }
    bool isPlaying() const { return loadRelaxed(playing); }

    // The host's engine rate; 0 without a host.
    uint32_t engineSampleRate() const;

    float tempo;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    bool loopEnabled = false;
    // Position at the start of the current block.
    BeatTickTime blockStart;
    BeatTickTime referencePosition;
    BeatTickTime loopStart;
    BeatTickTime loopEnd;
    // Position at the end of the current block.
    BeatTickTime blockEnd;
    // Length of the current block in engine frames.
    int32_t blockFrames = 0;
    // Not owned; supplies the engine sample rate.
    InterfaceBase* host;
    // Where followBlock expects the next block to begin.
    BeatTickTime expectedNextStart;
    uint32_t changeBits = 0;

protected:
    template <class T> static T loadRelaxed(const T& field) {
        return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
    }
    template <class T> static void storeRelaxed(T& field, T value) {
        std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
    }
};

} // namespace OV::AB
