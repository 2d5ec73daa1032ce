// Fonts: FNT records, picture glyph strips, TrueType faces over DejaVu Sans checked against FreeType asked
// directly, the glyph cache and its "?" fallback, measuring, fitting, drawing and the two glyph blends.
#include "ZglTestSupport.h"
#include "gp/MemoryStream_GP.h"

#include "framework/PictureScale_UIA.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace OV::ZGL {
namespace {

using TESTS::Bytes;
using TESTS::registerBytes;

// Registers hand-built font and picture bytes as resources, acquires fonts from them through the
// font manager and checks their fields, their measurements or the pixels they draw. A font takes
// its glyphs from a primary source, and highlighted text can have a secondary one; both come from
// picture strips or from a TrueType face, which fonts of the same data and size share. The manager
// is opened and closed around each test of the fixture, and the Font pointers belong to it, so
// they must not be used after a release or the close. Tests that count uses release their fonts
// themselves.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(manager.open(0, 0)); }
    void TearDown() override { manager.close(); }

    // Gives null when the record cannot be read, which several tests rely on. Each call registers
    // the bytes anew, so a font's id has to be kept separately by tests that release it.
    Font* acquire(const std::string& record) {
        return manager.fontManager()->acquire(registerBytes("FNT", record), 0);
    }
    Font* trueType(int32_t pixelSize) {
        return acquire(TESTS::trueTypeFontRecord(TESTS::dejaVuData(), pixelSize));
    }
    // A proportional picture font whose cell k is `widths[k]` wide and 7 rows high.
    Font* proportional(const std::vector<int32_t>& widths) {
        // Every pixel of cell k is 0xFF000000 with k in the blue byte, so a drawn pixel tells
        // which cell it came from: 0xFF000041 is cell 65, 'A'.
        const uint32_t strip = registerBytes("PICTURE", TESTS::proportionalStrip(widths, 7, [](size_t k) {
                                                 return 0xFF000000u | uint32_t(k);
                                             }));
        return acquire(TESTS::pictureFontRecord(strip));
    }

    ResourceManager manager;
};

TEST_F(FontTest, RecordsOfEveryVersionAndKind) {
    // 256 cells of 3 columns side by side, 5 rows high.
    const uint32_t glyphs = registerBytes("PICTURE", TESTS::solidTga(256 * 3, 5, 0xFF000000));
    // The part common to all versions: two words, three references of 8 bytes and two colours, 8 +
    // 24 + 8 = 40 bytes. A TrueType record adds data id, size and two colours (16 bytes), and
    // version 3 adds rounding and mode (8 bytes) to both kinds, which makes 48 and 64.
    auto head = [&](uint32_t version, uint32_t kind) {
        return Bytes{}.u32(version).u32(kind).ref(glyphs).ref(0).ref(0).u32(0xFF112233).u32(0xFF445566);
    };
    struct Case {
        const char* what;
        std::string record;
        size_t size;
        uint32_t kind, dataId;
        int32_t pixelSize;
        uint32_t textColour, rounding, mode;
    } cases[] = {
        {"version 1 picture", head(1, 0).data, 40, 0, 1, 10, 0xFF000000, 3, 3},
        {"version 2 picture", head(2, 0).data, 40, 0, 1, 10, 0xFF000000, 3, 3},
        {"version 2 TrueType",
         head(2, 2).u32(TESTS::dejaVuData()).i32(13).u32(0xFF0000FF).u32(0xFFFFFFFF).data, 56, 2,
         TESTS::dejaVuData(), 13, 0xFF0000FF, 3, 3},
        {"version 3 picture", head(3, 0).u32(0).u32(1).data, 48, 0, 1, 10, 0xFF000000, 0, 1},
        {"version 3 TrueType",
         head(3, 2).u32(TESTS::dejaVuData()).i32(12).u32(0xFF00FF00).u32(0).u32(2).u32(7).data, 64, 2,
         TESTS::dejaVuData(), 12, 0xFF00FF00, 2, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.record.size(), c.size) << c.what;
        Font* font = acquire(c.record);
        ASSERT_NE(font, nullptr) << c.what;
        EXPECT_EQ(font->kind, c.kind) << c.what;
        EXPECT_EQ(font->glyphPicture.id, glyphs) << c.what;
        EXPECT_EQ(font->highlightBackgroundColour, 0xFF112233u) << c.what;
        EXPECT_EQ(font->caretColour, 0xFF445566u) << c.what;
        EXPECT_EQ(font->trueTypeDataId, c.dataId) << c.what;
        EXPECT_EQ(font->pixelSize, c.pixelSize) << c.what;
        EXPECT_EQ(font->textColour, c.textColour) << c.what;
        EXPECT_EQ(font->advanceRounding, c.rounding) << c.what;
        EXPECT_EQ(font->glyphMode, c.mode) << c.what;
        ASSERT_NE(font->primaryFont, nullptr) << c.what;
        // The rounding is passed on to the glyph source, unlike the mode.
        EXPECT_EQ(font->primaryFont->advanceRounding, c.rounding) << c.what;
        EXPECT_EQ(font->primaryFont->glyphMode, 3u) << "glyph sources keep their own mode";
        // Every record cut short fails.
        EXPECT_EQ(acquire(c.record.substr(0, c.size - 1)), nullptr) << c.what;
        // The writer gives a current record back byte for byte, and an older one in the current version.
        GP::MemoryStream out;
        out.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 128);
        ASSERT_TRUE(font->writeToResource(out)) << c.what;
        // The position after writing is the length of the record; the storage behind it may be
        // larger.
        const std::string written(reinterpret_cast<const char*>(out.memoryStorage.data()),
                                  static_cast<size_t>(out.memoryStorage.getPosition()));
        // The version's low byte comes first in the record, so its first character tells the
        // version.
        if (c.record[0] == 3) {
            EXPECT_EQ(written, c.record) << c.what;
        }
        EXPECT_EQ(written.size(), c.kind == Font::TrueTypeKind ? 64u : 48u) << c.what;
        // Reading the rewritten record gives the same mode, also for old records whose mode was a
        // default and is now written out.
        EXPECT_EQ(acquire(written)->glyphMode, c.mode) << c.what;
    }
    EXPECT_EQ(manager.fontManager()->acquire(39997, 0), nullptr) << "missing";
    // Two bytes cannot hold a version. Taking them for a large number would end the process
    // instead of returning null.
    EXPECT_EQ(acquire("\xFF\xFF"), nullptr) << "a version cut short is no newer version";
}

