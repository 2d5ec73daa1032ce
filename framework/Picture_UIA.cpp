// Allocation, clipping and the drawing primitives of pictures.
#include "framework/Picture_UIA.h"

#include "framework/PictureScale_UIA.h"
#include "framework/PixelSpan_UIA.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace OV::UIA {

using DETAIL::alphaOf;

namespace {

// Saturates instead of wrapping. Callers do their sums in 64 bits first, so a coordinate pushed
// past the 32-bit range sticks to its end and keeps its order against other edges.
int32_t clampToInt(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// A negative size reaches back from the start and leaves the start itself out: x 10 with w -4
// gives left 6 and right 10, the pixels 6 to 9. A zero size gives an empty rectangle. The far
// edges are summed in 64 bits, because x + w can overflow an int.
GP::Rect normalisedRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int64_t x1 = int64_t{x} + w, y1 = int64_t{y} + h;
    return {clampToInt(std::min<int64_t>(x, x1)), clampToInt(std::min<int64_t>(y, y1)),
            clampToInt(std::max<int64_t>(x, x1)), clampToInt(std::max<int64_t>(y, y1))};
}

GP::Rect intersection(const GP::Rect& a, const GP::Rect& b) {
    GP::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    // Edges that cross, as for rectangles that do not meet, are replaced by the default rectangle,
    // so callers never see a negative width or height.
    return r.isEmpty() ? GP::Rect{} : r;
}

Picture::~Picture() = default;

// Provides the buffer and sets pixels and capacity; on success the new width and height are left
// to resize. The old contents are not carried over and a new buffer is not cleared. Any failure
// leaves an empty picture with no buffer.
bool Picture::allocate(int32_t w, int32_t h, bool shrink) {
    const bool valid = w >= 0 && h >= 0;
    // Two non-negative 32-bit sides times 4 still fit in 64 unsigned bits, so the cap below is
    // compared with the true size and not with a wrapped one. Negative sides must be ruled out
    // before the casts.
    const uint64_t size = valid ? headerSize + uint64_t(w) * uint64_t(h) * 4 : 0;
    if (!valid || size > maxAllocation) {
        buffer.reset();
        pixels = nullptr;
        width = height = 0;
        capacity = 0;
        return false;
    }
    // A buffer of the exact size is kept, and so is a larger one unless shrink is set: going from
    // 100 x 100 to 50 x 50 without shrink reuses the old bytes. Otherwise the old buffer is
    // released before the new one is requested, so the two never exist together, and the sizes are
    // zeroed in case the request fails.
    if (size != capacity && (capacity < size || shrink)) {
        buffer.reset();
        pixels = nullptr;
        width = height = 0;
        capacity = 0;
        buffer.reset(new (std::nothrow) uint8_t[size]);
        if (buffer) capacity = static_cast<uint32_t>(size);
    }
    if (!buffer) {
        capacity = 0;
        pixels = nullptr;
        return false;
    }
    pixels = buffer.get() + pixelOffset;
    return true;
}

// Drops the origin and the clip, since both referred to the old size, and does not clear the
// pixels. False can also mean that just the larger pixels could not be had: the picture itself
// then has its new size and setScaled has dropped the larger ones.
bool Picture::resize(int32_t w, int32_t h, bool shrink) {
    if (!allocate(w, h, shrink)) return false;
    width = w;
    height = h;
    origin = {};
    clipEnabled = false;
    clip = {0, 0, width, height};
    // The larger pixels follow the size.
    if (scaled && !setScaled(scaledPercent)) return false;
    return true;
}

namespace {

// A coordinate of a picture whose frames lie along it: whole frames at the larger frame side, the rest
// inside the frame at the percent, so that no frame reaches into its neighbour.
int32_t scaledAlong(int32_t v, int32_t frameSide, uint32_t frames, bool framed, int32_t percent) {
    // Three frames of side 5 at 150 percent get a larger side of 8, so coordinate 10, the start of
    // the third frame, maps to 2 * 8 = 16. Scaling 10 directly would give 15, inside the second
    // larger frame.
    if (!framed || frameSide <= 0 || v <= 0) return scaledSide(v, percent);
    // The cap at the frame count matters when the side does not divide evenly: left-over pixels
    // behind the last whole frame are not counted as another frame but scaled as a remainder.
    const int64_t k = std::min<int64_t>(v / frameSide, frames);
    return clampToInt(k * scaledSide(frameSide, percent) +
                      scaledSide(clampToInt(v - k * frameSide), percent));
}

} // namespace

// Takes a coordinate with the origin already added. The pixel v owns the block from scaledX(v) up
// to, not including, scaledX(v + 1), so neighbouring blocks share an edge with no gap or overlap.
// At 150 percent the edges 0, 1, 2 map to 0, 2, 3: the first pixel is two wide, the second one.
// Frames affect just the axis they lie along.
int32_t Picture::scaledX(int32_t x) const {
    return scaledAlong(x, frameWidth(), frames(), !stacked() && frames() > 1, scaledPercent);
}

int32_t Picture::scaledY(int32_t y) const {
    return scaledAlong(y, frameHeight(), frames(), stacked() && frames() > 1, scaledPercent);
}

// Creates or resizes the larger pixels for a percent of 101 to 1000; any other value, 100
// included, removes them and returns false. The larger pixels are not filled here, so their
// contents have to be drawn or copied afterwards.
bool Picture::setScaled(int32_t percent) {
    if (percent <= 100 || percent > 1000) {
        dropScaled();
        return false;
    }
    // Set before the resize below, because scaledX and scaledY read it to work out the larger
    // sides.
    scaledPercent = percent;
    if (!scaled) scaled = std::make_unique<Picture>();
    if (!scaled->resize(scaledX(width), scaledY(height), false)) {
        dropScaled();
        return false;
    }
    // The larger picture picks its blending by its own flags, so it needs the same ones to give
    // the same colours.
    scaled->hasAlpha = hasAlpha;
    scaled->opaque = opaque;
    return true;
}

// At 100 percent the coordinate mapping returns coordinates from 0 up unchanged, which suits a
// picture without larger pixels.
void Picture::dropScaled() {
    scaled.reset();
    scaledPercent = 100;
}

// Brings one block up to date after its pixel was changed in the normal-size buffer alone. The
// finished value is stored, not blended, so the pixel must already hold its final colour.
void Picture::refreshScaled(int32_t x, int32_t y) {
    if (!scaled || !scaled->pixels) return;
    const int64_t ax = int64_t{x} + origin.x, ay = int64_t{y} + origin.y;
    // The pixel is read below without a further check, so a position outside the picture has to be
    // dropped here, after the origin is added.
    if (ax < 0 || ay < 0 || ax >= width || ay >= height) return;
    const uint32_t value = *pixelAt(x, y);
    const int32_t x0 = scaledX(int32_t(ax)), x1 = std::min(scaledX(int32_t(ax) + 1), scaled->width);
    const int32_t y1 = std::min(scaledY(int32_t(ay) + 1), scaled->height);
    for (int32_t row = scaledY(int32_t(ay)); row < y1; ++row)
        if (x1 > x0) DETAIL::storeSpan(scaled->pixelAt(x0, row), size_t(x1 - x0), value);
}

// Turns a local rectangle into absolute coordinates of the larger pixels. The edges are clamped to
// the picture before they are mapped, so a rectangle wholly outside collapses to an empty one.
// Without larger pixels the result is empty too, which callers use as their signal to skip them.
GP::Rect Picture::scaledRect(const GP::Rect& local) const {
    if (!scaled || !scaled->pixels) return {};
    const auto along = [](int32_t v, int32_t side) { return std::clamp(v, 0, side); };
    const GP::Rect r{scaledX(along(local.left + origin.x, width)),
                     scaledY(along(local.top + origin.y, height)),
                     std::min(scaledX(along(local.right + origin.x, width)), scaled->width),
                     std::min(scaledY(along(local.bottom + origin.y, height)), scaled->height)};
    return r.isEmpty() ? GP::Rect{} : r;
}

namespace {

// A position between pixels (absolute) on the larger pixels: inside the picture along the blocks, so
// that a block's edges land on its larger edges; outside it at the percent.
template <class Scaled> float scaledAt(float v, int32_t side, int32_t percent, Scaled scaledOf) {
    const float whole = std::floor(v);
    // Written as a negated comparison so that a NaN also takes this branch and never reaches the
    // integer cast below.
    if (!(whole >= 0.0f) || whole >= static_cast<float>(side))
        return v * static_cast<float>(percent) / 100.0f;
    const int32_t i = static_cast<int32_t>(whole);
    const int32_t a = scaledOf(i), b = scaledOf(i + 1);
    // Interpolates inside the pixel's block, so a pixel's middle lands on its block's middle. At
    // 150 percent the first block spans 0 to 2 and 0.5 maps to 1.0, where plain scaling would give
    // 0.75.
    return static_cast<float>(a) + (v - whole) * static_cast<float>(b - a);
}

} // namespace

float Picture::scaledAtX(float x) const {
    return scaledAt(x + static_cast<float>(origin.x), width, scaledPercent,
                    [this](int32_t v) { return scaledX(v); });
}

float Picture::scaledAtY(float y) const {
    return scaledAt(y + static_cast<float>(origin.y), height, scaledPercent,
                    [this](int32_t v) { return scaledY(v); });
}

// Blends the colour over the blocks of a local rectangle, once per larger pixel. The left edge is
// not clamped, so the rectangle must already lie inside the picture, as the clipped drawing
// methods ensure.
void Picture::fillScaled(const GP::Rect& local, uint32_t colour) {
    if (!scaled || !scaled->pixels) return;
    // The flag may have changed since setScaled copied it, and blendSpan chooses its formula by
    // the larger picture's own copy.
    scaled->opaque = opaque;
    const int32_t x0 = scaledX(local.left + origin.x),
                  x1 = std::min(scaledX(local.right + origin.x), scaled->width);
    const int32_t y0 = scaledY(local.top + origin.y),
                  y1 = std::min(scaledY(local.bottom + origin.y), scaled->height);
    for (int32_t row = std::max(y0, 0); row < y1; ++row)
        if (x1 > x0) scaled->blendSpan(scaled->pixelAt(x0, row), x1 - x0, colour);
}

// Takes a rectangle that invertRect has already cut to the picture; the left edge is not clamped
// here.
void Picture::invertScaled(const GP::Rect& local) {
    if (!scaled || !scaled->pixels) return;
    const int32_t x0 = scaledX(local.left + origin.x),
                  x1 = std::min(scaledX(local.right + origin.x), scaled->width);
    const int32_t y0 = scaledY(local.top + origin.y),
                  y1 = std::min(scaledY(local.bottom + origin.y), scaled->height);
    for (int32_t row = std::max(y0, 0); row < y1; ++row) {
        uint32_t* p = scaled->pixelAt(0, row);
        for (int32_t i = x0; i < x1; ++i)
            p[i] ^= 0xffffffu;
    }
}

namespace {

// n source pixels onto the destination's row as Picture::copyRect puts them.
void copySpan(uint32_t* d, const uint32_t* s, size_t n, bool sourceAlpha, bool blendOnOpaque) {
    // A source without alpha replaces the destination outright. memmove is needed because source
    // and destination may be overlapping parts of one row when a picture is copied onto itself.
    if (!sourceAlpha)
        std::memmove(d, s, n * 4);
    else if (blendOnOpaque)
        DETAIL::copyBlendSpan(d, s, n);
    else
        DETAIL::composeSpan(d, s, n);
}

// Index i of n spread over m, first onto first and last onto last: the identity when n equals m.
int32_t spreadIndex(int32_t i, int32_t n, int32_t m) {
    // Also keeps the division below from a zero divisor when n is 1.
    if (n <= 1 || m <= 1) return 0;
    // Rounds i * (m - 1) / (n - 1) to the nearest whole index, doubling both sides to keep the
    // half exact. Spreading 5 positions over 4 pixels gives 0, 1, 2, 2, 3: the ends stay and an
    // inner pixel is used twice.
    return static_cast<int32_t>((int64_t{i} * (m - 1) * 2 + (n - 1)) / (int64_t{2} * (n - 1)));
}

} // namespace

// The larger-pixel half of copyRect, which has already cut the rectangle to both pictures; no
// coordinate is checked against the normal-size source again. It copies the source's own larger
// pixels when they have the same percent, and otherwise enlarges its normal ones.
void Picture::copyScaled(const GP::Rect& local, const Picture& source, int32_t sx, int32_t sy) {
    if (!scaled || !scaled->pixels) return;
    const int32_t X0 = local.left + origin.x, X1 = local.right + origin.x;
    const int32_t Y0 = local.top + origin.y, Y1 = local.bottom + origin.y;
    const int32_t dx0 = scaledX(X0), dx1 = std::min(scaledX(X1), scaled->width);
    const int32_t dy0 = scaledY(Y0), dy1 = std::min(scaledY(Y1), scaled->height);
    if (dx0 >= dx1 || dy0 >= dy1) return;
    const int32_t dw = dx1 - dx0, dh = dy1 - dy0;
    const bool sourceAlpha = source.hasAlpha, onOpaque = opaque || source.opaque;
    const int32_t SX0 = sx + source.origin.x, SY0 = sy + source.origin.y;
    const Picture* large = source.scaled.get();
    if (large != nullptr && large->pixels != nullptr && source.scaledPercent == scaledPercent) {
        // Drawn at this size: its larger pixels one to one. Where the two sides round apart (a view size
        // that is not a whole multiple), a column or row in the middle is taken twice (or left out), so that
        // both edges, where bevels and frames lie, stay whole.
        const int32_t sx0 = source.scaledX(SX0),
                      sx1 = std::min(source.scaledX(SX0 + (X1 - X0)), large->width);
        const int32_t sy0 = source.scaledY(SY0),
                      sy1 = std::min(source.scaledY(SY0 + (Y1 - Y0)), large->height);
        if (sx0 >= sx1 || sy0 >= sy1 || sx0 < 0 || sy0 < 0) return;
        const int32_t sw = sx1 - sx0, sh = sy1 - sy0;
        // A picture copied onto itself always takes this branch, as it shares its own percent. The
        // direction is decided from the larger rows: when the content moves down, the bottom row
        // goes first, so that rows still to be read are not overwritten.
        const bool upwards = &source == this && sy0 < dy0;
        for (int32_t i = 0; i < dh; ++i) {
            const int32_t row = upwards ? dh - 1 - i : i;
            uint32_t* d = scaled->pixelAt(dx0, dy0 + row);
            const uint32_t* s = large->pixelAt(sx0, sy0 + spreadIndex(row, dh, sh));
            // With equal widths the whole row goes in one span; otherwise each destination column
            // looks up its own source column.
            if (dw == sw) {
                copySpan(d, s, size_t(dw), sourceAlpha, onOpaque);
                continue;
            }
            for (int32_t c = 0; c < dw; ++c)
                copySpan(d + c, s + spreadIndex(c, dw, sw), 1, sourceAlpha, onOpaque);
        }
        return;
    }
    // Not drawn at this size: each of its pixels repeated over its block.
    std::vector<uint32_t> band(static_cast<size_t>(dw));
    // Each source row is widened once into band, then laid on every larger row of its block. At
    // 150 percent the picture's first row is laid twice and its second once.
    for (int32_t Y = Y0; Y < Y1; ++Y) {
        const int32_t r0 = scaledY(Y), r1 = std::min(scaledY(Y + 1), dy1);
        if (r0 >= r1) continue;
        // SX0 and SY0 already include the source's origin, so the address is counted straight from
        // the start of its pixels.
        const uint32_t* s =
            reinterpret_cast<const uint32_t*>(source.pixels) + int64_t{SY0 + (Y - Y0)} * source.width + SX0;
        for (int32_t X = X0; X < X1; ++X) {
            // Columns are relative to dx0. As adjoining blocks share their edges, the passes
            // together fill band from 0 to dw without a gap.
            const int32_t c0 = scaledX(X) - dx0, c1 = std::min(scaledX(X + 1), dx1) - dx0;
            for (int32_t c = std::max(c0, 0); c < c1; ++c)
                band[size_t(c)] = s[X - X0];
        }
        for (int32_t row = r0; row < r1; ++row)
            copySpan(scaled->pixelAt(dx0, row), band.data(), size_t(dw), sourceAlpha, onOpaque);
    }
}

// Stores the clip in local coordinates, cut to the picture and never starting below local 0. With
// origin 10 and width 100 it can reach from 0 to 90.
void Picture::setClipRect(const GP::Rect& r) {
    const GP::Rect bounds{std::max(-origin.x, 0), std::max(-origin.y, 0), width - origin.x,
                          height - origin.y};
    // An empty rectangle, or one that misses the picture, still counts as a clip: the flag below
    // is set with an empty area, which is different from having no clip.
    clip = (bounds.isEmpty() || r.isEmpty() || !bounds.overlaps(r)) ? GP::Rect{} : intersection(bounds, r);
    clipEnabled = true;
}

void Picture::resetClip() {
    clipEnabled = false;
    clip = {0, 0, width, height};
}

// Without a clip just the origin changes. With one, the clip is shifted the other way so that it
// stays on the same pixels: a clip from 20 to 40 at origin 0 becomes 15 to 35 at origin 5.
void Picture::setOrigin(PicturePoint p) {
    if (!clipEnabled) {
        origin = p;
        return;
    }
    const int64_t dx = int64_t{origin.x} - p.x, dy = int64_t{origin.y} - p.y;
    const GP::Rect moved{clampToInt(clip.left + dx), clampToInt(clip.top + dy), clampToInt(clip.right + dx),
                         clampToInt(clip.bottom + dy)};
    origin = p;
    // Must follow the new origin, since the bounds are worked out from it. The cut is permanent:
    // moving that clip of 20 to 40 to origin 30 gives -10 to 10, cut to 0 to 10, and going back to
    // origin 0 leaves 30 to 40.
    setClipRect(moved);
}

// The division drops the remainder: a width of 100 in 3 frames gives 33, and the last column
// belongs to no frame. The cast keeps the division signed, as the frame count is unsigned.
int32_t Picture::frameWidth() const {
    return stacked() ? width : width / static_cast<int64_t>(frames());
}

int32_t Picture::frameHeight() const {
    return stacked() ? height / static_cast<int64_t>(frames()) : height;
}

// An index past the end gives the last frame's offset. The offset is relative to the strip's first
// pixel.
PicturePoint Picture::frameOffset(uint32_t index) const {
    const uint32_t i = std::min(index, frames() - 1);
    if (stacked()) return {0, static_cast<int32_t>(int64_t{i} * frameHeight())};
    return {static_cast<int32_t>(int64_t{i} * frameWidth()), 0};
}

// Overwrites the whole buffer, alpha included, without blending and without regard to the clip or
// the origin.
void Picture::fill(uint32_t colour) {
    if (!pixels) return;
    DETAIL::storeSpan(reinterpret_cast<uint32_t*>(pixels), size_t(width) * size_t(height), colour);
    if (scaled) scaled->fill(colour);
}

// Writes to this picture's own pixels alone; callers see to the larger ones. Full alpha
// overwrites, zero alpha changes nothing, and in between the opaque flag decides whether the
// destination counts as solid or its alpha takes part.
void Picture::blendSpan(uint32_t* p, int32_t n, uint32_t colour) {
    const uint32_t a = alphaOf(colour);
    if (a == 0 || n <= 0) return;
    if (a == 255)
        DETAIL::storeSpan(p, size_t(n), colour);
    else if (opaque)
        DETAIL::fillBlendSpan(p, size_t(n), colour);
    else
        DETAIL::composeSolidSpan(p, size_t(n), colour);
}

// The position must lie inside the picture. The whole block is blended in the larger pixels,
// unlike in lines and squares, which are drawn there at the finer resolution.
void Picture::blendPixelUnclipped(int32_t x, int32_t y, uint32_t colour) {
    if (scaled) fillScaled({x, y, x + 1, y + 1}, colour);
    blendOwnPixel(x, y, colour);
}

// Leaves the larger pixels alone, so that line and square drawing can run once per resolution,
// each on its own buffer.
void Picture::blendOwnPixel(int32_t x, int32_t y, uint32_t colour) {
    uint32_t& d = *pixelAt(x, y);
    const uint32_t a = alphaOf(colour);
    if (a == 255) {
        d = colour;
        return;
    }
    if (opaque) {
        if (a != 0) d = DETAIL::fillBlendPixel(colour, d);
        return;
    }
    const uint32_t da = alphaOf(d);
    // Coverage of the colour over what is left of the destination, with 127 added to round to
    // nearest. Alpha 128 over 128 gives 128 + 64 = 192.
    const uint32_t A = a + ((255 - a) * da + 127) / 255;
    // Both were fully transparent; leaving here also avoids dividing by zero below.
    if (A == 0) {
        d = 0;
        return;
    }
    uint32_t out = std::min<uint32_t>(A, 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (colour >> shift) & 0xff, dc = (d >> shift) & 0xff;
        // Weights both colours by their alpha and divides by the result, because pixels hold
        // straight alpha. White at 128 over black at 128 gives (255 * 128 + 96) / 192 = 170.
        const uint32_t c = (s * a + A / 2 + (dc * (255 - a) * da + 127) / 255) / A;
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    d = out;
}

void Picture::blendPixel(int32_t x, int32_t y, uint32_t colour) {
    const GP::Rect limit = intersection(drawLimit(), localBounds());
    if (x < limit.left || x >= limit.right || y < limit.top || y >= limit.bottom) return;
    blendPixelUnclipped(x, y, colour);
}

// Steps one pixel at a time along the longer axis and lets an integer error term decide when to
// step sideways. The end point is not drawn, so joined segments do not blend their shared point
// twice, and a line of zero length draws nothing. The unchecked form needs both ends inside the
// picture.
template <bool Checked>
void Picture::walkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    const GP::Rect limit = Checked ? intersection(drawLimit(), localBounds()) : GP::Rect{};
    bool entered = false;
    // Plots one pixel; false once a checked walk has left the limit after being inside it.
    auto plot = [&](int64_t x, int64_t y) {
        if constexpr (Checked) {
            const bool inside = x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom;
            // A straight line cannot re-enter a rectangle it has left, so the walk ends at the
            // first pixel outside after one inside; before that it carries on.
            if (!inside) return !entered;
            entered = true;
        }
        blendOwnPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), colour);
        return true;
    };
    if (scaled) lineScaled(x0, y0, x1, y1, Checked ? limit : localBounds(), colour);
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    const int64_t D = 2 * std::abs(dy), E = 2 * std::abs(dx);
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t x = x0, y = y0;
    if (D < E) {
        // From (0, 0) to (4, 2), D is 4 and E is 8, so the error starts at 0 and the pixels are
        // (0, 0), (1, 1), (2, 1) and (3, 2).
        int64_t error = D - (E >> 1);
        for (;;) {
            if (!plot(x, y)) return;
            x += sx;
            if (x == x1) return;
            if (error >= 0) {
                y += sy;
                error -= E;
            }
            error += D;
        }
    } else if (D != 0) {
        // The same walk with the axes exchanged. Exact diagonals come here too, since D equals E.
        int64_t error = E - (D >> 1);
        for (;;) {
            if (!plot(x, y)) return;
            y += sy;
            if (y == y1) return;
            if (error >= 0) {
                x += sx;
                error -= D;
            }
            error += E;
        }
    }
}

