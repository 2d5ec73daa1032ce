// Putting pictures onto pictures: clipped copies, tiled patterns, frames of picture strips and the
// nine-part stretch layout, and the scoped clip that nested drawing sets and restores. Main thread.
#pragma once

#include "framework/Picture_UIA.h"

#include <algorithm>
#include <optional>

namespace OV::UIA {

namespace PictureCombinerFunctors {

// The pixel operation: copy, or blend for a source with alpha (Picture::copyRect).
struct CopySource {
    void operator()(Picture& destination, int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source,
                    int32_t sx, int32_t sy) const {
        destination.copyRect(x, y, w, h, source, sx, sy);
    }
};

} // namespace PictureCombinerFunctors

// Clips a picture for the lifetime of the object and restores its origin and clip afterwards.
class ScopedPictureClip {
public:
    ScopedPictureClip(Picture& picture, const GP::Rect& r);
    ~ScopedPictureClip();
    ScopedPictureClip(const ScopedPictureClip&) = delete;
    ScopedPictureClip& operator=(const ScopedPictureClip&) = delete;

    // Re-clips against the clip that was in force at construction.
    void setClipRect(const GP::Rect& r);

private:
    Picture& picture_;
    PicturePoint origin_;
    bool clipEnabled_;
    GP::Rect clip_;
};

template <typename Functor> class PictureCombiner {
public:
    explicit PictureCombiner(Picture& destination, Functor functor = {})
        : destination_(destination), functor_(functor) {}
    virtual ~PictureCombiner() = default;
    PictureCombiner(const PictureCombiner&) = delete;
    PictureCombiner& operator=(const PictureCombiner&) = delete;

    // w × h source pixels from (sx, sy) to (x, y), cut to the clip; a negative size draws nothing.
    void combine(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx, int32_t sy) {
        if (w <= 0 || h <= 0) return;
        if (!destination_.clipEnabled) {
            functor_(destination_, x, y, w, h, source, sx, sy);
            return;
        }
        const GP::Rect r = intersection(normalisedRect(x, y, w, h), destination_.clip);
        if (r.isEmpty()) return;
        functor_(destination_, r.left, r.top, r.right - r.left, r.bottom - r.top, source,
                 clampAdd(sx, int64_t{r.left} - x), clampAdd(sy, int64_t{r.top} - y));
    }

    // Fills (x, y, w, h) with copies of the tile (sx, sy, tw, th), the pattern anchored at (x, y).
    void tile(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx, int32_t sy,
              int32_t tw, int32_t th) {
        if (w <= 0 || h <= 0 || tw <= 0 || th <= 0) return;
        if (!destination_.clipEnabled) {
            tileUnclipped(x, y, w, h, source, sx, sy, tw, th, 0, 0);
            return;
        }
        const GP::Rect r = intersection(normalisedRect(x, y, w, h), destination_.clip);
        if (r.isEmpty()) return;
        tileUnclipped(r.left, r.top, r.right - r.left, r.bottom - r.top, source, sx, sy, tw, th,
                      static_cast<int32_t>((int64_t{r.left} - x) % tw),
                      static_cast<int32_t>((int64_t{r.top} - y) % th));
    }

    // The same from the phase (phaseX, phaseY) inside the tile, without the clip rectangle.
    void tileUnclipped(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                       int32_t sy, int32_t tw, int32_t th, int32_t phaseX, int32_t phaseY) {
        if (w <= 0 || h <= 0 || tw <= 0 || th <= 0) return;
        phaseX = ((phaseX % tw) + tw) % tw;
        phaseY = ((phaseY % th) + th) % th;
        // A narrow tile repeated across a wide area costs one copy per repeat and row; a tile widened
        // to a whole number of repeats gives the same pixels in far fewer, longer copies.
        Picture widened;
        // (Not for a source with larger pixels: the widened tile would have none.)
        if (tw < widenedTileWidth / 2 && w > tw && !source.scaled && widen(widened, source, sx, sy, tw, th)) {
            tileUnclipped(x, y, w, h, widened, 0, 0, widened.width, th, phaseX, phaseY);
            return;
        }
        int32_t row = 0, py = phaseY;
        while (row < h) {
            const int32_t bandHeight = std::min(th - py, h - row);
            int32_t column = 0, px = phaseX;
            while (column < w) {
                const int32_t pieceWidth = std::min(tw - px, w - column);
                functor_(destination_, x + column, y + row, pieceWidth, bandHeight, source, sx + px, sy + py);
                column += pieceWidth;
                px = 0;
            }
            row += bandHeight;
            py = 0;
        }
    }

    // The frame `index` of the source into the rectangle: at its natural size, or as nine parts
    // (fixed corners and borders, repeated middles) when the source has stretch flags.
    void drawFrameInRect(const GP::Rect& rect, const Picture& source, uint32_t index,
                         const std::optional<GP::Rect>& clipRect = std::nullopt);

private:
    static constexpr int32_t widenedTileWidth = 256;

    // The tile (sx, sy, tw, th) repeated side by side into `out`; false when the tile is not wholly
    // inside the source (those pixels are not drawn at all) or no memory is left.
    static bool widen(Picture& out, const Picture& source, int32_t sx, int32_t sy, int32_t tw, int32_t th) {
        const GP::Rect bounds = source.localBounds();
        if (!source.pixels || sx < bounds.left || sy < bounds.top || int64_t{sx} + tw > bounds.right ||
            int64_t{sy} + th > bounds.bottom)
            return false;
        const int32_t repeats = widenedTileWidth / tw;
        if (!out.resize(repeats * tw, th, false)) return false;
        out.hasAlpha = source.hasAlpha;
        out.opaque = source.opaque;
        for (int32_t row = 0; row < th; ++row) {
            const uint32_t* from = source.pixelAt(sx, sy + row);
            uint32_t* to = out.pixelAt(0, row);
            for (int32_t i = 0; i < repeats; ++i)
                std::copy(from, from + tw, to + int64_t{i} * tw);
        }
        return true;
    }

    static int32_t clampAdd(int32_t v, int64_t d) {
        return static_cast<int32_t>(std::clamp<int64_t>(v + d, INT32_MIN, INT32_MAX));
    }

    Picture& destination_;
    Functor functor_;
};

// The frame at (x, y) at its natural size, or only the part `sourceRect` (relative to the frame).
void drawFrame(Picture& destination, int32_t x, int32_t y, const Picture& source, uint32_t index,
               const std::optional<GP::Rect>& sourceRect = std::nullopt);
void drawFrameInRect(Picture& destination, const GP::Rect& rect, const Picture& source, uint32_t index,
                     const std::optional<GP::Rect>& clipRect = std::nullopt);
void drawPictureRect(Picture& destination, int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source,
                     int32_t sx, int32_t sy);

template <typename Functor>
void PictureCombiner<Functor>::drawFrameInRect(const GP::Rect& rect, const Picture& source, uint32_t index,
                                               const std::optional<GP::Rect>& clipRect) {
    if (source.stretchFlags == 0) {
        std::optional<ScopedPictureClip> scoped;
        if (clipRect) scoped.emplace(destination_, *clipRect);
        drawFrame(destination_, rect.left, rect.top, source, index);
        return;
    }
    const PicturePoint f = source.frameOffset(index);
    const int32_t FW = source.frameWidth(), FH = source.frameHeight();
    const bool vertical = (source.stretchFlags & PictureProperties::stretchVerticalBit) != 0;
    const bool horizontal = (source.stretchFlags & PictureProperties::stretchHorizontalBit) != 0;
    const int32_t T = vertical ? source.insetTop : 0, B = vertical ? source.insetBottom : 0;
    const int32_t L = horizontal ? source.insetLeft : 0, R = horizontal ? source.insetRight : 0;
    // Negative insets would read outside the frame: such a description draws nothing.
    if (T < 0 || B < 0 || L < 0 || R < 0) return;
    const int64_t MW64 = int64_t{FW} - L - R, MH64 = int64_t{FH} - T - B;
    if (MW64 <= 0 || MH64 <= 0) return;
    const int32_t MW = static_cast<int32_t>(MW64), MH = static_cast<int32_t>(MH64);
    const uint32_t mask = source.partMask(std::min(index, source.frames() - 1));
    ScopedPictureClip scoped(destination_, clipRect ? *clipRect : rect);
    const int32_t x0 = rect.left, x1 = clampAdd(x0, L), x2 = clampAdd(rect.right, -int64_t{R});
    const int32_t y0 = rect.top, y1 = clampAdd(y0, T), y2 = clampAdd(rect.bottom, -int64_t{B});
    const int32_t midW = static_cast<int32_t>(std::max<int64_t>(int64_t{x2} - x1, 0));
    const int32_t midH = static_cast<int32_t>(std::max<int64_t>(int64_t{y2} - y1, 0));
    auto on = [mask](int region) { return (mask & (1u << region)) == 0; };
    const int32_t fx = f.x, fy = f.y, rx = fx + FW - R, by = fy + T + MH;
    if (T > 0) {
        if (L > 0 && on(0)) combine(x0, y0, L, T, source, fx, fy);
        if (on(1)) tile(x1, y0, midW, T, source, fx + L, fy, MW, T);
        if (R > 0 && on(2)) combine(x2, y0, R, T, source, rx, fy);
    }
    if (L > 0 && on(3)) tile(x0, y1, L, midH, source, fx, fy + T, L, MH);
    if (on(4)) tile(x1, y1, midW, midH, source, fx + L, fy + T, MW, MH);
    if (R > 0 && on(5)) tile(x2, y1, R, midH, source, rx, fy + T, R, MH);
    if (B > 0) {
        if (L > 0 && on(6)) combine(x0, y2, L, B, source, fx, by);
        if (on(7)) tile(x1, y2, midW, B, source, fx + L, by, MW, B);
        if (R > 0 && on(8)) combine(x2, y2, R, B, source, rx, by);
    }
}

} // namespace OV::UIA
