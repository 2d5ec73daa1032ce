// The header strip over the instrument: the preset button's name and its shortening, the quality, MIDI
// channel and voices controls, the load label, the page switches, the File menu and the rescan indicator.
#include "FormsFixture.h"
#include "soundlib/DBSoundFile_SND.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <QString>

#include <cmath>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

using Header = FormsFixture;

// A choice of the menu entry with this value, as a button menu reports it to its listeners.
struct Choice {
    // Looks the entry up by its value, so a case doesn't depend on the entry's place in the menu.
    // `note.data` points into this same object: hand on `note` only while the Choice lives, and
    // don't copy one, as the copy's note would still point at the first object's choice.
    Choice(ZGL::PopupMenu& menu, int64_t value) {
        choice.menu = &menu;
        choice.index = menu.indexOfValue(value);
        note.data = &choice;
    }
    ZGL::PopupMenuChoiceData choice;
    ZGL::ControlEventData note;
};

// Qt's decoder as an independent judge: malformed input comes back changed.
bool validUtf8(const std::string& s) {
    // Decoding turns a malformed byte into U+FFFD, which encodes as EF BF BD, so the round trip no
    // longer matches. A text that already holds a proper U+FFFD passes, which the checks of
    // repaired text below rely on.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUtf8().toStdString() == s;
}

// Each name is put into the instrument and reaches the button through a marked refresh and a tick.
// "Untitled" is not shown as a name but replaced by a fixed text.
TEST_F(Header, ThePresetButtonShowsTheSoundsNameShortenedToFit) {
    HalvionHeaderSubform& header = manager->header;
    ASSERT_NE(header.preset, nullptr);
    ZGL::Font* font = header.preset->textFont();
    ASSERT_NE(font, nullptr);
    // The width left for text between the button's margins, measured in the same units as the
    // font's `textWidth`.
    const int32_t room = (header.preset->rect.right - header.preset->rect.left) -
                         header.preset->leftTextMargin() - header.preset->rightTextMargin();
    struct Case {
        std::string name, shown;
    };
    const std::string longName = "A sound whose name is far too long for the button Ünïcödé ẞtring ÆØÅ";
    // An empty `shown` marks the name that has to be cut. Where the cut falls depends on the font,
    // so that case is checked by its properties and not against a fixed text.
    const Case cases[] = {{"Untitled", "No Preset loaded"}, {"Glass Pad", "Glass Pad"}, {longName, ""}};
    for (const Case& c : cases) {
        instrument->setText("doc_name", c.name);
        instrument->markForRefresh(refreshSound, originUserInterface);
        tickForms();
        const std::string& text = header.preset->text();
        if (!c.shown.empty()) {
            EXPECT_EQ(text, c.shown);
            continue;
        }
        // Three dots and at least one byte of the name. It also keeps `size() - 3` below from
        // wrapping round, which would make `substr` throw.
        ASSERT_GT(text.size(), 3u);
        EXPECT_EQ(text.substr(text.size() - 3), "...");
        // The name mixes letters of one, two and three bytes, so a cut counted in bytes could
        // leave half a letter before the dots.
        EXPECT_TRUE(validUtf8(text)) << text;
        EXPECT_LE(font->textWidth(text.c_str(), static_cast<int32_t>(text.size())), room);
        // `rfind` with position 0 can match only at the start, so this asks whether the long name
        // begins with the text before the dots.
        EXPECT_EQ(longName.rfind(text.substr(0, text.size() - 3), 0), 0u) << "a prefix of the name";
    }
}