// Draws the line afresh on the larger pixels instead of enlarging its steps, with a thickness that
// follows the percent. limit is in local coordinates and is mapped to the larger ones before use.
void Picture::lineScaled(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const GP::Rect& limit,
                         uint32_t colour) {
    const GP::Rect box = scaledRect(limit);
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    // A zero-length line has to stop here, because the slope below divides by the distance along
    // the major axis.
    if (box.isEmpty() || alphaOf(colour) == 0 || (dx == 0 && dy == 0)) return;
    scaled->opaque = opaque;
    // The walk's major axis; along it the pixels [x0, x1) or (x1, x0], whose blocks the line crosses one
    // larger pixel at a time, the minor axis following the line through the blocks' middles.
    const bool alongX = std::abs(dy) < std::abs(dx);
    const int64_t from = alongX ? x0 : y0, to = alongX ? x1 : y1;
    // Orders the pixels while still leaving out the end point: walking from 5 to 2 covers 5, 4 and
    // 3, so first is 3 and last is 6.
    const int64_t first = to > from ? from : to + 1, last = to > from ? to : from + 1;
    const int32_t shift = alongX ? origin.x : origin.y;
    const auto major = [&](int64_t v) {
        const int32_t a = clampToInt(v + shift);
        return alongX ? scaledX(std::clamp(a, 0, width)) : scaledY(std::clamp(a, 0, height));
    };
    // The line runs between the middles of its end pixels, hence the half added to each
    // coordinate.
    const float ax = scaledAtX(static_cast<float>(x0) + 0.5f), ay = scaledAtY(static_cast<float>(y0) + 0.5f);
    const float bx = scaledAtX(static_cast<float>(x1) + 0.5f), by = scaledAtY(static_cast<float>(y1) + 0.5f);
    const float a0 = alongX ? ax : ay, b0 = alongX ? ay : ax;
    const float slope = alongX ? (by - ay) / (bx - ax) : (bx - ax) / (by - ay);
    const float half = static_cast<float>(scaledPercent) / 200.0f;
    const int32_t u0 = std::max(major(first), alongX ? box.left : box.top);
    const int32_t u1 = std::min(major(last), alongX ? box.right : box.bottom);
    const int32_t lowest = alongX ? box.top : box.left, highest = alongX ? box.bottom : box.right;
    // Each step visits a new row or column, so no larger pixel is blended twice and a translucent
    // line keeps an even tone.
    for (int32_t u = u0; u < u1; ++u) {
        const float v = b0 + (static_cast<float>(u) + 0.5f - a0) * slope;
        // Takes the larger pixels whose middles lie within half of the line. At 200 percent half
        // is 1, and a centre of 4 gives pixels 3 and 4; at 150 percent the thickness alternates
        // between one and two.
        const int32_t v0 = std::max(static_cast<int32_t>(std::floor(v - half + 0.5f)), lowest);
        const int32_t v1 = std::min(static_cast<int32_t>(std::floor(v + half + 0.5f)), highest);
        if (alongX)
            for (int32_t row = v0; row < v1; ++row)
                scaled->blendOwnPixel(u, row, colour);
        else if (v1 > v0)
            scaled->blendSpan(scaled->pixelAt(v0, u), v1 - v0, colour);
    }
}

