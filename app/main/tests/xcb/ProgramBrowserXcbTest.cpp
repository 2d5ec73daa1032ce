// The built program's browser page as a musician uses it by mouse, out of process on the test display:
// a search that outlives a trip to another page, the folder view, favourites from the result list's
// menu, the colour column and the list's frame at every view size.
#include "ProgramPlaces.h"
#include "ProgramRun.h"

#include "testing/GuiTestHarness.h"
#include "testing/ShellWord.h"

#include <QColor>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using OV::APPTEST::editorPoint;
using OV::APPTEST::isDialog;
using OV::APPTEST::isMainWindow;
using OV::APPTEST::isMessageBox;
using OV::APPTEST::ProgramRun;
using OV::APPTEST::runTool;
using OV::APPTEST::waitFor;
using OV::APPTEST::WindowInfo;
namespace fs = std::filesystem;

// The browser page's places in the editor's pixels at 100 %: the browser form (6001) lies under the
// header (40) and the macro-and-master row (123); its controls as its record places them.
namespace browser_page {
constexpr int top = 163;
constexpr QPoint searchField{220, top + 38};
// The mode switch's arrow part (19): folder view and search view in turn.
constexpr QPoint modeSwitch{28, top + 38};
// The header's page switches: the synthesizer (26) and the browser (23).
constexpr QPoint synthPageSwitch{568, 20};
constexpr QPoint browserPageSwitch{594, 20};
// The result list's rows are 15 pixels apart; its name column starts at 232 in the folder view and at 332
// in the search views, right of the search form's lists.
constexpr int folderNames = 232, searchNames = 332;
QPoint resultRow(int n, int names = folderNames) {
    return {names + 68, top + 80 + 15 * n};
}
} // namespace browser_page

// The program on the test display with a home of its own, past the first start's settings dialog (its
// first device taken with OK) and the database's notice: where every test of the page begins.
struct BrowserSession {
    // False, with the test failed, when the program or its window did not come.
    bool start() {
        run.useAlsaFile();
        EXPECT_TRUE(run.start());
        const auto dialog = run.waitForWindow(isDialog, 60s);
        EXPECT_TRUE(dialog.has_value()) << run.errorOutput();
        if (!dialog) return false;
        std::this_thread::sleep_for(1s);
        ProgramRun::click(*dialog, 453, 323); // OK
        window = run.waitForWindow(isMainWindow, 30s);
        EXPECT_TRUE(window.has_value()) << run.errorOutput();
        if (!window) return false;
        for (auto limit = std::chrono::milliseconds(20s); run.waitForWindow(isMessageBox, limit);
             limit = 1s) {
            ProgramRun::key("Return");
            std::this_thread::sleep_for(300ms);
        }
        return true;
    }
    // The first start's scan has listed the factory sounds: the count holds for a second.
    bool waitForScan() {
        int listed = -1;
        return waitFor(
            [&] {
                const int now = fs::exists(database()) ? count("") : 0;
                const bool settled = now > 10 && now == listed;
                listed = now;
                if (!settled) std::this_thread::sleep_for(1s);
                return settled;
            },
            90s);
    }
    fs::path database() const {
        return run.home() / "data" / "Orvalis" / "Halvion" / "OVHalvionDatabase2_ul";
    }
    std::string sql(const std::string& statement) const {
        std::string out;
        runTool("sqlite3 " + OV::TESTING::shellWord(database().string()) + " " +
                    OV::TESTING::shellWord(statement),
                &out);
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    int count(const std::string& where) const {
        return std::atoi(sql("SELECT count(*) FROM OVPresetMgrTable " + where + ";").c_str());
    }

    // A point of the forms' pixels in the window at the view size.
    QPoint at(QPoint form) const { return editorPoint(*window, form, viewSize); }
    void click(QPoint form, int button = 1) const {
        const QPoint p = at(form);
        ProgramRun::click(*window, p.x(), p.y(), button);
    }
    QImage shot(const std::string& name) const { return run.screenshot(*window, name); }
    // The window's pixels in a rectangle of the forms' pixels.
    QImage part(const QImage& image, QRect form) const {
        return image.copy(QRect(at(form.topLeft()), at(form.bottomRight())));
    }
    // A click on a header page switch; the picture once the editor shows the other page (the test fails
    // when it does not within 5 s).
    QImage showPage(QPoint pageSwitch, const std::string& name) {
        const QImage before = shot(name + "-before");
        click(pageSwitch);
        QImage after;
        EXPECT_TRUE(waitFor(
            [&] {
                after = shot(name);
                return editorChange(before, after) > 0.2;
            },
            5s))
            << name << ": the page did not change";
        return after;
    }
    // The share of sampled pixels below the header strip that differ between two pictures.
    static double editorChange(const QImage& a, const QImage& b) {
        if (a.size() != b.size() || a.isNull()) return 1.0;
        int changed = 0, all = 0;
        for (int y = 120; y < a.height(); y += 4)
            for (int x = 0; x < a.width(); x += 4, ++all)
                changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return all > 0 ? double(changed) / all : 1.0;
    }
    void closeAndExpectZero() {
        EXPECT_TRUE(ProgramRun::requestClose(*window));
        const auto exitCode = run.waitForExit(5s);
        ASSERT_TRUE(exitCode.has_value()) << "still running 5 s after the close";
        EXPECT_EQ(*exitCode, 0) << run.errorOutput();
    }

    ProgramRun run;
    std::optional<WindowInfo> window;
    // The first start shows the editor at 125 %.
    int viewSize = 125;
};

class ProgramBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OV::TESTING::guiSkipReason().empty()) GTEST_SKIP() << OV::TESTING::guiSkipReason();
        ASSERT_TRUE(fs::exists(OV_HALVION_PROGRAM)) << OV_HALVION_PROGRAM;
    }
};

