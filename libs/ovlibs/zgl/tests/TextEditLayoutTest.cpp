// The text edit's geometry: line breaking (fontless, where every character is 8 pixels wide, so the
// breaks are exact), hit testing and the caret's moves between lines, scrolling the caret's line into
// view, and what a multi-line field draws with DejaVu Sans.
#include "ControlTestSupport.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

using TESTS::OwnerForm;

// These bits are ORed into the key code, as in `keyHome | ctrlBit`. They sit far above the small
// key values, so one keyCode carries both the key and its modifier.
constexpr uint32_t shiftBit = 0x10000000u, ctrlBit = 0x20000000u;
constexpr uint32_t keyEnter = 5, keyHome = 10, keyEnd = 11, keyUp = 14, keyDown = 15, keyLeft = 16,
                   keyRight = 17;

// A multi-line field of the given width and height, no margins (as after a record), editing.
struct Wrapped {
    // The default width of 40 holds five fontless characters of 8 pixels, which the expected
    // breaks and offsets in the fontless tests build on. The margins are zeroed so the whole width
    // of rect is there for text; a margin of 8 pixels would cost one character a line and shift
    // those breaks.
    explicit Wrapped(int32_t w = 40, int32_t h = 100) {
        edit = new TextEditControl;
        edit->rect = {0, 0, w, h};
        edit->multiLine = true;
        edit->item.setLeftMargin(0);
        edit->item.setRightMargin(0);
        owner.form.addControl(edit);
    }
    // updateScroll runs here so that view, scrollY and verticalShown can be read straight after
    // the text is set. Tests that need another rect, font, multiLine value or bar mode set it
    // before calling this, because nothing else in the fixture refreshes the scrolling.
    void setText(const std::string& t) {
        edit->setText(t);
        edit->updateScroll();
    }
    // start and length count bytes, and a line's closing feed is part of its length. "ab\ncd"
    // therefore gives "ab\n" and "cd", and joining the pieces restores the text.
    std::vector<std::string> lineTexts() const {
        std::vector<std::string> out;
        for (const TextEditControl::Line& l : edit->lines())
            out.push_back(edit->text().substr(static_cast<size_t>(l.start), static_cast<size_t>(l.length)));
        return out;
    }
    std::vector<int32_t> lineWidths() const {
        std::vector<int32_t> out;
        for (const TextEditControl::Line& l : edit->lines())
            out.push_back(l.width);
        return out;
    }
    // The caret and its trailing flag are written after editing has begun, so the test's position
    // is the one that stands. At a wrap the index alone is ambiguous: it is both the end of the
    // upper line and the start of the lower one, and trailing chooses the upper.
    void beginEditing(int32_t caret, bool trailing = false) {
        edit->beginEditing();
        edit->caret = caret;
        edit->caretTrailing = trailing;
    }
    // Returns what the field's handler returns, that is whether it took the key. A key that leaves
    // the caret where it is can still be taken, as Up on the first line is.
    bool key(uint32_t code) {
        UIA::KeyEventData k;
        k.keyCode = code;
        k.firstPress = true;
        return edit->handleEvent(1100, &k);
    }
    OwnerForm owner{300, 300};
    TextEditControl* edit;
};