namespace {

// The length of [a0, a1) inside [b0, b1).
float overlap(float a0, float a1, float b0, float b1) {
    return std::max(0.0f, std::min(a1, b1) - std::max(a0, b0));
}

// Each pixel of the square of half-width `half` about (cx, cy) inside clip, with the colour's alpha
// scaled by the part of the pixel the square covers.
template <class Plot>
void stampSquare(float cx, float cy, float half, const GP::Rect& clip, uint32_t colour, Plot plot) {
    // A square of half-width 1 about 2.5 spans 1.5 to 3.5 and covers pixels 1, 2 and 3 by 0.5, 1
    // and 0.5. A corner pixel covered by a quarter turns alpha 200 into 50.
    const uint32_t alpha = colour >> 24;
    const int32_t px0 = static_cast<int32_t>(std::floor(cx - half)),
                  px1 = static_cast<int32_t>(std::ceil(cx + half));
    const int32_t py0 = static_cast<int32_t>(std::floor(cy - half)),
                  py1 = static_cast<int32_t>(std::ceil(cy + half));
    for (int32_t py = std::max(py0, clip.top); py < std::min(py1, clip.bottom); ++py) {
        const float oy = overlap(static_cast<float>(py), static_cast<float>(py) + 1.0f, cy - half, cy + half);
        for (int32_t px = std::max(px0, clip.left); px < std::min(px1, clip.right); ++px) {
            const float ox =
                overlap(static_cast<float>(px), static_cast<float>(px) + 1.0f, cx - half, cx + half);
            const uint32_t part = static_cast<uint32_t>(static_cast<float>(alpha) * (ox * oy));
            // Coverage that rounds down to zero alpha would change nothing, so it is not plotted.
            if (part == 0) continue;
            plot(px, py, (colour & 0x00FFFFFFu) | (std::min(part, 255u) << 24));
        }
    }
}

} // namespace

