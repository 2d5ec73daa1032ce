// Value texts of the descriptor families and of the classes with texts of their own; the fader
// and rate-fraction texts are recomputed independently by a Python script.
#include "ImporterTestSupport.h"
#include "importer/descriptors/Chorus1RateSyncVariableProperties_V2IMPORT.h"
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/descriptors/FsAmountVariableProperties_V2IMPORT.h"
#include "importer/descriptors/IntFamilies_V2IMPORT.h"
#include "importer/descriptors/MasterVolumeVariableProperties_V2IMPORT.h"
#include "importer/descriptors/MorphVariableProperties_V2IMPORT.h"
#include "importer/parameters/SpecialValueTexts_V2IMPORT.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

using namespace OV::V2IMPORT;
using namespace OV::V2IMPORT::DESC;

// The text starts as a known word, so "false:unchanged" shows two things at once: the conversion
// failed and it left the caller's string alone.
template <class D, class T> std::string textOf(const D& descriptor, T value) {
    std::string text = "unchanged";
    const bool ok = descriptor.valueToString(value, text);
    return ok ? text : "false:" + text;
}

// Failure gives the word "false". Success gives std::to_string of the value, so a bool reads "1"
// or "0" and a float has six decimals, such as "0.500000". The start value is what the descriptor
// finds in the variable before parsing.
template <class D, class T> std::string parsed(const D& descriptor, const std::string& text, T start) {
    T value = start;
    if (!descriptor.stringToValue(text, value)) return "false";
    return std::to_string(value);
}

TEST(ValueText, BoolAndTriggerWords) {
    const BoolVariablePropertiesBase<false> boolean;
    const TriggerVariableProperties trigger;
    const IntTypeVariablePropertiesBase<bool, false> plain;
    EXPECT_EQ(textOf(boolean, true), "triggering");
    EXPECT_EQ(textOf(boolean, false), "triggered");
    EXPECT_EQ(textOf(trigger, true), "On");
    EXPECT_EQ(textOf(trigger, false), "Off");
    EXPECT_EQ(textOf(plain, true), "1");
    // With the second template argument true the descriptor carries a printf format, and a bool
    // goes through "%d" as 1 or 0.
    IntTypeVariablePropertiesBase<bool, true> formatted;
    formatted.format = "%d";
    EXPECT_EQ(textOf(formatted, true), "1");
    EXPECT_EQ(textOf(formatted, false), "0");
    // The expected results are strings so that a refused text ("false") stays distinct from a
    // parsed 0. Each descriptor takes its own words and refuses the other's. The number 7 counts
    // as true for the first two, while the plain bool type takes 0 and 1 but refuses 7.
    struct Case {
        const char* text;
        std::string boolean, trigger, plain;
    } cases[] = {
        {"triggering", "1", "false", "false"},
        {"triggered", "0", "false", "false"},
        {"On", "false", "1", "false"},
        {"Off", "false", "0", "false"},
        {"1", "1", "1", "1"},
        {"7", "1", "1", "false"},
        {"0", "0", "0", "0"},
        {"yes", "false", "false", "false"},
        {"", "false", "false", "false"},
    };
    for (const Case& c : cases) {
        // Parsing starts from true, so an expected "0" can come only from a value that was really
        // written.
        EXPECT_EQ(parsed(boolean, c.text, true), c.boolean) << c.text;
        EXPECT_EQ(parsed(trigger, c.text, true), c.trigger) << c.text;
        EXPECT_EQ(parsed(plain, c.text, true), c.plain) << c.text;
    }
}

// The octave is the note divided by 12, less 2: 60 / 12 - 2 = 3 gives C3, and 127 is ten octaves
// and seven semitones, so G8. Controller 0 reads "Off" and the others are plain numbers. Both
// descriptors refuse 128.
TEST(ValueText, NoteAndControllerNames) {
    const MidiNoteRangeLowerVariableProperties<unsigned> note;
    const MidiCcVariableProperties<unsigned> controller;
    EXPECT_EQ(note.stepKind, 11);
    struct Case {
        unsigned value;
        const char* note;
        const char* controller;
    } cases[] = {{0, "C-2", "Off"},
                 {1, "C#-2", "1"},
                 {12, "C-1", "12"},
                 {24, "C0", "24"},
                 {60, "C3", "60"},
                 {127, "G8", "127"},
                 {128, "false:unchanged", "false:unchanged"}};
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(note, c.value), c.note) << c.value;
        EXPECT_EQ(textOf(controller, c.value), c.controller) << c.value;
    }
    EXPECT_EQ(parsed(note, "C3", 0u), "60");
    // Back from the name: (4 + 2) * 12 + 10 = 82, A# being the tenth semitone above C.
    EXPECT_EQ(parsed(note, "A#4", 0u), "82");
    // Note names are case-sensitive, but a plain number such as 61 is accepted in place of a name.
    EXPECT_EQ(parsed(note, "c3", 5u), "false");
    EXPECT_EQ(parsed(note, "61", 5u), "61");
    EXPECT_EQ(parsed(note, "-1", 5u), "false");
    EXPECT_EQ(parsed(controller, "Off", 5u), "0");
    EXPECT_EQ(parsed(controller, "64", 5u), "64");
}

