// Number texts of the descriptors, also under a process locale with a decimal comma.
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/framework/NumberText_V2IMPORT.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>

namespace {

using namespace OV::V2IMPORT::DESC;

// Blanks around the number are accepted. Other text behind it still yields the number but clears
// ok, so "1,5" gives 1 and false. Text without a number gives 0, and so does a non-ASCII
// character, even after a readable number.
TEST(ImporterNumberText, ParseFloat) {
    struct Case {
        const char* text;
        float value;
        bool ok;
    } cases[] = {{"1.5  ", 1.5f, true}, {"  -2.25", -2.25f, true},   {"1.5x", 1.5f, false},
                 {"", 0.0f, false},     {"x", 0.0f, false},          {"1e3\t", 1000.0f, true},
                 {"1,5", 1.0f, false},  {"1.5\xC3\xA9", 0.0f, false}};
    for (const Case& c : cases) {
        // Both outputs start with wrong values, so a parser that fails to write either of them is
        // noticed.
        float value = 99.0f;
        bool ok = !c.ok;
        parseFloat(c.text, value, &ok);
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    }
}

// Integers follow the same rules: "3.5" stops at the point with 3 and false. A value out of range
// gives 0 and is not clamped: 2147483648 is one more than a 32-bit signed integer holds.
TEST(ImporterNumberText, ParseIntegers) {
    struct Case {
        const char* text;
        std::int64_t value;
        bool ok;
    } cases[] = {{"42", 42, true},   {" -7 ", -7, true},       {"12\xC2\xB0", 0, false},
                 {"\xFF", 0, false}, {"2147483648", 0, false}, {"3.5", 3, false}};
    for (const Case& c : cases) {
        std::int32_t value = 99;
        bool ok = !c.ok;
        parseIntText(c.text, value, &ok);
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    }
    // A minus sign is refused, also after blanks. The C library's strtoul would accept "-1" and
    // wrap it round to the largest value.
    struct UnsignedCase {
        const char* text;
        std::uint32_t value;
        bool ok;
    } unsignedCases[] = {{"4294967295", 4294967295u, true},
                         {"-1", 0, false},
                         {"  -1", 0, false},
                         {" 12 ", 12, true},
                         {"+3", 3, true}};
    for (const UnsignedCase& c : unsignedCases) {
        std::uint32_t value = 99;
        bool ok = !c.ok;
        parseUnsignedText(c.text, value, &ok);
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    }
}

// The mismatches of the classic texts under whatever locale is in effect, empty when all hold.
std::string classicTextMismatches() {
    std::string mismatches;
    // Collects differences as text and uses no gtest checks, because one caller runs in a child
    // process and can only pass text and an exit code back.
    const auto expect = [&mismatches](const std::string& got, const char* expected) {
        if (got != expected) mismatches += "\"" + got + "\" instead of \"" + expected + "\"\n";
    };
    // Starts with other content, so a format call that writes nothing does not go unnoticed.
    std::string text = "old";
    bool ok = false;
    formatFloat(0.1f, text, &ok);
    expect(ok ? text : "failed", "0.1");
    formatFloat(1234567.0f, text);
    expect(text, "1.23457e+06");
    // Seven digits, so that a locale with grouping would show itself by separators between the
    // thousands.
    formatInt(-1234567, text);
    expect(text, "-1234567");
    formatBool(true, text);
    expect(text, "1");
    formatBool(false, text);
    expect(text, "0");
    float value = 0.0f;
    parseFloat("1.5", value, &ok);
    expect(ok && value == 1.5f ? "1.5" : "failed", "1.5");
    // The printf-style formats of the value texts do not follow the locale either.
    FloatVariablePropertiesMinMaxDef gain(0.0f, 10.0f, 1.0f);
    gain.valueToString(2.5f, text);
    expect(text, "2.5");
    // The same value under a fixed format keeps its trailing zero, "2.50", where the default
    // format gives "2.5".
    gain.format = "%.2f";
    gain.valueToString(2.5f, text);
    expect(text, "2.50");
    return mismatches;
}

// Covers the C++ streams, which take their locale from std::locale::global. The grouping string
// "\3" means groups of three digits.
TEST(ImporterNumberText, ClassicFormsWhateverTheGlobalStreamLocale) {
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes over the facet and deletes it with its last reference. The previous locale
    // is put back before the check, so neither the report nor later tests run under the comma.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    const std::string mismatches = classicTextMismatches();
    std::locale::global(previous);
    EXPECT_EQ(mismatches, "");
}

// Covers the C functions such as printf and strtod, which follow setlocale and not a custom C++
// facet.
TEST(ImporterNumberText, ClassicFormsUnderAGermanProcessLocale) {
    OV::TESTING::TempFolder folder("ov-locale");
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    // The locale is built in a temporary folder, so it need not be installed; where localedef is
    // absent or fails, the test is skipped.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE here";
    // In a child process: glibc keeps the locale search path it builds from LOCPATH for good,
    // which the leak checker of the sanitizer build would report.
    EXPECT_EXIT(
        {
            setenv("LOCPATH", folder.path().c_str(), 1);
            if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
                std::fputs("no de_DE locale\n", stderr);
                // Code 2 tells a missing locale from a mismatch, which ends with 1. _Exit skips
                // the exit handlers and flushes no streams, but stderr is unbuffered, so the
                // message still gets out.
                std::_Exit(2);
            }
            std::locale::global(std::locale("de_DE.UTF-8"));
            const std::string mismatches = classicTextMismatches();
            std::fputs(mismatches.c_str(), stderr);
            std::_Exit(mismatches.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