TEST_F(Header, ElideTextCutsWholeCodePointsAndRepairsMalformedText) {
    // The font stays acquired for the whole test and is given back by the `release` of the same
    // size at the end.
    ZGL::Font* font = resources.fontManager()->acquire(12, 0);
    ASSERT_NE(font, nullptr);
    // `textWidth` takes a length in bytes, not in letters; here nearly every visible letter is two
    // bytes long.
    auto width = [&](const std::string& s) {
        return font->textWidth(s.c_str(), static_cast<int32_t>(s.size()));
    };
    const std::string text = "ÄÖÜäöüßéèêëïî";
    const int32_t dots = width("...");
    EXPECT_EQ(elideText(*font, text, width(text)), text) << "fits exactly";
    // A width that holds the dots and nothing more gives the text back uncut, not bare dots. A
    // caller can therefore get a result wider than the room it asked for.
    EXPECT_EQ(elideText(*font, text, dots), text) << "no room beside the dots";
    // Starts one unit above the width of the dots, as at that width the text comes back whole, and
    // stops below the full width, where nothing needs cutting. Each width tried must therefore end
    // in dots.
    for (int32_t w = dots + 1; w < width(text); w += 3) {
        const std::string cut = elideText(*font, text, w);
        ASSERT_GE(cut.size(), 3u);
        EXPECT_EQ(cut.substr(cut.size() - 3), "...");
        // Bare dots are allowed here: just above their own width not even the first letter may fit
        // beside them.
        EXPECT_TRUE(cut.size() == 3 || validUtf8(cut)) << w;
        EXPECT_LE(width(cut), w) << w;
        // The longest prefix: one more code point would not fit.
        const std::string prefix = cut.substr(0, cut.size() - 3);
        if (prefix.size() < text.size()) {
            // Finds the end of the next letter: one byte on, then past the continuation bytes,
            // whose top bits are 10. From an empty prefix, "Ä" is C3 84, so `next` goes from 1 to
            // 2 and stops at the C3 of "Ö".
            size_t next = prefix.size() + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                ++next;
            // Together with the upper limit above, this pins the cut to one place: the prefix fits
            // with its dots, and the prefix plus one letter doesn't.
            EXPECT_GT(width(text.substr(0, next)) + dots, w) << w;
        }
    }
    struct Bad {
        std::string text;
    };
    // Three kinds of damage: continuation bytes with no lead byte, a lead byte followed by a
    // space, and a three-byte letter that ends after two. Keep the space after an escape: a hex
    // escape swallows every hex digit that follows, so a letter from a to f there would change the
    // byte.
    const Bad bad[] = {{"Pad\x80\x80 with stray bytes and a long tail of words"},
                       {"Lead \xC3 without its continuation byte in a long name"},
                       {"Cut at the end \xE2\x82"}};
    for (const Bad& b : bad) {
        std::string cut;
        // In a narrow width the bad bytes may lie beyond the cut, so only the validity of the
        // result is checked, not the replacement character.
        EXPECT_NO_THROW(cut = elideText(*font, b.text, 60));
        EXPECT_TRUE(validUtf8(cut)) << cut;
        // With ample room the replacement must still show, so the repair can't be left to the
        // cutting alone.
        EXPECT_NO_THROW(cut = elideText(*font, b.text, 2000));
        EXPECT_NE(cut.find("\xEF\xBF\xBD"), std::string::npos) << "the bad bytes show as U+FFFD";
    }
    resources.fontManager()->release(12);
}

