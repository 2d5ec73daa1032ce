/*
 * Checks the conversions between UTF-8, UTF-16 and older encodings, and the case mapping,
 * comparison and search built on UTF-8. Two ways of handling bad input run through the tests: the
 * converting and repairing functions drop malformed sequences, while the strict ones throw
 * std::out_of_range with one fixed message. Positions, counts and lengths in UTF-8 text are in
 * bytes, even where the work goes by code point. Two tests compare whole code pages, one with the
 * iconv tool and one with a table written out here.
 */
#include "gp/InvalidUtf8_GP.h"
#include "gp/TextConversion_GP.h"

#include "TextTestTools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OV::GP;

namespace {

// The strict functions share this message, and the tests compare it word for word.
const char* const kInvalidUtf8 = "Invalid UTF-8 sequence encountered while trying to encode UTF-32 character";

std::u16string units(std::initializer_list<char16_t> list) {
    return std::u16string(list);
}

// Returns the message of a std::out_of_range, or a marker that matches no expected text if nothing
// was thrown. An exception of another type passes through and fails the test.
template <typename F> std::string outOfRangeText(F f) {
    try {
        f();
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "<no exception>";
}

} // namespace

// --- UTF-8 and UTF-16 ---------------------------------------------------------------------------------

TEST(Utf16ToUtf8, ConvertsAndDropsUnpairedSurrogates) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    // A surrogate pair joins into one code point: 0xD83D gives 0x3D << 10 = 0xF400, 0xDE00 gives
    // 0x200, and with 0x10000 added that is U+1F600, four bytes in UTF-8. A lone low surrogate
    // drops only itself, unlike the high one below. A zero unit is ordinary text when the length
    // is known.
    const Case cases[] = {
        {units({'h', 0xE9, 'l'}), "h\xC3\xA9l"},
        {units({0x20AC}), "\xE2\x82\xAC"},
        {units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
        // A high surrogate takes the unit after it down with it.
        {units({'A', 0xD800, 'B', 'C'}), "AC"},
        {units({'A', 0xDC00, 'B'}), "AB"},
        {units({'A', 'B', 0xD800}), "AB"},
        {units({'a', 0, 'b'}), std::string("a\0b", 3)},
        {u"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUtf8(c.in), c.out);
        EXPECT_EQ(toUtf8String(c.in), c.out);
        // The text already there must survive, as the function appends.
        std::string appended = "x";
        appendUtf16AsUtf8(appended, c.in.data(), c.in.size());
        EXPECT_EQ(appended, (c.in.empty() ? "x" : "x" + c.out));
    }
}

TEST(Utf16ToUtf8, NulTerminatedFormsStopAtTheFirstZeroUnit) {
    // The 'b' after the zero unit shows whether a pointer form reads too far.
    const std::u16string text = units({'a', 0xE9, 0, 'b'});
    EXPECT_EQ(toUtf8(text.c_str()), "a\xC3\xA9");
    EXPECT_EQ(wideToUtf8(text.c_str()), "a\xC3\xA9");
    // The cast picks the pointer overload; a null pointer counts as empty text.
    EXPECT_EQ(toUtf8(static_cast<const char16_t*>(nullptr)), "");

    std::string out = ">";
    // SIZE_MAX as the count means that the text ends at its first zero unit.
    appendUtf16AsUtf8(out, text.c_str(), SIZE_MAX);
    EXPECT_EQ(out, ">a\xC3\xA9");
    // A null source or a count of zero leaves the output as it was.
    appendUtf16AsUtf8(out, nullptr, 3);
    appendUtf16AsUtf8(out, text.c_str(), 0);
    EXPECT_EQ(out, ">a\xC3\xA9");
}

TEST(Utf8ToUtf16, ConvertsAndDropsMalformedSequences) {
    struct Case {
        std::string in;
        std::u16string out;
    };
    // Malformed sequences vanish whole, with no replacement character: an overlong NUL, an encoded
    // surrogate, a value above U+10FFFF and a sequence cut at the end. The literals are split
    // before "b" because a hex escape takes in every hex digit that follows, so \xFFb would be
    // read as one escape.
    const Case cases[] = {
        {"h\xC3\xA9l", units({'h', 0xE9, 'l'})},
        {"\xF0\x9F\x98\x80", units({0xD83D, 0xDE00})},
        {"a\xFF"
         "b",
         u"ab"},
        {"a\xC0\x80"
         "b",
         u"ab"},
        {"a\xED\xA0\x80"
         "b",
         u"ab"},
        {"a\xF4\x90\x80\x80"
         "b",
         u"ab"},
        {"ab\xE2\x82", u"ab"},
        {std::string("a\0b", 3), units({'a', 0, 'b'})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toWide(c.in), c.out) << c.in;
    EXPECT_EQ(toWideFromCString("h\xC3\xA9"), units({'h', 0xE9}));
    EXPECT_EQ(toWideFromCString(nullptr), u"");
}

TEST(Utf8Validation, SanitizeAndAppendDropMalformedBytes) {
    // The stray byte and the encoded surrogate go, while the valid two-byte character between them
    // stays.
    EXPECT_EQ(sanitizeUtf8("a\xFF"
                           "b\xC3\xA9\xED\xA0\x80"),
              "ab\xC3\xA9");
    EXPECT_EQ(sanitizeUtf8("plain"), "plain");

    std::string out = "x";
    const std::string bad = "a\xFF"
                            "b";
    // With an explicit length the source is validated before it is added, so the stray byte is
    // lost.
    appendValidUtf8(out, bad.data(), bad.size());
    EXPECT_EQ(out, "xab");
    appendValidUtf8(out, nullptr, 5);
    appendValidUtf8(out, bad.data(), 0);
    EXPECT_EQ(out, "xab");
    // SIZE_MAX takes a C string as it is, without validation.
    appendValidUtf8(out, bad.c_str(), SIZE_MAX);
    EXPECT_EQ(out, "xaba\xFF"
                   "b");
}

// --- Legacy encodings ---------------------------------------------------------------------------------

TEST(MultiByteToWide, EncodingsTable) {
    // Despite the function's name, both input and output are byte strings, and the output is
    // UTF-8.
    struct Case {
        std::string in;
        int encoding;
        std::string out;
    };
    // Encoding 5 is UTF-7: in "+Jjo-" the digits 9, 35 and 40 give the bits 001001 100011 101000,
    // whose first 16 are 0x263A. Encoding 6 drops bad UTF-8, while the unlisted 99 puts U+FFFD in
    // its place. In encoding 4 an incomplete or non-hex escape stays as typed, so "%4" and "%zz"
    // are kept, but "%e9" decodes to a lone byte that is not valid UTF-8 and disappears.
    const Case cases[] = {
        {"\xE9", 0, "\xC3\xA9"},
        {"\x80\x9F", 0, "\xE2\x82\xAC\xC5\xB8"},
        {"\xE9", 3, "\xC3\xA9"},
        {"\xE9", 1, "\xC3\xA9"},
        {"\x81", 0, "\xC2\x81"}, // unassigned in 1252: its C1 control, as Windows reads it
        {"\x80\xA5", 2, "\xC3\x84\xE2\x80\xA2"},
        {"Hi Mom -+Jjo--!", 5, "Hi Mom -\xE2\x98\xBA-!"},
        {"a\xFF"
         "b",
         6, "ab"},
        {"a\xC3\xA9", 6, "a\xC3\xA9"},
        {"a\xC3\xA9", 99, "a\xC3\xA9"},
        {"a\xC3\xA9", -1, "a\xC3\xA9"},
        {"a\xFF"
         "b",
         99,
         "a\xEF\xBF\xBD"
         "b"},
        // Percent-escaped UTF-8.
        {"a%41%4", 4, "aA%4"},
        {"%zz", 4, "%zz"},
        {"%e9", 4, ""},
        {"%C3%a9!", 4, "\xC3\xA9!"},
        {"100%", 4, "100%"},
        {"%4", 4, "%4"},
        {"", 0, ""},
        {"", 4, ""},
        {"", 6, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(multiByteToWide(c.in, c.encoding), c.out) << c.in << " / " << c.encoding;
}

TEST(MultiByteToWide, CodePagesStopAtNulButUtf8AndPercentFormsDoNot) {
    // The length is given so that the view includes the NUL and the 'b' behind it.
    const std::string_view view("a\0b", 3);
    for (int encoding : {0, 1, 2, 3, 5, 7, 65001})
        EXPECT_EQ(multiByteToWide(view, encoding), "a") << encoding;
    EXPECT_EQ(multiByteToWide(view, 4), std::string("a\0b", 3));
    EXPECT_EQ(multiByteToWide(view, 6), std::string("a\0b", 3));
    // The code-page forms never read past the view, terminator or not.
    const char unterminated[2] = {'x', '\xE9'};
    // The view ends before \xE9, so a read past its end would add a second character to the
    // result.
    EXPECT_EQ(multiByteToWide(std::string_view(unterminated, 1), 0), "x");
}

TEST(MultiByteToWide, LongTextsConvertWhole) {
    std::string latin(5000, '\xE9');
    // One unassigned byte in the middle must become its control character without disturbing the
    // text on either side.
    latin[2500] = '\x81';
    std::string expected;
    for (int i = 0; i < 5000; ++i)
        expected += i == 2500 ? "\xC2\x81" : "\xC3\xA9";
    EXPECT_EQ(multiByteToWide(latin, 0), expected);

    // Four-byte characters through the UTF-8 code page: surrogate pairs across many converter chunks.
    std::string emoji;
    // Each of these characters takes two UTF-16 units, so a converter that works in pieces must
    // not split a pair or lose half of it.
    for (int i = 0; i < 3001; ++i)
        emoji += "\xF0\x9F\x8E\xB9";
    EXPECT_EQ(multiByteToWide(emoji, 65001), emoji);
}

TEST(MultiByteToWide, SingleByteCodePagesAgreeWithIconv) {
    TextTestTools::TempFolder folder;
    // Each byte on a line of its own; -c leaves the line empty where iconv has no character.
    std::string input;
    // Byte 0 is left out because it would end the text, and the newline because it separates the
    // lines. That leaves 254 bytes, each on its own line.
    for (int b = 1; b < 256; ++b) {
        if (b == '\n') continue;
        input.push_back(static_cast<char>(b));
        input.push_back('\n');
    }
    const auto file = folder.write("bytes.txt", input);
    struct Case {
        const char* charset;
        int encoding;
    };
    // Mac OS Roman agrees with glibc's MACINTOSH but for two bytes (see the test below).
    for (const Case c : {Case{"CP1252", 0}, Case{"MACINTOSH", 2}}) {
        const std::string expected = TextTestTools::runTool(folder, std::string("iconv -c -f ") + c.charset +
                                                                        " -t UTF-8 '" + file.string() + "'");
        ASSERT_NE(expected, "<failed>") << c.charset;
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t nl; (nl = expected.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(expected.substr(start, nl - start));
        // Stops the test here if the count is off, because the loop below indexes the lines
        // without checking.
        ASSERT_EQ(lines.size(), 254u) << c.charset;

        size_t line = 0;
        for (int b = 1; b < 256; ++b) {
            if (b == '\n') continue;
            // Three outcomes are expected: the two bytes where the Mac tables differ, an empty
            // line where iconv has no character, and otherwise iconv's own answer. For an empty
            // line the byte becomes the control character of the same value, so 0x81 gives U+0081,
            // or C2 81 in UTF-8.
            const std::string ours = multiByteToWide(std::string(1, static_cast<char>(b)), c.encoding);
            if (c.encoding == 2 && (b == 0xC6 || b == 0xF0)) {
                // glibc: U+0394 and U+E01E.
                EXPECT_EQ(lines[line], b == 0xC6 ? "\xCE\x94" : "\xEE\x80\x9E") << "byte " << b;
            } else if (lines[line].empty())
                EXPECT_EQ(ours, std::string("\xC2") + static_cast<char>(b)) << c.charset << " byte " << b;
            else
                EXPECT_EQ(ours, lines[line]) << c.charset << " byte " << b;
            // Moves on together with b; the skipped newline has no line, so the continue above
            // rightly leaves this count alone.
            ++line;
        }
    }
}

TEST(MultiByteToWide, MacOsRomanIsApplesTableForEveryByte) {
    // Apple's Mac OS Roman, bytes 0x80-0xFF; 0x01-0x7F are ASCII and 0x00 ends the text.
    const char32_t high[128] = {
        U'\u00C4', U'\u00C5', U'\u00C7', U'\u00C9', U'\u00D1', U'\u00D6', U'\u00DC', U'\u00E1', // 0x80
        U'\u00E0', U'\u00E2', U'\u00E4', U'\u00E3', U'\u00E5', U'\u00E7', U'\u00E9', U'\u00E8', // 0x88
        U'\u00EA', U'\u00EB', U'\u00ED', U'\u00EC', U'\u00EE', U'\u00EF', U'\u00F1', U'\u00F3', // 0x90
        U'\u00F2', U'\u00F4', U'\u00F6', U'\u00F5', U'\u00FA', U'\u00F9', U'\u00FB', U'\u00FC', // 0x98
        U'\u2020', U'\u00B0', U'\u00A2', U'\u00A3', U'\u00A7', U'\u2022', U'\u00B6', U'\u00DF', // 0xA0
        U'\u00AE', U'\u00A9', U'\u2122', U'\u00B4', U'\u00A8', U'\u2260', U'\u00C6', U'\u00D8', // 0xA8
        U'\u221E', U'\u00B1', U'\u2264', U'\u2265', U'\u00A5', U'\u00B5', U'\u2202', U'\u2211', // 0xB0
        U'\u220F', U'\u03C0', U'\u222B', U'\u00AA', U'\u00BA', U'\u03A9', U'\u00E6', U'\u00F8', // 0xB8
        U'\u00BF', U'\u00A1', U'\u00AC', U'\u221A', U'\u0192', U'\u2248', U'\u2206', U'\u00AB', // 0xC0
        U'\u00BB', U'\u2026', U'\u00A0', U'\u00C0', U'\u00C3', U'\u00D5', U'\u0152', U'\u0153', // 0xC8
        U'\u2013', U'\u2014', U'\u201C', U'\u201D', U'\u2018', U'\u2019', U'\u00F7', U'\u25CA', // 0xD0
        U'\u00FF', U'\u0178', U'\u2044', U'\u20AC', U'\u2039', U'\u203A', U'\uFB01', U'\uFB02', // 0xD8
        U'\u2021', U'\u00B7', U'\u201A', U'\u201E', U'\u2030', U'\u00C2', U'\u00CA', U'\u00C1', // 0xE0
        U'\u00CB', U'\u00C8', U'\u00CD', U'\u00CE', U'\u00CF', U'\u00CC', U'\u00D3', U'\u00D4', // 0xE8
        U'\uF8FF', U'\u00D2', U'\u00DA', U'\u00DB', U'\u00D9', U'\u0131', U'\u02C6', U'\u02DC', // 0xF0
        U'\u00AF', U'\u02D8', U'\u02D9', U'\u02DA', U'\u00B8', U'\u02DD', U'\u02DB', U'\u02C7', // 0xF8
    };
    // The table starts at byte 0x80, so 0x8A is entry 10, U+00E4. Byte 0 expects empty text, since
    // a code page conversion stops there.
    const auto expectedOf = [&](int b) {
        std::string out;
        if (b != 0)
            appendUtf8(out, b < 0x80 ? static_cast<uint32_t>(b) : static_cast<uint32_t>(high[b - 0x80]));
        return out;
    };
    std::string all, allExpected;
    for (int b = 0; b < 256; ++b) {
        EXPECT_EQ(multiByteToWide(std::string(1, static_cast<char>(b)), 2), expectedOf(b)) << "byte " << b;
        // Leaving byte 0 out of the joined text matters: it comes first and would end the
        // conversion before anything was read.
        if (b != 0) {
            all.push_back(static_cast<char>(b));
            allExpected += expectedOf(b);
        }
    }
    // The same bytes in one call, to show that the result for a byte does not depend on its
    // neighbours.
    EXPECT_EQ(multiByteToWide(all, 2), allExpected);
    // The two bytes where Apple's table and glibc's part: the increment sign and the Apple logo.
    EXPECT_EQ(multiByteToWide("\xC6", 2), "\xE2\x88\x86");
    EXPECT_EQ(multiByteToWide("\xF0", 2), "\xEF\xA3\xBF");
}

// --- Strict walker --------------------------------------------------------------------------------------

TEST(StrictUtf8, MalformedSequencesThrowTheInvalidUtf8Error) {
    const std::string bad[] = {
        "\x80",
        "a\xBF",
        "\xC0\x80",         // overlong
        "\xE0\x80\xAF",     // overlong
        "\xF0\x80\x80\xAF", // overlong
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xC3(",            // missing continuation
        "ok\xC3",           // cut at the end
        "\xF8\x80\x80\x80", // five leading ones: a four-byte lead whose value is overlong
    };
    for (const std::string& text : bad) {
        // toLowerUtf8 changes its argument, so it gets a copy and the calls below still see the
        // bad text.
        std::string copy = text;
        EXPECT_EQ(outOfRangeText([&] { toLowerUtf8(copy); }), kInvalidUtf8) << text;
        // No sample contains "z", so the search has to walk on until it meets the bad sequence,
        // even at the end of "ok\xC3".
        EXPECT_EQ(outOfRangeText([&] { findText(text, "z", 0); }), kInvalidUtf8) << text;
        // The text is matched against itself: equal bytes are not enough, the sequences must also
        // be valid.
        EXPECT_EQ(outOfRangeText([&] { utf8MatchLength(text, text, 0, true); }), kInvalidUtf8) << text;
    }
    EXPECT_EQ(outOfRangeText([] { throwInvalidUtf8(); }), kInvalidUtf8);
}

// Stored rows and typed searches are outside text: their fold drops what is not UTF-8 and never throws.
TEST(StrictUtf8, RepairedLowerCaseDropsMalformedSequencesInsteadOfThrowing) {
    struct Case {
        std::string in;
        std::string lower;
    };
    // A malformed sequence goes as a unit, and folding continues behind it. U+0130 takes two bytes
    // but folds to a one-byte 'i', so the text becomes shorter.
    const Case cases[] = {
        {"A\x80"
         "B",
         "ab"},
        {"\xC3\x84\xFF", "\xC3\xA4"},
        {"Ok\xC3", "ok"},
        {"\xED\xA0\x80Z", "z"},
        {"\xC0\x80Q", "q"},
        {"\xF4\x90\x80\x80W", "w"},
        {"\xF8\x80\x80\x80V", "v"},
        // Well-formed text folds as toLowerUtf8 folds it, the rebuild included.
        {"\xCE\xA3\xCF\x83", "\xCF\x83\xCF\x83"},
        {"a\xC4\xB0z", "aiz"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_NO_THROW(toLowerRepairedUtf8(text)) << c.in;
        EXPECT_EQ(text, c.lower) << c.in;
    }
}

TEST(StrictUtf8, TransformRewritesInPlaceThenRebuildsFromTheFirstLengthChange) {
    std::string text = "xa\xC3\xA9"
                       "b";
    // The range is given as start and byte count. From 1, four bytes cover the rest of the text,
    // and mapping U+00E9 to 'e' makes it one byte shorter, so the 'b' has to move up.
    transformUtf8CodePoints(text, 1, 4, [](uint32_t cp) { return cp == 0xE9 ? 0x65u : cp; });
    EXPECT_EQ(text, "xaeb");

    // Growing code points; bytes outside the range stay as they were.
    text = "eee";
    transformUtf8CodePoints(text, 1, 1, [](uint32_t cp) { return cp == 'e' ? 0xE9u : cp; });
    EXPECT_EQ(text, "e\xC3\xA9"
                    "e");

    // A count past the end is clipped; an empty range or a start past the end changes nothing.
    text = "abc";
    transformUtf8CodePoints(text, 1, SIZE_MAX, [](uint32_t cp) { return cp + 1; });
    EXPECT_EQ(text, "acd");
    transformUtf8CodePoints(text, 1, 0, [](uint32_t) { return 0x41u; });
    // Position 3 is exactly the end of "acd", which is allowed and does nothing.
    transformUtf8CodePoints(text, 3, 5, [](uint32_t) { return 0x41u; });
    EXPECT_EQ(text, "acd");

    // A code point that starts in the range is mapped whole.
    text = "a\xC3\xA9z";
    // The count of 1 covers just the first byte of U+00E9, yet both bytes are replaced, here by
    // the three of U+20AC.
    transformUtf8CodePoints(text, 1, 1, [](uint32_t cp) { return cp == 0xE9 ? 0x20ACu : cp; });
    EXPECT_EQ(text, "a\xE2\x82\xACz");
}

TEST(StrictUtf8, CaseMappingTable) {
    struct Case {
        std::string in;
        std::string lower;
        std::string upper;
    };
    // One code point maps to one code point, which can lead to another block: U+00FF becomes
    // U+0178 in upper case. Text that is already in the wanted case must come back unchanged.
    const Case cases[] = {
        {"Preset 7", "preset 7", "PRESET 7"},
        {"\xC3\x84\xC3\xB6\xC3\x9C", "\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\x84\xC3\x96\xC3\x9C"},
        {"stra\xC3\x9F"
         "e",
         "stra\xC3\x9F"
         "e",
         "STRA\xC3\x9F"
         "E"}, // no single-character upper case for sharp s
        {"\xC3\xBF", "\xC3\xBF", "\xC5\xB8"},
        {"\xCE\xA3\xCF\x83", "\xCF\x83\xCF\x83", "\xCE\xA3\xCE\xA3"},
        {"\xD0\x96", "\xD0\xB6", "\xD0\x96"},
        // Length changes force the rebuild: dotless i and long s upper-case to ASCII.
        {"a\xC4\xB1z", "a\xC4\xB1z", "AIZ"},
        {"\xC5\xBF!", "\xC5\xBF!", "S!"},
        // Supplementary code points are left alone.
        {"\xF0\x90\x90\x80x", "\xF0\x90\x90\x80x", "\xF0\x90\x90\x80X"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Both directions start from the original input, so an error in one can't hide in the
        // other.
        std::string lower = c.in;
        toLowerUtf8(lower);
        EXPECT_EQ(lower, c.lower) << c.in;
        std::string upper = c.in;
        makeUpper(upper);
        EXPECT_EQ(upper, c.upper) << c.in;
    }
}

TEST(StrictUtf8, MakeUpperRangeTouchesOnlyItsRange) {
    struct Case {
        std::string in;
        size_t pos;
        size_t count;
        std::string out;
    };
    // Position and count are bytes: the two-byte letter needs a count of 2 to be covered in full.
    // A count beyond the end is clipped.
    const Case cases[] = {
        {"abcd", 1, 2, "aBCd"},
        {"abcd", 2, 100, "abCD"},
        {"a\xC3\xA4x", 1, 2, "a\xC3\x84x"},
        {"abcd", 0, 0, "abcd"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        makeUpperRange(text, c.pos, c.count);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST(StrictUtf8, AppendUtf8EncodesByValue) {
    struct Case {
        uint32_t codePoint;
        std::string bytes;
    };
    // The values sit on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800,
    // 0xFFFF and 0x10000. U+20AC splits into 0010, 000010 and 101100, giving E2 82 AC. The
    // surrogate 0xD800 is encoded like any other value, although the strict functions reject the
    // resulting bytes, so callers must keep surrogates out themselves.
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        std::string out = "-";
        appendUtf8(out, c.codePoint);
        EXPECT_EQ(out, "-" + c.bytes) << std::hex << c.codePoint;
    }
    std::string out;
    EXPECT_EQ(outOfRangeText([&] { appendUtf8(out, 0x110000); }),
              "Invalid UTF-32 code point U+0x110000 encountered while trying to encode UTF-16 sequence");
    // The check comes before anything is written, so the output is unchanged after the throw.
    EXPECT_TRUE(out.empty());
}

TEST(StrictUtf8, MatchLengthCountsTextBytes) {
    struct Case {
        std::string text;
        std::string prefix;
        size_t start;
        bool caseSensitive;
        size_t length;
    };
    // The result is the length of the common beginning, not a yes or no: "abc" against "abx" gives
    // 2, and "Pre" against "Preset" gives 3. A nonzero result therefore does not prove that the
    // whole prefix was found. Bytes of the text are counted, so the two-byte capital plus 'r' make
    // 3.
    const Case cases[] = {
        {"Preset", "pre", 0, false, 3}, {"Preset", "pre", 0, true, 0},
        {"Preset", "Pre", 0, true, 3},  {"My Preset", "PRESET", 3, false, 6},
        {"Pre", "Preset", 0, true, 3},  {"\xC3\x84rger", "\xC3\xA4R", 0, false, 3},
        {"abc", "abx", 0, true, 2},     {"abc", "", 0, true, 0},
        {"abc", "a", 3, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8MatchLength(c.text, c.prefix, c.start, c.caseSensitive), c.length)
            << c.text << "/" << c.prefix;
}

TEST(TextComparison, CompareTextAndEqualsIgnoreCase) {
    struct Case {
        const char* a;
        const char* b;
        bool caseSensitive;
        int result;
    };
    // Only the sign can be relied on. Ignoring case, the result is the difference of the
    // upper-cased characters, so "abc" against "ab" gives 'C' minus the terminator, or 67; with
    // case it is -1, 0 or 1. A null pointer compares equal to empty text.
    const Case cases[] = {
        {"abc", "ABD", false, 'C' - 'D'}, {"abc", "abd", true, -1}, {"abd", "abc", true, 1},
        {"abc", "abc", true, 0},          {"abc", "ABC", false, 0}, {"ab", "abc", true, -1},
        {"abc", "ab", false, 'C'},        {"\xE9", "e", true, 1}, // bytes compare unsigned
        {nullptr, "", true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareText(c.a, c.b, c.caseSensitive), c.result) << (c.a ? c.a : "null") << " " << c.b;

    EXPECT_TRUE(equalsIgnoreCaseAscii("C:", "c:"));
    EXPECT_TRUE(equalsIgnoreCaseAscii("", ""));
    EXPECT_FALSE(equalsIgnoreCaseAscii("ab", "abc"));
    // The second bytes, 0x89 and 0xA9, differ by 0x20 just as ASCII cases do, so folding that is
    // not limited to letters would wrongly call these equal.
    EXPECT_FALSE(equalsIgnoreCaseAscii("\xC3\x89", "\xC3\xA9"));
}

TEST(AsciiChecks, PureAsciiAndAsciiOrEmpty) {
    struct Case {
        std::string text;
        bool pure;
    };
    // Pure means at least one byte and nothing but 0x01 to 0x7F: empty text and an embedded NUL
    // both fail, while 0x7F passes.
    const Case cases[] = {
        {"", false}, {"abc ~", true}, {"a\x7F", true}, {"\xC3\xB6", false}, {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isPureAscii(c.text), c.pure) << c.text;
        // The conversion is all or nothing: a single non-ASCII byte empties the result instead of
        // being filtered out.
        const std::string expected = c.pure ? c.text : "";
        EXPECT_EQ(asciiOrEmpty(c.text), expected);
        EXPECT_EQ(toAscii(c.text), expected);
        EXPECT_EQ(toAsciiString(c.text), expected);
    }
    EXPECT_EQ(toAsciiFromCString("plain"), "plain");
    EXPECT_EQ(toAsciiFromCString("gr\xC3\xB6"), "");
    EXPECT_EQ(toAsciiFromCString(nullptr), "");
}

TEST(FindText, FindsByCodePointFromPosition) {
    const std::string text = "a\xC3\xA9"
                             "b";
    struct Case {
        std::string pattern;
        size_t pos;
        size_t index;
    };
    // Matching goes by code point but results are byte offsets, so 'b' is at 3 behind the two-byte
    // letter. An empty pattern is found at the start position itself. The last row matches two
    // characters and then runs out of text, which counts as not found.
    const Case cases[] = {
        {"\xC3\xA9", 0, 1},
        {"\xC3\xA9", 1, 1},
        {"c", 0, SIZE_MAX},
        {"b", 0, 3},
        {"b", 3, 3},
        {"a", 1, SIZE_MAX},
        {"", 1, 1},
        {"b", 4, SIZE_MAX},
        {"\xC3\xA9"
         "bc",
         0, SIZE_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findText(text, c.pattern, c.pos), c.index) << c.pattern << "@" << c.pos;
    // The search starts on the two-byte letter, which fills bytes 2 and 3, so the next "x" is at
    // 4.
    EXPECT_EQ(findText("xx\xC3\xA9xx", "x", 2), 4u);
}
