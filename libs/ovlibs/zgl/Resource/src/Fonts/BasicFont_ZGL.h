// Glyph sources of a font: the measuring and drawing of UTF-8 text, over glyphs that are cells of a picture
// (PictureFont) or rendered from a TrueType face at a pixel size (TrueTypeFont). Main thread.
#pragma once

#include "framework/Picture_UIA.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace OV::ZGL::DETAIL {

class SizedFontData;
class SizedFontDataManager;
struct GlyphBitmap;

// Decodes one code point of [p, end) and moves p past it; a malformed sequence (a stray continuation
// byte, a missing continuation byte, an overlong form, a surrogate, a value above U+10FFFF, a sequence cut
// by the end) throws the conversion error of the text library.
uint32_t decodeUtf8(const char*& p, const char* end);

class BasicFont {
public:
    BasicFont() = default;
    BasicFont(const BasicFont&) = delete;
    BasicFont& operator=(const BasicFont&) = delete;
    virtual ~BasicFont() = default;

    virtual int32_t charWidth(uint32_t code) = 0;
    virtual int32_t kerning(uint32_t, uint32_t) { return 0; }
    virtual void drawChar(uint32_t code, UIA::Picture& picture, int32_t x, int32_t y, uint32_t colour) = 0;

    // The advance of a character as text measuring and drawing use it.
    int32_t advance(uint32_t code) { return monospaced ? fixedWidth : charWidth(code); }

    // Draws up to the first newline, clipped to (x, y, width, height); stops once the pen reaches the width.
    void drawText(UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                  std::string_view text);
    // Width of the text up to its first newline; a negative length reads up to the terminating NUL.
    int32_t textWidth(const char* text, int32_t length);
    // Bytes of the text that fit the width (up to the first newline).
    int32_t fitText(std::string_view text, int32_t width, bool strict);

    // The range [begin, end) up to a newline: the sum of kerning and advances.
    int64_t rangeWidth(const char* begin, const char* end);
    // Where the range stops fitting `width` (see fitText); the end of the range for a width of 0 or less.
    const char* fitRange(const char* begin, const char* end, int64_t width, bool strict);

    int32_t lineHeight = 0;
    int32_t fixedWidth = 0;
    bool monospaced = true;
    uint32_t advanceRounding = 3;
    uint32_t glyphMode = 3;
};

class PictureFont : public BasicFont {
public:
    static constexpr int32_t cellCount = 256;

    // Takes the glyph picture (held through the picture manager) and measures its cells: a top row of
    // exactly 256 marker pixels makes a proportional font below the row, anything else 256 equal cells.
    void init(UIA::Picture* picture);

    int32_t charWidth(uint32_t code) override;
    void drawChar(uint32_t code, UIA::Picture& picture, int32_t x, int32_t y, uint32_t colour) override;

    std::array<int32_t, cellCount> glyphOffsets{};
    std::array<int32_t, cellCount> glyphWidths{};
    UIA::Picture* glyphPicture = nullptr;
};

class TrueTypeFont : public BasicFont {
public:
    int32_t charWidth(uint32_t code) override;
    // Tab and carriage return advance without drawing.
    void drawChar(uint32_t code, UIA::Picture& picture, int32_t x, int32_t y, uint32_t colour) override;

    // Gives back the face of the larger pixels, if one is held.
    void releaseScaled();

    // Also the distance from the top of a line to its baseline.
    int32_t pixelSize = 0;
    // Held through the sized-face manager.
    SizedFontData* sizedData = nullptr;
    // Where the face at another size comes from: a picture with larger pixels gets its glyphs rendered at
    // that size there, not its own glyphs repeated.
    SizedFontDataManager* faces = nullptr;
    uint32_t dataId = 0;

private:
    // The face at the pixel size of the percent, acquired on first use; null when it cannot be had.
    SizedFontData* scaledFace(int32_t percent);

    SizedFontData* scaledData = nullptr;
    uint32_t scaledKey = 0;
};

// Blends 8-bit coverage in the colour (its alpha byte unused) with the bitmap's top-left at (x, y), inside
// the picture's clip (or its pixels when clipping is off).
void blendGlyph(UIA::Picture& picture, const GlyphBitmap& glyph, int32_t x, int32_t y, uint32_t colour);
// The same inside a limit (local, inside the picture's pixels), on the picture's own pixels only.
void blendGlyphInside(UIA::Picture& picture, const GP::Rect& limit, const GlyphBitmap& glyph, int32_t x,
                      int32_t y, uint32_t colour);

} // namespace OV::ZGL::DETAIL
