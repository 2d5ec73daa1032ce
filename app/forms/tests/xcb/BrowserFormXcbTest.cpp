// The browser page in the main window, as a musician uses it: text typed into the search field lists the
// sounds whose name matches (the rows sqlite3 finds in the database file), emptying the field lists every
// sound again, and a double-click or Return on a row opens that sound, which then plays at its own pitch.
#include "testing/editor/EditorFixture.h"

#include "app/forms/HalvionHeaderSubform_HALVION.h"
#include "app/main/HalvionAppModule_HALVION.h"

#include "gp/Registry_GP.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/DBScanPacing_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "testing/editor/EditorScreen.h"

#include <QProcess>
#include <QTimer>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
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

// A header cell dragged with the pointer in the main window, as a musician reorders the columns: while the
// drag runs, the drop marker shows at the left edge of the column under the pointer (3 pixels of red over
// the list's rows), and the release there puts the dragged column before that one; the rows keep their
// cells' slots.
TEST_F(BrowserFormXcb, AHeaderCellDraggedOntoAnotherColumnMovesItThereAfterShowingTheMarker) {
    openBrowser();
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 3; }));
    ASSERT_GE(list().columnCount(), 3);
    const std::vector<int32_t> before = list().visibleColumns();
    const QRect listRect = controlOnScreen(browser(), OV::SND::BrowserForm::resultListId);
    const auto headerPoint = [&](int32_t column, int32_t dx) {
        const GP::Rect cell = list().cellRect(-1, column);
        return listRect.topLeft() + QPoint(cell.left + dx, (cell.top + cell.bottom) / 2);
    };
    const QPoint from = headerPoint(0, 20), to = headerPoint(2, 12);
    // The marker in the editor's pixels.
    const QPoint listInEditor = listRect.topLeft() - toScreen({0, 0});
    const GP::Rect target = list().cellRect(-1, 2);
    const int32_t markerX = listInEditor.x() + target.left;
    const int32_t belowHeader = listInEditor.y() + target.bottom + 20;

    // The pointer's steps run beside the drag loop, which holds the test's thread until the release.
    QProcess pointer;
    const auto at = [](QPoint p) { return QString("%1 %2").arg(p.x()).arg(p.y()); };
    pointer.start("sh",
                  {"-c", QString("xdotool mousemove --sync %1 mousedown 1; sleep 0.3; xdotool mousemove %2; "
                                 "sleep 0.1; xdotool mousemove %3; sleep 0.3; xdotool mousemove %4; "
                                 "sleep 0.3; xdotool mousemove %5; sleep 1.0; xdotool mouseup 1; sleep 0.3")
                             .arg(at(from), at(from + QPoint(4, 0)), at(from + QPoint(12, 0)),
                                  at(to + QPoint(3, 0)), at(to))});
    ASSERT_TRUE(pointer.waitForStarted(10000));
    // The marker is looked at from a timer, which runs inside the drag loop too.
    QImage during;
    int32_t markerDuring = -1;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!during.isNull() || list().dropMarkerColumn() != 2) return;
        markerDuring = list().dropMarkerColumn();
        settle(150);
        during = grab();
    });
    look.start(50);
    QTimer rescue;
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [] {
        QProcess::execute("xdotool", {"mouseup", "1", "key", "Escape"});
    });
    rescue.start(20000);
    EXPECT_TRUE(waitUntil([&] { return pointer.state() == QProcess::NotRunning; }, 30000));
    rescue.stop();
    look.stop();
    settle(200);

    ASSERT_FALSE(during.isNull()) << "no drop marker over column 2 while the drag ran";
    EXPECT_EQ(markerDuring, 2);
    TESTING::keep(during, "browser-form/header-drag-marker");
    const auto redness = [](QRgb c) { return qRed(c) - (qGreen(c) + qBlue(c)) / 2; };
    for (int dx : {0, 1, 2})
        EXPECT_GT(redness(during.pixel(markerX + dx, belowHeader)), 40)
            << dx << ": " << std::hex << during.pixel(markerX + dx, belowHeader);
    EXPECT_LT(redness(during.pixel(markerX + 4, belowHeader)), 40);
    EXPECT_LT(redness(during.pixel(markerX - 2, belowHeader)), 40);

    std::vector<int32_t> moved = before;
    std::rotate(moved.begin(), moved.begin() + 1, moved.begin() + 2);
    EXPECT_EQ(list().visibleColumns(), moved);
    // The drag was no header click: the list keeps its order by name, whose column is now the second.
    EXPECT_EQ(list().getSortColumn(), 1);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"Bass Lead", "Deep Bass", "Soft Pad"}));
    EXPECT_EQ(list().draggedColumn(), -1);
    EXPECT_EQ(list().dropMarkerColumn(), -1);
    // No marker left behind after the drop.
    const QImage after = grab();
    TESTING::keep(after, "browser-form/header-drag-dropped");
    EXPECT_LT(redness(after.pixel(markerX + 1, belowHeader)), 40);
    // The pointer works on as before: a double-click on a row opens its sound.
    doubleClick(rowOnScreen(2));
    EXPECT_TRUE(waitUntil([&] { return instrument->documentName() == "Soft Pad"; }))
        << instrument->documentName();
    // The browser's layout outlives the window in this process: the columns go back for the tests after.
    list().moveColumn(1, 0);
}

