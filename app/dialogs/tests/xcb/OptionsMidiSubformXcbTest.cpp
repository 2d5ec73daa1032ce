// The MIDI page on a real X server, over a controller map with two factory setups and temporary folders
// and registry: the list with its grey line above the user setups, the buttons, New through the text-entry
// dialog (proposals, the new setup current, files that xmllint reads), a double-clicked factory setup,
// deleting the current user setup, and names that would leave the folder or overwrite another setup.
#include "DialogsTestSetUp.h"
#include "app/dialogs/EnterStringDialog_HALVION.h"
#include "app/dialogs/OptionsMidiSubform_HALVION.h"
#include "framework/AppModule_UIA.h"
#include "framework/Application_UIA.h"
#include "framework/DialogImplQt_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "gp/MessageBox_GP.h"
#include "gp/Registry_GP.h"
#include "ovxml/v1/Init_OVXML.h"
#include "synth/instrument/MidiControllerMap_HALVION.h"
#include "testing/GuiTestHarness.h"
#include "testing/TempFolder.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>

namespace OV::HALVION {
namespace {

namespace fs = std::filesystem;

using UiaTest::processUntil;

// File scope, because the hook that fills it captures nothing. SetUp empties it, so the counts in
// a test cover that test alone.
std::vector<std::string> shownMessages;
// Answers a message box request at once with OK and keeps its text, so the tests can check
// afterwards what the user would have been told.
int32_t recordMessage(const GP::MessageBoxRequest& request) {
    shownMessages.emplace_back(request.text);
    return GP::kAnswerOk;
}

// The page in a dialog of its own, as the options dialog holds it.
class PageDialog : public HalvionDialogBase {
public:
    // The page gets its resource manager and dialog before the form is loaded into it. A gtest
    // ASSERT cannot be used in a constructor, so the result goes into loaded for the test to
    // check.
    PageDialog() : HalvionDialogBase(nullptr, nullptr) {
        page.setResourceManager(dialogResourceManager());
        page.setDialog(this);
        loaded = formManager->loadAndAddFormBelow(&page, OptionsMidiSubform::formId, true);
    }
    // The page is a member and so dies before the base class. It is taken out of the form manager
    // and closed here, while both still exist.
    ~PageDialog() override {
        formManager->removeForm(&page);
        page.close();
    }
    // The base class handles the event first. The zero timer then puts off during until control is
    // back in the event loop, so it runs inside runModal with the window already created, not in
    // the middle of the creation event.
    bool onEvent(uint32_t id, UIA::EventData* data) override {
        const bool answer = HalvionDialogBase::onEvent(id, data);
        if (id == UIA::EventId::windowCreated && during) QTimer::singleShot(0, [this] { during(); });
        return answer;
    }
    OptionsMidiSubform page;
    bool loaded = false;
    // The test's steps while the dialog is open. Set it before runModal, which blocks the test
    // body; the steps must finish with dialog.end(), or runModal does not return.
    std::function<void()> during;
};

struct Module : UIA::AppModule {
    bool init() override { return true; }
    void exit(bool) override {}
};

class OptionsMidiSubformXcb : public ::testing::Test {
protected:
    // gtest runs TearDown even when SetUp skips or stops at a failed ASSERT, so map may still be
    // null there.
    void SetUp() override {
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        ::setenv("OV_REGISTRY_USER", (folder.path() / "registry.db").c_str(), 1);
        // The environment variable has to be set before this call, so that the registry opened
        // here is the one in the temporary folder.
        ASSERT_TRUE(GP::Registry::init("Halvion"));
        // SetUp runs for each test while TearDown leaves this library up, hence the check.
        if (!OVXML::isInitialized()) OVXML::initialize();
        // A fatal failure inside a helper returns from the helper alone; this macro makes SetUp
        // stop as well.
        ASSERT_NO_FATAL_FAILURE(TESTS::startDialogLibraries(module, input));
        // The factory files are written before the map is built over their folder. Each stream is
        // a temporary that closes at the end of its statement, so the files are complete by then.
        for (const char* name : {"Alpha", "Beta"}) {
            fs::create_directories(folder.path() / "factory" / "mca");
            std::ofstream(folder.path() / "factory" / "mca" / (std::string(name) + ".mca"))
                << "<MidiCC><MCA CId=\"7\" AId=\"57\"/></MidiCC>";
        }
        // The tests write no user setup themselves, yet they expect MyDefaultCC in the list and as
        // a file in the user folder: it comes with the map.
        map = std::make_unique<MidiControllerMap>(nullptr, folder.path() / "user", folder.path() / "factory");
        shownMessages.clear();
        GP::setMessageBoxHook(&recordMessage);
    }
    void TearDown() override {
        GP::setMessageBoxHook(nullptr);
        map.reset();
        destroyDialogResourceManager();
        GP::Registry::terminate();
        ::unsetenv("OV_REGISTRY_USER");
    }

