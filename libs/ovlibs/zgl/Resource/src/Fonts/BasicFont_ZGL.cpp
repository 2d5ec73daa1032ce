// Text measuring and drawing of the glyph sources, and the glyph blend.
#include "zgl/Resource/src/Fonts/BasicFont_ZGL.h"

#include "framework/PictureCombiner_UIA.h"
#include "framework/PictureScale_UIA.h"
#include "gp/InvalidUtf8_GP.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OV::ZGL::DETAIL {

// Needs p < end, since the lead byte is read before any length check. p moves only after the whole
// sequence has passed, so a throw leaves it on the offending lead byte.
uint32_t decodeUtf8(const char*& p, const char* end) {
    const auto lead = static_cast<uint8_t>(*p);
    if (lead < 0x80) {
        ++p;
        return lead;
    }
    int n = 0;
    if ((lead & 0xE0) == 0xC0)
        n = 2;
    else if ((lead & 0xF0) == 0xE0)
        n = 3;
    else if ((lead & 0xC0) == 0xC0)
        n = 4; // five or more leading ones count as four
    else
        GP::throwInvalidUtf8(); // a continuation byte in lead position
    // Must come before the loop, which reads p[1] to p[n - 1].
    if (end - p < n) GP::throwInvalidUtf8();
    // Strips the length bits from the lead byte: n = 2 keeps five bits, n = 3 four and n = 4
    // three. For C3 A9 this gives 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
    uint32_t code = lead & (0x7Fu >> n);
    for (int i = 1; i < n; ++i) {
        const auto c = static_cast<uint8_t>(p[i]);
        if ((c & 0xC0) != 0x80) GP::throwInvalidUtf8();
        code = (code << 6) | (c & 0x3F);
    }
    // Indexed by n, the lowest code point that needs n bytes. C0 80 decodes to 0, below 0x80, and
    // is refused as overlong.
    static constexpr uint32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) GP::throwInvalidUtf8();
    p += n;
    return code;
}

void BasicFont::drawText(UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                         uint32_t colour, std::string_view text) {
    if (text.empty() || width == 0 || height == 0) return;
    UIA::ScopedPictureClip clip(picture, GP::Rect{x, y, x + width, y + height});
    const char* p = text.data();
    const char* end = p + text.size();
    int64_t pen = 0;
    uint32_t previous = 0;
    // Decoding ends with the pen, so malformed bytes beyond the right edge do not throw here,
    // while textWidth would reach them. A glyph that starts inside the width and ends outside it
    // is drawn and cut by the clip.
    while (p < end && pen < width) {
        const uint32_t code = decodeUtf8(p, end);
        if (code == '\n') break;
        pen += kerning(previous, code);
        drawChar(code, picture, static_cast<int32_t>(x + pen), y, colour);
        pen += advance(code);
        previous = code;
    }
}

// Sums in 64 bits so that a long text cannot overflow; textWidth saturates the result to int32.
// The first character is kerned against 0, as in drawText.
int64_t BasicFont::rangeWidth(const char* begin, const char* end) {
    int64_t width = 0;
    uint32_t previous = 0;
    for (const char* p = begin; p < end;) {
        const uint32_t code = decodeUtf8(p, end);
        if (code == '\n') break;
        width += kerning(previous, code) + advance(code);
        previous = code;
    }
    return width;
}

int32_t BasicFont::textWidth(const char* text, int32_t length) {
    if (text == nullptr) return 0;
    const size_t size = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    return static_cast<int32_t>(std::clamp<int64_t>(rangeWidth(text, text + size), INT32_MIN, INT32_MAX));
}

const char* BasicFont::fitRange(const char* begin, const char* end, int64_t width, bool strict) {
    // No limit here means the whole range, newlines included, whereas fitText answers 0 for the
    // same width before calling.
    if (width <= 0) return end;
    int64_t pen = 0;
    uint32_t previous = 0;
    for (const char* p = begin; p < end;) {
        const char* before = p;
        const uint32_t code = decodeUtf8(p, end);
        if (code == '\n') return before;
        const int64_t left = pen + (before == begin ? 0 : kerning(previous, code));
        const int64_t right = left + advance(code);
        // When not strict, the character crossing the edge still counts if more than half of it
        // lies inside. With width 10 and left 6, a right of 13 has 3 outside and 4 inside and is
        // kept; a right of 14 is a tie and is left out.
        if (right > width) return strict || right - width >= width - left ? before : p;
        pen = right;
        previous = code;
    }
    return end;
}

int32_t BasicFont::fitText(std::string_view text, int32_t width, bool strict) {
    if (width < 1) return 0;
    const char* begin = text.data();
    return static_cast<int32_t>(fitRange(begin, begin + text.size(), width, strict) - begin);
}