TEST_F(FontTest, NewerRecordVersionEndsTheProcess) {
    const std::string record = Bytes{}.u32(4).u32(0).ref(0).ref(0).ref(0).u32(0).u32(0).u32(3).u32(3).data;
    // Registered before the death check, so that the child process has only the acquire left to
    // run.
    const uint32_t id = registerBytes("FNT", record);
    EXPECT_EXIT(manager.fontManager()->acquire(id, 0), ::testing::ExitedWithCode(1),
                "Invalid Font resource version!");
}

TEST_F(FontTest, PictureGlyphStripsAreProportionalOnlyWithExactly256Markers) {
    struct Case {
        int32_t markers;
        bool proportional;
    } cases[] = {{255, false}, {256, true}, {257, false}};
    // The top row can mark where glyphs begin. Only with exactly 256 marks is it read that way;
    // with any other count the strip is cut into 256 equal cells and the top row belongs to the
    // glyphs.
    for (const Case& c : cases) {
        // Markers every 3 columns from column 0, in a strip 1000 wide and 9 high.
        const int32_t w = 1000, h = 9;
        std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xFF808080);
        // A marker is a pixel that is not zero, here with alpha 1, and the rest of the row is
        // zero. Even 257 markers fit, the last one at column 768 of 1000.
        for (int32_t x = 0; x < w; ++x)
            px[x] = x % 3 == 0 && x / 3 < c.markers ? 0x01000000 : 0;
        Font* font = acquire(TESTS::pictureFontRecord(registerBytes("PICTURE", TESTS::tga(w, h, px))));
        ASSERT_NE(font, nullptr);
        // The cast holds because the record is of the picture kind, which gives the font a
        // PictureFont as its source.
        auto& source = static_cast<DETAIL::PictureFont&>(*font->primaryFont);
        EXPECT_EQ(source.monospaced, !c.proportional) << c.markers;
        if (c.proportional) {
            // The marker row is not part of the glyphs: 9 - 1 = 8.
            EXPECT_EQ(font->lineHeight(), h - 1);
            EXPECT_EQ(source.glyphOffsets[1], 3);
            EXPECT_EQ(source.glyphWidths[0], 3);
            // The last glyph has no marker after it to end it: 1000 - 765 = 235 columns.
            EXPECT_EQ(source.glyphWidths[255], w - 255 * 3) << "the last glyph runs to the right edge";
            // 235 is also the widest glyph here; the others are 3 wide.
            EXPECT_EQ(source.fixedWidth, w - 255 * 3);
        } else {
            EXPECT_EQ(font->lineHeight(), h);
            // 1000 / 256 = 3, so glyph 10 starts at column 30 and the last 232 columns go unused.
            EXPECT_EQ(source.fixedWidth, w / 256);
            EXPECT_EQ(source.glyphOffsets[10], 10 * (w / 256));
            EXPECT_EQ(source.glyphPicture->frameCount, 256u);
            EXPECT_FALSE(source.glyphPicture->stacked());
        }
    }
}