TEST(TextEditLayoutTest, LinesBreakAtTheirBreakCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
        // The expected width can be smaller than the line's text: a closing feed and the space a
        // line breaks after are not counted, so "ab " before "cdefg" is 16 and not 24. Spaces that
        // start a line do count, so "   fg" is 40. Without a font the fit goes by characters but
        // the width by bytes: five kana fit in 40 pixels and, at three bytes each, report 15 * 8 =
        // 120.
        std::vector<int32_t> widths;
        bool trim = false;
    };
    // 40 pixels: five fontless characters a line.
    const Case cases[] = {
        {"a word wider than the view breaks at the fit end", "abcdefgh", {"abcde", "fgh"}, {40, 24}},
        {"a line feed belongs to its line", "ab\ncd", {"ab\n", "cd"}, {16, 16}},
        {"a space at the fit end starts the next line", "abcde fg", {"abcde", " fg"}, {40, 24}},
        {"a space before the fit end ends its line", "ab cdefg", {"ab ", "cdefg"}, {16, 40}},
        {"ideographs break without spaces",
         "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A\xE3\x81\x8B\xE3\x81\x8D",
         {"\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A", "\xE3\x81\x8B\xE3\x81\x8D"},
         {120, 48}},
        {"a kana after a space-free run",
         "ab \xE3\x81\x82\xE3\x81\x84\xE3\x81\x86",
         {"ab \xE3\x81\x82\xE3\x81\x84", "\xE3\x81\x86"},
         {72, 24}},
        {"an empty text is one line", "", {""}, {0}},
        {"a final line feed leaves an empty line for the caret", "ab\n", {"ab\n", ""}, {16, 0}},
        {"spaces at a wrap stay on the next line", "abcde   fg", {"abcde", "   fg"}, {40, 40}},
        {"trimmed spaces stay on the wrapped line", "abcde   fg", {"abcde   ", "fg"}, {40, 16}, true},
    };
    for (const Case& c : cases) {
        Wrapped f;
        // The last two cases share one text. By default the three spaces open the second line,
        // giving it 3 + 2 characters and 40 pixels. With trimming they stay on the first line,
        // whose width remains 40 because they are left out of it, and "fg" alone makes 16.
        if (c.trim) {
            f.edit->readOnly = 1;
            f.edit->trimWrappedSpaces = true;
        }
        f.setText(c.text);
        EXPECT_EQ(f.lineTexts(), c.lines) << c.name;
        EXPECT_EQ(f.lineWidths(), c.widths) << c.name;
    }
}

TEST(TextEditLayoutTest, NextLineReportsTheLastLineWithoutANextStartAndNarrowViewsTakeOneCharacter) {
    Wrapped f;
    f.setText("abc");
    int32_t length = -1, width = -1;
    // The return value is the start of the following line, or -1 when the line reaches the end of
    // the text. Without a fourth argument the field's own 40 pixels apply, so the 24 pixels of
    // "abc" fit on one line.
    EXPECT_EQ(f.edit->nextLine(0, length, width), -1);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(width, 24);
    // Starting at the text's end is allowed and yields an empty last line; it is how a caret after
    // a final line feed gets a line to stand on.
    EXPECT_EQ(f.edit->nextLine(3, length, width), -1);
    EXPECT_EQ(length, 0);
    // Here 4 pixels are available for characters of 8. Taking one character regardless keeps the
    // start moving forward, so a loop that walks the lines ends even in a view that is too narrow.
    // The width of 0 marks that nothing fitted.
    EXPECT_EQ(f.edit->nextLine(0, length, width, 4), 1) << "nothing fits: one character, not drawn";
    EXPECT_EQ(length, 1);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(f.edit->nextLine(0, length, width, 16), 2);
    EXPECT_EQ(length, 2);

    // The pitch and the content height follow the lines; one line is a content of 1.
    EXPECT_EQ(f.edit->verticalLineStep(), 8);
    int32_t cw = 0, ch = 0;
    f.edit->getContentSize(cw, ch);
    EXPECT_EQ(cw, 1);
    EXPECT_EQ(ch, 1);
    f.setText("abcdefghijk");
    f.edit->getContentSize(cw, ch);
    // Eleven characters at five a line make lines of 5, 5 and 1, hence three pitches of 8.
    EXPECT_EQ(ch, 3 * 8);
}

TEST(TextEditLayoutTest, TheLinePitchIsTwelveTenthsOfTheFontOrTwoPixelsMore) {
    const uint32_t small =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 6, 0xFF000000));
    const uint32_t large =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 30, 0xFF000000));
    for (uint32_t id : {small, large}) {
        Wrapped f;
        ASSERT_TRUE(f.edit->setFontId(f.edit->item.font, static_cast<int32_t>(id)));
        const int32_t h = f.edit->item.fontRef().get()->lineHeight();
        // The two rules meet for line heights 10 to 14. Below that the two extra pixels win: a
        // height of 7 gives max(8, 9) = 9. From 15 on the tenths win: 20 gives max(24, 22) = 24.
        // The division is done in integers, so the order of multiplying and dividing matters.
        EXPECT_EQ(f.edit->verticalLineStep(), std::max(h * 12 / 10, h + 2)) << h;
        EXPECT_GT(f.edit->verticalLineStep(), h);
    }
}

