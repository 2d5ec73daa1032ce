// The whole browser form (form 6001) bound to the instrument in a real window, driven through XTEST: the
// program-list pane shown and hidden moves the result list and the left pane and is what the layout
// stores, the splitter keeps its bounds, switch 29 switches the instrument's program list, the import
// and export dialogs read and write program-list files (a broken one is refused with its message), the
// reset switch clears the attribute choices, the mode switch pair goes between folders and search, and
// the form looks as its record says at 100 % and doubled.
#include "testing/editor/EditorFixture.h"

#include "BrowserXcbSupport.h"

#include "app/main/HalvionAppModule_HALVION.h"
#include "framework/FileDialog_UIA.h"
#include "gp/MessageBox_GP.h"
#include "soundlib/Browser/AttributesListControl_SND.h"
#include "soundlib/Browser/BrowserControlClasses_SND.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/ProgramListForm_SND.h"
#include "soundlib/Browser/SearchEasyForm_SND.h"
#include "soundlib/Init_SND.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace OV::SND::TESTS {
namespace {

using HALVION::TESTS::EditorFixture;
using HALVION::TESTS::lookFaults;

// What the file dialog was asked, answering `dialogAnswer` (cancelled when empty).
std::vector<UIA::FileDialogRequest> dialogs;
QString dialogAnswer;
bool answerDialog(UIA::FileDialogRequest& request) {
    dialogs.push_back(request);
    request.chosenPath = dialogAnswer;
    return !dialogAnswer.isEmpty();
}
// What the message box was asked.
std::vector<std::string> messages;
int32_t answerOk(const GP::MessageBoxRequest& request) {
    messages.emplace_back(request.text);
    return GP::kAnswerOk;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The entry names of a program-list file, read by zlib: the document's one chunk (from byte 60) holds
// the stored and the plain size at 16 and 20 and the compressed records from 24; a record is its version
// and two wide texts (name and path, ASCII here).
std::vector<std::string> entryNamesByZlib(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() < 84) return {};
    const uint32_t stored = le32(bytes, 76);
    std::vector<uint8_t> plain(le32(bytes, 80));
    uLongf plainSize = plain.size();
    if (84 + stored > bytes.size() ||
        ::uncompress(plain.data(), &plainSize, bytes.data() + 84, stored) != Z_OK)
        return {};
    std::vector<std::string> names;
    size_t at = 0;
    const auto wide = [&] {
        const uint32_t n = le32(plain, at);
        at += 4;
        std::string text;
        for (uint32_t i = 0; i < n; ++i, at += 2)
            text.push_back(static_cast<char>(plain[at]));
        return text;
    };
    while (at + 4 <= plainSize) {
        at += 4;
        names.push_back(wide());
        wide();
    }
    return names;
}

class BrowserFormLayoutXcb : public BrowserWindowFixture {
protected:
    void SetUp() override {
        BrowserWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        keptDialog = UIA::setFileDialogHook(&answerDialog);
        keptMessageBox = GP::setMessageBoxHook(&answerOk);
        dialogs.clear();
        messages.clear();
        dialogAnswer.clear();
    }
    void TearDown() override {
        dropShown();
        UIA::setFileDialogHook(keptDialog);
        GP::setMessageBoxHook(keptMessageBox);
        BrowserWindowFixture::TearDown();
    }
    void dropShown() {
        if (shown != nullptr) shown->forms.clear();
        if (form) {
            form->listenToDatabase(false);
            form->close();
        }
        form.reset();
        closeFormWindow();
        shown = nullptr;
    }
    // Form 6001 bound to the instrument as the form manager binds it, in browse mode `view`.
    void openBrowser(int32_t view = 1, const std::string& folder = {}) {
        dropShown();
        form = std::make_unique<BrowserForm>();
        form->setResourceManager(&resources);
        form->setInstrument(instrument.get(), instrument.get());
        ASSERT_TRUE(form->loadFromResource(BrowserForm::formId));
        BrowserLayout layout;
        layout.view = view;
        layout.paths[1] = folder;
        form->applyLayout(layout);
        form->setBrowseMode(view);
        form->modeApplyPending = false;
    }
    void showBrowser() {
        shown = showForm(*form);
        ASSERT_NE(shown, nullptr);
        settle(100);
    }
    ZGL::SwitchControl& switchOf(int32_t id) const {
        auto* control = dynamic_cast<ZGL::SwitchControl*>(form->findControl(id));
        EXPECT_NE(control, nullptr) << "switch " << id;
        return *control;
    }
    void clickControl(int32_t id) {
        click(centreInFormWindow(*form, id));
        settle(100);
    }
    std::filesystem::path saveSound(const std::string& name, float pitch) {
        return HALVION::TESTS::saveSoundWithPitch(*instrument, userSounds, name, pitch);
    }
    QImage grabShown() { return grabFormShown(*shown, *form); }

