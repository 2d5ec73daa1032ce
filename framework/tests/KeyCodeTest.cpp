// Key codes: accelerator texts, translated names, the position and keysym tables over a German layout,
// and the accelerator map with its keypad fallback.
#include "framework/AcceleratorManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/KeyCode_UIA.h"

#include "gp/LocalizedStrings_GP.h"
#include "platform/ui/KeyMap.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace OV::UIA;

TEST(KeyCode, AcceleratorTexts) {
    // A code is a key in the low bits with flags above it: 0x20000000 Ctrl, 0x40000000 Alt,
    // 0x10000000 Shift, 0x01000000 Win and 0x00800000 the keypad. 0x40010004 is thus Alt with
    // 0x10004, which is F4. Prefixes come out as Ctrl, Alt, Shift, Win whatever the order of the
    // bits, characters beyond ASCII come out as UTF-8, and a code with flags but no key gives an
    // empty text.
    const std::pair<uint32_t, const char*> cases[] = {
        {0x2000004E, "Ctrl+N"},
        {0x30000053, "Ctrl+Shift+S"},
        {0x40010004, "Alt+F4"},
        {0x00800035, "Num 5"},
        {0x00000020, "Space"},
        {0x2000000C, "Ctrl+PgUp"},
        {0x7100000A, "Ctrl+Alt+Shift+Win+Home"},
        {0x1001000C, "Shift+F12"},
        {0x2000002B, "Ctrl++"},
        {0x000000E9, "\xC3\xA9"},
        {0x20000000, ""},
        {0x00000000, ""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(acceleratorText(code), text) << std::hex << code;
}

TEST(KeyCode, NameTablesInOrderWithTheirEnds) {
    const auto& names = keyName();
    // The 32 entries include the closing one with code 0, so the last real key is entry 30, F12.
    // The prefix table is built alike: five prefixes and an end.
    ASSERT_EQ(names.size(), 32u);
    EXPECT_EQ(names.front().code, 1u);
    EXPECT_STREQ(names.front().english, "Esc");
    EXPECT_EQ(names[18].code, 32u);
    EXPECT_EQ(names[30].code, 0x1000Cu);
    EXPECT_EQ(names.back().code, 0u);
    const auto& prefixes = modifierPrefixTable();
    ASSERT_EQ(prefixes.size(), 6u);
    EXPECT_EQ(prefixes[0].text, "Ctrl+");
    EXPECT_EQ(prefixes[4].text, "Num ");
    EXPECT_EQ(prefixes[5].code, 0u);
}

// A GNU MO catalogue of the given pairs (sorted by key, as the format wants).
std::vector<uint8_t> moCatalogue(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::vector<uint8_t> out;
    // Writes the lowest byte first. The magic number below goes out the same way, and a reader
    // learns the byte order from it.
    auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t n = static_cast<uint32_t>(pairs.size());
    // The header is seven 32-bit words, 28 bytes. Two tables follow with 8 bytes for each text, a
    // length and an offset, first for the keys and then for the values. With three pairs the
    // values table starts at 52 and the texts at 76.
    const uint32_t keysAt = 28;
    const uint32_t valuesAt = keysAt + 8 * n;
    uint32_t textAt = valuesAt + 8 * n;
    put32(0x950412DE);
    put32(0);
    put32(n);
    put32(keysAt);
    put32(valuesAt);
    put32(0);
    put32(0);
    std::string texts;
    // The first pass describes all keys and the second all values. The texts are gathered in the
    // same order, so the size of texts so far is the offset of the next one.
    for (int side = 0; side < 2; ++side) {
        for (const auto& p : pairs) {
            const std::string& t = side == 0 ? p.first : p.second;
            // The length leaves out the closing zero, but the next offset counts it: "Ctrl+" has
            // length 5 at offset 76, and "Del" starts at 82.
            put32(static_cast<uint32_t>(t.size()));
            put32(textAt + static_cast<uint32_t>(texts.size()));
            texts += t;
            texts.push_back('\0');
        }
    }
    out.insert(out.end(), texts.begin(), texts.end());
    return out;
}

TEST(KeyCode, NamesTranslateThroughTheKeysTableAndMissingOnesStayEnglish) {
    OV::GP::LocalizedStrings german;
    const auto bytes = moCatalogue({{"Ctrl+", "Strg+"}, {"Del", "Entf"}, {"Shift+", "Umschalt+"}});
    ASSERT_TRUE(german.parse(bytes.data(), bytes.size()));
    const auto names = DETAIL::makeKeyNameTable(&german);
    // Only text is translated; english keeps the name under which the catalogue is searched.
    EXPECT_EQ(names[8].text, "Entf");
    EXPECT_STREQ(names[8].english, "Del");
    EXPECT_EQ(names[9].text, "Home");
    const auto prefixes = DETAIL::makeModifierPrefixTable(&german);
    EXPECT_EQ(prefixes[0].text, "Strg+");
    EXPECT_EQ(prefixes[1].text, "Alt+");
    EXPECT_EQ(prefixes[2].text, "Umschalt+");
    const OV::GP::LocalizedStrings none;
    EXPECT_EQ(DETAIL::makeKeyNameTable(&none)[8].text, "Del");
}

TEST(KeyCode, GermanLayoutGivesZAtTheYPosition) {
    OV::PLATFORM::KeyMap german;
    ASSERT_TRUE(german.load("de"));
    buildKeyTables(&german);
    ASSERT_TRUE(keyTablesBuilt());
    rebuildKeyCharacterCache(german);
    // X keycodes are the kernel's key numbers plus 8, so key 21 is keycode 29; scanCode takes the
    // 8 off again below.
    constexpr uint32_t yPosition = 21 + 8; // the key right of T, as an X keycode
    const uint32_t keysym = german.baseKeysym(yPosition);
    EXPECT_EQ(currentKeyCode(keysym), 'Z');
    // The same key has two codes: by its character it is Z on this layout, by its position it
    // stays Y.
    EXPECT_EQ(positionCode(OV::PLATFORM::KeyMap::scanCode(yPosition)), 'Y');
    // The key gives the keysym of the small ö, 0xF6, and the code is that of the capital, 0xD6,
    // just as z gives 'Z'.
    EXPECT_EQ(currentKeyCode(german.baseKeysym(39 + 8)), 0xD6); // Ö
    EXPECT_EQ(currentKeyCode(XKB_KEY_space), 32);
    // Keys of the default table keep their codes; keysyms no key gives have none.
    EXPECT_EQ(currentKeyCode(XKB_KEY_Return), 5);
    EXPECT_EQ(currentKeyCode(XKB_KEY_KP_5), static_cast<int32_t>(0x00800035));
    EXPECT_EQ(currentKeyCode(XKB_KEY_F12), 0x1000C);
    // Letters are not in the default table; their codes come from the character cache, so z has
    // one only through currentKeyCode.
    EXPECT_EQ(defaultKeyCode(XKB_KEY_z), -1);
    EXPECT_EQ(currentKeyCode(XKB_KEY_Cyrillic_a), -1);

    OV::PLATFORM::KeyMap us;
    ASSERT_TRUE(us.load("us"));
    // The rebuild replaces the cached characters instead of adding to them, which is why ö has no
    // code afterwards.
    rebuildKeyCharacterCache(us);
    EXPECT_EQ(currentKeyCode(us.baseKeysym(yPosition)), 'Y');
    EXPECT_EQ(currentKeyCode(0xF6), -1); // ö is not on the US layout
    // Init_UIA builds the tables once; a second build changes nothing.
    buildKeyTables(&german);
    EXPECT_EQ(currentKeyCode(us.baseKeysym(yPosition)), 'Y');
}

TEST(KeyCode, PositionTable) {
    buildKeyTables(nullptr);
    // Scan codes 29 and 42, left Ctrl and left Shift, have no key code because modifiers are flags
    // in a code. 71 gives 10, Home, while 199 gives keypad 7. The values -1 and 256 lie just
    // outside the range of a byte and must give -1 too.
    const std::pair<int32_t, int32_t> cases[] = {
        {1, 1},
        {2, '1'},
        {11, '0'},
        {12, '-'},
        {13, '='},
        {14, 2},
        {15, 3},
        {16, 'Q'},
        {25, 'P'},
        {28, 5},
        {29, -1},
        {30, 'A'},
        {40, '"'},
        {41, '~'},
        {42, -1},
        {43, '\\'},
        {44, 'Z'},
        {53, '/'},
        {57, 32},
        {59, 0x10001},
        {68, 0x1000A},
        {71, 10},
        {72, 14},
        {73, 12},
        {75, 16},
        {77, 17},
        {79, 11},
        {83, 9},
        {87, 0x1000B},
        {88, 0x1000C},
        {181, 0x0080002F},
        {183, 0x0080002A},
        {197, 18},
        {199, 0x00800037},
        {202, 0x0080002D},
        {206, 0x0080002B},
        {210, 0x00800030},
        {211, 0x0080002C},
        {212, -1},
        {255, -1},
        {256, -1},
        {-1, -1},
    };
    for (const auto& [scan, code] : cases)
        EXPECT_EQ(positionCode(scan), code) << scan;
}

TEST(AcceleratorMap, ExactCodeThenTheMainKeyboardsOne) {
    AcceleratorManagerImplMap map;
    map.add(0x20000035, 501); // Ctrl+5
    map.add(0x2000004E, 100); // Ctrl+N
    map.add(0x00800036, 602); // keypad 6 of its own
    map.add(0x00000036, 601);
    // There is no entry for Ctrl with keypad 5, so the keypad bit 0x00800000 is dropped and
    // 0x20000035 is found. An exact entry wins over this fallback, as keypad 6 shows with 602
    // instead of 601.
    EXPECT_EQ(map.find(0x20800035), 501);
    EXPECT_EQ(map.find(0x20000035), 501);
    EXPECT_EQ(map.find(0x00800036), 602);
    EXPECT_EQ(map.find(0x00000036), 601);
    EXPECT_EQ(map.find(0x30000035), 0); // Shift is not dropped
    // Without the keypad bit this is a plain 5, and only Ctrl+5 was added, so the fallback finds
    // nothing and gives 0.
    EXPECT_EQ(map.find(0x00800035), 0);
    // Adding a code again replaces its command, so the size stays at 4.
    map.add(0x2000004E, 101);
    EXPECT_EQ(map.find(0x2000004E), 101);
    EXPECT_EQ(map.size(), 4u);
    map.clear();
    EXPECT_EQ(map.find(0x20000035), 0);
}

} // namespace
