// The application object's event handling without a running host: the computer keyboard's notes as the
// host would receive them, which keys reach the rest of the program, the Recent Files submenu and the
// menu bar's commands and shortcuts.
#include "app/main/HalvionApp_HALVION.h"
#include "app/main/RecentFilesMenu_HALVION.h"
#include "framework/EventTarget_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/KeyCode_UIA.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace {

using OV::HALVION::HalvionApp;
using OV::HALVION::KeyboardNotes;
namespace UIA = OV::UIA;
namespace Recent = OV::HALVION::RecentFilesMenu;

constexpr uint32_t shift = UIA::Modifier::shift;
constexpr uint32_t ctrl = UIA::Modifier::ctrl;
constexpr uint32_t alt = UIA::Modifier::alt;

// The parts of a MIDI event that the tests compare, copied out when the event is sent.
struct Sent {
    uint32_t word;
    int32_t port;
    uint32_t time;
};

class HalvionAppKeys : public ::testing::Test {
protected:
    // The captured state belongs to the process, not to the application object, so it is reset
    // before and after each test. The keyboard's output goes into the sent list instead of to a
    // host.
    void SetUp() override {
        UIA::setKeyboardCaptured(false);
        app.keyboard = KeyboardNotes([this](const OV::AB::MidiEvent& e) {
            sent.push_back({e.messageWord(), e.port, e.time});
        });
    }
    void TearDown() override { UIA::setKeyboardCaptured(false); }
    // Returns onCommand's answer, which says whether the application took the key; whether a note
    // sounded shows only in the sent list.
    bool key(uint32_t id, uint32_t code, bool firstPress = true) {
        UIA::KeyEventData data;
        data.keyCode = code;
        data.firstPress = firstPress;
        return app.onCommand(id, &data);
    }
    bool down(uint32_t code, bool firstPress = true) { return key(UIA::EventId::keyDown, code, firstPress); }
    bool up(uint32_t code) { return key(UIA::EventId::keyUp, code); }
    // The expected message for a note: note 48 (0x30) at velocity 80 (0x50) gives 0x20903050. A
    // release is the same word with velocity 0, here 0x20903000.
    static uint32_t word(uint32_t note, uint32_t velocity) { return 0x2090u << 16 | note << 8 | velocity; }

    HalvionApp app;
    std::vector<Sent> sent;
};

// Shift raises a key by 24 notes: 'Z' goes from 48 to 72 and ']' from 79 to 103. Some notes lie on
// two keys, such as 60 on ',' and 'Q'. Keys like 'A' and '1' are taken without sounding, while any
// key here with Ctrl or Alt is left to others.
TEST_F(HalvionAppKeys, NoteKeysPlayTheirNoteFromTheModifiersBase) {
    struct Case {
        uint32_t code;
        int32_t note; // -1: nothing is sent
        bool handled;
    } cases[] = {
        {'Z', 48, true},        {'Z' | shift, 72, true},
        {'S', 49, true},        {'M', 59, true},
        {',', 60, true},        {'Q', 60, true},
        {'L', 61, true},        {'2', 61, true},
        {'/', 64, true},        {'E', 64, true},
        {'R', 65, true},        {'5', 66, true},
        {'T', 67, true},        {'I', 72, true},
        {']', 79, true},        {']' | shift, 103, true},
        {'A', -1, true},        {'1', -1, true},
        {'K', -1, true},        {'Z' | ctrl, -1, false},
        {'Z' | alt, -1, false}, {'G' | ctrl | shift, -1, false},
        {'-', -1, false},       {' ', -1, false},
    };
    for (const Case& c : cases) {
        // The low byte of a key code is its character and the top four bits are its modifiers, so
        // a failure names the row.
        SCOPED_TRACE(std::to_string(c.code & 0xFF) + " modifiers " + std::to_string(c.code >> 28));
        sent.clear();
        EXPECT_EQ(down(c.code), c.handled);
        if (c.note < 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            // Stops the test when nothing was sent, since the next lines read the first entry.
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].word, word(uint32_t(c.note), 80));
            EXPECT_EQ(sent[0].port, -1);
            EXPECT_EQ(sent[0].time, 0u);
        }
        // Lets the key go before the next row: 'Z' and ']' occur more than once, and a key still
        // held would count as already sounding. The release's own message is dropped by the next
        // clear.
        up(c.code);
    }
}