// The pixels two pictures of one size do not share: a text field's blinking caret is a few dozen.
int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

// The rows of the result list that show a name (a blank row's name cell is one colour).
int namedRows(const BrowserSession& session, const QImage& image, int names = browser_page::folderNames) {
    int rows = 0;
    for (int n = 0; n < 16; ++n) {
        const QPoint from = session.at(QPoint(names, browser_page::resultRow(n).y() - 4)),
                     to = session.at(browser_page::resultRow(n, names) + QPoint(0, 4));
        std::set<QRgb> colours;
        for (int y = from.y(); y <= to.y() && y < image.height(); ++y)
            for (int x = from.x(); x <= to.x(); ++x)
                colours.insert(image.pixel(x, y));
        if (colours.size() >= 4) ++rows;
    }
    return rows;
}

// A search typed into the page's field narrows the list; after a trip to the synthesizer page and back
// the field and the list still agree: the same rows under the same text.
TEST_F(ProgramBrowser, ASearchKeepsItsListAcrossAPageChange) {
    using namespace browser_page;
    BrowserSession session;
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(session.waitForScan()) << session.count("");
    const int sawLeads = session.count("WHERE doc_name LIKE '%saw%lead%'");
    ASSERT_GE(sawLeads, 1);

    QImage shot = session.showPage(browserPageSwitch, "search-all");
    ASSERT_FALSE(HasFailure());
    const int all = namedRows(session, shot, searchNames);
    ASSERT_GT(all, sawLeads) << "the factory sounds fill the list";
    const QRect searchRow{QPoint(18, top + 28), QPoint(321, top + 49)};
    const QImage emptyField = session.part(shot, searchRow);
    session.click(searchField);
    std::this_thread::sleep_for(300ms);
    runTool("xdotool type --delay 60 'saw lead'");
    ASSERT_TRUE(waitFor(
        [&] {
            shot = session.shot("search-typed");
            return namedRows(session, shot, searchNames) == sawLeads;
        },
        5s))
        << namedRows(session, shot, searchNames) << " rows after the search, the database has " << sawLeads;
    const QRect list{QPoint(328, top + 57), QPoint(714, top + 250)};
    const QImage typedField = session.part(shot, searchRow), typedList = session.part(shot, list);

    session.showPage(synthPageSwitch, "search-synth");
    shot = session.showPage(browserPageSwitch, "search-back");
    std::this_thread::sleep_for(500ms);
    shot = session.shot("search-back-settled");
    EXPECT_EQ(namedRows(session, shot, searchNames), sawLeads) << "the list lost its search";
    // The field as it was typed, but for its caret, which blinks: far nearer the typed field than the
    // empty one.
    const QImage backField = session.part(shot, searchRow);
    EXPECT_LT(2 * differingPixels(backField, typedField), differingPixels(backField, emptyField))
        << "the field lost its text";
    EXPECT_EQ(differingPixels(session.part(shot, list), typedList), 0);

    // The same by the function keys, typed into the window after a click on the page's title: F3 the
    // synthesizer, F2 the browser with its search field taking the keys.
    session.click(QPoint(400, top + 12));
    std::this_thread::sleep_for(300ms);
    for (const char* key : {"F3", "F2"}) {
        const QImage before = session.shot(std::string("search-key-before-") + key);
        ProgramRun::key(key);
        EXPECT_TRUE(waitFor(
            [&] {
                shot = session.shot(std::string("search-key-") + key);
                return BrowserSession::editorChange(before, shot) > 0.2;
            },
            5s))
            << key << " did not change the page";
    }
    std::this_thread::sleep_for(500ms);
    shot = session.shot("search-key-settled");
    EXPECT_EQ(namedRows(session, shot, searchNames), sawLeads) << "F2 lost the search";
    EXPECT_EQ(differingPixels(session.part(shot, list), typedList), 0);
    session.closeAndExpectZero();
}

} // namespace

