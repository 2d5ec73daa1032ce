// Short names of controller assignments: separators dropped, vowels and then word ends removed.
#include "importer/model/ShortName_V2IMPORT.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::V2IMPORT {
namespace {

TEST(ShortName, ShortensByVowelsThenWordEnds) {
    struct Case {
        const char* text;
        std::size_t maxLength;
        bool hardCuts;
        const char* expected;
    };
    const Case cases[] = {
        {"Low Cut", 6, true, "LowCut"},          // fits once the blank is gone
        {"Filter Cutoff", 6, true, "FltCtf"},    // e, o, u, i first, then the last letters
        {"Filter Cutoff", 6, false, "FltrCtff"}, // no hard cuts: only vowels go, first letters stay
        {"Env(Amp).Attack", 6, true, "EnAmAt"},  // brackets and full stop separate words
        {"LowPassFilter", 6, true, "LwPsFl"},    // camel case splits, its capitals survive
        {"MAIN OUT", 5, true, "MANOT"},          // upper-case vowels go after lower-case ones
        {"OSC Out", 4, true, "OSOt"},
        {"Gain", 10, true, "Gain"},
        {"", 6, true, ""},
        {"Q2 Level", 4, true, "Q2Lv"}, // digits are kept like letters
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        DESC::makeUniqueShortName(text, c.maxLength, c.hardCuts);
        EXPECT_EQ(text, c.expected) << '"' << c.text << "\" at " << c.maxLength;
    }
}

TEST(ShortName, TextAfterTheLastWordIsIgnored) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "w" + std::to_string(i % 10) + " ";
    DESC::makeUniqueShortName(text, 1000, false);
    // Words 0..31 are kept; the separator that would open a 33rd word ends the reading.
    std::string expected;
    for (int i = 0; i < 32; ++i)
        expected += "w" + std::to_string(i % 10);
    EXPECT_EQ(text, expected);
}

} // namespace
} // namespace OV::V2IMPORT
