// How a change is announced with respect to the thread that owns the objects listening to it: at
// once on the caller's thread, or posted for the owning thread to deliver later. Passed along with
// every change; any thread may use it.
#pragma once

#include <cstdint>

namespace OV::AB {

enum eThread : int32_t {
    // Delivered at once when the caller is the owning thread, posted from any other thread.
    eThreadCurrent = 0,
    // Delivered at once on the caller's thread, whichever thread that is.
    eThreadImmediate = 1,
    // Always posted; the owning thread delivers it later. Any value other than 0 and 1 means this.
    eThreadPosted = 2,
};

} // namespace OV::AB
