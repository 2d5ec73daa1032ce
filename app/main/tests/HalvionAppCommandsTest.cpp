// The application object's commands on a real instrument (the build's factory tables, settings and
// folders of the test's own): the function keys' pages, the Recent Files submenu from the instrument's
// list and its Clear Menu, and the File menu's New Sound.
//
// The engine's headers come before Qt's: its modules name members "slots", which Qt defines away.
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"
#include "synth/instrument/tests/InstrumentFixture.h"

#include "app/forms/HalvionFormManager_HALVION.h"
#include "app/main/HalvionApp_HALVION.h"
#include "app/main/RecentFilesMenu_HALVION.h"
#include "framework/EventTarget_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "soundlib/DBSoundFile_SND.h"

#include <QCoreApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using OV::HALVION::HalvionApp;
using OV::HALVION::HalvionFormManager;
using OV::HALVION::HalvionInstrument;
using OV::HALVION::HalvionInstrumentTestProbe;
namespace UIA = OV::UIA;

// Without a main window: the form manager that takes the commands is the test's.
class WindowlessApp : public HalvionApp {
public:
    HalvionFormManager* formManager() const override { return forms; }
    HalvionFormManager* forms = nullptr;
};

class HalvionAppCommands : public OV::HALVION::TESTS::HalvionInstrumentFixture {
protected:
    void SetUp() override {
        HalvionInstrumentFixture::SetUp();
        forms = std::make_unique<HalvionFormManager>();
        forms->setInstrument(instrument.get());
        app = std::make_unique<WindowlessApp>();
        app->forms = forms.get();
        // Borrowed: the fixture owns it, and the application has no host that would delete it.
        app->instrument = instrument.get();
    }
    void TearDown() override {
        app->instrument = nullptr;
        app.reset();
        forms.reset();
        HalvionInstrumentFixture::TearDown();
    }
    bool pressKey(uint32_t code) {
        UIA::KeyEventData key;
        key.keyCode = code;
        key.firstPress = true;
        return app->onCommand(UIA::EventId::keyDown, &key);
    }
    bool command(int32_t id) {
        UIA::CommandEventData data;
        data.commandId = id;
        return app->onCommand(UIA::EventId::command, &data);
    }
    std::vector<std::string> openRecentFiles() {
        UIA::MenuEventData data;
        data.menu = &app->recentFiles;
        EXPECT_TRUE(app->onCommand(UIA::EventId::menuOpen, &data));
        std::vector<std::string> texts;
        for (QAction* action : qobject_cast<QMenu*>(app->recentFiles.handle())->actions())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        return texts;
    }
    std::unique_ptr<HalvionFormManager> forms;
    std::unique_ptr<WindowlessApp> app;
};

TEST_F(HalvionAppCommands, FunctionKeysChangeThePageAndAreLeftToOthers) {
    struct Case {
        uint32_t key;
        int32_t page;
        bool formsRefreshed;
    } cases[] = {
        {UIA::KeyCode::f1 + 1, 1, true}, // F2: the browser
        {UIA::KeyCode::f1 + 2, 0, true}, // F3: the synthesizer
        {UIA::KeyCode::f1 + 3, 2, true}, // F4: the attributes
        {UIA::KeyCode::f1 + 4, 1, true}, // F5: the browser again
        {UIA::KeyCode::f1 + 4, 1, true}, // F5 on the browser still refreshes the forms
        {UIA::KeyCode::f1 + 2, 0, true},
        {UIA::KeyCode::f1 + 2, 0, false}, // F3 on the synthesizer changes nothing
    };
    for (const Case& c : cases) {
        HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
        EXPECT_FALSE(pressKey(c.key)) << c.key;
        EXPECT_EQ(instrument->editorPage(), c.page) << c.key;
        EXPECT_EQ(HalvionInstrumentTestProbe::viewMode(*instrument), 0)
            << c.key << ": the keys change the page, not the view";
        EXPECT_EQ((HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & OV::HALVION::refreshLayout) != 0,
                  c.formsRefreshed)
            << c.key;
    }
}