TEST_F(FontTest, PictureFontsCopyTheirCellsAndIgnoreTheColour) {
    std::vector<int32_t> widths(256, 2);
    widths['A'] = 4;
    widths['?'] = 3;
    Font* font = proportional(widths);
    ASSERT_NE(font, nullptr);
    UIA::Picture target;
    TESTS::makePicture(target, 20, 10, 0xFFFFFFFF, true);
    // Red must not turn up in any pixel below: picture glyphs bring their own colours.
    font->textColour = 0xFFFF0000;
    // The pen starts at column 1: 'A' fills columns 1 to 4, U+00E9 5 and 6, and the '?' cell
    // standing in for U+20AC 7 to 9, so column 10 is still paper.
    font->drawText(target, 1, 1, 20, 10, "A\xC3\xA9\xE2\x82\xAC");
    // 'A' (cell 65), U+00E9 (cell 233), U+20AC (above 255: cell '?').
    EXPECT_EQ(TESTS::pixel(target, 1, 1), 0xFF000041u);
    EXPECT_EQ(TESTS::pixel(target, 4, 7), 0xFF000041u);
    EXPECT_EQ(TESTS::pixel(target, 5, 1), 0xFF0000E9u);
    EXPECT_EQ(TESTS::pixel(target, 7, 1), 0xFF00003Fu);
    EXPECT_EQ(TESTS::pixel(target, 9, 1), 0xFF00003Fu);
    EXPECT_EQ(TESTS::pixel(target, 10, 1), 0xFFFFFFFFu);
    EXPECT_EQ(TESTS::pixel(target, 1, 8), 0xFFFFFFFFu) << "7 rows below the marker row";
    // A count of -1 measures the whole text; the fallback character counts with the width of '?',
    // 3.
    EXPECT_EQ(font->textWidth("A\xC3\xA9\xE2\x82\xAC", -1), 4 + 2 + 3);
}

TEST_F(FontTest, HighlightGlyphPicturesDrawSelectedTextWithoutAFill) {
    std::vector<int32_t> widths(256, 2);
    auto strip = [&](uint32_t base) {
        return registerBytes(
            "PICTURE", TESTS::proportionalStrip(widths, 7, [base](size_t k) { return base | uint32_t(k); }));
    };
    // The same cells twice; the second strip has green set to 255, so 'A' is 0xFF000041 from one
    // and 0xFF00FF41 from the other.
    const uint32_t normal = strip(0xFF000000), highlighted = strip(0xFF00FF00);
    Font* font = acquire(TESTS::pictureFontRecord(normal, highlighted));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->secondaryFont, nullptr);
    UIA::Picture target;
    TESTS::makePicture(target, 20, 10, 0xFFFFFFFF, true);
    font->drawTextHighlighted(target, 0, 0, 20, 10, "A");
    EXPECT_EQ(TESTS::pixel(target, 0, 0), 0xFF00FF41u);
    EXPECT_EQ(TESTS::pixel(target, 5, 0), 0xFFFFFFFFu) << "no background fill";
    // Pointing the font at another highlight picture rebuilds its sources.
    font->setHighlightGlyphPicture(normal);
    font->drawTextHighlighted(target, 0, 0, 20, 10, "A");
    EXPECT_EQ(TESTS::pixel(target, 0, 0), 0xFF000041u);
    // The font lets go of the old highlight strip. The normal strip now serves both sources, and
    // each holds a use of its own.
    EXPECT_EQ(manager.pictureManager()->findEntry(highlighted)->useCount, 0);
    EXPECT_EQ(manager.pictureManager()->findEntry(normal)->useCount, 2);
}

