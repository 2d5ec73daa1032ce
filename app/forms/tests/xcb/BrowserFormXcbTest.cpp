// The browser page in the main window, as a musician uses it: text typed into the search field lists the
// sounds whose name matches (the rows sqlite3 finds in the database file), emptying the field lists every
// sound again, and a double-click or Return on a row opens that sound, which then plays at its own pitch.
#include "testing/editor/EditorFixture.h"

#include "app/forms/HalvionHeaderSubform_HALVION.h"

#include "gp/Registry_GP.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/DBScanPacing_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "testing/editor/EditorScreen.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

constexpr uint32_t pitchId = static_cast<uint32_t>(ParameterId::osc1Pitch);

class BrowserFormXcb : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Each sound saved with its own pitch of oscillator 1, then found by the database's full scan.
        std::filesystem::create_directories(userSounds);
        for (size_t i = 0; i < names.size(); ++i) {
            instrument->setParameterFromEditor(pitchId, pitches[i]);
            const uint32_t saved = instrument->saveToFile(userSounds / (names[i] + ".ohsv"));
            ASSERT_TRUE(saved == 0u || saved == 8u) << names[i] << ": " << saved;
        }
        instrument->newSound();
        ASSERT_TRUE(scanContentNow());
        ASSERT_EQ(namesBySqlite("").size(), names.size());
    }

    OV::SND::BrowserForm& browser() { return forms().browserForm; }
    OV::SND::FixColumnListControl& list() { return browser().resultList(); }

    // The main window on the browser page at the view size.
    void openBrowser(uint32_t viewSize = 100) {
        ASSERT_TRUE(GP::Registry::writeUInt(HalvionEditor::viewSizeValue, viewSize, 0));
        ASSERT_NE(openWindow(), nullptr);
        instrument->setEditorPage(1);
        ASSERT_TRUE(waitUntil([&] { return browser().shown; }));
        // The form hears of the database's changes.
        EXPECT_TRUE(browser().isListeningToDatabase());
        settle(200);
    }
    void type(const std::string& text) {
        for (char c : text)
            key(static_cast<unsigned long>(c));
    }
    // The names the list shows, in its order.
    std::vector<std::string> listedNames() {
        std::vector<std::string> out;
        for (int32_t row = 0, n = list().rowCount(); row < n; ++row) {
            std::string name;
            list().cellTextByColumn(row, "doc_name", name);
            out.push_back(name);
        }
        return out;
    }
    // The names sqlite3 finds in the database file for a WHERE clause, by name.
    std::vector<std::string> namesBySqlite(const std::string& where) {
        OV::SND::PresetManagerDB* db = instrument->getDatabase();
        return sqliteLines(db->getPath(),
                           "SELECT doc_name FROM " + db->getTableName() + where + " ORDER BY doc_name;");
    }
    // The centre of a row's name cell on the screen.
    QPoint rowOnScreen(int32_t row) {
        const QRect listRect = controlOnScreen(browser(), OV::SND::BrowserForm::resultListId);
        const GP::Rect cell = list().cellRect(row, 0);
        const double scale = double(editor().viewSize()) / 100.0;
        return listRect.topLeft() +
               QPoint(int((cell.left + cell.right) / 2 * scale), int((cell.top + cell.bottom) / 2 * scale));
    }

    const std::vector<std::string> names = {"Deep Bass", "Bass Lead", "Soft Pad"};
    const std::vector<float> pitches = {0.4f, 0.5f, 0.6f};
};