TEST(TextEditLayoutTest, ClicksLandOnLinesAndPastAWrappedEndSetTrailing) {
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFF000000));
    Wrapped f(120, 200);
    ASSERT_TRUE(f.edit->setFontId(f.edit->item.font, static_cast<int32_t>(fontId)));
    f.setText("alpha beta gamma delta\nend");
    const std::vector<TextEditControl::Line> ls = f.edit->lines();
    ASSERT_GE(ls.size(), 3u);
    const int32_t d = f.edit->verticalLineStep();
    bool trailing = false;
    // Past the end of the first (wrapped) line: its end, shown there.
    EXPECT_EQ(f.edit->indexAtPoint(119, d / 2, trailing), ls[0].end());
    EXPECT_TRUE(trailing);
    EXPECT_EQ(f.edit->lineOfIndex(ls[0].end(), true), 0);
    EXPECT_EQ(f.edit->lineOfIndex(ls[0].end(), false), 1);
    // The start of the second line.
    EXPECT_EQ(f.edit->indexAtPoint(0, d + d / 2, trailing), ls[1].start);
    EXPECT_FALSE(trailing);
    // Past the end of the line ended by the line feed: before the line feed.
    const size_t fed = ls.size() - 2;
    EXPECT_EQ(f.edit->indexAtPoint(119, static_cast<int32_t>(fed) * d + d / 2, trailing), ls[fed].end() - 1);
    EXPECT_FALSE(trailing);
    // Preset to true so that a write of false would show. The clicks on lines above do write the
    // flag, so callers need to give it a value before a click that may land below the text.
    trailing = true;
    EXPECT_EQ(f.edit->indexAtPoint(5, 190, trailing), static_cast<int32_t>(f.edit->text().size()));
    EXPECT_TRUE(trailing) << "below every line: the text length, trailing untouched";

    // A press and release put the caret there with its trailing flag.
    UIA::MouseEventData press = TESTS::mouseAt(119, d / 2);
    f.edit->handleEvent(UIA::EventId::mouseButton, &press);
    UIA::MouseEventData release = TESTS::mouseAt(119, d / 2, 1, 2);
    f.edit->handleEvent(UIA::EventId::mouseButton, &release);
    EXPECT_EQ(f.edit->caret, ls[0].end());
    EXPECT_TRUE(f.edit->caretTrailing);
}

TEST(TextEditLayoutTest, CaretMovesFollowTheLines) {
    struct Case {
        const char* name;
        const char* text;
        int32_t caret;
        bool trailing;
        uint32_t key;
        // The offsets follow from the line starts. In fed the lines start at 0, 5 and 10 and the
        // text ends at 12, so Down from 2 is two characters into the line at 5, which is 7. In
        // uneven the second line starts at 3, so Down from the trailing end of "ab ", three
        // characters in, gives 3 + 3 = 6; the closing space counts for the caret although the
        // line's width leaves it out.
        int32_t caretAfter;
        bool trailingAfter;
    };
    // "abcd " | "efgh\n" | "ij" and "ab " | "cdefg", five fontless characters a line.
    const char* fed = "abcd efgh\nij";
    // Up from 8 asks for 40 pixels on a line with only three characters, so the caret stops at
    // index 3. That index also starts the second line, so trailing has to be set or the caret
    // would seem not to have left it.
    const char* uneven = "ab cdefg";
    const Case cases[] = {
        {"Down keeps the pixel distance", fed, 2, false, keyDown, 7, false},
        {"Up keeps the pixel distance", fed, 7, false, keyUp, 2, false},
        {"Up from the last line", fed, 11, false, keyUp, 6, false},
        {"Up on the first line stays", fed, 0, false, keyUp, 0, false},
        {"Down on the last line stays", fed, 11, false, keyDown, 11, false},
        {"End of a wrapped line is its end, trailing", fed, 1, false, keyEnd, 5, true},
        {"End of a line feed's line stops before it", fed, 7, false, keyEnd, 9, false},
        {"Home goes to the line start", fed, 8, false, keyHome, 5, false},
        {"Ctrl+Home goes to the text start", fed, 11, false, keyHome | ctrlBit, 0, false},
        {"Ctrl+End goes to the text end", fed, 3, false, keyEnd | ctrlBit, 12, false},
        {"Right into a wrap shows the caret at the upper end", fed, 4, false, keyRight, 5, true},
        {"Right at the upper end only clears trailing", fed, 5, true, keyRight, 5, false},
        {"Left at a wrapped line's start only sets trailing", fed, 5, false, keyLeft, 5, true},
        {"Left from the upper end moves a character", fed, 5, true, keyLeft, 4, false},
        {"Right over a line feed has no trailing position", fed, 9, false, keyRight, 10, false},
        {"Left over a line feed has none either", fed, 10, false, keyLeft, 9, false},
        {"Up past the shorter line's content: its end, trailing", uneven, 8, false, keyUp, 3, true},
        {"Down from the upper end", uneven, 3, true, keyDown, 6, false},
        {"Down past a shorter next line stops at its end", "abcde fg", 4, false, keyDown, 8, false},
    };
    for (const Case& c : cases) {
        Wrapped f;
        f.setText(c.text);
        f.beginEditing(c.caret, c.trailing);
        // The key has to be taken in every case, including those where the caret cannot move.
        EXPECT_TRUE(f.key(c.key)) << c.name;
        EXPECT_EQ(f.edit->caret, c.caretAfter) << c.name;
        EXPECT_EQ(f.edit->caretTrailing, c.trailingAfter) << c.name;
    }
}

