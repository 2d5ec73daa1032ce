// What a control's text is drawn with: an "FNT" resource's glyph sources (a primary one, and a secondary one
// for highlighted text), its colours of text, highlighted text and caret, and an optional caret picture.
// Fonts belong to a font manager and are attached to it and its picture manager while they exist. Main
// thread.
#pragma once

#include "framework/Picture_UIA.h"
#include "gp/Stream_GP.h"
#include "zgl/Resource/src/Fonts/BasicFont_ZGL.h"
#include "zgl/Resource/src/ResourceRef_ZGL.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace OV::ZGL {

class PictureManager;
class FontManager;

class Font {
public:
    static constexpr uint32_t recordVersion = 3;
    enum Kind : uint32_t { PictureKind = 0, NoGlyphsKind = 1, TrueTypeKind = 2 };

    Font() = default;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    virtual ~Font();

    // The FNT record; a version above 3 ends the process ("Invalid Font resource version!"). True when the
    // stream holds the whole record.
    bool readFromResource(GP::Stream& stream);
    // The record as the current version (48 bytes for a picture font, 64 for TrueType); the build's font
    // generator writes the fonts of the resource sets with it.
    bool writeToResource(GP::Stream& stream) const;

    // Builds the glyph sources from the managers' pictures and faces; false when a source the kind needs
    // cannot be had (the font then keeps its managers only when it was attached before).
    bool attach(PictureManager* pictures, FontManager* fonts);
    // Gives every picture and face back and deletes the glyph sources.
    void detach();

    void drawText(UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                  std::string_view text);
    void drawTextHighlighted(UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height,
                             std::string_view text);
    void fillHighlightBackground(UIA::Picture& picture, int32_t x, int32_t y, int32_t width, int32_t height);
    void drawCaret(UIA::Picture& picture, int32_t x, int32_t y);
    int32_t lineHeight() const { return primaryFont ? primaryFont->lineHeight : 0; }
    // Negative length: up to the terminating NUL.
    int32_t textWidth(const char* text, int32_t length) const;
    int32_t fitText(std::string_view text, int32_t width, bool strict) const;
    void setHighlightGlyphPicture(uint32_t id);
    void setCaretPicture(uint32_t id);

    uint32_t kind = PictureKind;
    PictureManager* pictureManager = nullptr;
    FontManager* fontManager = nullptr;
    DETAIL::ResourceRef<UIA::Picture, PictureManager> glyphPicture;
    DETAIL::ResourceRef<UIA::Picture, PictureManager> highlightGlyphPicture;
    uint32_t trueTypeDataId = 1;
    uint32_t secondTrueTypeDataId = 0;
    int32_t pixelSize = 10;
    uint32_t advanceRounding = 3;
    uint32_t glyphMode = 3;
    uint32_t textColour = 0xFF000000;
    uint32_t highlightTextColour = 0;
    uint32_t highlightBackgroundColour = 0xFFFFFFFF;
    uint32_t caretColour = 0xFF000000;
    DETAIL::ResourceRef<UIA::Picture, PictureManager> caretPicture;
    std::unique_ptr<DETAIL::BasicFont> primaryFont;
    std::unique_ptr<DETAIL::BasicFont> secondaryFont;

private:
    std::unique_ptr<DETAIL::BasicFont> newTrueTypeFont(uint32_t dataId);
    // Releases a TrueType source's faces (its own and the one of the larger pixels).
    void releaseFace(DETAIL::BasicFont* source, uint32_t dataId);
};

} // namespace OV::ZGL