TEST_F(FontTest, FitTextAndTextWidth) {
    std::vector<int32_t> widths(256, 1);
    widths['a'] = 8;
    widths['b'] = 4; // after 'a': pixels 8 to 12
    widths['c'] = 3; // after 'a': pixels 8 to 11
    Font* font = proportional(widths);
    ASSERT_NE(font, nullptr);
    // Without strict, a glyph counts when its middle lies before the limit: for width 10 the
    // middle of 'b' is at 10 and it does not fit, that of 'c' is at 9.5 and it does. With strict
    // the whole glyph has to fit, and 'c' ends at 11. A line break ends the count, and a width of
    // 0 or less fits nothing.
    struct Case {
        const char* text;
        int32_t width;
        bool strict;
        int32_t fits;
    } cases[] = {
        {"ab", 10, false, 1}, {"ab", 10, true, 1},   {"ac", 10, false, 2},
        {"ac", 10, true, 1},  {"abc", 100, true, 3}, {"a\nc", 100, false, 1},
        {"ab", 0, false, 0},  {"ab", -3, false, 0},  {"", 10, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font->fitText(c.text, c.width, c.strict), c.fits)
            << c.text << " " << c.width << " " << c.strict;
    // Just the first line, 8 + 4 = 12; the 3 + 1 after the break are not added.
    EXPECT_EQ(font->textWidth("ab\ncd", -1), 12);
    // The second argument limits the number of characters measured, so 'c' is left out.
    EXPECT_EQ(font->textWidth("abc", 2), 12);
    EXPECT_EQ(font->textWidth("abc", 0), 0);
}

TEST_F(FontTest, MalformedUtf8ThrowsTheConversionError) {
    Font* font = proportional(std::vector<int32_t>(256, 2));
    ASSERT_NE(font, nullptr);
    // In order: a continuation byte without a lead, a lead at the end of the text, overlong forms
    // of two and three bytes, a surrogate, a value above U+10FFFF, a three-byte character cut
    // short, and a lead followed by a byte that is no continuation.
    const char* bad[] = {"a\x80",        "\xC3",         "\xC0\xAF",
                         "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                         "\xE2\x82",     "\xC3\x28"};
    for (const char* text : bad) {
        // Caught by hand because the message is checked along with the type.
        try {
            font->textWidth(text, -1);
            ADD_FAILURE() << "no error for " << ::testing::PrintToString(text);
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(),
                         "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character");
        }
    }
    // U+1F600 lies above the 256 cells and takes the '?' cell, 2 wide. Counting its bytes one by
    // one would give 8.
    EXPECT_EQ(font->textWidth("\xF0\x9F\x98\x80", -1), 2) << "a four-byte character is one glyph";
}

TEST_F(FontTest, TrueTypeMetricsAreFreeTypesOwn) {
    // A FreeType library of the test's own, so that the expected numbers do not pass through the
    // code under test.
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, TESTS::dejaVuSansPath(), 0, &face), 0);
    for (int32_t size : {12, 13}) {
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, size, size), 0);
        Font* font = trueType(size);
        ASSERT_NE(font, nullptr);
        ASSERT_NE(font->primaryFont, nullptr);
        // FreeType gives these metrics in 64ths of a pixel, hence the division before rounding.
        EXPECT_EQ(font->lineHeight(),
                  static_cast<int32_t>(std::nearbyint(face->size->metrics.height / 64.0)));
        EXPECT_FALSE(font->primaryFont->monospaced);
        int64_t expected = 0;
        const std::string text = "Halvion Wavetable 0123 gjpqy AVWA";
        for (char ch : text) {
            // Hinting can change an advance, so the reference loads its glyphs without it.
            ASSERT_EQ(FT_Load_Char(face, static_cast<uint8_t>(ch), FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
            // Each advance is rounded before it is added, which is not the same as rounding the
            // sum: two advances of 7.4 give 14, not 15.
            const int32_t advance = static_cast<int32_t>(std::nearbyint(face->glyph->advance.x / 64.0));
            EXPECT_EQ(font->primaryFont->charWidth(static_cast<uint8_t>(ch)), advance) << size << " " << ch;
            expected += advance;
        }
        // The sum has no kerning in it, so the pairs in "AVWA" must be measured at their plain
        // advances.
        EXPECT_EQ(font->textWidth(text.c_str(), -1), expected) << size;
    }
    // The face goes before the library it was made from.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

TEST_F(FontTest, MissingCharactersDrawAsQuestionMarkAndCodePointsNeverShareACacheKey) {
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, TESTS::dejaVuSansPath(), 0, &face), 0);
    // The fixture's premises about DejaVu Sans.
    ASSERT_NE(FT_Get_Char_Index(face, 0x1F600), 0u);
    // U+F600 and U+1F600 have the same low 16 bits, so a cache key that kept just those would give
    // one the other's glyph. That shows only if the face has U+1F600 and lacks U+F600.
    ASSERT_EQ(FT_Get_Char_Index(face, 0xF600), 0u);
    ASSERT_EQ(FT_Get_Char_Index(face, 0x4E00), 0u);
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    Font* font = trueType(13);
    ASSERT_NE(font, nullptr);
    // Draws into a fresh white picture and returns all its pixels, so equal results mean the same
    // glyph at the same place.
    auto drawn = [&](const char* text) {
        UIA::Picture p;
        TESTS::makePicture(p, 24, 16, 0xFFFFFFFF, true);
        font->drawText(p, 0, 0, 24, 16, text);
        return TESTS::pixels(p, 0, 0, 24, 16);
    };
    const auto question = drawn("?");
    const auto smiley = drawn("\xF0\x9F\x98\x80"); // U+1F600, cached under mode 3 first
    EXPECT_NE(smiley, question);
    EXPECT_EQ(drawn("\xEF\x98\x80"), question) << "U+F600 is not U+1F600";
    EXPECT_EQ(drawn("\xE4\xB8\x80"), question) << "U+4E00";
    EXPECT_EQ(font->primaryFont->charWidth(0xF600), font->primaryFont->charWidth('?'));
    // Asked again after the fallbacks were drawn: they must not have replaced the cached glyph.
    EXPECT_EQ(drawn("\xF0\x9F\x98\x80"), smiley);
}