TEST(TextEditLayoutTest, ShiftMovesBetweenLinesSelectAndEnterShowsTheNewLine) {
    Wrapped f;
    f.setText("abcd efgh\nij");
    f.beginEditing(2);
    EXPECT_TRUE(f.key(keyDown | shiftBit));
    // The anchor stays where the move began while activeEnd follows the caret: two characters into
    // the first line, then two into the second, 5 + 2 = 7. The plain Down that follows drops the
    // selection.
    EXPECT_EQ(f.edit->anchor, 2);
    EXPECT_EQ(f.edit->activeEnd, 7);
    EXPECT_TRUE(f.key(keyDown));
    EXPECT_FALSE(f.edit->hasSelection());

    Wrapped g;
    g.setText("ab");
    g.beginEditing(2);
    g.key(keyEnter);
    EXPECT_EQ(g.edit->text(), "ab\n");
    EXPECT_EQ(g.edit->lineOfIndex(g.edit->caret, g.edit->caretTrailing), 1) << "the caret is on the new line";
    g.key(keyEnter);
    UIA::TextEventData typed;
    typed.text = "x";
    g.edit->handleEvent(1102, &typed);
    EXPECT_EQ(g.edit->text(), "ab\n\nx");
    EXPECT_EQ(g.edit->lineOfIndex(g.edit->caret, false), 2);
    // Single-line fields take no Up or Down.
    Wrapped single;
    single.edit->multiLine = false;
    single.setText("ab");
    single.beginEditing(1);
    // The result must be false and not merely leave the caret still, so that the caller can tell
    // the field did not use the key.
    EXPECT_FALSE(single.key(keyUp));
    EXPECT_FALSE(single.key(keyDown));
}

TEST(TextEditLayoutTest, TheCaretsLineIsScrolledIntoView) {
    // Three lines of 8 pixels in view, ten lines of text.
    Wrapped f(40, 24);
    f.edit->setVerticalScrollBarMode(0);
    f.setText("a\nb\nc\nd\ne\nf\ng\nh\ni\nj");
    f.beginEditing(0);
    const int32_t d = f.edit->verticalLineStep();
    const int32_t h = f.edit->view.bottom - f.edit->view.top;
    // The numbers below rest on exactly three lines of 8 pixels being in view, so the test stops
    // here if the view has another height.
    ASSERT_EQ(h, 24);
    for (int32_t line = 1; line < 10; ++line) {
        f.key(keyDown);
        const int32_t k = f.edit->lineOfIndex(f.edit->caret, f.edit->caretTrailing);
        ASSERT_EQ(k, line);
        EXPECT_GE(k * d + f.edit->scrollY, 0) << line;
        EXPECT_LE((k + 1) * d + f.edit->scrollY, h) << line;
    }
    EXPECT_EQ(f.edit->scrollY, h - 10 * d) << "the last line sits at the bottom";
    f.key(keyHome | ctrlBit);
    EXPECT_EQ(f.edit->scrollY, 0);
    f.edit->scrollLineIntoView(5);
    EXPECT_EQ(f.edit->scrollY, h - 6 * d);
    f.edit->scrollLineIntoView(4);
    EXPECT_EQ(f.edit->scrollY, h - 6 * d) << "a line in view scrolls nothing";
    f.edit->scrollLineIntoView(1);
    EXPECT_EQ(f.edit->scrollY, -d);
}

