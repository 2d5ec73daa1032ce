// The record with which the application stores a window's state and brings it back on a later start.
#pragma once

#include <cstdint>

namespace OV::UIA {

struct WindowPlacement {
    // A coordinate below this is "not given".
    static constexpr int32_t notGiven = -9999;

    int32_t state = 0; // 0 hidden, 1 normal, 2 minimised, 3 maximised
    int32_t x = 0;     // top-left of the restored rectangle
    int32_t y = 0;
    int32_t width = 0; // client size of the restored rectangle
    int32_t height = 0;
    int32_t minimizedX = -10000;
    int32_t minimizedY = -10000;
    int32_t layerKind = 0;
    int32_t layerCount = 0;
};

} // namespace OV::UIA
