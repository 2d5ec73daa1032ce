// A proof sheet of what the library draws, for a person to look at: TrueType text at the sizes the dialogs
// use, highlighted text and the caret, panel backgrounds, selectable rows and shortened lines. Written to
// $OV_TEST_TMP/zgl-proof (else the temporary folder) as items.png and items-200.png (scaled 2×).
#include "ZglTestSupport.h"

#include "zgl/Core/src/Detail/SelectableTextPanelItem_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace OV::ZGL {
namespace {

using DETAIL::SelectableTextPanelItem;
using DETAIL::TextPanelItem;
using TESTS::registerBytes;

// The assertions cover the setup and the saving of the files. No assertion looks at the drawn
// pixels, so a change in drawing shows only to a person who opens the sheet.
TEST(Proof, TextAndItemsSheet) {
    ResourceManager manager;
    ASSERT_TRUE(manager.open(0, 0));
    FontManager& fonts = *manager.fontManager();
    const uint32_t data = TESTS::dejaVuData();
    const uint32_t ink = 0xFF1E2328, accent = 0xFF2F6FD0, panel = 0xFFE6E8EC;
    // Colours belong to the font record and not to the draw call, so each size and colour pair
    // needs its own font id. The records share one set of TrueType data through its id.
    auto fontOf = [&](int32_t size, uint32_t colour, uint32_t highlightText, uint32_t highlightBackground) {
        return registerBytes(
            "FNT", TESTS::trueTypeFontRecord(data, size, colour, highlightText, highlightBackground));
    };
    const uint32_t f12 = fontOf(12, ink, 0xFFFFFFFF, accent);
    const uint32_t f13 = fontOf(13, ink, 0xFFFFFFFF, accent);
    // A highlight text colour of 0 beside a visible highlight background is the case drawn below
    // as "Marked (no colour)".
    const uint32_t f18 = fontOf(18, ink, 0, 0xFFFFE08A);
    const uint32_t white13 = fontOf(13, 0xFFFFFFFF, 0, 0);
    const uint32_t grey13 = fontOf(13, 0xFF8A8F98, 0, 0);

    UIA::Picture sheet;
    TESTS::makePicture(sheet, 520, 360, panel, true);
    // These three fonts stay acquired while the plain lines are drawn and are released near the
    // end. The panel items below set and release their fonts on their own.
    Font* font12 = fonts.acquire(f12, 0);
    Font* font13 = fonts.acquire(f13, 0);
    Font* font18 = fonts.acquire(f18, 0);
    ASSERT_TRUE(font12 && font13 && font18);

    font18->drawText(sheet, 12, 10, 500, 30, "Halvion \xE2\x80\x94 Wavetable Oscillator 1");
    // The literal is split after an escape where a hex digit follows. A hex escape takes in as
    // many hex digits as it can, so without the split the b and e of "ber" would be read as part
    // of the character.
    font13->drawText(sheet, 12, 40, 500, 20,
                     "Cutoff 1.2 kHz  Resonance 38 %  Drive +6.0 dB  \xC3\x9C"
                     "ber Gr\xC3\xB6\xC3\x9F"
                     "e");
    font12->drawText(sheet, 12, 60, 500, 20,
                     "The quick brown fox jumps over the lazy dog. 0123456789 \xE2\x82\xAC$%&");
    font12->drawText(sheet, 12, 78, 500, 20,
                     "Missing: \xE4\xB8\x80 \xEF\x98\x80  tab:\tend  smiley: \xF0\x9F\x98\x80");
    font13->drawTextHighlighted(sheet, 12, 100, 150, 18, "Selected text");
    font18->drawTextHighlighted(sheet, 180, 96, 200, 24, "Marked (no colour)");
    font13->drawText(sheet, 400, 100, 100, 18, "Caret");
    // The caret's place comes from measuring the same string that was just drawn at x = 400, plus
    // one pixel. The two literals and the two starting positions have to change together.
    font13->drawCaret(sheet, 400 + font13->textWidth("Caret", -1) + 1, 100);

    // Rows of a list: normal, selected, disabled, each a selectable text panel item.
    const char* rows[] = {"Init Patch", "Glass Pad", "Acid Bass (disabled)", "Typewriter"};
    for (int i = 0; i < 4; ++i) {
        SelectableTextPanelItem item;
        item.kind = 1;
        // Even rows are white and odd rows light grey.
        item.colour = i % 2 == 0 ? 0xFFFFFFFF : 0xFFF3F4F6;
        item.selectionColour = accent;
        item.disabledColour = 0xFFD7DAE0;
        item.font.setResourceId(f13, &fonts, 0);
        item.selectedFont.setResourceId(white13, &fonts, 0);
        item.disabledFont.setResourceId(grey13, &fonts, 0);
        item.marginLeft = 6;
        item.marginTop = 2;
        item.vAlign = 1;
        item.setText(rows[i]);
        // Rows are 20 pixels high and touch: row 2 covers y 172 to 192, and row 3 ends at 212, the
        // bottom edge of the frame drawn after the loop.
        const GP::Rect r{12, 132 + i * 20, 212, 152 + i * 20};
        // Row 1 is drawn selected and row 2 disabled, which matches the label "Acid Bass
        // (disabled)". Changing the order of the labels means changing these conditions too.
        item.draw(sheet, r, r, std::nullopt, i == 1, i == 2);
        item.font.release(&fonts);
        item.selectedFont.release(&fonts);
        item.disabledFont.release(&fonts);
    }
    // The last numbers before the colour are a width and a height, not a right and bottom edge.
    // Drawn after the rows, the frame stays visible over their backgrounds.
    sheet.drawRect(12, 132, 200, 80, 0xFF9097A3);

    // Shortened lines in boxes 150 pixels wide.
    struct Line {
        uint32_t mode;
        const char* text;
    } lines[] = {
        {0, "Factory Library / Basses / Deep Sub Bass with a long name"},
        {1, "Factory Library / Basses / Deep Sub Bass with a long name"},
        {6, "Factory Library / Basses / Deep Sub Bass with a long name"},
        {2, "/usr/share/Orvalis/Halvion/Sounds/Factory/Basses/Deep Sub.ohsv"},
    };
    for (int i = 0; i < 4; ++i) {
        TextPanelItem item;
        item.kind = 1;
        item.colour = 0xFFFFFFFF;
        item.font.setResourceId(f12, &fonts, 0);
        item.elide = true;
        item.ellipsis = "\xE2\x80\xA6";
        item.elideMode = lines[i].mode;
        item.marginLeft = 4;
        item.setText(lines[i].text);
        // The boxes are 18 high in steps of 20, which leaves two pixels between neighbouring
        // frames.
        const GP::Rect r{240, 132 + i * 20, 390, 150 + i * 20};
        // The qualified call draws the panel part alone, and the text follows in a call of its
        // own. In the other order the background would cover the text.
        item.PanelItem::draw(sheet, r, 0, r);
        item.drawText(sheet, r, r, std::nullopt, false, 0);
        sheet.drawRect(r.left, r.top, r.right - r.left, r.bottom - r.top, 0xFF9097A3);
        item.font.release(&fonts);
    }

    // Centred two-line text in a frame, right-aligned value.
    TextPanelItem centred;
    centred.kind = 1;
    centred.colour = 0xFF2A2F38;
    centred.font.setResourceId(white13, &fonts, 0);
    centred.hAlign = 1;
    centred.vAlign = 1;
    centred.setText("Two lines\ncentred");
    const GP::Rect box{12, 230, 152, 280};
    centred.PanelItem::draw(sheet, box, 0, box);
    centred.drawText(sheet, box, box, std::nullopt, false, 0);
    centred.font.release(&fonts);
    TextPanelItem value;
    value.font.setResourceId(f18, &fonts, 0);
    value.hAlign = 2;
    value.setText("-12.5 dB");
    // Only the text is drawn here, without a panel call, so the sheet's own background shows
    // behind the value.
    value.drawText(sheet, {170, 240, 390, 270}, {170, 240, 390, 270}, std::nullopt, false, 0);
    sheet.drawRect(170, 240, 220, 30, 0xFF9097A3);
    value.font.release(&fonts);

    fonts.release(f12);
    fonts.release(f13);
    fonts.release(f18);

    UIA::Picture doubled;
    TESTS::makePicture(doubled, sheet.width * 2, sheet.height * 2, 0, true);
    // Each source pixel becomes a block of 2 × 2 without smoothing, since integer division sends
    // neighbours to the same source: x = 6 and x = 7 both read column 3. The index assumes 32-bit
    // pixels in rows without padding.
    for (int32_t y = 0; y < doubled.height; ++y)
        for (int32_t x = 0; x < doubled.width; ++x)
            reinterpret_cast<uint32_t*>(doubled.pixels)[static_cast<size_t>(y) * doubled.width + x] =
                TESTS::pixel(sheet, x / 2, y / 2);

    const char* base = std::getenv("OV_TEST_TMP");
    // An empty variable counts as unset. Otherwise the folder would be a relative path in the
    // working directory.
    const std::filesystem::path folder =
        std::filesystem::path(base != nullptr && *base != '\0' ? base
                                                               : std::filesystem::temp_directory_path()) /
        "zgl-proof";
    // Creates missing parents as well and accepts a folder that exists, so repeated runs write to
    // the same place.
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(TESTS::savePng(sheet, folder / "items.png"));
    ASSERT_TRUE(TESTS::savePng(doubled, folder / "items-200.png"));
    std::cout << "proof sheet: " << (folder / "items.png").string() << std::endl;
    manager.close();
}

} // namespace
} // namespace OV::ZGL