// Each case hands the menu's choice straight to the subform and then reads both quality modes from
// the engine.
TEST_F(Header, QualityEntriesSetTheGlobalAndTheSoundsMode) {
    HalvionHeaderSubform& header = manager->header;
    ASSERT_NE(header.quality, nullptr);
    HalvionAudio& engine = HalvionInstrumentTestProbe::engine(*instrument);
    struct Case {
        int64_t value;
        const char* entry;
        int32_t global, sound;
    };
    // Starts from a mode that no case expects, so the first row's sound mode of 1 can only come
    // from its menu entry.
    engine.setSoundQualityMode(2);
    // The rows build on one another. A Preset entry stores its own value as the sound's mode and
    // sets the global one to 3; a Global entry stores its value less 3 (5 gives 2) and leaves the
    // sound's mode alone. The 1 in the two Global rows is what the first row left behind.
    const Case cases[] = {{1, "Preset-High", 3, 1},
                          {3, "Global-Eco", 0, 1},
                          {5, "Global-Ultra", 2, 1},
                          {0, "Preset-Eco", 3, 0}};
    for (const Case& c : cases) {
        Choice choice(header.quality->menu(), c.value);
        // Guards the table itself: the value must belong to the entry the row names, otherwise the
        // results below would be checked against the wrong choice.
        ASSERT_STREQ(header.quality->menu().item(choice.choice.index)->text.c_str(), c.entry);
        EXPECT_TRUE(header.onControlEvent(HalvionHeaderSubform::qualityButton, ZGL::ControlEvent::changed,
                                          &choice.note));
        EXPECT_EQ(engine.globalQuality(), c.global) << c.entry;
        EXPECT_EQ(engine.soundQuality(), c.sound) << c.entry;
        // The refresh selects the entry back.
        header.refresh(refreshSettings);
        // The button's value is the entry's index in the menu, not the entry's value. The event
        // above didn't move the button, so the match comes from the refresh.
        EXPECT_EQ(header.quality->value, static_cast<uint32_t>(choice.choice.index)) << c.entry;
    }
}

TEST_F(Header, MidiChannelEntriesAndTheVoicesField) {
    HalvionHeaderSubform& header = manager->header;
    ASSERT_NE(header.midiChannel, nullptr);
    ASSERT_NE(header.voices, nullptr);
    // The first entry is stored as -1, and entry n as channel n - 1: entry 1 gives 0, entry 16
    // gives 15.
    for (const int32_t entry : {0, 1, 5, 16}) {
        header.midiChannel->setValue(static_cast<uint32_t>(entry));
        ZGL::ControlEventData note;
        header.onControlEvent(HalvionHeaderSubform::midiChannelButton, ZGL::ControlEvent::changed, &note);
        EXPECT_EQ(instrument->midiControllerMap()->midiChannel(), entry - 1) << entry;
        // Moves the button off the chosen entry first, so that a refresh that did nothing would be
        // noticed.
        header.midiChannel->setValue(99);
        header.refresh(refreshSettings);
        EXPECT_EQ(header.midiChannel->value, static_cast<uint32_t>(entry)) << entry;
    }

    header.voices->setValue(ZGL::Value(8, ZGL::Value::IntType), false, 0, nullptr, true);
    // Drops earlier changes, so that the host's last value below can only come from this edit.
    parameterHost.changes.clear();
    header.onControlEvent(HalvionHeaderSubform::voicesField, ZGL::ControlEvent::editEnded, nullptr);
    // The number 8 is stored as (8 - 1) / 64 = 0.109375, and the engine reads that back as 8
    // voices.
    EXPECT_FLOAT_EQ(instrument->getParameter(186), 7.0f / 64.0f);
    EXPECT_FLOAT_EQ(parameterHost.lastValue(186), 7.0f / 64.0f) << "the host is told";
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).voiceSettings().maxVoices, 8);
    // The 3 is put into the field without an event, so the engine keeps its 8 and the refresh has
    // to write over the field.
    header.voices->setValue(ZGL::Value(3, ZGL::Value::IntType), false, 0, nullptr, true);
    header.refresh(refreshSettings);
    EXPECT_EQ(header.voices->value.toInt(), 8) << "the field shows the engine's maximum";
}

TEST_F(Header, TheLoadLabelKeepsOverWhileTheLoadStaysNearTheLastNumber) {
    HalvionHeaderSubform& header = manager->header;
    ASSERT_NE(header.load, nullptr);
    struct Step {
        float load;
        const char* shown;
    };
    // The order matters, because the last number shown is carried from row to row. After 50, a
    // load of 51 is too near to redraw. "Over" doesn't replace that number: 51.5 is still only 1.5
    // away from 50, so "Over" stays, while 48 is 2 away and is written. Numbers are padded to
    // three places.
    const Step steps[] = {{50.0f, " 50%"}, {51.0f, " 50%"},  {100.0f, "Over"}, {51.5f, "Over"},
                          {48.0f, " 48%"}, {150.0f, "Over"}, {7.0f, "  7%"}};
    for (const Step& s : steps) {
        parameterHost.processingLoad = s.load;
        header.refresh(refreshTick);
        EXPECT_EQ(header.load->item.text, s.shown) << s.load;
    }
}

