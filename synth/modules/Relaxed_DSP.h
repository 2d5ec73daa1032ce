// Single loads and stores of settings that one thread writes and another reads without a lock (a
// Saturn slot's amounts and range, the engine's plain settings). They compile to plain moves; the
// change word that accompanies them orders what must be ordered.
#pragma once

#include <atomic>

namespace OV::DSP {

template <class T> inline T relaxedLoad(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T> inline void relaxedStore(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

} // namespace OV::DSP
