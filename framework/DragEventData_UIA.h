// The payloads of the drag and drop events 1300 (drag over), 1301 (drop) and 1303 (drag left): where the
// pointer is, the modifiers, the dragged data and the drop effect the receivers choose. Main thread.
#pragma once

#include "framework/EventTarget_UIA.h"

#include <cstdint>
#include <vector>

namespace OV::UIA {

class TransferData;

// Drop effects, as the bits the drag sources and targets exchange.
namespace DropEffect {
inline constexpr uint32_t copy = 1;
inline constexpr uint32_t move = 2;
inline constexpr uint32_t link = 4;
inline constexpr uint32_t scroll = 0x80000000;
} // namespace DropEffect

// Events 1301 and 1303 (a leave carries every field zero).
struct DragEventData : EventData {
    int32_t x = 0; // logical units of the receiving window or item
    int32_t y = 0;
    uint32_t modifiers = 0;
    TransferData* data = nullptr;
    uint32_t effect = 0;
};

// Event 1300: effect starts at 0 and is the answer.
struct DragOverEventData : DragEventData {
    uint32_t allowedEffects = 0;
    std::vector<EventTarget*> scrollTargets;
    EventTarget* acceptedBy = nullptr;
    int32_t indicator[4] = {0, 0, 0, 0};
};

} // namespace OV::UIA
