// Row changes of publishing lists and arrays and the messages that announce them.
#include "ImporterTestSupport.h"
#include "importer/framework/PublishingArray_V2IMPORT.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <tuple>

namespace OV::V2IMPORT {
namespace {

using PresetList = DESC::PublishingList<std::tuple<std::string, bool>>;

using Rows = std::vector<std::pair<int, std::int64_t>>;

// Each message with the index its record carries (-1 without one), taken when it is delivered.
template <class List> class RowRecorder : public DESC::Subscriber {
public:
    // Copies the index out during delivery, since the record is reached only through a pointer
    // passed to this call. Records of an unknown type keep -1.
    int receive(std::uint64_t, int message, const MessageData* data) override {
        std::int64_t index = -1;
        if (auto* d = dynamic_cast<const typename List::RowInsertionData*>(data)) index = d->index;
        if (auto* d = dynamic_cast<const typename List::RowRemovalData*>(data)) index = d->index;
        if (auto* d = dynamic_cast<const typename List::RowChangedData*>(data)) index = d->index;
        // Compiled only for list types that declare EntryChangedData, so one recorder serves both
        // lists and arrays.
        if constexpr (requires { typename List::EntryChangedData; }) {
            if (auto* d = dynamic_cast<const typename List::EntryChangedData*>(data)) {
                index = d->index;
                EXPECT_EQ(d->second, 0);
            }
        }
        rows.emplace_back(message, index);
        return 0;
    }
    Rows rows;
};

class ImporterPublishingList : public ::testing::Test {
protected:
    ImporterPublishingList() {
        // Initialised before the subscription, so the recorded rows do not begin with the
        // initialisation message.
        list.init();
        list.subscribe(&recorder, 1);
    }

    TESTING::OwnerThreadScope owner;
    PresetList list;
    RowRecorder<PresetList> recorder;
};

TEST_F(ImporterPublishingList, ResizeToTheCurrentSizePublishesNothing) {
    list.resize(0);
    list.resize(2);
    // Drops the insertions of the growth to two rows, leaving only what the repeated resize
    // publishes.
    recorder.rows.clear();
    list.resize(2);
    EXPECT_TRUE(recorder.rows.empty());
}

TEST_F(ImporterPublishingList, ResizeAnnouncesEveryRowAtTheEnd) {
    list.resize(3);
    list.resize(1);
    // 14 announces an inserted row and 15 a removed one. Growing counts up through 0, 1, 2;
    // shrinking to one row removes from the end, first 2 and then 1.
    EXPECT_EQ(recorder.rows, (Rows{{14, 0}, {14, 1}, {14, 2}, {15, 2}, {15, 1}}));
    EXPECT_EQ(list.size(), 1u);
}

// A list that is destroyed takes its rows away from the last, each removal announced.
TEST_F(ImporterPublishingList, DestructionRemovesTheRowsFromTheLast) {
    RowRecorder<PresetList> watcher;
    auto dying = std::make_unique<PresetList>();
    dying->init();
    dying->resize(3);
    // Subscribed after the resize, so the watcher sees only the removals.
    dying->subscribe(&watcher, 2);
    dying.reset();
    EXPECT_EQ(watcher.rows, (Rows{{15, 2}, {15, 1}, {15, 0}}));
}

TEST_F(ImporterPublishingList, SetRowPastTheEndInsertsTheMissingRowsFirst) {
    list.insertRow(0);
    recorder.rows.clear();
    list.setRow(3, {"Lead", true}); // two past the end
    // With one row present, setting row 3 inserts 1, 2 and 3 and then announces the change of row
    // 3 as 16. Row 2 stays at its default values.
    EXPECT_EQ(recorder.rows, (Rows{{14, 1}, {14, 2}, {14, 3}, {16, 3}}));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.row(2), std::make_tuple(std::string(), false));
    EXPECT_EQ(list.row(3), std::make_tuple(std::string("Lead"), true));
}

TEST_F(ImporterPublishingList, RemovingRowZeroMovesTheOthersUp) {
    for (const char* name : {"A", "B", "C"})
        list.insertRow({name, false}, list.size());
    recorder.rows.clear();
    EXPECT_TRUE(list.removeRow(0));
    // Only the removed index is announced; subscribers must work out for themselves that later
    // rows moved up.
    EXPECT_EQ(recorder.rows, (Rows{{15, 0}}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::get<0>(list.row(0)), "B");
}

TEST_F(ImporterPublishingList, RowsOutsideTheListAreRefused) {
    list.insertRow({"A", true}, 0);
    recorder.rows.clear();
    // With one row, index 1 would still append, but 2 would leave a gap. Removal has no such extra
    // position, so 1 is already refused.
    EXPECT_FALSE(list.insertRow(2));
    EXPECT_FALSE(list.removeRow(1));
    EXPECT_TRUE(recorder.rows.empty());
    EXPECT_TRUE(list.insertRow({"Z", false}, 0)); // before the first row
    EXPECT_EQ(std::get<0>(list.row(1)), "A");
}

TEST_F(ImporterPublishingList, NewRowsAreValueInitialised) {
    DESC::PublishingList<std::tuple<float, std::string, std::pair<float, float>, unsigned int, bool, int>>
        wide;
    wide.init();
    wide.resize(2);
    // The numbers, the pair and the bool must come out as zero or false instead of holding
    // whatever was in memory.
    EXPECT_EQ(wide.row(1), std::make_tuple(0.0f, std::string(), std::make_pair(0.0f, 0.0f), 0u, false, 0));
}

TEST_F(ImporterPublishingList, ChangesMadeOnAnotherThreadArriveWithTheirRecords) {
    // Off the owner thread the changes are made at once but their messages are posted, so nothing
    // is recorded until the owner drains the queue.
    std::thread([&] {
        list.insertRow(0);
        list.setRow(0, {"Pad", false});
    }).join();
    EXPECT_TRUE(recorder.rows.empty());
    DESC::processPostedMessages();
    EXPECT_EQ(recorder.rows, (Rows{{14, 0}, {16, 0}}));
}

TEST(PublishingArray, SetEntryGrowsTheArrayThenAnnouncesTheEntry) {
    struct Module {};
    using Array = DESC::PublishingArray<std::tuple<Module*>>;
    TESTING::OwnerThreadScope owner;
    Array array;
    array.init();
    RowRecorder<Array> recorder;
    array.subscribe(&recorder, 1);
    Module layer;
    array.setEntry(1, &layer);
    // Entry 1 of an empty array first needs rows 0 and 1, announced as 14; then 19 announces the
    // entry itself.
    EXPECT_EQ(recorder.rows, (Rows{{14, 0}, {14, 1}, {19, 1}}));
    // The row inserted to fill the gap holds a null pointer, so readers of the array have to
    // expect one.
    EXPECT_EQ(array.entry(0), nullptr);
    EXPECT_EQ(array.entry(1), &layer);
}

} // namespace
} // namespace OV::V2IMPORT