TEST_F(FontTest, TabAndCarriageReturnAdvanceWithoutDrawing) {
    Font* font = trueType(12);
    ASSERT_NE(font, nullptr);
    const int32_t tab = font->primaryFont->charWidth('\t');
    EXPECT_GT(tab, 0);
    UIA::Picture a, b;
    TESTS::makePicture(a, 60, 16, 0xFFFFFFFF, true);
    TESTS::makePicture(b, 60, 16, 0xFFFFFFFF, true);
    // The second picture is still blank here, so equality means that nothing was drawn.
    font->drawText(a, 0, 0, 60, 16, "\t\r");
    EXPECT_EQ(TESTS::pixels(a, 0, 0, 60, 16), TESTS::pixels(b, 0, 0, 60, 16));
    font->drawText(a, 0, 0, 60, 16, "\tH");
    // Starting at the tab's width must give the same pixels as letting the pen move past a tab.
    // Both rectangles end at column 60, so the right edge cuts them alike.
    font->drawText(b, tab, 0, 60 - tab, 16, "H");
    EXPECT_EQ(TESTS::pixels(a, 0, 0, 60, 16), TESTS::pixels(b, 0, 0, 60, 16));
    EXPECT_EQ(font->textWidth("\tH", -1), tab + font->primaryFont->charWidth('H'));
}

