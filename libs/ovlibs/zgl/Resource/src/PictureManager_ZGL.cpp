// Picture entries and the decoding of "PICTURE" resources.
#include "zgl/Resource/src/PictureManager_ZGL.h"

#include "framework/PictureScale_UIA.h"

#include <utility>

namespace OV::ZGL {

namespace DETAIL {

void PictureEntry::setResource(std::unique_ptr<UIA::Picture> loaded) {
    resource = std::move(loaded);
    applyProperties();
}

void PictureEntry::applyProperties() {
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

std::string PictureManager::pictureType(int32_t percent) {
    return percent == 100 ? std::string("PICTURE") : "PICTURE" + std::to_string(percent);
}

namespace {

// The picture of a resource, or null when it is missing or does not decode.
std::unique_ptr<UIA::Picture> decode(uint32_t id, const std::string& type, bool detectAlpha) {
    auto stream = DETAIL::ResourceManagerStatic::openResource(id, type.c_str());
    if (!stream) return nullptr;
    auto picture = std::make_unique<UIA::Picture>();
    if (!picture->loadFromStream(*stream, detectAlpha)) return nullptr;
    return picture;
}

bool isDrawn(int32_t percent) {
    for (const int32_t drawn : PictureManager::drawnPercents)
        if (drawn == percent) return true;
    return false;
}

} // namespace

std::unique_ptr<UIA::Picture> PictureManager::load(DETAIL::PictureEntry& entry, uint32_t id, uint8_t) {
    std::unique_ptr<UIA::Picture> picture = decode(id, pictureType(100), entry.alphaFromImage);
    if (!picture) return nullptr;
    if (entry.alphaFromImage) {
        // Stored directly: the picture itself gets the flag from setResource.
        entry.hasAlpha = picture->hasAlpha;
        entry.alphaFromImage = false;
    }
    attachScaled(*picture, entry, id);
    return picture;
}

void PictureManager::attachScaled(UIA::Picture& picture, const DETAIL::PictureEntry& entry,
                                  uint32_t id) const {
    picture.dropScaled();
    if (scale_ <= 100) return;
    std::unique_ptr<UIA::Picture> large;
    if (isDrawn(scale_)) large = decode(id, pictureType(scale_), false);
    if (!large) {
        // Where no picture was drawn at this size (a set without drawn sizes) the 100 % one is resampled;
        // a picture that cannot be has no larger pixels, and draws its own repeated.
        large = std::make_unique<UIA::Picture>();
        if (!UIA::scalePictureFrames(picture, entry.frameCount, entry.orientation, scale_, *large)) return;
    }
    picture.scaled = std::move(large);
    picture.scaledPercent = scale_;
}

void PictureManager::setScale(int32_t percent) {
    if (percent < 1 || percent > 1000) percent = 100;
    if (percent == scale_) return;
    scale_ = percent;
    // The users hold the picture itself: it takes the larger pixels of the new scale in place.
    for (auto& [id, entry] : entries)
        if (UIA::Picture* shown = entry->resource.get()) attachScaled(*shown, *entry, id);
}

} // namespace OV::ZGL
