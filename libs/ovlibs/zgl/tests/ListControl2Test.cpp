// The data-owning list: row and column operations with their notifications and index checks, sorting by
// text without case and by numbers with the selection moving with its rows, commits before changes and
// the notifications held back while a commit runs, and the factory name.
#include "ListControlTestSupport.h"

#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>

namespace OV::ZGL::TESTS {
namespace {

using DETAIL::SortKey;
namespace LE = DETAIL::ListEvent;

// Counts both hooks and then passes each call on, so the list under test behaves as usual. A test
// compares the counters before and after a call to tell a refused operation from one that changed
// something.
class CountingList2 : public ListControl2 {
public:
    void dataChanged() override {
        ++changes;
        ListControl2::dataChanged();
    }
    void aboutToChange(bool commit) override {
        ++announcements;
        ListControl2::aboutToChange(commit);
    }
    int changes = 0;
    int announcements = 0;
};

std::vector<std::string> column0(const ListControl2& list) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < list.rowCount(); ++r)
        out.push_back(list.cellText(r, 0));
    return out;
}

// Columns and rows come first because setCellText refuses indices outside the current shape.
// Column 1 gets each row's starting index as text.
void fill(ListControl2& list, const std::vector<std::string>& texts) {
    list.setColumnCount(2);
    list.setRowCount(static_cast<int32_t>(texts.size()), false);
    for (size_t i = 0; i < texts.size(); ++i) {
        list.setCellText(static_cast<int32_t>(i), 0, texts[i]);
        list.setCellText(static_cast<int32_t>(i), 1, std::to_string(i));
    }
}

TEST(ListControl2Test, RowsAndColumnsKeepTheirShapeAndRefuseOutsideIndices) {
    CountingList2 list;
    EXPECT_EQ(list.addRow(), 0);
    EXPECT_EQ(list.rowCount(), 1);
    // A row added while there are no columns has no cells; setColumnCount then gives the existing
    // row its two.
    EXPECT_TRUE(list.getRow(0)->cells.empty());
    list.setColumnCount(2);
    EXPECT_EQ(list.getRow(0)->cells.size(), 2u);
    // A title past the last column makes the columns up to it: empty titles, kind 1.
    list.setColumnTitle(3, "Four");
    EXPECT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.columnTitles, (std::vector<std::string>{"", "", "", "Four"}));
    EXPECT_EQ(list.columnKinds, (std::vector<int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(list.getRow(0)->cells.size(), 4u);
    // The edit kind is not the column kind itself: edit kind 1 gives column kind 2 and 7 gives 3,
    // while the untouched columns stay at 1.
    EXPECT_TRUE(list.setColumnEditKind(1, 1));
    EXPECT_TRUE(list.setColumnEditKind(2, 7));
    EXPECT_EQ(list.columnKinds, (std::vector<int32_t>{1, 2, 3, 1}));

    // With one row and four columns, row 1 and column 4 are the first indices outside. Refused
    // writes return false and leave the change count alone; reads outside give an empty text or a
    // null row.
    const int before = list.changes;
    EXPECT_FALSE(list.setCellText(1, 0, "x")) << "a row equal to the row count";
    EXPECT_FALSE(list.setCellText(-1, 0, "x"));
    EXPECT_FALSE(list.setCellText(0, 4, "x")) << "a column past the last";
    EXPECT_FALSE(list.removeRow(1));
    EXPECT_FALSE(list.removeRow(-1));
    EXPECT_FALSE(list.setColumnKind(4, 2));
    EXPECT_FALSE(list.setRowUserData(1, nullptr));
    EXPECT_EQ(list.cellText(0, 9), "");
    EXPECT_EQ(list.getRow(1), nullptr);
    EXPECT_EQ(list.changes, before);

    EXPECT_TRUE(list.setCellText(0, 1, "edit me"));
    // The cell has the kind its column was given above, not the kind 1 that columns start with.
    EXPECT_EQ(list.getRow(0)->cells[1].kind, 2);
    EXPECT_EQ(list.cellText(0, 1), "edit me");

    // setRowCount without keep discards every row, with keep the first ones survive.
    list.setRowCount(3, false);
    int tag = 7;
    list.setRowUserData(0, &tag);
    list.getRow(0)->selected = true;
    list.setCellText(0, 0, "first");
    list.setRowCount(2, true);
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.getRowUserData(0), &tag);
    EXPECT_EQ(list.cellText(0, 0), "first");
    list.setRowCount(1, false);
    EXPECT_EQ(list.getRowUserData(0), nullptr);
    EXPECT_FALSE(list.isRowSelected(0));
    EXPECT_EQ(list.cellText(0, 0), "");
    // Growing with keep: one change per row, and a last one.
    list.changes = list.announcements = 0;
    // Going from one row to four adds three, so three changes and the closing one make 4, for the
    // announcements as well.
    list.setRowCount(4, true);
    EXPECT_EQ(list.announcements, 4);
    EXPECT_EQ(list.changes, 4);
    EXPECT_EQ(list.getRow(3)->cells.size(), 4u);
    list.removeAllRows();
    EXPECT_EQ(list.rowCount(), 0);
}

