/*
 * Runs the text helpers over tables of inputs and expected results: number parsing, trimming,
 * replacing, token walking, hex and Base64. Helpers that change their argument get a fresh copy
 * for each row, so no row depends on another. Positions are byte offsets, and SIZE_MAX stands for
 * a failed parse or for a token that ran to the end of the text. Base64 is checked three ways:
 * fixed vectors, the system's base64 tool, and the exact error texts of bad input.
 */
#include "gp/Base64_GP.h"
#include "gp/StringUtilities_GP.h"

#include "TextTestTools.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace OV::GP;

// The result is the position just past the last digit, not a length: "a=15;b=16" from 2 gives 4,
// where the caller can go on reading.
TEST(ParseNumbers, UnsignedFromPosition) {
    struct Case {
        std::string text;
        size_t start;
        size_t result;
        unsigned value;
    };
    // A value that no row parses to, so a failed parse that still writes its output is caught.
    const unsigned kUntouched = 4242;
    // Leading blanks are skipped and counted, so "  7" ends at 3. 4294967296 is one above the
    // 32-bit maximum and must fail, not wrap to 0. In the non-ASCII row the start is already at
    // "12", yet the bytes before it still fail the parse.
    const Case cases[] = {
        {"12ab", 0, 2, 12},
        {"  7", 0, 3, 7},
        {"x", 0, SIZE_MAX, kUntouched},
        {"caf\xC3\xA9 12", 6, SIZE_MAX, kUntouched}, // any non-ASCII byte fails the parse
        {"a=15;b=16", 2, 4, 15},
        {"a=15;b=16", 7, 9, 16},
        {"4294967295", 0, 10, 4294967295u},
        {"4294967296", 0, SIZE_MAX, kUntouched},
        {"12", 5, SIZE_MAX, kUntouched},
        {"", 0, SIZE_MAX, kUntouched},
    };
    for (const Case& c : cases) {
        unsigned value = kUntouched;
        EXPECT_EQ(parseUInt(c.text, value, c.start), c.result) << c.text << "@" << c.start;
        EXPECT_EQ(value, c.value) << c.text << "@" << c.start;
    }
}

// The exponent belongs to the number: "1e3Hz" stops at 3 with 1000. A sign and a missing leading
// zero are accepted, as in "+.25".
TEST(ParseNumbers, FloatFromPosition) {
    struct Case {
        std::string text;
        size_t start;
        size_t result;
        float value;
    };
    const float kUntouched = -99.0f;
    const Case cases[] = {
        {"0.5 dB", 0, 3, 0.5f},
        {"-2.5", 0, 4, -2.5f},
        {"dB", 0, SIZE_MAX, kUntouched},
        {" 7", 1, 2, 7.0f},
        {"1e3Hz", 0, 3, 1000.0f},
        {"+.25", 0, 4, 0.25f},
        {"\xC3\xA9", 0, SIZE_MAX, kUntouched},
    };
    for (const Case& c : cases) {
        float value = kUntouched;
        EXPECT_EQ(parseFloat(c.text, value, c.start), c.result) << c.text;
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }
}

