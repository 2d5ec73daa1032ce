// The options dialog on a real X server over an instrument, temporary settings and content folders: the tabs
// and their pages (with screenshots of each), Cancel and Escape writing the author options back, the
// usage-data choice applied only by OK and Return, the hit-count modes, and the user library directories
// added through the folder dialog's test hook and removed by row.
// The instrument's headers name members "slots", which Qt's headers would take for their keyword macro.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "DialogsTestSetUp.h"
#include "analytics/Client_URET.h"
#include "analytics/Mixpanel_HALVION.h"
#include "app/dialogs/OptionsBrowserSubform_HALVION.h"
#include "app/dialogs/OptionsDialog_HALVION.h"
#include "app/dialogs/OptionsGeneralSubform_HALVION.h"
#include "app/dialogs/OptionsMidiSubform_HALVION.h"
#include "framework/AppModule_UIA.h"
#include "framework/Application_UIA.h"
#include "framework/DialogImplQt_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/FileDialog_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "gp/MessageBox_GP.h"
#include "gp/Registry_GP.h"
#include "ovxml/v1/Init_OVXML.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "testing/GuiTestHarness.h"
#include "testing/TempFolder.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"

#include <QDir>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace OV::HALVION {
namespace {

namespace fs = std::filesystem;
using TESTS::shotFolder;
using UiaTest::processUntil;

// Counts the requests to go back to the content root, so a test can require exactly one for each
// choice.
struct RecordingBrowserOwner : OptionsBrowserSubform::BrowserOwner {
    void showBrowserContentRoot() override { ++shown; }
    int shown = 0;
};

// The dialog with a hook that runs inside its modal run, once its window exists.
class TestOptionsDialog : public OptionsDialog {
public:
    using OptionsDialog::OptionsDialog;
    // The dialog sees the event before the hook is scheduled, and the timer lets during run from
    // the modal loop, where it may wait for clicks and repaints.
    bool onEvent(uint32_t id, UIA::EventData* data) override {
        const bool answer = OptionsDialog::onEvent(id, data);
        if (id == UIA::EventId::windowCreated && during) QTimer::singleShot(0, [this] { during(); });
        return answer;
    }
    std::function<void()> during;
};

struct Module : UIA::AppModule {
    bool init() override { return true; }
    void exit(bool) override {}
};

// What the folder dialog was asked, and the folder it answers ("" cancels).
struct FolderDialog {
    // Static, so both outlive a single test; SetUp clears them, or the request counts of one test
    // would run on into the next.
    inline static std::vector<UIA::FileDialogRequest> requests;
    inline static std::string answer;
    // The request is stored before the answer is filled in, so the tests see what the page asked.
    // A cancel leaves chosenPath alone and returns false.
    static bool show(UIA::FileDialogRequest& request) {
        requests.push_back(request);
        if (answer.empty()) return false;
        request.chosenPath = QString::fromStdString(answer);
        return true;
    }
};

// The product folders are computed once per process: they lie in one folder for the whole run.
const fs::path& processFolder() {
    // A local static is made at the first call and lives until the process ends, unlike the
    // fixture's folder, which is new for each test.
    static TESTING::TempFolder folder{"app-dialogs-options-process"};
    return folder.path();
}

class OptionsDialogXcb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        // The registries, documents and profile lie in this test's own folder, so no setting
        // carries over from another test. The variables are set before the registry and the
        // content folders are initialised below.
        const fs::path& base = folder.path();
        ::setenv("OV_REGISTRY_USER", (base / "user" / "registry.db").c_str(), 1);
        ::setenv("OV_REGISTRY_MACHINE", (base / "machine" / "registry.db").c_str(), 1);
        ::setenv("OV_FOLDER_DOCUMENTS", (base / "documents").c_str(), 1);
        ::setenv("OV_FOLDER_PROFILE", home().c_str(), 1);
        ::setenv("OV_FOLDER_LOCAL_APPDATA", (processFolder() / "local").c_str(), 1);
        ::setenv("OV_FOLDER_PROGRAM_FILES_COMMON_X86", (processFolder() / "common").c_str(), 1);
        ::setenv("OV_FOLDER_PROGRAM_FILES_COMMON", (processFolder() / "common").c_str(), 1);
        // Nothing reaches a real analytics server.
        ::setenv("OV_URET_CONFIG_URL", "http://127.0.0.1:1", 1);
        // The home folder is made on disk because the user library test expects the folder dialog
        // to start there.
        fs::create_directories(home());
        ASSERT_TRUE(GP::Registry::init("Halvion"));
        // TearDown does not end the XML library, so from the second test on it is already
        // initialised and must not be started again.
        if (!OVXML::isInitialized()) OVXML::initialize();
        ASSERT_NO_FATAL_FAILURE(TESTS::startDialogLibraries(module, input));
        SND::PresetManagerDB::setProductName("Halvion");
        // The list of content folders is kept for the whole process: it is emptied first and then
        // built from the folders this test has just set.
        SND::clearContentFolders();
        SND::initContentFolders();
        // The hit-count mode also outlives a test; 0 is the start the tests rely on unless they
        // set another.
        SND::setDisplayQueryNumKind(0);
        FolderDialog::requests.clear();
        FolderDialog::answer.clear();
        UIA::setFileDialogHook(&FolderDialog::show);
        // Message boxes are answered with OK through the hook, so that none leaves the modal run
        // waiting for a click.
        GP::setMessageBoxHook([](const GP::MessageBoxRequest&) -> int32_t { return GP::kAnswerOk; });
        // Made last, once the registry and the content folders it works over are in place.
        instrument = std::make_unique<HalvionInstrument>(nullptr);
    }
    void TearDown() override {
        // Taken down roughly against the order of SetUp: the instrument goes while the registry
        // and the content folders still exist, and the registry ends only after its users.
        instrument.reset();
        ov::uret::Client::shutdown();
        UIA::setFileDialogHook(nullptr);
        GP::setMessageBoxHook(nullptr);
        destroyDialogResourceManager();
        SND::clearContentFolders();
        GP::Registry::terminate();
        // The local and common folder variables stay set: they name the process-wide folder, which
        // is the same for every test.
        for (const char* name : {"OV_REGISTRY_USER", "OV_REGISTRY_MACHINE", "OV_FOLDER_DOCUMENTS",
                                 "OV_FOLDER_PROFILE", "OV_URET_CONFIG_URL"})
            ::unsetenv(name);
    }

    fs::path home() const { return folder.path() / "home"; }

    // Takes points of the whole dialog. A rectangle taken from a control on a page has to be moved
    // by the page's place, 15 and 44, before it is clicked.
    void clickAt(TestOptionsDialog& dialog, int x, int y) {
        const QPoint at = dialog.frame.implementation()->nativeHandle()->mapToGlobal(QPoint(x, y));
        input.moveTo(at.x(), at.y());
        input.click(1);
        input.sync();
    }
    void type(unsigned long keysym) {
        input.key(input.keycodeOf(keysym), true);
        input.key(input.keycodeOf(keysym), false);
        input.sync();
    }
    // No field takes the focus when this dialog opens, so there is no state to wait for: after
    // exposure and activation it pumps events for 200 ms. Only the exposure decides the answer.
    bool waitShown(TestOptionsDialog& dialog) {
        QWindow* child = dialog.frame.implementation()->nativeHandle();
        const bool exposed =
            processUntil([&] { return child->isExposed() && dialog.frame.backBuffer.pixels != nullptr; });
        processUntil([&] { return dialog.implementation()->nativeHandle()->isActive(); }, 2000);
        processUntil([] { return false; }, 200);
        return exposed;
    }
    static bool ended(TestOptionsDialog& dialog) {
        auto* impl = dynamic_cast<UIA::DETAIL::DialogImplQt*>(dialog.implementation());
        return impl != nullptr && processUntil([&] { return impl->endRequested(); }, 3000);
    }
    // Works only inside the modal run, while the window exists. The 300 ms let repaints caused by
    // the last click arrive.
    QImage grab(TestOptionsDialog& dialog) {
        processUntil([] { return false; }, 300);
        return TESTING::grabWindow(dialog.frame.implementation()->nativeHandle()->winId());
    }
    static UIA::WindowCreationInfo record() {
        UIA::WindowCreationInfo info;
        info.setTitle(OptionsDialog::title);
        return info;
    }
    // Reads the registry and not the dialog, so it shows what has really been stored; a name that
    // was never written comes back empty.
    static std::string readAuthor() {
        std::string name;
        GP::Registry::readString("DefaultAuthorName", "", name, 0);
        return name;
    }

    // Where the controls are, in the dialog's client area (the pages lie at 15, 44).
    static constexpr QPoint tab(int page) { return {50 + 71 * page, 24}; }
    // The tab points come out at x 50, 121 and 192. Both switches are hit at y 234, about the
    // middle of the band from 223 to 244 that the screenshots compare.
    static constexpr QPoint okPoint{156, 234}, cancelPoint{85, 234};
    // The click goes to the field's right end so that the caret lands behind the name: Backspace
    // then deletes it from its end and typed letters are appended.
    static constexpr QPoint authorFieldEnd{165, 71}, newSoundBox{30, 108}, dataTrackingBox{32, 168};
    static constexpr QPoint addPoint{198, 98}, removePoint{198, 117};
    static constexpr QPoint hitCountPoint{96, 71};

    // Declared first and so destroyed last: the folder is still there while the other members go.
    TESTING::TempFolder folder{"app-dialogs-options"};
    Module module;
    TESTING::XTestInput input;
    UIA::EventTimerManager timers;
    // A pointer, because the instrument must be made after the registry is up in SetUp and be gone
    // before TearDown ends it.
    std::unique_ptr<HalvionInstrument> instrument;
    RecordingBrowserOwner browserOwner;
};