    std::unique_ptr<BrowserForm> form;
    TESTING::FormWindow* shown = nullptr;
    UIA::FileDialogHook keptDialog = nullptr;
    GP::MessageBoxHook keptMessageBox = nullptr;
};

// The form's design width is 958; the splitter is 10 wide, the left pane starts at 18, the search form is
// 300 wide and the program-list pane spans 733 to 940.
TEST_F(BrowserFormLayoutXcb, ThePaneShownOrHiddenPlacesTheListAndTheLeftPane) {
    struct Case {
        const char* what;
        int32_t view;
        bool paneShown;
        int32_t listLeft, listRight;
        bool leftPaneShown, splitterShown;
    };
    const Case cases[] = {
        {"folders", 0, false, 232, 940, true, true},
        {"folders with the program list", 0, true, 232, 723, true, true},
        {"instruments", 1, false, 328, 940, true, false},
        {"instruments with the program list in the left pane's place", 1, true, 18, 723, false, false},
        {"effects with the program list", 2, true, 18, 723, false, false},
        // Not a browse mode: laid out like the folders.
        {"a stored view 4", 4, false, 232, 940, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openBrowser(c.view == 4 ? 0 : c.view);
        if (c.view == 4) {
            form->layout.view = 4;
            form->relayoutControls(form->size.width, form->size.height);
        }
        form->setProgramListShown(c.paneShown);
        if (!c.paneShown) form->relayoutControls(form->size.width, form->size.height);
        const ZGL::Control* list = form->findControl(BrowserForm::resultListId);
        const ZGL::Control* pane = form->findControl(BrowserForm::programListPaneId);
        const ZGL::Control* left = form->findControl(BrowserForm::searchPageId);
        const ZGL::Control* splitter = form->findControl(BrowserForm::splitterId);
        ASSERT_TRUE(list && pane && left && splitter);
        EXPECT_EQ(list->rect.left, c.listLeft);
        EXPECT_EQ(list->rect.right, c.listRight);
        EXPECT_EQ(pane->visible, c.paneShown);
        EXPECT_EQ(pane->enabled, c.paneShown);
        EXPECT_EQ(left->visible, c.leftPaneShown);
        EXPECT_EQ(splitter->visible, c.splitterShown);
        for (int32_t id : {BrowserForm::importSwitchId, BrowserForm::exportSwitchId})
            EXPECT_EQ(form->findControl(id)->enabled, c.paneShown) << id;
        EXPECT_TRUE(form->findControl(BrowserForm::programListEnableId)->enabled);
        // The search controls work only in the search modes.
        for (int32_t id :
             {BrowserForm::searchFieldId, BrowserForm::resetSwitchId, BrowserForm::clearSwitchId})
            EXPECT_EQ(form->findControl(id)->enabled, c.view == 1 || c.view == 2) << id;
        EXPECT_EQ(form->findControl(11)->visible, !(c.view == 1 || c.view == 2));
    }
}

TEST_F(BrowserFormLayoutXcb, ClickingTheProgramListSwitchShowsThePaneAndTheLayoutStoresIt) {
    openBrowser(1);
    showBrowser();
    const ZGL::Control* pane = form->findControl(BrowserForm::programListPaneId);
    ASSERT_NE(pane, nullptr);
    ASSERT_FALSE(pane->visible);
    clickControl(BrowserForm::programListSwitchId);
    EXPECT_EQ(switchOf(BrowserForm::programListSwitchId).value, 1u);
    EXPECT_TRUE(pane->visible);
    EXPECT_FALSE(form->findControl(BrowserForm::searchPageId)->visible);
    EXPECT_EQ(form->findControl(BrowserForm::resultListId)->rect.right, 723);
    BrowserLayout stored;
    form->storeLayout(stored);
    EXPECT_EQ(stored.programListMode, 1);

    clickControl(BrowserForm::programListSwitchId);
    EXPECT_FALSE(pane->visible);
    EXPECT_EQ(form->findControl(BrowserForm::resultListId)->rect.right, 940);
    form->storeLayout(stored);
    EXPECT_EQ(stored.programListMode, 0);

    // A stored layout with the pane shows it again.
    stored.programListMode = 1;
    form->applyLayout(stored);
    EXPECT_TRUE(pane->visible);
    EXPECT_EQ(switchOf(BrowserForm::programListSwitchId).value, 1u);
}

// The splitter's place is kept between 157 and the width less 148, and the layout stores the kept place.
TEST_F(BrowserFormLayoutXcb, TheSplitterStaysWithinItsBoundsAndTheLayoutStoresTheBoundedPlace) {
    openBrowser(0);
    struct Case {
        int32_t width;
        int32_t asked;
        int32_t kept;
    };
    for (const Case& c :
         {Case{958, 300, 300}, Case{958, 40, 157}, Case{958, 900, 810}, Case{700, 650, 552}}) {
        SCOPED_TRACE(std::to_string(c.width) + " wide, asked " + std::to_string(c.asked));
        form->setSize(c.width, form->size.height);
        form->setPosition(BrowserForm::splitterId, c.asked);
        const ZGL::Control* splitter = form->findControl(BrowserForm::splitterId);
        EXPECT_EQ(splitter->rect.left, c.kept);
        EXPECT_EQ(splitter->rect.right - splitter->rect.left, 10);
        EXPECT_EQ(form->findControl(BrowserForm::searchPageId)->rect.right, c.kept);
        EXPECT_EQ(form->findControl(BrowserForm::resultListId)->rect.left, c.kept + 10);
        EXPECT_EQ(form->position(BrowserForm::splitterId), c.kept);
        BrowserLayout stored;
        form->storeLayout(stored);
        EXPECT_EQ(stored.splitterPosition, c.kept);
    }
}

TEST_F(BrowserFormLayoutXcb, SwitchTwentyNineSwitchesTheProgramListAndTheEntriesReadTheirSounds) {
    const std::filesystem::path pad = saveSound("Pad", 0.45f);
    instrument->programListEnabled = false;
    instrument->startAsyncProductScan();
    instrument->programList[6] = {"Pad", pad, nullptr};
    openBrowser(1);
    showBrowser();
    parameterHost.programNames.clear();
    clickControl(BrowserForm::programListEnableId);
    EXPECT_TRUE(instrument->programListEnabled);
    EXPECT_NE(instrument->programList[6].payload, nullptr) << "the entry read its sound";
    EXPECT_EQ(parameterHost.programNames, std::vector<int32_t>{-1});
    shown->tick();
    EXPECT_EQ(switchOf(BrowserForm::programListEnableId).value, 1u);

    clickControl(BrowserForm::programListEnableId);
    EXPECT_FALSE(instrument->programListEnabled);
    shown->tick();
    EXPECT_EQ(switchOf(BrowserForm::programListEnableId).value, 0u);
}

TEST_F(BrowserFormLayoutXcb, ImportAndExportGoThroughTheDialogAndSayWhenTheyFail) {
    openBrowser(1);
    form->setProgramListShown(true);
    showBrowser();
    for (int i = 0; i < 3; ++i)
        instrument->programList[i * 40] = {"E" + std::to_string(i),
                                           userSounds / ("E" + std::to_string(i) + ".ohsv"), nullptr};
    const std::filesystem::path exported = folder / "Mine.pls";
    std::filesystem::create_directories(exported.parent_path());

    // Export: the save dialog, then a file of 128 entries.
    dialogAnswer = QString::fromStdString(exported.string());
    clickControl(BrowserForm::exportSwitchId);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].mode, 1);
    EXPECT_EQ(dialogs[0].title, "Export Program List File As...");
    EXPECT_TRUE(dialogs[0].fileName.endsWith("ProgramList.pls")) << dialogs[0].fileName.toStdString();
    ASSERT_EQ(dialogs[0].nameFilters.size(), 1);
    EXPECT_TRUE(dialogs[0].nameFilters[0].contains("*.pls")) << dialogs[0].nameFilters[0].toStdString();
    EXPECT_TRUE(messages.empty());
    const std::vector<std::string> names = entryNamesByZlib(exported);
    ASSERT_EQ(names.size(), 128u);
    EXPECT_EQ(names[0], "E0");
    EXPECT_EQ(names[40], "E1");
    EXPECT_EQ(names[80], "E2");
    EXPECT_EQ(names[1], "");