// The values have gaps at 1, 2 and 4, so a test can ask for a number that lies between two
// entries.
struct Modes : RegisteredIntType<int> {
    Modes() {
        prepared = true;
        addValue(0, "Chorus", true);
        addValue(3, "Pitch");
        addValue(5, "Flanger");
    }
};

TEST(ValueText, EnumerationNames) {
    const Modes modes;
    // Built on the address of modes, which is declared first and therefore outlives the
    // descriptor.
    const RegisteredIntTypeVariableProperties<int> mode(&modes);
    EXPECT_EQ(textOf(mode, 3), "Pitch");
    EXPECT_EQ(textOf(mode, 4), "false:unchanged");
    EXPECT_EQ(parsed(mode, "Flanger", 0), "5");
    // Names must match exactly, including case.
    EXPECT_EQ(parsed(mode, "flanger", 0), "false");
    // A number is taken even when the table lacks it; the variable's clamp then gives the default.
    EXPECT_EQ(parsed(mode, "4", 0), "4");
    EXPECT_EQ(mode.clamp(4), 0);
}

TEST(ValueText, DefaultStringizer) {
    IntTypeVariableProperties<int, -100, 100, 0> plainInt;
    IntTypeVariableProperties<unsigned, 0, 4294967295u, 0> plainUnsigned;
    FloatVariablePropertiesMinMaxDef gain(0.0f, 10.0f, 1.0f);
    EXPECT_EQ(textOf(plainInt, -5), "-5");
    EXPECT_EQ(textOf(plainUnsigned, 4294967295u), "4294967295");
    // Without a format a float is written with six significant digits, so 1234567 loses its last
    // digit and turns to exponent form.
    EXPECT_EQ(textOf(gain, 1234567.0f), "1.23457e+06");
    gain.format = "%.1f";
    // 2.25 is exact in binary and lies halfway between 2.2 and 2.3, so printf rounds to the even
    // digit, 2.2.
    EXPECT_EQ(textOf(gain, 2.25f), "2.2");
    plainInt.format = "%+d";
    EXPECT_EQ(textOf(plainInt, 5), "+5");
    // A percent sign with no conversion after it makes the format unusable. The conversion then
    // fails and leaves the text alone, whether the sign follows a good conversion or stands by
    // itself.
    gain.format = "%.1f %";
    EXPECT_EQ(textOf(gain, 2.0f), "false:unchanged");
    gain.format = "%";
    EXPECT_EQ(textOf(gain, 2.0f), "false:unchanged");
    // A negative text is refused for an unsigned type and does not wrap round to 4294967295.
    EXPECT_EQ(parsed(plainUnsigned, "-1", 3u), "false");
    EXPECT_EQ(parsed(plainUnsigned, "4294967295", 3u), "4294967295");
    // Parsing does not apply the range: 200 comes through although the maximum is 100. Limiting
    // the value is a separate step, clamp.
    EXPECT_EQ(parsed(plainInt, "200", 3), "200");
    // A blank after the number is tolerated, a unit after it is not.
    EXPECT_EQ(parsed(gain, "2.5 ", 3.0f), std::to_string(2.5f));
    EXPECT_EQ(parsed(gain, "2.5dB", 3.0f), "false");
}

TEST(ValueText, RatioAndDecibels) {
    const CompressionRatioVariableProperties ratio(0.0f, 1.0f, 0.0f);
    TESTING::OwnerThreadScope owner;
    const DBFloatVariableProperties decibels(0.0f, 1.0f, 1.0f);
    // The ratio is 1 / (1 - value): 0.5 gives 2.00, 0.75 gives 4.00 and 1 gives inf. A value below
    // the range still has a text, -0.5 giving 1 / 1.5 = 0.67. Decibels are 20 * log10(value), so 0
    // is -inf and a negative value has no text.
    struct Case {
        float value;
        const char* ratio;
        const char* decibels;
    } cases[] = {{0.0f, "1.00", "-inf"},
                 {0.5f, "2.00", "-6.0"},
                 {1.0f, "inf", "0.0"},
                 {0.75f, "4.00", "-2.5"},
                 {-0.5f, "0.67", "false:unchanged"}};
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(ratio, c.value), c.ratio) << c.value;
        EXPECT_EQ(textOf(decibels, c.value), c.decibels) << c.value;
    }
    float value = 0.0f;
    // The inverse is 1 - 1 / ratio, so 4.00 gives 0.75 and inf gives 1. A ratio of 0 has no
    // inverse and is refused.
    EXPECT_TRUE(ratio.stringToValue("4.00", value));
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_TRUE(ratio.stringToValue("inf", value));
    EXPECT_EQ(value, 1.0f);
    EXPECT_FALSE(ratio.stringToValue("0", value));
    EXPECT_TRUE(decibels.stringToValue("-6.0", value));
    // 10 to the power of -6 / 20 is 0.501187, not 0.5: the text for 0.5 was rounded to one
    // decimal, so text and value do not round-trip exactly.
    EXPECT_NEAR(value, 0.501187f, 1e-6f);
    EXPECT_TRUE(decibels.stringToValue("-inf", value));
    EXPECT_EQ(value, 0.0f);
}