// Opened, the dialog shows General with tab 1 pressed in font 1005; each tab shows its own page only.
TEST_F(OptionsDialogXcb, OpensOnGeneralAndEachTabShowsItsPage) {
    TestOptionsDialog dialog(nullptr, &browserOwner, instrument.get());
    ASSERT_TRUE(dialog.loaded);
    OptionsDialogForm& form = dialog.form;
    ASSERT_NE(form.generalPage, nullptr) << "sub-form 5 holds an OptionsGeneralSubform";
    ASSERT_NE(form.midiPage, nullptr) << "sub-form 7 holds an OptionsMidiSubform";
    ASSERT_NE(form.browserPage, nullptr) << "sub-form 6 holds an OptionsBrowserSubform";
    EXPECT_EQ(form.getSize().width, 242);
    EXPECT_EQ(form.getSize().height, 258);
    EXPECT_EQ(form.generalPage->findControl(OptionsGeneralSubform::setSwitchId), nullptr);
    EXPECT_EQ(form.generalPage->findControl(OptionsGeneralSubform::setFrameId), nullptr);
    EXPECT_EQ(form.generalPage->dataTrackingSwitch->text(), "Enable Data Tracking");

    // What each tab shows: [tab values], [tab fonts], [pages visible and enabled].
    auto state = [&] {
        // One group for each tab, as value, font and page flags: "1:1005:ve " is a pressed tab in
        // font 1005 with its page visible and enabled, "0:1001:-- " one that is not chosen. The
        // trailing space belongs to the expected strings.
        std::string out;
        for (size_t i = 0; i < 3; ++i)
            out += std::to_string(form.tabs[i]->value) + ":" +
                   std::to_string(form.tabs[i]->item.fontRef().id) + ":" +
                   (form.pages[i]->visible ? "v" : "-") + (form.pages[i]->enabled ? "e" : "-") + " ";
        return out;
    };
    // Taken before the modal run, so it shows that building the dialog chooses General, with no
    // click involved.
    const std::string atOpen = state();
    std::vector<std::string> afterClicks;
    std::vector<QImage> shots;
    dialog.during = [&] {
        waitShown(dialog);
        shots.push_back(grab(dialog));
        // General comes last, so that the fourth screenshot can be compared with the first one
        // pixel by pixel.
        for (const int page : {1, 2, 0}) {
            clickAt(dialog, tab(page).x(), tab(page).y());
            // The click travels through the X server, so the page changes some time later. The
            // wait's answer is not needed: a page that did not change shows up in the recorded
            // state.
            processUntil([&] { return form.currentPage == page; }, 3000);
            afterClicks.push_back(state());
            shots.push_back(grab(dialog));
        }
        clickAt(dialog, okPoint.x(), okPoint.y());
        if (!ended(dialog)) dialog.end();
    };
    dialog.runModal(record());
    // Tab i with page control i: pages 5 (General), 7 (MIDI), 6 (Browser).
    EXPECT_EQ(atOpen, "1:1005:ve 0:1001:-- 0:1001:-- ");
    EXPECT_EQ(afterClicks,
              (std::vector<std::string>{"0:1001:-- 1:1005:ve 0:1001:-- ", "0:1001:-- 0:1001:-- 1:1005:ve ",
                                        "1:1005:ve 0:1001:-- 0:1001:-- "}));
    // Fatal, because the loops below use the shots to index four names and the last checks read
    // shots 0 to 3.
    ASSERT_EQ(shots.size(), 4u);
    const char* names[] = {"options-general.png", "options-midi.png", "options-browser.png",
                           "options-back.png"};
    for (size_t i = 0; i < shots.size(); ++i) {
        ASSERT_FALSE(shots[i].isNull());
        EXPECT_EQ(shots[i].size(), QSize(242, 258));
        shots[i].save(shotFolder() + "/" + names[i]);
    }
    // Every page: Cancel and OK are plain faces with their word (nothing drawn beside the word), and the
    // General page's link reads at 4.5:1 or more against its ground.
    const auto luminance = [](QRgb c) {
        // Relative luminance as in WCAG: each 8-bit channel is made linear before the weighted
        // sum, which gives 0 for black and 1 for white.
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const auto contrast = [&](QRgb a, QRgb b) {
        // The lighter colour goes on top, so the order of the arguments does not matter: equal
        // colours give 1, black on white 1.05 / 0.05 = 21.
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // The most frequent colour of an area: its ground.
    const auto ground = [](const QImage& image, const QRect& area) {
        // QRect's bottom() and right() are the last row and column inside the area, hence the <=
        // in both loops. The area needs at least one pixel, or there is no largest count to
        // return.
        std::map<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[image.pixel(x, y)];
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    };
    // A missing control or one of another type becomes null here and is caught by the assertion in
    // the loop.
    ZGL::SwitchControl* buttons[] = {
        dynamic_cast<ZGL::SwitchControl*>(form.findControl(OptionsDialogForm::cancelId)),
        dynamic_cast<ZGL::SwitchControl*>(form.findControl(OptionsDialogForm::okId))};
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(names[i]);
        for (ZGL::SwitchControl* button : buttons) {
            ASSERT_NE(button, nullptr);
            ZGL::Font* font = button->textFont();
            ASSERT_NE(font, nullptr);
            // The form fills the client area, so a rectangle of one of its own controls fits the
            // screenshot without a shift.
            const GP::Rect r = button->rect;
            const std::string word = button->text();
            const int32_t wordWidth = font->textWidth(word.data(), static_cast<int32_t>(word.size()));
            const int32_t centre = (r.left + r.right) / 2;
            // Inside the face's bevel, left and right of the word.
            const QRect inner(r.left + 3, r.top + 3, r.right - r.left - 6, r.bottom - r.top - 6);
            // The strokes of the word cover less than the plain face, so the most frequent colour
            // is the face's.
            const QRgb face = ground(shots[i], inner);
            // Counts pixels of another colour outside the word's own span. For a word 20 pixels
            // wide, columns up to 20 / 2 + 2 = 12 from the centre are left out, and one 13 away is
            // counted.
            int marks = 0;
            for (int y = inner.top(); y <= inner.bottom(); ++y)
                for (int x = inner.left(); x <= inner.right(); ++x)
                    if (std::abs(x - centre) > wordWidth / 2 + 2 && shots[i].pixel(x, y) != face) ++marks;
            EXPECT_EQ(marks, 0) << word << ": the face carries more than its word";
        }
    }
    {
        // The page's place plus the link's place on it: the area starts at (27, 177) and takes in
        // 80 by 13 pixels.
        const QRect link(15 + 12, 44 + 133, 80, 13);
        const QRgb linkGround = ground(shots[0], link);
        // 1 is the lowest contrast there is, that of a colour against itself.
        double best = 1.0;
        int readable = 0;
        for (int y = link.top(); y <= link.bottom(); ++y)
            for (int x = link.left(); x <= link.right(); ++x) {
                const double c = contrast(shots[0].pixel(x, y), linkGround);
                best = std::max(best, c);
                readable += c >= 4.5;
            }
        EXPECT_GE(best, 4.5) << "(Read more...)";
        // Smoothed edges of the letters fall below 4.5, so only a part of the 1040 pixels can
        // count; more than 40 must, so that a few stray dark pixels do not pass for a readable
        // link.
        EXPECT_GT(readable, 40) << "the link's strokes, not a few pixels";
    }
    // The pages differ where they are, the frame around them does not; back on General it looks as at open.
    const QRect pageArea(15, 44, 212, 171), band(48, 223, 145, 22);
    // Compares pixels: pageArea is what the tabs exchange, band the row with Cancel and OK, which
    // has to stay the same on each page. The last check takes in the tabs as well.
    EXPECT_NE(shots[0].copy(pageArea), shots[1].copy(pageArea));
    EXPECT_NE(shots[1].copy(pageArea), shots[2].copy(pageArea));
    EXPECT_EQ(shots[0].copy(band), shots[2].copy(band));
    EXPECT_EQ(shots[0], shots[3]);
}

// The author options as they were at open come back with Cancel and with Escape, whatever was changed.
TEST_F(OptionsDialogXcb, CancelAndEscapeWriteTheAuthorOptionsBack) {
    enum Change { EditName, NewSoundOff, SaveAsOffDirectly };
    enum Ending { CancelSwitch, EscapeKey, WindowCancel };
    const struct {
        const char* name;
        Change change;
        Ending ending;
    } cases[] = {
        {"name, Cancel", EditName, CancelSwitch},
        {"name, Escape", EditName, EscapeKey},
        {"New Sound, Escape", NewSoundOff, EscapeKey},
        {"New Sound, Cancel", NewSoundOff, CancelSwitch},
        // Escape reaching the dialog's own window (or its close box) ends it as Cancel does.
        {"Save Sound As, the window's cancel", SaveAsOffDirectly, WindowCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three options are set before the dialog is built, since it restores the values it
        // finds when it opens.
        ASSERT_TRUE(GP::Registry::writeString("DefaultAuthorName", "Old Name", 0));
        instrument->setUseDefaultAuthorForNew(true);
        instrument->setUseDefaultAuthorForSaveAs(true);
        TestOptionsDialog dialog(nullptr, &browserOwner, instrument.get());
        OptionsGeneralSubform& page = *dialog.form.generalPage;
        EXPECT_EQ(page.textField->text(), "Old Name");
        EXPECT_EQ(page.useForNewSwitch->value, 1u);
        std::string authorDuring;
        // The two options start as true, so a hook that did not run would show them unchanged and
        // fail the cases that switch one off.
        bool newDuring = true, saveAsDuring = true, wasEnded = false;
        dialog.during = [&] {
            waitShown(dialog);
            switch (c.change) {
            case EditName:
                clickAt(dialog, authorFieldEnd.x(), authorFieldEnd.y());
                processUntil([&] { return page.textField->state != ZGL::TextEditControl::Idle; }, 3000);
                // Ten presses for the eight characters of "Old Name"; the two extra ones meet an
                // empty field.
                for (int i = 0; i < 10; ++i)
                    type(XK_BackSpace);
                for (const unsigned long key : {XK_n, XK_e, XK_w})
                    type(key);
                // This Return ends the edit and not the dialog. Without it the Escape of the
                // second case would go to the field and cancel the edit there, and the dialog
                // would stay open.
                type(XK_Return);
                processUntil([&] { return readAuthor() == "new"; }, 3000);
                break;
            case NewSoundOff:
                clickAt(dialog, newSoundBox.x(), newSoundBox.y());
                processUntil([&] { return !instrument->usesDefaultAuthorForNew(); }, 3000);
                break;
            case SaveAsOffDirectly:
                // Works without the mouse: the value is set and the page is then told of it
                // through its event handler, which is what stores the option.
                page.useForSaveAsSwitch->setValue(0);
                page.onControlEvent(OptionsGeneralSubform::useForSaveAsId, ZGL::ControlEvent::changed,
                                    nullptr);
                break;
            }
            // Read before the ending, since the ending is what puts the old values back.
            authorDuring = readAuthor();
            newDuring = instrument->usesDefaultAuthorForNew();
            saveAsDuring = instrument->usesDefaultAuthorForSaveAs();
            switch (c.ending) {
            case CancelSwitch:
                clickAt(dialog, cancelPoint.x(), cancelPoint.y());
                break;
            case EscapeKey:
                type(XK_Escape);
                break;
            case WindowCancel:
                // The qualified name calls the base class's cancel directly, without virtual
                // dispatch. The old values must come back on this way out too.
                dialog.UIA::Dialog::cancel();
                break;
            }
            wasEnded = ended(dialog);
            if (!wasEnded) dialog.end();
        };
        dialog.runModal(record());
        EXPECT_TRUE(wasEnded);
        // The change took effect at once...
        EXPECT_EQ(authorDuring, c.change == EditName ? "new" : "Old Name");
        // Each case changes one option and leaves the others: with NewSoundOff this expects false
        // and the two neighbouring checks expect the old values.
        EXPECT_EQ(newDuring, c.change != NewSoundOff);
        EXPECT_EQ(saveAsDuring, c.change != SaveAsOffDirectly);
        // ...and is undone.
        EXPECT_EQ(readAuthor(), "Old Name");
        EXPECT_TRUE(instrument->usesDefaultAuthorForNew());
        EXPECT_TRUE(instrument->usesDefaultAuthorForSaveAs());
        // What the instrument reads at its next start.
        for (const char* name : {"UseDefaultAuthorNameForNew", "UseDefaultAuthorNameForSaveAs"}) {
            // Starts as false while the default passed below is true, so a read that does not fill
            // it in is noticed.
            bool stored = false;
            GP::Registry::readBool(name, true, stored, 0);
            EXPECT_TRUE(stored) << name;
        }
    }
}

// An edit of the name that the field cancels (Escape inside the field) keeps the name from before it.
TEST_F(OptionsDialogXcb, ANameEditCancelledInTheFieldStoresTheOldName) {
    ASSERT_TRUE(GP::Registry::writeString("DefaultAuthorName", "Kept", 0));
    TestOptionsDialog dialog(nullptr, &browserOwner, instrument.get());
    OptionsGeneralSubform& page = *dialog.form.generalPage;
    std::string authorAfterFieldEscape, fieldAfterFieldEscape;
    dialog.during = [&] {
        waitShown(dialog);
        clickAt(dialog, authorFieldEnd.x(), authorFieldEnd.y());
        processUntil([&] { return page.textField->state != ZGL::TextEditControl::Idle; }, 3000);
        type(XK_x);
        // "Keptx" proves that the edit was under way and the caret stood behind the name, so the
        // Escape that follows has something to undo.
        processUntil([&] { return page.textField->text() == "Keptx"; }, 3000);
        type(XK_Escape);
        processUntil([&] { return page.textField->state == ZGL::TextEditControl::Idle; }, 3000);
        // Read while the dialog is still open, so the name cannot have come from anything done at
        // its end.
        authorAfterFieldEscape = readAuthor();
        fieldAfterFieldEscape = page.textField->text();
        // Ends with OK on purpose: Cancel would write the old name back and hide an edit that had
        // been stored by mistake.
        clickAt(dialog, okPoint.x(), okPoint.y());
        if (!ended(dialog)) dialog.end();
    };
    dialog.runModal(record());
    EXPECT_EQ(fieldAfterFieldEscape, "Kept");
    EXPECT_EQ(authorAfterFieldEscape, "Kept");
    EXPECT_EQ(page.authorName, "Kept");
    EXPECT_EQ(readAuthor(), "Kept");
}

// "Enable Data Tracking" on a fresh install shows off (nothing is sent before the user chooses); switched
// on, Cancel leaves the analytics setting as it was, OK and Return apply it.
struct TrackingCase {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int ending; // 0 Cancel, 1 OK, 2 Return
    bool allowedAfter;
};

// GoogleTest finds this by the argument's namespace and prints the case's name in messages instead
// of the bytes of the struct.
void PrintTo(const TrackingCase& c, std::ostream* out) {
    *out << c.name;
}

// Each ending runs as a test of its own with a fresh registry, which is what makes "nothing
// decided yet" true at every start.
class OptionsDataTrackingXcb : public OptionsDialogXcb, public ::testing::WithParamInterface<TrackingCase> {};

TEST_P(OptionsDataTrackingXcb, NeverDecidedShowsOffAndOnlyOkAndReturnApplyTheChoice) {
    const TrackingCase c = GetParam();
    ASSERT_FALSE(mixpanel::isTransferAllowed()) << "nothing decided yet: not allowed";
    TestOptionsDialog dialog(nullptr, &browserOwner, instrument.get());
    OptionsGeneralSubform& page = *dialog.form.generalPage;
    EXPECT_EQ(page.dataTrackingSwitch->value, 0u);
    // settingDuring starts true and has to become false, so the check below also fails when the
    // hook did not run.
    bool choiceDuring = false, settingDuring = true, wasEnded = false;
    dialog.during = [&] {
        waitShown(dialog);
        clickAt(dialog, dataTrackingBox.x(), dataTrackingBox.y());
        // Waits for the page's own copy of the choice. The analytics setting is read separately
        // right after it, to show that the click alone does not reach it.
        processUntil([&] { return page.transferAllowed; }, 3000);
        choiceDuring = page.transferAllowed;
        settingDuring = mixpanel::isTransferAllowed();
        if (c.ending == 0) clickAt(dialog, cancelPoint.x(), cancelPoint.y());
        if (c.ending == 1) clickAt(dialog, okPoint.x(), okPoint.y());
        if (c.ending == 2) type(XK_Return);
        wasEnded = ended(dialog);
        if (!wasEnded) dialog.end();
    };
    dialog.runModal(record());
    EXPECT_TRUE(wasEnded);
    EXPECT_TRUE(choiceDuring);
    // Holds after Cancel too: the page keeps showing the choice, and what Cancel leaves out is
    // applying it to the analytics setting.
    EXPECT_EQ(page.dataTrackingSwitch->value, 1u);
    EXPECT_FALSE(settingDuring) << "the choice waits for OK";
    EXPECT_EQ(mixpanel::isTransferAllowed(), c.allowedAfter);
}

// The lambda names the tests by their ending, so a single one can be picked with a filter such as
// *Return.
INSTANTIATE_TEST_SUITE_P(Endings, OptionsDataTrackingXcb,
                         ::testing::Values(TrackingCase{"Cancel", 0, false}, TrackingCase{"OK", 1, true},
                                           TrackingCase{"Return", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The hit-count button lists the three modes; a choice is the browser's setting and "HitCountMode" at once,
// and the browser goes back to its content root.
TEST_F(OptionsDialogXcb, AHitCountModeIsStoredAndShownAtOnce) {
    // Set before the dialog is built, because the button takes its value then. With 1 instead of
    // the 0 from SetUp, the check below cannot pass by default.
    SND::setDisplayQueryNumKind(1);
    TestOptionsDialog dialog(nullptr, &browserOwner, instrument.get());
    OptionsBrowserSubform& page = *dialog.form.browserPage;
    ASSERT_NE(page.hitCountButton, nullptr);
    std::vector<std::string> entries;
    for (int32_t i = 0; i < page.hitCountButton->menu().itemCount(); ++i)
        entries.push_back(page.hitCountButton->menu().item(i)->text);
    // The blanks before the second and third entries are part of the texts. An entry's place in
    // the list is the value that is stored for it.
    EXPECT_EQ(entries,
              (std::vector<std::string>{"none", " indicate empty categories", " show count as number"}));
    EXPECT_EQ(page.hitCountButton->value, 1u) << "the browser's current mode";
    EXPECT_EQ(page.hitCountButton->text(), " indicate empty categories");
    const struct {
        uint32_t chosen;
        uint32_t stored;
    } cases[] = {{2, 2}, {0, 0}, {1, 1}};
    int shown = 0;
    // Starting from 1, the order 2, 0, 1 makes every step a real change of the mode.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        page.hitCountButton->setValue(c.chosen);
        EXPECT_TRUE(page.onControlEvent(OptionsBrowserSubform::hitCountButtonId, ZGL::ControlEvent::changed,
                                        nullptr));
        // No mode has the value 99, so an entry missing from the registry is not mistaken for a
        // stored one.
        uint32_t stored = 99;
        GP::Registry::readUInt("HitCountMode", 99, stored, 0);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(SND::getDisplayQueryNumKind(), c.stored);
        // The expected count grows by one in each round: a choice must call the owner once,
        // neither twice nor not at all.
        EXPECT_EQ(browserOwner.shown, ++shown);
    }
}

// The same choice with the mouse: the button opens its menu below itself, and the third entry chosen there
// writes 2.
TEST_F(OptionsDialogXcb, ShowCountAsNumberChosenInTheMenuWrites2) {
    TestOptionsDialog dialog(nullptr, &browserOwner, instrument.get());
    OptionsDialogForm& form = dialog.form;
    OptionsBrowserSubform& page = *form.browserPage;
    ZGL::PopupMenu& menu = page.hitCountButton->menu();
    bool opened = false;
    uint32_t stored = 99;
    QImage shot;
    dialog.during = [&] {
        waitShown(dialog);
        clickAt(dialog, tab(2).x(), tab(2).y());
        processUntil([&] { return form.currentPage == 2; }, 3000);
        clickAt(dialog, hitCountPoint.x(), hitCountPoint.y());
        opened = processUntil([&] { return menu.isOpen(); }, 3000);
        // Grabbed before the choice, while the menu is still on the screen.
        shot = grab(dialog);
        // Without an open menu there is no row to click; the run then goes on to its end and the
        // check on opened reports it.
        if (opened) {
            const GP::Rect r = menu.rect;
            // The middle of the third row lies two and a half rows below the top: for a row height
            // of 16 that is 16 * 5 / 2 = 40, inside 32 to 47. Multiplying first keeps the half row
            // in whole numbers.
            clickAt(dialog, r.left + 20, r.top + menu.rowHeight() * 5 / 2);
        }
        // The registry is the last thing to look at, so it is polled here; after three seconds the
        // run goes on and the check on stored fails.
        processUntil(
            [&] {
                GP::Registry::readUInt("HitCountMode", 99, stored, 0);
                return stored == 2;
            },
            3000);
        clickAt(dialog, okPoint.x(), okPoint.y());
        if (!ended(dialog)) dialog.end();
    };
    dialog.runModal(record());
    EXPECT_TRUE(opened);
    EXPECT_EQ(stored, 2u);
    EXPECT_EQ(SND::getDisplayQueryNumKind(), 2u);
    EXPECT_EQ(page.hitCountButton->text(), " show count as number");
    EXPECT_EQ(browserOwner.shown, 1);
    ASSERT_FALSE(shot.isNull());
    shot.save(shotFolder() + "/options-hit-count-menu.png");
}

// The directories: row 0 the default user content folder; a folder from the folder dialog (asked from the
// home folder on) is added and listed; the remove switch follows the selection; row 0 cannot be removed.
TEST_F(OptionsDialogXcb, UserLibraryDirectoriesAreAddedAndRemoved) {
    const fs::path added = home() / "More Sounds";
    // The folder has to exist on disk, since one that is missing is refused, as the third request
    // below shows.
    fs::create_directories(added);
    TestOptionsDialog dialog(nullptr, &browserOwner, instrument.get());
    OptionsDialogForm& form = dialog.form;
    OptionsBrowserSubform& page = *form.browserPage;
    ASSERT_NE(page.list, nullptr);
    ASSERT_NE(page.removeSwitch, nullptr);
    auto rows = [&] {
        std::vector<std::string> out;
        for (int32_t r = 0; r < page.list->rowCount(); ++r)
            out.push_back(page.list->cellText(r, 0));
        return out;
    };
    fs::path userSounds;
    // The path is asked from the sound library, because it depends on the folders chosen in SetUp.
    ASSERT_TRUE(SND::getContentFolderPath(0, userSounds, 1));
    EXPECT_EQ(rows(), (std::vector<std::string>{userSounds.string()}));
    EXPECT_FALSE(page.removeSwitch->enabled) << "nothing selected";
    EXPECT_EQ(page.removeSwitch->item.fontRef().id, OptionsBrowserSubform::disabledFontId);

    std::vector<std::string> afterAdd, afterCancelledAdd, afterMissingAdd, afterRemove, afterRemovingRow0;
    bool enabledOnSelection = false;
    uint32_t fontOnSelection = 0;
    int32_t columnAfterAdd = 0;
    QImage shot;
    dialog.during = [&] {
        waitShown(dialog);
        clickAt(dialog, tab(2).x(), tab(2).y());
        processUntil([&] { return form.currentPage == 2; }, 3000);
        // The answer has to be in place before the click, since the hook reads it while the click
        // is being handled.
        FolderDialog::answer = added.string();
        clickAt(dialog, addPoint.x(), addPoint.y());
        processUntil([&] { return page.list->rowCount() == 2; }, 3000);
        afterAdd = rows();
        columnAfterAdd = page.list->columnWidth(0);
        // Cancelled: nothing added. A folder that is not there: refused by the database, no row either.
        FolderDialog::answer.clear();
        clickAt(dialog, addPoint.x(), addPoint.y());
        // A cancelled request adds no row that could be waited for, so the wait goes by the number
        // of requests, which the hook raises even when it cancels. The refused folder below is
        // handled the same way.
        processUntil([&] { return FolderDialog::requests.size() == 2; }, 3000);
        afterCancelledAdd = rows();
        // This path lies in the home folder but is not created anywhere.
        FolderDialog::answer = (home() / "gone").string();
        clickAt(dialog, addPoint.x(), addPoint.y());
        processUntil([&] { return FolderDialog::requests.size() == 3; }, 3000);
        afterMissingAdd = rows();
        // Select the added row, look, remove it.
        const GP::Rect cell = page.list->cellRect(1, 0);
        // Adds up three places: the page in the dialog, the list on the page and the row in the
        // list. The click lands 20 pixels from the list's left edge, at half the row's height.
        clickAt(dialog, 15 + page.list->rect.left + 20,
                44 + page.list->rect.top + (cell.top + cell.bottom) / 2);
        processUntil([&] { return page.removeSwitch->enabled; }, 3000);
        enabledOnSelection = page.removeSwitch->enabled;
        fontOnSelection = page.removeSwitch->item.fontRef().id;
        // Taken while the row is selected and before it is removed; the pixel check at the end
        // needs this row in the picture.
        shot = grab(dialog);
        clickAt(dialog, removePoint.x(), removePoint.y());
        processUntil([&] { return page.list->rowCount() == 1; }, 3000);
        afterRemove = rows();
        // Row 0 stays.
        const GP::Rect first = page.list->cellRect(0, 0);
        clickAt(dialog, 15 + page.list->rect.left + 20,
                44 + page.list->rect.top + (first.top + first.bottom) / 2);
        processUntil([&] { return page.removeSwitch->enabled; }, 3000);
        clickAt(dialog, removePoint.x(), removePoint.y());
        // Nothing is expected to change, so there is no condition to wait for: the 300 ms give a
        // wrong removal the time to show in the rows.
        processUntil([] { return false; }, 300);
        afterRemovingRow0 = rows();
        clickAt(dialog, okPoint.x(), okPoint.y());
        if (!ended(dialog)) dialog.end();
    };
    dialog.runModal(record());
    // Fatal, because the next checks read the first request.
    ASSERT_EQ(FolderDialog::requests.size(), 3u);
    EXPECT_EQ(FolderDialog::requests[0].mode, 2) << "a folder is chosen";
    EXPECT_EQ(fs::path(FolderDialog::requests[0].folder.toStdString()), home());
    EXPECT_EQ(afterAdd, (std::vector<std::string>{userSounds.string(), added.string()}));
    // The column fits the folder, but no wider than the list shows: a longer one is shortened in its cell.
    const int32_t view = page.list->view.right - page.list->view.left;
    EXPECT_LE(columnAfterAdd, view);
    // The lower bound is the text's width or the visible width, whichever is smaller. With 150
    // visible pixels, a path 400 wide needs a column of exactly 150, and one 100 wide a column
    // from 100 to 150.
    EXPECT_GE(columnAfterAdd,
              std::min(view, page.list->cellFont()->textWidth(added.string().data(),
                                                              static_cast<int32_t>(added.string().size()))));
    EXPECT_EQ(afterCancelledAdd, afterAdd);
    EXPECT_EQ(afterMissingAdd, afterAdd);
    EXPECT_TRUE(enabledOnSelection);
    EXPECT_EQ(fontOnSelection, OptionsBrowserSubform::enabledFontId);
    EXPECT_EQ(afterRemove, (std::vector<std::string>{userSounds.string()}));
    // The removal must reach the sound library's own list and not just the rows on the page.
    EXPECT_EQ(SND::getContentPathCount(1), 0);
    EXPECT_EQ(afterRemovingRow0, afterRemove);
    ASSERT_FALSE(shot.isNull());
    shot.save(shotFolder() + "/options-directories.png");
    // The added folder's row (selected when the shot was taken) ends inside the list: its text is
    // shortened, not cut at the list's edge.
    const GP::Rect cell = page.list->cellRect(1, 0);
    const int32_t left = 15 + page.list->rect.left, top = 44 + page.list->rect.top;
    // Samples the row's ground two pixels from the right edge and one below the row's top. It is
    // taken from the picture because a selected row has a colour of its own.
    const QRgb rowGround = shot.pixel(left + view - 2, top + cell.top + 1);
    // Counts the pixels in the last four visible columns of the row that differ from this ground;
    // text cut off at the edge would leave some there.
    int inked = 0;
    for (int32_t y = top + cell.top; y < top + cell.bottom; ++y)
        for (int32_t x = left + view - 4; x < left + view; ++x)
            inked += shot.pixel(x, y) != rowGround;
    EXPECT_EQ(inked, 0) << "text at the list's right edge";
}

} // namespace
} // namespace OV::HALVION