    // Import of the exported file into an emptied list.
    instrument->clearProgramList();
    clickControl(BrowserForm::importSwitchId);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[1].mode, 0);
    EXPECT_EQ(dialogs[1].title, "Import Program List File");
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(instrument->programList[40].name, "E1");

    struct Failure {
        const char* what;
        int32_t switchId;
        std::filesystem::path path;
        const char* message;
    };
    const std::filesystem::path broken = folder / "Broken.pls";
    std::ofstream(broken) << "not a program list";
    const Failure failures[] = {
        {"a broken file", BrowserForm::importSwitchId, broken, "Couldn't load File."},
        {"a missing file", BrowserForm::importSwitchId, folder / "none.pls", "Couldn't load File."},
        {"a folder that is not there", BrowserForm::exportSwitchId, folder / "no" / "such" / "x.pls",
         "Couldn't save File."},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        messages.clear();
        dialogAnswer = QString::fromStdString(f.path.string());
        clickControl(f.switchId);
        EXPECT_EQ(messages, std::vector<std::string>{f.message});
        EXPECT_EQ(instrument->programList[40].name, "E1") << "the list stays as it was";
    }

    // A cancelled dialog does nothing.
    messages.clear();
    dialogAnswer.clear();
    clickControl(BrowserForm::importSwitchId);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(instrument->programList[40].name, "E1");
}