TEST(Trimming, WhitespaceSetsAndSides) {
    struct Case {
        std::string in;
        bool lineBreaks, tabs, left, right;
        std::string out;
    };
    // Blanks go whenever a side is on; the flags widen the set. With both off, the outer tab and
    // newline of "\t a b \n" stop the trimming at once. With line breaks alone the right side is
    // cleared, but the tab still holds the left.
    const Case cases[] = {
        {"\t a b \n", false, false, true, true, "\t a b \n"},
        {"\t a b \n", true, true, true, true, "a b"},
        {"\t a b \n", true, false, true, true, "\t a b"},
        {" \x0B a \x1F\x0D", true, true, true, true, "a"},
        {"   ", false, false, true, true, ""},
        {"  a  ", false, false, true, false, "a  "},
        {"  a  ", false, false, false, true, "  a"},
        {"  a  ", false, false, false, false, "  a  "},
        {"", true, true, true, true, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        trimWhitespace(text, c.lineBreaks, c.tabs, c.left, c.right);
        EXPECT_EQ(text, c.out);
    }

    // The second argument is a set, not a sequence: mixed runs of both characters go, while the
    // '=' between a and b stays.
    std::string text = "--==a=b==--";
    trimCharacters(text, "-=", true, true);
    EXPECT_EQ(text, "a=b");
    text = "xxxx";
    trimCharacters(text, "x", false, true);
    EXPECT_EQ(text, "");
}

TEST(Replacing, ReplaceAllAndCharacters) {
    struct Case {
        std::string in, pattern, replacement, out;
    };
    // Replaced text is not searched again, so "aaa" with "a" to "aa" ends at six letters instead
    // of growing forever. An empty pattern changes nothing.
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"abab", "ab", "", ""},
        {"aabb", "ab", "", "ab"}, // the occurrence the erasure forms starts before the search position
        {"abc", "", "x", "abc"},      {"a.b.c", ".", "::", "a::b::c"},
        {"xyz", "q", "r", "xyz"},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        replaceAll(text, c.pattern, c.replacement);
        EXPECT_EQ(text, c.out) << c.in << " " << c.pattern;
    }

    std::string text = "a/b/c";
    replaceChar(text, '/', "//");
    EXPECT_EQ(text, "a//b//c");
    replaceChar(text, '/', "");
    EXPECT_EQ(text, "abc");
    text = "C:\\x\\y";
    replaceCharWith(text, '\\', '/');
    EXPECT_EQ(text, "C:/x/y");
}

TEST(Replacing, TrailingCharsAndRuns) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The first character is kept even when it matches, so "///" shrinks to "/" and not to an
    // empty string.
    for (const Case& c :
         {Case{"a//", "a"}, Case{"/", "/"}, Case{"///", "/"}, Case{"a/b", "a/b"}, Case{"", ""}}) {
        std::string text = c.in;
        trimTrailingChar(text, '/');
        EXPECT_EQ(text, c.out) << c.in;
    }

    struct RunCase {
        std::string in;
        size_t pos;
        std::string out;
    };
    // The run is erased from the position forward: at 2 the blank at index 1 survives. A position
    // on another character, or past the end, changes nothing.
    for (const RunCase& c :
         {RunCase{"a   b", 1, "ab"}, RunCase{"a   b", 2, "a b"}, RunCase{"a   b", 0, "a   b"},
          RunCase{"ab  ", 2, "ab"}, RunCase{"ab", 9, "ab"}}) {
        std::string text = c.in;
        eraseCharRunAt(text, ' ', c.pos);
        EXPECT_EQ(text, c.out) << c.in << "@" << c.pos;
    }
}

TEST(Tokens, WalksWithAndWithoutEmptyTokens) {
    struct Step {
        size_t pos;
        std::string token;
        size_t result;
    };
    // Starts with old text to show that the token is overwritten even when the new one is empty.
    std::string token = "stale";
    const Step plain[] = {{0, "a", 1}, {2, "", 2}, {3, "b", SIZE_MAX}, {4, "", SIZE_MAX}};
    for (const Step& s : plain) {
        EXPECT_EQ(nextToken("a,,b", ",", token, s.pos, false), s.result) << s.pos;
        EXPECT_EQ(token, s.token) << s.pos;
    }
    // With the last argument true, empty tokens are skipped: the delimiter at 2 is passed over and
    // "b" is returned.
    EXPECT_EQ(nextToken("a,,b", ",", token, 2, true), SIZE_MAX);
    EXPECT_EQ(token, "b");
    // The delimiters form a set, so the blank at index 3 ends the token just as ';' would.
    EXPECT_EQ(nextToken("a;b c", "; ", token, 2, false), 3u);
    EXPECT_EQ(token, "b");
    EXPECT_EQ(nextToken("a,,", ",", token, 1, true), SIZE_MAX);
    EXPECT_EQ(token, "");

    // The way the container splits a list: call again after each delimiter until SIZE_MAX.
    std::vector<std::string> items;
    const std::string list = "x,,y,";
    size_t pos = 0;
    for (;;) {
        const size_t next = nextToken(list, ",", token, pos, false);
        // Store before testing for the end, because the last token arrives together with SIZE_MAX.
        // Here next is 1, 2, 4, then SIZE_MAX from position 5, the end of the list, which adds the
        // final empty item.
        items.push_back(token);
        if (next == SIZE_MAX) break;
        pos = next + 1;
    }
    EXPECT_EQ(items, (std::vector<std::string>{"x", "", "y", ""}));
}