    std::vector<std::string> rows(const OptionsMidiSubform& page) const {
        std::vector<std::string> out;
        for (int32_t r = 0; r < page.list->rowCount(); ++r)
            out.push_back(page.list->cellText(r, 0));
        return out;
    }
    // Gives the first selected row. The placeholder for no selection makes a failed comparison
    // readable.
    std::string selected(const OptionsMidiSubform& page) const {
        for (int32_t r = 0; r < page.list->rowCount(); ++r)
            if (page.list->isRowSelected(r)) return page.list->cellText(r, 0);
        return "<none>";
    }
    std::string label(const OptionsMidiSubform& page) const { return page.currentLabel->item.text; }
    // Walks the whole temporary folder and leaves out the factory setups alone, so a file that
    // slipped out of the user folder shows up too: one written to user/../x.mca would be listed as
    // x.mca.
    std::set<std::string> userFiles() const {
        std::set<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(folder.path()))
            if (entry.path().extension() == ".mca" &&
                entry.path().parent_path() != folder.path() / "factory" / "mca")
                out.insert(fs::relative(entry.path(), folder.path()).string());
        return out;
    }

    // Takes coordinates of the dialog's inner frame window and maps them to the screen, where the
    // X server needs them. The click comes back later as an ordinary event, so callers have to run
    // the event loop until its effect shows.
    void clickAt(PageDialog& dialog, int x, int y) {
        const QPoint at = dialog.frame.implementation()->nativeHandle()->mapToGlobal(QPoint(x, y));
        input.moveTo(at.x(), at.y());
        input.click(1);
        input.sync();
    }
    // Shift goes down before the key and up after it. Every press needs its release, or the server
    // would keep the key held for the input that follows.
    void type(unsigned long keysym, bool shift = false) {
        if (shift) input.key(input.keycodeOf(XK_Shift_L), true);
        input.key(input.keycodeOf(keysym), true);
        input.key(input.keycodeOf(keysym), false);
        if (shift) input.key(input.keycodeOf(XK_Shift_L), false);
        input.sync();
    }
    // Handles letters, digits, dot and slash; other characters are dropped silently, so extend
    // this before typing new kinds of names. Capitals are the small letter's key with Shift: 'L'
    // is XK_a + 11, which is XK_l.
    void typeText(const std::string& text) {
        for (const char c : text) {
            if (c == '.')
                type(XK_period);
            else if (c == '/')
                type(XK_slash);
            else if (c >= 'A' && c <= 'Z')
                type(XK_a + (c - 'A'), true);
            else if (c >= 'a' && c <= 'z')
                type(XK_a + (c - 'a'));
            else if (c >= '0' && c <= '9')
                type(XK_0 + (c - '0'));
        }
    }
    // Clicks New; once the name dialog is up (its proposal selected), runs the keys in it and waits for
    // the page's dialog to be back. The proposal the dialog showed comes back.
    std::string newSetup(PageDialog& dialog, const std::function<void()>& keys) {
        std::string proposal;
        bool answered = false;
        // The name dialog opens while the click on New is being handled, so the test cannot simply
        // carry on after the click. This timer keeps firing in whichever event loop is running and
        // finds the window by its title.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWindow* w : QGuiApplication::topLevelWindows()) {
                if (w->title() != "Setup Name" || !w->isExposed()) continue;
                // Stopped before the wait below, because that wait runs the event loop: another
                // tick would find the same window and send the keys a second time.
                poll.stop();
                // The focus task of the name dialog selects its proposal: then the keys replace it.
                processUntil([] { return false; }, 300);
                keys();
                answered = true;
                return;
            }
        });
        poll.start();
        // Asked of the map, not read from the dialog's field, and before the click: once MyMidiCC1
        // is written, the map proposes MyMidiCC2.
        proposal = map->newMidiControllerFileName();
        clickAt(dialog, 183, 54);
        processUntil([&] { return answered; }, 8000);
        poll.stop();
        // The flag is set as soon as the keys have been sent. This extra time lets the remaining
        // events be handled before the caller looks at the list and label.
        processUntil([] { return false; }, 200);
        return answered ? proposal : "<no name dialog>";
    }

    // Declared first and therefore destroyed last, after the members that may still use files in
    // it.
    TESTING::TempFolder folder{"app-dialogs-midi"};
    Module module;
    TESTING::XTestInput input;
    UIA::EventTimerManager timers;
    // The pages get a plain pointer to this map. The dialogs are locals of the test bodies, so
    // they are gone before TearDown resets it.
    std::unique_ptr<MidiControllerMap> map;
};