TEST_F(BrowserFormLayoutXcb, TheResetSwitchClearsTheAttributeChoices) {
    for (const char* bank : {"Basses", "Leads"}) {
        instrument->newSound();
        instrument->setCurrentList("DeviceType", {"Instrument"});
        instrument->setCurrentText("Bankname", bank);
        saveSound(bank, 0.4f);
    }
    instrument->newSound();
    ASSERT_TRUE(scanContentNow());
    openBrowser(1);
    showBrowser();
    ASSERT_NE(form->searchForm, nullptr);
    SelectAttributesListControl* banks = form->searchForm->lists[0];
    ASSERT_NE(banks, nullptr);
    banks->refresh(true);
    ASSERT_GT(banks->rowCount(), 0);
    ASSERT_GE(banks->rowCount(), 2);
    // A click on the first bank's switch: that bank is chosen and the list searches for it.
    banks->onRowSwitchClicked(AttributesListControl::rowSwitchBaseId);
    std::vector<std::string> chosen;
    banks->selectedValues(chosen);
    ASSERT_EQ(chosen.size(), 1u);
    clickControl(BrowserForm::resetSwitchId);
    for (SelectAttributesListControl* list : form->searchForm->lists) {
        chosen.clear();
        list->selectedValues(chosen);
        EXPECT_TRUE(chosen.empty()) << list->getColumnName();
    }
    EXPECT_TRUE(form->modeApplyPending) << "the next tick applies the stored mode again";
}

