// The order in which presets and pages are stored (inside) against the order shown to the user
// (outside): two maps of N entries, identity until something reorders them. Owner thread.
#pragma once

#include "importer/framework/StreamableObject_V2IMPORT.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::V2IMPORT::DESC {

template <std::size_t N, class T> class InsideOutsideIndexMapper : public virtual TOOLS::StreamableObject {
public:
    InsideOutsideIndexMapper() {
        for (std::size_t i = 0; i < N; ++i) {
            insideToOutside_[i] = static_cast<T>(i);
            outsideToInside_[i] = static_cast<T>(i);
        }
    }

    // An index outside 0..N-1 maps to itself.
    T outsideOf(T inside) const {
        return inRange(inside) ? insideToOutside_[static_cast<std::size_t>(inside)] : inside;
    }
    T insideOf(T outside) const {
        return inRange(outside) ? outsideToInside_[static_cast<std::size_t>(outside)] : outside;
    }
    std::uint64_t word() const { return word_; }
    // The map's chunk is read by the reader of the performance document.
    bool read(GP::Stream&, std::uint32_t) override { return false; }

private:
    static bool inRange(T index) {
        return static_cast<std::int64_t>(index) >= 0 && static_cast<std::uint64_t>(index) < N;
    }

    std::array<T, N> insideToOutside_{};
    std::array<T, N> outsideToInside_{};
    std::uint64_t word_ = 0;
};

} // namespace OV::V2IMPORT::DESC