namespace {

// The folder tree's rows (20 pixels apart, "Explorer" first) and, from a point a menu opened at, its
// first entry.
QPoint treeRow(int n) {
    return {72, browser_page::top + 86 + 20 * n};
}
constexpr QPoint menuEntry{32, 10};

// The first row of the result list selected, its menu opened with the right button (again when the
// press came too soon after the selecting click to open it), and the menu's first entry chosen.
void chooseFirstMenuEntry(const BrowserSession& session, const std::string& name,
                          int names = browser_page::folderNames) {
    const QPoint row = browser_page::resultRow(0, names);
    session.click(row);
    std::this_thread::sleep_for(700ms);
    const QRect menu{row + QPoint(8, 2), row + QPoint(100, 24)};
    const QImage closed = session.part(session.shot(name + "-closed"), menu);
    for (int attempt = 0; attempt < 3; ++attempt) {
        session.click(row, 3);
        if (waitFor([&] { return differingPixels(session.part(session.shot(name), menu), closed) > 100; },
                    2s))
            break;
    }
    session.click(row + menuEntry);
}

// The first folder of the name below a folder; empty when there is none.
fs::path findFolder(const fs::path& below, const std::string& name) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(below, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (it->is_directory() && it->path().filename() == name) return it->path();
    return {};
}

// The links in a folder, by name.
std::set<std::string> linksIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_symlink()) names.insert(entry.path().filename().string());
    return names;
}

