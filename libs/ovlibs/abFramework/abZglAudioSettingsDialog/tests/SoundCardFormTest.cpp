// The sound card page's numbers: latency texts for a table of block sizes and rates, held against
// coreutils printf given the same single-precision value, and the buffer-size selector's snapping to
// multiples of 32 inside its range.
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSASoundCardForm_AB.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace OV::AB {
namespace {

// What coreutils printf writes for the value with the page's format.
std::string printfTool(const char* format, float value) {
    char command[128];
    std::snprintf(command, sizeof command, "/usr/bin/printf '%s' %.9g", format, double(value));
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command, "r"), pclose);
    if (!pipe) return "<no printf>";
    std::string out;
    std::array<char, 64> chunk{};
    while (size_t n = fread(chunk.data(), 1, chunk.size(), pipe.get()))
        out.append(chunk.data(), n);
    return out;
}

TEST(SoundCardFormTest, LatencyTextsAgreeWithPrintfForATableOfBlockSizesAndRates) {
    struct Case {
        unsigned samples, rate;
        const char* expected;
    };
    const Case cases[] = {{512, 44100, "11.6 ms"},  {256, 48000, "5.3 ms"},   {4410, 44100, "100 ms"},
                          {4800, 48000, "100 ms"},  {2048, 22050, "92.9 ms"}, {64, 96000, "0.7 ms"},
                          {0, 48000, "0.0 ms"},     {9600, 48000, "200 ms"},  {32, 44100, "0.7 ms"},
                          {1024, 192000, "5.3 ms"}, {44100, 44100, "1000 ms"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + " at " + std::to_string(c.rate));
        const float ms = ImpZSASoundCardForm::latencyMilliseconds(c.samples, c.rate);
        const std::string text = ImpZSASoundCardForm::latencyText(ms);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(text, printfTool(ms >= 100.0f ? "%0.0f ms" : "%0.1f ms", ms));
    }
    EXPECT_EQ(ImpZSASoundCardForm::latencyText(100.0f), "100 ms");
    EXPECT_EQ(ImpZSASoundCardForm::latencyText(99.9f), "99.9 ms");
}

TEST(SoundCardFormTest, BufferSizesSnapToMultiplesOf32InsideTheRange) {
    struct Case {
        float value, minimum, maximum;
        unsigned expected;
    };
    const Case cases[] = {{100, 32, 2048, 96},  {10, 32, 2048, 32},    {3000, 32, 2048, 2048},
                          {48, 32, 2048, 64},   {80, 32, 2048, 64},    {112, 32, 2048, 128},
                          {256, 32, 2048, 256}, {100, 128, 1024, 128}, {1100, 128, 1024, 1024}};
    for (const Case& c : cases)
        EXPECT_EQ(ImpZSASoundCardForm::snapBlockSize(c.value, c.minimum, c.maximum), c.expected)
            << c.value << " in " << c.minimum << ".." << c.maximum;
}

} // namespace
} // namespace OV::AB