// Stamps a square two normal pixels wide, cut by both the given clip and the picture's own limit.
// The larger pixels get their own stamp from the mapped centre, so its soft edges are worked out
// at their resolution.
void Picture::blendSquare(float cx, float cy, const GP::Rect& clip, uint32_t colour) {
    if (!pixels) return;
    const GP::Rect limit = intersection(clip, intersection(drawLimit(), localBounds()));
    if (limit.isEmpty()) return;
    stampSquare(cx, cy, 1.0f, limit, colour,
                [this](int32_t x, int32_t y, uint32_t c) { blendOwnPixel(x, y, c); });
    const GP::Rect box = scaledRect(limit);
    if (box.isEmpty()) return;
    scaled->opaque = opaque;
    stampSquare(scaledAtX(cx), scaledAtY(cy), static_cast<float>(scaledPercent) / 100.0f, box, colour,
                [this](int32_t x, int32_t y, uint32_t c) { scaled->blendOwnPixel(x, y, c); });
}

void Picture::drawLineUnclipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    walkLine<false>(x0, y0, x1, y1, colour);
}

// Picks the cheapest walk: unchecked when both ends are inside the limit, none when the line's box
// misses it, and checked per pixel otherwise.
void Picture::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    if (!pixels) return;
    const GP::Rect limit = intersection(drawLimit(), localBounds());
    if (limit.isEmpty()) return;
    auto inside = [&](int32_t x, int32_t y) {
        return x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom;
    };
    // Both ends inside a rectangle put every pixel between them inside as well.
    if (inside(x0, y0) && inside(x1, y1)) {
        walkLine<false>(x0, y0, x1, y1, colour);
        return;
    }
    // A line whose box misses the limit writes nothing; skip the walk.
    if (std::max(x0, x1) < limit.left || std::min(x0, x1) >= limit.right || std::max(y0, y1) < limit.top ||
        std::min(y0, y1) >= limit.bottom)
        return;
    walkLine<true>(x0, y0, x1, y1, colour);
}