TEST_F(HalvionAppKeys, RepeatsAreSilentAndTheReleaseEndsTheNoteTheKeyStarted) {
    EXPECT_TRUE(down('Z'));
    EXPECT_TRUE(down('Z', false));
    EXPECT_TRUE(down('Z', false));
    // Shift pressed while the key is held: the release still ends 48, not 72.
    EXPECT_TRUE(up('Z' | shift));
    // Three key-down events and one key-up leave one start and one end; the repeats were answered
    // as handled but sent nothing.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].word, word(48, 80));
    EXPECT_EQ(sent[1].word, word(48, 0));
    // A second release, or a release of a key that never sounded, ends nothing.
    EXPECT_TRUE(up('Z'));
    EXPECT_TRUE(up('X'));
    EXPECT_EQ(sent.size(), 2u);
    // Shift let go while the key is held: the release ends 72.
    down('C' | shift);
    up('C');
    ASSERT_EQ(sent.size(), 4u);
    // The unshifted 'C' is 52, so with Shift it started 76. The end must name the note that was
    // started, not the one the release's modifiers would give.
    EXPECT_EQ(sent[3].word, word(76, 0));
}

// The application gets no key-up for keys let go while it lacks the keyboard, so held notes would
// sound on unless these events end them.
TEST_F(HalvionAppKeys, LosingTheKeyboardReleasesEveryHeldNote) {
    for (const uint32_t id : {UIA::EventId::appDeactivated, UIA::EventId::focusLost}) {
        SCOPED_TRACE(id);
        sent.clear();
        down('Z');
        down('X' | shift);
        UIA::EventData none;
        app.onCommand(id, &none);
        ASSERT_EQ(sent.size(), 4u);
        // Sorted because the order in which held notes end does not matter, only that both do: 48
        // from 'Z' and 74 from 'X' with Shift.
        std::vector<uint32_t> ended{sent[2].word, sent[3].word};
        std::sort(ended.begin(), ended.end());
        EXPECT_EQ(ended, (std::vector<uint32_t>{word(48, 0), word(74, 0)}));
        // Their later releases send nothing more.
        up('Z');
        up('X');
        EXPECT_EQ(sent.size(), 4u);
    }
}

TEST_F(HalvionAppKeys, OpeningTheSettingsDialogReleasesHeldNotes) {
    down('V');
    UIA::CommandEventData settings;
    settings.commandId = HalvionApp::commandAudioSettings;
    EXPECT_TRUE(app.onCommand(UIA::EventId::command, &settings));
    // No key-up was sent: the second message is the end of 53 that the command itself caused.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].word, word(53, 0));
}

// Both press and release are answered with false, so the application does not claim keys meant for
// whoever holds the keyboard.
TEST_F(HalvionAppKeys, ACapturedKeyboardPlaysNothing) {
    UIA::setKeyboardCaptured(true);
    EXPECT_FALSE(down('Z'));
    EXPECT_FALSE(up('Z'));
    EXPECT_TRUE(sent.empty());
}

class HalvionAppMenus : public ::testing::Test {
protected:
    // Turns a menu into id and text pairs that can be compared in one step; separators appear as
    // "-". The index must mean the same entry in the wrapper and in Qt's action list.
    static std::vector<std::pair<int32_t, std::string>> items(const UIA::HMenu& menu) {
        std::vector<std::pair<int32_t, std::string>> out;
        auto* qmenu = qobject_cast<QMenu*>(menu.handle());
        for (int32_t i = 0; i < menu.itemCount(); ++i) {
            const QAction* action = qmenu->actions().at(i);
            out.emplace_back(menu.itemId(i), action->isSeparator() ? "-" : action->text().toStdString());
        }
        return out;
    }
    HalvionApp app;
};

