// The attribute pages in the main window, as a musician uses them: on the attributes page the current
// sound's category, Type, SubType and Mode are switched and its texts typed, and a saved sound carries
// them into its file and the database; on the browser page the attribute lists narrow the result list
// and count the sounds behind every value, checked against the same conditions run by sqlite3 on the
// database file the scan wrote from sounds the instrument saved.
#include "testing/editor/EditorFixture.h"

#include "app/main/HalvionAppModule_HALVION.h"
#include "gp/Registry_GP.h"
#include "soundlib/Browser/AttributesForm_SND.h"
#include "soundlib/Browser/AttributesListControl_SND.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/SearchEasyForm_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

using OV::SND::AttributesForm;
using OV::SND::AttributesListControl;
using OV::SND::SearchEasyForm;
using Texts = std::vector<std::string>;

Texts sorted(Texts texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A sound as the test saves it.
struct Sound {
    std::string name;
    std::string bank;
    Texts types;
    Texts subTypes;
    Texts modes;
};

const std::vector<Sound> sounds = {
    {"Deep Bass", "Alpha", {"Bass"}, {"Analog Bass"}, {"Synthetic", "Monophonic"}},
    {"Bass Lead", "Alpha", {"Bass", "Synth Lead"}, {"Analog Bass", "Classic Mono Lead"}, {"Synthetic"}},
    {"Soft Pad", "Beta", {"Synth Pad"}, {"Airy Pad", "Evolving Pad"}, {"Slow Attack"}},
    {"Film Score", "Beta", {"Multitrack"}, {"Orchestral/Classical"}, {"Sample-based"}},
};

// The SQL of "the list value holds the value": the column stores each value as "{", a length character,
// the value and "}".
std::string holds(const std::string& column, const std::string& value) {
    return "instr(" + column + ", '{' || char(" + std::to_string(value.size() + 39) + ") || '" + value +
           "' || '}') > 0";
}

class AttributesXcb : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The program's start: the field mask and the attribute lists' fonts and row height.
        OV::SND::setAttributeFieldMask(447);
        OV::SND::setAttributeListFonts(6013, 6014, 6014);
        OV::SND::setListRowHeight(2, 14);
        OV::SND::setDisplayQueryNumKind(2);
        std::filesystem::create_directories(userSounds);
        for (const Sound& sound : sounds) {
            instrument->newSound();
            instrument->setCurrentList("DeviceType", {"Instrument"});
            instrument->setCurrentText("Bankname", sound.bank);
            instrument->setCurrentList("VP_Type", sound.types);
            instrument->setCurrentList("VP_SubType", sound.subTypes);
            instrument->setCurrentList("VP_Mode", sound.modes);
            const uint32_t saved = instrument->saveToFile(pathOf(sound.name));
            ASSERT_TRUE(saved == 0u || saved == 8u) << sound.name << ": " << saved;
        }
        instrument->newSound();
        ASSERT_TRUE(scanContentNow());
        ASSERT_EQ(sqlite("SELECT count(*) FROM " + table() + ";"), Texts{std::to_string(sounds.size())});
    }
    void TearDown() override {
        OV::SND::setDisplayQueryNumKind(2);
        EditorFixture::TearDown();
    }

    std::filesystem::path pathOf(const std::string& name) const { return userSounds / (name + ".ohsv"); }
    std::string table() const { return instrument->getDatabase()->getTableName(); }

    // The lines sqlite3 prints for the statement on the database file.
    Texts sqlite(const std::string& sql) { return sqliteLines(instrument->getDatabase()->getPath(), sql); }
    // The instrument sounds that meet the conditions (SQL, joined with AND), by sqlite3.
    int32_t countBySqlite(const Texts& conditions) {
        std::string where = " WHERE " + holds("DeviceType", "Instrument");
        for (const std::string& c : conditions)
            where += " AND " + c;
        const Texts answer = sqlite("SELECT count(*) FROM " + table() + where + ";");
        return answer.empty() ? -1 : std::stoi(answer.front());
    }
    Texts namesBySqlite(const Texts& conditions) {
        std::string where = " WHERE " + holds("DeviceType", "Instrument");
        for (const std::string& c : conditions)
            where += " AND " + c;
        return sqlite("SELECT doc_name FROM " + table() + where + " ORDER BY doc_name;");
    }

    AttributesForm& attributes() { return forms().attributesForm; }
    OV::SND::BrowserForm& browser() { return forms().browserForm; }
    SearchEasyForm& search() {
        EXPECT_NE(browser().searchForm, nullptr);
        return *browser().searchForm;
    }

    void openPage(int32_t page) {
        ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, 100, 0));
        if (window == nullptr) {
            ASSERT_NE(openWindow(), nullptr);
        }
        instrument->setEditorPage(page);
        ZGL::Form& form = page == 2 ? static_cast<ZGL::Form&>(attributes()) : browser();
        ASSERT_TRUE(waitUntil([&] { return form.shown; }));
        settle(300);
    }
    void openSound(const std::string& name) {
        ASSERT_TRUE(instrument->openSoundFileIfSupported(pathOf(name)));
        ASSERT_EQ(instrument->documentName(), name);
        attributes().refresh();
        settle(100);
    }

    // The values a list shows, in its order, and their switches' texts.
    static Texts rowValues(const AttributesListControl& list) {
        Texts out;
        for (int32_t row = 0; row < list.rowCount(); ++row)
            out.push_back(list.getRowValues()[static_cast<size_t>(row)]);
        return out;
    }
    static Texts rowTexts(const AttributesListControl& list) {
        Texts out;
        for (int32_t row = 0; row < list.rowCount(); ++row)
            out.push_back(list.rowSwitch(row)->text());
        return out;
    }
    static int32_t rowOf(const AttributesListControl& list, const std::string& value) {
        const Texts values = rowValues(list);
        auto it = std::find(values.begin(), values.end(), value);
        return it == values.end() ? -1 : static_cast<int32_t>(it - values.begin());
    }
    // The counts the list's texts show, by value.
    static std::map<std::string, int32_t> shownCounts(const AttributesListControl& list) {
        std::map<std::string, int32_t> out;
        for (int32_t row = 0; row < list.rowCount(); ++row) {
            const std::string text = list.rowSwitch(row)->text();
            const size_t open = text.rfind(" (");
            out[list.getRowValues()[static_cast<size_t>(row)]] =
                open == std::string::npos ? -1 : std::stoi(text.substr(open + 2));
        }
        return out;
    }
    // A click on the value's row switch, as the user makes it.
    void clickValue(ZGL::Form& form, AttributesListControl& list, const std::string& value) {
        const int32_t row = rowOf(list, value);
        ASSERT_GE(row, 0) << value;
        list.scrollRowIntoView(row);
        settle(60);
        const QRect listRect = controlOnScreen(form, list.id);
        const GP::Rect cell = list.cellRect(row, 0);
        // The rows move with the list's scroll offset (negative once scrolled down).
        click(listRect.topLeft() +
              QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2 + list.scrollY));
        settle(150);
    }
    Texts soundList(const std::string& column) {
        Texts out;
        instrument->getDocument()->getList(column, out);
        return out;
    }
    std::string soundText(const std::string& column) {
        std::string out;
        instrument->getDocument()->getText(column, out);
        return out;
    }
    Texts listedNames() {
        OV::SND::FixColumnListControl& list = browser().resultList();
        Texts out;
        for (int32_t row = 0, n = list.rowCount(); row < n; ++row) {
            std::string name;
            list.cellTextByColumn(row, "doc_name", name);
            out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(AttributesXcb, TheFieldMaskShowsAuthorCompanyBanknameAndCommentAndHidesTheRest) {
    openPage(2);
    AttributesForm& form = attributes();
    for (int32_t id : {25, 40, 28, 29, 35, 34, 27, 26, 2, 30, 32, 38, 40, 51}) {
        ZGL::Control* control = form.findControl(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_FALSE(control->visible) << id;
        EXPECT_FALSE(control->enabled) << id;
    }
    for (int32_t id : {20, 18, 44, 43, 22, 21, 33, 24}) {
        ZGL::Control* control = form.findControl(id);
        ASSERT_NE(control, nullptr) << id;
        EXPECT_TRUE(control->visible) << id;
    }
    const QImage shot = grab();
    TESTING::keep(shot, "attributes-form/page-100");
    TESTING::keep(TESTING::doubled(shot), "attributes-form/page-200");
}

TEST_F(AttributesXcb, EditsGoIntoTheCurrentSoundAndItsSavedFileAndRow) {
    openPage(2);
    openSound("Bass Lead");
    AttributesForm& form = attributes();
    AttributesListControl& types = *form.lists[1];
    AttributesListControl& subTypes = *form.lists[2];
    EXPECT_EQ(sorted(soundList("VP_Type")), (Texts{"Bass", "Synth Lead"}));
    ASSERT_GE(rowOf(types, "Synth Lead"), 0);
    EXPECT_EQ(types.rowSwitch(rowOf(types, "Synth Lead"))->value, 1u);
    EXPECT_EQ(types.rowSwitch(rowOf(types, "Piano/Keys"))->value, 0u);

    // A Type switched off takes its SubTypes with it.
    clickValue(form, types, "Synth Lead");
    EXPECT_EQ(soundList("VP_Type"), Texts{"Bass"});
    EXPECT_EQ(soundList("VP_SubType"), Texts{"Analog Bass"});
    EXPECT_EQ(rowOf(subTypes, "Classic Mono Lead"), -1) << "no SubType of a Type the sound lacks";
    // And switched on again it adds itself (several Types at once).
    clickValue(form, types, "Piano/Keys");
    EXPECT_EQ(sorted(soundList("VP_Type")), (Texts{"Bass", "Piano/Keys"}));
    // A value below the list's view is scrolled to and clicked there.
    clickValue(form, types, "Multitrack");
    EXPECT_EQ(sorted(soundList("VP_Type")), (Texts{"Bass", "Multitrack", "Piano/Keys"}));

    // The effect switch: the sound becomes an effect, whose lists have no instrument values.
    click(centre(controlOnScreen(form, AttributesForm::effectSwitchId)));
    settle(150);
    EXPECT_EQ(soundList("DeviceType"), Texts{"Effect"});
    EXPECT_EQ(rowOf(types, "Bass"), -1);
    EXPECT_GE(rowOf(types, "Delay"), 0);
    EXPECT_TRUE(soundList("VP_Type").empty());
    EXPECT_TRUE(soundList("VP_SubType").empty());
    EXPECT_TRUE(soundList("VP_Mode").empty());
    EXPECT_EQ(soundText("Bankname"), "Alpha");
    clickValue(form, types, "Delay");
    EXPECT_EQ(soundList("VP_Type"), Texts{"Delay"});

    // Typing into Comment is stored at the next tick, without Return.
    ZGL::TextEditControl& comment = *form.fields[2];
    click(centre(controlOnScreen(form, AttributesForm::commentFieldId)));
    for (char c : std::string("warm"))
        key(static_cast<unsigned long>(c));
    EXPECT_TRUE(waitUntil([&] { return soundText("Comment") == "warm"; }, 500)) << soundText("Comment");
    EXPECT_EQ(comment.text(), "warm");

    // The saved sound: its row (sqlite3) and its file read back.
    const std::filesystem::path file = pathOf("Bass Lead");
    ASSERT_EQ(instrument->saveToFile(file), 0u);
    ASSERT_TRUE(waitUntil([&] {
        return sqlite("SELECT Bankname, Comment FROM " + table() + " WHERE doc_name = 'Bass Lead';") ==
               Texts{"Alpha|warm"};
    }));
    EXPECT_EQ(sqlite("SELECT count(*) FROM " + table() + " WHERE doc_name = 'Bass Lead' AND " +
                     holds("DeviceType", "Effect") + " AND " + holds("VP_Type", "Delay") + " AND NOT " +
                     holds("VP_Type", "Bass") + ";"),
              Texts{"1"});
    OV::SND::DBSoundFile reader(instrument->getDatabase());
    ASSERT_TRUE(reader.addOrUpdateFile(file));
    Texts device, type;
    std::string bank, text;
    EXPECT_TRUE(reader.getList("DeviceType", device));
    EXPECT_TRUE(reader.getList("VP_Type", type));
    EXPECT_TRUE(reader.getText("Bankname", bank));
    EXPECT_TRUE(reader.getText("Comment", text));
    EXPECT_EQ(device, Texts{"Effect"});
    EXPECT_EQ(type, Texts{"Delay"});
    EXPECT_EQ(bank, "Alpha");
    EXPECT_EQ(text, "warm");
}

TEST_F(AttributesXcb, AnEqualTextWritesNothingAndTheEditingSubTypesWaitForAType) {
    openPage(2);
    openSound("Soft Pad");
    AttributesForm& form = attributes();
    instrument->getDocument()->clearModified();
    // The Comment field focused with the sound's own text: ticks pass, nothing is written.
    click(centre(controlOnScreen(form, AttributesForm::commentFieldId)));
    settle(300);
    EXPECT_FALSE(instrument->getDocument()->isModified());
    key(XK_End);
    key(XK_x);
    EXPECT_TRUE(waitUntil([&] { return instrument->getDocument()->isModified(); }, 500));

    // Without a Type the SubType list offers nothing; a Type brings its SubTypes.
    AttributesListControl& types = *form.lists[1];
    AttributesListControl& subTypes = *form.lists[2];
    clickValue(form, types, "Synth Pad");
    EXPECT_TRUE(soundList("VP_Type").empty());
    EXPECT_EQ(subTypes.rowCount(), 0);
    EXPECT_TRUE(soundList("VP_SubType").empty());
    clickValue(form, types, "Bass");
    EXPECT_GE(rowOf(subTypes, "Analog Bass"), 0);
    EXPECT_EQ(rowOf(subTypes, "Airy Pad"), -1);
}

TEST_F(AttributesXcb, SearchListsNarrowTheResultListAndCountAsSqliteDoes) {
    openPage(1);
    SearchEasyForm& form = search();
    ASSERT_TRUE(form.shown);
    AttributesListControl& banks = *form.lists[0];
    AttributesListControl& types = *form.lists[1];
    AttributesListControl& subTypes = *form.lists[2];
    AttributesListControl& modes = *form.lists[3];
    ASSERT_TRUE(waitUntil([&] { return browser().resultList().rowCount() == 4; }));

    // Every list's counts are those of sqlite3; with no Type the SubTypes of every Type show.
    auto checkCounts = [&](AttributesListControl& list, const std::string& column, const Texts& conditions) {
        const std::map<std::string, int32_t> shown = shownCounts(list);
        for (const auto& [value, count] : shown) {
            Texts where = conditions;
            where.push_back(column == "Bankname" ? "Bankname = '" + value + "'" : holds(column, value));
            EXPECT_EQ(count, countBySqlite(where)) << column << " " << value;
        }
    };
    EXPECT_EQ(rowValues(banks), (Texts{"Alpha", "Beta"}));
    EXPECT_EQ(rowTexts(banks), (Texts{"Alpha (2)", "Beta (2)"}));
    const Texts allTypes = rowValues(types);
    const Texts allSubTypes = rowValues(subTypes);
    const Texts allModes = rowValues(modes);
    EXPECT_EQ(allSubTypes.size(), 5u);
    checkCounts(types, "VP_Type", {});
    checkCounts(subTypes, "VP_SubType", {});
    checkCounts(modes, "VP_Mode", {});
    const std::map<std::string, int32_t> subTypeCounts = shownCounts(subTypes);

    // A bank restricts the other lists to its values, and the result list to its sounds.
    clickValue(form, banks, "Beta");
    const Texts inBeta{"Bankname = 'Beta'"};
    EXPECT_EQ(rowValues(types), (Texts{"Synth Pad", "Multitrack"}));
    checkCounts(types, "VP_Type", inBeta);
    checkCounts(subTypes, "VP_SubType", inBeta);
    checkCounts(modes, "VP_Mode", inBeta);
    EXPECT_EQ(rowValues(modes), (Texts{"Sample-based", "Slow Attack"}));
    ASSERT_TRUE(waitUntil([&] { return listedNames() == namesBySqlite(inBeta); })) << listedNames().size();
    EXPECT_EQ(listedNames(), (Texts{"Film Score", "Soft Pad"}));
    // Off again: everything is back.
    clickValue(form, banks, "Beta");
    EXPECT_EQ(rowValues(types), allTypes);
    EXPECT_EQ(rowValues(subTypes), allSubTypes);
    EXPECT_EQ(rowValues(modes), allModes);
    ASSERT_TRUE(waitUntil([&] { return listedNames().size() == 4; }));

    // Two SubTypes find the sounds holding both; Mode counts only those, SubType keeps its own counts.
    clickValue(form, subTypes, "Analog Bass");
    clickValue(form, subTypes, "Classic Mono Lead");
    const Texts both{holds("VP_SubType", "Analog Bass"), holds("VP_SubType", "Classic Mono Lead")};
    ASSERT_TRUE(waitUntil([&] { return listedNames() == namesBySqlite(both); }));
    EXPECT_EQ(listedNames(), Texts{"Bass Lead"});
    EXPECT_EQ(shownCounts(subTypes), subTypeCounts);
    EXPECT_EQ(rowTexts(modes), Texts{"Synthetic (1)"});
    checkCounts(modes, "VP_Mode", both);
    std::vector<std::string> chosen;
    subTypes.selectedValues(chosen);
    EXPECT_EQ(chosen, (Texts{"Classic Mono Lead", "Analog Bass"})) << "in row order";
    const QImage shot = grab();
    TESTING::keep(shot, "search-form/two-subtypes-100");
    TESTING::keep(TESTING::doubled(shot), "search-form/two-subtypes-200");
}

TEST_F(AttributesXcb, TheCountDisplayModesAndTheShortenedValues) {
    openPage(1);
    SearchEasyForm& form = search();
    AttributesListControl& types = *form.lists[1];
    AttributesListControl& subTypes = *form.lists[2];
    // Mode 2: each value with its count; a long value is shortened to fit with its count.
    EXPECT_EQ(rowValues(types), (Texts{"Synth Lead", "Synth Pad", "Bass", "Multitrack"}));
    for (const std::string& text : rowTexts(types))
        EXPECT_NE(text.find(" ("), std::string::npos) << text;
    // Mode 1: plain values, still only those that find sounds.
    OV::SND::setDisplayQueryNumKind(1);
    form.refreshLists(false);
    EXPECT_EQ(rowTexts(types), (Texts{"Synth Lead", "Synth Pad", "Bass", "Multitrack"}));
    const int32_t film = rowOf(subTypes, "Orchestral/Classical");
    ASSERT_GE(film, 0);
    // The search form's lists hold it whole: its short text ("Orchestral") is for narrower lists.
    EXPECT_EQ(subTypes.rowSwitch(film)->text(), "Orchestral/Classical");
    // Mode 0: every value of the category.
    OV::SND::setDisplayQueryNumKind(0);
    form.refreshLists(false);
    EXPECT_GE(rowOf(types, "Piano/Keys"), 0);
    EXPECT_EQ(rowOf(types, "Delay"), -1) << "an effect Type";
    EXPECT_EQ(types.rowCount(), 19);

    // Shift with the wheel leaves the list where it is; the wheel alone scrolls it.
    settle(200);
    const QPoint over = centre(controlOnScreen(form, SearchEasyForm::typeListId));
    const unsigned shift = input.keycodeOf(XK_Shift_L);
    input.key(shift, true);
    input.sync();
    wheel(over, -3);
    input.key(shift, false);
    input.sync();
    settle(100);
    EXPECT_EQ(types.scrollY, 0);
    wheel(over, -3);
    EXPECT_TRUE(waitUntil([&] { return types.scrollY != 0; }, 1000));
}

// The attribute lists' switches write their values in the condensed faces the program gives them, whole
// up to the lists' own text width (their width less the margins and the scroll bar): on the editing form's
// 152-pixel lists every Type ("Plucked Strings", which the regular face cut to "Plucked Strin~") and every
// SubType and Mode with every Type chosen, so that every SubType is listed, the widest ("Other Plucked
// Strings", which a cap of 98 pixels cut) included. In the search form's narrower lists "Plucked Strings"
// is whole too.
TEST_F(AttributesXcb, EveryValueNarrowerThanTheListsTextWidthIsWhole) {
    openPage(2);
    openSound("Film Score");
    const Texts types = rowValues(*attributes().lists[1]);
    ASSERT_NE(std::find(types.begin(), types.end(), "Plucked Strings"), types.end());
    instrument->setCurrentList("VP_Type", types);
    attributes().refresh();
    settle(200);
    bool sawOtherPlucked = false;
    for (size_t i = 1; i < attributes().lists.size(); ++i) {
        const AttributesListControl& list = *attributes().lists[i];
        const Texts values = rowValues(list), texts = rowTexts(list);
        for (size_t row = 0; row < values.size(); ++row) {
            ZGL::Font* font = list.rowSwitch(static_cast<int32_t>(row))->textFont();
            ASSERT_NE(font, nullptr);
            const std::string& value = values[row];
            const int32_t width = font->textWidth(value.c_str(), static_cast<int32_t>(value.size()));
            EXPECT_EQ(texts[row], value) << "list " << i << ", " << width << " pixels wide";
            sawOtherPlucked = sawOtherPlucked || value == "Other Plucked Strings";
        }
    }
    EXPECT_TRUE(sawOtherPlucked) << "the widest SubType was listed";
    const int32_t pluckedType = rowOf(*attributes().lists[1], "Plucked Strings");
    EXPECT_EQ(attributes().lists[1]->rowSwitch(pluckedType)->text(), "Plucked Strings");
    TESTING::keep(grab(), "attributes-form/every-type-100");

    openPage(1);
    SearchEasyForm& form = search();
    OV::SND::setDisplayQueryNumKind(0);
    form.refreshLists(false);
    settle(100);
    const int32_t plucked = rowOf(*form.lists[1], "Plucked Strings");
    ASSERT_GE(plucked, 0);
    EXPECT_EQ(form.lists[1]->rowSwitch(plucked)->text(), "Plucked Strings");
    // Every value of the search form's lists is whole, alone (every value of the category, "Acoustic Drum
    // Kit", "Reed Instruments" and "Other Plucked Strings" among them) and with its count beside it.
    bool sawDrumKit = false;
    for (const int kind : {0, 2}) {
        SCOPED_TRACE(kind);
        OV::SND::setDisplayQueryNumKind(kind);
        form.refreshLists(false);
        settle(100);
        for (size_t i = 0; i < form.lists.size(); ++i) {
            const Texts values = rowValues(*form.lists[i]), texts = rowTexts(*form.lists[i]);
            for (size_t row = 0; row < values.size(); ++row) {
                EXPECT_EQ(texts[row].find('~'), std::string::npos) << "list " << i << ": " << texts[row];
                EXPECT_EQ(texts[row].rfind(values[row], 0), 0u) << "list " << i << ": " << texts[row];
                if (kind == 2) {
                    EXPECT_NE(texts[row].find(" ("), std::string::npos) << texts[row];
                }
                sawDrumKit = sawDrumKit || values[row] == "Acoustic Drum Kit";
            }
        }
        TESTING::keep(grab(), "search-form/every-value-" + std::to_string(kind));
    }
    EXPECT_TRUE(sawDrumKit) << "every SubType was listed";
}

TEST_F(AttributesXcb, TheFormsPassTheLookCheckAtBothSizes) {
    // The browser's colours, as the program's start sets them.
    HalvionAppModule::applyBrowserSettings();
    for (uint32_t size : {100u, 200u}) {
        SCOPED_TRACE(size);
        const int scale = int(size / 100);
        ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, size, 0));
        ASSERT_NE(openWindow(), nullptr);
        // The window takes a smaller view size where the screen's work area cannot hold this one.
        ASSERT_EQ(editor().viewSize(), int32_t(size))
            << "the editor at " << size << " % (" << editorSize().width() << " x " << editorSize().height()
            << " at the view size it took) does not fit the test display";
        instrument->setEditorPage(1);
        ASSERT_TRUE(waitUntil([&] { return browser().shown; }));
        settle(400);
        QImage shot = grab();
        const std::string suffix = "-" + std::to_string(size);
        TESTING::keep(shot, "search-form/counts" + suffix);
        for (const std::string& fault : lookFaults(shot, search(), scale))
            ADD_FAILURE() << "search form: " << fault;
        // The program list beside the result list, empty and then with named entries.
        auto* pane = dynamic_cast<ZGL::SubFormControl*>(
            browser().findControl(OV::SND::BrowserForm::programListPaneId));
        ASSERT_NE(pane, nullptr);
        const QPoint programListSwitch =
            centre(controlOnScreen(browser(), OV::SND::BrowserForm::programListSwitchId));
        click(programListSwitch);
        ASSERT_TRUE(waitUntil([&] { return pane->visible && pane->embeddedForm() != nullptr; }));
        settle(300);
        for (const bool filled : {false, true}) {
            if (filled) {
                // Saved sounds, as a user's drops leave them.
                for (size_t i = 0; i < 12; ++i) {
                    const std::string& sound = sounds[i % sounds.size()].name;
                    instrument->programList[i] = {sound, pathOf(sound), nullptr};
                }
                pane->embeddedForm()->invalidateAll();
                settle(300);
            }
            shot = grab();
            TESTING::keep(shot, std::string("program-list/page-") + (filled ? "filled" : "empty") + suffix);
            for (const std::string& fault : lookFaults(shot, *pane->embeddedForm(), scale))
                ADD_FAILURE() << "program list" << (filled ? ", filled: " : ", empty: ") << fault;
        }
        for (auto& entry : instrument->programList)
            entry = {};
        // Hidden again, which the process-wide layout keeps for the next page.
        click(programListSwitch);
        ASSERT_TRUE(waitUntil([&] { return !pane->visible; }));
        instrument->setEditorPage(2);
        ASSERT_TRUE(waitUntil([&] { return attributes().shown; }));
        openSound("Deep Bass");
        settle(400);
        shot = grab();
        TESTING::keep(shot, "attributes-form/deep-bass" + suffix);
        for (const std::string& fault : lookFaults(shot, attributes(), scale))
            ADD_FAILURE() << "attributes form: " << fault;
        closeWindow();
    }
}

} // namespace
} // namespace OV::HALVION::TESTS
