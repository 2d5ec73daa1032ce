// Parameter names in three lengths: the four families by rule, the name table, the thresholds
// between the lengths, user macro names and ids without a name.
#include "HostTextsFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "abFramework/IInstrument_AB.h"
#include "gp/FilePath_GP.h"
#include "gp/Registry_GP.h"
#include "soundlib/SoundContent_SND.h"
#include "synth/modules/ModulatorPresets_DSP.h"

namespace OV::HALVION::TESTS {
namespace {

using ParameterNames = HostTextsFixture;

TEST_F(ParameterNames, LengthsByFamilyAndTable) {
    struct Case {
        uint32_t id;
        int32_t maxLength;
        const char* name;
    };
    const Case cases[] = {
        // Table rows: long from 20, mid for 16-19, short below 16.
        {25, 20, "NOISE-FLTR. ROUTING"},
        {25, 19, "NSE-F.RT"},
        {25, 16, "NSE-F.RT"},
        {25, 15, "N-F.RT"},
        {162, 7, "OS2-WAV"},
        {165, 15, "OS3-WAV"},
        {185, 7, "INS2-POS"},
        {191, 7, "VOICEMODE"},
        {192, 0, "TRIGGERMODE"},
        {201, 28, "MASTER FX2-SD.RD"},
        // Oscillators: "OSC" and the long suffix from 16.
        {13, 16, "OSC2-PITCH"},
        {13, 15, "O2-P"},
        {8, 28, "OSC1-PITCH"},
        {22, 16, "OSC3-FLT.ROUTING"},
        {21, 3, "O3-AMP"},
        {16, 0, "O2-AMP"},
        {20, -4, "O3-PRM2"},
        // Motion slots: long suffix from 25, mid from 9, "MOD" from 8.
        {66, 25, "MOD5-CROSSF./GLIDE"},
        {66, 24, "MOD5-CF/G"},
        {66, 9, "MOD5-CF/G"},
        {66, 8, "MOD5-CfG"},
        {66, 7, "MD5-CfG"},
        {137, 8, "MOD5-NUM"},
        {137, 30, "MOD5-NUM"},
        {81, 25, "MOD8-RESTART"},
        {148, 0, "MD8-SCP"},
        {76, 8, "MOD7-SC"},
        // Envelopes: "ENVELOPE" and the long suffix from 22, "ENV" from 9.
        {94, 22, "ENVELOPE1-ATT.TME"},
        {94, 21, "ENV1ATT.T"},
        {94, 9, "ENV1ATT.T"},
        {94, 8, "E1ATT.T"},
        {125, 22, "ENVELOPE4-REL. TME"},
        {87, 9, "ENV2-KTR"},
        {84, -1, "E3-VEL"},
        // Macros without a user name, at any length.
        {2, 0, "MACRO 3"},
        {2, 28, "MACRO 3"},
        {7, 7, "MACRO 8"},
        // No name: the caller's text stays.
        {202, 28, "untouched"},
        {1000, 28, "untouched"},
        {1003, 7, "untouched"},
        {0xFFFFFFFFu, 20, "untouched"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(name(c.id, c.maxLength), c.name) << c.id << " at " << c.maxLength;
}

TEST_F(ParameterNames, EveryParameterHasNamesThatFitTheirLength) {
    for (uint32_t id = 0; id <= 201; ++id) {
        const std::string longName = name(id, 28);
        const std::string midName = name(id, 17);
        EXPECT_FALSE(longName.empty() || longName == "untouched") << id;
        EXPECT_LE(longName.size(), 28u) << id << " " << longName;
        EXPECT_LE(midName.size(), 17u) << id << " " << midName;
        EXPECT_NE(name(id, 7), "untouched") << id;
    }
}

TEST_F(ParameterNames, UserMacroNameAtEveryLength) {
    HalvionInstrumentTestProbe::engine(*instrument).setMacroName(2, "Wobble Depth");
    for (int32_t length : {-1, 0, 7, 16, 28})
        EXPECT_EQ(name(2, length), "Wobble Depth") << length;
    EXPECT_EQ(name(3, 16), "MACRO 4");
    HalvionInstrumentTestProbe::engine(*instrument).clearMacroNames();
    EXPECT_EQ(name(2, 16), "MACRO 3");
}

TEST_F(ParameterNames, InfoCarriesTheNameForTheCallersLength) {
    OV::AB::ParameterInfo info;
    info.maxNameLength = 16;
    instrument->getParameterInfo(13, info);
    EXPECT_EQ(info.name, "OSC2-PITCH");
    OV::AB::ParameterInfo noName;
    noName.name = "kept";
    instrument->getParameterInfo(13, noName);
    EXPECT_EQ(noName.name, "kept");
}

TEST_F(ParameterNames, RegistrationReadsTheHitCountModeAndMakesTheFolders) {
    struct Case {
        uint32_t stored;
        uint32_t mode;
    };
    for (const Case c : {Case{2, 2}, Case{1, 1}, Case{3, 0}, Case{0xFFFFFFFFu, 0}}) {
        ASSERT_TRUE(OV::GP::Registry::writeUInt("HitCountMode", c.stored, 0));
        OV::SND::setDisplayQueryNumKind(7);
        registerParameterNameTable();
        EXPECT_EQ(OV::SND::getDisplayQueryNumKind(), c.mode) << c.stored;
    }
    // The user motion folder is made below the user's product folder.
    const std::filesystem::path user = OV::GP::getLocalAppDataMakerFolder() / "Halvion";
    std::filesystem::create_directories(user);
    registerParameterNameTable();
    EXPECT_EQ(userMotionFolder(), user / "motions");
    EXPECT_EQ(sharedMotionFolder(), OV::GP::getProgramFilesCommonX86MakerFolder() / "Halvion" / "motions");
    EXPECT_TRUE(std::filesystem::is_directory(user / "motions"));
    // The table did not change on the second registration.
    EXPECT_EQ(name(57, 7), "MST VOL");
}

} // namespace
} // namespace OV::HALVION::TESTS
