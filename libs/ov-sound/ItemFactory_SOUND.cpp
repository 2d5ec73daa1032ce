// The base factory and the installed-factory pointer.
#include "ov-sound/ItemFactory_SOUND.h"

#include "ov-sound/GenericItem_SOUND.h"
#include "ov-sound/Item_SOUND.h"

#include <atomic>

namespace OV::SOUND {

namespace {

// Holds the one factory that readers share and supplies the base factory's fallbacks. The pointer
// is not owned: replacing it deletes nothing, so the factory must outlive its use here.
std::atomic<ItemFactory*> installedFactory{nullptr};

} // namespace

ItemFactory::~ItemFactory() = default;

std::unique_ptr<Item> ItemFactory::create(uint32_t classId, uint32_t magic) const {
    if (classId == ClassItem && magic == kItemMagic) return std::make_unique<Item>();
    return nullptr;
}

std::unique_ptr<Item> ItemFactory::createFromFrames(const std::vector<ClassFrameInfo>& frames) const {
    return std::make_unique<GenericItem<Item>>(frames);
}

void setItemFactory(ItemFactory* factory) {
    // The release store pairs with the acquire load in the getter, so a thread that sees the
    // pointer also sees the factory's finished construction.
    installedFactory.store(factory, std::memory_order_release);
}

ItemFactory* getInstalledItemFactory() {
    return installedFactory.load(std::memory_order_acquire);
}

std::unique_ptr<Item> createInstalledItem(uint32_t classId) {
    ItemFactory* factory = getInstalledItemFactory();
    return factory != nullptr ? factory->create(classId, kItemMagic) : nullptr;
}

} // namespace OV::SOUND
