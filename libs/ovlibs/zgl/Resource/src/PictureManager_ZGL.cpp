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
    p->setInsetTop(UIA::scaledSide(insetTop, percent));
    p->setInsetBottom(UIA::scaledSide(insetBottom, percent));
    p->setInsetLeft(UIA::scaledSide(insetLeft, percent));
    p->setInsetRight(UIA::scaledSide(insetRight, percent));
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
    if (resource) resource->setInsetTop(UIA::scaledSide(value, percent));
}
void PictureEntry::setInsetBottom(int32_t value) {
    PictureProperties::setInsetBottom(value);
    if (resource) resource->setInsetBottom(UIA::scaledSide(value, percent));
}
void PictureEntry::setInsetLeft(int32_t value) {
    PictureProperties::setInsetLeft(value);
    if (resource) resource->setInsetLeft(UIA::scaledSide(value, percent));
}
void PictureEntry::setInsetRight(int32_t value) {
    PictureProperties::setInsetRight(value);
    if (resource) resource->setInsetRight(UIA::scaledSide(value, percent));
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
    std::unique_ptr<UIA::Picture> picture;
    int32_t percent = 100;
    if (scale_ != 100 && isDrawn(scale_)) {
        picture = decode(id, pictureType(scale_), entry.alphaFromImage);
        if (picture) percent = scale_;
    }
    if (!picture) {
        picture = decode(id, pictureType(100), entry.alphaFromImage);
        if (!picture) return nullptr;
        if (scale_ != 100) {
            // Where no picture was drawn at this size (a set without drawn sizes) the 100 % one is
            // resampled; a picture that cannot be stays at 100 %.
            auto scaled = std::make_unique<UIA::Picture>();
            if (UIA::scalePictureFrames(*picture, entry.frameCount, entry.orientation, scale_, *scaled)) {
                scaled->hasAlpha = picture->hasAlpha;
                picture = std::move(scaled);
                percent = scale_;
            }
        }
    }
    entry.percent = percent;
    if (entry.alphaFromImage) {
        // Stored directly: the picture itself gets the flag from setResource.
        entry.hasAlpha = picture->hasAlpha;
        entry.alphaFromImage = false;
    }
    picture->setOpaque(true);
    return picture;
}

void PictureManager::setScale(int32_t percent) {
    if (percent < 1 || percent > 1000) percent = 100;
    if (percent == scale_) return;
    scale_ = percent;
    for (auto& [id, entry] : entries) {
        UIA::Picture* shown = entry->resource.get();
        if (shown == nullptr) continue;
        const int32_t before = entry->percent;
        std::unique_ptr<UIA::Picture> fresh = load(*entry, id, 0);
        if (!fresh) {
            // The resource went away: the picture keeps the pixels it has.
            entry->percent = before;
            continue;
        }
        // The users hold the picture itself: it takes the new pixels, and drawing state starts afresh.
        std::swap(shown->buffer, fresh->buffer);
        std::swap(shown->pixels, fresh->pixels);
        std::swap(shown->width, fresh->width);
        std::swap(shown->height, fresh->height);
        std::swap(shown->capacity, fresh->capacity);
        shown->setOrigin({0, 0});
        shown->resetClip();
        entry->applyProperties();
    }
}

} // namespace OV::ZGL
