// Tests of the settings store: value encodings, scopes, the machine-write rules and skip-if-equal.
#include "gp/ATLRegistryImpl_GP.h"
#include "gp/RegistryCodec_GP.h"
#include "gp/Registry_GP.h"

#include "RegistryTestTools.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using namespace RegistryTestTools;
using OV::PLATFORM::RegistryHive;
namespace Registry = OV::GP::Registry;

const std::string kUserKey = "Software\\Orvalis\\Halvion";
const std::string kMachineKey = "SOFTWARE\\Orvalis\\Halvion";
// Setting up the back end does not create this key; the tests that need it add it themselves.
const std::string kMachineKey32 = "SOFTWARE\\WOW6432Node\\Orvalis\\Halvion";

// Runs each test against a back end set up for the same application name. The hives are a member,
// so they exist before SetUp calls init and outlive the terminate in TearDown.
class RegistrySettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Registry::init("Halvion")); }
    void TearDown() override { Registry::terminate(); }

    TestHives hives;
};

TEST_F(RegistrySettingsTest, InitCreatesTheUserAndTheWritableMachineKeyButNotThe32BitOne) {
    EXPECT_EQ(
        sqliteTool(hives.userFile(), "SELECT group_concat(name, '/') FROM keys WHERE id > 1 ORDER BY id"),
        "Software/Orvalis/Halvion\n");
    EXPECT_EQ(
        sqliteTool(hives.machineFile(), "SELECT group_concat(name, '/') FROM keys WHERE id > 1 ORDER BY id"),
        "SOFTWARE/Orvalis/Halvion\n");
}