// In folder mode a change of the database's rows lists the shown folder again: a file that came since
// gets its row, the rows there keep theirs and no file is listed twice.
TEST_F(BrowserFormLayoutXcb, AfterTheDatabaseChangedTheFolderShownGainsItsNewFilesOnce) {
    const std::filesystem::path bass = saveSound("Bass", 0.3f);
    openBrowser(0, "My Halvion/");
    showBrowser();
    FixColumnListControl& list = form->resultList();
    const auto paths = [&] {
        std::vector<std::filesystem::path> out;
        for (int32_t row = 0; row < list.rowCount(); ++row)
            if (std::filesystem::path path; list.getItemPath(row, path)) out.push_back(path);
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_EQ(paths(), std::vector<std::filesystem::path>{bass});
    const std::filesystem::path lead = saveSound("Lead", 0.6f), pad = saveSound("Pad", 0.5f);
    form->onDatabaseEvent(4);
    EXPECT_EQ(paths(), std::vector<std::filesystem::path>{bass}) << "only the tick reads the flag";
    shown->tick();
    EXPECT_EQ(paths(), (std::vector<std::filesystem::path>{bass, lead, pad}));
    EXPECT_EQ(form->currentTreePath(), "My Halvion/");
    form->onDatabaseEvent(4);
    shown->tick();
    EXPECT_EQ(paths(), (std::vector<std::filesystem::path>{bass, lead, pad}));
}

TEST_F(BrowserFormLayoutXcb, TheModeSwitchGoesBetweenFoldersAndSearch) {
    openBrowser(0);
    showBrowser();
    EXPECT_EQ(switchOf(BrowserForm::modeArrowSwitchId).value, 2u);
    EXPECT_EQ(switchOf(BrowserForm::modeTextSwitchId).value, 2u);
    clickControl(BrowserForm::modeTextSwitchId);
    EXPECT_EQ(form->getBrowseMode(), 1);
    EXPECT_EQ(switchOf(BrowserForm::modeTextSwitchId).value, 3u);
    form->searchText("bass");
    ASSERT_EQ(form->getLastSearchText(), "bass");
    auto* field = dynamic_cast<ZGL::TextEditControl*>(form->findControl(BrowserForm::searchFieldId));
    ASSERT_NE(field, nullptr);
    field->setText("bass");
    clickControl(BrowserForm::modeArrowSwitchId);
    EXPECT_EQ(form->getBrowseMode(), 0);
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(form->getLastSearchText(), "bass") << "the text searched last is kept";
    // With the search form for effects, the switch leads to the effects, and so does a typed text.
    form->searchForm->setInstrumentMode(false);
    clickControl(BrowserForm::modeArrowSwitchId);
    EXPECT_EQ(form->getBrowseMode(), 2);
    form->setBrowseMode(0);
    form->searchForm->setInstrumentMode(false);
    form->searchText("lead");
    EXPECT_EQ(form->getBrowseMode(), 2);
    form->searchForm->setInstrumentMode(true);
    form->searchText("pad");
    EXPECT_EQ(form->getBrowseMode(), 1);
}

// The field and the list tell the same search: a search mode applied again (the browser page shown
// again by F2, a sound loaded meanwhile) keeps the typed text's rows; the folder view and an attribute
// choice each replace the text search and empty the field, and the same text typed afterwards searches
// again.
TEST_F(BrowserFormLayoutXcb, TheFieldAndTheListTellTheSameSearch) {
    for (const char* name : {"Saw Lead", "Soft Pad", "Sub Bass"}) {
        instrument->newSound();
        instrument->setCurrentList("DeviceType", {"Instrument"});
        instrument->setCurrentText("Bankname", name == std::string("Saw Lead") ? "Leads" : "Others");
        saveSound(name, 0.4f);
    }
    instrument->newSound();
    ASSERT_TRUE(scanContentNow());
    openBrowser(1);
    showBrowser();
    FixColumnListControl& list = form->resultList();
    auto* field = dynamic_cast<ZGL::TextEditControl*>(form->findControl(BrowserForm::searchFieldId));
    ASSERT_NE(field, nullptr);
    const auto names = [&] {
        std::vector<std::string> out;
        for (int32_t row = 0; row < list.rowCount(); ++row)
            out.push_back(list.getCell(row, 0));
        return out;
    };
    std::vector<std::string> all = names();
    std::sort(all.begin(), all.end());
    ASSERT_GE(all.size(), 3u);
    const std::vector<std::string> sawLead{"Saw Lead"};
    const auto typed = [&](const std::string& text) {
        field->setText(text);
        form->searchText(text);
    };
    typed("saw lead");
    ASSERT_EQ(names(), sawLead);

    struct Step {
        const char* what;
        std::function<void()> act;
        std::string field;
        std::vector<std::string> rows;
    };
    const Step steps[] = {
        {"the search mode applied again", [&] { form->setBrowseMode(1); }, "saw lead", sawLead},
        {"the browser from its content root", [&] { form->showContentRoot(); }, "saw lead", sawLead},
        {"the stored mode at a tick",
         [&] {
             form->modeApplyPending = true;
             shown->tick();
         },
         "saw lead", sawLead},
        {"the folder view", [&] { form->setBrowseMode(0); }, "", {}},
        {"back to the search", [&] { form->setBrowseMode(1); }, "", all},
        {"the same text typed again", [&] { typed("saw lead"); }, "saw lead", sawLead},
        {"a bank chosen",
         [&] {
             SelectAttributesListControl* banks = form->searchForm->lists[0];
             banks->refresh(true);
             const std::vector<std::string>& values = banks->getRowValues();
             for (size_t row = 0; row < values.size(); ++row)
                 if (values[row] == "Others")
                     banks->onRowSwitchClicked(AttributesListControl::rowSwitchBaseId + int32_t(row));
         },
         "",
         {"Soft Pad", "Sub Bass"}},
        {"that search applied again", [&] { form->setBrowseMode(1); }, "", {"Soft Pad", "Sub Bass"}},
    };
    for (const Step& step : steps) {
        step.act();
        std::vector<std::string> rows = names();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(field->text(), step.field) << step.what;
        // The folder view lists the tree's folder, whatever it holds.
        if (!step.rows.empty()) {
            EXPECT_EQ(rows, step.rows) << step.what;
        }
    }
}

// The folder view's tree covers the whole left pane at every height of the form, and the search form
// under it is hidden, so no attribute list shows through below the tree; the search view the same way.
TEST_F(BrowserFormLayoutXcb, EachViewsPageCoversTheLeftPane) {
    openBrowser(1);
    showBrowser();
    ASSERT_NE(form->searchPage, nullptr);
    // First at the size the form opened at, as the editor's page shows it.
    for (const int32_t height : {0, 480, 373}) {
        if (height != 0) form->setSize(958, height);
        for (const int32_t mode : {0, 1, 0}) {
            SCOPED_TRACE(testing::Message() << "height " << height << ", mode " << mode);
            form->setBrowseMode(mode);
            settle(50);
            const GP::Rect& pane = form->searchPage->rect;
            ZGL::Form* page = mode == 0 ? static_cast<ZGL::Form*>(form->treeForm) : form->searchForm;
            ZGL::Form* other = mode == 0 ? static_cast<ZGL::Form*>(form->searchForm) : form->treeForm;
            EXPECT_TRUE(page->shown);
            EXPECT_FALSE(other->shown);
            EXPECT_EQ(page->getSize().height, pane.bottom - pane.top);
            if (mode == 0) {
                EXPECT_EQ(page->getSize().width, pane.right - pane.left);
                // The tree itself reaches down to the form's frame.
                ASSERT_NE(form->treeForm->tree(), nullptr);
                EXPECT_EQ(form->treeForm->tree()->rect.bottom, page->getSize().height - 3);
            }
        }
    }
}

TEST_F(BrowserFormLayoutXcb, FolderBrowsingHoldsTheScanAndTheSearchModesLetItGo) {
    openBrowser(1);
    PresetManagerDB* database = instrument->getDatabase();
    ASSERT_NE(database, nullptr);
    struct Case {
        int32_t mode;
        bool busy;
    };
    // Modes 3 to 5 are no browse modes: the flag stays as the last real mode left it.
    const Case cases[] = {{0, true}, {1, false}, {0, true}, {4, true}, {2, false}, {5, false}, {0, true}};
    for (const Case& c : cases) {
        form->setBrowseMode(c.mode);
        EXPECT_EQ(database->isBusy(), c.busy) << "mode " << c.mode;
    }
}

TEST_F(BrowserFormLayoutXcb, TheStoredViewAppliedAtATickStartsFromTheContentRoot) {
    const std::filesystem::path bass = saveSound("Bass", 0.3f);
    struct Case {
        int32_t storedView;
        // What the list holds after the tick: the folder listed anew, or nothing (no browse mode).
        size_t rows;
        bool folderForgotten;
    };
    const Case cases[] = {{0, 1, false}, {4, 0, true}, {3, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedView);
        openBrowser(0, "My Halvion/");
        showBrowser();
        ASSERT_NE(form->treeForm, nullptr);
        ASSERT_FALSE(form->treeForm->listedFolder.empty());
        ASSERT_EQ(form->resultList().rowCount(), 1);
        form->layout.view = c.storedView;
        form->modeApplyPending = true;
        shown->tick();
        EXPECT_FALSE(form->modeApplyPending);
        EXPECT_EQ(static_cast<size_t>(form->resultList().rowCount()), c.rows);
        EXPECT_EQ(form->treeForm->listedFolder.empty(), c.folderForgotten);
        if (c.rows == 1) {
            std::filesystem::path path;
            ASSERT_TRUE(form->resultList().getItemPath(0, path));
            EXPECT_EQ(path, bass);
        }
    }
}

TEST_F(BrowserFormLayoutXcb, TheFormWithTheProgramListLooksAsItsRecordSays) {
    HALVION::HalvionAppModule::applyBrowserSettings();
    saveSound("Bass", 0.3f);
    saveSound("Lead", 0.6f);
    ASSERT_TRUE(scanContentNow());
    instrument->programList[2] = {"Bass", userSounds / "Bass.ohsv", nullptr};
    for (const int32_t view : {0, 1}) {
        SCOPED_TRACE(view == 0 ? "folders" : "instruments");
        openBrowser(view);
        form->setProgramListShown(true);
        showBrowser();
        const QImage grab = grabShown();
        const std::string name =
            std::string("browser-form/program-list-") + (view == 0 ? "folders" : "search");
        TESTING::keep(grab, name + "-100");
        TESTING::keep(TESTING::doubled(grab), name + "-200");
        for (const std::string& fault : lookFaults(grab, *form))
            ADD_FAILURE() << fault;
        dropShown();
    }
}

} // namespace
} // namespace OV::SND::TESTS