TEST_F(Header, PageSwitchesSelectThePageAndShowIt) {
    HalvionHeaderSubform& header = manager->header;
    struct Case {
        int32_t control, page;
        ZGL::Form* shown;
    };
    // Each row starts from the page the row before it chose. The synth page comes last, so that
    // page 0 is reached from another page and not just found already selected.
    const Case cases[] = {{HalvionHeaderSubform::browserPageSwitch, 1, &manager->browserForm},
                          {HalvionHeaderSubform::attributesPageSwitch, 2, &manager->attributesForm},
                          {HalvionHeaderSubform::synthPageSwitch, 0, &manager->mainForm}};
    for (const Case& c : cases) {
        ZGL::ControlEventData note;
        header.onControlEvent(static_cast<uint32_t>(c.control), ZGL::ControlEvent::changed, &note);
        // The page number changes during the event itself; the form and the lights of the switches
        // are checked only after a tick.
        EXPECT_EQ(instrument->editorPage(), c.page);
        tickForms();
        EXPECT_TRUE(c.shown->shown) << c.page;
        // Just one of the three switches may be lit. The event didn't set a value on any of them,
        // so the lights follow the page and not the click.
        EXPECT_EQ(header.synthSwitch->value, c.page == 0 ? 1u : 0u);
        EXPECT_EQ(header.browserSwitch->value, c.page == 1 ? 1u : 0u);
        EXPECT_EQ(header.attributesSwitch->value, c.page == 2 ? 1u : 0u);
    }
}

TEST_F(Header, TheFileMenuHoldsItsEntriesInOrder) {
    const ZGL::PopupMenu& menu = manager->header.file->menu();
    struct Entry {
        const char* text;
        int64_t value;
    };
    // A separator has an empty text and the value -1, and the entries "Recent Files" and "Help",
    // which only open a submenu, have 0. The other values are commands; some are given to
    // `onCommand` in the tests below. The positions 2, 11 and 13 are used as indices further down,
    // so a new entry moves them too.
    const Entry expected[] = {{"New Sound", 40005},
                              {"Open Sound...", 40004},
                              {"Recent Files", 0},
                              {"", -1},
                              {"Save", 40002},
                              {"Save As...", 40003},
                              {"", -1},
                              {"Import VSD Sound...", 40024},
                              {"", -1},
                              {"Options...", 30001},
                              {"Audio and MIDI Settings...", 40001},
                              {"View Size...", 40028},
                              {"", -1},
                              {"Help", 0},
                              {"", -1},
                              {"Exit", 30002}};
    // Stops here on a wrong count, as the loop below would otherwise read past the end of
    // `expected`.
    ASSERT_EQ(menu.itemCount(), static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < menu.itemCount(); ++i) {
        EXPECT_EQ(menu.item(i)->text, expected[i].text) << i;
        EXPECT_EQ(menu.item(i)->value, expected[i].value) << i;
    }
    const ZGL::PopupMenu* help = menu.item(13)->subMenu.get();
    ASSERT_NE(help, nullptr);
    const char* helpEntries[] = {"Launch Portalis",          "Online Halvion Documentation", "",
                                 "Visit Halvion on the web", "Visit the Knowledge Base",     "",
                                 "About Halvion..."};
    ASSERT_EQ(help->itemCount(), 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(help->item(i)->text, helpEntries[i]);

    // Opening the menu fills the recent files and marks the view size.
    ZGL::ControlEventData opening;
    // These parts of the menu are brought up to date by the opening event, so it has to be sent
    // before they are looked at.
    manager->header.onControlEvent(HalvionHeaderSubform::fileButton, 100101, &opening);
    const ZGL::PopupMenu* recent = menu.item(2)->subMenu.get();
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->itemCount(), 1);
    EXPECT_EQ(recent->item(0)->text, "<none>");
    // The placeholder has a value of its own, different from those of the recent files, which
    // start at 40011.
    EXPECT_EQ(recent->item(0)->value, 40022);
    EXPECT_EQ(menu.item(11)->subMenu->selectedIndex, 2) << "125 % without an editor";
}

