/*
 * Checks that uintToText writes plain decimal digits, up to the largest 32-bit value and whatever
 * the global locale says.
 */
#include "ov-sound/tools/SoundConverter/NumberText_SND.h"

#include <gtest/gtest.h>

#include <locale>

namespace {

TEST(SoundConverterNumberText, UnsignedValuesAsDecimalText) {
    struct Case {
        std::uint32_t value;
        const char* text;
    } cases[] = {{0, "0"}, {7, "7"}, {1000000, "1000000"}, {4294967295u, "4294967295"}};
    for (const Case& c : cases) {
        std::string text = "old";
        bool ok = false;
        OV::SND::uintToText(&c.value, text, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(text, c.text);
    }
}

TEST(SoundConverterNumberText, GlobalLocaleWithGroupingIsIgnored) {
    struct Grouping : std::numpunct<char> {
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes ownership of the facet. With it, stream output would read "1.234.567". The
    // old locale is restored before the check, so a failure report is not affected.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Grouping));
    const std::uint32_t value = 1234567;
    std::string text;
    OV::SND::uintToText(&value, text);
    std::locale::global(previous);
    EXPECT_EQ(text, "1234567");
}

} // namespace