TEST(HexText, AppendHexAndBytesToHex) {
    struct Case {
        uint32_t value;
        size_t digits;
        std::string out;
    };
    // The digit count is a minimum width: 1F is padded to 001F, but ABC with 2 digits is not cut.
    const Case cases[] = {
        {0x1F, 4, "001F"}, {0, 0, "0"}, {0, 3, "000"}, {0xDEADBEEF, 0, "DEADBEEF"}, {0xABC, 2, "ABC"},
    };
    for (const Case& c : cases) {
        std::string out = "#";
        appendHex(out, c.value, c.digits);
        EXPECT_EQ(out, "#" + c.out);
    }
    EXPECT_EQ(bytesToHex({0x00, 0x0F, 0xA0, 0xFF}), "000fa0ff");
    EXPECT_EQ(bytesToHex({}), "");
}

TEST(Base64, Rfc4648Vectors) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    // "f" is 0x66, bits 01100110: 011001 is 25 or 'Z', and 10 filled up to 100000 is 32 or 'g',
    // then two pads. The \xFB\xFF row reaches '+' and '/', the last two characters of the
    // alphabet.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"abc", "YWJj"},
        {"\xFF", "/w=="},
        {"\xFB\xFF", "+/8="},
        {std::string(3, '\0'), "AAAA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        const std::vector<uint8_t> decoded = base64Decode(c.text);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), c.bytes) << c.text;
    }
}

TEST(Base64, AgreesWithCoreutils) {
    TextTestTools::TempFolder folder;
    std::string bytes;
    // 37 is odd, so each full block of 256 steps yields every byte value once; i / 256 shifts the
    // next block by one so that blocks differ.
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(static_cast<char>((i * 37 + i / 256) & 0xFF));
    // The lengths leave 1, 0, 2 and 1 bytes after whole groups of three, which covers both
    // paddings and none.
    for (size_t length : {size_t(1000), size_t(999), size_t(998), size_t(256)}) {
        const std::string input = bytes.substr(0, length);
        const auto file = folder.write("in.bin", input);
        // -w0 turns off line wrapping; the newlines would otherwise break the comparison.
        const std::string expected = TextTestTools::runTool(folder, "base64 -w0 '" + file.string() + "'");
        ASSERT_NE(expected, "<failed>");
        EXPECT_EQ(base64Encode(std::vector<uint8_t>(input.begin(), input.end())), expected) << length;
        const std::vector<uint8_t> decoded = base64Decode(expected);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), input) << length;
    }
}

TEST(Base64, DecodeErrors) {
    struct Case {
        std::string text;
        const char* error;
    };
    const char* const kPadding = "error: missing padding in base64 input string";
    const char* const kDecode = "error: base64 decode error";
    // A length that is not a multiple of four gives the padding error, whatever the characters
    // are. With a fitting length, foreign characters and misplaced '=' give the decode error:
    // "YWJj\n" has five characters, "YWJ\n" has four.
    const Case cases[] = {
        {"YWJ", kPadding},  {"YWJjY", kPadding},   {"YWJj\n", kPadding}, {"!!!!", kDecode},
        {"YWJ\n", kDecode}, {"YW=j", kDecode},     {"Y===", kDecode},    {"====", kDecode},
        {"=YWJ", kDecode},  {"YQ==YWJj", kDecode}, {"YW J", kDecode},    {"YWJ-", kDecode},
    };
    for (const Case& c : cases) {
        try {
            base64Decode(c.text);
            // Without this a call that does not throw would pass unnoticed.
            ADD_FAILURE() << c.text << " decoded";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), c.error) << c.text;
        }
    }
    EXPECT_TRUE(base64Decode("").empty());
}