TEST_F(Header, TheRecentFilesAndPresetMenusAreFilledWhenTheyOpen) {
    HalvionHeaderSubform& header = manager->header;
    // Enabled and emptied first, so that the list holds just the two files added here.
    instrument->setRecentFilesEnabled(true);
    instrument->clearRecentFiles();
    instrument->addRecentFile("/sounds/Bass Line.ohsv");
    instrument->addRecentFile("/sounds/Glass Pad.ohsv");
    ZGL::ControlEventData opening;
    header.onControlEvent(HalvionHeaderSubform::fileButton, 100101, &opening);
    const ZGL::PopupMenu* recent = header.file->menu().item(header.recentFilesIndex)->subMenu.get();
    ASSERT_NE(recent, nullptr);
    std::vector<std::pair<std::string, int64_t>> entries;
    // Flattens the submenu to pairs, with "-" for a separator, so that one comparison covers
    // texts, values, order and count.
    for (int32_t i = 0; i < recent->itemCount(); ++i)
        entries.emplace_back(recent->item(i)->separator ? "-" : recent->item(i)->text,
                             recent->item(i)->value);
    std::filesystem::path first, second;
    // The order is read back from the instrument, so the test doesn't fix which of the two files
    // comes first, only that the menu follows the same order.
    ASSERT_TRUE(instrument->getRecentFile(0, first));
    ASSERT_TRUE(instrument->getRecentFile(1, second));
    // An entry shows the file's name without folder and extension, and its value is 40011 plus the
    // slot: slot 1 gives 40012.
    const std::vector<std::pair<std::string, int64_t>> expected = {
        {first.stem().string(), 40011}, {second.stem().string(), 40012}, {"-", -1}, {"Clear Menu", 40023}};
    EXPECT_EQ(entries, expected);
    // Clear Menu empties the list; the next opening shows "<none>".
    EXPECT_EQ(manager->onCommand(40023), 1);
    header.onControlEvent(HalvionHeaderSubform::fileButton, 100101, &opening);
    // `recent` was fetched before the list was cleared. Refilling has to keep the same submenu
    // object, or this pointer would no longer be good.
    ASSERT_EQ(recent->itemCount(), 1);
    EXPECT_EQ(recent->item(0)->text, "<none>");

    instrument->setText("doc_name", "Current Sound");
    // The list is given the reader's address, so the reader is declared here, where it lives on
    // past the last use of the list in this test.
    OV::SND::DBSoundFile reader(instrument->getDatabase());
    manager->browserForm.resultList().setFileReader(&reader);
    for (const char* path : {"/sounds/One.ohsv", "/sounds/Two.ohsv"})
        manager->browserForm.resultList().appendFolderRow(path);
    header.onControlEvent(HalvionHeaderSubform::presetButton, 100101, &opening);
    const ZGL::PopupMenu& presets = header.preset->menu();
    // The current sound's name, a separator and then the browser's two rows. A row's value is its
    // number in the browser's list, counted from 0, and the current sound has -1, which is no row.
    ASSERT_EQ(presets.itemCount(), 4);
    EXPECT_EQ(presets.item(0)->text, "Current Sound");
    EXPECT_EQ(presets.item(0)->value, -1);
    EXPECT_TRUE(presets.item(1)->separator);
    EXPECT_EQ(presets.item(2)->text, "One");
    EXPECT_EQ(presets.item(2)->value, 0);
    EXPECT_EQ(presets.item(3)->text, "Two");
    EXPECT_EQ(presets.item(3)->value, 1);
}