TEST(TextEditLayoutTest, SingleLineClicksFollowTheAlignmentAndStepBackLeftOfAScrolledField) {
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFF000000));
    struct Case {
        const char* name;
        uint32_t align;
        // Index of the first character drawn. A non-zero value means the field is scrolled
        // sideways, and the text then starts at the view's left edge.
        int32_t firstVisible;
        int32_t characters; // the click lands this many characters of "abcdef" past the text's start
        int32_t dx;         // pixels added to that
        int32_t expected;
    };
    const Case cases[] = {
        {"left aligned", DETAIL::TextItem::AlignStart, 0, 1, 1, 1},
        {"right aligned: the text hugs the right edge", DETAIL::TextItem::AlignEnd, 0, 1, 1, 1},
        {"centred", DETAIL::TextItem::AlignCentre, 0, 2, 1, 2},
        {"left of an unscrolled field", DETAIL::TextItem::AlignStart, 0, 0, -6, 0},
        {"left of a scrolled field steps back one more", DETAIL::TextItem::AlignStart, 2, 0, -6, 1},
        {"inside a scrolled field", DETAIL::TextItem::AlignStart, 2, 1, 1, 3},
    };
    for (const Case& c : cases) {
        Wrapped f(200, 24);
        f.edit->multiLine = false;
        ASSERT_TRUE(f.edit->setFontId(f.edit->item.font, static_cast<int32_t>(fontId)));
        const Font* font = f.edit->item.fontRef().get();
        f.setText("abcdef");
        f.edit->item.hAlign = c.align;
        f.edit->firstVisible = c.firstVisible;
        const int32_t w = f.edit->view.right - f.edit->view.left;
        int32_t start = f.edit->view.left;
        if (c.firstVisible == 0 && c.align == DETAIL::TextItem::AlignEnd)
            start += w - font->textWidth("abcdef", 6);
        if (c.firstVisible == 0 && c.align == DETAIL::TextItem::AlignCentre)
            start += (w - font->textWidth("abcdef", 6)) / 2;
        // Pointer arithmetic on the literal: an offset of 2 gives "cdef", so the click is measured
        // from the first character that is drawn. One character and one pixel further on lies just
        // after "c", which is index 3 in the whole text.
        const char* from = "abcdef" + c.firstVisible;
        const int32_t x = start + font->textWidth(from, c.characters) + c.dx;
        // Starts as true because a single-line field has no wrapped end: the call has to set it to
        // false, also for clicks left of the text.
        bool trailing = true;
        EXPECT_EQ(f.edit->indexAtPoint(x, 10, trailing), c.expected) << c.name;
        EXPECT_FALSE(trailing) << c.name;
    }
}

// Line k holds k + 1 letters, so the width of the ink in a row band tells which line it shows.
TEST(TextEditLayoutTest, AScrolledFieldDrawsTheLinesInViewWithItsBar) {
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFF000000));
    Wrapped f(200, 60);
    // The same size as before, but away from the picture's corner, so drawing that forgets the
    // field's position misses the places read below. It comes before setText, which refreshes the
    // view.
    f.edit->rect = {10, 10, 210, 70};
    ASSERT_TRUE(f.edit->setFontId(f.edit->item.font, static_cast<int32_t>(fontId)));
    Font* font = f.edit->item.fontRef().get();
    // The caret's colour is kept on the font. It differs from the black text and the white ground,
    // so a pixel's exact value tells them apart.
    font->caretColour = 0xFFD02020;
    std::string text;
    for (int k = 0; k < 10; ++k)
        text += std::string(static_cast<size_t>(k + 1), 'H') + (k < 9 ? "\n" : "");
    f.setText(text);
    const int32_t d = f.edit->verticalLineStep();
    ASSERT_TRUE(f.edit->verticalShown) << "ten lines do not fit: the bar shows";
    const int32_t h = f.edit->view.bottom - f.edit->view.top;
    const int32_t shown = h / d;
    ASSERT_GE(shown, 2);
    // The caret on line 6: lines 7 - shown .. 6 are in view, the last one at the bottom.
    f.beginEditing(f.edit->lines()[6].start + 2);
    // Set directly, so that draw paints the caret whose pixel is read further down.
    f.edit->caretOn = true;
    f.edit->scrollCaretIntoView();
    EXPECT_EQ(f.edit->scrollY, h - 7 * d);

    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(220, 80, false));
    picture.fill(0xFFFFFFFF);
    f.edit->draw(picture);
    const std::filesystem::path shot =
        std::filesystem::path(std::getenv("OV_TEST_TMP") != nullptr ? std::getenv("OV_TEST_TMP") : "/tmp") /
        "text-edit-scrolled.png";
    // Saved ahead of the pixel checks, so the picture is there to look at when one of them fails.
    TESTS::savePng(picture, shot);
    const GP::Rect v = f.edit->view;
    for (int32_t line = 7 - shown; line < 7; ++line) {
        const int32_t top = v.top + line * d + f.edit->scrollY;
        // Stays -1 when the band holds no black pixel, which fails the comparison below instead of
        // passing unnoticed. Blended pixels at a letter's edge are not pure black and do not
        // count, and side bearings are part of textWidth but carry no ink; the tolerance of 3
        // covers both.
        int32_t right = -1;
        for (int32_t y = std::max(top, v.top); y < std::min(top + d, v.bottom); ++y)
            for (int32_t x = v.left; x < v.right; ++x)
                if ((TESTS::pixel(picture, x, y) & 0xFFFFFF) == 0) right = std::max(right, x);
        const std::string letters(static_cast<size_t>(line + 1), 'H');
        const int32_t expected = v.left + font->textWidth(letters.data(), line + 1);
        EXPECT_NEAR(right, expected, 3) << "the band of line " << line;
    }
    // The caret stands two letters into line 6, in its band.
    const int32_t caretX = v.left + font->textWidth("HH", 2);
    EXPECT_EQ(TESTS::pixel(picture, caretX, v.top + 6 * d + f.edit->scrollY + 2) & 0xFFFFFF, 0xD02020u);
    // Nothing is drawn over the bar.
    const GP::Rect track = f.edit->parts[DETAIL::ScrollablePane::VerticalTrack].rect;
    for (int32_t y = track.top; y < track.bottom; ++y)
        EXPECT_NE(TESTS::pixel(picture, track.left + 1, y) & 0xFFFFFF, 0u) << y;
}