TEST(ValueText, FaderVolumes) {
    const MIXER_MODULE_DETAIL::MasterVolumeVariableProperties volume;
    EXPECT_EQ(volume.defaultValue, 0.75f);
    EXPECT_EQ(volume.fullName(), "Volume");
    // The text for 0.75 is padded to two characters, so its leading blank is part of the expected
    // value. Negative zero has to read -inf just like zero.
    struct Case {
        float position;
        const char* text;
    } cases[] = {{1.0f, "10"}, {0.75f, " 0"}, {0.0f, "-inf"}, {-0.0f, "-inf"}, {0.5f, "-11"}};
    for (const Case& c : cases)
        EXPECT_EQ(textOf(volume, c.position), c.text) << c.position;
    // The two directions differ: the text shows decibels, but a typed number is taken as the fader
    // position itself.
    EXPECT_EQ(parsed(volume, "0.5", 0.0f), std::to_string(0.5f));
    EXPECT_EQ(volume.toNormalized(0.3f), 0.3f);
}

TEST(ValueText, TempoSyncAndHertzRates) {
    DETAIL::LFORateSyncVariableProperties<FloatVariablePropertiesMinMaxDef> linearRate(0.0f, 10.0f, 0.0f);
    DETAIL::LFORateSyncVariableProperties<HertzVariablePropertiesBase> hertzRate(0.1f, 10000.0f, 0.1f);
    EXPECT_EQ(hertzRate.unit, "");
    EXPECT_EQ(hertzRate.fullName(), "Modulation Rate");
    EXPECT_EQ(textOf(linearRate, 1.5f), "1.50 Hz");
    EXPECT_EQ(textOf(hertzRate, 100.0f), "100.00 Hz");
    // The switch changes the text of the same object from hertz to note fractions.
    linearRate.sync = true;
    hertzRate.sync = true;
    // The place in the range picks the fraction, from 24/4 at the bottom to 1/96 at the top. A
    // value slightly below the range, -0.2, still gets the first entry, while -1 and 12 are
    // refused.
    struct Case {
        float value;
        const char* text;
    } cases[] = {{10.0f, "1/96"},
                 {0.0f, "24/4"},
                 {5.0f, "1/3"},
                 {4.5f, "2/3"},
                 {-0.2f, "24/4"},
                 {12.0f, "false:unchanged"},
                 {-1.0f, "false:unchanged"}};
    for (const Case& c : cases)
        EXPECT_EQ(textOf(linearRate, c.value), c.text) << c.value;
    EXPECT_EQ(textOf(hertzRate, 10000.0f), "1/96");
    EXPECT_EQ(textOf(hertzRate, 0.1f), "24/4");
    EXPECT_EQ(textOf(hertzRate, 1000.0f), "1/24");
    // With sync on, a typed number is still read as the plain value, not as a fraction.
    EXPECT_EQ(parsed(linearRate, "2.5", 0.0f), std::to_string(2.5f));
}

TEST(ValueText, ChorusRateFraction) {
    DETAIL::Chorus1RateSyncVariableProperties rate;
    EXPECT_EQ(textOf(rate, 4.0f), "4.00 Hz");
    rate.sync = true;
    // About 1.335, close to the 4/3 that separates a plain note length from its dotted and triplet
    // neighbours.
    const float fourth = std::pow(2.0f, 5.0f / 12.0f);
    // The length follows 1 / (2 * rate): 4 Hz gives 1/8 and 0.25 Hz gives 2/1. At 4 * 1.335 = 5.34
    // Hz it is about 0.094, a dotted sixteenth (3/32); at 4 / 1.335 = 3.0 Hz it is about 0.167, a
    // quarter triplet (1/6). Zero, negative, infinite and NaN rates have no length to name and are
    // refused.
    struct Case {
        float rate;
        const char* text;
    } cases[] = {{4.0f, "1/8"},
                 {0.25f, "2/1"},
                 {4.0f * fourth, "1/16."},
                 {4.0f / fourth, "1/4T"},
                 {0.0f, "false:unchanged"},
                 {-1.0f, "false:unchanged"},
                 {std::nanf(""), "false:unchanged"},
                 {INFINITY, "false:unchanged"}};
    for (const Case& c : cases)
        EXPECT_EQ(textOf(rate, c.rate), c.text) << c.rate;
}

