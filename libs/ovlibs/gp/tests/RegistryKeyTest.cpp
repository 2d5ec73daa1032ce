// Tests of registry keys: open flags and views, multi-view reads, typed reads and writes, elevation.
#include "gp/LibraryState_GP.h"
#include "gp/RegistryKey_GP.h"

#include "RegistryTestTools.h"

#include <gtest/gtest.h>

namespace {

using namespace RegistryTestTools;
using OV::GP::RegistryKey;
using OV::PLATFORM::RegistryHive;

// Used under the user root as well as the machine root, so a test can tell which one a call
// reached.
const std::string kPath = "Software\\Orvalis\\Halvion";

// Gives each test its own hives. The elevation flag is a global, so it is put back after each
// test; left on, it would change how later tests open elevated keys.
class RegistryKeyTest : public ::testing::Test {
protected:
    void TearDown() override { OV::GP::processIsElevated = false; }
    // Fills only the lowest of the four bytes, so v has to lie between 0 and 255.
    static std::vector<uint8_t> dword(int v) { return bytes({v, 0, 0, 0}); }

    TestHives hives;
};

TEST_F(RegistryKeyTest, OpenFlagsChooseRootAccessAndCreation) {
    RegistryKey key;
    EXPECT_FALSE(key.isOpen());
    // The key does not exist yet. Opening it fails for reading and also for writing with 0x0B;
    // 0x0F, which adds 0x04, creates it.
    EXPECT_FALSE(key.open(kPath, 0x09));
    EXPECT_FALSE(key.isOpen());
    EXPECT_FALSE(key.open(kPath, 0x0B));
    ASSERT_TRUE(key.open(kPath, 0x0F));
    EXPECT_EQ(key.getView(), 0);
    EXPECT_TRUE(key.writeInt("Created", 1));

    // Read-only keys refuse writes; read-write keys take them.
    ASSERT_TRUE(key.open("software\\orvalis\\HALVION", 0x09));
    EXPECT_FALSE(key.writeInt("ReadOnly", 1));
    EXPECT_FALSE(key.writeString("ReadOnly", "x"));
    ASSERT_TRUE(key.open(kPath, 0x0B));
    EXPECT_TRUE(key.writeIntByName("ReadWrite", 2));
    int32_t out = 0;
    EXPECT_TRUE(key.readIntByName("readwrite", out));
    EXPECT_EQ(out, 2);
    EXPECT_FALSE(TestHives::has(RegistryHive::User, kPath, "ReadOnly"));

    // The machine root.
    EXPECT_FALSE(key.open(kPath, 0x11));
    ASSERT_TRUE(key.open(kPath, 0x17));
    EXPECT_EQ(key.getView(), 1);
    EXPECT_TRUE(key.writeStringByName("Machine", "m"));
    EXPECT_EQ(TestHives::get(RegistryHive::Machine, kPath, "Machine").data, utf16z(u"m"));
    ASSERT_TRUE(key.open(kPath, 0x11));
    EXPECT_FALSE(key.writeInt("Machine", 1));

    // Neither root: nothing opens, not even with the create flag.
    EXPECT_FALSE(key.open(kPath, 0x05));
    // The key was open on the machine root a moment ago; a failed open leaves it closed instead of
    // keeping the former key.
    EXPECT_FALSE(key.isOpen());
}

TEST_F(RegistryKeyTest, The32BitViewOpensTheWow6432NodeKey) {
    // The same name holds 32 in one view and 64 in the other, so the number read tells which key
    // was opened.
    TestHives::put(RegistryHive::Machine, "Software\\WOW6432Node\\Orvalis\\Halvion", "Bits",
                   OV::PLATFORM::REG_DWORD, dword(32));
    TestHives::put(RegistryHive::Machine, kPath, "Bits", OV::PLATFORM::REG_DWORD, dword(64));
    RegistryKey key;
    int32_t out = 0;
    ASSERT_TRUE(key.open(kPath, 0x51));
    EXPECT_EQ(key.getView(), 2);
    // The path stays as the caller gave it, although the data comes from below WOW6432Node.
    EXPECT_EQ(key.getPath(), kPath);
    EXPECT_TRUE(key.readInt("Bits", out));
    EXPECT_EQ(out, 32);
    ASSERT_TRUE(key.open(kPath, 0x53));
    EXPECT_TRUE(key.writeInt("Written32", 5));
    EXPECT_TRUE(
        TestHives::has(RegistryHive::Machine, "Software\\WOW6432Node\\Orvalis\\Halvion", "Written32"));
    EXPECT_FALSE(TestHives::has(RegistryHive::Machine, kPath, "Written32"));
    ASSERT_TRUE(key.open(kPath, 0x11));
    EXPECT_TRUE(key.readInt("Bits", out));
    EXPECT_EQ(out, 64);
    // A 32-bit key that is missing is created there by 0x57.
    ASSERT_TRUE(key.open("Software\\Orvalis\\New", 0x57));
    EXPECT_EQ(key.getView(), 2);
    EXPECT_EQ(OV::PLATFORM::RegistryStore::forHive(RegistryHive::Machine)
                  ->keyExists("Software\\WOW6432Node\\Orvalis\\New"),
              OV::PLATFORM::RegistryStatus::Ok);
}

TEST_F(RegistryKeyTest, ElevatedMachineKeysNeedTheWriterUnlessTheProcessIsElevated) {
    TestHives::put(RegistryHive::Machine, "Software\\WOW6432Node\\Orvalis\\Halvion", "Bits",
                   OV::PLATFORM::REG_DWORD, dword(32));
    RegistryKey key;
    // Not elevated: the key would go through the elevated writer, which this platform does not have.
    EXPECT_FALSE(key.open(kPath, 0x71));
    EXPECT_FALSE(key.isOpen());
    EXPECT_TRUE(key.isElevated());
    EXPECT_EQ(key.getView(), 2);
    // Even after the failure the object keeps its view and path, and on this elevated route the
    // path has the 32-bit node written into it. With 0x37, which lacks 0x40, it stays unchanged.
    EXPECT_EQ(key.getPath(), "Software\\Wow6432Node\\Orvalis\\Halvion");
    int32_t out = -1;
    EXPECT_FALSE(key.readInt("Bits", out));
    EXPECT_EQ(out, -1);
    EXPECT_FALSE(key.writeInt("Bits", 1));
    EXPECT_FALSE(key.open(kPath, 0x37));
    EXPECT_EQ(key.getPath(), kPath);

    // Elevated: the flag is ignored and the 32-bit view opens directly.
    OV::GP::processIsElevated = true;
    ASSERT_TRUE(key.open(kPath, 0x71));
    EXPECT_FALSE(key.isElevated());
    // 0x71 without 0x20 is 0x51, the flags of a plain 32-bit open.
    EXPECT_EQ(key.getFlags(), 0x51);
    EXPECT_EQ(key.getPath(), kPath);
    EXPECT_TRUE(key.readInt("Bits", out));
    EXPECT_EQ(out, 32);
}

TEST_F(RegistryKeyTest, MultiViewReadsTakeTheFirstViewWithAMatchingValue) {
    const std::string path32 = "Software\\WOW6432Node\\Orvalis\\Halvion";
    // The order of the views is user, machine, then the machine's 32-bit view, so "Both" gives 1.
    // Flags 0x181 leave out the user hive, and the result is 2.
    TestHives::put(RegistryHive::User, kPath, "Both", OV::PLATFORM::REG_DWORD, dword(1));
    TestHives::put(RegistryHive::Machine, kPath, "Both", OV::PLATFORM::REG_DWORD, dword(2));
    TestHives::put(RegistryHive::Machine, path32, "Both", OV::PLATFORM::REG_DWORD, dword(3));
    TestHives::put(RegistryHive::User, kPath, "Wide", OV::PLATFORM::REG_QWORD,
                   bytes({4, 0, 0, 0, 0, 0, 0, 0}));
    TestHives::put(RegistryHive::Machine, path32, "Wide", OV::PLATFORM::REG_DWORD, dword(5));
    TestHives::put(RegistryHive::User, kPath, "OnlyQword", OV::PLATFORM::REG_QWORD,
                   bytes({6, 0, 0, 0, 0, 0, 0, 0}));
    TestHives::put(RegistryHive::Machine, kPath, "Short", OV::PLATFORM::REG_DWORD, bytes({7, 0}));
    TestHives::put(RegistryHive::User, kPath, "Text", OV::PLATFORM::REG_DWORD, dword(8));
    TestHives::put(RegistryHive::Machine, path32, "Text", OV::PLATFORM::REG_EXPAND_SZ, utf16z(u"%X%"));

    struct Case {
        int32_t flags;
        const char* name;
        int32_t expected; // -1: not found
    };
    // A value that does not fit does not end the search: the user's eight-byte "Wide" is passed
    // over and 5 comes from the 32-bit view. "Short" is typed as a DWORD but has two bytes, so it
    // counts as no match.
    const std::vector<Case> cases = {
        {0x81, "Both", 1},   {0x181, "Both", 2},     {0x81, "Wide", 5}, {0x81, "OnlyQword", -1},
        {0x81, "Short", -1}, {0x181, "Missing", -1}, {0x81, "Text", 8},
    };
    for (const Case& c : cases) {
        RegistryKey key;
        ASSERT_TRUE(key.open(kPath, c.flags));
        int32_t out = -1;
        EXPECT_EQ(key.readInt(c.name, out), c.expected != -1) << c.name << " " << c.flags;
        // A miss leaves out at its starting value, which is why -1 can stand for not found.
        EXPECT_EQ(out, c.expected) << c.name << " " << c.flags;
    }
    RegistryKey key;
    ASSERT_TRUE(key.open(kPath, 0x81));
    std::string text;
    // The number 8 in the user hive is skipped for a text read, and the expandable text comes back
    // without expansion.
    EXPECT_TRUE(key.readString("Text", text));
    EXPECT_EQ(text, "%X%");
    bool flag = false;
    EXPECT_TRUE(key.readBool("Both", flag));
    EXPECT_TRUE(flag);
    // The views are opened for reading only.
    EXPECT_FALSE(key.writeInt("Both", 9));
    EXPECT_EQ(TestHives::get(RegistryHive::User, kPath, "Both").data, dword(1));

    // Only the machine's 32-bit view holds the key: it opens, through that view.
    ASSERT_TRUE(key.open("Software\\Orvalis\\Only32", 0x55));
    RegistryKey multi;
    ASSERT_TRUE(multi.open("Software\\Orvalis\\Only32", 0x81));
    EXPECT_FALSE(multi.open("Software\\Orvalis\\Nowhere", 0x81));
    EXPECT_FALSE(multi.isOpen());
}

TEST_F(RegistryKeyTest, FailedOperationsLeaveTheirOutputsAlone) {
    TestHives::put(RegistryHive::User, kPath, "Text", OV::PLATFORM::REG_SZ, utf16z(u"t"));
    TestHives::put(RegistryHive::User, kPath, "Number", OV::PLATFORM::REG_DWORD, dword(3));
    TestHives::put(RegistryHive::User, kPath, "Binary", OV::PLATFORM::REG_BINARY, dword(3));
    RegistryKey key;
    ASSERT_TRUE(key.open(kPath, 0x09));
    int32_t number = 77;
    std::string text = "unchanged";
    bool flag = true;
    EXPECT_FALSE(key.readInt("Text", number));
    // Four bytes of REG_BINARY are not taken as a number here, whereas Registry::readInt accepts
    // them. The two also differ on a miss: this class leaves the output alone, Registry writes the
    // default.
    EXPECT_FALSE(key.readInt("Binary", number));
    EXPECT_FALSE(key.readString("Number", text));
    EXPECT_FALSE(key.readString("Missing", text));
    EXPECT_FALSE(key.readBool("Missing", flag));
    EXPECT_EQ(number, 77);
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(flag);

    RegistryKey closed;
    EXPECT_FALSE(closed.readInt("Number", number));
    EXPECT_FALSE(closed.writeInt("Number", 1));
    EXPECT_FALSE(closed.writeBool("Number", true));
}

TEST_F(RegistryKeyTest, WritesUseTheRegistryEncodings) {
    RegistryKey key;
    ASSERT_TRUE(key.open(kPath, 0x0F));
    // The value exceeds the largest int32_t, so it reads back as a negative number and is cast
    // before the comparison. In the file it is stored low byte first, as BEBAFECA.
    EXPECT_TRUE(key.writeInt(std::string("Number"), 0xCAFEBABEu));
    EXPECT_TRUE(key.writeBool("Flag", true));
    EXPECT_TRUE(key.writeString(std::string("Text"), "Öl"));
    // A bool is stored as a four-byte 1. The text takes two bytes per character plus a terminator:
    // D600, 6C00, 0000.
    EXPECT_EQ(sqliteTool(hives.userFile(), "SELECT name, type, hex(data) FROM vals ORDER BY id"),
              "Number|4|BEBAFECA\nFlag|4|01000000\nText|1|D6006C000000\n");
    int32_t number = 0;
    std::string text;
    EXPECT_TRUE(key.readInt("number", number));
    EXPECT_EQ(static_cast<uint32_t>(number), 0xCAFEBABEu);
    EXPECT_TRUE(key.readStringByName("TEXT", text));
    EXPECT_EQ(text, "Öl");
}

TEST_F(RegistryKeyTest, ResetClosesAndClears) {
    RegistryKey key;
    // Resetting a key that was never opened is allowed.
    key.reset();
    EXPECT_FALSE(key.isOpen());
    ASSERT_TRUE(key.open(kPath, 0x0F));
    key.reset();
    EXPECT_FALSE(key.isOpen());
    EXPECT_EQ(key.getPath(), "");
    EXPECT_EQ(key.getFlags(), 0);
    EXPECT_FALSE(key.writeInt("x", 1));
    // 0x0B does not create keys, so this open also shows that the reset closed the key without
    // removing it.
    ASSERT_TRUE(key.open(kPath, 0x0B));
    EXPECT_TRUE(key.writeInt("x", 1));
}

} // namespace
