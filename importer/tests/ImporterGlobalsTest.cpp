// The importer's process-wide objects as the program finds them at load, the module-type name
// table and the four-character codes.
#include "ImporterTestSupport.h"
#include "gp/FourCC_GP.h"

#include <gtest/gtest.h>

#include <cctype>
#include <thread>

namespace OV::V2IMPORT {
namespace {

// A namespace-scope constant copies the message list head, the free node head and the owner thread
// id before main starts, so the first test can judge the untouched values whatever earlier tests
// did to the live globals. The other tests read the live objects directly. They look up fixed
// codes in the name table, compare thread identity inside and outside an owner scope, and lock the
// shared mutex twice on one thread.
struct AtLoad {
    std::uint64_t pending;
    std::uint64_t freeNodes;
    std::int32_t owner;
};

// Read during static initialisation of this program, before any test runs or publisher exists
// (the atomics are constant-initialised, so they may be read from another file's initialiser).
const AtLoad atLoad{DESC::pendingMessageList.load(), DESC::freeNodeList.load(), DESC::ownerThreadId.load()};

TEST(ImporterGlobals, ListHeadsAndOwnerThreadAreZeroAtLoad) {
    EXPECT_EQ(atLoad.pending, 0u);
    EXPECT_EQ(atLoad.freeNodes, 0u);
    EXPECT_EQ(atLoad.owner, 0);
    EXPECT_FALSE(DESC::isOwnerThread());
}

TEST(ImporterGlobals, FourCharacterCodesPutTheFirstCharacterHighAndKeepBlanks) {
    // Being a static_assert, this also requires fourCC to work at compile time. 'm' is 0x6D and
    // lands in the top byte, and the trailing blank stays as 0x20 in the lowest.
    static_assert(OV::GP::fourCC("mix ") == 0x6D697820u);
    struct Case {
        const char* text;
        std::uint32_t code;
    };
    const Case cases[] = {{"mix ", 0x6D697820u},
                          {"vsnd", 0x76736E64u},
                          {"none", 0x6E6F6E65u},
                          {"    ", 0x20202020u},
                          {"Defp", 0x44656670u}};
    for (const Case& c : cases) {
        // A table entry is a bare pointer, so its characters are copied into a five-byte array,
        // the size of a four-character literal with its terminator. The code is then computed from
        // run-time data.
        char text[5] = {c.text[0], c.text[1], c.text[2], c.text[3], 0};
        EXPECT_EQ(OV::GP::fourCC(text), c.code) << c.text;
    }
}

TEST(ImporterGlobals, ModuleTypeNamesHoldTheFortyTwoDisplayNames) {
    ASSERT_EQ(DESC::moduleTypeNames.size(), 42u);
    struct Case {
        std::uint32_t code;
        const char* name;
    };
    const Case cases[] = {
        {OV::GP::fourCC("vive"), "Flex Verb"},           {OV::GP::fourCC("mmod"), "MIDI Transformer"},
        {OV::GP::fourCC("vsnd"), "Multi Sound"},         {OV::GP::fourCC("rvb0"), "Rooms"},
        {OV::GP::fourCC("ammo"), "Amplitude Mod"},       {OV::GP::fourCC("invt"), "Inverter"},
        {OV::GP::fourCC("mpch"), "MIDI Program Change"}, {OV::GP::fourCC("lofi"), "Lo-Fi"},
    };
    for (const Case& c : cases) {
        const auto found = DESC::moduleTypeNames.find(c.code);
        ASSERT_NE(found, DESC::moduleTypeNames.end()) << c.name;
        EXPECT_EQ(found->second, c.name);
    }
    // "Vsnd" differs from the listed "vsnd" in one capital, so the lookup must be case-sensitive.
    for (const std::uint32_t missing : {OV::GP::fourCC("xxxx"), 0u, OV::GP::fourCC("Vsnd")})
        EXPECT_EQ(DESC::moduleTypeNames.count(missing), 0u) << missing;
    for (const auto& [code, name] : DESC::moduleTypeNames) {
        EXPECT_FALSE(name.empty());
        // The shifts 24, 16, 8 and 0 visit all four bytes. "rvb0" passes with three letters and a
        // digit, while a blank (0x20) would fail.
        for (int shift = 24; shift >= 0; shift -= 8)
            EXPECT_TRUE(std::islower((code >> shift) & 0xFF) || std::isdigit((code >> shift) & 0xFF)) << name;
    }
}

TEST(ImporterGlobals, OwnerThreadIsTheThreadThatWasSet) {
    {
        TESTING::OwnerThreadScope owner;
        EXPECT_TRUE(DESC::isOwnerThread());
        // Starts as true, so the later check fails unless the other thread really ran and wrote
        // false. The join orders that write before the read.
        bool elsewhere = true;
        std::thread([&] { elsewhere = DESC::isOwnerThread(); }).join();
        EXPECT_FALSE(elsewhere);
    }
    EXPECT_FALSE(DESC::isOwnerThread());
}

TEST(ImporterGlobals, ImporterMutexIsRecursive) {
    std::lock_guard outer(DESC::importerMutex);
    // The second lock succeeds because the same thread already holds the mutex. It needs an unlock
    // of its own, as the guard gives back just the first level.
    EXPECT_TRUE(DESC::importerMutex.try_lock());
    DESC::importerMutex.unlock();
}

} // namespace
} // namespace OV::V2IMPORT
