// Integer rectangle of the pixel grid; right and bottom are exclusive.
#pragma once

#include <algorithm>
#include <cstdint>

namespace OV::GP {

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool isEmpty() const { return left >= right || top >= bottom; }
    bool overlaps(const Rect& o) const {
        return !isEmpty() && !o.isEmpty() && left < o.right && o.left < right && top < o.bottom &&
               o.top < bottom;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace OV::GP
