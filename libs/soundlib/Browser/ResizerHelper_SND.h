// What a form with a draggable divider offers the divider's grip: the left edge of an element by id, and
// moving it there. The browser form implements it for its splitter. Main thread.
#pragma once

#include <cstdint>

namespace OV::SND {

class ResizerHelper {
public:
    virtual ~ResizerHelper() = default;
    // Moves the element with that id so that its left edge is at x (the form's coordinates).
    virtual void setPosition(int32_t id, int32_t x) = 0;
    // The element's current left edge.
    virtual int32_t position(int32_t id) = 0;
};

} // namespace OV::SND
