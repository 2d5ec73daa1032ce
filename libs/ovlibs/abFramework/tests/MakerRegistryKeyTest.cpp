/*
 * Opens keys below the maker's root with openMakerRegistryKey and reads their values back, to show
 * how the flags choose the hive and whether a missing key is created. A TestHives object is set up
 * first in each test, and the keys are then filled and opened against it.
 */
#include "abFramework/MakerRegistryKey_AB.h"

#include "libs/ovlibs/gp/tests/RegistryTestTools.h"

#include <gtest/gtest.h>

using OV::AB::openMakerRegistryKey;
using OV::GP::RegistryKey;
using OV::PLATFORM::RegistryHive;
using RegistryTestTools::TestHives;

namespace {
constexpr uint32_t kRegSz = 1;
}

TEST(MakerRegistryKey, OpensTheSubKeyBelowTheMakerRootOfTheChosenHive) {
    TestHives hives;
    // Both hives get the same key and value name with different texts, so the text read back tells
    // which hive was opened.
    TestHives::put(RegistryHive::User, "Software\\Orvalis\\Regdesk", "LogFile", kRegSz,
                   RegistryTestTools::utf16z(u"/tmp/user"));
    TestHives::put(RegistryHive::Machine, "Software\\Orvalis\\Regdesk", "LogFile", kRegSz,
                   RegistryTestTools::utf16z(u"/tmp/machine"));

    struct Case {
        int32_t flags;
        const char* expected;
    };
    // 9 is 8 + 1 and 10 is 8 + 2, and both reach the user hive; 17 is 16 + 1 and reaches the
    // machine hive.
    for (const Case c : {Case{9, "/tmp/user"}, Case{17, "/tmp/machine"}, Case{10, "/tmp/user"}}) {
        RegistryKey key;
        ASSERT_TRUE(openMakerRegistryKey(key, "Regdesk", c.flags)) << c.flags;
        EXPECT_EQ(key.getPath(), "Software\\Orvalis\\Regdesk");
        std::string text;
        EXPECT_TRUE(key.readString("LogFile", text)) << c.flags;
        EXPECT_EQ(text, c.expected) << c.flags;
    }
}

TEST(MakerRegistryKey, MissingKeyFailsUnlessFullAccessCreatesIt) {
    TestHives hives;
    RegistryKey key;
    EXPECT_FALSE(openMakerRegistryKey(key, "Regdesk", 9));
    EXPECT_FALSE(key.isOpen());

    ASSERT_TRUE(openMakerRegistryKey(key, "Regdesk", 8 | 4));
    EXPECT_TRUE(key.writeString("Database", "/tmp/Products.db"));
    key.reset();

    RegistryKey reader;
    ASSERT_TRUE(openMakerRegistryKey(reader, "Regdesk", 9));
    std::string text;
    EXPECT_TRUE(reader.readString("Database", text));
    EXPECT_EQ(text, "/tmp/Products.db");
    // The machine hive holds nothing of it.
    EXPECT_FALSE(openMakerRegistryKey(reader, "Regdesk", 17));
}