// Relative luminance of an sRGB colour, for contrast ratios.
double luminance(QRgb c) {
    const auto channel = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The page in the program's look with the list filled from the database: the form passes the look check;
// the rows are striped in the browser's colours, the selected row in the selection colour and the current
// sound's row in its own; every row's name is readable on its row (4.5 : 1); a rating shows its frame of
// the rating strip (a rating past the strip its last frame), a colour its swatch with a black outline and
// a sound without one no swatch. The grab at 200 % is the same pixels doubled.
TEST_F(BrowserFormXcb, TheFilledListLooksAsTheProgramShowsIt) {
    HalvionAppModule::applyBrowserSettings();
    OV::SND::PresetManagerDB* db = instrument->getDatabase();
    const std::string table = db->getTableName();
    // A set of colours is stored as its names, each in braces after a length byte (the name's length + 39).
    sqliteLines(db->getPath(),
                "UPDATE " + table + " SET Rating = 3, Color = '{*Red}' WHERE doc_name = 'Deep Bass';");
    sqliteLines(db->getPath(), "UPDATE " + table + " SET Rating = 9 WHERE doc_name = 'Soft Pad';");
    openBrowser();
    ASSERT_TRUE(waitUntil([&] { return list().rowCount() == 3; }));
    ASSERT_EQ(listedNames(), (std::vector<std::string>{"Bass Lead", "Deep Bass", "Soft Pad"}));
    // The search's columns show no rating: the column menu shows it (it comes back in its place).
    list().showColumn(5, true);
    doubleClick(rowOnScreen(2));
    ASSERT_TRUE(waitUntil([&] { return instrument->documentName() == "Soft Pad"; }));
    click(rowOnScreen(0));
    settle(400);
    const QImage shot = grab();
    TESTING::keep(shot, "browser-form/filled-100");
    TESTING::keep(TESTING::doubled(shot), "browser-form/filled-200");
    for (const std::string& fault : lookFaults(shot, browser()))
        ADD_FAILURE() << fault;

    const QPoint origin =
        controlOnScreen(browser(), OV::SND::BrowserForm::resultListId).topLeft() - toScreen({0, 0});
    const auto cell = [&](int32_t row, int32_t column) {
        GP::Rect r = list().cellRect(row, column);
        return QRect(origin.x() + r.left, origin.y() + r.top, r.right - r.left, r.bottom - r.top);
    };
    const auto columnTitled = [&](const char* title) {
        for (int32_t d = 0; d < list().columnCount(); ++d)
            if (list().columnTitle(list().columnAt(d)) == title) return d;
        return -1;
    };
    const auto rowColourIn = [&](const QImage& image, int32_t row) {
        return image.pixel(cell(row, 0).right() - 2, cell(row, 0).top() + 2) | 0xFF000000u;
    };
    const auto rowColour = [&](int32_t row) { return rowColourIn(shot, row); };
    EXPECT_EQ(rowColour(0), OV::SND::getBrowserColour(1, 0) | 0xFF000000u) << "the selected row";
    EXPECT_EQ(rowColour(1), list().oddRowColour | 0xFF000000u);
    EXPECT_EQ(rowColour(2), OV::SND::getBrowserColour(1, 3) | 0xFF000000u) << "the current sound";
    EXPECT_EQ(rowColour(3), list().oddRowColour | 0xFF000000u) << "a blank row";
    EXPECT_EQ(rowColour(4), list().evenRowColour | 0xFF000000u) << "a blank row";
    const auto expectReadableNames = [&](const QImage& image, const char* when) {
        for (int32_t row = 0; row < 3; ++row) {
            const QRect name = cell(row, 0);
            double best = 0;
            for (int y = name.top(); y <= name.bottom(); ++y)
                for (int x = name.left(); x < name.left() + 60; ++x)
                    best = std::max(best, contrast(image.pixel(x, y), rowColourIn(image, row)));
            EXPECT_GE(best, 4.5) << "the name of row " << row << " on its row, " << when;
        }
    };
    expectReadableNames(shot, "another row selected");
    // The current sound's row selected, the first row on its stripe of the even rows.
    click(rowOnScreen(2));
    settle(400);
    const QImage currentSelected = grab();
    TESTING::keep(currentSelected, "browser-form/filled-current-selected-100");
    EXPECT_EQ(rowColourIn(currentSelected, 0), list().evenRowColour | 0xFF000000u);
    EXPECT_EQ(rowColourIn(currentSelected, 2), OV::SND::getBrowserColour(1, 4) | 0xFF000000u);
    expectReadableNames(currentSelected, "the current sound's row selected");
    click(rowOnScreen(0));
    settle(400);

    const int32_t rating = columnTitled("Rating"), colour = columnTitled("Color");
    ASSERT_GE(rating, 0);
    ASSERT_GE(colour, 0);
    const OV::UIA::Picture* strip = list().ratingPicture();
    ASSERT_NE(strip, nullptr);
    ASSERT_GE(strip->frames(), 6u);
    const auto showsFrame = [&](int32_t row, uint32_t frame) {
        const QRect r = cell(row, rating);
        const int x0 = std::max(r.left(), r.left() + (r.width() - strip->frameWidth()) / 2), y0 = r.top() + 1;
        const OV::UIA::PicturePoint at = strip->frameOffset(frame);
        int differing = 0, compared = 0;
        for (int y = 0; y < std::min(strip->frameHeight(), r.height() - 1); ++y)
            for (int x = 0; x < std::min(strip->frameWidth(), r.width()); ++x) {
                const uint32_t expected = *strip->pixelAt(at.x + x, at.y + y);
                if ((expected >> 24) != 0xFF) continue;
                ++compared;
                if ((shot.pixel(x0 + x, y0 + y) & 0xFFFFFFu) != (expected & 0xFFFFFFu)) ++differing;
            }
        return compared > 0 && differing == 0;
    };
    EXPECT_TRUE(showsFrame(1, 3)) << "rating 3";
    EXPECT_TRUE(showsFrame(2, strip->frames() - 1)) << "rating 9: the last frame";
    EXPECT_FALSE(showsFrame(1, 0));
    const auto swatch = [&](int32_t row) {
        const QRect r = cell(row, colour);
        return std::pair{
            shot.pixel(r.left() + 2, r.top() + 2) | 0xFF000000u,
            shot.pixel(r.left() + 2 + std::min(16, r.width() - 4) / 2, r.top() + r.height() / 2) |
                0xFF000000u};
    };
    EXPECT_EQ(swatch(1).first, 0xFF000000u) << "the outline";
    EXPECT_EQ(swatch(1).second, 0xFFFF0000u) << "Red";
    EXPECT_EQ(swatch(0).first, rowColour(0)) << "no colour of its own: no outline";
    EXPECT_EQ(swatch(0).second, rowColour(0)) << "no colour of its own: no swatch";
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