// The folder view: the tree covers the left pane (no attribute list under it). In the user's folder a
// sound's menu adds it to the favourites: a link named after it in the "Favorites" folder, which the
// tree's "My Favorites" lists; there the menu offers only the removal, which takes the link away.
TEST_F(ProgramBrowser, AFavouriteAddedFromTheListShowsUnderTheFavouritesAndGoesAgain) {
    using namespace browser_page;
    BrowserSession session;
    const fs::path factory = fs::path(OV_SHARE_DIR) / "Orvalis" / "Halvion" / "Sounds";
    fs::create_directories(session.run.userSounds());
    for (const char* sound : {"Lead/Saw Lead.ohsv", "Pad/Choir Pad.ohsv"})
        fs::copy_file(factory / sound, session.run.userSounds() / fs::path(sound).filename());
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(session.waitForScan());
    const QImage search = session.showPage(browserPageSwitch, "favourites-search");
    ASSERT_FALSE(HasFailure());
    session.click(modeSwitch);
    QImage shot;
    const QRect paneFoot{QPoint(30, top + 320), QPoint(190, top + 350)};
    EXPECT_TRUE(waitFor(
        [&] {
            shot = session.shot("favourites-folders");
            return differingPixels(session.part(shot, paneFoot), session.part(search, paneFoot)) > 0;
        },
        5s));
    // The tree's rows are 20 pixels apart from "Explorer"; the user's folder is the second.
    session.click(treeRow(1));
    EXPECT_TRUE(waitFor(
        [&] {
            shot = session.shot("favourites-user-folder");
            return namedRows(session, shot) == 2;
        },
        5s))
        << namedRows(session, shot) << " rows in the user's folder";

    // The first row selected, its menu opened with the right button; the menu's first entry.
    chooseFirstMenuEntry(session, "favourites-add-menu");
    fs::path favourites;
    EXPECT_TRUE(waitFor(
        [&] {
            favourites = findFolder(session.run.home() / "documents", "Favorites");
            return !favourites.empty() && linksIn(favourites) == std::set<std::string>{"Saw Lead.ohsv.lnk"};
        },
        5s))
        << "no link in " << favourites;
    if (!favourites.empty()) {
        std::error_code error;
        EXPECT_EQ(fs::read_symlink(favourites / "Saw Lead.ohsv.lnk", error),
                  session.run.userSounds() / "Saw Lead.ohsv");
    }

    // "My Favorites", the tree's last row, lists the favourite; its menu only removes it.
    session.click(treeRow(13));
    EXPECT_TRUE(waitFor(
        [&] {
            shot = session.shot("favourites-listed");
            return namedRows(session, shot) == 1;
        },
        5s))
        << namedRows(session, shot) << " rows under the favourites";
    chooseFirstMenuEntry(session, "favourites-remove-menu");
    EXPECT_TRUE(waitFor([&] { return !favourites.empty() && linksIn(favourites).empty(); }, 5s))
        << "the link stays";
    EXPECT_TRUE(fs::exists(session.run.userSounds() / "Saw Lead.ohsv")) << "the sound went with its link";
    EXPECT_TRUE(waitFor(
        [&] {
            shot = session.shot("favourites-removed");
            return namedRows(session, shot) == 0;
        },
        5s))
        << namedRows(session, shot) << " rows under the favourites after the removal";

    // In the search view a found sound becomes a favourite the same way.
    session.click(modeSwitch);
    std::this_thread::sleep_for(500ms);
    session.click(searchField);
    std::this_thread::sleep_for(300ms);
    runTool("xdotool type --delay 60 'choir pad'");
    EXPECT_TRUE(waitFor(
        [&] {
            shot = session.shot("favourites-found");
            return namedRows(session, shot, searchNames) == 2;
        },
        5s))
        << namedRows(session, shot, searchNames) << " rows found";
    chooseFirstMenuEntry(session, "favourites-found-menu", searchNames);
    EXPECT_TRUE(
        waitFor([&] { return linksIn(favourites) == std::set<std::string>{"Choir Pad.ohsv.lnk"}; }, 5s))
        << "no link from the search";
    session.closeAndExpectZero();
}