TEST(ValueText, MorphShiftAmountUnitsAndStrings) {
    TESTING::OwnerThreadScope owner;
    const DETAIL::MorphVariableProperties morph;
    const DETAIL::FsAmountVariableProperties shift;
    const StringVariablePropertiesBase name;
    EXPECT_EQ(textOf(morph, 0.5f), "50.0");
    // The text is a percentage, so parsing divides by 100 and 25 becomes 0.25.
    EXPECT_EQ(parsed(morph, "25", 0.0f), std::to_string(0.25f));
    EXPECT_EQ(parsed(morph, "x", 0.0f), "false");
    EXPECT_EQ(textOf(shift, 5000.0f), "0.50");
    EXPECT_EQ(textOf(shift, -10000.0f), "-1.00");
    // The text divides the value by 10000, yet parsing does not multiply it back: 0.5 stays 0.5.
    EXPECT_EQ(parsed(shift, "0.5", 0.0f), std::to_string(0.5f));
    EXPECT_TRUE(shift.hasFlag(PUBLIC::eVariableInfoChangeable));
    std::string text;
    // The units run from index 0, the shortest at 1/64, to index 6 at 1/8; index 7 is past the end
    // and fails.
    EXPECT_TRUE(patternDelayUnitText(6, text));
    EXPECT_EQ(text, "1/8");
    EXPECT_TRUE(patternDelayUnitText(0, text));
    EXPECT_EQ(text, "1/64");
    EXPECT_FALSE(patternDelayUnitText(7, text));
    EXPECT_EQ(textOf(name, std::string("Lead")), "Lead");
    std::string same = "Pad";
    // Source and target are the same string here, so the conversion must not clear the target
    // before it has read the source.
    EXPECT_TRUE(name.valueToString(same, same));
    EXPECT_EQ(same, "Pad");
    std::string value;
    EXPECT_TRUE(name.stringToValue("Bass", value));
    EXPECT_EQ(value, "Bass");
}

// Python recomputes both texts with 32-bit rounding after every step (struct) and printf
// formats (%), from the same formulas but none of this code.
TEST(ValueText, FaderAndRateFractionTextsMatchAnIndependentComputation) {
    OV::TESTING::TempFolder folder("ov-valuetext");
    const auto listPath = folder / "texts.txt";
    {
        // The stream lives in its own block, so it is flushed and closed before Python opens the
        // file.
        std::ofstream list(listPath);
        const MIXER_MODULE_DETAIL::MasterVolumeVariableProperties volume;
        for (int k = 0; k < 200; ++k) {
            // Dividing by 199 makes the 200 positions include both ends, 0 and 1.
            const float position = static_cast<float>(k) / 199.0f;
            std::string text;
            ASSERT_TRUE(volume.valueToString(position, text));
            // The bit pattern is written as an integer, so Python starts from exactly the same
            // float with no decimal rounding in between. The brackets keep leading blanks visible,
            // as in " 0".
            list << "volume " << std::bit_cast<std::uint32_t>(position) << " [" << text << "]\n";
        }
        // Neighbouring rates differ by a constant factor of about 1.034, so slow rates are sampled
        // as densely as fast ones.
        for (int k = 0; k < 200; ++k) {
            // 0.05 Hz to 40 Hz, spread over the dotted, plain and triplet forms.
            const float rate = 0.05f * std::pow(800.0f, static_cast<float>(k) / 199.0f);
            std::string text;
            ASSERT_TRUE(rateFractionText(rate, text));
            list << "fraction " << std::bit_cast<std::uint32_t>(rate) << " [" << text << "]\n";
        }
    }
    const std::string script = std::string(OV_IMPORTER_TESTS_DIR) + "/value_texts.py";
    // The quotes keep paths with blanks in one piece. Standard error joins the output, so a Python
    // failure shows up in the message of the checks below.
    const std::string command = "python3 '" + script + "' '" + listPath.string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    // Reads to the end of the output before pclose, so the script can finish writing and its exit
    // status is its own.
    while (std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    // The count is 200 volumes plus 200 fractions. It catches a script that ends without error but
    // has compared fewer lines.
    EXPECT_NE(output.find("400 texts match"), std::string::npos) << output;
}

} // namespace