TEST_F(HalvionAppMenus, RecentFilesShowNoneOrUpToTenFilesAndClearMenu) {
    UIA::HPopupMenu menu;
    menu.create();
    // An entry left from before shows that fill empties the menu first; otherwise it would appear
    // in the comparison below.
    menu.insertItem(-1, "stale", 1, 0, 0);

    Recent::fill(menu, [](uint32_t, std::filesystem::path&) { return false; });
    EXPECT_EQ(items(menu), (std::vector<std::pair<int32_t, std::string>>{{40022, "<none>"}}));

    const std::vector<std::filesystem::path> two{"/sounds/Warm Pad.ohsv", "/sounds/bass.v2.ohsv"};
    // Builds a source that answers false past the last file, which is how fill learns where the
    // list ends. The inner lambda keeps its own copy of the files.
    auto from = [](const std::vector<std::filesystem::path>& files) {
        return [files](uint32_t n, std::filesystem::path& path) {
            if (n >= files.size()) return false;
            path = files[n];
            return true;
        };
    };
    Recent::fill(menu, from(two));
    // File ids count up from 40011. Only the last extension is dropped, so "bass.v2.ohsv" shows as
    // "bass.v2".
    EXPECT_EQ(items(menu), (std::vector<std::pair<int32_t, std::string>>{
                               {40011, "Warm Pad"}, {40012, "bass.v2"}, {0, "-"}, {40023, "Clear Menu"}}));

    std::vector<std::filesystem::path> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back("/s/" + std::to_string(i) + ".ohsv");
    Recent::fill(menu, from(twelve));
    const auto many = items(menu);
    // Ten files, a separator and Clear Menu also make twelve, the same as the number of files
    // offered, so the count alone proves no limit. The next lines do: the tenth file has id 40020
    // and Clear Menu comes last.
    ASSERT_EQ(many.size(), 12u);
    EXPECT_EQ(many[9], (std::pair<int32_t, std::string>{40020, "9"}));
    EXPECT_EQ(many[11].first, 40023);
}

TEST_F(HalvionAppMenus, TheMenuBarHoldsTheCommandsWithTheirShortcuts) {
    UIA::HMenuBar bar = app.buildMenuBar();
    ASSERT_EQ(bar.itemCount(), 2);
    UIA::HMenu file(bar.itemSubmenu(0));
    UIA::HMenu help(bar.itemSubmenu(1));
    struct Item {
        int32_t id;
        const char* text;
        uint32_t accelerator;
    };
    // The text after the tab only displays the shortcut; the accelerator is the value behind it
    // and is checked separately. Ctrl+N is 0x20000000 with 'N' (0x4E), and Shift adds 0x10000000,
    // as in Save As. Separators have id 0, the submenu -1.
    const Item fileItems[] = {
        {40005, "&New Sound\tCtrl+N", 0x2000004E},
        {40004, "&Open Sound...\tCtrl+O", 0x2000004F},
        {-1, "Recent Files", 0},
        {0, "-", 0},
        {40002, "&Save\tCtrl+S", 0x20000053},
        {40003, "Save As...\tCtrl+Shift+S", 0x30000053},
        {0, "-", 0},
        {40024, "&Import VSD Sound...", 0},
        {0, "-", 0},
        {30001, "Options...", 0},
        {40001, "Audio and MIDI Settings...", 0},
        {0, "-", 0},
        {30002, "E&xit\tAlt+F4", 0x40010004},
    };
    const Item helpItems[] = {
        {40006, "Launch Portalis", 0},          {40007, "Online Halvion Documentation", 0}, {0, "-", 0},
        {40008, "Visit Halvion on the web", 0}, {40009, "Visit the Knowledge Base", 0},     {0, "-", 0},
        {30003, "About Halvion...", 0},
    };
    // The counts travel along because the tuple holds each table as a plain pointer, which no
    // longer knows its length.
    for (const auto& [menu, expected, count] : {std::tuple{&file, fileItems, std::size(fileItems)},
                                                std::tuple{&help, helpItems, std::size(helpItems)}}) {
        const auto shown = items(*menu);
        ASSERT_EQ(shown.size(), count);
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(shown[i].first, expected[i].id) << i;
            EXPECT_EQ(shown[i].second, expected[i].text) << i;
            EXPECT_EQ(menu->itemAccelerator(int32_t(i)), expected[i].accelerator) << i;
            EXPECT_EQ(menu->itemFlags(int32_t(i)) & UIA::HMenu::disabled, 0u) << i;
        }
    }
    // The Recent Files submenu is the one the application fills when it opens.
    EXPECT_EQ(file.itemSubmenu(2), app.recentFiles.handle());
    // The placeholder is there as soon as the bar is built, before any menu-open event.
    EXPECT_EQ(items(app.recentFiles), (std::vector<std::pair<int32_t, std::string>>{{40022, "<none>"}}));
    // Deleted only after the last look at the menus, since file and help were taken from this bar.
    delete bar.handle();
}

} // namespace
