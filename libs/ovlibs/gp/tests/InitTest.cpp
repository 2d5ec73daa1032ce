// Tests of the library's start and stop: what a start sets up, that a stop takes all of it down again
// (twice in one process), the application name, and the fatal second start.
#include "gp/DeviceNotification_GP.h"
#include "gp/DriveInfo_GP.h"
#include "gp/FileType_GP.h"
#include "gp/Init_GP.h"
#include "gp/LibraryState_GP.h"
#include "gp/SystemInfo_GP.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace OV::GP;

// Whether this process may write a file whose mode lets nobody write it: what an elevated process
// may do that an ordinary one may not (the machine hive is such a file to an ordinary user).
bool canWriteAReadOnlyFile() {
    OV::TESTING::TempFolder folder("ov-init");
    const std::string path = (folder.path() / "read-only").string();
    const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
    if (created < 0) return false;
    ::close(created);
    ::chmod(path.c_str(), 0444);
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

class LibraryStart : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override {
        Exit_GP();
        // Other tests of this program expect the rights of an ordinary process.
        processIsElevated = false;
        std::strcpy(applicationName, "Orvalis");
    }
};

TEST_F(LibraryStart, StartsAndStopsTwiceInOneProcess) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(Init_GP("Halvion"));
        EXPECT_TRUE(libraryInitialised);
        EXPECT_STREQ(applicationName, "Halvion");
        EXPECT_EQ(processIsElevated, canWriteAReadOnlyFile());
        const uint32_t needed = SystemInfo::kFeatureSSE | SystemInfo::kFeatureSSE2;
        EXPECT_EQ(SystemInfo::cpuFeatures() & needed, needed);
        ASSERT_NE(wellKnownFileType(3), nullptr);
        EXPECT_STREQ(fileTypeName(wellKnownFileType(3)), "WAV File");
        EXPECT_TRUE(deviceNotificationWindowExists());
        // The library's own helper is the one listener.
        EXPECT_EQ(DETAIL::deviceNotificationListenerCount(), 1u);
        // The machine has at least its root file system.
        EXPECT_GE(driveCount(), 1u);

        Exit_GP();
        EXPECT_FALSE(libraryInitialised);
        EXPECT_EQ(wellKnownFileType(3), nullptr);
        EXPECT_FALSE(deviceNotificationWindowExists());
        EXPECT_EQ(DETAIL::deviceNotificationListenerCount(), 0u);
        EXPECT_EQ(driveCount(), 0u);
    }
}

TEST_F(LibraryStart, KeepsAtMost255BytesOfTheName) {
    const std::string longName(300, 'n');
    ASSERT_TRUE(Init_GP(longName.c_str()));
    EXPECT_EQ(std::string(applicationName), longName.substr(0, 255));
    Exit_GP();
    ASSERT_TRUE(Init_GP(nullptr));
    EXPECT_STREQ(applicationName, "");
}

TEST_F(LibraryStart, TheNameIsTheMakersUntilTheStart) {
    // A fresh process sees the name as the program starts.
    EXPECT_EXIT(std::exit(std::strcmp(applicationName, "Orvalis") == 0 ? 0 : 3), ::testing::ExitedWithCode(0),
                "");
}

TEST_F(LibraryStart, ASecondStartIsFatal) {
    EXPECT_EXIT(
        {
            Init_GP("Halvion");
            Init_GP("Halvion");
        },
        ::testing::ExitedWithCode(1), "Error Init_GP:65");
}

TEST_F(LibraryStart, AProgramMayEndWithoutStoppingTheLibrary) {
    // The watcher thread is still running when the process exits.
    EXPECT_EXIT(
        {
            Init_GP("Halvion");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LibraryStart, AStopWithoutStartLeavesEverythingEmpty) {
    Exit_GP();
    EXPECT_FALSE(libraryInitialised);
    EXPECT_FALSE(deviceNotificationWindowExists());
    EXPECT_EQ(DETAIL::deviceNotificationListenerCount(), 0u);
    EXPECT_EQ(DETAIL::volumeManagerListenerCount(), 0u);
    EXPECT_EQ(driveCount(), 0u);
}

TEST_F(LibraryStart, WithoutDeviceNotificationsTheDrivesAreStillListed) {
    deviceNotificationsEnabled = false;
    const bool started = Init_GP("Halvion");
    deviceNotificationsEnabled = true;
    ASSERT_TRUE(started);
    EXPECT_FALSE(deviceNotificationWindowExists());
    EXPECT_EQ(DETAIL::deviceNotificationListenerCount(), 0u);
    EXPECT_GE(driveCount(), 1u);
}

} // namespace