TEST_F(Header, NextPreviousThePresetMenuAndRecentFilesOpenSounds) {
    // Three sounds saved under their names, listed by the browser in this order.
    std::vector<std::filesystem::path> files;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        files.push_back(userSounds / (std::string(name) + ".ohsv"));
        // The save asks for a file name, so the answer must be in place before the call; assigning
        // the list also drops any answer left over.
        OV::SND::TESTS::Dialogs::answers = {files.back().string()};
        instrument->saveSoundAs();
        // The later steps open these files, so a failed save ends the test here.
        ASSERT_TRUE(std::filesystem::exists(files.back())) << name;
    }
    HalvionHeaderSubform& header = manager->header;
    // As the folder tree lists a folder.
    OV::SND::DBSoundFile reader(instrument->getDatabase());
    manager->browserForm.resultList().setFileReader(&reader);
    for (const auto& file : files)
        manager->browserForm.resultList().appendFolderRow(file);
    ZGL::ControlEventData click;
    struct Step {
        int32_t control;
        const char* name;
    };
    // Next from no row starts at the first; both wrap at the ends.
    const Step steps[] = {
        {HalvionHeaderSubform::nextSwitch, "Alpha"},     {HalvionHeaderSubform::nextSwitch, "Beta"},
        {HalvionHeaderSubform::nextSwitch, "Gamma"},     {HalvionHeaderSubform::nextSwitch, "Alpha"},
        {HalvionHeaderSubform::previousSwitch, "Gamma"}, {HalvionHeaderSubform::previousSwitch, "Beta"}};
    // The row moves 0, 1, 2, then wraps to 0, back to 2 and on to 1. It ends on "Beta", so the
    // choice of "Alpha" below is a real change of sound.
    for (const Step& st : steps) {
        header.onControlEvent(static_cast<uint32_t>(st.control), ZGL::ControlEvent::changed, &click);
        EXPECT_EQ(instrument->documentName(), st.name);
    }

    // The preset menu's row 0 opens the first file.
    header.fillPresetMenu();
    // The 0 is the browser row, not the place in the menu, where the current name and a separator
    // come first.
    Choice first(header.preset->menu(), 0);
    header.onControlEvent(HalvionHeaderSubform::presetButton, ZGL::ControlEvent::changed, &first.note);
    EXPECT_EQ(instrument->documentName(), "Alpha");

    // A recent file opens through its command; an empty slot does nothing.
    instrument->setRecentFilesEnabled(true);
    instrument->clearRecentFiles();
    // The only file in the emptied list, so it takes slot 0, which command 40011 opens.
    instrument->addRecentFile(files[2]);
    EXPECT_EQ(manager->onCommand(40011), 1);
    EXPECT_EQ(instrument->documentName(), "Gamma");
    // Command 40015 is slot 4, which is empty. It still returns 1, so it counts as handled, and
    // the sound stays as it was.
    EXPECT_EQ(manager->onCommand(40015), 1);
    EXPECT_EQ(instrument->documentName(), "Gamma");
}