void PictureFont::init(UIA::Picture* picture) {
    glyphPicture = picture;
    // Clears the cells of an earlier picture before the early return, so a font without usable
    // pixels measures its characters as 0 once it is not monospaced.
    glyphOffsets.fill(0);
    glyphWidths.fill(0);
    if (picture == nullptr || picture->pixels == nullptr || picture->width <= 0) return;
    picture->setOpaque(true);
    const auto* top = reinterpret_cast<const uint32_t*>(picture->pixels);
    const int32_t w = picture->width;
    const auto markers = std::count_if(top, top + w, [](uint32_t px) { return px != 0; });
    if (markers == cellCount) {
        // Each cell runs from its start to the next marker, and the last one to the picture's
        // right edge. Markers at columns 0, 5 and 12 give a first cell 5 wide and a second 7 wide.
        int32_t start = 0, widest = 0;
        for (int32_t k = 0; k < cellCount; ++k) {
            int32_t next = start + 1;
            while (next < w && top[next] == 0)
                ++next;
            const int32_t cell = std::max(next - start, 1);
            glyphOffsets[k] = start;
            glyphWidths[k] = cell;
            widest = std::max(widest, cell);
            start = next;
        }
        // The marker row is not part of the glyphs: the height drops by one, and drawChar reads
        // proportional cells from row 1.
        lineHeight = picture->height - 1;
        monospaced = false;
        fixedWidth = widest;
    } else {
        lineHeight = picture->height;
        // Integer division leaves surplus columns unused: a picture 2050 wide gives cells of 8.
        fixedWidth = w / cellCount;
        monospaced = true;
        for (int32_t k = 0; k < cellCount; ++k) {
            glyphOffsets[k] = k * fixedWidth;
            glyphWidths[k] = fixedWidth;
        }
        picture->setOrientation(true);
        picture->setFrameCount(cellCount);
    }
}

int32_t PictureFont::charWidth(uint32_t code) {
    return glyphWidths[code < cellCount ? code : '?'];
}

// The colour is ignored, since the glyph cells bring their own pixels. Codes from 256 up show the
// cell of '?', the same one charWidth measures.
void PictureFont::drawChar(uint32_t code, UIA::Picture& picture, int32_t x, int32_t y, uint32_t) {
    if (glyphPicture == nullptr) return;
    const uint32_t cell = code < cellCount ? code : '?';
    const int32_t w = monospaced ? fixedWidth : glyphWidths[cell];
    UIA::drawPictureRect(picture, x, y, w, lineHeight, *glyphPicture, glyphOffsets[cell], monospaced ? 0 : 1);
}

int32_t TrueTypeFont::charWidth(uint32_t code) {
    const GlyphBitmap* glyph = sizedData != nullptr ? sizedData->glyph(code, glyphMode) : nullptr;
    if (glyph == nullptr) return fixedWidth;
    // FreeType advances are in 1/64 pixel: 464 is 7.25. For a fractional advance, mode 0 rounds
    // down to 7, mode 2 up to 8, and modes 1 and 3 to the nearest. BasicFont::advance gets here
    // only when monospaced is false.
    const double x = glyph->advance / 64.0;
    // std::nearbyint rounds ties to even under the default rounding mode.
    switch (advanceRounding) {
    case 0:
        return static_cast<int32_t>(std::nearbyint(x - 0.5));
    case 1:
    case 3:
        return static_cast<int32_t>(std::nearbyint(x));
    case 2:
        return static_cast<int32_t>(std::nearbyint(x + 0.5));
    default:
        return fixedWidth;
    }
}

// Holds one extra face at a time. Another percent gives a new key, and the old face is released
// before the new one is acquired.
SizedFontData* TrueTypeFont::scaledFace(int32_t percent) {
    uint32_t key = 0;
    if (faces == nullptr || !SizedFontDataManager::makeKey(UIA::scaledSide(pixelSize, percent), dataId, key))
        return nullptr;
    if (scaledData != nullptr && scaledKey == key) return scaledData;
    // Must run before scaledKey changes, because it releases the face under the old key.
    releaseScaled();
    scaledData = faces->acquire(key, 0);
    if (scaledData != nullptr) scaledKey = key;
    return scaledData;
}

void TrueTypeFont::releaseScaled() {
    if (scaledData != nullptr && faces != nullptr) faces->release(scaledKey);
    scaledData = nullptr;
    scaledKey = 0;
}

