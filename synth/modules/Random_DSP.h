// The synth's random numbers. The engine, its oscillators, motion listeners and the vibrato each
// keep a 32-bit generator state seeded from their engine's counter and draw uniform floats in [0, 1)
// from it (audio thread, no locks). `ProjectRandom` is the one generator with the C library's rand() range (0
// to 32767) for the code that was designed around that range; it is safe from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

namespace OV::HALVION {

// The seeds of one engine's generators: counter value c (taken and incremented atomically) times
// 2654289788, modulo 2^32. Each engine counts from 0 on its own, so what an instrument plays does
// not depend on how many engines or modules the process built before it (two instances in one host
// play alike, as two processes do); objects built in a row from one counter get different seeds.
class RandomSeeds {
public:
    static constexpr uint32_t multiplier = 2654289788u;

    uint32_t next() { return counter.fetch_add(1, std::memory_order_relaxed) * multiplier; }

private:
    std::atomic<uint32_t> counter{0};
};

// One draw: the state advances by its linear congruence and its top 23 bits become the mantissa of
// a float in [1, 2), from which 1 is taken.
inline float randomDraw(uint32_t& seed) {
    seed = seed * 435898247u + 382842987u;
    const uint32_t bits = 0x3F800000u | (seed >> 9);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value - 1.0f;
}

} // namespace OV::HALVION

namespace OV::DSP {

class ProjectRandom {
public:
    static constexpr int32_t maxValue = 32767;

    // Restarts the sequence (the application seeds it from the time at start-up).
    static void seed(uint32_t value);
    // 0 to 32767, the sequence of the classic 214013 / 2531011 congruence.
    static int32_t next();
    // next() times the float nearest 1/32767: 0 to 1 inclusive.
    static float unit();
};

} // namespace OV::DSP