void Picture::drawHorizontalLineUnclipped(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    const GP::Rect r = normalisedRect(x, y, length, 1);
    blendSpan(pixelAt(r.left, y), r.right - r.left, colour);
    if (scaled && alphaOf(colour) != 0) fillScaled(r, colour);
}

// A column's pixels are not adjacent in memory, so the choice blendSpan makes for a run is made
// here for each pixel.
void Picture::drawVerticalLineUnclipped(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    const GP::Rect r = normalisedRect(x, y, 1, length);
    const uint32_t a = alphaOf(colour);
    if (a == 0) return;
    if (scaled) fillScaled(r, colour);
    for (int32_t row = r.top; row < r.bottom; ++row) {
        uint32_t* p = pixelAt(x, row);
        if (a == 255)
            *p = colour;
        else if (opaque)
            *p = DETAIL::fillBlendPixel(colour, *p);
        else
            *p = DETAIL::composePixel(colour, *p);
    }
}

void Picture::drawHorizontalLine(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    if (!pixels) return;
    const GP::Rect r =
        intersection(normalisedRect(x, y, length, 1), intersection(drawLimit(), localBounds()));
    if (r.isEmpty()) return;
    drawHorizontalLineUnclipped(r.left, r.top, r.right - r.left, colour);
}

void Picture::drawVerticalLine(int32_t x, int32_t y, int32_t length, uint32_t colour) {
    if (!pixels) return;
    const GP::Rect r =
        intersection(normalisedRect(x, y, 1, length), intersection(drawLimit(), localBounds()));
    if (r.isEmpty()) return;
    drawVerticalLineUnclipped(r.left, r.top, r.bottom - r.top, colour);
}

