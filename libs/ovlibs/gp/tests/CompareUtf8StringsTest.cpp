// Code-point ordering of UTF-8 texts with and without case, prefixes first, malformed input refused.
#include "gp/CompareUtf8Strings_GP.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace OV::GP {
namespace {

TEST(CompareUtf8StringsTest, OrdersByCodePointWithOptionalCase) {
    struct Case {
        const char* a;
        const char* b;
        bool caseSensitive;
        int expected;
    };
    const Case cases[] = {
        {"apple", "Banana", false, -1},
        {"apple", "Banana", true, 1},
        {"APPLE", "banana", false, -1},
        {"banana", "Cherry", false, -1},
        {"Apple", "apple", false, 0},
        {"Apple", "apple", true, -1},
        {"app", "apple", false, -1},
        {"apple", "app", true, 1},
        {"", "", true, 0},
        {"", "a", false, -1},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", false, 0}, // été / ÉTÉ
        {"z", "\xC3\xA9", true, -1},
        {"\xF0\x9F\x8E\xB9", "\xEF\xBF\xBD", true, 1}, // U+1F3B9 > U+FFFD
        {"[", "a", false, 1},                          // '[' (0x5B) after 'A' (0x41) once 'a' is upper-cased
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareUtf8Strings(c.a, c.b, c.caseSensitive), c.expected) << c.a << " / " << c.b;
}

TEST(CompareUtf8StringsTest, MalformedSequencesThrow) {
    EXPECT_THROW(compareUtf8Strings("a\xC3", "a\xC3", true), std::out_of_range);
    EXPECT_THROW(compareUtf8Strings("\x80", "a", false), std::out_of_range);
    EXPECT_THROW(compareUtf8Strings("a", "\xC0\xAF", false), std::out_of_range); // overlong '/'
}

} // namespace
} // namespace OV::GP
