// The result list's rows without the list control: a folder's rows sorted by a column's texts keep their
// state and vendor frame with them and lose the selection, the row source follows what was attached, and
// rows outside the list answer the empty values.
#include "soundlib/Browser/ResultRows_SND.h"
#include "soundlib/DBSoundFile_SND.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::SND::TESTS {
namespace {

using Source = ResultRows::Source;

class FolderRows : public ::testing::Test {
protected:
    DBSoundFile reader{nullptr};
    ResultRows rows;

    // Rows named by the texts, each with its index as its state and -(index + 1) as its vendor frame.
    void list(const std::vector<std::string>& names) {
        rows.setFileReader(&reader);
        for (size_t i = 0; i < names.size(); ++i) {
            const int32_t row = static_cast<int32_t>(i);
            rows.appendFolderRow("/sounds/" + names[i] + ".ohsv", {});
            (*rows.cellCache(row))["doc_name"] = names[i];
            rows.setState(row, static_cast<uint8_t>(i));
            rows.setVendorFrame(row, -row - 1);
        }
    }
    std::vector<std::string> order() {
        std::vector<std::string> out;
        for (int32_t row = 0; row < rows.count(); ++row)
            out.push_back((*rows.cellCache(row))["doc_name"] + " " + std::to_string(rows.state(row)) + " " +
                          std::to_string(rows.vendorFrame(row)));
        return out;
    }
};

TEST_F(FolderRows, SortedRowsKeepTheirStateAndFrameAndTheSelectionGoes) {
    list({"delta", "Alpha", "charlie", "Bravo"});
    rows.setSelected(2, true);
    rows.readerRow = 2;
    rows.sortFolderRows("doc_name", true);
    EXPECT_EQ(order(), (std::vector<std::string>{"Alpha 1 -2", "Bravo 3 -4", "charlie 2 -3", "delta 0 -1"}))
        << "without case";
    EXPECT_EQ(rows.firstSelected(), -1);
    EXPECT_EQ(rows.readerRow, -1) << "the reader's row is another one now";
    rows.sortFolderRows("doc_name", false);
    EXPECT_EQ(order(), (std::vector<std::string>{"delta 0 -1", "charlie 2 -3", "Bravo 3 -4", "Alpha 1 -2"}));
    EXPECT_EQ(rows.folderRow(0)->path, "/sounds/delta.ohsv") << "the path goes with its texts";
}

TEST_F(FolderRows, TheSourceFollowsWhatIsAttachedAndRowsOutsideAnswerNothing) {
    EXPECT_EQ(rows.source(), Source::Plain);
    EXPECT_EQ(rows.count(), 0);
    list({"one", "two"});
    EXPECT_EQ(rows.source(), Source::Folder);
    EXPECT_EQ(rows.count(), 2);
    EXPECT_FALSE(rows.mustRunRequest(0, 0)) << "no request to run";
    for (int32_t outside : {-1, 2}) {
        EXPECT_EQ(rows.folderRow(outside), nullptr);
        EXPECT_EQ(rows.cellCache(outside), nullptr);
        EXPECT_EQ(rows.state(outside), ResultRows::unexamined);
        EXPECT_EQ(rows.vendorFrame(outside), -1);
        EXPECT_FALSE(rows.isSelected(outside));
        rows.setSelected(outside, true);
    }
    EXPECT_EQ(rows.firstSelected(), -1);
    rows.lastSortColumn = 3;
    rows.clear();
    EXPECT_EQ(rows.count(), 0);
    EXPECT_EQ(rows.lastSortColumn, -1) << "the next sort runs anew";
}

} // namespace
} // namespace OV::SND::TESTS