TEST_F(HalvionAppCommands, RecentFilesComeFromTheInstrumentAndClearMenuEmptiesThem) {
    app->buildMenuBar();
    EXPECT_EQ(openRecentFiles(), (std::vector<std::string>{"<none>"}));
    instrument->addRecentFile(userSounds / "Old Pad.ohsv");
    instrument->addRecentFile(userSounds / "New Lead.ohsv");
    EXPECT_EQ(openRecentFiles(), (std::vector<std::string>{"New Lead", "Old Pad", "-", "Clear Menu"}));
    EXPECT_TRUE(command(40023));
    std::filesystem::path none;
    EXPECT_FALSE(instrument->getRecentFile(0, none));
    EXPECT_EQ(openRecentFiles(), (std::vector<std::string>{"<none>"}));
    // Another menu that opens is not the application's to fill.
    UIA::HPopupMenu other;
    other.create();
    UIA::MenuEventData data;
    data.menu = &other;
    EXPECT_FALSE(app->onCommand(UIA::EventId::menuOpen, &data));
    EXPECT_EQ(other.itemCount(), 0);
    delete other.handle();
}

TEST_F(HalvionAppCommands, UpAndDownStepThroughTheBrowsersSoundsWrappingAtTheEnds) {
    std::vector<std::filesystem::path> files;
    for (const char* name : {"Alpha", "Beta", "Gamma"}) {
        files.push_back(userSounds / (std::string(name) + ".ohsv"));
        OV::SND::TESTS::Dialogs::answers = {files.back().string()};
        instrument->saveSoundAs();
        ASSERT_TRUE(std::filesystem::exists(files.back())) << name;
    }
    // As the forms' start binds it (no window here).
    forms->browserForm.setInstrument(instrument.get(), instrument.get());
    OV::SND::FixColumnListControl& list = forms->browserForm.resultList();
    OV::SND::DBSoundFile reader(instrument->getDatabase());
    const auto listFolder = [&](const std::vector<std::filesystem::path>& paths) {
        list.clearRows();
        list.setFileReader(&reader);
        for (const auto& path : paths)
            list.appendFolderRow(path);
    };
    listFolder(files);
    struct Step {
        uint32_t key;
        const char* name;
    } steps[] = {{UIA::KeyCode::down, "Alpha"}, {UIA::KeyCode::down, "Beta"}, {UIA::KeyCode::down, "Gamma"},
                 {UIA::KeyCode::down, "Alpha"}, {UIA::KeyCode::up, "Gamma"},  {UIA::KeyCode::up, "Beta"}};
    for (const Step& st : steps) {
        EXPECT_TRUE(pressKey(st.key)) << st.name;
        EXPECT_EQ(instrument->documentName(), st.name);
    }
    // Without wrapping the browser stops at the list's ends; an empty list loads nothing.
    EXPECT_EQ(forms->browserForm.loadPreviousSound(false), OV::SND::BrowserForm::soundLoaded);
    EXPECT_EQ(forms->browserForm.loadPreviousSound(false), OV::SND::BrowserForm::atListEnd);
    EXPECT_EQ(instrument->documentName(), "Alpha");
    listFolder({files[0], userSounds / "Missing.ohsv"});
    EXPECT_EQ(forms->browserForm.loadNextSound(false), OV::SND::BrowserForm::cannotOpen);
    EXPECT_EQ(instrument->documentName(), "Alpha");
    list.clearRows();
    EXPECT_EQ(instrument->loadNeighbourSound(true), OV::SND::BrowserForm::listEmpty);
}

TEST_F(HalvionAppCommands, AContentStartCallsTheProgramsHookAndShowsTheBrowsersContentRoot) {
    int started = 0;
    instrument->setContentStartedHook([&] { ++started; });
    forms->browserForm.showingContentRoot = false;
    OV::SND::DBSoundFile reader(instrument->getDatabase());
    forms->browserForm.resultList().setFileReader(&reader);
    forms->browserForm.resultList().appendFolderRow(userSounds / "Pad.ohsv");
    instrument->initContent();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(forms->browserForm.showingContentRoot);
    EXPECT_EQ(forms->browserForm.resultList().rowCount(), 0);
    instrument->setContentStartedHook(nullptr);
}

TEST_F(HalvionAppCommands, NewSoundStartsAnUntitledSound) {
    instrument->setParameterFromEditor(33, 0.95f);
    ASSERT_FLOAT_EQ(instrument->parameterValue(33), 0.95f);
    HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
    EXPECT_TRUE(command(HalvionApp::commandNewSound));
    // The command may answer with a dialog: it runs from the loop, after the event that chose it.
    EXPECT_FLOAT_EQ(instrument->parameterValue(33), 0.95f);
    QCoreApplication::processEvents();
    EXPECT_EQ(instrument->documentName(), HalvionInstrument::untitledSoundName);
    EXPECT_NE(instrument->parameterValue(33), 0.95f);
    EXPECT_NE(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & OV::HALVION::refreshSound, 0u);
}

} // namespace
