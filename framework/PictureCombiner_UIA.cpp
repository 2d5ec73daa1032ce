// The free picture-combining functions and the scoped clip.
#include "framework/PictureCombiner_UIA.h"

namespace OV::UIA {

using Combiner = PictureCombiner<PictureCombinerFunctors::CopySource>;

// The origin and clip are saved before setClipRect narrows the picture, because the destructor and
// later re-clips work from these saved values.
ScopedPictureClip::ScopedPictureClip(Picture& picture, const GP::Rect& r)
    : picture_(picture), origin_(picture.origin), clipEnabled_(picture.clipEnabled), clip_(picture.clip) {
    setClipRect(r);
}

ScopedPictureClip::~ScopedPictureClip() {
    picture_.origin = origin_;
    if (clipEnabled_)
        picture_.setClipRect(clip_);
    else
        picture_.resetClip();
}

void ScopedPictureClip::setClipRect(const GP::Rect& r) {
    GP::Rect target = r;
    // Cuts against the saved clip, not the current one, so calls don't add up: with 0..100 saved,
    // 10..50 and then 40..90 leaves 40..90. A rectangle outside the saved clip becomes the empty
    // one.
    if (clipEnabled_) target = clip_.overlaps(r) ? intersection(clip_, r) : GP::Rect{};
    picture_.setClipRect(target);
}

void drawFrame(Picture& destination, int32_t x, int32_t y, const Picture& source, uint32_t index,
               const std::optional<GP::Rect>& sourceRect) {
    GP::Rect part = sourceRect ? *sourceRect : GP::Rect{0, 0, source.width, source.height};
    int64_t left = part.left, top = part.top;
    // Widened first, because right minus left of two int32 values can exceed int32.
    int64_t w = int64_t{part.right} - part.left, h = int64_t{part.bottom} - part.top;
    if (source.frameCount > 1) {
        // In a strip, sourceRect counts from the frame's corner, so the frame's offset is added;
        // without it the size is one frame, not the whole strip.
        const PicturePoint f = source.frameOffset(index);
        left += f.x;
        top += f.y;
        if (!sourceRect) {
            w = source.frameWidth();
            h = source.frameHeight();
        }
        if (left >= source.width || top >= source.height) return;
    }
    // These tests come before the casts below, so an oversized value is dropped instead of
    // wrapping.
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX || left > INT32_MAX || top > INT32_MAX) return;
    Combiner(destination)
        .combine(x, y, static_cast<int32_t>(w), static_cast<int32_t>(h), source, static_cast<int32_t>(left),
                 static_cast<int32_t>(top));
}

void drawFrameInRect(Picture& destination, const GP::Rect& rect, const Picture& source, uint32_t index,
                     const std::optional<GP::Rect>& clipRect) {
    Combiner(destination).drawFrameInRect(rect, source, index, clipRect);
}

void drawPictureRect(Picture& destination, int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source,
                     int32_t sx, int32_t sy) {
    Combiner(destination).combine(x, y, w, h, source, sx, sy);
}

} // namespace OV::UIA
