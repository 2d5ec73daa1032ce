// Value texts of every kind of parameter (numbers, routings, pans, switches, choice lists, the
// entries that read "n.a." by engine state), the parameter info record and the modulation source
// labels. Number texts are checked against Python's own % formatting.
#include "HostTextsFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "abFramework/IInstrument_AB.h"
#include "synth/instrument/ControllerMetadata_HALVION.h"
#include "synth/instrument/ParameterValueTexts_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "testing/ShellWord.h"

#include <fmt/format.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <unistd.h>

namespace OV::HALVION::TESTS {
namespace {

using ParameterValueTexts = HostTextsFixture;

// Stands for an input that is not a number; the rows using it expect the text of the parameter's
// lower end.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Each row asks valueText for one id and normalised value without setting a parameter first, so
// the expected texts hold for the instrument as the fixture provides it.
TEST_F(ParameterValueTexts, ByIdAndValue) {
    struct Case {
        uint32_t id;
        float v;
        const char* text;
    };
    // Positions come from scaling the normalised value. Id 137 has 32 steps, so 31/32 lands on
    // position 31 and reads "32", and 1.0 would be one past it but still reads "32". Number
    // padding follows the wider end: id 8 runs from "-64.00", six characters, so its zero is "
    // 0.00".
    const Case cases[] = {
        // Switches: "on" only above one half.
        {149, 0.5f, "off"},
        {149, 0.51f, "on"},
        {74, 1.0f, "on"},
        {136, 0.0f, "off"},
        {193, 0.9f, "on"},
        // Routings and crossfades.
        {12, 0.0f, "100/0"},
        {12, 1.0f, "0/100"},
        {39, 0.25f, "75/25"},
        // Pans and the equaliser.
        {131, 0.5f, "Mono"},
        {131, 1.0f, "100"},
        {56, 0.5f, "0"},
        {132, 0.0f, "-100"},
        // Motion sync numerators and divisors.
        {137, 0.0f, "1"},
        {137, 31.0f / 32.0f, "32"},
        {137, 1.0f, "32"},
        {141, 1.0f, "32"},
        {141, 0.0f, "1"},
        {143, 0.5f, "12"},
        // Choice lists in their menu order.
        {177, 0.0f, "None"},
        {177, 1.0f, "Acid"},
        {179, 1.0f / 12.0f, "Lowpass 4"},
        {155, 14.0f / 18.0f, "Dim Exp"},
        {155, 15.0f / 18.0f, "C Tube"},
        {155, 0.0f, "None"},
        {157, 1.0f, "Dim Exp"},
        {157, 13.0f / 15.0f, "Delay S"},
        {159, 0.0f, "VA-PWM"},
        {162, 1.0f, "Luna"},
        {165, 2.0f / 86.0f, "Squ-Sw I"},
        {173, 0.0f, "White"},
        {173, 1.0f, "Alu"},
        {152, 1.0f, "Noise"},
        {153, 0.5f, "FX 2"},
        {175, 1.0f, "Post Amp"},
        {168, 0.0f, "off"},
        {170, 1.0f, "3"},
        {181, 1.0f, "Clip"},
        {184, 0.2f, "Delay"},
        {186, 0.0f, "1"},
        {186, 1.0f, "64"},
        {191, 0.5f, "Monophon"},
        {191, 1.0f, "Monorotate"},
        {192, 0.0f, "Always"},
        {194, 1.0f, "32"},
        {196, 0.0f, "1"},
        {195, 1.0f, "32"},
        {201, 0.5f, "12"},
        // Numbers: right-aligned to the wider end.
        {30, 0.5f, " 50"},
        {30, 0.0f, "  0"},
        {0, 1.0f, "100"},
        {8, 0.5f, "  0.00"},
        {8, 0.0f, "-64.00"},
        {28, 1.0f, " 64.00"},
        {1000, 0.5f, " 50"},
        // Values that are not numbers read as 0, values outside 0..1 as the nearer end.
        {177, nan, "None"},
        {159, nan, "VA-PWM"},
        {159, 2.0f, "Luna"},
        {159, -1.0f, "VA-PWM"},
        {12, nan, "100/0"},
        {12, 7.0f, "0/100"},
        {56, -3.0f, "-100"},
        {30, nan, "  0"},
        {30, 1e30f, "100"},
        {137, 5.0f, "32"},
        {141, -1.0f, "1"},
        {155, std::numeric_limits<float>::infinity(), "B Tube"},
        {186, nan, "1"},
        {149, nan, "off"},
    };
    // EXPECT lets the loop go on after a mismatch, and the message names the id and value because
    // a failure would otherwise point only at this shared line.
    for (const Case& c : cases)
        EXPECT_EQ(valueText(c.id, c.v), c.text) << c.id << " at " << c.v;
}

// These texts depend on what other parameters are set to, so each block first puts the engine into
// a state and then reads. State carries over from one line to the next, and reordering the calls
// changes the expected texts.
TEST_F(ParameterValueTexts, EntriesTakenByEngineStateReadNotAvailable) {
    // The filter FM source of a filter that has no FM input reads "off".
    instrument->setParameter(177, filterTypeToValue(0), originUserInterface);
    // filterTypeToValue turns a type index into the normalised value setParameter takes. Id 179
    // drives the filter the engine counts as 1.
    instrument->setParameter(179, filterTypeToValue(10), originUserInterface);
    // Stops here if the type did not reach the engine, since the "off" below would then prove
    // nothing about type 10.
    ASSERT_EQ(HalvionInstrumentTestProbe::engine(*instrument).filterType(1), 10);
    EXPECT_EQ(valueText(171, 1.0f), "off");
    // With id 177 at type 0 the middle value still names filter 1; only the change to type 8 below
    // turns this entry to "off".
    EXPECT_EQ(valueText(171, 0.5f), "1");
    instrument->setParameter(177, filterTypeToValue(8), originUserInterface);
    EXPECT_EQ(valueText(171, 0.5f), "off");
    EXPECT_EQ(valueText(171, 0.0f), "off");

    // The other insert's place.
    instrument->setParameter(182, 0.0f, originUserInterface);
    // Eight places are spread over 0..1 in sevenths, so 3/7 is place 3 and 1.0 is place 7.
    instrument->setParameter(185, 3.0f / 7.0f, originUserInterface);
    ASSERT_EQ(HalvionInstrumentTestProbe::engine(*instrument).insert2Position(), 3);
    // Id 182 cannot offer place 3 while the insert behind id 185 holds it. The neighbouring place
    // 4 keeps its name, and so does place 3 when asked through its holder, id 185.
    EXPECT_EQ(valueText(182, 3.0f / 7.0f), "n.a.");
    EXPECT_EQ(valueText(182, 4.0f / 7.0f), "Serial F");
    EXPECT_EQ(valueText(182, 0.0f), "Off");
    EXPECT_EQ(valueText(185, 3.0f / 7.0f), "Post F1");
    // The same rule in the other direction: the first insert takes place 7, which then reads
    // "n.a." for id 185 and "Pre Amp" for id 182.
    instrument->setParameter(182, 1.0f, originUserInterface);
    ASSERT_EQ(HalvionInstrumentTestProbe::engine(*instrument).insert1Position(), 7);
    EXPECT_EQ(valueText(185, 1.0f), "n.a.");
    EXPECT_EQ(valueText(182, 1.0f), "Pre Amp");

    // No more unison voices than voices.
    instrument->setParameter(186, 0.0f, originUserInterface);
    // The upper end of id 187 follows the voice count set through id 186: with one voice even the
    // full value reads "1", with 64 voices it reads "64".
    EXPECT_EQ(valueText(187, 1.0f), "1");
    instrument->setParameter(186, 1.0f, originUserInterface);
    EXPECT_EQ(valueText(187, 1.0f), "64");
    EXPECT_EQ(valueText(187, 0.0f), "1");

    // Oscillator modes: none on the two virtual-analogue tables.
    instrument->setParameter(159, 0.0f, originUserInterface);
    // 2/86 is table index 2, the first one past the two tables without modes. Setting the two
    // oscillators differently shows that ids 160 and 163 each follow their own table, 159 and 162.
    instrument->setParameter(162, 2.0f / 86.0f, originUserInterface);
    EXPECT_EQ(valueText(160, 0.5f), "n.a.");
    EXPECT_EQ(valueText(163, 0.0f), "Spectrum");
    EXPECT_EQ(valueText(163, 0.25f), "Bend +");
    EXPECT_EQ(valueText(163, 1.0f), "Formant");
    // Index 1 is the second table without modes; the last table, set next, brings the mode names
    // back.
    instrument->setParameter(159, 1.0f / 86.0f, originUserInterface);
    EXPECT_EQ(valueText(160, 1.0f), "n.a.");
    instrument->setParameter(159, 1.0f, originUserInterface);
    EXPECT_EQ(valueText(160, 0.5f), "Bend -/+");

    // The third trigger mode exists outside polyphonic mode only.
    instrument->setParameter(191, 0.0f, originUserInterface);
    // Only the third entry is blocked while id 191 is at its first choice; the second one,
    // "Legato", stays available.
    EXPECT_EQ(valueText(192, 1.0f), "n.a.");
    EXPECT_EQ(valueText(192, 0.5f), "Legato");
    instrument->setParameter(191, 0.5f, originUserInterface);
    EXPECT_EQ(valueText(192, 1.0f), "Legato Triller");
}

// Python formats each number by the same rules from the three floats; the texts must agree.
void expectPythonFormatsAlike(
    const std::vector<std::tuple<float, float, int32_t, float, std::string>>& cases) {
    // The process id keeps test processes running at the same time from overwriting each other's
    // script.
    const std::string path = testing::TempDir() + "value_text_check_" + std::to_string(getpid()) + ".py";
    {
        // The inner block closes the stream, so the whole script is on disk before Python reads
        // it.
        std::ofstream script(path);
        // The notation is chosen once from the larger end and applies to the whole range: at 10000
        // and above, or below 0.1, it turns scientific. The width is that of the longer formatted
        // end.
        script << "import sys\n"
                  "def text(lo, hi, d, shown):\n"
                  "    m = max(abs(lo), abs(hi))\n"
                  "    f = '%.3e' if (m >= 10000 or m < 0.1) else '%.' + str(d) + 'f'\n"
                  "    w = max(len(f % hi), len(f % lo))\n"
                  "    return (f % shown).rjust(w)\n"
                  "bad = 0\n"
                  "for lo, hi, d, shown, got in [\n";
        // Hexadecimal floats carry the exact bits across, so a difference can only come from
        // formatting and not from a rounded decimal literal.
        for (const auto& [lo, hi, d, shown, got] : cases)
            script << fmt::format(
                "    (float.fromhex('{:a}'), float.fromhex('{:a}'), {}, float.fromhex('{:a}'), '{}'),\n",
                double(lo), double(hi), d, double(shown), got);
        // Mismatches are printed as they are found and the exit code is set at the end, so one run
        // reports every wrong text.
        script << "]:\n"
                  "    want = text(lo, hi, d, shown)\n"
                  "    if want != got:\n"
                  "        print('%r %r %d %r: want %r, got %r' % (lo, hi, d, shown, want, got)); bad = 1\n"
                  "sys.exit(bad)\n";
    }
    // The status is zero only if Python ran and found no mismatch, so a missing interpreter fails
    // the test as well. The path passes through shellWord because system hands the line to a
    // shell.
    const int status = std::system(("/usr/bin/python3 " + ::OV::TESTING::shellWord(path)).c_str());
    // Removed before the check, so a failure leaves no script behind.
    std::remove(path.c_str());
    EXPECT_EQ(status, 0);
}

TEST_F(ParameterValueTexts, NumbersAgreeWithPython) {
    std::vector<std::tuple<float, float, int32_t, float, std::string>> cases;
    // Reads the text at once, under the ranges in force at that moment, so a slot's range must be
    // set before its add calls. The number shown is interpolated between the ends: -64 to 64 at
    // 0.25 gives -32.
    const auto add = [&](uint32_t id, float lo, float hi, int32_t d, float v) {
        cases.emplace_back(lo, hi, d, lo + (hi - lo) * v, valueText(id, v));
    };
    for (float v : {0.0f, 0.001f, 0.25f, 0.333f, 0.5f, 0.777f, 1.0f}) {
        add(30, 0.0f, 100.0f, 0, v);
        add(13, -64.0f, 64.0f, 2, v);
    }
    // Held by reference so that setRange below changes the engine's own slots, from which ids 129
    // and 130 take their ends.
    Saturn& pitch = HalvionInstrumentTestProbe::engine(*instrument).unisonPitchCrossfadeSlot();
    Saturn& position = HalvionInstrumentTestProbe::engine(*instrument).unisonPositionCrossfadeSlot();
    struct Range {
        float offset, scale, lower, upper;
    };
    // The ends come from the slot's third and fourth range values, exchanged under a negative
    // scale: the initial ranges, zero ends (scientific notation), a wide and a tiny one.
    for (const Range r : {Range{0.0f, 1.0f / 12.0f, 0.0f, 1.0f / 12.0f}, Range{0.0f, 0.0f, 0.0f, 0.0f},
                          Range{0.0f, -1.0f, 0.5f, -0.25f}, Range{0.0f, 1.0f, 0.0f, 1000.0f},
                          Range{0.0f, 1.0f, -0.001f, 0.005f}}) {
        pitch.setRange(r.offset, r.scale, r.lower, r.upper);
        position.setRange(r.offset, r.scale, r.lower, r.upper);
        // For the range with scale -1 the ends 0.5 and -0.25 trade places, so id 129 runs from
        // -3.00 to 6.00, and 0.4 gives " 0.60".
        const bool swapped = r.scale < 0.0f;
        const float lo = swapped ? r.upper : r.lower;
        const float hi = swapped ? r.lower : r.upper;
        for (float v : {0.0f, 0.4f, 1.0f}) {
            // The two ids scale the same ends by 12 and by 100, so one range can fall on both
            // sides of the notation limit: the tiny one ends at 0.06 here, which is scientific,
            // but at 0.5 for id 130, which is not.
            add(129, lo * 12.0f, hi * 12.0f, 2, v);
            add(130, lo * 100.0f, hi * 100.0f, 1, v);
        }
    }
    // Zero ends are set again because the loop finished on the tiny range; the literal text checks
    // this case without relying on Python.
    pitch.setRange(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(valueText(129, 0.5f), "0.000e+00");
    // All 44 collected cases go through a single interpreter run.
    expectPythonFormatsAlike(cases);
}

// The record is filled with odd values before each call, which tells fields that getParameterInfo
// writes from those it leaves alone.
TEST_F(ParameterValueTexts, InfoDefaultsStepsAndSwitches) {
    struct Case {
        uint32_t id;
        float defaultValue;
        int32_t stepCount;
        bool isSwitch;
    };
    const Case cases[] = {
        {159, 2.0f / 86.0f, 86, false},
        {165, 2.0f / 86.0f, 86, false},
        {137, 0.0f, 32, false},
        {141, 0.0f, 8, false},
        {155, 0.0f, 17, false},
        {157, 0.0f, 14, false},
        {186, 0.5f, 63, false},
        {187, 0.0f, 63, false},
        {149, 1.0f, 0, true},
        {136, 1.0f, 0, true},
        {193, 1.0f, 0, true},
        {52, 0.8f, 0, false},
        {94, 0.05f, 0, false},
        {125, 0.1f, 0, false},
        {8, 0.5f, 0, false},
        {10, 1.0f, 0, false},
        {145, 1.0f, 0, false},
        {30, 0.0f, 0, false},
        {0, 0.0f, 0, false},
        {1000, 0.0f, 0, false},
    };
    for (const Case& c : cases) {
        OV::AB::ParameterInfo info;
        info.kind = 7;
        info.switchFlag = 9;
        info.unit = "dB";
        info.stepCount = 99;
        instrument->getParameterInfo(c.id, info);
        EXPECT_FLOAT_EQ(info.defaultValue, c.defaultValue) << c.id;
        EXPECT_EQ(info.stepCount, c.stepCount) << c.id;
        // Only switches get kind 2 and switch flag 1; for the other rows the preset 7 and 9 must
        // survive. The unit is emptied and the step count overwritten in both cases.
        EXPECT_EQ(info.kind, c.isSwitch ? 2 : 7) << c.id;
        EXPECT_EQ(info.switchFlag, c.isSwitch ? 1 : 9) << c.id;
        EXPECT_EQ(info.flags[0], 1) << c.id;
        EXPECT_EQ(info.flags[3], 1) << c.id;
        EXPECT_EQ(info.flags[1], 0) << c.id;
        EXPECT_TRUE(info.unit.empty()) << c.id;
        EXPECT_EQ(info.minimum, 0.0f) << c.id;
        EXPECT_EQ(info.maximum, 1.0f) << c.id;
    }
}

// A choice parameter offers as many steps as it has values, less one, in both answers a host gets;
// only the motion sync values count their steps as values.
TEST_F(ParameterValueTexts, StepCountsAgreeWithTheControllerValueCounts) {
    for (uint32_t id = 0; id <= 201; ++id) {
        OV::AB::ParameterInfo info;
        instrument->getParameterInfo(id, info);
        const auto attributes = parameterDescriptiveInfo(id);
        // Parameters that are not discrete must report no steps, and their value count is not
        // consulted.
        if (attributes.type != qbx::metadata::v1::parameter_descriptive_info::Type::Discrete) {
            EXPECT_EQ(info.stepCount, 0) << id;
            continue;
        }
        const int32_t values = static_cast<int32_t>(attributes.value_count);
        // Id 155 reports 17 steps for 18 values, while id 137 reports 32 for 32.
        EXPECT_EQ(info.stepCount, id >= 137 && id <= 144 ? values : values - 1) << id;
    }
}

TEST(ModulationSourceLabels, TextAndStyleBySource) {
    struct Case {
        int32_t source;
        const char* text;
        int32_t style;
    };
    // Sources 13 to 20 count from "1" again under their own style. A source outside the known
    // range, on either side, gives an empty text and style 0.
    const Case cases[] = {
        {0, "1", 5},  {3, "4", 5},  {4, "5", 6},  {7, "8", 6},  {8, "AD", 5}, {12, "AD", 5}, {13, "1", 7},
        {20, "8", 7}, {21, "K", 8}, {22, "V", 8}, {23, "R", 8}, {24, "A", 8}, {25, "", 0},   {-1, "", 0},
    };
    for (const Case& c : cases) {
        // Preset so that the empty text and zero style of an unknown source show as written, not
        // merely left over.
        std::string text = "old";
        int32_t style = 99;
        modulationSourceLabel(c.source, text, style);
        EXPECT_EQ(text, c.text) << c.source;
        EXPECT_EQ(style, c.style) << c.source;
    }
    std::string text = "kept";
    // Source 20 is outside what this label covers, and the caller's text stays untouched instead
    // of being cleared.
    voiceSourceLabel(20, text);
    EXPECT_EQ(text, "kept");
    // Counted from source 13, so 15 is the third.
    macroSourceLabel(15, text);
    EXPECT_EQ(text, "3");
    // Plain one-based numbering of the source index, without regard to its group.
    sourceNumberLabel(9, text);
    EXPECT_EQ(text, "10");
}

} // namespace
} // namespace OV::HALVION::TESTS
