// Formatting with run-time and literal formats, and the nesting guard.
#include "app/common/FormatString.h"
#include "app/common/ScopedNestingCount.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks both forms of formatString, with the texts they yield and the formats they refuse, and
// the nesting guard. Wrapping a format in std::string selects the run-time form, while a bare
// literal selects the variadic one. The tests share no state.
TEST(FormatString, RunTimeFormatsTakeOneSixtyFourBitInteger) {
    struct Case {
        const char* format;
        int64_t value;
        const char* expected;
    } cases[] = {
        {"%d", 42, "42"},
        {"Value %5d!", -7, "Value    -7!"},
        {"%lld", 5000000000LL, "5000000000"},
        {"%d", 5000000000LL, "5000000000"}, // read as 64 bits whatever the length says
        {"%x%%", 255, "ff%"},
        {"%03u", 9, "009"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OV::formatString(std::string(c.format), c.value), c.expected) << c.format;
}

TEST(FormatString, BadRunTimeFormatsThrowFormattingError) {
    // No conversion in "" and "no conversion", two in "%d %d", a wrong type in "%s" and "%f", and
    // no type at all after "%".
    for (const char* format : {"", "%s", "%d %d", "no conversion", "%f", "%"}) {
        try {
            OV::formatString(std::string(format), 42);
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // formats run.
            ADD_FAILURE() << "no error for '" << format << "'";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Formatting error") << format;
        }
    }
}

TEST(FormatString, LiteralFormatsTakeAnyArguments) {
    EXPECT_EQ(OV::formatString("%d", 42), "42");
    EXPECT_EQ(OV::formatString("%s at %d of %.1f", "range", 3, 2.5), "range at 3 of 2.5");
    const std::string longText(1000, 'x');
    EXPECT_EQ(OV::formatString("<%s>", longText.c_str()), "<" + longText + ">");
    EXPECT_THROW(OV::formatString("%s", ""), std::runtime_error);
}

TEST(FormatString, NestingCountFallsBackOnEveryExit) {
    int32_t nesting = 0;
    try {
        OV::ScopedNestingCount outer(nesting);
        {
            OV::ScopedNestingCount inner(nesting);
            EXPECT_EQ(nesting, 2);
        }
        EXPECT_EQ(nesting, 1);
        // Leaves the outer guard's scope by exception, so the count of 0 below depends on its
        // destructor running during unwinding.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(nesting, 0);
}

} // namespace