TEST(GlyphBlend, OpaqueAndCompositingFormulas) {
    DETAIL::GlyphBitmap glyph;
    glyph.width = 5;
    glyph.rows = 1;
    // The pitch is the number of bytes from one row to the next.
    glyph.pitch = 5;
    glyph.coverage = std::make_unique<uint8_t[]>(5);
    const uint8_t coverage[5] = {0, 1, 100, 200, 255};
    std::copy(coverage, coverage + 5, glyph.coverage.get());
    const uint32_t colour = 0x7F20A0F0; // its alpha byte is not used
    const uint32_t dest = 0xC0406080;
    for (bool opaque : {true, false}) {
        UIA::Picture p;
        // The picture's opaque flag decides which of the two formulas blendGlyph uses.
        TESTS::makePicture(p, 5, 1, dest, opaque);
        DETAIL::blendGlyph(p, glyph, 0, 0, colour);
        for (int i = 0; i < 5; ++i) {
            const uint32_t a = coverage[i];
            uint32_t expected = dest;
            // Coverage 0 leaves the pixel as it was, alpha included, also in an opaque picture.
            if (a != 0) {
                uint32_t channel[3], alpha;
                for (int k = 0; k < 3; ++k) {
                    const uint32_t d = (dest >> (8 * k)) & 0xFF, c = (colour >> (8 * k)) & 0xFF,
                                   da = dest >> 24;
                    if (opaque) {
                        // The weights add up to 256, so full coverage still keeps 1/256 of the old
                        // value. Blue at coverage 100: (128 × 156 + 240 × 100) / 256 = 171.
                        channel[k] = (d * (256 - a) + c * a) / 256;
                    } else {
                        // The resulting alpha comes first, as the colour is divided by it; adding
                        // 127 before dividing by 255 rounds to nearest. At coverage 100 over alpha
                        // 192, ra = 100 + 117 = 217, and blue is (108 + 14938 + 24000) / 217 =
                        // 179.
                        const uint32_t ra = a + ((255 - a) * da + 127) / 255;
                        channel[k] =
                            std::min<uint32_t>((ra / 2 + ((255 - a) * d * da + 127) / 255 + c * a) / ra, 255);
                    }
                }
                // In an opaque picture the alpha byte receives the bare coverage, not 255, so it
                // must not be read as the pixel's opacity.
                alpha = opaque ? a : std::min<uint32_t>(a + ((255 - a) * (dest >> 24) + 127) / 255, 255);
                expected = alpha << 24 | channel[2] << 16 | channel[1] << 8 | channel[0];
            }
            EXPECT_EQ(TESTS::pixel(p, i, 0), expected) << (opaque ? "opaque " : "compositing ") << a;
        }
    }
    // Worked values: a = 128 over blue 255 in colour 0 gives (255 × 128) / 256 = 127.
    UIA::Picture p;
    TESTS::makePicture(p, 1, 1, 0xFF0000FF, true);
    // The 5-byte buffer is used again with one column; the pitch can stay, as there is just one
    // row.
    glyph.width = 1;
    glyph.coverage[0] = 128;
    DETAIL::blendGlyph(p, glyph, 0, 0, 0);
    EXPECT_EQ(TESTS::pixel(p, 0, 0), 0x8000007Fu);
    // Clipped to the picture's clip rectangle, never outside the picture.
    TESTS::makePicture(p, 1, 1, 0xFF0000FF, true);
    // One column to the left and one row below a picture of a single pixel: both draws must leave
    // it alone.
    DETAIL::blendGlyph(p, glyph, -1, 0, 0);
    DETAIL::blendGlyph(p, glyph, 0, 1, 0);
    EXPECT_EQ(TESTS::pixel(p, 0, 0), 0xFF0000FFu);
}

TEST_F(FontTest, SizedFacesAreSharedAndKeysOutOfRangeGetNone) {
    FontManager& fonts = *manager.fontManager();
    DETAIL::SizedFontDataManager& faces = *fonts.sizedFontDataManager();
    DETAIL::FontDataManager& files = *fonts.fontDataManager();
    const uint32_t data = TESTS::dejaVuData();
    // Two fonts that differ in text colour alone. The colour is not part of the face, so both use
    // one face of size 12.
    const uint32_t a = registerBytes("FNT", TESTS::trueTypeFontRecord(data, 12));
    const uint32_t b = registerBytes("FNT", TESTS::trueTypeFontRecord(data, 12, 0xFF0000FF));
    Font* fa = fonts.acquire(a, 0);
    Font* fb = fonts.acquire(b, 0);
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    // The key holds the pixel size in its top 8 bits and the data id in the lower 24.
    const uint32_t key = 12u * (1u << 24) + data;
    ASSERT_NE(faces.findEntry(key), nullptr);
    EXPECT_EQ(faces.findEntry(key)->useCount, 2);
    EXPECT_EQ(files.findEntry(data)->useCount, 1) << "one face holds the bytes";
    EXPECT_TRUE(fonts.release(a));
    EXPECT_EQ(faces.findEntry(key)->useCount, 1);
    EXPECT_TRUE(fonts.release(b));
    // After the last release the entry stays listed under its key, but its resource is gone.
    EXPECT_EQ(faces.findEntry(key)->resource, nullptr);
    EXPECT_EQ(files.findEntry(data)->resource, nullptr) << "the last face gave the bytes back";

    const size_t before = faces.entries.size();
    struct Case {
        int32_t pixelSize;
        uint32_t dataId;
    } cases[] = {{0, data}, {-3, data}, {256, data}, {12, 1u << 24}, {12, (1u << 24) + data}};
    for (const Case& c : cases) {
        Font* font = acquire(Bytes{}
                                 .u32(3)
                                 .u32(2)
                                 .ref(0)
                                 .ref(0)
                                 .ref(0)
                                 .u32(0)
                                 .u32(0)
                                 .u32(c.dataId)
                                 .i32(c.pixelSize)
                                 .u32(0xFF000000)
                                 .u32(0)
                                 .u32(3)
                                 .u32(3)
                                 .data);
        // Such a font still loads and measures as 0, so callers get a usable pointer but must
        // expect a null primaryFont.
        ASSERT_NE(font, nullptr) << "the font exists without glyph source";
        EXPECT_EQ(font->primaryFont, nullptr) << c.pixelSize << " " << c.dataId;
        EXPECT_EQ(font->lineHeight(), 0);
        EXPECT_EQ(font->textWidth("abc", -1), 0);
    }
    EXPECT_EQ(faces.entries.size(), before) << "no wrapped key was made";
    // A missing TrueType file makes no face either.
    Font* missing = acquire(TESTS::trueTypeFontRecord(39996, 12));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->primaryFont, nullptr);
}