// Save As from the header's switch and from the File menu's command, under a name typed without the
// extension: the sound file gets it, and the preset button shows the new name at the next tick.
TEST_F(Header, SaveAsShowsTheNewNameAndSavesASoundFile) {
    HalvionHeaderSubform& header = manager->header;
    ASSERT_NE(header.preset, nullptr);
    // `how` is more than a label: the loop compares it with "command 40003" to choose the path.
    // Change the text in both places, or both cases go through the switch.
    const struct {
        const char* how;
        const char* typed;
    } cases[] = {{"save-as switch", "Warm Keys"}, {"command 40003", "Cold Keys"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Puts the old name back before each case, so that the new text on the button can only
        // come from this save.
        instrument->setText("doc_name", "Glass Pad");
        instrument->markForRefresh(refreshSound, originUserInterface);
        tickForms();
        ASSERT_EQ(header.preset->text(), "Glass Pad");
        OV::SND::TESTS::Dialogs::answers = {(userSounds / c.typed).string()};
        if (std::string(c.how) == "command 40003") {
            EXPECT_EQ(manager->onCommand(40003), 1);
        } else {
            ZGL::ControlEventData click;
            header.onControlEvent(HalvionHeaderSubform::saveAsSwitch, ZGL::ControlEvent::changed, &click);
        }
        tickForms();
        EXPECT_TRUE(std::filesystem::is_regular_file(userSounds / (std::string(c.typed) + ".ohsv")));
        // No second file may be left under the name as it was typed, without the extension.
        EXPECT_FALSE(std::filesystem::exists(userSounds / c.typed));
        EXPECT_EQ(header.preset->text(), c.typed);
    }
}

// The header with its two inputs replaced: whether a rescan runs, and the time. `clock` is given
// as a plain function address, so `clockNow` is static, and so is the time it returns; all objects
// of this class share it.
class ScanHeader : public HalvionHeaderSubform {
public:
    bool databaseRescanning() const override { return rescanning; }
    static int64_t clockNow() { return now; }
    bool rescanning = false;
    static inline int64_t now = 0;
};

TEST_F(Header, ARescanOverSixSecondsSwitchesTheIndicatorOnceAfterStartUp) {
    ScanHeader header;
    // Set before the form is loaded and opened, so that no real time gets into the measuring.
    header.clock = &ScanHeader::clockNow;
    ASSERT_TRUE(manager->loadAndAddFormBelow(&header, HalvionHeaderSubform::formId, true));
    header.open();
    header.setInstrument(instrument.get());
    ASSERT_NE(header.scan, nullptr);
    EXPECT_FALSE(header.scan->visible);
    // The clock counts nanoseconds; dividing by this gives the milliseconds printed when a check
    // fails.
    constexpr int64_t ms = 1'000'000;
    struct Step {
        int64_t at;
        bool rescanning, visible;
        uint32_t picture;
        uint32_t frame;
    };
    // 64 frames a pass of 1.5 s.
    const Step steps[] = {
        {1000 * ms, true, true, 88, 0},
        {1750 * ms, true, true, 88, 32},
        {7000 * ms, true, true, 88, 0},
        {7001 * ms, true, true, 116, 0},
        {7376 * ms, true, true, 116, 16},
        {8000 * ms, false, false, 116, 16},
        // The second long rescan keeps the usual picture.
        {10000 * ms, true, true, 88, 0},
        {18000 * ms, true, true, 88, 21},
        {19000 * ms, false, false, 88, 21},
    };
    // The frame is the time into the current pass times 64 / 1500, rounded down. At 1750 ms, 750
    // ms after the start, that is 32; at 18000 ms, 8000 ms after the second start, 500 ms are left
    // over five passes, giving 21. At 7000 ms exactly six seconds have gone by and picture 88
    // stays; one millisecond later it is 116.
    for (const Step& s : steps) {
        ScanHeader::now = s.at;
        header.rescanning = s.rescanning;
        // The refresh reads both the time and the rescan state, so they are set first.
        header.refresh(refreshTick);
        EXPECT_EQ(header.scan->visible, s.visible) << s.at / ms;
        // Picture and frame are checked while the indicator is hidden too: the end of a rescan
        // leaves them as they were.
        EXPECT_EQ(header.scan->item.picture.id, s.picture) << s.at / ms;
        EXPECT_EQ(header.scan->frame, s.frame) << s.at / ms;
    }
    // The form is a local object that the manager knows by its address, so it's taken out before
    // it goes out of scope.
    manager->removeForm(&header);
    header.close();
}

} // namespace
} // namespace OV::HALVION::TESTS
