// Keyboard layouts compiled from the system's XKB data: characters of the German layout, scan codes.
#include "platform/ui/KeyMap.h"

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

using OV::PLATFORM::KeyMap;

// X keycodes are evdev codes plus 8.
constexpr uint32_t keycodeOf(uint32_t evdev) {
    return evdev + 8;
}

TEST(KeyMap, GermanLayoutSwapsYAndZ) {
    KeyMap map;
    ASSERT_TRUE(map.load("de"));
    EXPECT_EQ(map.baseKeysym(keycodeOf(21)), static_cast<uint32_t>(XKB_KEY_z)); // the key right of T
    EXPECT_EQ(map.baseCharacter(keycodeOf(21)), U'z');
    EXPECT_EQ(map.baseCharacter(keycodeOf(44)), U'y');
    EXPECT_EQ(map.baseCharacter(keycodeOf(39)), U'ö');
    EXPECT_EQ(map.baseKeysym(keycodeOf(1)), static_cast<uint32_t>(XKB_KEY_Escape));
    EXPECT_EQ(map.baseCharacter(keycodeOf(59)), 0u); // F1 types nothing

    KeyMap us;
    ASSERT_TRUE(us.load("us"));
    EXPECT_EQ(us.baseCharacter(keycodeOf(21)), U'y');
    int keys = 0;
    bool sawSpace = false;
    us.forEachKey([&](uint32_t keycode, uint32_t, uint32_t character) {
        ++keys;
        if (keycode == keycodeOf(57)) sawSpace = character == U' ';
    });
    EXPECT_GT(keys, 60);
    EXPECT_TRUE(sawSpace);
}

TEST(KeyMap, UnknownLayoutFailsAndAnswersNothing) {
    KeyMap map;
    EXPECT_FALSE(map.load("no-such-layout-halvion"));
    EXPECT_FALSE(map.isLoaded());
    EXPECT_EQ(map.baseKeysym(keycodeOf(21)), 0u);
    EXPECT_EQ(map.baseCharacter(keycodeOf(21)), 0u);
}

TEST(KeyMap, ScanCodesOfMainBlockKeypadAndNavigationKeys) {
    const std::pair<uint32_t, int32_t> cases[] = {
        {1, 1},    {16, 16},  {21, 21},  {57, 57},  {88, 88},             // main block as is
        {71, 199}, {76, 204}, {82, 210}, {83, 211}, {74, 202}, {78, 206}, // keypad digits, -, +
        {55, 183}, {98, 181}, {69, 197}, {96, 156},                       // keypad *, /, NumLock, Enter
        {102, 71}, {103, 72}, {104, 73}, {105, 75}, {106, 77}, {107, 79}, // Home Up PgUp Left Right End
        {108, 80}, {109, 81}, {110, 82}, {111, 83},                       // Down PgDn Ins Del
        {200, -1},
    };
    for (const auto& [evdev, scan] : cases)
        EXPECT_EQ(KeyMap::scanCode(keycodeOf(evdev)), scan) << evdev;
    EXPECT_EQ(KeyMap::scanCode(3), -1);
}

} // namespace