// Text into a picture with larger pixels: its own pixels as without them, the larger ones rendered by the
// face at that size (many of their blocks hold more than one shade, where a repeat holds one) along the
// same pen, and that face given back with the font.
TEST_F(FontTest, TrueTypeTextIsRenderedAtTheLargerPixelsSize) {
    FontManager& fonts = *manager.fontManager();
    DETAIL::SizedFontDataManager& faces = *fonts.sizedFontDataManager();
    const uint32_t data = TESTS::dejaVuData();
    const uint32_t id = registerBytes("FNT", TESTS::trueTypeFontRecord(data, 12));
    Font* font = fonts.acquire(id, 0);
    ASSERT_NE(font, nullptr);
    for (const int32_t percent : {150, 200}) {
        SCOPED_TRACE(percent);
        UIA::Picture plain, target;
        TESTS::makePicture(plain, 90, 16, 0xFF202020, true);
        TESTS::makePicture(target, 90, 16, 0xFF202020, true);
        ASSERT_TRUE(target.setScaled(percent));
        // Ink is counted as any pixel that differs from this colour, so the larger picture needs
        // the same background as the plain one.
        target.scaled->fill(0xFF202020);
        for (UIA::Picture* p : {&plain, &target}) {
            // The clip ends at column 70 although the text rectangle reaches 88, so text beyond
            // the clip would show up in the count of outside pixels.
            p->setClipRect({0, 0, 70, 16});
            font->drawText(*p, 2, 1, 86, 14, "Glide gjpqy");
        }
        EXPECT_EQ(TESTS::pixels(target, 0, 0, 90, 16), TESTS::pixels(plain, 0, 0, 90, 16));
        const UIA::Picture& large = *target.scaled;
        // The whole number of larger pixels to a side: 1 at 150 percent, where a block is one
        // pixel and cannot be mixed, and 2 at 200. That is why detail is asked for at 200 percent
        // only.
        const int32_t k = percent / 100;
        int64_t mixed = 0, blocks = 0, inked = 0, outside = 0;
        for (int32_t y = 0; y < large.height; ++y)
            for (int32_t x = 0; x < large.width; ++x) {
                const bool ink = *large.pixelAt(x, y) != 0xFF202020u;
                inked += ink;
                if (ink && x >= target.scaledX(70)) ++outside;
            }
        for (int32_t y = 0; y + k <= large.height; y += k)
            for (int32_t x = 0; x + k <= large.width; x += k) {
                const uint32_t first = *large.pixelAt(x, y);
                // A block counts as inked by its first pixel; those that start with background are
                // left out of both totals.
                if (first == 0xFF202020u) continue;
                ++blocks;
                bool differs = false;
                for (int32_t j = 0; j < k; ++j)
                    for (int32_t i = 0; i < k; ++i)
                        differs |= *large.pixelAt(x + i, y + j) != first;
                mixed += differs;
            }
        EXPECT_EQ(outside, 0) << "the clip holds on the larger pixels";
        EXPECT_GT(inked, 40);
        if (percent == 200) {
            // More than a third of the inked blocks must hold two shades. Repeating each pixel of
            // the small text would give none.
            EXPECT_GT(mixed * 3, blocks) << mixed << " of " << blocks << " inked blocks show detail";
        }
        // The larger face's key is held while the font is.
        uint32_t key = 0;
        ASSERT_TRUE(DETAIL::SizedFontDataManager::makeKey(UIA::scaledSide(12, percent), data, key));
        ASSERT_NE(faces.findEntry(key), nullptr);
        EXPECT_NE(faces.findEntry(key)->resource, nullptr);
    }
    uint32_t key = 0;
    // 24 is size 12 at 200 percent, the face the last turn of the loop used.
    ASSERT_TRUE(DETAIL::SizedFontDataManager::makeKey(24, data, key));
    EXPECT_TRUE(fonts.release(id));
    EXPECT_EQ(faces.findEntry(key)->resource, nullptr) << "the larger face went with the font";
}

