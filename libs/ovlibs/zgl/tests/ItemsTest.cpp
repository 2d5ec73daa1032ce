// Panel and text items: drawing of every panel kind, text alignment and lines, the shortening modes (paths
// under the test's own Documents folder), the selected and disabled looks, the records with their text
// conversion (checked against iconv) and their fatal versions.
#include "ZglTestSupport.h"

#include "gp/LocalizedStrings_GP.h"
#include "gp/MemoryStream_GP.h"
#include "testing/ShellWord.h"
#include "testing/TempFolder.h"
#include "zgl/Core/src/Detail/SelectableTextPanelItem_ZGL.h"
#include "zgl/Core/src/Detail/TextShortening_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace OV::ZGL {
namespace {

using DETAIL::PanelItem;
using DETAIL::SelectableTextPanelItem;
using DETAIL::TextItem;
using DETAIL::TextPanelItem;
using TESTS::Bytes;
using TESTS::registerBytes;

// The known-folder table is built once per process, so the test's Documents folder is chosen before any
// test runs.
const char* const documentsFolder = "/tmp/ov-zgl-items/Dokumente";
// Runs as a static initialiser, before main and so before the first test can look up a folder.
// SetUp checks the result, because a failed setenv would show up only as wrong path texts.
const bool documentsChosen = [] { return ::setenv("OV_FOLDER_DOCUMENTS", documentsFolder, 1) == 0; }();

constexpr int32_t cell = 5;        // every glyph of the test font is 5 pixels wide
constexpr int32_t lineHeight = 14; // and 14 high
constexpr uint32_t paper = 0xFFFFFFFF;

// The test font's glyph k is filled with 0xFF0000kk (0xFF00kk00 for the second font).
uint32_t glyphColour(uint32_t code, bool second = false) {
    // The letter a has code 0x61 and gives 0xFF000061 in the first font and 0xFF006100 in the
    // second. A single pixel thus tells both which character was drawn and with which font.
    return 0xFF000000u | (second ? (code & 0xFF) << 8 : code & 0xFF);
}

std::string monospacedStrip(bool second) {
    // One row of 256 cells of 5 pixels, 1280 wide and 14 high. Dividing x by the cell width gives
    // the character code of the column.
    std::vector<uint32_t> px(static_cast<size_t>(256 * cell) * lineHeight);
    for (int32_t y = 0; y < lineHeight; ++y)
        for (int32_t x = 0; x < 256 * cell; ++x)
            px[static_cast<size_t>(y) * 256 * cell + x] = glyphColour(x / cell, second);
    return TESTS::tga(256 * cell, lineHeight, px);
}

std::string readBack(GP::MemoryStream& stream) {
    // Stops at the current position, so storage that was reserved but not written is left out.
    return std::string(reinterpret_cast<const char*>(stream.memoryStorage.data()),
                       static_cast<size_t>(stream.memoryStorage.getPosition()));
}

// The stream reads straight from bytes, which only has to live as long as this call. The answer is
// that of the item; checking it is up to the caller.
template <typename Item> bool readRecord(Item& item, const std::string& bytes) {
    GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return item.readFromResource(stream);
}

template <typename Item> std::string writeRecord(Item& item) {
    GP::MemoryStream stream;
    stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256);
    // A failed write is reported but does not stop the test; the bytes written so far are still
    // returned.
    EXPECT_TRUE(item.writeToResource(stream));
    return readBack(stream);
}

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(documentsChosen);
        ASSERT_TRUE(manager.open(0, 0));
        // Resources stay registered for the whole process while SetUp runs for each test. The
        // statics register them once and later tests use the same ids again.
        static const uint32_t first =
            registerBytes("FNT", TESTS::pictureFontRecord(registerBytes("PICTURE", monospacedStrip(false))));
        static const uint32_t second =
            registerBytes("FNT", TESTS::pictureFontRecord(registerBytes("PICTURE", monospacedStrip(true))));
        // A strip of three 6 × 4 frames stacked: frame n filled with 0xFF1111n1... for the panel tests.
        std::vector<uint32_t> px;
        // A pixel holds its frame in the red channel, 0x10, 0x20 or 0x30, and its index within the
        // frame, 0 to 23, in the blue one. The last pixel of frame 1 is 0xFF200017, for example.
        for (uint32_t f = 0; f < 3; ++f)
            for (int i = 0; i < 24; ++i)
                px.push_back(0xFF000000u | (0x10u * (f + 1)) << 16 | uint32_t(i));
        static const uint32_t strip = registerBytes("PICTURE", TESTS::tga(6, 12, px));
        Bytes table;
        // This gives the picture its three frames. The one-frame picture of a later test uses the
        // same table with 1 in place of the 3.
        table.u32(3).i32(1).u32(strip).u32(1).u8(0).u32(1).u32(3).u32(0).i32(0).i32(0).i32(0).i32(0);
        static const uint32_t stripTable = registerBytes("PM", table.data);
        ASSERT_TRUE(manager.loadTables(stripTable, 0));
        fontId = first;
        secondFontId = second;
        stripId = strip;
        // Held for the whole test and given back in TearDown, before the manager closes.
        font = fonts()->acquire(fontId, 0);
        ASSERT_NE(font, nullptr);
        // The expected positions in the tests are computed from cell and lineHeight, so the font
        // that was really loaded is checked against them first.
        ASSERT_EQ(font->lineHeight(), lineHeight);
        ASSERT_EQ(font->textWidth("a", -1), cell);
        TESTS::makePicture(target, 80, 60, paper, true);
    }
    void TearDown() override {
        fonts()->release(fontId);
        manager.close();
    }
    FontManager* fonts() { return manager.fontManager(); }
    PictureManager* pictures() { return manager.pictureManager(); }

    // The characters drawn along a row, one per cell from x, '.' for the paper.
    std::string row(int32_t x, int32_t y, int32_t cells) {
        std::string out;
        // Reads the left-most pixel of each cell and takes its low byte as the character. This
        // works for the first font only, as the second keeps the code in the green channel. A
        // drawn full stop looks the same as paper, since both give '.'.
        for (int32_t i = 0; i < cells; ++i) {
            const uint32_t p = TESTS::pixel(target, x + i * cell, y);
            out.push_back(p == paper ? '.' : static_cast<char>(p & 0xFF));
        }
        return out;
    }

    ResourceManager manager;
    uint32_t fontId = 0, secondFontId = 0, stripId = 0;
    Font* font = nullptr;
    UIA::Picture target;
};

