/*
 * Checks how starting and ending the library changes process-wide state: the installed item
 * factory, the host identity and the application a new Preset records. Start and end act on
 * globals, so each test must leave the library ended.
 */
#include "SoundDocument.h"

#include "ov-sound/Init_SOUND.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/VersionField_SOUND.h"

#include <gtest/gtest.h>

using namespace OV::SOUND;

namespace {

class LibraryStart : public ::testing::Test {
protected:
    // Ending twice is accepted, so this works for tests that have already ended the library. The
    // first test leaves a factory local to its body installed, hence the new installation here.
    void TearDown() override {
        OV::SOUND::exit();
        OvSoundTests::installFactory();
    }
};

} // namespace

TEST_F(LibraryStart, PresetsRecordTheRunningApplication) {
    ASSERT_TRUE(Init_SOUND(7, OV::GP::Version(1, 7, 0, 0), &getItemFactory()));
    EXPECT_EQ(getInstalledItemFactory(), &getItemFactory());
    Preset made;
    EXPECT_EQ(made.authoringApplication, 7u);
    EXPECT_EQ(versionText(made.authoringApplicationVersion, 4), "1.7.0.0");
    EXPECT_EQ(getHostIdentity().productId, 7u);
    EXPECT_EQ(versionText(getHostVersion(getHostIdentity()), 4), "1.7.0.0");

    EXPECT_TRUE(OV::SOUND::exit());
    Preset after;
    EXPECT_EQ(after.authoringApplication, 0u);
    EXPECT_EQ(versionText(after.authoringApplicationVersion, 4), "0.0.0.0");
    EXPECT_TRUE(OV::SOUND::exit());
    EXPECT_EQ(getHostIdentity().productId, 0u);
    EXPECT_EQ(getHostIdentity().version, OV::GP::Version());
    // Starting again after the end is allowed; a null factory keeps the installed one.
    OV::SOUND::ItemFactory other;
    setItemFactory(&other);
    ASSERT_TRUE(Init_SOUND(9, OV::GP::Version(2, 0, 0, 1), nullptr));
    EXPECT_EQ(getInstalledItemFactory(), &other);
    EXPECT_EQ(Preset().authoringApplication, 9u);
}

TEST_F(LibraryStart, LibraryVersionAndNoProduct) {
    const OV::GP::Version& version = getLibraryVersion();
    EXPECT_EQ(version.major, 1u);
    EXPECT_EQ(version.minor, 7u);
    EXPECT_EQ(version.patch, 14u);
    EXPECT_EQ(version.build, 0u);
    // Major sits from bit 20 and minor from bit 12: 1048576 + 7 * 4096 + 14 = 1077262.
    EXPECT_EQ(getLibraryVersionWord(), 1077262u);
    EXPECT_EQ(getLibraryVersionWord(), 0x0010700Eu);
    // Packed in decimal: 10600005 is 10000000 + 6 * 100000 + 5.
    EXPECT_EQ(versionFromPackedNumber(10600005).minor, 6u);
    EXPECT_EQ(versionFromPackedNumber(10600005).patch, 5u);
    EXPECT_EQ(noProduct().getValue(), 0u);
}

TEST_F(LibraryStart, SecondStartIsFatal) {
    ASSERT_TRUE(Init_SOUND(7, OV::GP::Version(1, 7, 0, 0), &getItemFactory()));
    // The second start runs in a child process, so its exit with code 1 does not end the test run.
    // The pattern is matched against the child's stderr and includes the 48.
    EXPECT_EXIT(Init_SOUND(7, OV::GP::Version(1, 7, 0, 0), nullptr), ::testing::ExitedWithCode(1),
                "Error Init_SOUND.cpp:48");
}
