// The result list over a real database that the scan built from sound files in a private folder, and over
// the same files listed as a folder: column sets and the saved layout, the sort word, sorting by the
// database that runs only on a change and keeps the selected row, lazy reads with per-row caches, row
// states, and the browser form's stepping through the list.
#include "gp/FileType_GP.h"
#include "gp/MessageBox_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "soundlib/Browser/BrowserForm_SND.h"
#include "soundlib/Browser/FixColumnListControl_SND.h"
#include "soundlib/Browser/TreeForm_SND.h"
#include "soundlib/DBPresetQueryRequest_SND.h"
#include "soundlib/DBPresetQueryResult_SND.h"
#include "soundlib/DBScanPacing_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/tests/SoundFileFixture.h"
#include "zgl/tests/ListControlTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace OV::SND::TESTS {
namespace {

// The application's column set of kind 0.
const BrowserColumn kindZero[] = {
    {"Name", "doc_name", 152, 1},     {"Modified", "ModifyDate", 135, 1}, {"Type", "VP_Type", 96, 0},
    {"SubType", "VP_SubType", 72, 0}, {"Mode", "VP_Mode", 96, 0},         {"Rating", nullptr, 56, 1},
    {"Color", "Color", 32, 1},        {"Bankname", nullptr, 155, 0},      {"Author", nullptr, 128, 1},
    {"Comment", nullptr, 128, 0},
};
// Kinds 1 and 2: the name and the colour only.
const BrowserColumn kindOne[] = {
    {"Name", "doc_name", 152, 1},     {"Modified", "ModifyDate", 135, 0}, {"Type", "VP_Type", 96, 0},
    {"SubType", "VP_SubType", 72, 0}, {"Mode", "VP_Mode", 96, 0},         {"Rating", nullptr, 56, 0},
    {"Color", "Color", 32, 1},        {"Bankname", nullptr, 155, 0},      {"Author", nullptr, 128, 0},
    {"Comment", nullptr, 128, 0},
};

struct Sound {
    const char* name;
    const char* author;
};
// In the order the files are written; by name: Alpha, Bravo, Charlie, Delta.
const Sound sounds[] = {{"Delta", "Wim"}, {"Alpha", "Zed"}, {"Charlie", "Xu"}, {"Bravo", "Yan"}};

class ResultList : public DatabaseFile {
protected:
    std::filesystem::path content = folder / "content";
    ZeroScanPacing pacing;
    PresetManagerDB* db = nullptr;
    std::unique_ptr<DBSoundFile> scanDocument;
    std::vector<std::string> statements;
    uint32_t hostProduct = 0;
    FixColumnListControl* list = new FixColumnListControl;
    std::unique_ptr<ZGL::TESTS::ListForm> listForm;
    BrowserForm browser;