TEST(ListControl2Test, TextsSortWithoutCaseAndSelectionMovesWithTheRows) {
    struct Case {
        std::vector<std::string> texts;
        int32_t direction;
        std::vector<std::string> sorted;
    };
    // Direction 0 is ascending and 1 descending. The last case folds letters beyond ASCII: C3 A9
    // and C3 89 are the small and capital form of one letter, so those two texts are equal until
    // the Z, and the shorter goes first.
    const Case cases[] = {
        {{"cherry", "apple", "Banana"}, 0, {"apple", "Banana", "cherry"}},
        {{"Cherry", "banana", "APPLE"}, 0, {"APPLE", "banana", "Cherry"}},
        {{"apple", "Banana", "cherry"}, 1, {"cherry", "Banana", "apple"}},
        {{"b", "a\xC3\xA9", "A\xC3\x89Z", "ab"}, 0, {"ab", "a\xC3\xA9", "A\xC3\x89Z", "b"}},
    };
    for (const Case& c : cases) {
        ListControl2 list;
        fill(list, c.texts);
        list.setSortKey(0, c.direction);
        EXPECT_EQ(column0(list), c.sorted);
    }

    ListControl2 list;
    fill(list, {"cherry", "apple", "Banana"});
    list.selectCell(0, 0, false, false, false); // "cherry"
    ASSERT_EQ(list.anchorRow, 0);
    list.setSortKey(0, 0);
    EXPECT_EQ(column0(list), (std::vector<std::string>{"apple", "Banana", "cherry"}));
    // The selected flag belongs to the row, but anchorRow and currentRow are plain indices. After
    // the sort both still say 0, which is now "apple", while "cherry" is selected at row 2.
    EXPECT_FALSE(list.isRowSelected(0));
    EXPECT_TRUE(list.isRowSelected(2)) << "the selected flag moved with cherry";
    EXPECT_EQ(list.anchorRow, 0) << "the anchor kept its index";
    EXPECT_EQ(list.currentRow, 0);
}

TEST(ListControl2Test, NumbersSortByValueAndKeysAfterThePrimaryDecideTies) {
    ListControl2 list;
    list.setColumnCount(2);
    const int32_t numbers[] = {10, -3, 10, 2};
    const char* names[] = {"b", "x", "a", "y"};
    for (int32_t i = 0; i < 4; ++i) {
        list.addRow();
        // The number goes straight into the cell's value so that it sorts as a number. Compared as
        // texts in descending order, "2" would come before "10".
        list.getRow(i)->cells[0].value = AlphaNumericalValue();
        list.getRow(i)->cells[0].value.setInt(numbers[i]);
        list.setCellText(i, 1, names[i]);
    }
    // The key set last becomes the primary one, so the tie-breaking names are set first. Each key
    // has its own direction: the two rows with 10 tie, and the ascending names put "a" before "b"
    // although "b" was added earlier.
    list.setSortKey(1, 0);
    list.setSortKey(0, 1); // primary: numbers descending; then names ascending
    EXPECT_EQ(list.sortKeys, (std::vector<SortKey>{{0, 1}, {1, 0}}));
    std::vector<std::string> order;
    for (int32_t r = 0; r < 4; ++r)
        order.push_back(list.cellText(r, 0) + list.cellText(r, 1));
    EXPECT_EQ(order, (std::vector<std::string>{"10a", "10b", "2y", "-3x"}));
}