// The sides start below the top line and stop above the bottom one, so each corner is blended once
// even with a translucent colour. Heights or widths of 1 draw a single line. Expects positive
// sizes inside the picture.
void Picture::drawRectUnclipped(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    drawHorizontalLineUnclipped(x, y, w, colour);
    if (h >= 2) drawHorizontalLineUnclipped(x, y + h - 1, w, colour);
    if (h >= 3) {
        drawVerticalLineUnclipped(x, y + 1, h - 2, colour);
        if (w >= 2) drawVerticalLineUnclipped(x + w - 1, y + 1, h - 2, colour);
    }
}

void Picture::drawRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    if (!pixels || w == 0 || h == 0) return;
    const GP::Rect r = normalisedRect(x, y, w, h);
    const GP::Rect c = intersection(r, intersection(drawLimit(), localBounds()));
    if (c.isEmpty()) return;
    if (c == r) {
        drawRectUnclipped(r.left, r.top, r.right - r.left, r.bottom - r.top, colour);
        return;
    }
    // An edge is drawn where the clip has not cut it away; otherwise the outline would wrongly
    // close along the clip's border. The size tests keep a one-pixel side from being drawn as two
    // edges.
    const bool top = c.top == r.top, bottom = c.bottom == r.bottom && r.bottom - r.top >= 2;
    const bool left = c.left == r.left, right = c.right == r.right && r.right - r.left >= 2;
    const int32_t cw = c.right - c.left;
    if (top) drawHorizontalLineUnclipped(c.left, r.top, cw, colour);
    if (bottom) drawHorizontalLineUnclipped(c.left, r.bottom - 1, cw, colour);
    // Skips the corner rows when a horizontal edge has drawn them. Rows 0 to 10 clipped from 5
    // have no top edge, so the sides run from 5 up to 9 and the bottom line takes row 9.
    const int32_t y0 = c.top + (top ? 1 : 0), y1 = c.bottom - (bottom ? 1 : 0);
    if (y1 > y0) {
        if (left) drawVerticalLineUnclipped(r.left, y0, y1 - y0, colour);
        if (right) drawVerticalLineUnclipped(r.right - 1, y0, y1 - y0, colour);
    }
}