    void SetUp() override {
        DatabaseFile::SetUp();
        OV::SOUND::setItemFactory(&OV::SOUND::getItemFactory());
        hostProduct = OV::SOUND::getHostIdentity().productId;
        OV::SOUND::getHostIdentity().productId = 7;
        ASSERT_TRUE(OV::GP::initFileTypeNames());
        ASSERT_TRUE(Init_SND());
        ASSERT_TRUE(registerColumnSet(0, 10, kindZero, 0));
        ASSERT_TRUE(registerColumnSet(1, 10, kindOne, 0));
        BrowserLayout& layout = getBrowserLayout();
        layout.columnSetTexts.clear();
        layout.columnSetSortOrders.clear();
        layout.columnSetChecksums.clear();

        ASSERT_EQ(master.openDatabase(false), 3);
        db = master.getDatabase();
        scanDocument = std::make_unique<DBSoundFile>(db);
        db->setScanSoundFile(scanDocument.get());
        db->setAcceptedFileTypes({"ohsv"});
        db->setScanPacing(&pacing);
        std::filesystem::create_directories(content);
        ASSERT_TRUE(addContentFolder(*db, content));
        for (const Sound& s : sounds) {
            OV::SOUND::SoundMetadata metadata;
            metadata.author = s.author;
            writeSoundFile(pathOf(s.name), metadata);
        }
        ASSERT_TRUE(db->startRescan(2));
        for (int i = 0; i < 60000 && db->getScanType() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        db->stopScan(false);
        ASSERT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable;"), "4");
        db->getVeskSQLite().setStatementTrace([this](const std::string& sql) { statements.push_back(sql); });
        listForm = std::make_unique<ZGL::TESTS::ListForm>(list, GP::Rect{0, 0, 800, 300}, 900, 400);
    }
    void TearDown() override {
        listForm.reset();
        if (db != nullptr) {
            db->getVeskSQLite().setStatementTrace(nullptr);
            db->stopScan(false);
        }
        if (isInitialised_SND()) Exit_SND();
        OV::GP::clearFileTypes();
        OV::SOUND::getHostIdentity().productId = hostProduct;
        DatabaseFile::TearDown();
    }

    std::filesystem::path pathOf(const std::string& name) const { return content / (name + ".ohsv"); }

    // Every row of the database as a query, sorted by the display column as a header click would.
    void listQuery(int32_t kind = 0) {
        list->setColumnSet(&browser, kind);
        list->setQueryRequest(
            std::make_unique<DBPresetQueryRequest>(db->getConnection(), db->getTableName(), db));
    }
    void listFolder(DBSoundFile& reader) {
        list->setColumnSet(&browser, 0);
        list->clearRows();
        list->setFileReader(&reader);
        for (const Sound& s : sounds)
            list->appendFolderRow(pathOf(s.name));
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int32_t row = 0; row < list->rowCount(); ++row)
            out.push_back(list->getCell(row, 0));
        return out;
    }
    size_t count(const std::string& prefix) {
        size_t n = 0;
        for (const std::string& s : statements)
            n += s.rfind(prefix, 0) == 0;
        statements.clear();
        return n;
    }
    std::string selectedName() {
        const int32_t row = list->firstSelectedRow();
        return row < 0 ? std::string() : list->getCell(row, 0);
    }
};

const std::vector<std::string> ascending = {"Alpha", "Bravo", "Charlie", "Delta"};
const std::vector<std::string> descending = {"Delta", "Charlie", "Bravo", "Alpha"};

TEST_F(ResultList, TheColumnSetGivesTitlesNamesOrderAndWidths) {
    EXPECT_EQ(findColumnSet(0)->checksum, 89656u);
    EXPECT_EQ(findColumnSet(1)->checksum, 89571u);
    list->setColumnSet(&browser, 0);
    EXPECT_EQ(list->getLayoutOwner(), &browser);
    EXPECT_EQ(list->visibleColumns(), (std::vector<int32_t>{0, 1, 5, 6, 8}));
    EXPECT_EQ(list->columnTitle(8), "Author");
    EXPECT_EQ(list->columnTitle(10), "");
    EXPECT_EQ(list->getColumnNames()[0], "doc_name");
    EXPECT_EQ(list->getColumnNames()[8], "Author"); // no database column: the title
    const int32_t view = list->view.right - list->view.left;
    const int32_t sum = 152 + 135 + 56 + 32 + 128 + 5 * list->columnGap();
    ASSERT_GT(view, sum);
    std::vector<int32_t> widths;
    for (int32_t d = 0; d < list->columnCount(); ++d)
        widths.push_back(list->columnWidth(d));
    EXPECT_EQ(widths, (std::vector<int32_t>{152, 135, 56, 32, 128 + view - sum}));
    // Hidden columns shown later come at their set widths.
    list->showColumn(3, true);
    EXPECT_EQ(list->columnWidth(list->indexOfColumn(3)), 72);
    list->showColumn(9, true);
    EXPECT_EQ(list->columnWidth(list->indexOfColumn(9)), 128);
    // Another kind: another set; the first owner stays.
    BrowserForm other;
    list->setColumnSet(&other, 1);
    EXPECT_EQ(list->getLayoutOwner(), &browser);
    EXPECT_EQ(list->visibleColumns(), (std::vector<int32_t>{0, 6}));
}

TEST_F(ResultList, AKindUpToFiveWithoutARegisteredSetTakesTheBuiltInOne) {
    ASSERT_EQ(findColumnSet(3), nullptr);
    list->setColumnSet(&browser, 3);
    EXPECT_EQ(list->visibleColumns(), (std::vector<int32_t>{0, 1, 5, 6, 8}));
    EXPECT_EQ(list->columnTitle(0), "Name");
    EXPECT_EQ(list->getColumnNames()[6], "Color");
    list->setColumnSet(&browser, 7);
    EXPECT_EQ(list->columnSetInForce().count, 0);
    EXPECT_EQ(list->getColumnNames()[0], "");
}

TEST_F(ResultList, TheLayoutOfAKindIsSavedAndRestoredWhileItsSetIsUnchanged) {
    listQuery();
    list->moveColumn(4, 0); // Author first
    list->setSortIndicator(2, -1);
    const std::string moved = list->columnLayoutText();
    list->setColumnSet(&browser, 1);
    const BrowserLayout& layout = getBrowserLayout();
    ASSERT_GE(layout.columnSetTexts.size(), 1u);
    EXPECT_EQ(layout.columnSetTexts[0], moved);
    EXPECT_EQ(static_cast<uint32_t>(layout.columnSetChecksums[0]), 89656u);
    EXPECT_EQ(static_cast<uint32_t>(layout.columnSetSortOrders[0]), 0x20001u);
    list->setColumnSet(&browser, 0);
    EXPECT_EQ(list->visibleColumns(), (std::vector<int32_t>{8, 0, 1, 5, 6}));
    EXPECT_EQ(list->getSortColumn(), 2);
    EXPECT_EQ(list->getSortDirection(), -1);
    // A stored text under another checksum is not used.
    getBrowserLayout().columnSetChecksums[0] = 1;
    list->setColumnSet(&browser, 1);
    getBrowserLayout().columnSetChecksums[0] = 1;
    list->setColumnSet(&browser, 0);
    EXPECT_EQ(list->visibleColumns(), (std::vector<int32_t>{0, 1, 5, 6, 8}));
}

TEST_F(ResultList, SortWord) {
    struct Case {
        int32_t column, sense;
        uint32_t word;
    };
    const Case cases[] = {{2, 1, 0x20003}, {0, -1, 1}, {1, 0, 0x10002}};
    listQuery();
    for (const Case& c : cases) {
        list->setSortIndicator(c.column, c.sense);
        if (c.sense == 0) list->sortKeys.clear();
        list->sortRows(list->sortKeys);
        if (c.sense == 0) list->sortRows({{c.column, 2}});
        EXPECT_EQ(list->sortWord(), c.word) << c.column << " " << c.sense;
    }
}

// The sorted column moved (a header drag): the sort word stored with the layout and the next sort name that
// column where it now stands, not the column that took its place.
TEST_F(ResultList, TheSortFollowsItsColumnWhenTheColumnMoves) {
    listQuery();
    list->setSortIndicator(0, -1);
    ASSERT_EQ(names(), descending);
    list->moveColumn(0, 2);
    ASSERT_EQ(list->columnAt(1), 0);
    EXPECT_EQ(list->getSortColumn(), 1);
    EXPECT_EQ(list->sortWord(), 0x10001u);
    list->sortAgain();
    EXPECT_EQ(names(), descending);
    // And back in front of the column that moved right.
    list->moveColumn(1, 0);
    EXPECT_EQ(list->getSortColumn(), 0);
    EXPECT_EQ(list->sortWord(), 0x00001u);
}

TEST_F(ResultList, HeaderClicksSortAscendingThenDescendingAndTheQueryRunsOnlyOnAChange) {
    listQuery();
    count("");
    const GP::Rect header = list->cellRect(-1, 0);
    const int32_t x = header.left + 20, y = header.top + 3;
    const auto click = [&] {
        listForm->mouse(UIA::EventId::mouseButton, x, y, 1);
        listForm->mouse(UIA::EventId::mouseButton, x, y, 2);
    };
    click();
    EXPECT_EQ(names(), ascending);
    EXPECT_EQ(count("SELECT DocUniqueID, doc_name FROM"), 1u);
    click();
    EXPECT_EQ(names(), descending);
    EXPECT_EQ(count("SELECT DocUniqueID, doc_name FROM"), 1u);
    // The same order again asks the database nothing; sortAgain runs the request once more.
    const int32_t runs = list->requestRuns();
    list->sortRows(list->sortKeys);
    EXPECT_EQ(list->requestRuns(), runs);
    EXPECT_EQ(count("SELECT DocUniqueID, doc_name FROM"), 0u);
    list->sortAgain();
    EXPECT_EQ(list->requestRuns(), runs + 1);
    EXPECT_EQ(names(), descending);
}

TEST_F(ResultList, SortingKeepsTheSelectedRow) {
    listQuery();
    list->setSortIndicator(0, 1);
    // Nothing selected before: row 0 afterwards.
    EXPECT_EQ(selectedName(), "Alpha");
    list->selectRowAndScroll(2);
    EXPECT_EQ(selectedName(), "Charlie");
    list->setSortIndicator(0, -1);
    EXPECT_EQ(names(), descending);
    EXPECT_EQ(selectedName(), "Charlie");
    EXPECT_EQ(list->firstSelectedRow(), 1);

    DBSoundFile reader(db);
    listFolder(reader);
    list->selectRowAndScroll(1); // Alpha, the second file written
    list->setSortIndicator(0, 1);
    EXPECT_EQ(names(), ascending);
    EXPECT_EQ(selectedName(), "Alpha");
    list->setSortIndicator(0, -1);
    EXPECT_EQ(names(), descending);
    EXPECT_EQ(selectedName(), "Alpha");
}

TEST_F(ResultList, RowsAreReadOnlyWhenAskedForAndKeptOnceRead) {
    listQuery();
    list->setSortIndicator(0, 1);
    count("");
    EXPECT_EQ(list->getCell(2, 8), "Xu");
    EXPECT_EQ(count("SELECT * FROM"), 1u);
    EXPECT_EQ(list->getCell(2, 0), "Charlie"); // the row the reader holds
    EXPECT_EQ(list->getCell(2, 8), "Xu");      // the cache
    EXPECT_EQ(count("SELECT * FROM"), 0u);
    EXPECT_EQ(list->getCell(3, 0), "Delta");
    EXPECT_EQ(list->getCell(2, 8), "Xu");
    EXPECT_EQ(count("SELECT * FROM"), 1u);
    // Out of range: nothing read.
    EXPECT_EQ(list->getCell(4, 0), "");
    EXPECT_EQ(list->getCell(0, 24), "");
    EXPECT_EQ(count("SELECT * FROM"), 0u);
    // Every cell is read again after the caches are dropped.
    list->dropCachedCells();
    EXPECT_EQ(list->getCell(2, 8), "Xu");
    EXPECT_EQ(count("SELECT * FROM"), 1u);
}

TEST_F(ResultList, CellTextByColumnAnswersTextColumnsOnly) {
    listQuery();
    list->setSortIndicator(0, 1);
    std::string text;
    ASSERT_TRUE(list->cellTextByColumn(1, "DocPath", text));
    EXPECT_EQ(pathFromUtf8(text), pathOf("Bravo"));
    EXPECT_EQ(list->cachedItemPath(1), pathOf("Bravo"));
    EXPECT_FALSE(list->cellTextByColumn(1, "Rating", text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(list->cellTextByColumn(1, "NoSuchColumn", text));
    EXPECT_FALSE(list->cellTextByColumn(7, "DocPath", text));
    std::filesystem::path path;
    EXPECT_TRUE(list->getItemPath(3, path));
    EXPECT_EQ(path, pathOf("Delta"));
}

TEST_F(ResultList, ADeletedFilesRowCannotBeLoaded) {
    listQuery();
    list->setSortIndicator(0, 1);
    std::filesystem::remove(pathOf("Bravo"));
    for (int32_t row = 0; row < 4; ++row)
        list->evaluateRow(row);
    EXPECT_EQ(list->rowState(0), FixColumnListControl::rowLoadable);
    EXPECT_EQ(list->rowState(1), FixColumnListControl::rowRefused);
    EXPECT_TRUE(list->isRowEnabled(0));
    EXPECT_FALSE(list->isRowEnabled(1));
    // A document type outside the accepted ones.
    list->setAcceptedDocumentTypes(2);
    list->sortAgain();
    list->evaluateRow(0);
    EXPECT_EQ(list->rowState(0), FixColumnListControl::rowRefused);
}

TEST_F(ResultList, FolderRowsReadTheirFilesAndSortWithoutCaseOrFailingOnBadText) {
    DBSoundFile reader(db);
    listFolder(reader);
    EXPECT_EQ(list->rowSource(), FixColumnListControl::RowSource::Folder);
    EXPECT_EQ(names(), (std::vector<std::string>{"Delta", "Alpha", "Charlie", "Bravo"}));
    EXPECT_EQ(list->getCell(1, 8), "Zed");
    list->evaluateRow(1);
    EXPECT_TRUE(list->isRowEnabled(1));
    // A name that is not UTF-8 and one in small letters sort without throwing, case ignored.
    const std::filesystem::path bad = content / "b\xff.txt";
    std::ofstream(bad) << "text";
    OV::SOUND::SoundMetadata small;
    small.name = "charlie two";
    writeSoundFile(content / "Small.ohsv", small);
    list->appendFolderRow(bad);
    list->appendFolderRow(content / "Small.ohsv");
    EXPECT_NO_THROW(list->setSortIndicator(0, 1));
    const std::vector<std::string> sorted = names();
    ASSERT_EQ(sorted.size(), 6u);
    EXPECT_EQ(sorted[0], "Alpha");
    EXPECT_EQ(std::vector<std::string>(sorted.begin() + 3, sorted.end()),
              (std::vector<std::string>{"Charlie", "charlie two", "Delta"}));
    // No sort: the order stays.
    list->sortRows({});
    EXPECT_EQ(names(), sorted);
    // What the list draws of the name that is not UTF-8 is U+FFFD in its place, and drawing it throws not.
    const int32_t badRow =
        static_cast<int32_t>(std::find(sorted.begin(), sorted.end(), "b\xff.txt") - sorted.begin());
    ASSERT_LT(badRow, 6) << ::testing::PrintToString(sorted);
    ZGL::AlphaNumericalValue value;
    list->getCellValue(badRow, 0, value);
    EXPECT_EQ(value.text, "b\xEF\xBF\xBD.txt");
    EXPECT_EQ(badRow, 2); // after Bravo, its first letter's equal
    UIA::Picture picture;
    ASSERT_TRUE(picture.resize(200, 20, false));
    EXPECT_NO_THROW(list->drawCell(picture, badRow, 0, {0, 0, 200, 20}));
}

TEST_F(ResultList, PlainRowsAndClearRows) {
    list->setColumnSet(&browser, 0);
    FixColumnListData& data = list->listData();
    data.setCellText(data.addRow(), 0, "Plain");
    EXPECT_EQ(list->rowSource(), FixColumnListControl::RowSource::Plain);
    EXPECT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->getCell(0, 0), "Plain");
    EXPECT_TRUE(list->isRowEnabled(0));
    std::filesystem::path path;
    EXPECT_FALSE(list->getItemPath(0, path));
    std::vector<std::filesystem::path> paths;
    EXPECT_FALSE(list->selectedItemPaths(paths));

    list->setQueryRequest(
        std::make_unique<DBPresetQueryRequest>(db->getConnection(), db->getTableName(), db));
    list->setSortIndicator(0, 1);
    EXPECT_EQ(list->rowCount(), 4);
    list->clearRows();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(list->getQueryRequest(), nullptr);
    EXPECT_EQ(list->getQueryResult(), nullptr);
    EXPECT_EQ(list->getCell(0, 0), "");
}

// What the message boxes of a test showed, and the answer the next ones give.
// A "Color" cell's swatch: the sound's first chosen colour from the table; none for a sound without one
// (no name, or the "White" the database stores for it); a name the table lacks stays a white swatch.
TEST(ColourSwatch, TheCellsColourNamesGiveTheSwatch) {
    const DBPresetMaster master;
    struct Case {
        const char* text;
        bool drawn;
        uint32_t colour;
    };
    const Case cases[] = {
        {"Red", true, 0xFFFF0000},
        {"Turquois", true, 0xFF4DC2C6},
        {"White, Blue", true, 0xFF0000FF},
        {"Green, Red", true, 0xFF00FF00},
        {"", false, 0},
        {"White", false, 0},
        {"Mauve", true, 0xFFFFFFFF},
        {"Mauve, Grey", true, 0xFF969696},
    };
    for (const Case& c : cases) {
        uint32_t colour = 0;
        EXPECT_EQ(FixColumnListControl::swatchColour(master.getColourTable(), c.text, colour), c.drawn)
            << c.text;
        if (c.drawn) {
            EXPECT_EQ(colour, c.colour) << c.text;
        }
    }
}

struct ShownMessages {
    static inline std::vector<std::string> texts;
    static inline std::vector<std::pair<int32_t, int32_t>> buttons; // button count and the default's answer
    static inline int32_t answer = GP::kAnswerYes;
    static int32_t show(const GP::MessageBoxRequest& request) {
        texts.emplace_back(request.text);
        buttons.emplace_back(request.buttonCount, request.buttons[static_cast<size_t>(request.defaultIndex)]);
        return answer;
    }
};

// The browser form's own result list over the database (with a sound whose name holds a quote) or over
// a folder, the context menu's commands on the selected row, and the message boxes they show.
class BrowserDelete : public ResultList {
protected:
    GP::MessageBoxHook before = nullptr;
    FixColumnListControl* rows = nullptr;
    std::unique_ptr<DBSoundFile> reader;

    void SetUp() override {
        ResultList::SetUp();
        writeSoundFile(pathOf("O'Brien"));
        ASSERT_TRUE(db->startRescan(2));
        for (int i = 0; i < 60000 && db->getScanType() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        db->stopScan(false);
        ASSERT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable;"), "5");
        browser.setInstrument(&master, nullptr);
        rows = &browser.resultList();
        rows->setColumnSet(&browser, 0);
        ShownMessages::texts.clear();
        ShownMessages::buttons.clear();
        ShownMessages::answer = GP::kAnswerYes;
        before = GP::setMessageBoxHook(&ShownMessages::show);
    }
    void TearDown() override {
        GP::setMessageBoxHook(before);
        reader.reset();
        ResultList::TearDown();
    }
    // Every database row, by name, the named one selected.
    void selectInQuery(const std::string& name) {
        rows->setQueryRequest(
            std::make_unique<DBPresetQueryRequest>(db->getConnection(), db->getTableName(), db));
        rows->setSortIndicator(0, 1);
        rows->sortAgain();
        rows->selectRowAndScroll(rows->findRowOfPath(pathOf(name), -1));
    }
    // The files as folder rows, the last one selected.
    void selectInFolder(const std::vector<std::filesystem::path>& files) {
        rows->clearRows();
        reader = std::make_unique<DBSoundFile>(db);
        rows->setFileReader(reader.get());
        for (const auto& file : files)
            rows->appendFolderRow(file);
        rows->selectRowAndScroll(static_cast<int32_t>(files.size()) - 1);
    }
    std::string rowsOfPath(const std::filesystem::path& path) {
        std::string quoted = path.string();
        for (size_t at = quoted.find('\''); at != std::string::npos; at = quoted.find('\'', at + 2))
            quoted.insert(at, 1, '\'');
        return sqlite3("SELECT count(*) FROM OVPresetMgrTable WHERE DocPath = '" + quoted + "';");
    }
};

const std::string askDelete = "Do you want to remove the selected Sound file?";

TEST_F(BrowserDelete, YesRemovesTheFileItsRowAndItsDatabaseRowAndNoKeepsThem) {
    const std::filesystem::path obrien = pathOf("O'Brien");
    ASSERT_EQ(rowsOfPath(obrien), "1");
    selectInQuery("O'Brien");
    ShownMessages::answer = GP::kAnswerNo;
    EXPECT_TRUE(browser.deleteSelectedFile()) << "the caller refreshes after either answer";
    EXPECT_TRUE(std::filesystem::exists(obrien));
    EXPECT_EQ(rowsOfPath(obrien), "1");
    ShownMessages::answer = GP::kAnswerYes;
    EXPECT_TRUE(browser.deleteSelectedFile());
    EXPECT_FALSE(std::filesystem::exists(obrien));
    EXPECT_EQ(rowsOfPath(obrien), "0") << "the quote in the name is a value, not SQL";
    EXPECT_EQ(sqlite3("SELECT count(*) FROM OVPresetMgrTable;"), "4");
    EXPECT_EQ(rows->findRowOfPath(obrien, -1), -1) << "the list ran its request again";
    EXPECT_EQ(rows->rowCount(), 4);
    EXPECT_EQ(ShownMessages::texts, (std::vector<std::string>{askDelete, askDelete}));
    EXPECT_EQ(ShownMessages::buttons.front(), std::make_pair(2, int32_t(GP::kAnswerNo)))
        << "Yes, No; No first";
}

TEST_F(BrowserDelete, TheContextMenuOffersTheFileActionsAndDeletesTheSelectedRowWithTheBrowserShownAgain) {
    selectInQuery("Alpha");
    const GP::Rect cell = rows->cellRect(2, 0);
    ASSERT_TRUE(browser.openContextMenu(rows->view.left + cell.left + 4, rows->view.top + cell.top + 2))
        << "over a row";
    std::vector<std::string> entries;
    for (int32_t i = 0; i < browser.contextMenu.itemCount(); ++i)
        entries.push_back(browser.contextMenu.item(i)->separator ? "-" : browser.contextMenu.item(i)->text);
    EXPECT_EQ(entries, (std::vector<std::string>{"Add to 'My Favorites'", "-", "Delete selected Files..."}));
    browser.contextMenu.close(true);
    browser.runContextMenuChoice(2);
    EXPECT_FALSE(std::filesystem::exists(pathOf("Alpha")))
        << "the selected row, not the one under the pointer";
    EXPECT_EQ(ShownMessages::texts, (std::vector<std::string>{askDelete}));
    EXPECT_EQ(browser.getBrowseMode(), browser.layout.view) << "the browse mode applied again";

    // A list without rows offers no file actions, but its header lists the titled columns, checked 1 when
    // shown and 2 when hidden; a choice shows or hides its column.
    rows->clearRows();
    EXPECT_FALSE(browser.openContextMenu(rows->view.left + 4, rows->view.top + 2));
    // The header lies above the rows, a row gap away.
    const int32_t headerY = rows->view.top - rows->rowGap() - rows->headerHeight() + 2;
    ASSERT_TRUE(browser.openContextMenu(rows->view.left + 4, headerY));
    std::vector<std::string> columns;
    for (int32_t i = 0; i < browser.contextMenu.itemCount(); ++i)
        columns.push_back(browser.contextMenu.item(i)->text + " " +
                          std::to_string(browser.contextMenu.item(i)->check));
    // The refresh applied the view's column set (kind 1): the name and the colour shown.
    EXPECT_EQ(columns,
              (std::vector<std::string>{"Name 1", "Modified 2", "Type 2", "SubType 2", "Mode 2", "Rating 2",
                                        "Color 1", "Bankname 2", "Author 2", "Comment 2"}));
    browser.contextMenu.close(true);
    browser.runContextMenuChoice(2);
    EXPECT_NE(rows->indexOfColumn(2), -1) << "Type shown";
    browser.runContextMenuChoice(0);
    EXPECT_EQ(rows->indexOfColumn(0), -1) << "Name hidden";
}

TEST_F(BrowserDelete, RefusedDeletionsKeepTheFileAndSayWhy) {
    const std::filesystem::path library = PresetManagerDB::getLibraryFolder() / "Factory" / "Bank";
    std::filesystem::create_directories(library);
    const std::filesystem::path factory = library / "Lead.ohsv";
    std::filesystem::copy_file(pathOf("Alpha"), factory);
    const std::filesystem::path folder = content / "Kit.ohsv";
    std::filesystem::create_directories(folder);
    struct Case {
        std::filesystem::path file;
        std::string said;
    };
    const Case cases[] = {
        {factory,
         "Factory content path is write protected. Move factory content to 'My Sounds' folder for full "
         "edit access."},
        {folder, "Couldn't delete " + folder.string()},
    };
    for (const Case& c : cases) {
        ShownMessages::texts.clear();
        ShownMessages::buttons.clear();
        selectInFolder({c.file});
        EXPECT_FALSE(browser.deleteSelectedFile()) << c.file;
        EXPECT_TRUE(std::filesystem::exists(c.file)) << c.file;
        EXPECT_EQ(ShownMessages::texts, (std::vector<std::string>{c.said}));
        EXPECT_EQ(ShownMessages::buttons, (std::vector<std::pair<int32_t, int32_t>>{{1, GP::kAnswerOk}}));
    }
}

// Rows listed as a click on a folder lists them: a link's row shows its target, and the delete takes the
// link, never the file in the other folder; a folder link into the library folder is refused as the
// library's own path is.
TEST_F(BrowserDelete, AListedLinkGoesAloneAndAFolderLinkIntoTheLibraryIsRefused) {
    const std::filesystem::path shown = content / "Shown";
    const std::filesystem::path elsewhere = folder / "Elsewhere";
    std::filesystem::create_directories(shown);
    std::filesystem::create_directories(elsewhere);
    const std::filesystem::path kept = elsewhere / "Kept Elsewhere.ohsv";
    std::filesystem::copy_file(pathOf("Alpha"), kept);
    const std::filesystem::path link = shown / "Link To Elsewhere.ohsv";
    std::filesystem::create_symlink(kept, link);
    TreeForm tree(&browser);
    const auto listAndSelect = [&](const std::filesystem::path& listed) {
        rows->clearRows();
        tree.listFolder(listed, false);
        ASSERT_EQ(rows->rowCount(), 1) << listed;
        rows->selectRowAndScroll(0);
    };
    listAndSelect(shown);
    std::filesystem::path rowPath;
    ASSERT_TRUE(rows->getItemPath(0, rowPath));
    EXPECT_EQ(rowPath, kept) << "the row shows the sound the link points to";
    EXPECT_TRUE(browser.deleteSelectedFile());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "the link goes";
    EXPECT_TRUE(std::filesystem::is_regular_file(kept)) << "the other folder's sound stays";
    EXPECT_EQ(ShownMessages::texts, (std::vector<std::string>{askDelete}));

    const std::filesystem::path library = PresetManagerDB::getLibraryFolder() / "Factory" / "Bank";
    std::filesystem::create_directories(library);
    std::filesystem::copy_file(pathOf("Alpha"), library / "Lead.ohsv");
    std::filesystem::create_symlink(library, content / "LinkedFolder");
    for (const std::filesystem::path& listed : {library, content / "LinkedFolder"}) {
        ShownMessages::texts.clear();
        listAndSelect(listed);
        EXPECT_FALSE(browser.deleteSelectedFile()) << listed;
        EXPECT_TRUE(std::filesystem::is_regular_file(library / "Lead.ohsv")) << listed;
        EXPECT_EQ(
            ShownMessages::texts,
            (std::vector<std::string>{"Factory content path is write protected. Move factory content to "
                                      "'My Sounds' folder for full edit access."}))
            << listed;
    }
}

TEST_F(BrowserDelete, ALinkGoesWithoutItsTargetAndAFileAlreadyGoneOnlyLosesItsRow) {
    const std::filesystem::path link = content / "Shortcut.ohsv";
    std::filesystem::create_symlink(pathOf("Charlie"), link);
    selectInFolder({pathOf("Delta"), link});
    EXPECT_TRUE(browser.deleteSelectedFile());
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::exists(pathOf("Charlie"))) << "the link's target stays";
    EXPECT_EQ(rowsOfPath(pathOf("Charlie")), "1");

    // Gone behind the browser's back: no question, no message; its stale database row goes.
    std::filesystem::remove(pathOf("Bravo"));
    ShownMessages::texts.clear();
    selectInQuery("Bravo");
    EXPECT_TRUE(browser.deleteSelectedFile());
    EXPECT_TRUE(ShownMessages::texts.empty());
    EXPECT_EQ(rowsOfPath(pathOf("Bravo")), "0");
    EXPECT_EQ(rows->findRowOfPath(pathOf("Bravo"), -1), -1);

    // Nothing selected: nothing asked, nothing to refresh.
    rows->clearRows();
    EXPECT_FALSE(browser.deleteSelectedFile());
}

} // namespace
} // namespace OV::SND::TESTS
