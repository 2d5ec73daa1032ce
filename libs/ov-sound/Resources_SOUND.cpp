// The frame and description of class 111 and the sorting of resources into their lists.
#include "ov-sound/Resources_SOUND.h"

#include "ov-sound/ClassFrame_SOUND.h"
#include "ov-sound/ItemDescription_SOUND.h"
#include "ov-sound/ItemFactory_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "ov-sound/StreamSizePatcher_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

// Sorts embedded media into three list items, which are ordinary children under fixed keys.
// addChild picks the list by the class of the new item, and describe counts what each list holds.
// The frame adds just one word of its own to the base item's part.
Resources::Resources() {
    for (uint32_t key : {kSamplesKey, kPicturesKey, kBinariesKey}) {
        std::unique_ptr<Item> list = createInstalledItem(ClassItem);
        insertChild(key, list);
    }
}

uint32_t Resources::getClassId() const {
    return kClassId;
}

const std::string& Resources::getClassName() const {
    static const std::string name = kClassName;
    return name;
}

bool Resources::isClass(uint32_t classId, uint32_t magic) const {
    return (classId == kClassId && magic == kItemMagic) || Item::isClass(classId, magic);
}

std::unique_ptr<Item> Resources::clone() const {
    return std::make_unique<Resources>(*this);
}

bool Resources::addChild(std::unique_ptr<Item>& child) {
    // With this and the refusal of an unknown class the pointer is not touched, so the item stays
    // with the caller.
    if (!child) return false;
    uint32_t key;
    // isClass also accepts derived classes, so the order of the tests matters: an item that
    // answers to both picture and binary chunk goes to list 101, not 102.
    if (child->isClass(ClassPictureItem, kItemMagic)) {
        key = kPicturesKey;
    } else if (child->isClass(ClassBinaryChunkItem, kItemMagic)) {
        key = kBinariesKey;
    } else if (child->isClass(ClassAudioSampleItem, kItemMagic)) {
        key = kSamplesKey;
    } else {
        return false;
    }
    Item* list = getChildren().get(key);
    // Answers false when the list is missing, for instance if the factory made none.
    return list != nullptr && list->addChild(child);
}

uint32_t Resources::write(GP::Stream& stream, WriteContext& context) const {
    ItemFrameWriterT<Resources> frame(stream);
    const uint32_t code = Item::write(stream, context);
    if (!isSuccessCode(code)) return code;
    stream.writeUInt32(1);
    return ResultSuccess;
}

uint32_t Resources::read(GP::Stream& stream, ReadContext& context) {
    ClassFrameBounds bounds;
    // Nothing follows the frame's start, so its code is the result and the bounds are not used
    // further.
    return readItemFrameStart(*this, stream, context, bounds);
}

void Resources::describe(ItemDescription& description) const {
    const auto countOf = [this](uint32_t key) {
        const Item* list = getChildren().get(key);
        // Counts direct children only; a missing list counts as 0.
        return list != nullptr ? list->getNumChildren() : 0u;
    };
    description.add("num-samples", countOf(kSamplesKey));
    description.add("num-pictures", countOf(kPicturesKey));
    description.add("num-generic-binaries", countOf(kBinariesKey));
}

} // namespace OV::SOUND
