// The browser form's result list in the loaded form 6001, over the instrument's own database: sounds saved
// by the instrument with distinct parameters are listed by a query, the next and previous sound step
// through the rows with their answers, Return loads the selected row, and with the program list shown the
// steps go through its entries.
#include "FormsFixture.h"
#include "framework/KeyCode_UIA.h"
#include "soundlib/DBPresetQueryRequest_SND.h"
#include "soundlib/DBScanPacing_SND.h"
#include "soundlib/PresetManagerDB_SND.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

constexpr int32_t parameter = 33;

class BrowserResultList : public FormsFixture {
protected:
    void TearDown() override {
        if (instrument != nullptr && instrument->getDatabase() != nullptr) {
            instrument->getDatabase()->stopScan(false);
            instrument->getDatabase()->setScanPacing(nullptr);
        }
        FormsFixture::TearDown();
    }
    void SetUp() override {
        FormsFixture::SetUp();
        if (HasFatalFailure()) return;
        browser().setInstrument(instrument.get(), instrument.get());
        // Saved in this order, each with its own value of one parameter; listed by name.
        for (size_t i = 0; i < names.size(); ++i) {
            instrument->setParameterFromEditor(parameter, values[i]);
            files.push_back(userSounds / (names[i] + ".ohsv"));
            OV::SND::TESTS::Dialogs::answers = {files.back().string()};
            instrument->saveSoundAs();
            ASSERT_TRUE(std::filesystem::exists(files.back())) << names[i];
        }
    }
    OV::SND::BrowserForm& browser() { return manager->browserForm; }
    OV::SND::FixColumnListControl& list() { return browser().resultList(); }