// Mixed texts (Latin, kana, ideographs, line feeds, runs of spaces) at many widths, with DejaVu Sans: the
// lines cover the text without gaps and fit the view, and no key sequence puts the caret off a character
// boundary or its line out of view.
TEST(TextEditLayoutTest, LinesCoverTheTextAndCaretMovesStayOnCharacters) {
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 13, 0xFF000000));
    const char* pieces[] = {"word",
                            " ",
                            "  ",
                            "\n",
                            "longerword",
                            "\xE3\x81\x82\xE3\x81\x84",
                            "\xE4\xB8\x80",
                            "\xC3\xA9t\xC3\xA9",
                            "x"};
    const uint32_t keys[] = {keyUp,
                             keyDown,
                             keyLeft,
                             keyRight,
                             keyHome,
                             keyEnd,
                             keyUp | shiftBit,
                             keyDown | shiftBit,
                             keyRight | shiftBit,
                             keyEnd | ctrlBit};
    // A fixed seed makes each run produce the same texts and keys, so a failing round can be
    // repeated. The rounds share one sequence: an extra call to next() anywhere changes what comes
    // after it. The low eight bits are dropped because in a generator of this kind they repeat
    // after short periods.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 40; ++round) {
        Wrapped f(20 + static_cast<int32_t>(next() % 160), 60);
        ASSERT_TRUE(f.edit->setFontId(f.edit->item.font, static_cast<int32_t>(fontId)));
        std::string text;
        // Between 0 and 29 pieces, so the empty text can occur too and still has to give one line.
        const int parts = static_cast<int>(next() % 30);
        for (int i = 0; i < parts; ++i)
            text += pieces[next() % std::size(pieces)];
        f.setText(text);
        const std::vector<TextEditControl::Line> ls = f.edit->lines();
        // The bar takes its thickness from the width the lines may use, but only while it is
        // shown. The margins need no term because the fixture sets them to 0.
        const int32_t available =
            f.edit->rect.right - f.edit->rect.left - (f.edit->verticalShown ? f.edit->barThickness() : 0);
        int32_t at = 0;
        for (size_t k = 0; k < ls.size(); ++k) {
            const TextEditControl::Line& l = ls[k];
            // Each line has to start where the previous one ended. Together with the comparison of
            // the final end with the text's size, this shows that no byte is skipped or put on two
            // lines.
            ASSERT_EQ(l.start, at) << round << " line " << k << " of \"" << text << "\"";
            const bool last = k + 1 == ls.size();
            if (!last) {
                // Only the last line may be empty. An empty line earlier on would not move the
                // start forward, and the walk over the text would stand still.
                EXPECT_GT(l.length, 0) << round;
            }
            EXPECT_LE(l.width, available) << round << " line " << k;
            at = l.end();
        }
        EXPECT_EQ(at, static_cast<int32_t>(text.size())) << round;

        // A UTF-8 continuation byte has the form 10xxxxxx, so an index pointing at one is inside a
        // character. In a three-byte kana at 0, indices 0 and 3 pass while 1 and 2 do not. The
        // text's end is accepted separately because no character starts there.
        auto onBoundary = [&](int32_t i) {
            return i >= 0 && i <= static_cast<int32_t>(text.size()) &&
                   (i == static_cast<int32_t>(text.size()) ||
                    (static_cast<unsigned char>(text[static_cast<size_t>(i)]) & 0xC0) != 0x80);
        };
        f.beginEditing(0);
        for (int step = 0; step < 60; ++step) {
            // The keys move and select but do not edit, so text still matches the field's content
            // and the boundary test stays valid through the 60 steps.
            f.key(keys[next() % std::size(keys)]);
            ASSERT_TRUE(onBoundary(f.edit->caret)) << round << " step " << step << " caret " << f.edit->caret;
            if (f.edit->hasSelection()) {
                ASSERT_TRUE(onBoundary(f.edit->activeEnd)) << round;
            }
            // The trailing flag goes in as well: after End on a wrapped line the index alone would
            // name the line below, and the view checks would be made against the wrong band.
            const int32_t line = f.edit->lineOfIndex(f.edit->caret, f.edit->caretTrailing);
            const int32_t d = f.edit->verticalLineStep();
            EXPECT_GE(line * d + f.edit->scrollY, 0) << round << " step " << step;
            EXPECT_LE((line + 1) * d + f.edit->scrollY, f.edit->view.bottom - f.edit->view.top)
                << round << " step " << step;
        }
    }
}