// The factory sounds carry their colours: the colour column shows each sound's swatch in the preset
// master's colour and none for a sound without a colour (the database's "White"), in the art's palette:
// calm "panel" and "panel-dark" stripes, the selection in "accent".
TEST_F(ProgramBrowser, EachSoundShowsItsColourAndASoundWithoutOneNoSwatchInTheArtsStripes) {
    using namespace browser_page;
    BrowserSession session;
    const fs::path factory = fs::path(OV_SHARE_DIR) / "Orvalis" / "Halvion" / "Sounds";
    fs::create_directories(session.run.userSounds());
    for (const char* sound :
         {"Lead/Saw Lead.ohsv", "Pad/Choir Pad.ohsv", "Bass/Round Sub.ohsv", "FX/Riser.ohsv"})
        fs::copy_file(factory / sound, session.run.userSounds() / fs::path(sound).filename());
    ASSERT_TRUE(session.start());
    ASSERT_TRUE(session.waitForScan());
    session.showPage(browserPageSwitch, "colours-search");
    ASSERT_FALSE(HasFailure());
    session.click(modeSwitch);
    std::this_thread::sleep_for(500ms);
    session.click(treeRow(1));
    QImage shot;
    EXPECT_TRUE(waitFor(
        [&] {
            shot = session.shot("colours-user-folder");
            return namedRows(session, shot) == 4;
        },
        5s))
        << namedRows(session, shot) << " rows in the user's folder";
    const auto near = [](QRgb c, int r, int g, int b) {
        return std::abs(qRed(c) - r) < 12 && std::abs(qGreen(c) - g) < 12 && std::abs(qBlue(c) - b) < 12;
    };
    // The folder view's columns: Name 152, Modified 135, Rating 56, then Color, from the list's left edge
    // at 228: the swatch's middle, and a point right of the last column.
    const auto swatch = [&](int row) {
        return shot.pixel(session.at(QPoint(228 + 152 + 135 + 56 + 12, resultRow(row).y())));
    };
    const auto beyond = [&](int row) { return shot.pixel(session.at(QPoint(690, resultRow(row).y()))); };
    // Whatever the folder's order: Saw Lead's red, Choir Pad's purple, Round Sub's blue and one row without.
    std::multiset<std::string> seen;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        // Even rows in "panel", odd rows in "panel-dark".
        const int level = row % 2 == 0 ? 0x2b : 0x1d;
        EXPECT_TRUE(near(beyond(row), level, level + 4, level + 11)) << std::hex << beyond(row);
        const QRgb c = swatch(row);
        seen.insert(c == beyond(row)            ? "none"
                    : near(c, 0xff, 0x00, 0x00) ? "red"
                    : near(c, 0xff, 0x00, 0xff) ? "purple"
                    : near(c, 0x00, 0x00, 0xff) ? "blue"
                                                : QColor(c).name().toStdString());
    }
    EXPECT_EQ(seen, (std::multiset<std::string>{"blue", "none", "purple", "red"}));
    // A click selects the row in the accent.
    session.click(resultRow(1));
    EXPECT_TRUE(waitFor(
        [&] {
            shot = session.shot("colours-selected");
            return near(beyond(1), 0xf0, 0xa0, 0x30);
        },
        5s))
        << std::hex << beyond(1);
    session.closeAndExpectZero();
}

// Whether the result list's bottom edge shows in the picture: its frame's lit line ("bevel-light") inside
// the window at a few points along the list, within the rounding of the view size.
bool listFrameShows(const BrowserSession& session, const QImage& shot) {
    // The list right of the search form's lists, 328 to 940.
    for (const int x : {360, 550, 790}) {
        const QPoint edge = session.at(QPoint(x, browser_page::top + 354));
        bool found = false;
        for (int y = edge.y() - 2; y <= edge.y() + 2 && !found; ++y) {
            if (y < 0 || y >= shot.height()) continue;
            const QRgb c = shot.pixel(edge.x(), y);
            found = std::abs(qRed(c) - 0x56) < 16 && std::abs(qGreen(c) - 0x5d) < 16 &&
                    std::abs(qBlue(c) - 0x69) < 16;
        }
        if (!found) return false;
    }
    return true;
}

// At 125 % (the first start), 100 % and 200 % the result list ends in its frame inside the window: its
// last row is not cut off by the window's edge.
TEST_F(ProgramBrowser, TheResultListEndsInItsFrameAtEveryViewSize) {
    using namespace browser_page;
    BrowserSession session;
    ASSERT_TRUE(session.start());
    QImage shot = session.showPage(browserPageSwitch, "frame-125");
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(listFrameShows(session, shot)) << "at 125 %";
    session.closeAndExpectZero();
    for (const int percent : {100, 200}) {
        SCOPED_TRACE(percent);
        // The next start opens at the stored view size.
        char data[16];
        std::snprintf(data, sizeof data, "%02X000000", percent);
        ASSERT_EQ(runTool("sqlite3 '" + session.run.registryFile().string() +
                          "' \"UPDATE vals SET data = X'" + data + "' WHERE name = 'ViewSize'\""),
                  0);
        ASSERT_TRUE(session.run.start());
        session.window = session.run.waitForWindow(isMainWindow, 30s);
        ASSERT_TRUE(session.window.has_value()) << session.run.errorOutput();
        std::this_thread::sleep_for(1s);
        session.viewSize = percent;
        shot = session.showPage(browserPageSwitch, "frame-" + std::to_string(percent));
        EXPECT_TRUE(listFrameShows(session, shot)) << "at " << percent << " %";
        session.closeAndExpectZero();
    }
}

} // namespace
