// Allocation, clipping and the drawing primitives of pictures.
#include "framework/Picture_UIA.h"

#include "framework/PictureScale_UIA.h"
#include "framework/PixelSpan_UIA.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace OV::UIA {

using DETAIL::alphaOf;

namespace {

int32_t clampToInt(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

GP::Rect normalisedRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    const int64_t x1 = int64_t{x} + w, y1 = int64_t{y} + h;
    return {clampToInt(std::min<int64_t>(x, x1)), clampToInt(std::min<int64_t>(y, y1)),
            clampToInt(std::max<int64_t>(x, x1)), clampToInt(std::max<int64_t>(y, y1))};
}

GP::Rect intersection(const GP::Rect& a, const GP::Rect& b) {
    GP::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
    return r.isEmpty() ? GP::Rect{} : r;
}

Picture::~Picture() = default;

bool Picture::allocate(int32_t w, int32_t h, bool shrink) {
    const bool valid = w >= 0 && h >= 0;
    const uint64_t size = valid ? headerSize + uint64_t(w) * uint64_t(h) * 4 : 0;
    if (!valid || size > maxAllocation) {
        buffer.reset();
        pixels = nullptr;
        width = height = 0;
        capacity = 0;
        return false;
    }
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
    if (!framed || frameSide <= 0 || v <= 0) return scaledSide(v, percent);
    const int64_t k = std::min<int64_t>(v / frameSide, frames);
    return clampToInt(k * scaledSide(frameSide, percent) +
                      scaledSide(clampToInt(v - k * frameSide), percent));
}

} // namespace

int32_t Picture::scaledX(int32_t x) const {
    return scaledAlong(x, frameWidth(), frames(), !stacked() && frames() > 1, scaledPercent);
}

int32_t Picture::scaledY(int32_t y) const {
    return scaledAlong(y, frameHeight(), frames(), stacked() && frames() > 1, scaledPercent);
}

bool Picture::setScaled(int32_t percent) {
    if (percent <= 100 || percent > 1000) {
        dropScaled();
        return false;
    }
    scaledPercent = percent;
    if (!scaled) scaled = std::make_unique<Picture>();
    if (!scaled->resize(scaledX(width), scaledY(height), false)) {
        dropScaled();
        return false;
    }
    scaled->hasAlpha = hasAlpha;
    scaled->opaque = opaque;
    return true;
}

void Picture::dropScaled() {
    scaled.reset();
    scaledPercent = 100;
}

void Picture::refreshScaled(int32_t x, int32_t y) {
    if (!scaled || !scaled->pixels) return;
    const int64_t ax = int64_t{x} + origin.x, ay = int64_t{y} + origin.y;
    if (ax < 0 || ay < 0 || ax >= width || ay >= height) return;
    const uint32_t value = *pixelAt(x, y);
    const int32_t x0 = scaledX(int32_t(ax)), x1 = std::min(scaledX(int32_t(ax) + 1), scaled->width);
    const int32_t y1 = std::min(scaledY(int32_t(ay) + 1), scaled->height);
    for (int32_t row = scaledY(int32_t(ay)); row < y1; ++row)
        if (x1 > x0) DETAIL::storeSpan(scaled->pixelAt(x0, row), size_t(x1 - x0), value);
}

void Picture::fillScaled(const GP::Rect& local, uint32_t colour) {
    if (!scaled || !scaled->pixels) return;
    scaled->opaque = opaque;
    const int32_t x0 = scaledX(local.left + origin.x),
                  x1 = std::min(scaledX(local.right + origin.x), scaled->width);
    const int32_t y0 = scaledY(local.top + origin.y),
                  y1 = std::min(scaledY(local.bottom + origin.y), scaled->height);
    for (int32_t row = std::max(y0, 0); row < y1; ++row)
        if (x1 > x0) scaled->blendSpan(scaled->pixelAt(x0, row), x1 - x0, colour);
}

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
    if (!sourceAlpha)
        std::memmove(d, s, n * 4);
    else if (blendOnOpaque)
        DETAIL::copyBlendSpan(d, s, n);
    else
        DETAIL::composeSpan(d, s, n);
}

} // namespace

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
        // that is not a whole multiple), the last source column or row stands in for the missing one.
        const int32_t sx0 = source.scaledX(SX0),
                      sx1 = std::min(source.scaledX(SX0 + (X1 - X0)), large->width);
        const int32_t sy0 = source.scaledY(SY0),
                      sy1 = std::min(source.scaledY(SY0 + (Y1 - Y0)), large->height);
        if (sx0 >= sx1 || sy0 >= sy1 || sx0 < 0 || sy0 < 0) return;
        const int32_t sw = sx1 - sx0, sh = sy1 - sy0, n = std::min(dw, sw);
        const bool upwards = &source == this && sy0 < dy0;
        for (int32_t i = 0; i < dh; ++i) {
            const int32_t row = upwards ? dh - 1 - i : i;
            uint32_t* d = scaled->pixelAt(dx0, dy0 + row);
            const uint32_t* s = large->pixelAt(sx0, sy0 + std::min(row, sh - 1));
            copySpan(d, s, size_t(n), sourceAlpha, onOpaque);
            for (int32_t c = n; c < dw; ++c)
                copySpan(d + c, s + (sw - 1), 1, sourceAlpha, onOpaque);
        }
        return;
    }
    // Not drawn at this size: each of its pixels repeated over its block.
    std::vector<uint32_t> band(static_cast<size_t>(dw));
    for (int32_t Y = Y0; Y < Y1; ++Y) {
        const int32_t r0 = scaledY(Y), r1 = std::min(scaledY(Y + 1), dy1);
        if (r0 >= r1) continue;
        const uint32_t* s =
            reinterpret_cast<const uint32_t*>(source.pixels) + int64_t{SY0 + (Y - Y0)} * source.width + SX0;
        for (int32_t X = X0; X < X1; ++X) {
            const int32_t c0 = scaledX(X) - dx0, c1 = std::min(scaledX(X + 1), dx1) - dx0;
            for (int32_t c = std::max(c0, 0); c < c1; ++c)
                band[size_t(c)] = s[X - X0];
        }
        for (int32_t row = r0; row < r1; ++row)
            copySpan(scaled->pixelAt(dx0, row), band.data(), size_t(dw), sourceAlpha, onOpaque);
    }
}