TEST(TextEditLayoutTest, VerticalAlignmentMovesLinesThatFitAndClicksFollowThem) {
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFF000000));
    std::string many;
    // Twenty feeds give 21 lines, the last one empty, which is more than the field's height holds.
    for (int k = 0; k < 20; ++k)
        many += "line\n";
    struct Case {
        const char* name;
        uint32_t align;
        std::string text;
        // In the overflowing text "line\n" is five bytes, so a click on band 1 is expected at 5.
        // In "ab\ncd" the second line starts at 3.
        int32_t line; // the line clicked at its left end, counted in drawn bands from the block top
        int32_t expected;
    };
    const Case cases[] = {
        {"bottom: the second line", DETAIL::TextItem::AlignEnd, "ab\ncd", 1, 3},
        {"centre: the first line", DETAIL::TextItem::AlignCentre, "ab\ncd", 0, 0},
        {"overflowing lines start at the top", DETAIL::TextItem::AlignEnd, many, 0, 0},
        {"overflowing, centred", DETAIL::TextItem::AlignCentre, many, 1, 5},
    };
    for (const Case& c : cases) {
        Wrapped f(120, 100);
        ASSERT_TRUE(f.edit->setFontId(f.edit->item.font, static_cast<int32_t>(fontId)));
        f.edit->item.vAlign = c.align;
        f.setText(c.text);
        const Font* font = f.edit->item.fontRef().get();
        const int32_t d = f.edit->verticalLineStep();
        const int32_t h = f.edit->view.bottom - f.edit->view.top;
        // The block is one pitch for each line but the last, which needs just the font's own
        // height. With a view of 100, two lines, a font height of 16 and a pitch of 19, the spare
        // is 100 - 19 - 16 = 65: bottom alignment moves the block down by 65, centring by 32. When
        // the lines overflow, the spare is held at 0 and both alignments start at the top.
        const int32_t spare = std::max(0, h - d * (f.edit->lineCount() - 1) - font->lineHeight());
        const int32_t top = f.edit->view.top + (c.align == DETAIL::TextItem::AlignCentre ? spare / 2 : spare);
        bool trailing = false;
        EXPECT_EQ(f.edit->indexAtPoint(f.edit->view.left, top + c.line * d + d / 2, trailing), c.expected)
            << c.name;
    }
}