TEST_F(ItemsTest, PanelKindsDrawInsideTheClip) {
    PanelItem panel;
    panel.picture.id = stripId;
    ASSERT_TRUE(panel.loadPicture(pictures(), 0));
    ASSERT_NE(panel.picture.get(), nullptr);
    // As large as one frame, 6 by 4, so a frame drawn here fills the rectangle exactly.
    const GP::Rect r{10, 10, 16, 14};
    // The cases fix three rules. A solid panel fills the clip and does not look at r. A picture
    // panel puts its frame at r's corner and shows the part in the clip: the pixel at (13, 12)
    // comes from column 3, row 2, so its index is 2 * 6 + 3 = 15. A frame number beyond the last,
    // such as 7, gives the last frame.
    struct Case {
        const char* what;
        uint32_t kind;
        GP::Rect clip;
        uint32_t frame;
        int32_t x, y;
        uint32_t expected;
    } cases[] = {
        {"solid: inside the clip", 1, {12, 11, 14, 13}, 0, 12, 11, 0xFF203040},
        {"solid: in r, outside the clip", 1, {12, 11, 14, 13}, 0, 10, 10, paper},
        {"solid: clip outside r is filled", 1, {30, 30, 32, 32}, 0, 31, 31, 0xFF203040},
        {"frame at r", 2, r, 1, 10, 10, 0xFF200000},
        {"frame at r, last pixel", 2, r, 1, 15, 13, 0xFF200000 | 23},
        {"frame beyond the last", 2, r, 7, 10, 10, 0xFF300000},
        {"clipped part at the clip's corner", 2, {13, 12, 15, 14}, 0, 13, 12, 0xFF100000 | (2 * 6 + 3)},
        {"clipped part, next pixel", 2, {13, 12, 15, 14}, 0, 14, 13, 0xFF100000 | (3 * 6 + 4)},
        {"clipped part, outside the clip", 2, {13, 12, 15, 14}, 0, 12, 12, paper},
        {"clip reaching past the frame", 2, {14, 12, 30, 30}, 0, 16, 12, paper},
        {"stretched, frame 2", 3, {0, 0, 80, 60}, 2, 10, 10, 0xFF300000},
        {"nothing", 0, {0, 0, 80, 60}, 0, 10, 10, paper},
    };
    for (const Case& c : cases) {
        // A new picture for each case, as several of them expect paper where an earlier one has
        // drawn.
        TESTS::makePicture(target, 80, 60, paper, true);
        panel.kind = c.kind;
        panel.colour = 0xFF203040;
        panel.draw(target, r, c.frame, c.clip);
        EXPECT_EQ(TESTS::pixel(target, c.x, c.y), c.expected) << c.what;
    }
    // Only the far corner changes: (3, 4) stays and the 6 by 4 frame gives (9, 8).
    GP::Rect fitted{3, 4, 100, 100};
    panel.kind = 2;
    panel.fitRectToPicture(fitted);
    EXPECT_EQ(fitted, (GP::Rect{3, 4, 9, 8}));
    panel.releasePicture(pictures());
    EXPECT_EQ(panel.picture.get(), nullptr);
    // The id outlives the picture, so the panel can load it again.
    EXPECT_EQ(panel.picture.id, stripId);
}

