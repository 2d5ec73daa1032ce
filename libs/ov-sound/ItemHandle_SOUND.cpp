// The preset handle's class test.
#include "ov-sound/ItemHandle_SOUND.h"

#include "ov-sound/ClassId_SOUND.h"
#include "ov-sound/Item_SOUND.h"

namespace OV::SOUND {

// Narrows a general handle to a preset handle by asking the item for its class, and ends up empty
// for a null item or another class.
HPreset::HPreset(const ItemHandle& handle)
    : HItem(handle.get() != nullptr && handle.get()->isClass(ClassPreset, kItemMagic) ? handle.get()
                                                                                      : nullptr) {}

} // namespace OV::SOUND