TEST_F(BrowserFormXcb, TypedTextListsTheMatchingSoundsAndAnEmptyFieldListsThemAll) {
    openBrowser();
    // The page opens in the stored instrument search: every sound.
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 3; })) << list().rowCount();
    const std::vector<std::string> all = namesBySqlite("");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(listedNames(), all);

    click(centre(controlOnScreen(browser(), OV::SND::BrowserForm::searchFieldId)));
    const int32_t runsBefore = list().requestRuns();
    type("bass");
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 2; })) << list().rowCount();
    settle(300);
    EXPECT_EQ(browser().getLastSearchText(), "bass");
    EXPECT_EQ(listedNames(), namesBySqlite(" WHERE doc_name LIKE '%bass%'"));
    // The field waits for typing to pause: one query for the four keys.
    EXPECT_EQ(list().requestRuns(), runsBefore + 1);
    const QImage searched = grab();
    TESTING::keep(searched, "browser-form/search-bass-100");
    TESTING::keep(TESTING::doubled(searched), "browser-form/search-bass-200");

    // Return commits the same text: no query runs again.
    const int32_t runsAfter = list().requestRuns();
    key(XK_Return);
    settle(300);
    EXPECT_EQ(list().requestRuns(), runsAfter);

    // Another word narrows to one sound.
    for (int i = 0; i < 4; ++i)
        key(XK_BackSpace);
    type("pad");
    ASSERT_TRUE(waitUntil([&] { return listedNames() == std::vector<std::string>{"Soft Pad"}; }));
    // The field emptied searches with the empty text: every sound.
    for (int i = 0; i < 3; ++i)
        key(XK_BackSpace);
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 3; })) << list().rowCount();
    EXPECT_EQ(browser().getLastSearchText(), "");
    EXPECT_EQ(listedNames(), all);
}

TEST_F(BrowserFormXcb, ADoubleClickedOrReturnedRowOpensItsSoundWhichPlaysAtItsPitch) {
    openBrowser();
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 3; }));
    const std::vector<std::string> rows = listedNames(); // by name: Bass Lead, Deep Bass, Soft Pad
    ASSERT_EQ(rows, (std::vector<std::string>{"Bass Lead", "Deep Bass", "Soft Pad"}));
    const double untitled = pitchPlayed();

    doubleClick(rowOnScreen(2));
    ASSERT_TRUE(waitUntil([&] { return instrument->documentName() == "Soft Pad"; }))
        << instrument->documentName();
    EXPECT_NEAR(instrument->getParameter(pitchId), pitches[2], 1e-4);
    // The row of the current sound is the one marked.
    EXPECT_TRUE(waitUntil([&] { return browser().findCurrentSoundRow() == 2; }));
    render(1);
    const double high = pitchPlayed();
    const QImage loaded = grab();
    TESTING::keep(loaded, "browser-form/loaded-100");

    // A click selects the row, Return opens it.
    click(rowOnScreen(1));
    key(XK_Return);
    ASSERT_TRUE(waitUntil([&] { return instrument->documentName() == "Deep Bass"; }))
        << instrument->documentName();
    EXPECT_NEAR(instrument->getParameter(pitchId), pitches[0], 1e-4);
    render(1);
    const double low = pitchPlayed();
    ASSERT_GT(low, 0.0);
    EXPECT_GT(high, untitled * 1.05) << "Soft Pad is tuned above the new sound";
    EXPECT_LT(low, untitled / 1.05) << "Deep Bass is tuned below the new sound";

    // A row whose file is gone opens nothing.
    std::filesystem::remove(userSounds / "Bass Lead.ohsv");
    doubleClick(rowOnScreen(0));
    settle(200);
    EXPECT_EQ(instrument->documentName(), "Deep Bass");
}

// The database's change reaches the list at the form's next tick: a sound saved while the page shows a
// search that finds nothing joins its rows when its name matches.
TEST_F(BrowserFormXcb, ASoundSavedWhileTheSearchShowsJoinsItsRows) {
    openBrowser();
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 3; }));
    click(centre(controlOnScreen(browser(), OV::SND::BrowserForm::searchFieldId)));
    type("keys");
    ASSERT_TRUE(waitUntil([&] { return browser().getLastSearchText() == "keys"; }));
    EXPECT_EQ(list().rowCount(), 0);
    const uint32_t saved = instrument->saveToFile(userSounds / "Warm Keys.ohsv");
    ASSERT_TRUE(saved == 0u || saved == 8u) << saved;
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 1; })) << list().rowCount();
    EXPECT_EQ(listedNames(), namesBySqlite(" WHERE doc_name LIKE '%keys%'"));
}

