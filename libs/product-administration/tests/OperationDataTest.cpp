// Operation records: copies own their payloads, and the error stack sets code and text.
#include "product-administration/client/Error_PA.h"
#include "product-administration/client/OperationData_PA.h"

#include <gtest/gtest.h>

#include <memory>

using namespace OV::PA;

namespace {

// Builds a fresh payload on each call and hands over its ownership, so two records can share a
// payload only if OperationData itself makes them.
std::unique_ptr<tProgressData> progress(uint64_t current, uint64_t total) {
    auto data = std::make_unique<tProgressData>();
    data->current = current;
    data->total = total;
    return data;
}

} // namespace

TEST(OperationData, CopyOfAProgressRecordOutlivesAndIgnoresItsSource) {
    auto source = std::make_unique<OperationData>(0, "Product A");
    source->setProgressData(progress(0, 3));
    OperationData copy(*source);
    OperationData assigned;
    assigned = *source;

    // The source is changed first and freed after that. A copy that shared the payload would show
    // current 2, or read freed memory, instead of the 0 it was given.
    source->getPayloadData<tProgressData>()->current = 2;
    source->setMessage("Product C");
    source.reset();

    for (const OperationData* record : {&copy, &assigned}) {
        const tProgressData* data = record->getPayloadData<tProgressData>();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->current, 0u);
        EXPECT_EQ(data->total, 3u);
        EXPECT_EQ(record->getMessage(), "Product A");
    }
    // Equal values are not enough: the two copies must hold different objects, or changing one
    // would change the other.
    EXPECT_NE(copy.getPayloadData<tProgressData>(), assigned.getPayloadData<tProgressData>());
}

TEST(OperationData, RecordWithoutPayloadCopiesWithoutPayload) {
    OperationData source(ErrorAborted, "aborted");
    OperationData target(0, "old");
    // The target starts with a payload and the source has none, so the assignment has to drop the
    // old payload as well as replace code and text.
    target.setProgressData(progress(1, 2));
    target = source;
    EXPECT_EQ(target.getPayload(), nullptr);
    EXPECT_EQ(target.getCode(), ErrorAborted);
    EXPECT_EQ(OperationData(source).getPayload(), nullptr);
}

TEST(OperationData, OwnMessageAndSelfAssignmentKeepTheRecord) {
    OperationData record(5, "Scanning products");
    record.setProgressData(progress(4, 9));
    // The argument comes from the record's own message, so setMessage must not clear its text
    // before it has read the argument.
    record.setMessage(record.getMessage());
    EXPECT_EQ(record.getMessage(), "Scanning products");

    // The alias makes both sides of the assignment one object. An assignment that released its
    // payload before copying would lose the current 4 checked below.
    OperationData& same = record;
    record = same;
    EXPECT_EQ(record.getMessage(), "Scanning products");
    EXPECT_EQ(record.getCode(), 5);
    ASSERT_NE(record.getPayloadData<tProgressData>(), nullptr);
    EXPECT_EQ(record.getPayloadData<tProgressData>()->current, 4u);
}

TEST(OperationData, PayloadsAreReadOnlyAsTheirOwnType) {
    OperationData record;
    record.setProgressData(progress(1, 1));
    // Asking for a payload as another type gives null, not a cast of the progress data.
    EXPECT_EQ(record.getPayloadData<ErrorStack>(), nullptr);
    // Setting null is the way to take a payload off again.
    record.setProgressData(nullptr);
    EXPECT_EQ(record.getPayload(), nullptr);
}

TEST(OperationData, ErrorStackGivesCodeAndTextOfItsLastEntry) {
    auto errors = std::make_unique<ErrorStack>();
    errors->add(5, "first");
    errors->add(7, "last");
    OperationData record;
    record.setErrorStack(std::move(errors));
    EXPECT_EQ(record.getCode(), 7);
    EXPECT_EQ(record.getMessage(), "last");

    const OperationData copy(record);
    ASSERT_NE(copy.getPayloadData<ErrorStack>(), nullptr);
    EXPECT_EQ(copy.getPayloadData<ErrorStack>()->entries,
              (std::vector<ErrorStack::Entry>{{5, "first"}, {7, "last"}}));

    // A stack without entries has no last entry to take code and text from, so the record's 3 and
    // "kept" must stay.
    OperationData empty(3, "kept");
    empty.setErrorStack(std::make_unique<ErrorStack>());
    EXPECT_EQ(empty.getCode(), 3);
    EXPECT_EQ(empty.getMessage(), "kept");
}