void TrueTypeFont::drawChar(uint32_t code, UIA::Picture& picture, int32_t x, int32_t y, uint32_t colour) {
    if (code == '\t' || code == '\r' || sizedData == nullptr) return;
    const GlyphBitmap* glyph = sizedData->glyph(code, glyphMode);
    if (glyph == nullptr) return;
    UIA::Picture* large = picture.scaled.get();
    SizedFontData* face =
        large != nullptr && large->pixels != nullptr ? scaledFace(picture.scaledPercent) : nullptr;
    const GlyphBitmap* drawn = face != nullptr ? face->glyph(code, glyphMode) : nullptr;
    if (drawn == nullptr) {
        // bitmap_top counts upwards from the baseline: y = 10, pixelSize = 16 and top = 12 put the
        // first row at 14. blendGlyph also refreshes the larger pixels from the result.
        blendGlyph(picture, *glyph, x + glyph->left, y + pixelSize - glyph->top, colour);
        return;
    }
    // The pen and the baseline where the picture's own lie, the glyph as the larger face draws it.
    blendGlyphInside(picture, picture.drawLimit(), *glyph, x + glyph->left, y + pixelSize - glyph->top,
                     colour);
    const GP::Rect limit = picture.scaledRect(UIA::intersection(picture.drawLimit(), picture.localBounds()));
    if (limit.isEmpty()) return;
    // Only the pen and baseline are scaled. The left and top of the larger glyph are already in
    // larger pixels and are added afterwards.
    const int32_t pen = picture.scaledX(std::clamp(x + picture.origin.x, 0, picture.width));
    const int32_t baseline = picture.scaledY(std::clamp(y + pixelSize + picture.origin.y, 0, picture.height));
    large->setOpaque(picture.isOpaque());
    blendGlyphInside(*large, limit, *drawn, pen + drawn->left, baseline - drawn->top, colour);
}

void blendGlyph(UIA::Picture& picture, const GlyphBitmap& glyph, int32_t x, int32_t y, uint32_t colour) {
    if (!glyph.coverage || picture.pixels == nullptr) return;
    blendGlyphInside(picture, picture.drawLimit(), glyph, x, y, colour);
    if (!picture.scaled) return;
    const GP::Rect limit = picture.drawLimit();
    // Refreshes only the larger pixels behind covered ones, after the blend has written the values
    // they are taken from.
    for (int32_t row = std::max(0, limit.top - y); row < std::min(glyph.rows, limit.bottom - y); ++row)
        for (int32_t column = std::max(0, limit.left - x); column < std::min(glyph.width, limit.right - x);
             ++column)
            if (glyph.coverage[static_cast<size_t>(row) * glyph.pitch + column] != 0)
                picture.refreshScaled(x + column, y + row);
}

void blendGlyphInside(UIA::Picture& picture, const GP::Rect& limit, const GlyphBitmap& glyph, int32_t x,
                      int32_t y, uint32_t colour) {
    if (!glyph.coverage || picture.pixels == nullptr) return;
    // The 64-bit differences cannot overflow for far-off positions. With limit.left = 0 and x =
    // -3, c0 is 3 and the glyph's first three columns are skipped.
    const int32_t r0 = std::max<int64_t>(0, int64_t{limit.top} - y);
    const int32_t r1 = std::min<int64_t>(glyph.rows, int64_t{limit.bottom} - y);
    const int32_t c0 = std::max<int64_t>(0, int64_t{limit.left} - x);
    const int32_t c1 = std::min<int64_t>(glyph.width, int64_t{limit.right} - x);
    const uint32_t cb = colour & 0xFF, cg = (colour >> 8) & 0xFF, cr = (colour >> 16) & 0xFF;
    const bool opaque = picture.isOpaque();
    for (int32_t row = r0; row < r1; ++row) {
        const uint8_t* coverage = glyph.coverage.get() + static_cast<size_t>(row) * glyph.pitch;
        uint32_t* d = picture.pixelAt(x, y + row);
        for (int32_t column = c0; column < c1; ++column) {
            const uint32_t a = coverage[column];
            // Leaves the pixel and its alpha untouched, and keeps ra at 1 or more for the division
            // in mix.
            if (a == 0) continue;
            const uint32_t px = d[column];
            const uint32_t db = px & 0xFF, dg = (px >> 8) & 0xFF, dr = (px >> 16) & 0xFF, da = px >> 24;
            uint32_t b, g, r, ra;
            if (opaque) {
                // The weights add up to 256 while coverage ends at 255, so full white over black
                // gives 255 * 255 / 256 = 254.
                b = (db * (256 - a) + cb * a) / 256;
                g = (dg * (256 - a) + cg * a) / 256;
                r = (dr * (256 - a) + cr * a) / 256;
                ra = a;
            } else {
                // Source-over with colours not premultiplied: each side is weighted by its alpha
                // and the sum divided by the new alpha. Over a clear pixel, a = 128 and c = 200
                // give ra = 128 and (64 + 25600) / 128 = 200, so the colour stays whole and only
                // the alpha is reduced.
                ra = a + ((255 - a) * da + 127) / 255;
                auto mix = [&](uint32_t dc, uint32_t c) {
                    return std::min<uint32_t>((ra / 2 + ((255 - a) * dc * da + 127) / 255 + c * a) / ra, 255);
                };
                b = mix(db, cb);
                g = mix(dg, cg);
                r = mix(dr, cr);
                ra = std::min<uint32_t>(ra, 255);
            }
            d[column] = (ra << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

} // namespace OV::ZGL::DETAIL