void Picture::fillRectUnclipped(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    const GP::Rect r = normalisedRect(x, y, w, h);
    const int32_t rw = r.right - r.left, rh = r.bottom - r.top;
    if (rw == 0 || rh == 0 || alphaOf(colour) == 0) return;
    if (scaled) fillScaled(r, colour);
    // Rows of the full width lie end to end in memory, so the block can be blended as one run.
    if (rh <= 1 || rw == width) {
        blendSpan(pixelAt(r.left, r.top), rw * rh, colour);
        return;
    }
    for (int32_t row = r.top; row < r.bottom; ++row)
        blendSpan(pixelAt(r.left, row), rw, colour);
}

void Picture::fillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    if (!pixels) return;
    const GP::Rect r = intersection(normalisedRect(x, y, w, h), intersection(drawLimit(), localBounds()));
    if (r.isEmpty()) return;
    fillRectUnclipped(r.left, r.top, r.right - r.left, r.bottom - r.top, colour);
}

// Flips the colour bits and leaves alpha as it is, so inverting the same area a second time
// restores it.
void Picture::invertRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!pixels) return;
    const GP::Rect r = intersection(normalisedRect(x, y, w, h), intersection(drawLimit(), localBounds()));
    if (scaled && !r.isEmpty()) invertScaled(r);
    for (int32_t row = r.top; row < r.bottom; ++row) {
        uint32_t* p = pixelAt(r.left, row);
        for (int32_t i = 0; i < r.right - r.left; ++i)
            p[i] ^= 0xffffffu;
    }
}