TEST(FreeTypeLibrary, LivesWhileAFontDataManagerExists) {
    // Other font managers may be alive in the process, so the counts are compared with the number
    // found here.
    const int32_t base = DETAIL::freeTypeUserCount();
    {
        // Declared before the managers that are given its address, so it outlives them.
        PictureManager pictures;
        auto first = std::make_unique<FontManager>(&pictures);
        EXPECT_EQ(DETAIL::freeTypeUserCount(), base + 1);
        {
            FontManager second(&pictures);
            EXPECT_EQ(DETAIL::freeTypeUserCount(), base + 2);
        }
        EXPECT_EQ(DETAIL::freeTypeUserCount(), base + 1);
        // The count falls back when the last manager goes, whatever the order they were made in.
        first.reset();
        EXPECT_EQ(DETAIL::freeTypeUserCount(), base);
    }
}

TEST_F(FontTest, HighlightedTextAndCaret) {
    const uint32_t data = TESTS::dejaVuData();
    struct Case {
        const char* what;
        uint32_t highlightText;
        uint32_t background;
        uint32_t ink;   // colour of the darkest drawn pixel
        uint32_t paper; // a pixel between the letters
    } cases[] = {
        {"highlight colour", 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF},
        {"alpha 0 draws in the text colour", 0x00FF0000, 0xFF0000FF, 0xFF00FF00, 0xFF0000FF},
        {"no background fill", 0xFFFF0000, 0x000000FF, 0xFFFF0000, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        // Large enough for the stem of "I" to cover whole pixels without hinting.
        Font* font = acquire(TESTS::trueTypeFontRecord(data, 40, 0xFF00FF00, c.highlightText, c.background));
        ASSERT_NE(font, nullptr);
        UIA::Picture p;
        TESTS::makePicture(p, 80, 60, 0xFFFFFFFF, true);
        font->drawTextHighlighted(p, 2, 2, 70, 50, "I I");
        EXPECT_EQ(TESTS::pixel(p, 1, 1), 0xFFFFFFFFu) << c.what << ": outside the rectangle";
        // Near the lower left corner of the rectangle, which covers rows 2 to 51, and away from
        // the letters, so it shows the fill or the bare paper.
        EXPECT_EQ(TESTS::pixel(p, 2, 50), c.paper) << c.what;
        // Full coverage over the paper: (d × 1 + c × 255) / 256 per channel, alpha 255.
        uint32_t ink = 0xFF000000;
        // Red over blue gives red 255 × 255 / 256 = 254 and blue 255 / 256 = 0, so the pixel
        // looked for is 0xFFFE0000, not pure red.
        for (int k = 0; k < 3; ++k)
            ink |= ((((c.paper >> (8 * k)) & 0xFF) + ((c.ink >> (8 * k)) & 0xFF) * 255) / 256) << (8 * k);
        bool found = false;
        // Row 25 crosses the stem of the first "I"; a single pixel of full coverage is enough, as
        // its edges are blended.
        for (int32_t x = 2; x < 30 && !found; ++x)
            found = TESTS::pixel(p, x, 25) == ink;
        EXPECT_TRUE(found) << c.what;
    }
    Font* font = trueType(13);
    UIA::Picture p;
    TESTS::makePicture(p, 10, 30, 0xFFFFFFFF, true);
    // The caret is one column wide and as tall as a line: rows 2 to 2 + lineHeight - 1, with the
    // row below and the column beside it untouched.
    font->drawCaret(p, 3, 2);
    EXPECT_EQ(TESTS::pixel(p, 3, 2), 0xFF000000u);
    EXPECT_EQ(TESTS::pixel(p, 3, 2 + font->lineHeight() - 1), 0xFF000000u);
    EXPECT_EQ(TESTS::pixel(p, 3, 2 + font->lineHeight()), 0xFFFFFFFFu);
    EXPECT_EQ(TESTS::pixel(p, 4, 2), 0xFFFFFFFFu);
}

} // namespace
} // namespace OV::ZGL
