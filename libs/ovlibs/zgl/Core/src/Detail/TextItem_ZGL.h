// A text a control draws: a font, the text with its lines, its alignment, and optional shortening of
// lines that are too wide. Main thread.
#pragma once

#include "framework/Picture_UIA.h"
#include "gp/Rect_GP.h"
#include "gp/Stream_GP.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/ResourceRef_ZGL.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace OV::ZGL::DETAIL {

using FontRef = ResourceRef<Font, FontManager>;

class TextItem {
public:
    enum Align : uint32_t { AlignStart = 0, AlignCentre = 1, AlignEnd = 2 };
    static constexpr uint32_t recordVersion = 2;

    TextItem() = default;
    virtual ~TextItem() = default;

    // Versions 0 to 2 (0 and 1 hold Windows-1252 text, 2 UTF-8); a newer one ends the process ("Invalid
    // Text Item resource version!"). The text is translated and every "\n" pair becomes a newline.
    virtual bool readFromResource(GP::Stream& stream);
    virtual bool writeToResource(GP::Stream& stream);
    // The font that measures, and the one that draws.
    virtual FontRef& fontRef() { return font; }
    virtual FontRef& drawFontRef() { return font; }

    bool setText(std::string_view value);
    // The other's drawing font id (nothing acquired or released), alignment, text, ellipsis and mode;
    // true when any but the font id changed.
    bool copySettings(TextItem& other);
    bool loadFont(FontManager* manager, uint8_t option);
    void releaseFont(FontManager* manager);
    // The item's own lines, or `line` as a single line, aligned in r; `alternate` draws highlighted.
    void draw(UIA::Picture& picture, const GP::Rect& r, std::optional<std::string_view> line, bool alternate);

    FontRef font;
    uint32_t hAlign = AlignStart;
    uint32_t vAlign = AlignStart;
    std::string text;
    int32_t lineCount = 0;
    std::string ellipsis;
    bool elide = false;
    uint32_t elideMode = 0;

private:
    void drawLine(UIA::Picture& picture, const GP::Rect& r, std::string_view line, int32_t y, bool alternate);
};

// The record text as the program shows it: converted (Windows-1252 before version 2, else UTF-8 with
// malformed sequences dropped), translated, with every backslash-n pair made a newline.
std::string recordText(const std::string& stored, uint32_t version);

} // namespace OV::ZGL::DETAIL
