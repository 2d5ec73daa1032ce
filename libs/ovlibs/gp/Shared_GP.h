// A field that one thread writes and another reads without a lock (a setting the editor stores and
// the audio thread reads, a meter the audio thread stores and the editor reads). Loads and stores are
// single relaxed atomic accesses, which compile to plain moves for the lock-free types allowed here;
// whatever must be ordered is ordered by the change word that accompanies the field. The type makes
// every access explicit: there is no conversion to T and no assignment from T, only load() and store().
#pragma once

#include <atomic>
#include <type_traits>

namespace OV::GP {

template <class T> class Shared {
    static_assert(std::is_trivially_copyable_v<T>, "Shared<T> holds trivially copyable values only");
    static_assert(std::atomic<T>::is_always_lock_free, "Shared<T> must stay free of locks");

public:
    constexpr Shared() noexcept = default;
    constexpr Shared(T initial) noexcept : value(initial) {}
    // Copies take the value with a relaxed load, so structs that hold shared fields stay copyable.
    Shared(const Shared& other) noexcept : value(other.load()) {}
    Shared& operator=(const Shared& other) noexcept {
        store(other.load());
        return *this;
    }
    Shared& operator=(T) = delete;

    T load() const noexcept { return value.load(std::memory_order_relaxed); }
    void store(T x) noexcept { value.store(x, std::memory_order_relaxed); }

private:
    std::atomic<T> value{};
};

} // namespace OV::GP