TEST_F(ItemsTest, TextLinesAreAlignedInTheirRectangle) {
    TextItem item;
    ASSERT_TRUE(item.font.setResourceId(fontId, fonts(), 0));
    // Text is not forced into its rectangle. Two lines need 28 rows, and centred in 20 they start
    // 4 above the top, at 16. Three glyphs are 15 wide, and centred in 8 they start at 20 − 3 =
    // 17: half of −7 is rounded towards zero. Right-aligned they start at 60 − 15 = 45.
    struct Case {
        const char* what;
        std::string text;
        uint32_t hAlign, vAlign;
        GP::Rect r;
        int32_t x, y; // where the first glyph's top-left lands
        std::string firstRow;
    } cases[] = {
        {"two 14-px lines centred in 20", "ab\ncd", 0, 1, {10, 20, 60, 40}, 10, 16, "ab"},
        {"bottom", "ab", 0, 2, {10, 20, 60, 40}, 10, 26, "ab"},
        {"centred, 7 wider than the rectangle", "abc", 1, 0, {20, 20, 28, 40}, 17, 20, "abc"},
        {"right", "abc", 2, 0, {20, 20, 60, 40}, 45, 20, "abc"},
    };
    for (const Case& c : cases) {
        TESTS::makePicture(target, 80, 60, paper, true);
        item.setText(c.text);
        item.hAlign = c.hAlign;
        item.vAlign = c.vAlign;
        item.draw(target, c.r, std::nullopt, false);
        EXPECT_EQ(row(c.x, c.y, static_cast<int32_t>(c.firstRow.size())), c.firstRow) << c.what;
        // The row above must still be paper; otherwise the text could start higher and the check
        // before it would pass all the same.
        if (c.y > 0) {
            EXPECT_EQ(TESTS::pixel(target, c.x, c.y - 1), paper) << c.what;
        }
    }
    // The second of the centred lines starts 14 rows lower.
    TESTS::makePicture(target, 80, 60, paper, true);
    item.setText("ab\ncd");
    item.hAlign = 0;
    item.vAlign = 1;
    item.draw(target, {10, 20, 60, 40}, std::nullopt, false);
    // The lines start at 16 and 30, so row 29 is the last of the first line and row 30 the first
    // of the second.
    EXPECT_EQ(row(10, 30, 2), "cd");
    EXPECT_EQ(row(10, 29, 2), "ab");
    // A text given by the caller is one line, newlines and all.
    TESTS::makePicture(target, 80, 60, paper, true);
    item.vAlign = 0;
    item.draw(target, {0, 0, 80, 60}, std::string_view("xy\nz"), false);
    // The third cell stays paper, and so does the row where a second line would start, unlike with
    // a text set through setText.
    EXPECT_EQ(row(0, 0, 3), "xy.");
    EXPECT_EQ(row(0, 14, 1), ".");
    // An item does not give its font back by itself here; what setResourceId acquired is released
    // through the same manager.
    item.font.release(fonts());
}

TEST_F(ItemsTest, RecordTextsHaveTheirLinesAndEmptyTextsDrawNothing) {
    // Stored texts hold a newline as a backslash and an n, and a backslash at the very end stays
    // as it is. Versions 0 and 1 are in code page 1252, so 0xE9 becomes C3 A9; in version 2 the
    // text is UTF-8 and the stray 0xFF is dropped. That literal is split because the b after it
    // would be read as one more hex digit.
    struct Case {
        uint32_t version;
        std::string stored;
        std::string text;
        int32_t lines;
    } cases[] = {
        {1, "a\\nb", "a\nb", 2},
        {2, "a\\nb\\nc", "a\nb\nc", 3},
        {1, "", "", 0},
        {0, "x\\", "x\\", 1},
        {2,
         "a\xFF"
         "b",
         "ab", 1},
        {1, "caf\xE9", "caf\xC3\xA9", 1},
        {2, "\\n", "\n", 2},
    };
    for (const Case& c : cases) {
        TextItem item;
        // The record holds the version, the font, the two alignments and the text, in this order.
        ASSERT_TRUE(readRecord(item, Bytes{}.u32(c.version).ref(fontId).u32(1).u32(2).text(c.stored).data));
        EXPECT_EQ(item.text, c.text) << c.stored;
        // An empty text has no line at all, while a lone newline makes two empty ones.
        EXPECT_EQ(item.lineCount, c.lines) << c.stored;
        EXPECT_EQ(item.font.id, fontId);
        EXPECT_EQ(item.hAlign, 1u);
        EXPECT_EQ(item.vAlign, 2u);
    }
    TextItem empty;
    empty.font.setResourceId(fontId, fonts(), 0);
    empty.draw(target, {0, 0, 80, 60}, std::nullopt, false);
    // Sixteen cells of 5 pixels span the whole width of the picture.
    EXPECT_EQ(row(0, 0, 16), std::string(16, '.'));
    empty.font.release(fonts());
}

