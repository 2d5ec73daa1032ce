// Picture entries and the decoding of "PICTURE" resources.
#include "zgl/Resource/src/PictureManager_ZGL.h"

namespace OV::ZGL {

namespace DETAIL {

void PictureEntry::setResource(std::unique_ptr<UIA::Picture> loaded) {
    resource = std::move(loaded);
    UIA::Picture* p = resource.get();
    if (p == nullptr) return;
    p->setHasAlpha(hasAlpha);
    // Blits out of managed pictures treat their destination as opaque.
    p->setOpaque(true);
    p->setOrientationIndex(orientation);
    p->setFrameCount(frameCount);
    p->setStretchVertical((stretchFlags & stretchVerticalBit) != 0);
    p->setStretchHorizontal((stretchFlags & stretchHorizontalBit) != 0);
    p->setInsetTop(insetTop);
    p->setInsetBottom(insetBottom);
    p->setInsetLeft(insetLeft);
    p->setInsetRight(insetRight);
}

bool PictureEntry::read(GP::Stream& stream) {
    UIA::PictureProperties::read(stream);
    alphaFromImage = false;
    return !stream.hasFailed();
}

bool PictureEntry::write(GP::Stream& stream) {
    UIA::PictureProperties::write(stream);
    return !stream.hasFailed();
}

void PictureEntry::setHasAlpha(bool value) {
    PictureProperties::setHasAlpha(value);
    if (resource) resource->setHasAlpha(value);
}
void PictureEntry::setOrientation(bool sideBySide) {
    PictureProperties::setOrientation(sideBySide);
    if (resource) resource->setOrientation(sideBySide);
}
void PictureEntry::setOrientationIndex(uint32_t value) {
    PictureProperties::setOrientationIndex(value);
    if (resource) resource->setOrientationIndex(value);
}
void PictureEntry::setFrameCount(uint32_t value) {
    PictureProperties::setFrameCount(value);
    if (resource) resource->setFrameCount(value);
}
void PictureEntry::setStretchVertical(bool value) {
    PictureProperties::setStretchVertical(value);
    if (resource) resource->setStretchVertical(value);
}
void PictureEntry::setStretchHorizontal(bool value) {
    PictureProperties::setStretchHorizontal(value);
    if (resource) resource->setStretchHorizontal(value);
}
void PictureEntry::setInsetTop(int32_t value) {
    PictureProperties::setInsetTop(value);
    if (resource) resource->setInsetTop(value);
}
void PictureEntry::setInsetBottom(int32_t value) {
    PictureProperties::setInsetBottom(value);
    if (resource) resource->setInsetBottom(value);
}
void PictureEntry::setInsetLeft(int32_t value) {
    PictureProperties::setInsetLeft(value);
    if (resource) resource->setInsetLeft(value);
}
void PictureEntry::setInsetRight(int32_t value) {
    PictureProperties::setInsetRight(value);
    if (resource) resource->setInsetRight(value);
}

} // namespace DETAIL

std::unique_ptr<DETAIL::PictureEntry> PictureManager::createEntry() {
    return std::make_unique<DETAIL::PictureEntry>();
}

std::unique_ptr<UIA::Picture> PictureManager::load(DETAIL::PictureEntry& entry, uint32_t id, uint8_t) {
    auto picture = std::make_unique<UIA::Picture>();
    auto stream = openResource(id, "PICTURE");
    if (!stream) return nullptr;
    if (!picture->loadFromStream(*stream, entry.alphaFromImage)) return nullptr;
    if (entry.alphaFromImage) {
        // Stored directly: the picture itself gets the flag from setResource.
        entry.hasAlpha = picture->hasAlpha;
        entry.alphaFromImage = false;
    }
    picture->setOpaque(true);
    return picture;
}

} // namespace OV::ZGL
