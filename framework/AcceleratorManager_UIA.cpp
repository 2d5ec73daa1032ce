// The ordered accelerator map.
#include "framework/AcceleratorManager_UIA.h"

namespace OV::UIA {

void AcceleratorManagerImplMap::add(uint32_t keyCode, int32_t commandId) {
    map_[keyCode] = commandId;
}

void AcceleratorManagerImplMap::clear() {
    map_.clear();
}

int32_t AcceleratorManagerImplMap::find(uint32_t keyCode) {
    auto found = map_.find(keyCode);
    if (found != map_.end()) return found->second;
    // Bits 0x00FE0000 sit between the key part and the modifiers: the keypad bit and unused ones.
    found = map_.find(keyCode & ~0x00FE0000u);
    return found != map_.end() ? found->second : 0;
}

} // namespace OV::UIA
