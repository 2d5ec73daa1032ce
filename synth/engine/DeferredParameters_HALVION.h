// Structural parameter changes (types, modes, voice counts) that arrive on the audio thread wait here
// for the main thread, which applies them: one value per parameter id, the newest wins, taken in id
// order.
//
// Threads: defer runs on the audio thread (or any thread), take on the main thread. Lock-free and
// without allocation: a value is stored before its id's bit is set, and the bits are taken by
// exchange, so a value deferred while a take runs is either taken now or at the next take.
#pragma once

#include "synth/params/ParameterTable_HALVION.h"

#include <atomic>
#include <bit>
#include <cstdint>

namespace OV::HALVION {

class DeferredParameters {
public:
    static constexpr int32_t idCount = parameterIdCount;

    // An id outside 0 .. idCount - 1 is ignored.
    void defer(int32_t id, float value) {
        if (id < 0 || id >= idCount) return;
        values[id].store(std::bit_cast<uint32_t>(value), std::memory_order_relaxed);
        ids[id / 64].fetch_or(uint64_t{1} << (id % 64), std::memory_order_release);
    }
    // Calls apply(id, value) for every id deferred since the last take, with its newest value.
    template <class Apply> void take(Apply&& apply) {
        for (int32_t word = 0; word < wordCount; ++word) {
            uint64_t bits = ids[word].exchange(0, std::memory_order_acq_rel);
            while (bits) {
                const int32_t id = word * 64 + std::countr_zero(bits);
                bits &= bits - 1;
                apply(id, std::bit_cast<float>(values[id].load(std::memory_order_relaxed)));
            }
        }
    }

private:
    static constexpr int32_t wordCount = (idCount + 63) / 64;
    std::atomic<uint64_t> ids[wordCount] = {};
    std::atomic<uint32_t> values[idCount] = {};
};

} // namespace OV::HALVION
