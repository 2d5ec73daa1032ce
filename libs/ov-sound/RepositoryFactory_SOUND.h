// The factory of this system's item classes: every class of the class table by (class id, magic),
// and for an unknown class the most suitable known class as a generic item that keeps the frames
// it cannot interpret.
#pragma once

#include "ov-sound/ItemFactory_SOUND.h"

namespace OV::SOUND {

class RepositoryFactory : public ItemFactory {
public:
    std::unique_ptr<Item> create(uint32_t classId, uint32_t magic) const override;
    // Never null: the first class of a fixed order found anywhere in the frames wins, as a generic
    // item; with none of them, a generic `Item`.
    std::unique_ptr<Item> createFromFrames(const std::vector<ClassFrameInfo>& frames) const override;
};

// The process's instance, made on first use and kept until the process ends.
RepositoryFactory& getItemFactory();

} // namespace OV::SOUND