// A sound saved with oscillator 1 a fifth up (+7 semitones of the -64..64 range): Return on its row opens
// it and middle C sounds at 1.5 times the pitch of the sound before; the header's next-sound switch then
// steps to the following row, whose sound the note follows.
TEST_F(BrowserFormXcb, AReturnedRowAFifthUpPlaysAFifthHigherAndTheHeadersNextSoundStepsOn) {
    openBrowser();
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 3; }));
    // Saved while the page shows: the database's change brings its row.
    instrument->setParameterFromEditor(pitchId, 0.5f + 7.0f / 128.0f);
    const uint32_t saved = instrument->saveToFile(userSounds / "Bass Lift.ohsv");
    ASSERT_TRUE(saved == 0u || saved == 8u) << saved;
    instrument->newSound();
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 4; })) << list().rowCount();
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"Bass Lead", "Bass Lift", "Deep Bass", "Soft Pad"}));

    click(rowOnScreen(0));
    key(XK_Return);
    ASSERT_TRUE(waitUntil([&] { return instrument->documentName() == "Bass Lead"; }))
        << instrument->documentName();
    render(1);
    const double before = pitchPlayed();
    click(rowOnScreen(1));
    key(XK_Return);
    ASSERT_TRUE(waitUntil([&] { return instrument->documentName() == "Bass Lift"; }))
        << instrument->documentName();
    EXPECT_TRUE(waitUntil([&] { return browser().findCurrentSoundRow() == 1; }));
    render(1);
    const double fifth = pitchPlayed();
    ASSERT_GT(before, 0.0);
    EXPECT_NEAR(fifth / before, 1.5, 0.015) << before << " Hz, then " << fifth << " Hz";

    click(centre(controlOnScreen(forms().header, HalvionHeaderSubform::nextSwitch)));
    ASSERT_TRUE(waitUntil([&] { return instrument->documentName() == "Deep Bass"; }))
        << instrument->documentName();
    EXPECT_TRUE(waitUntil([&] { return browser().findCurrentSoundRow() == 2; }));
    render(1);
    // Deep Bass is tuned 12.8 semitones below Bass Lead.
    const double next = pitchPlayed();
    EXPECT_NEAR(next / before, std::pow(2.0, -12.8 / 12.0), 0.02) << next << " Hz";
}

// The page at 200 %: the field, the list and its rows at twice the size.
TEST_F(BrowserFormXcb, ThePageAtTwiceTheSizeShowsTheListedSounds) {
    openBrowser(200);
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 3; }));
    click(centre(controlOnScreen(browser(), OV::SND::BrowserForm::searchFieldId)));
    type("bass");
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 2; }));
    settle(300);
    TESTING::keep(grab(), "browser-form/search-bass-view-200");
    doubleClick(rowOnScreen(0));
    EXPECT_TRUE(waitUntil([&] { return instrument->documentName() == "Bass Lead"; }))
        << instrument->documentName();
}

// The page's program-list switch shows the program list beside the narrowed result list; the close
// switch hides the page.
TEST_F(BrowserFormXcb, TheProgramListSwitchShowsThePaneAndTheCloseSwitchHidesThePage) {
    openBrowser();
    const ZGL::Control* pane = browser().findControl(OV::SND::BrowserForm::programListPaneId);
    ASSERT_NE(pane, nullptr) << "the page's browser form has no program list";
    EXPECT_FALSE(pane->visible);
    const int32_t wide = list().rect.right;
    click(centre(controlOnScreen(browser(), OV::SND::BrowserForm::programListSwitchId)));
    ASSERT_TRUE(waitUntil([&] { return pane->visible; }));
    EXPECT_LT(list().rect.right, pane->rect.left);
    EXPECT_LT(list().rect.right, wide);
    settle(200);
    const QImage withList = grab();
    TESTING::keep(withList, "browser-form/program-list-page-100");
    TESTING::keep(TESTING::doubled(withList), "browser-form/program-list-page-200");
    // Hidden again, which the process-wide layout keeps for the next page.
    click(centre(controlOnScreen(browser(), OV::SND::BrowserForm::programListSwitchId)));
    ASSERT_TRUE(waitUntil([&] { return !pane->visible; }));
    EXPECT_EQ(list().rect.right, wide);

    click(centre(controlOnScreen(browser(), 35)));
    EXPECT_TRUE(waitUntil([&] { return !browser().shown; })) << "the close switch left the page";
}

} // namespace
} // namespace OV::HALVION::TESTS
