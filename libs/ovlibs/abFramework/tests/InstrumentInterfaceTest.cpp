/*
 * Checks what IInstrument answers when a subclass leaves its queries alone: port names and channel
 * layouts, parameter and program texts, mapping to and from the 0 to 1 range, and the live
 * instance count. PlainInstrument supplies empty processing calls, so the values under test come
 * from the base class. RangedInstrument replaces the parameter limits, which shows that the
 * mapping goes through the virtual getParameterInfo. Layouts follow the host given to the
 * constructor, and a null host is accepted.
 */
#include "abFramework/IInstrument_AB.h"
#include "abFramework/InterfaceBase_AB.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::AB {
namespace {

class PlainInstrument : public IInstrument {
public:
    using IInstrument::IInstrument;
    void process() override {}
    void activate() override {}
    void channelEnablesChanged() override {}
    void setSampleRate(uint32_t) override {}
    void reset() override {}
};

// A parameter with a plain range of its own.
class RangedInstrument : public PlainInstrument {
public:
    RangedInstrument(float low, float high) : PlainInstrument(nullptr, 1), minimum(low), maximum(high) {}
    void getParameterInfo(uint32_t index, ParameterInfo& info) override {
        // The base call has to come first, because it fills in the limits 0 and 1 and would
        // otherwise overwrite the ones set here.
        PlainInstrument::getParameterInfo(index, info);
        info.minimum = minimum;
        info.maximum = maximum;
    }
    float minimum, maximum;
};

TEST(InstrumentPorts, OutputNamesShortenToTheLimit) {
    InterfaceBase host(0, 2);
    PlainInstrument instrument(&host, 4);
    // Ports count from 0 and names from 1. The limit picks the form as if the number had one
    // digit, so it is no hard cap: port 9 with limit 5 gives "Out 10", which has six characters.
    const struct {
        uint32_t port;
        int32_t limit;
        const char* name;
    } cases[] = {{0, 5, "Out 1"}, {0, 40, "Out 1"}, {0, 4, "Out1"},  {0, 3, "O1"},
                 {0, 2, "O1"},    {0, 1, "1"},      {9, 4, "Out10"}, {9, 5, "Out 10"}};
    for (const auto& c : cases) {
        PortInfo info;
        info.maxNameLength = c.limit;
        ASSERT_TRUE(instrument.getOutputPortInfo(c.port, info));
        EXPECT_EQ(info.name, c.name) << c.port << " limit " << c.limit;
        EXPECT_EQ(info.channelLayout, 2);
    }
    // Without a name limit the name is left alone, but the layout is still filled in.
    PortInfo untouched;
    untouched.name = "kept";
    ASSERT_TRUE(instrument.getOutputPortInfo(0, untouched));
    EXPECT_EQ(untouched.name, "kept");
    EXPECT_EQ(untouched.channelLayout, 2);
}

TEST(InstrumentPorts, InputNamesShortenToTheLimit) {
    InterfaceBase host(2, 2);
    PlainInstrument instrument(&host, 4);
    const struct {
        uint32_t port;
        int32_t limit;
        const char* name;
    } cases[] = {{0, 4, "In 1"}, {0, 3, "In1"}, {0, 2, "I1"}, {0, 1, "1"}, {9, 4, "In 10"}};
    for (const auto& c : cases) {
        PortInfo info;
        info.maxNameLength = c.limit;
        ASSERT_TRUE(instrument.getInputPortInfo(c.port, info));
        EXPECT_EQ(info.name, c.name) << c.port << " limit " << c.limit;
    }
}

TEST(InstrumentPorts, AOneChannelHostHasMonoPorts) {
    InterfaceBase mono(1, 1);
    PlainInstrument instrument(&mono, 1);
    PortInfo in, out;
    instrument.getInputPortInfo(0, in);
    instrument.getOutputPortInfo(3, out);
    EXPECT_EQ(in.channelLayout, 1);
    EXPECT_EQ(out.channelLayout, 1);
    // With no host the layout falls back to 2. The reused out still held 1, so the 2 was written
    // by this call.
    PlainInstrument hostless(nullptr, 1);
    hostless.getOutputPortInfo(0, out);
    EXPECT_EQ(out.channelLayout, 2);
}

TEST(InstrumentParameters, DefaultsNameAndDescribe) {
    PlainInstrument instrument(nullptr, 8);
    std::string text;
    instrument.getParameterName(2, 1, text);
    EXPECT_EQ(text, "Param 3");
    instrument.getProgramName(0, text);
    EXPECT_EQ(text, "<empty>");
    // Cleared so that the second "<empty>" can't be left over from getProgramName.
    text.clear();
    instrument.getProgramListName(5, text);
    EXPECT_EQ(text, "<empty>");

    ParameterInfo info;
    info.maxNameLength = 16;
    // A preset unit shows that the call clears the field rather than leaving it.
    info.unit = "dB";
    instrument.getParameterInfo(6, info);
    EXPECT_EQ(info.name, "Param 7");
    EXPECT_EQ(info.unit, "");
    EXPECT_EQ(info.flags[0], 1);
    EXPECT_EQ(info.minimum, 0.0f);
    EXPECT_EQ(info.maximum, 1.0f);
    EXPECT_EQ(info.defaultValue, 0.5f);
    EXPECT_EQ(info.group, -1);
    // A default ParameterInfo has no name limit set, so the name stays empty although the call is
    // the same.
    ParameterInfo nameless;
    instrument.getParameterInfo(6, nameless);
    EXPECT_EQ(nameless.name, "");

    EXPECT_TRUE(instrument.getParameterValueText(0, 0.25f, text));
    EXPECT_EQ(text, "0.250000");
    EXPECT_EQ(instrument.getLatency(), 0);
    EXPECT_TRUE(instrument.supportsSampleRate(12345));
}

TEST(InstrumentParameters, ValueTextsParseFromTheirLeadingNumber) {
    PlainInstrument instrument(nullptr, 1);
    // Text after the number is ignored, text before it fails the parse. Results are held to 0 to
    // 1, so "-3" gives 0 and "7 Hz" gives 1.
    const struct {
        const char* text;
        bool parses;
        float value;
    } cases[] = {{"0.25 dB", true, 0.25f}, {"0.75", true, 0.75f},    {"-3", true, 0.0f},
                 {"7 Hz", true, 1.0f},     {"dB 0.25", false, 0.0f}, {"", false, 0.0f}};
    for (const auto& c : cases) {
        // A failed parse must leave this 0.5 as it was.
        float out = 0.5f;
        EXPECT_EQ(instrument.parseParameterValueText(0, c.text, out), c.parses) << c.text;
        EXPECT_EQ(out, c.parses ? c.value : 0.5f) << c.text;
    }
}

TEST(InstrumentParameters, RangesMapBothWays) {
    RangedInstrument ranged(-10.0f, 10.0f);
    // 5 lies 15 above the minimum in a range of 20, hence 0.75. Values outside the range clamp to
    // 0 or 1, and 0.25 maps back to -10 + 0.25 * 20 = -5.
    EXPECT_FLOAT_EQ(ranged.normalize(0, 5.0f), 0.75f);
    EXPECT_EQ(ranged.normalize(0, -20.0f), 0.0f);
    EXPECT_EQ(ranged.normalize(0, 20.0f), 1.0f);
    EXPECT_FLOAT_EQ(ranged.denormalize(0, 0.25f), -5.0f);
    PlainInstrument plain(nullptr, 1);
    EXPECT_EQ(plain.denormalize(0, 0.5f), 0.5f);
    // An empty range answers 0 rather than dividing by zero.
    RangedInstrument empty(2.0f, 2.0f);
    EXPECT_EQ(empty.normalize(0, 2.0f), 0.0f);
    // A value above the empty range also gives 0, not the clamped 1.
    EXPECT_EQ(empty.normalize(0, 3.0f), 0.0f);
}

TEST(InstrumentLifetime, LiveCountFollowsConstructionAndDestruction) {
    // The count is shared by the whole process, so the test compares against the value found at
    // the start instead of zero.
    const int64_t before = IInstrument::liveInstrumentCount();
    auto first = std::make_unique<PlainInstrument>(nullptr, 1);
    auto second = std::make_unique<PlainInstrument>(nullptr, 1);
    EXPECT_EQ(IInstrument::liveInstrumentCount(), before + 2);
    second.reset();
    EXPECT_EQ(IInstrument::liveInstrumentCount(), before + 1);
}

} // namespace
} // namespace OV::AB