    // Every sound of the database, by name.
    void listDatabase() {
        static const OV::SND::BrowserColumn columns[] = {
            {"Name", "doc_name", 152, 1}, {"Rating", nullptr, 56, 1}, {"Color", "Color", 50, 1}};
        ASSERT_TRUE(OV::SND::registerColumnSet(0, 3, columns, 0));
        OV::SND::PresetManagerDB* db = instrument->getDatabase();
        ASSERT_NE(db, nullptr);
        // The rows the saves wrote go; the database's own full scan enters the files again.
        db->getVeskSQLite().execDML("DELETE FROM OVPresetMgrTable;");
        db->setScanPacing(&pacing);
        ASSERT_TRUE(db->startRescan(2));
        for (int i = 0; i < 60000 && db->getScanType() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        db->stopScan(false);
        list().setColumnSet(&browser(), 0);
        list().setQueryRequest(
            std::make_unique<OV::SND::DBPresetQueryRequest>(db->getConnection(), db->getTableName(), db));
        list().setSortIndicator(0, 1);
        ASSERT_EQ(list().rowCount(), static_cast<int32_t>(names.size()));
    }
    bool pressReturn() {
        UIA::KeyEventData key;
        key.keyCode = UIA::KeyCode::enter;
        key.firstPress = true;
        return list().handleEvent(UIA::EventId::keyDown, &key);
    }
    // The loaded sound by its name and by the parameter value it was saved with.
    void expectLoaded(size_t i) {
        EXPECT_EQ(instrument->documentName(), names[i]);
        EXPECT_NEAR(instrument->getParameter(parameter), values[i], 1e-4);
    }

    // Saved as Gamma, Alpha, Beta: the last one saved, Beta, is the current sound.
    const std::vector<std::string> names = {"Gamma", "Alpha", "Beta"};
    const std::vector<float> values = {0.25f, 0.5f, 0.75f};
    std::vector<std::filesystem::path> files;
    static constexpr size_t gamma = 0, alpha = 1, beta = 2;
    OV::SND::ZeroScanPacing pacing;
};

TEST_F(BrowserResultList, TheListIsTheFormsControl4) {
    OV::SND::FixColumnListControl& l = list();
    EXPECT_EQ(static_cast<ZGL::Control&>(l).typeName, "FixColumnListControl");
    EXPECT_EQ(l.id, OV::SND::BrowserForm::resultListId);
    EXPECT_EQ(l.rect, (GP::Rect{228, 57, 714, 355}));
}

TEST_F(BrowserResultList, NextAndPreviousSoundStepThroughTheRows) {
    listDatabase();
    // Rows by name: Alpha, Beta, Gamma; Beta is current.
    EXPECT_EQ(browser().findCurrentSoundRow(), 1);
    EXPECT_EQ(browser().loadNextSound(false), OV::SND::BrowserForm::soundLoaded);
    expectLoaded(gamma);
    EXPECT_EQ(list().firstSelectedRow(), 2);
    EXPECT_EQ(browser().loadNextSound(false), OV::SND::BrowserForm::atListEnd);
    expectLoaded(gamma);
    // The row found last is looked at first: with every cache dropped, one row is read, not three.
    list().dropCachedCells();
    std::vector<std::string> statements;
    instrument->getDatabase()->getVeskSQLite().setStatementTrace(
        [&](const std::string& sql) { statements.push_back(sql); });
    EXPECT_EQ(browser().findCurrentSoundRow(), 2);
    instrument->getDatabase()->getVeskSQLite().setStatementTrace(nullptr);
    EXPECT_EQ(std::count_if(statements.begin(), statements.end(),
                            [](const std::string& sql) { return sql.rfind("SELECT * FROM", 0) == 0; }),
              1);
    EXPECT_EQ(instrument->loadNeighbourSound(true), OV::SND::BrowserForm::soundLoaded);
    expectLoaded(alpha);
    EXPECT_EQ(browser().loadPreviousSound(false), OV::SND::BrowserForm::atListEnd);
    EXPECT_EQ(browser().loadPreviousSound(true), OV::SND::BrowserForm::soundLoaded);
    expectLoaded(gamma);
    EXPECT_EQ(browser().loadPreviousSound(true), OV::SND::BrowserForm::soundLoaded);
    expectLoaded(beta);

    // A sound that is not in the list: the first row, answered 1.
    instrument->newSound();
    EXPECT_EQ(browser().findCurrentSoundRow(), -1);
    EXPECT_EQ(browser().loadNextSound(false), OV::SND::BrowserForm::firstRowLoaded);
    expectLoaded(alpha);

    // The next row's file is gone: 4, and the current sound stays.
    std::filesystem::remove(files[beta]);
    EXPECT_EQ(browser().loadNextSound(false), OV::SND::BrowserForm::cannotOpen);
    expectLoaded(alpha);

    list().clearRows();
    EXPECT_EQ(browser().loadNextSound(true), OV::SND::BrowserForm::listEmpty);
    EXPECT_EQ(browser().loadPreviousSound(true), OV::SND::BrowserForm::listEmpty);
}

TEST_F(BrowserResultList, ReturnLoadsTheSelectedRowUnlessItIsTheCurrentSound) {
    listDatabase();
    list().deselectAllRows(false);
    EXPECT_FALSE(pressReturn()); // nothing selected: the list's own handling
    list().selectRowAndScroll(0);
    EXPECT_TRUE(pressReturn());
    expectLoaded(alpha);
    // Return on the current sound's row loads nothing again: a change made since stays.
    instrument->setParameterFromEditor(parameter, 0.125f);
    EXPECT_TRUE(pressReturn());
    EXPECT_NEAR(instrument->getParameter(parameter), 0.125f, 1e-4);
    // Another key is the list's.
    UIA::KeyEventData other;
    other.keyCode = 'x';
    other.firstPress = true;
    EXPECT_FALSE(list().handleEvent(UIA::EventId::keyDown, &other));
}

TEST_F(BrowserResultList, WithTheProgramListShownTheStepsGoThroughItsEntries) {
    listDatabase();
    instrument->programListEnabled = true;
    browser().layout.programListMode = 1;
    EXPECT_EQ(browser().getListMode(), OV::SND::BrowserForm::programList);
    instrument->currentProgramIndex = 5;
    EXPECT_EQ(browser().loadNextSound(false), OV::SND::BrowserForm::soundLoaded);
    EXPECT_EQ(instrument->currentProgramIndex, 6u);
    EXPECT_EQ(browser().loadPreviousSound(false), OV::SND::BrowserForm::soundLoaded);
    EXPECT_EQ(instrument->currentProgramIndex, 5u);
    instrument->currentProgramIndex = 127;
    EXPECT_EQ(browser().loadNextSound(false), OV::SND::BrowserForm::atListEnd);
    EXPECT_EQ(browser().loadNextSound(true), OV::SND::BrowserForm::soundLoaded);
    EXPECT_EQ(instrument->currentProgramIndex, 0u);
    EXPECT_EQ(browser().loadPreviousSound(false), OV::SND::BrowserForm::atListEnd);
    EXPECT_EQ(browser().loadPreviousSound(true), OV::SND::BrowserForm::soundLoaded);
    EXPECT_EQ(instrument->currentProgramIndex, 127u);
    // Either switch off: the result list again.
    browser().layout.programListMode = 0;
    EXPECT_EQ(browser().getListMode(), OV::SND::BrowserForm::fileList);
    browser().layout.programListMode = 1;
    instrument->programListEnabled = false;
    EXPECT_EQ(browser().getListMode(), OV::SND::BrowserForm::fileList);
}

// One cell drawn by the list into a picture of the cell's size.
void drawCell(OV::SND::FixColumnListControl& list, int32_t row, int32_t column, UIA::Picture& picture) {
    const GP::Rect cell = list.cellRect(row, column);
    EXPECT_TRUE(picture.resize(cell.right - cell.left, cell.bottom - cell.top, false));
    picture.fill(0xFF123456);
    list.drawCell(picture, row, column, {0, 0, cell.right - cell.left, cell.bottom - cell.top});
}

TEST_F(BrowserResultList, RatingCellsShowTheirFrameOfTheStripAndColourCellsASwatch) {
    OV::SND::PresetManagerDB* db = instrument->getDatabase();
    ASSERT_NE(db, nullptr);
    listDatabase();
    db->getVeskSQLite().execDML("UPDATE OVPresetMgrTable SET Rating = 3 WHERE doc_name = 'Alpha';");
    db->getVeskSQLite().execDML("UPDATE OVPresetMgrTable SET Rating = 9 WHERE doc_name = 'Beta';");
    list().sortAgain();
    const UIA::Picture* strip = list().ratingPicture();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->frames(), 6u);
    // The strip's frame drawn on its own, centred and one pixel down, is what the cell shows.
    const auto expected = [&](uint32_t frame, const UIA::Picture& cell, UIA::Picture& picture) {
        EXPECT_TRUE(picture.resize(cell.width, cell.height, false));
        picture.fill(0xFF123456);
        list().drawCellBackground(picture, 0, {0, 0, cell.width, cell.height});
        UIA::drawFrame(picture, std::max(0, (cell.width - strip->frameWidth()) / 2), 1, *strip, frame);
    };
    struct Case {
        int32_t row;
        uint32_t frame;
    };
    for (const Case c : {Case{0, 3}, Case{1, 5}, Case{2, 0}}) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        UIA::Picture cell, wanted;
        drawCell(list(), c.row, 1, cell);
        expected(c.frame, cell, wanted);
        int32_t differing = 0;
        for (int32_t y = 0; y < cell.height; ++y)
            for (int32_t x = 0; x < cell.width; ++x)
                differing += cell.pixelAt(x, y)[0] != wanted.pixelAt(x, y)[0];
        EXPECT_EQ(differing, 0);
    }
    // No colour name: no swatch, the row's background alone.
    UIA::Picture swatch, background;
    drawCell(list(), 0, 2, swatch);
    EXPECT_TRUE(background.resize(swatch.width, swatch.height, false));
    background.fill(0xFF123456);
    list().drawCellBackground(background, 0, {0, 0, swatch.width, swatch.height});
    int32_t differing = 0;
    for (int32_t y = 0; y < swatch.height; ++y)
        for (int32_t x = 0; x < swatch.width; ++x)
            differing += swatch.pixelAt(x, y)[0] != background.pixelAt(x, y)[0];
    EXPECT_EQ(differing, 0);
}

} // namespace
} // namespace OV::HALVION::TESTS