TEST_F(ItemsTest, WindowsCodePageTextsMatchIconv) {
    // The five bytes left out have no character in code page 1252, and iconv would stop at them.
    // As the rest stands in ascending order, the backslash is followed by a closing bracket and
    // not by an n, so no newline is made.
    std::string bytes;
    for (int b = 0x20; b <= 0xFF; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            bytes.push_back(static_cast<char>(b));
    TESTING::TempFolder folder("zgl-cp1252");
    const auto in = folder.write("in.txt", bytes);
    const std::string command = "iconv -f CP1252 -t UTF-8 " + TESTING::shellWord(in.string());
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string expected;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        expected.append(buffer, n);
    // The exit status is known only after closing the pipe. Zero means that iconv converted the
    // whole input.
    ASSERT_EQ(::pclose(pipe), 0);
    // Characters above 0x7F take two or more bytes in UTF-8, so a complete result is longer than
    // its input. This catches empty or cut output before it is used as the measure.
    ASSERT_GT(expected.size(), bytes.size());
    for (uint32_t version : {0u, 1u})
        EXPECT_EQ(DETAIL::recordText(bytes, version), expected) << version;
}

TEST_F(ItemsTest, ShorteningModes) {
    // By these cases mode 0 shortens at the end, 1 at the start and 6 in the middle, and 9 acts
    // like 0. Modes 2 to 5 treat the text as a path: 3 and 5 also put a name in brackets for a
    // known folder, 4 and 5 also drop a trailing separator.
    const std::string docs = documentsFolder;
    // A glyph is 5 wide and the ellipsis 15. At width 30 that leaves three letters, at 35 two at
    // each end. With 80, "/.../file.txt" takes 65 and fits, while adding "dddd/" would need 90.
    // With 100, "[Dokumente]/.../x.ohsv" would take 110, so the path is cut at its start instead
    // and fills the 100 exactly.
    struct Case {
        const char* what;
        std::string text;
        uint32_t mode;
        int32_t width;
        std::string result;
    } cases[] = {
        {"fits, further lines kept", "ab\ncdefgh", 0, 12, "ab\ncdefgh"},
        {"end", "abcdefgh", 0, 30, "abc..."},
        {"end, only the ellipsis", "abcdefgh", 0, 16, "..."},
        {"end, mode above 6", "abcdefgh", 9, 30, "abc..."},
        {"start", "abcdefgh", 1, 30, "...fgh"},
        {"start, ellipsis wider than the width", "abcdefgh", 1, 10, "gh"},
        {"middle", "abcdefghij", 6, 35, "ab...ij"},
        {"middle, no room for a head or a tail", "abcdefghij", 6, 16, "..."},
        {"path, one separator", "dir/verylongname", 2, 40, "...gname"},
        {"path, file only", "/a/bb/ccc/dddd/file.txt", 2, 80, "/.../file.txt"},
        {"path, grown at the end", "/a/bb/ccc/dddd/file.txt", 2, 100, "/.../dddd/file.txt"},
        {"path, grown at both ends", "/a/bb/ccc/dddd/file.txt", 2, 110, "/a/.../dddd/file.txt"},
        {"path, trailing separator removed", "/abc/", 4, 20, "/abc"},
        {"path, trailing separator kept", "/abc/", 2, 20, ".../"},
        {"known folder, fits after the replacement", docs + "/song/x.ohsv/", 5, 120,
         "[Dokumente]/song/x.ohsv"},
        {"known folder, kept by mode 2", docs + "/song/x.ohsv", 2, 130, "/tmp/.../song/x.ohsv"},
        {"known folder, then shortened", docs + "/aa/bb/cc/x.ohsv", 3, 120, "[Dokumente]/.../x.ohsv"},
        {"known folder, candidate too wide", docs + "/aa/bb/cc/x.ohsv", 3, 100, "...]/aa/bb/cc/x.ohsv"},
        {"only whole folders are known", docs + "2/x", 3, 50, "/.../x"},
    };
    auto& source = *font->primaryFont;
    for (const Case& c : cases) {
        // The result is only a view and may point into this string, so the string has to live
        // until the checks are done.
        std::string storage;
        const std::string_view result = DETAIL::shortenText(source, c.text, c.width, "...", c.mode, storage);
        EXPECT_EQ(result, c.result) << c.what;
        // Texts of several lines and texts that did not get shorter are left out. The limit is
        // never below 15, the width of the ellipsis itself.
        if (c.text.find('\n') == std::string::npos && c.result.size() < c.text.size()) {
            EXPECT_LE(source.rangeWidth(result.data(), result.data() + result.size()), std::max(c.width, 15))
                << c.what;
        }
    }
    EXPECT_EQ(DETAIL::replaceKnownFolder(docs), "[Dokumente]");
    EXPECT_EQ(DETAIL::replaceKnownFolder(docs + "/a/"), "[Dokumente]/a/");
    // The folder must match up to a separator or the end: "Dokumente2" begins with the same
    // letters but is another folder.
    EXPECT_EQ(DETAIL::replaceKnownFolder(docs + "2/x"), docs + "2/x");
    EXPECT_EQ(DETAIL::replaceKnownFolder("/elsewhere"), "/elsewhere");
    // Drawn through the item: the shortened line is what reaches the picture.
    TextItem item;
    item.font.setResourceId(fontId, fonts(), 0);
    item.setText("abcdefgh");
    item.elide = true;
    // The item's own ellipsis is used, not the one from the cases above. It takes 10 of the 30
    // pixels, which leaves four letters. The row then shows two drawn stops and one cell of paper,
    // which look alike.
    item.ellipsis = "..";
    item.draw(target, {0, 0, 30, 20}, std::nullopt, false);
    EXPECT_EQ(row(0, 0, 7), "abcd...");
    item.font.release(fonts());
}

TEST_F(ItemsTest, SelectedAndDisabledLooks) {
    const uint32_t selection = 0xFF00AA00, disabled = 0xFF7D7D7D, panelColour = 0xFFB0B0B0;
    // With a single frame the picture has no separate look for a selected or disabled cell, so the
    // item needs another way to show the state.
    const uint32_t oneFrame = registerBytes("PICTURE", TESTS::solidTga(6, 4, 0xFF445566));
    Bytes table;
    table.u32(3).i32(1).u32(oneFrame).u32(1).u8(0).u32(1).u32(1).u32(0).i32(0).i32(0).i32(0).i32(0);
    // The strip from SetUp must stay available after this second table is loaded, as the cases use
    // both pictures.
    ASSERT_TRUE(manager.loadTables(registerBytes("PM", table.data), 0));
    const uint32_t a = glyphColour('a');
    // Disabled wins over selected. A solid panel changes its colour; a picture with three frames
    // changes the frame, 1 for selected and 2 for disabled, and is not filled. With one frame,
    // disabled falls back to the fill and selected leaves the panel as it is. A fill set to go
    // over the text covers the glyphs as well.
    struct Case {
        const char* what;
        uint32_t kind;
        uint32_t pictureId;
        bool overText;
        bool selected, disabled;
        uint32_t corner; // far from the frame and the text
        uint32_t frame;  // the last pixel of the background frame
        uint32_t atText; // the first pixel of the text
    } cases[] = {
        {"normal", 1, 0, false, false, false, panelColour, panelColour, a},
        {"selected", 1, 0, false, true, false, selection, selection, a},
        {"disabled", 1, 0, false, false, true, disabled, disabled, a},
        {"selected and disabled", 1, 0, false, true, true, disabled, disabled, a},
        {"selected, fill over the text", 1, 0, true, true, false, selection, selection, selection},
        {"disabled, fill over the text", 1, 0, true, false, true, disabled, disabled, disabled},
        {"three frames, selected: frame 1", 2, stripId, false, true, false, paper, 0xFF200000 | 23, a},
        {"three frames, disabled: frame 2", 2, stripId, false, false, true, paper, 0xFF300000 | 23, a},
        {"three frames, selected and disabled: frame 2", 2, stripId, false, true, true, paper,
         0xFF300000 | 23, a},
        {"three frames, over the text: no fill", 2, stripId, true, true, false, paper, 0xFF200000 | 23, a},
        {"one frame, selected: frame 0, no fill", 2, oneFrame, false, true, false, paper, 0xFF445566, a},
        {"one frame, disabled: the fill", 2, oneFrame, false, false, true, disabled, disabled, a},
    };
    for (const Case& c : cases) {
        SelectableTextPanelItem item;
        item.kind = c.kind;
        item.picture.id = c.pictureId;
        item.selectionColour = selection;
        item.disabledColour = disabled;
        item.selectionOverText = c.overText;
        item.disabledOverText = c.overText;
        item.font.id = fontId;
        item.setText("ab");
        // Moves the text to x = 20, clear of the 6-pixel frame, so that frame and glyph can be
        // checked apart.
        item.marginLeft = 20;
        item.marginTop = 0;
        ASSERT_TRUE(item.acquireResources(pictures(), fonts(), 0));
        TESTS::makePicture(target, 80, 60, paper, true);
        item.draw(target, {0, 0, 40, 20}, {0, 0, 40, 20}, std::nullopt, c.selected, c.disabled);
        // The three points are the clip's last pixel, the frame's last pixel, whose index is 3 * 6
        // + 5 = 23, and the first pixel of the letter a.
        EXPECT_EQ(TESTS::pixel(target, 39, 19), c.corner) << c.what;
        EXPECT_EQ(TESTS::pixel(target, 5, 3), c.frame) << c.what;
        EXPECT_EQ(TESTS::pixel(target, 20, 0), c.atText) << c.what;
        EXPECT_EQ(TESTS::pixel(target, 40, 0), paper) << c.what << ": fills stay in the clip";
        // Drawing changes the item for a moment to get the look of the state. Everything must be
        // back afterwards, or the next cell drawn with the same item would inherit it.
        EXPECT_EQ(item.kind, c.kind) << c.what << ": the kind comes back";
        EXPECT_EQ(item.drawState, 0u);
        EXPECT_FALSE(item.drawSelected);
        item.releaseResources(pictures(), fonts());
    }
    // The selected font draws selected cells when it is held; a disabled cell keeps the item's font.
    SelectableTextPanelItem item;
    // No background and no margins, so the pixel at (0, 0) belongs to the glyph and shows which
    // font drew it.
    item.kind = 0;
    item.marginLeft = item.marginTop = 0;
    item.font.setResourceId(fontId, fonts(), 0);
    item.selectedFont.setResourceId(secondFontId, fonts(), 0);
    item.setText("a");
    item.draw(target, {0, 0, 40, 20}, {0, 0, 40, 20}, std::nullopt, true, false);
    EXPECT_EQ(TESTS::pixel(target, 0, 0), glyphColour('a', true));
    item.draw(target, {0, 0, 40, 20}, {0, 0, 40, 20}, std::nullopt, true, true);
    // Selected and disabled at once: the selected font is held but not used.
    EXPECT_EQ(TESTS::pixel(target, 0, 0), glyphColour('a'));
    EXPECT_EQ(&item.fontRef(), &item.font) << "outside a draw";
    item.font.release(fonts());
    item.selectedFont.release(fonts());
}

TEST_F(ItemsTest, RecordsRoundTripAndKeepWhatOlderVersionsLack) {
    SelectableTextPanelItem item;
    // The values differ from one another, so two fields swapped in writing or reading would show.
    // The top margin is negative to check that the sign survives.
    item.kind = 3;
    item.colour = 0xFF010203;
    item.picture.id = 44;
    item.font.id = fontId;
    item.hAlign = 2;
    item.vAlign = 1;
    // The text has a newline, which a record stores in its escaped form, and the euro sign, which
    // takes three bytes in UTF-8.
    item.setText("Cutoff\nResonance \xE2\x82\xAC");
    item.marginLeft = 4;
    item.marginRight = 5;
    item.marginTop = -1;
    item.marginBottom = 7;
    item.selectedFont.id = 8;
    item.disabledFont.id = 9;
    item.selectionColour = 0xFF0A0B0C;
    item.disabledColour = 0xFF0D0E0F;
    item.selectionOverText = true;
    const std::string bytes = writeRecord(item);
    SelectableTextPanelItem back;
    ASSERT_TRUE(readRecord(back, bytes));
    // Writing what was read and comparing the bytes also covers the fields that are not checked
    // one by one below.
    EXPECT_EQ(writeRecord(back), bytes);
    EXPECT_EQ(back.text, item.text);
    EXPECT_EQ(back.lineCount, 2);
    EXPECT_EQ(back.marginTop, -1);
    EXPECT_TRUE(back.selectionOverText);
    // Only one of the two flags was set, so this shows that they are not mixed up.
    EXPECT_FALSE(back.disabledOverText);

    // The text panel record alone: version 1 keeps the margins, version 0 holds nothing.
    TextPanelItem panel;
    panel.marginLeft = 9;
    // The first number is the version of the whole text panel record; the panel part, with a
    // version of its own, follows it, and then the text part.
    const std::string panelRecord = Bytes{}.u32(1).u32(1).u32(1).u32(0xFF00FF00).ref(0).data;
    const std::string textRecord = Bytes{}.u32(2).ref(fontId).u32(0).u32(0).text("x").data;
    ASSERT_TRUE(readRecord(panel, panelRecord + textRecord));
    EXPECT_EQ(panel.kind, 1u);
    EXPECT_EQ(panel.text, "x");
    EXPECT_EQ(panel.marginLeft, 9);
    // Version 0 is read without failure and changes nothing, so the text from the record before is
    // still there.
    ASSERT_TRUE(readRecord(panel, Bytes{}.u32(0).data));
    EXPECT_EQ(panel.text, "x");
    // Records cut short fail.
    for (size_t cut : {1u, 10u, 40u})
        EXPECT_FALSE(readRecord(back, bytes.substr(0, bytes.size() - cut))) << cut;
    TextItem text;
    // The length field promises 1000 bytes and 5 follow. Reading must fail and not take what is
    // there as the text.
    EXPECT_FALSE(readRecord(text, Bytes{}.u32(2).ref(1).u32(0).u32(0).u32(1000).raw("short").data));
    // A version field cut short is no newer version (which would end the process): the record fails.
    for (const std::string& cutVersion : {std::string("\x09"), std::string("\xFF\xFF\xFF")}) {
        PanelItem panelOnly;
        EXPECT_FALSE(readRecord(panelOnly, cutVersion));
        EXPECT_FALSE(readRecord(text, cutVersion));
        EXPECT_FALSE(readRecord(panel, cutVersion));
        // The record of the selectable item starts with a complete text panel record, so a valid
        // one is written first and only the version after it is cut short.
        EXPECT_FALSE(readRecord(back, writeRecord(panel) + cutVersion));
    }

    // Without a font the height is taken as 8, plus the margins. The record read above already
    // named the font, so loadFont below needs no new id and brings the height to 14.
    EXPECT_EQ(panel.lineHeight(), 8 + panel.marginTop + panel.marginBottom) << "no font held";
    panel.loadFont(fonts(), 0);
    EXPECT_EQ(panel.lineHeight(), lineHeight + panel.marginTop + panel.marginBottom);
    panel.releaseResources(pictures(), fonts());
}

TEST_F(ItemsTest, TextPanelResourcesAreAcquiredPartByPartAndReleasedByTheirManagers) {
    // An id of 1 stands for the fixture's real id, which is known only at run time; other values
    // are used as they are. The answer is false only when an id is set and its manager is missing.
    // An id that the manager does not know still gives true, with nothing held.
    struct Case {
        const char* what;
        uint32_t pictureId, fontId;
        bool givePictures, giveFonts;
        bool answer, pictureHeld, fontHeld;
    };
    const Case cases[] = {
        {"nothing to load", 0, 0, false, false, true, false, false},
        {"both from their managers", 0, 0, true, true, true, false, false},
        {"picture and font", 1, 1, true, true, true, true, true},
        {"no picture manager: false, the font still loads", 1, 1, false, true, false, false, true},
        {"no font manager: false, the picture still loads", 1, 1, true, false, false, true, false},
        {"an id the manager lacks is no failure", 99999, 1, true, true, true, false, true},
    };
    for (const Case& c : cases) {
        TextPanelItem item;
        item.picture.id = c.pictureId == 1 ? stripId : c.pictureId;
        item.font.id = c.fontId == 1 ? fontId : c.fontId;
        EXPECT_EQ(
            item.acquireResources(c.givePictures ? pictures() : nullptr, c.giveFonts ? fonts() : nullptr, 0),
            c.answer)
            << c.what;
        EXPECT_EQ(item.picture.get() != nullptr, c.pictureHeld) << c.what;
        EXPECT_EQ(item.font.get() != nullptr, c.fontHeld) << c.what;
        // Releasing without a manager keeps what the item holds; with them it gives back and keeps the ids.
        item.releaseResources(nullptr, nullptr);
        // Without its manager the item cannot give the font back, so it must keep holding it;
        // dropping the pointer would lose the font.
        EXPECT_EQ(item.font.get() != nullptr, c.fontHeld) << c.what;
        item.releaseResources(pictures(), fonts());
        EXPECT_EQ(item.picture.get(), nullptr) << c.what;
        EXPECT_EQ(item.font.get(), nullptr) << c.what;
        EXPECT_EQ(item.font.id, c.fontId == 1 ? fontId : c.fontId) << c.what;
        // The ids are still set after the release, so the same item can acquire everything again.
        if (c.fontHeld) {
            EXPECT_TRUE(item.acquireResources(pictures(), fonts(), 0)) << c.what;
            EXPECT_NE(item.font.get(), nullptr) << c.what << ": the same font again";
            item.releaseResources(pictures(), fonts());
        }
    }
}

TEST_F(ItemsTest, CopySettingsReportsWhatChanged) {
    TextPanelItem a, b;
    b.font.id = 77;
    // The qualified call runs the copy of the text part alone. The new font id is taken over, but
    // it does not count as a change; a new ellipsis below does.
    EXPECT_FALSE(a.TextItem::copySettings(b)) << "a font id alone";
    EXPECT_EQ(a.font.id, 77u);
    b.picture.id = 5;
    EXPECT_FALSE(a.PanelItem::copySettings(b)) << "a picture id alone";
    b.ellipsis = "~";
    EXPECT_TRUE(a.TextItem::copySettings(b));
    b.colour = 1;
    // As with the text part, a picture id alone was no change, but a colour is one.
    EXPECT_TRUE(a.PanelItem::copySettings(b));
    b.marginRight = 12;
    b.elide = true;
    a.copySettings(b);
    EXPECT_EQ(a.marginRight, 12);
    // It was set in b before the copy, so false here means that it was passed over.
    EXPECT_FALSE(a.elide) << "elide is not copied";
}

// Registers the catalogue as the table of the language "ZZT", translates record texts and ends the
// process with 0 when each came out as expected.
[[noreturn]] void translateInOwnProcess(const std::string& catalogue) {
    // The language is chosen before the first text is translated, because the table is loaded once
    // and stays.
    GP::setLanguageCode("ZZT");
    // The resource is registered by address, so the bytes must stay in place until the process
    // ends. A static does that, and as this function never returns it is set only once.
    static const std::string kept = catalogue;
    GP::registerResource(GP::internName("LOCA"), GP::internName("resources_ZZT"), 39990,
                         {reinterpret_cast<const uint8_t*>(kept.data()), static_cast<uint32_t>(kept.size())});
    struct Case {
        std::string stored;
        std::string text;
    } cases[] = {
        {"Cutoff", "Grenzfrequenz"}, {"Env\\nAmount", "H\xC3\xBCllkurve\nMenge"}, {"Other", "Other"}};
    int failures = 0;
    for (const Case& c : cases) {
        // Texts without an entry, such as "Other", come back unchanged. The lookup uses the stored
        // form with backslash and n; the newline is made in the translation afterwards.
        const std::string got = DETAIL::recordText(c.stored, 1);
        if (got != c.text) {
            std::fprintf(stderr, "%s gave %s\n", c.stored.c_str(), got.c_str());
            ++failures;
        }
    }
    std::exit(failures == 0 ? 0 : 1);
}

TEST(ItemRecords, TextsAreTranslatedBeforeTheirNewlinesAreMade) {
    // The translation table loads once per process, so the check runs in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In this style the child process runs the test again from its start, so it builds its own
    // catalogue, and its translation table has not been loaded yet. In the file the backslash is
    // doubled, so that msgfmt keeps a backslash and an n and does not make a newline.
    TESTING::TempFolder folder("zgl-loca");
    const auto po =
        folder.write("t.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                             "msgid \"Cutoff\"\nmsgstr \"Grenzfrequenz\"\n\n"
                             "msgid \"Env\\\\nAmount\"\nmsgstr \"H\xC3\xBCllkurve\\\\nMenge\"\n");
    const auto mo = folder / "t.mo";
    // Needs msgfmt on the path; without a compiled catalogue there would be nothing to translate
    // with.
    ASSERT_EQ(
        std::system(
            ("msgfmt -o " + TESTING::shellWord(mo.string()) + " " + TESTING::shellWord(po.string())).c_str()),
        0);
    const std::string catalogue = TESTS::fileBytes(mo);
    EXPECT_EXIT(translateInOwnProcess(catalogue), ::testing::ExitedWithCode(0), "");
}

TEST(ItemRecords, NewerVersionsEndTheProcess) {
    // The panel version 2 and the text version 3 are one above what the other tests read. The last
    // record begins with a text panel of version 0, which holds nothing, so its second number is
    // already the version of the selectable part.
    struct Case {
        const char* message;
        std::string record;
    } cases[] = {
        {"Invalid Panel Item resource version!", Bytes{}.u32(2).data},
        {"Invalid Text Item resource version!", Bytes{}.u32(3).data},
        {"Invalid TextPanel Item resource version!", Bytes{}.u32(3).data},
        {"Invalid SelTextPanel Item resource version!", Bytes{}.u32(0).u32(2).data},
    };
    // The read runs in a child process, which must end with status 1 and print the message to
    // standard error; the test process itself goes on.
    EXPECT_EXIT(
        {
            PanelItem item;
            readRecord(item, cases[0].record);
        },
        ::testing::ExitedWithCode(1), cases[0].message);
    EXPECT_EXIT(
        {
            TextItem item;
            readRecord(item, cases[1].record);
        },
        ::testing::ExitedWithCode(1), cases[1].message);
    EXPECT_EXIT(
        {
            TextPanelItem item;
            readRecord(item, cases[2].record);
        },
        ::testing::ExitedWithCode(1), cases[2].message);
    // The text panel part must be read without complaint first; only then does the item reach its
    // own version, which this message names.
    EXPECT_EXIT(
        {
            SelectableTextPanelItem item;
            readRecord(item, cases[3].record);
        },
        ::testing::ExitedWithCode(1), cases[3].message);
}

} // namespace
} // namespace OV::ZGL