TEST(ListControl2Test, TextsThatAreNotUtf8SortInTheirRepairedPlaceAndAmongThemselvesByBytes) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        std::vector<std::string> sorted;
    };
    // A bad byte is ranked as U+FFFD, the bytes EF BF BD. So "b\xFF.txt" follows "Bravo", because
    // U+FFFD is above "r", and "a\x80" ties with the texts that really hold U+FFFD and goes after
    // them. The stored texts keep their original bytes.
    const Case cases[] = {
        {"lone bytes after every letter, by their bytes",
         {"b", "\xFF", "a", "\xC3"},
         {"a", "b", "\xC3", "\xFF"}},
        {"a bad byte in its place by the letters before it",
         {"Charlie", "b\xFF.txt", "Bravo", "Alpha"},
         {"Alpha", "Bravo", "b\xFF.txt", "Charlie"}},
        {"after the UTF-8 text its repair equals",
         {"a\x80", "A\xEF\xBF\xBD", "a\xEF\xBF\xBD"},
         {"A\xEF\xBF\xBD", "a\xEF\xBF\xBD", "a\x80"}},
        {"overlong, surrogate and beyond U+10FFFF are not UTF-8 either",
         {"\xF4\x90\x80\x80", "\xED\xA0\x80", "\xC0\x80", "z"},
         {"z", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"}},
    };
    for (const Case& c : cases) {
        ListControl2 list;
        fill(list, c.texts);
        list.setSortKey(0, 0);
        EXPECT_EQ(column0(list), c.sorted) << c.what;
    }

    // Many texts of random bytes, some UTF-8 and most not: the introsort gets an order (the list comes out
    // sorted by it, every row still there once), and answers never contradict each other.
    std::mt19937 random(121);
    std::vector<std::string> texts;
    // Pieces can also join into valid UTF-8: "\xC3" followed by "\x80" is one proper letter.
    const std::string pieces[] = {
        "a", "A", "b", "B", "\xC3\xA9", "\xC3\x89", "\x80", "\xFF", "\xC3", "\xED\xA0\x80", "_"};
    for (int i = 0; i < 400; ++i) {
        std::string t;
        // k starts at 0 to 3 and counts down to 0, so a text has one to four pieces and is never
        // empty.
        for (int k = static_cast<int>(random() % 4); k >= 0; --k)
            t += pieces[random() % std::size(pieces)];
        texts.push_back(t);
    }
    ListControl2 list;
    fill(list, texts);
    list.setSortKey(0, 0);
    std::vector<std::string> sorted = column0(list);
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_LE(DETAIL::compareListTexts(sorted[i - 1], sorted[i]), 0) << i;
    // Includes i equal to j, where only 0 is its own negative, so a text must compare equal to
    // itself.
    for (size_t i = 0; i < 60; ++i)
        for (size_t j = 0; j < 60; ++j)
            ASSERT_EQ(DETAIL::compareListTexts(texts[i], texts[j]),
                      -DETAIL::compareListTexts(texts[j], texts[i]));
    // Both lists are put in plain byte order, so they match only if each text is there equally
    // often. This comes last because it destroys the list's order checked above.
    std::sort(sorted.begin(), sorted.end());
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(sorted, texts);
}

TEST(ListControl2Test, ChangesCommitTheEditOnceAndCommitsHoldBackStopAndChange) {
    auto* list = new ListControl2;
    ListForm f(list, {10, 20, 410, 320});
    fill(*list, {"one", "two", "three"});
    // Without kind 2 the column could not be edited, and the selectCell below would start no edit.
    list->setColumnKind(0, 2);
    ASSERT_TRUE(list->selectCell(1, 0, false, false, true));
    ASSERT_TRUE(list->isEditing());
    EXPECT_EQ(f.recorder.notes.back(), (ListNote{LE::editStarted, 1, 0}));

    // A listener that removes a row and sends stop and change notifications while it hears the commit.
    struct Changer : ControlListener {
        // Removing a row is itself a change that would commit first, so a commit count of 1 shows
        // that the running commit is not entered again. held becomes true only if both
        // notifications return false.
        bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData*) override {
            if (eventId != LE::editCommitted) return false;
            ++commits;
            list->removeRow(0);
            ControlEventData note;
            held = !list->sendNotification(LE::editStopped, &note) &&
                   !list->sendNotification(ControlEvent::changed, &note);
            return true;
        }
        ListControl2* list = nullptr;
        int commits = 0;
        bool held = false;
    } changer;
    changer.list = list;
    list->addListener(&changer);
    f.recorder.notes.clear();
    list->addRow(); // any change commits first
    EXPECT_EQ(changer.commits, 1);
    EXPECT_TRUE(changer.held);
    EXPECT_FALSE(list->isEditing());
    // Three rows, less the one removed by the listener, plus the added one.
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(f.recorder.events(), (std::vector<uint32_t>{LE::editCommitted}));
    EXPECT_FALSE(list->committing);
    // changer is a local declared after f and is destroyed before it, so it leaves the list here.
    list->removeListener(&changer);
    // Outside a commit both reach the listeners again.
    ControlEventData note;
    list->sendNotification(LE::editStopped, &note);
    list->sendNotification(ControlEvent::changed, &note);
    // The commit recorded earlier was not cleared: one and the two sent here make 3.
    EXPECT_EQ(f.recorder.events().size(), 3u);

    // Kind 1 columns are never edited.
    list->setColumnKind(0, 1);
    EXPECT_FALSE(list->startCellEdit(0, 0));
    // Stored widths past the columns are dropped by the next change.
    list->setColumn(1, "Two", 60);
    EXPECT_EQ(list->columnWidth(1), 60);
    list->setColumnCount(1);
    EXPECT_TRUE(list->columnWidths.empty());
}

TEST(ListControl2Test, TheFactoryMakesList2) {
    // Registers the types only if nothing in this process has done so yet; the static keeps the
    // result when the test is repeated.
    static const bool registered = controlTypesRegistered() || registerControlTypes();
    ASSERT_TRUE(registered);
    // The caller owns the control that the factory returns.
    std::unique_ptr<Control> made(createControl("List2"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeName, "List2");
    EXPECT_NE(dynamic_cast<ListControl2*>(made.get()), nullptr);
    // Names match by exact case, and an unknown one gives null.
    EXPECT_EQ(createControl("list2"), nullptr);
}

} // namespace
} // namespace OV::ZGL::TESTS