// Swaps rows from the outside in, so a height of 5 exchanges 0 with 4 and 1 with 3 and leaves row
// 2 in place. If the spare row cannot be allocated, nothing is changed, in the larger pixels
// either.
void Picture::flipVertical() {
    if (!pixels || height < 2) return;
    const size_t rowBytes = size_t(width) * 4;
    std::unique_ptr<uint8_t[]> row(new (std::nothrow) uint8_t[rowBytes]);
    if (!row) return;
    for (int32_t i = 0; i < height / 2; ++i) {
        uint8_t* a = pixels + size_t(i) * rowBytes;
        uint8_t* b = pixels + size_t(height - 1 - i) * rowBytes;
        std::memcpy(row.get(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.get(), rowBytes);
    }
    if (scaled) scaled->flipVertical();
}

// Limited by the bounds of the two pictures alone; the destination's clip is not consulted. The
// source's alpha flag and the two opaque flags choose between a plain copy and the blends.
void Picture::copyRect(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                       int32_t sy) {
    if (w <= 0 || h <= 0 || !pixels || !source.pixels) return;
    // Limit to the destination's and the source's pixels, moving both positions together.
    int64_t l = x, t = y, r = int64_t{x} + w, b = int64_t{y} + h;
    const int64_t ox = int64_t{sx} - x, oy = int64_t{sy} - y; // source = destination + offset
    // The source's bounds are moved into destination coordinates by subtracting the offset.
    // Copying to x 5 from source x -2 gives an offset of -7 and raises l to 7, so reading starts
    // at source pixel 0.
    l = std::max({l, int64_t{-origin.x}, -source.origin.x - ox});
    t = std::max({t, int64_t{-origin.y}, -source.origin.y - oy});
    r = std::min({r, int64_t{width} - origin.x, int64_t{source.width} - source.origin.x - ox});
    b = std::min({b, int64_t{height} - origin.y, int64_t{source.height} - source.origin.y - oy});
    if (l >= r || t >= b) return;
    const int32_t cw = static_cast<int32_t>(r - l), ch = static_cast<int32_t>(b - t);
    // Gets the rectangle already cut, on which copyScaled relies for its addresses.
    if (scaled)
        copyScaled({static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
                    static_cast<int32_t>(b)},
                   source, static_cast<int32_t>(l + ox), static_cast<int32_t>(t + oy));
    uint32_t* d = pixelAt(static_cast<int32_t>(l), static_cast<int32_t>(t));
    const uint32_t* s = source.pixelAt(static_cast<int32_t>(l + ox), static_cast<int32_t>(t + oy));
    // Rows of the same picture may overlap: walk them so that no row is read after it was written.
    const bool upwards = &source == this && oy < 0;
    for (int32_t i = 0; i < ch; ++i) {
        const int32_t row = upwards ? ch - 1 - i : i;
        uint32_t* dr = d + int64_t{row} * width;
        const uint32_t* sr = s + int64_t{row} * source.width;
        if (!source.hasAlpha)
            std::memmove(dr, sr, size_t(cw) * 4);
        else if (opaque || source.opaque)
            DETAIL::copyBlendSpan(dr, sr, size_t(cw));
        else
            DETAIL::composeSpan(dr, sr, size_t(cw));
    }
}

} // namespace OV::UIA