// Rows of the picture holding a colour inside the field (returns the first and last, -1 when none).
std::pair<int32_t, int32_t> rowsWith(const UIA::Picture& p, const GP::Rect& r, uint32_t rgb) {
    // Both rows are inclusive, while the rectangle's bottom and right are not: a colour filling
    // rows 10 to 19 gives {10, 19}.
    int32_t first = -1, last = -1;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            if ((TESTS::pixel(p, x, y) & 0xFFFFFF) == rgb) {
                if (first < 0) first = y;
                last = y;
                // One hit settles the row. The pair is just the outermost rows, so it does not
                // tell whether the rows between them hold the colour.
                break;
            }
    return {first, last};
}

TEST(TextEditLayoutTest, AMultiLineFieldDrawsItsLinesSelectionAndCaret) {
    const uint32_t fontId =
        TESTS::registerBytes("FNT", TESTS::trueTypeFontRecord(TESTS::dejaVuData(), 14, 0xFF000000));
    Wrapped f(160, 120);
    f.edit->rect = {20, 10, 180, 130};
    ASSERT_TRUE(f.edit->setFontId(f.edit->item.font, static_cast<int32_t>(fontId)));
    Font* font = f.edit->item.fontRef().get();
    font->highlightBackgroundColour = 0xFF3050A0;
    font->caretColour = 0xFFD02020;
    f.setText("The quick brown fox jumps over\nthe lazy dog");
    const std::vector<TextEditControl::Line> ls = f.edit->lines();
    ASSERT_GE(ls.size(), 3u);
    const int32_t d = f.edit->verticalLineStep();
    // Select from the middle of the first line into the second; the caret at the selection's end.
    f.beginEditing(ls[1].start + 3);
    f.edit->anchor = 4;
    f.edit->activeEnd = ls[1].start + 3;
    f.edit->caretOn = true;

    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(200, 140, false));
    picture.fill(0xFFFFFFFF);
    f.edit->draw(picture);
    const std::filesystem::path shot =
        std::filesystem::path(std::getenv("OV_TEST_TMP") != nullptr ? std::getenv("OV_TEST_TMP") : "/tmp") /
        "text-edit-multi-line.png";
    TESTS::savePng(picture, shot);

    const GP::Rect field = f.edit->view;
    const auto highlight = rowsWith(picture, field, 0x3050A0);
    EXPECT_EQ(highlight.first, field.top) << "the selection starts on the first line";
    // The highlight fills the full pitch and not just the font's height, so two selected lines
    // cover 2 * d rows without a gap and the last one is 2 * d - 1.
    EXPECT_EQ(highlight.second, field.top + 2 * d - 1) << "and ends on the second";
    // The first line's selected run starts after "The ", the second's at the line start.
    const int32_t selectedFrom = field.left + font->textWidth("The ", 4);
    // Read one row below the band's top, one pixel either side of the selection's start. The left
    // pixel falls in the space after "The", so it shows the bare ground.
    EXPECT_EQ(TESTS::pixel(picture, selectedFrom - 1, field.top + 1) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(TESTS::pixel(picture, selectedFrom + 1, field.top + 1) & 0xFFFFFF, 0x3050A0u);
    EXPECT_EQ(TESTS::pixel(picture, field.left + 1, field.top + d + 1) & 0xFFFFFF, 0x3050A0u);
    // Text ink on every line, the caret on the second.
    for (size_t k = 0; k < ls.size(); ++k) {
        int ink = 0;
        for (int32_t y = field.top + static_cast<int32_t>(k) * d;
             y < field.top + static_cast<int32_t>(k + 1) * d; ++y)
            for (int32_t x = field.left; x < field.right; ++x) {
                const uint32_t c = TESTS::pixel(picture, x, y) & 0xFFFFFF;
                // Anything but the ground and the highlight counts, so selected text and blended
                // letter edges are included whatever colour they come out in.
                if (c != 0xFFFFFF && c != 0x3050A0) ++ink;
            }
        EXPECT_GT(ink, 10) << "line " << k;
    }
    const auto caretRows = rowsWith(picture, field, 0xD02020);
    EXPECT_EQ(caretRows.first, field.top + d);
    // textWidth is given a pointer into the text and a byte count. Three bytes are three
    // characters here because the text is plain ASCII.
    const int32_t caretX = field.left + font->textWidth(f.edit->text().data() + ls[1].start, 3);
    EXPECT_EQ(TESTS::pixel(picture, caretX, field.top + d + 2) & 0xFFFFFF, 0xD02020u);
}

} // namespace
} // namespace OV::ZGL