void Picture::setClipRect(const GP::Rect& r) {
    const GP::Rect bounds{std::max(-origin.x, 0), std::max(-origin.y, 0), width - origin.x,
                          height - origin.y};
    clip = (bounds.isEmpty() || r.isEmpty() || !bounds.overlaps(r)) ? GP::Rect{} : intersection(bounds, r);
    clipEnabled = true;
}

void Picture::resetClip() {
    clipEnabled = false;
    clip = {0, 0, width, height};
}

void Picture::setOrigin(PicturePoint p) {
    if (!clipEnabled) {
        origin = p;
        return;
    }
    const int64_t dx = int64_t{origin.x} - p.x, dy = int64_t{origin.y} - p.y;
    const GP::Rect moved{clampToInt(clip.left + dx), clampToInt(clip.top + dy), clampToInt(clip.right + dx),
                         clampToInt(clip.bottom + dy)};
    origin = p;
    setClipRect(moved);
}

int32_t Picture::frameWidth() const {
    return stacked() ? width : width / static_cast<int64_t>(frames());
}

int32_t Picture::frameHeight() const {
    return stacked() ? height / static_cast<int64_t>(frames()) : height;
}

PicturePoint Picture::frameOffset(uint32_t index) const {
    const uint32_t i = std::min(index, frames() - 1);
    if (stacked()) return {0, static_cast<int32_t>(int64_t{i} * frameHeight())};
    return {static_cast<int32_t>(int64_t{i} * frameWidth()), 0};
}

void Picture::fill(uint32_t colour) {
    if (!pixels) return;
    DETAIL::storeSpan(reinterpret_cast<uint32_t*>(pixels), size_t(width) * size_t(height), colour);
    if (scaled) scaled->fill(colour);
}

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

void Picture::blendPixelUnclipped(int32_t x, int32_t y, uint32_t colour) {
    if (scaled) fillScaled({x, y, x + 1, y + 1}, colour);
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
    const uint32_t A = a + ((255 - a) * da + 127) / 255;
    if (A == 0) {
        d = 0;
        return;
    }
    uint32_t out = std::min<uint32_t>(A, 255) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t s = (colour >> shift) & 0xff, dc = (d >> shift) & 0xff;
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

template <bool Checked>
void Picture::walkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    const GP::Rect limit = Checked ? intersection(drawLimit(), localBounds()) : GP::Rect{};
    bool entered = false;
    // Plots one pixel; false once a checked walk has left the limit after being inside it.
    auto plot = [&](int64_t x, int64_t y) {
        if constexpr (Checked) {
            const bool inside = x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom;
            if (!inside) return !entered;
            entered = true;
        }
        blendPixelUnclipped(static_cast<int32_t>(x), static_cast<int32_t>(y), colour);
        return true;
    };
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    const int64_t D = 2 * std::abs(dy), E = 2 * std::abs(dx);
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int64_t x = x0, y = y0;
    if (D < E) {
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

void Picture::drawLineUnclipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    walkLine<false>(x0, y0, x1, y1, colour);
}

void Picture::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    if (!pixels) return;
    const GP::Rect limit = intersection(drawLimit(), localBounds());
    if (limit.isEmpty()) return;
    auto inside = [&](int32_t x, int32_t y) {
        return x >= limit.left && x < limit.right && y >= limit.top && y < limit.bottom;
    };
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
    const bool top = c.top == r.top, bottom = c.bottom == r.bottom && r.bottom - r.top >= 2;
    const bool left = c.left == r.left, right = c.right == r.right && r.right - r.left >= 2;
    const int32_t cw = c.right - c.left;
    if (top) drawHorizontalLineUnclipped(c.left, r.top, cw, colour);
    if (bottom) drawHorizontalLineUnclipped(c.left, r.bottom - 1, cw, colour);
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

void Picture::copyRect(int32_t x, int32_t y, int32_t w, int32_t h, const Picture& source, int32_t sx,
                       int32_t sy) {
    if (w <= 0 || h <= 0 || !pixels || !source.pixels) return;
    // Limit to the destination's and the source's pixels, moving both positions together.
    int64_t l = x, t = y, r = int64_t{x} + w, b = int64_t{y} + h;
    const int64_t ox = int64_t{sx} - x, oy = int64_t{sy} - y; // source = destination + offset
    l = std::max({l, int64_t{-origin.x}, -source.origin.x - ox});
    t = std::max({t, int64_t{-origin.y}, -source.origin.y - oy});
    r = std::min({r, int64_t{width} - origin.x, int64_t{source.width} - source.origin.x - ox});
    b = std::min({b, int64_t{height} - origin.y, int64_t{source.height} - source.origin.y - oy});
    if (l >= r || t >= b) return;
    const int32_t cw = static_cast<int32_t>(r - l), ch = static_cast<int32_t>(b - t);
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
