// Case mapping of single code points and whole-file locks on open file descriptions.
#include "platform/folders/CaseFolding.h"
#include "platform/folders/FileLock.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace OV::PLATFORM;

// Checks a table of code points against their expected upper and lower forms, then drives two
// descriptors of one file through exclusive and shared lock attempts. The lock steps form a
// sequence: what each attempt should answer depends on the locks that the calls before it took or
// released.
TEST(CaseFolding, SingleCodePointsMapThroughTheUtf8Locale) {
    struct Case {
        uint32_t codePoint, upper, lower;
    } const cases[] = {
        {'a', 'A', 'a'},
        {'Z', 'Z', 'z'},
        {'1', '1', '1'},
        {0xE9, 0xC9, 0xE9},          // e acute
        {0xDF, 0xDF, 0xDF},          // sharp s has no single upper-case code point
        {0x3C3, 0x3A3, 0x3C3},       // Greek sigma
        {0x10428, 0x10400, 0x10428}, // Deseret: outside the BMP too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(upperCaseOf(c.codePoint), c.upper) << std::hex << c.codePoint;
        EXPECT_EQ(lowerCaseOf(c.codePoint), c.lower) << std::hex << c.codePoint;
    }
}

TEST(FileLock, TwoOpenDescriptionsOfOneFileExcludeEachOther) {
    OV::TESTING::TempFolder temp{"file-lock"};
    const std::string path = (temp / "locked").string();
    const int first = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    // A second open, not a dup: a duplicate would share the first descriptor's open file
    // description, and so its lock, and no conflict would show.
    const int second = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(lockWholeFile(first, true, false));
    EXPECT_FALSE(lockWholeFile(second, true, false)) << "same process, other description";
    EXPECT_FALSE(lockWholeFile(second, false, false)) << "a shared lock waits for the exclusive one";
    unlockWholeFile(first);
    // Succeeds only because the first descriptor has just released its exclusive lock.
    EXPECT_TRUE(lockWholeFile(second, false, false));
    EXPECT_TRUE(lockWholeFile(first, false, false)) << "shared locks coexist";
    ::close(first);
    ::close(second);
}

} // namespace