TEST_F(OptionsMidiSubformXcb, ListsFactoryThenUserSetupsWithTheLineAboveTheUserOnes) {
    PageDialog dialog;
    ASSERT_TRUE(dialog.loaded);
    OptionsMidiSubform& page = dialog.page;
    ASSERT_NE(page.list, nullptr) << "control 2 is an MCAListControl";
    ASSERT_NE(page.currentLabel, nullptr);
    page.setControllerMap(map.get());
    const std::vector<std::string> listed = rows(page);
    ASSERT_EQ(listed.size(), 3u);
    // Compared as sets: the factory setups must come before the user one, but their order among
    // themselves is left open.
    EXPECT_EQ((std::set<std::string>{listed[0], listed[1]}), (std::set<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(listed[2], "MyDefaultCC");
    EXPECT_EQ(selected(page), "MyDefaultCC");
    EXPECT_EQ(label(page), "MyDefaultCC");
    EXPECT_FALSE(page.deleteSwitch->enabled) << "the default setup cannot be deleted";
    EXPECT_EQ(page.deleteSwitch->item.fontRef().id, OptionsMidiSubform::disabledFontId);
    EXPECT_TRUE(page.saveSwitch->enabled);
    EXPECT_TRUE(page.loadSwitch->enabled);

    QImage grabbed;
    dialog.during = [&] {
        QWindow* child = dialog.frame.implementation()->nativeHandle();
        // An exposed window may not have been painted yet, so the back buffer is awaited as well,
        // followed by a short pause for drawing to settle. The picture must be taken before end(),
        // while the window is still on screen.
        processUntil([&] { return child->isExposed() && dialog.frame.backBuffer.pixels != nullptr; });
        processUntil([] { return false; }, 300);
        grabbed = TESTING::grabWindow(child->winId());
        dialog.end();
    };
    UIA::WindowCreationInfo record;
    dialog.runModal(record);
    // Also stops the test if the steps in during did not run, before any pixel is read from an
    // empty image.
    ASSERT_FALSE(grabbed.isNull());
    grabbed.save(TESTS::shotFolder() + "/midi-setups.png");
    // The line lies on the top edge of the first user row, inside the list, and nowhere else.
    const GP::Rect cell = page.list->cellRect(2, 0);
    std::vector<int> lineRows;
    for (int y = page.list->rect.top; y < page.list->rect.bottom; ++y) {
        // Counts the mid-grey pixels of one pixel row; the mask drops alpha, so 0xFF808080
        // matches. They need not be adjacent, but at least 60 are required, so a few grey pixels
        // at the edges of letters do not pass for the line.
        int run = 0;
        for (int x = page.list->rect.left; x < page.list->rect.right; ++x)
            run += (grabbed.pixel(x, y) & 0xFFFFFFu) == 0x808080u;
        if (run >= 60) lineRows.push_back(y);
    }
    // Cell rectangles are relative to the list, hence the added list top: with a list top of 20
    // and a cell top of 32, the single row accepted is y = 52.
    EXPECT_EQ(lineRows, (std::vector<int>{page.list->rect.top + cell.top}));
}

TEST_F(OptionsMidiSubformXcb, NewNamesTheSetupsLoadAndDeleteFollowTheList) {
    PageDialog dialog;
    ASSERT_TRUE(dialog.loaded);
    OptionsMidiSubform& page = dialog.page;
    page.setControllerMap(map.get());
    std::vector<std::string> proposals, selectedAfterNew, labelAfterLoad, afterDelete;
    // Starts as true so that the check below fails if the steps do not get as far as setting it.
    bool saveAfterLoad = true;
    dialog.during = [&] {
        QWindow* child = dialog.frame.implementation()->nativeHandle();
        processUntil([&] { return child->isExposed() && dialog.frame.backBuffer.pixels != nullptr; });
        // Typed keys go to the window that has the focus, so the dialog must be active before the
        // first round.
        processUntil([&] { return dialog.implementation()->nativeHandle()->isActive(); }, 2000);
        // Return alone accepts the proposal. The second round shows that the proposed number moves
        // on once the first setup exists.
        for (int n = 0; n < 2; ++n) {
            proposals.push_back(newSetup(dialog, [&] { type(XK_Return); }));
            selectedAfterNew.push_back(selected(page) + "|" + label(page));
        }
        // A double-clicked factory setup becomes the current one.
        const GP::Rect first = page.list->cellRect(0, 0);
        // The click selects it on the server; the double click that follows is handed to the list as the
        // window delivers one (press, double click, release), since the server's repeated clicks here reach
        // the window as single presses.
        const int32_t x = page.list->rect.left + first.left + 10;
        // The middle of the first row in frame coordinates: with a list top of 20 and a row from 0
        // to 16 this is 28.
        const int32_t y = page.list->rect.top + (first.top + first.bottom) / 2;
        clickAt(dialog, x, y);
        processUntil([&] { return selected(page) == page.list->cellText(0, 0); }, 3000);
        UIA::MouseEventData twice;
        twice.x = x;
        twice.y = y;
        twice.buttonOrDelta = 1;
        // Here 3 is the double click and, below, 2 the release; the press before them was the real
        // click above.
        twice.actionOrVertical = 3;
        page.list->handleEvent(UIA::EventId::mouseButton, &twice);
        twice.actionOrVertical = 2;
        page.list->handleEvent(UIA::EventId::mouseButton, &twice);
        processUntil([&] { return map->currentName() == page.list->cellText(0, 0); }, 3000);
        labelAfterLoad.push_back(label(page));
        labelAfterLoad.push_back(page.list->cellText(0, 0));
        saveAfterLoad = page.saveSwitch->enabled;
        // The current user setup deleted: the default one is current and selected.
        map->readMidiControllerFile("MyMidiCC2", true);
        // The map was switched directly, behind the page's back. The list and buttons are brought
        // up to date by hand, since Delete was last set for the loaded factory setup.
        page.refreshSetupList(true);
        page.updateButtons();
        clickAt(dialog, 183, 111);
        // The file's disappearance is the sign that the click on Delete has been handled; the rows
        // are read after that.
        processUntil([&] { return !fs::exists(map->userFolder / "MyMidiCC2.mca"); }, 3000);
        afterDelete = rows(page);
        afterDelete.push_back(selected(page) + "|" + label(page));
        dialog.end();
    };
    UIA::WindowCreationInfo record;
    dialog.runModal(record);
    EXPECT_EQ(proposals, (std::vector<std::string>{"MyMidiCC1", "MyMidiCC2"}));
    EXPECT_EQ(selectedAfterNew, (std::vector<std::string>{"MyMidiCC1|MyMidiCC1", "MyMidiCC2|MyMidiCC2"}));
    ASSERT_EQ(labelAfterLoad.size(), 2u);
    EXPECT_EQ(labelAfterLoad[0], labelAfterLoad[1]) << "the label shows the loaded factory setup";
    EXPECT_FALSE(saveAfterLoad) << "a factory setup cannot be saved over";
    ASSERT_FALSE(afterDelete.empty());
    EXPECT_EQ(afterDelete.back(), "MyDefaultCC|MyDefaultCC");
    for (const char* name : {"MyMidiCC1", "MyDefaultCC"}) {
        const fs::path file = map->userFolder / (std::string(name) + ".mca");
        ASSERT_TRUE(fs::exists(file)) << name;
        // xmllint exits with 0 when the file parses. A missing xmllint also gives a non-zero
        // status and fails the test. The quotes keep a path with spaces in one piece.
        EXPECT_EQ(std::system(("xmllint --noout --nonet '" + file.string() + "'").c_str()), 0) << name;
    }
    // Creating, loading and deleting these setups must go through without a single message.
    EXPECT_TRUE(shownMessages.empty());
}

// Names that would leave the user folder, or whose dot the map would cut off and so write another setup's
// file, are refused with a message and write nothing.
TEST_F(OptionsMidiSubformXcb, NamesThatWouldLeaveTheFolderOrLoseTheirDotAreRefused) {
    PageDialog dialog;
    ASSERT_TRUE(dialog.loaded);
    OptionsMidiSubform& page = dialog.page;
    page.setControllerMap(map.get());
    // Taken after the map is attached, so the default setup's file is already in it and any
    // difference later comes from the names typed.
    const std::set<std::string> before = userFiles();
    const std::vector<std::string> names = {"../x", "a/b", "Live.Set"};
    std::vector<std::string> answered;
    dialog.during = [&] {
        QWindow* child = dialog.frame.implementation()->nativeHandle();
        processUntil([&] { return child->isExposed() && dialog.frame.backBuffer.pixels != nullptr; });
        processUntil([&] { return dialog.implementation()->nativeHandle()->isActive(); }, 2000);
        for (const std::string& name : names)
            answered.push_back(newSetup(dialog, [&] {
                typeText(name);
                type(XK_Return);
            }));
        dialog.end();
    };
    UIA::WindowCreationInfo record;
    dialog.runModal(record);
    // Without this check, a name dialog that did not open would look like a refusal, since nothing
    // is written in either case.
    for (const std::string& a : answered)
        EXPECT_NE(a, "<no name dialog>");
    EXPECT_EQ(userFiles(), before) << "nothing written, inside the folder or outside it";
    // One message per refused name, in the order typed. It is an ASSERT because the loop below
    // indexes the messages by name.
    ASSERT_EQ(shownMessages.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_NE(shownMessages[i].find("\"" + names[i] + "\""), std::string::npos) << shownMessages[i];
    EXPECT_EQ(map->currentName(), "MyDefaultCC");

    // Directly: what may become a file.
    const struct {
        // Spaces are fine; the parent folder, a backslash, a control character and a leading dot
        // are not. "x.mca" is refused too: the extension is not part of a setup's name.
        const char* name;
        bool accepted;
    } cases[] = {{"My Setup 2", true}, {"..", false},      {"a\\b", false},
                 {"tab\there", false}, {".hidden", false}, {"x.mca", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The modal run is over, but the page lives as long as the dialog object, so it can still
        // be asked directly.
        EXPECT_EQ(page.mayWriteSetup(c.name), c.accepted);
    }
}

// An existing user setup's name asks before it is overwritten; No keeps the file as it was.
TEST_F(OptionsMidiSubformXcb, AnExistingUserSetupIsOnlyOverwrittenAfterYes) {
    PageDialog dialog;
    dialog.page.setControllerMap(map.get());
    // Static, so that the lambda below can use them without a capture. They outlive the test,
    // which is why each round sets both again.
    static int32_t answer = GP::kAnswerNo;
    static int asked = 0;
    GP::setMessageBoxHook([](const GP::MessageBoxRequest&) {
        ++asked;
        return answer;
    });
    // MyDefaultCC exists as a user setup, so each round must ask exactly once and the result must
    // follow the answer: No gives false, Yes gives true.
    for (const int32_t a : {GP::kAnswerNo, GP::kAnswerYes}) {
        answer = a;
        asked = 0;
        EXPECT_EQ(dialog.page.mayWriteSetup("MyDefaultCC"), a == GP::kAnswerYes);
        EXPECT_EQ(asked, 1);
    }
    // The hook would still answer Yes here, so the true result alone would not show that no
    // question was asked; the count does.
    asked = 0;
    EXPECT_TRUE(dialog.page.mayWriteSetup("Fresh"));
    EXPECT_EQ(asked, 0) << "a new name asks nothing";
}

} // namespace
} // namespace OV::HALVION