TEST_F(RegistrySettingsTest, WritesStoreTheRegistryEncodings) {
    struct Case {
        const char* name;
        std::function<bool()> write;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    // Numbers are stored low byte first: -2 is 0xFFFFFFFE and becomes FE FF FF FF, and 1.5f has
    // the bits 0x3FC00000 and becomes 00 00 C0 3F. A null C string is written as a lone two-byte
    // terminator.
    const std::vector<Case> cases = {
        {"Int", [] { return Registry::writeInt("Int", -2, 0); }, OV::PLATFORM::REG_DWORD,
         bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"UInt", [] { return Registry::writeUInt("UInt", 0x12345678u, 0); }, OV::PLATFORM::REG_DWORD,
         bytes({0x78, 0x56, 0x34, 0x12})},
        {"Float", [] { return Registry::writeFloat("Float", 1.5f, 0); }, OV::PLATFORM::REG_DWORD,
         bytes({0x00, 0x00, 0xC0, 0x3F})},
        {"True", [] { return Registry::writeBool("True", true, 0); }, OV::PLATFORM::REG_DWORD,
         bytes({1, 0, 0, 0})},
        {"False", [] { return Registry::writeBool("False", false, 0); }, OV::PLATFORM::REG_DWORD,
         bytes({0, 0, 0, 0})},
        {"Text", [] { return Registry::writeString("Text", "Grüße 🎹", 0); }, OV::PLATFORM::REG_SZ,
         utf16z(u"Grüße 🎹")},
        {"Empty", [] { return Registry::writeCString("Empty", nullptr, 0); }, OV::PLATFORM::REG_SZ,
         bytes({0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.write());
        auto value = TestHives::get(RegistryHive::User, kUserKey, c.name);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.data, c.data);
    }
    // The same bytes as the sqlite3 tool sees them: the text is UTF-16LE with its terminating NUL.
    EXPECT_EQ(sqliteTool(hives.userFile(), "SELECT type, hex(data) FROM vals WHERE name = 'Text'"),
              "1|47007200FC00DF00650020003CD8B9DF0000\n");

    int32_t i = 0;
    uint32_t u = 0;
    float f = 0;
    bool b = false;
    std::string s;
    // The defaults passed to the number and bool reads differ from the stored values, so a read
    // that fell back to its default would show.
    EXPECT_TRUE(Registry::readInt("Int", 0, i, 0));
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(Registry::readUInt("UInt", 0, u, 0));
    EXPECT_EQ(u, 0x12345678u);
    EXPECT_TRUE(Registry::readFloat("Float", 0, f, 0));
    EXPECT_EQ(f, 1.5f);
    EXPECT_TRUE(Registry::readBool("True", false, b, 0));
    EXPECT_TRUE(b);
    EXPECT_TRUE(Registry::readBool("False", true, b, 0));
    EXPECT_FALSE(b);
    EXPECT_TRUE(Registry::readString("Text", "", s, 0));
    EXPECT_EQ(s, "Grüße 🎹");
    // A float is its bit pattern, and reads as that number.
    EXPECT_TRUE(Registry::readInt("Float", 0, i, 0));
    EXPECT_EQ(static_cast<uint32_t>(i), std::bit_cast<uint32_t>(1.5f));
    // Any non-zero number is true.
    ASSERT_TRUE(Registry::writeInt("Many", 7, 0));
    EXPECT_TRUE(Registry::readBool("Many", false, b, 0));
    EXPECT_TRUE(b);
}

TEST_F(RegistrySettingsTest, NumberReadsTakeAnyValueOfAtMostFourBytes) {
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
        bool found;
        int32_t value;
    };
    // Size decides here, not type. Two bytes 34 12 are widened with zeros to 0x1234, and no bytes
    // at all read as 0 and still count as found. "A" with its terminator is exactly four bytes, 41
    // 00 00 00, while five or eight bytes are refused.
    const std::vector<Case> cases = {
        {"Binary2", OV::PLATFORM::REG_BINARY, bytes({0x34, 0x12}), true, 0x1234},
        {"Binary5", OV::PLATFORM::REG_BINARY, bytes({1, 2, 3, 4, 5}), false, -9},
        {"BinaryEmpty", OV::PLATFORM::REG_BINARY, {}, true, 0},
        {"TextA", OV::PLATFORM::REG_SZ, utf16z(u"A"), true, 0x41},
        {"Qword", OV::PLATFORM::REG_QWORD, bytes({1, 0, 0, 0, 0, 0, 0, 0}), false, -9},
        {"Dword", OV::PLATFORM::REG_DWORD, bytes({0xFF, 0xFF, 0xFF, 0x7F}), true, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHives::put(RegistryHive::User, kUserKey, c.name, c.type, c.data);
        // Starts at 0, so the -9 expected for a refused value shows that the default is really
        // written to the output.
        int32_t out = 0;
        EXPECT_EQ(Registry::readInt(c.name, -9, out, 0), c.found);
        EXPECT_EQ(out, c.value);
    }
    int32_t out = 0;
    EXPECT_FALSE(Registry::readInt("Missing", 42, out, 0));
    EXPECT_EQ(out, 42);
    float f = 0;
    // Still the five-byte value from the table; reading it as a float is refused in the same way.
    EXPECT_FALSE(Registry::readFloat("Binary5", 2.5f, f, 0));
    EXPECT_EQ(f, 2.5f);
}

TEST_F(RegistrySettingsTest, StringReadsTakeTheThreeTextTypes) {
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
        bool found;
        std::string text;
    };
    // The explicit length of 14 carries the NULs inside the multi-string, of which only the first
    // string is returned. A missing terminator is accepted, a trailing odd byte is dropped, and so
    // is a surrogate without its partner. Four bytes of DWORD or binary text do not count as text,
    // whatever they contain.
    const std::vector<Case> cases = {
        {"Plain", OV::PLATFORM::REG_SZ, utf16z(u"plain"), true, "plain"},
        {"Expand", OV::PLATFORM::REG_EXPAND_SZ, utf16z(u"%HOME%\\x"), true, "%HOME%\\x"},
        {"Multi", OV::PLATFORM::REG_MULTI_SZ, utf16(std::u16string_view(u"first\0second\0\0", 14)), true,
         "first"},
        {"Unterminated", OV::PLATFORM::REG_SZ, utf16(u"abc"), true, "abc"},
        {"OddLength", OV::PLATFORM::REG_SZ, bytes({'a', 0, 'b', 0, 'c'}), true, "ab"},
        {"LoneSurrogate", OV::PLATFORM::REG_SZ, utf16(u"a\xD800"), true, "a"},
        {"Dword", OV::PLATFORM::REG_DWORD, bytes({'x', 0, 0, 0}), false, "default"},
        {"Binary", OV::PLATFORM::REG_BINARY, utf16z(u"bin"), false, "default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHives::put(RegistryHive::User, kUserKey, c.name, c.type, c.data);
        std::string out;
        EXPECT_EQ(Registry::readString(c.name, "default", out, 0), c.found);
        EXPECT_EQ(out, c.text);
    }
    // A number in the user key does not hide a text in the machine key.
    TestHives::put(RegistryHive::Machine, kMachineKey, "Dword", OV::PLATFORM::REG_SZ, utf16z(u"machine"));
    std::string out;
    // Scope 2 asks the user key first, where the table above left a DWORD of this name, and goes
    // on to the machine key because the type does not fit.
    EXPECT_TRUE(Registry::readString("Dword", std::string("default"), out, 2));
    EXPECT_EQ(out, "machine");
}

TEST_F(RegistrySettingsTest, ScopesChooseTheKeysThatAreRead) {
    // Only the lowest byte is filled, so the values have to stay below 256.
    auto dword = [](int v) { return bytes({v, 0, 0, 0}); };
    TestHives::put(RegistryHive::User, kUserKey, "OnlyUser", OV::PLATFORM::REG_DWORD, dword(1));
    TestHives::put(RegistryHive::Machine, kMachineKey, "OnlyMachine", OV::PLATFORM::REG_DWORD, dword(2));
    TestHives::put(RegistryHive::Machine, kMachineKey32, "Only32", OV::PLATFORM::REG_DWORD, dword(3));
    TestHives::put(RegistryHive::User, kUserKey, "Everywhere", OV::PLATFORM::REG_DWORD, dword(4));
    TestHives::put(RegistryHive::Machine, kMachineKey, "Everywhere", OV::PLATFORM::REG_DWORD, dword(5));
    TestHives::put(RegistryHive::Machine, kMachineKey32, "Everywhere", OV::PLATFORM::REG_DWORD, dword(6));
    TestHives::put(RegistryHive::Machine, kMachineKey32, "Machines", OV::PLATFORM::REG_DWORD, dword(7));
    TestHives::put(RegistryHive::Machine, kMachineKey, "Machines", OV::PLATFORM::REG_DWORD, dword(8));
    // The back end opens its 32-bit key at set-up, which happened before that key existed.
    Registry::terminate();
    ASSERT_TRUE(Registry::init("Halvion"));

    struct Case {
        const char* name;
        int32_t scope;
        int32_t expected; // -1: not found
    };
    // Scope 0 reads the user key, scope 1 the machine key and then its 32-bit one, and scope 2 all
    // three in that order. "Everywhere" therefore gives 4, 5 and 4, and "Machines" gives 8
    // although the 32-bit key holds 7. Other scopes find nothing, even where every key has the
    // value.
    const std::vector<Case> cases = {
        {"OnlyUser", 0, 1},    {"OnlyUser", 1, -1},   {"OnlyUser", 2, 1},     {"OnlyMachine", 0, -1},
        {"OnlyMachine", 1, 2}, {"OnlyMachine", 2, 2}, {"Only32", 0, -1},      {"Only32", 1, 3},
        {"Only32", 2, 3},      {"Everywhere", 0, 4},  {"Everywhere", 1, 5},   {"Everywhere", 2, 4},
        {"Machines", 2, 8},    {"Everywhere", 7, -1}, {"Everywhere", -1, -1}, {"OnlyUser", 3, -1},
    };
    for (const Case& c : cases) {
        int32_t out = 0;
        // The default is -1 as well, and no stored value equals it, so one expected number covers
        // both the result and the output.
        const bool found = Registry::readInt(c.name, -1, out, c.scope);
        EXPECT_EQ(found, c.expected != -1) << c.name << " scope " << c.scope;
        EXPECT_EQ(out, c.expected) << c.name << " scope " << c.scope;
    }
    std::string text;
    // Added after init, yet found below: once the 32-bit key is open, values that appear in it
    // later are seen.
    TestHives::put(RegistryHive::Machine, kMachineKey32, "Text32", OV::PLATFORM::REG_SZ, utf16z(u"narrow"));
    EXPECT_TRUE(Registry::readString("Text32", "", text, 1));
    EXPECT_EQ(text, "narrow");
    EXPECT_FALSE(Registry::readString("Text32", "none", text, 0));
    EXPECT_EQ(text, "none");
}

TEST_F(RegistrySettingsTest, WritesGoToTheKeyOfTheirScope) {
    struct Case {
        const char* name;
        int32_t scope;
        bool written;
        bool inUser;
        bool inMachine;
    };
    // The machine hive is writable here, so scope 2 needs no elevation and writes directly. A scope outside
    // 0..2 writes nowhere.
    const std::vector<Case> cases = {
        {"Scope0", 0, true, true, false},     {"Scope1", 1, true, false, true},
        {"Scope2", 2, true, false, true},     {"Scope7", 7, false, false, false},
        {"ScopeM1", -1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Registry::writeUInt(c.name, 1, c.scope), c.written);
        // A text goes through the same scope rules as a number, so each row writes one of either
        // kind.
        EXPECT_EQ(Registry::writeString((std::string(c.name) + "Text").c_str(), "t", c.scope), c.written);
        EXPECT_EQ(TestHives::has(RegistryHive::User, kUserKey, c.name), c.inUser);
        EXPECT_EQ(TestHives::has(RegistryHive::Machine, kMachineKey, c.name), c.inMachine);
        EXPECT_EQ(TestHives::has(RegistryHive::Machine, kMachineKey, std::string(c.name) + "Text"),
                  c.inMachine);
    }
    // Row order follows the order of writing, and the absence of any other name shows that scopes
    // 0, 7 and -1 left the machine hive alone.
    EXPECT_EQ(sqliteTool(hives.machineFile(), "SELECT group_concat(name, ',') FROM vals ORDER BY id"),
              "Scope1,Scope1Text,Scope2,Scope2Text\n");

    // Deletion: scope 0 the user key, 1 and 2 the machine key, any other scope nothing.
    TestHives::put(RegistryHive::Machine, kMachineKey, "Scope0", OV::PLATFORM::REG_DWORD,
                   bytes({0, 0, 0, 0}));
    EXPECT_FALSE(Registry::deleteValue("Scope0", 7));
    EXPECT_TRUE(TestHives::has(RegistryHive::Machine, kMachineKey, "Scope0"));
    EXPECT_TRUE(Registry::deleteValue("Scope0", 0));
    EXPECT_FALSE(TestHives::has(RegistryHive::User, kUserKey, "Scope0"));
    EXPECT_TRUE(TestHives::has(RegistryHive::Machine, kMachineKey, "Scope0"));
    EXPECT_TRUE(Registry::deleteValue("Scope1", 1));
    EXPECT_TRUE(Registry::deleteValue("Scope2", 2));
    // The line above removed the value, and deleting one that is gone reports failure.
    EXPECT_FALSE(Registry::deleteValue("Scope2", 2));
}

TEST_F(RegistrySettingsTest, WithoutABackEndReadsGiveTheDefaultAndWritesFail) {
    Registry::terminate();
    // The back end is already gone, and a second call still reports success.
    EXPECT_TRUE(Registry::terminate());
    int32_t out = 0;
    EXPECT_FALSE(Registry::readInt("x", 5, out, 0));
    EXPECT_EQ(out, 5);
    std::string text;
    EXPECT_FALSE(Registry::readString("x", "d", text, 2));
    EXPECT_EQ(text, "d");
    EXPECT_FALSE(Registry::writeInt("x", 1, 0));
    EXPECT_FALSE(Registry::writeString("x", "v", 0));
    EXPECT_FALSE(Registry::deleteValue("x", 0));
    // Has no result to check; the call only has to return when there is no back end.
    Registry::flush();
    // Puts back the back end that SetUp had made, so TearDown finds the usual state.
    ASSERT_TRUE(Registry::init("Halvion"));
}

TEST_F(RegistrySettingsTest, DisabledMachineWritesAreRefused) {
    TestHives::put(RegistryHive::Machine, kMachineKey, "Seed", OV::PLATFORM::REG_DWORD, bytes({3, 0, 0, 0}));
    // A separate back end on the same hives, next to the one the fixture set up.
    OV::GP::DETAIL::ATLRegistryImpl impl;
    impl.disableMachineWrites();
    impl.setUp("Halvion");
    // The hive itself is writable in this test, so the need for elevation comes from the switch
    // alone.
    EXPECT_TRUE(impl.needsElevation());
    EXPECT_FALSE(impl.writeUInt("Seed", 4, 1));
    EXPECT_FALSE(impl.writeUInt("Seed", 4, 2));
    EXPECT_FALSE(impl.writeString("Seed", "x", 1));
    EXPECT_FALSE(impl.useMachineRoot(false));
    // The user key is not affected by the switch.
    EXPECT_TRUE(impl.writeUInt("Seed", 9, 0));
    uint32_t out = 0;
    // Scope 1 still gives the seeded 3, which proves that neither refused write got through. Scope
    // 2 then gives 9, because the user key comes first.
    EXPECT_TRUE(impl.readUInt("Seed", 0, out, 1));
    EXPECT_EQ(out, 3u);
    EXPECT_TRUE(impl.readUInt("Seed", 0, out, 2));
    EXPECT_EQ(out, 9u);
    EXPECT_FALSE(impl.unsupportedOperation());
}

TEST_F(RegistrySettingsTest, DeleteKeyRemovesTheSubKeyWithItsDescendants) {
    TestHives::put(RegistryHive::User, kUserKey + "\\Browser\\Columns", "Width", OV::PLATFORM::REG_DWORD,
                   bytes({1, 0, 0, 0}));
    TestHives::put(RegistryHive::User, kUserKey + "\\Other", "Keep", OV::PLATFORM::REG_DWORD,
                   bytes({1, 0, 0, 0}));
    OV::GP::DETAIL::ATLRegistryImpl impl;
    impl.setUp("Halvion");
    // The name is matched regardless of case, and the nested "Columns" goes too. The second call
    // fails because the key no longer exists.
    EXPECT_TRUE(impl.deleteKey("browser", false));
    EXPECT_FALSE(impl.deleteKey("Browser", false));
    EXPECT_FALSE(impl.deleteKey("", false));
    EXPECT_TRUE(TestHives::has(RegistryHive::User, kUserKey + "\\Other", "Keep"));
    // What remains is row 1, the three levels down to the application key, and "Other" with its
    // single value, hence five keys and one value.
    EXPECT_EQ(sqliteTool(hives.userFile(), "SELECT count(*) FROM keys; SELECT count(*) FROM vals"), "5\n1\n");
}

// In a process that may not write the machine hive, machine writes need elevation, which this platform
// cannot give: scope 1 fails, scope 2 fails unless the machine already holds the value.
TEST_F(RegistrySettingsTest, WithoutMachineWriteAccessOnlyUnchangedScope2WritesSucceed) {
    // Closes this process's back end before the hive is changed. The callback below runs its own
    // init and terminate, and the test starts a new back end at the end.
    Registry::terminate();
    TestHives::put(RegistryHive::Machine, kMachineKey, "Flag", OV::PLATFORM::REG_DWORD, bytes({1, 0, 0, 0}));
    TestHives::put(RegistryHive::Machine, kMachineKey, "Count", OV::PLATFORM::REG_DWORD, bytes({7, 0, 0, 0}));
    // Stores the float's bit pattern, the same form writeFloat uses, so that the unchanged write
    // below compares equal.
    TestHives::put(RegistryHive::Machine, kMachineKey, "Gain", OV::PLATFORM::REG_DWORD,
                   OV::GP::DETAIL::encodeDword(std::bit_cast<uint32_t>(0.25f)));
    TestHives::put(RegistryHive::Machine, kMachineKey, "Name", OV::PLATFORM::REG_SZ, utf16z(u"Halvion"));
    // Comes after the seeding, which still needs write access to the hive.
    hives.protectMachineHive();
    const std::string machineBefore = sqliteTool(hives.machineFile(), "SELECT name, hex(data) FROM vals");
    const std::filesystem::path childUser = hives.folder() / "child-user";
    std::filesystem::create_directories(childUser);
    // The callback runs without privileges and has to create its own user database in this folder.
    chmod(childUser.c_str(), 0777);

    const int failures = runUnprivileged([&] {
        ChildExpectations expect;
        // Has to be set before init, so that the user hive opens in the folder prepared above.
        setenv("OV_REGISTRY_USER", (childUser / "registry.db").c_str(), 1);
        Registry::init("Halvion");
        expect(Registry::writeBool("Flag", true, 2), "an unchanged bool is skipped as written");
        expect(!Registry::writeBool("Flag", false, 2), "a changed bool needs the elevated writer");
        expect(Registry::writeInt("Count", 7, 2), "an unchanged int is skipped");
        expect(!Registry::writeUInt("Count", 8, 2), "a changed int fails");
        expect(Registry::writeFloat("Gain", 0.25f, 2), "an unchanged float is skipped");
        expect(!Registry::writeFloat("Gain", 0.5f, 2), "a changed float fails");
        expect(Registry::writeString("Name", "Halvion", 2), "an unchanged text is skipped");
        expect(!Registry::writeString("Name", "Halvion 2", 2), "a changed text fails");
        expect(!Registry::writeString("Missing", "", 2), "a value the machine lacks is a change");
        // The value equals the stored one, as in the first check, but the comparison that lets
        // scope 2 succeed is not made for scope 1.
        expect(!Registry::writeBool("Flag", true, 1), "scope 1 never skips and cannot write");
        expect(!Registry::deleteValue("Flag", 1), "deleting a machine value fails");
        expect(Registry::writeInt("Mine", 1, 0), "the user key stays writable");
        int32_t count = 0;
        // The user key has no "Count", so scope 2 falls through to the machine key: losing write
        // access does not prevent reading.
        expect(Registry::readInt("Count", 0, count, 2) && count == 7, "machine values read");
        Registry::terminate();
        // The callback collects its failures and hands back the result, which the test then
        // compares with 0.
        return expect.failed();
    });
    EXPECT_EQ(failures, 0);
    // The dump equals the one taken before the run, so the failed writes and the failed deletion
    // left no trace.
    EXPECT_EQ(sqliteTool(hives.machineFile(), "SELECT name, hex(data) FROM vals"), machineBefore);
    ASSERT_TRUE(Registry::init("Halvion"));
}

} // namespace
