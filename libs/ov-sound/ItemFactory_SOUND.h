// The interface that turns what the reader finds in a stream into item objects, and the one
// factory installed for the whole process. The installed pointer is set at start-up, before any
// document is read, and only read afterwards.
#pragma once

#include "ov-sound/ItemHeader_SOUND.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OV::SOUND {

class Item;

class ItemFactory {
public:
    virtual ~ItemFactory();

    // An empty item of the class (class id, magic), or null when there is no such class. The base
    // factory knows class 1 only.
    virtual std::unique_ptr<Item> create(uint32_t classId, uint32_t magic) const;
    // An item for a class that `create` does not know, chosen from the frames the stream holds; it
    // keeps the frames it cannot interpret. The base factory always makes a generic `Item`.
    virtual std::unique_ptr<Item> createFromFrames(const std::vector<ClassFrameInfo>& frames) const;
};

void setItemFactory(ItemFactory* factory);
// The factory the readers use; null until one is installed.
ItemFactory* getInstalledItemFactory();
// An item of the class (magic "DSVO") from the installed factory; null without a factory or when
// it does not know the class.
std::unique_ptr<Item> createInstalledItem(uint32_t classId);

} // namespace OV::SOUND
