// A module's view onto its stage's lane records in the engine's lane store. The store keeps every
// stage of one group of four voices together (the render walks group by group), so the records of
// one stage lie a fixed number of bytes apart: group g's record is `stride` bytes after group g-1's.
// The module reads and writes what plays through the view and keeps no lane copy of its own.
//
// Threads: whoever owns the store (the audio thread, or any thread while it is stopped).
#pragma once

#include <cstddef>
#include <cstdint>

namespace OV::HALVION {

template <class Lanes> class LaneView {
public:
    LaneView() = default;
    // `groups` records, the first at `first`, each `stride` bytes after the one before.
    LaneView(Lanes* first, size_t stride, int32_t groups) : first(first), stride(stride), count(groups) {}

    bool empty() const { return first == nullptr || count <= 0; }
    int32_t groups() const { return count; }

    // Group `group` (0 .. groups() - 1).
    Lanes& operator[](int32_t group) const {
        return *reinterpret_cast<Lanes*>(reinterpret_cast<char*>(first) +
                                         static_cast<size_t>(group) * stride);
    }

    template <class Body> void forEach(Body&& body) const {
        for (int32_t g = 0; g < count; ++g)
            body((*this)[g]);
    }

private:
    Lanes* first = nullptr;
    size_t stride = 0;
    int32_t count = 0;
};

} // namespace OV::HALVION
