/*
 * Tests a storage that presents a stretch of another storage as if it were a whole one. The
 * fixture fills a buffer so that a byte's value tells its offset, which shows where in the inner
 * storage a read through the window landed. The inner storage has to stand inside the window
 * before open is called, and the last argument of open decides whether the window takes it over.
 * The tests then compare position and state after reads and seeks, including ones that cross an
 * edge.
 */
#include "gp/RangeLimitingStorage_GP.h"

#include "gp/MemoryStorage_GP.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using OV::GP::IStorage;
using OV::GP::MemoryStorage;
using OV::GP::RangeLimitingStorage;

namespace {

// 300 bytes holding their own offsets (mod 256), with a window of 100 bytes at 50.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        std::iota(bytes.begin(), bytes.end(), 0);
        inner.openBuffer(IStorage::ModeReadWrite, bytes.data(), bytes.size());
        // The open below depends on this position: with the inner storage outside the window it
        // fails, as the last test shows.
        inner.seek64(50, IStorage::FromStart);
        ASSERT_TRUE(window.open(50, 100, &inner, false));
    }
    std::vector<uint8_t> bytes = std::vector<uint8_t>(300);
    MemoryStorage inner;
    RangeLimitingStorage window;
};

TEST_F(Window, PositionsAreRelativeToTheStart) {
    EXPECT_EQ(window.tell64(), 0);
    EXPECT_EQ(window.mode, IStorage::ModeReadWrite);
    uint8_t out[60];
    EXPECT_EQ(window.read(out, 60), 60u);
    EXPECT_EQ(out[0], 50);
    EXPECT_EQ(window.tell64(), 60);
    EXPECT_EQ(window.state, IStorage::StateGood);
}

TEST_F(Window, ReadIsCutAtTheWindowEnd) {
    uint8_t out[100];
    window.seek64(60, IStorage::FromStart);
    // From 60 the window has 100 - 60 = 40 bytes left, so the last byte delivered is 50 + 60 + 39
    // = 149.
    EXPECT_EQ(window.read(out, 60), 40u);
    EXPECT_EQ(out[39], 149);
    EXPECT_EQ(window.state, IStorage::StateError) << "a cut read is reported like any short read";

    window.seek64(60, IStorage::FromStart);
    EXPECT_EQ(window.read(out, 40), 40u);
    EXPECT_EQ(window.state, IStorage::StateEnd);
}

TEST_F(Window, SeeksFromTheEndCountBack) {
    struct Case {
        int64_t offset;
        int32_t state;
        int64_t tell;
    };
    // The offset is subtracted from the length, so 10 gives 100 - 10 = 90. The -10 and 101 further
    // down would give 110 and -1, both out of range.
    for (const Case& c : {Case{0, IStorage::StateEnd, 100}, Case{10, IStorage::StateGood, 90},
                          Case{100, IStorage::StateGood, 0}}) {
        window.seek64(c.offset, IStorage::FromEnd);
        EXPECT_EQ(window.state, c.state) << c.offset;
        EXPECT_EQ(window.tell64(), c.tell) << c.offset;
    }
    window.seek64(-10, IStorage::FromEnd);
    EXPECT_EQ(window.state, IStorage::StateError);
    window.seek64(101, IStorage::FromEnd);
    EXPECT_EQ(window.state, IStorage::StateError);
    window.seek64(-10, IStorage::FromStart);
    EXPECT_EQ(window.state, IStorage::StateError);
}

TEST_F(Window, SeeksOutsideTheWindowFail) {
    window.seek64(20, IStorage::FromStart);
    // 20 - 30 = -10 lies before the window. The position then reads as -1 until a valid seek
    // restores it.
    window.seek64(-30, IStorage::FromCurrent);
    EXPECT_EQ(window.state, IStorage::StateError);
    EXPECT_EQ(window.tell64(), -1);
    window.seek64(5, IStorage::FromStart);
    EXPECT_EQ(window.state, IStorage::StateGood);
    EXPECT_EQ(window.tell64(), 5);
    window.seek64(150, IStorage::FromStart);
    EXPECT_EQ(window.state, IStorage::StateError);
}

TEST_F(Window, WritesAreNotLimited) {
    // Window position 95 is byte 145, so the ten characters fill 145 to 154 and '5' lands on 150,
    // the first byte past the window.
    window.seek64(95, IStorage::FromStart);
    EXPECT_EQ(window.write("0123456789", 10), 10u);
    EXPECT_EQ(bytes[150], '5');
}

TEST(RangeLimitingStorage, WithoutLengthReachesTheInnerEnd) {
    std::vector<uint8_t> bytes(30, 7);
    MemoryStorage inner;
    inner.openBuffer(IStorage::ModeRead, bytes.data(), bytes.size());
    inner.seek64(10, IStorage::FromStart);
    RangeLimitingStorage window;
    // Length 0 stands for everything up to the inner end, here 30 - 10 = 20 bytes.
    ASSERT_TRUE(window.open(10, 0, &inner, false));
    window.seek64(0, IStorage::FromEnd);
    EXPECT_EQ(window.tell64(), 20);
    window.seek64(0, IStorage::FromStart);
    uint8_t out[40];
    EXPECT_EQ(window.read(out, 20), 20u);
    EXPECT_EQ(window.read(out, 1), 0u);
    EXPECT_EQ(window.state, IStorage::StateError);
}

TEST(RangeLimitingStorage, OpenOutsideTheWindowFailsAndDeletesAnOwnedInner) {
    auto* inner = new MemoryStorage;
    inner->open(IStorage::ModeReadWrite, 100, 0);
    RangeLimitingStorage window;
    // The inner storage was not moved to 10, so open fails. Passing true hands it over even then,
    // so the test must not delete or use the pointer afterwards.
    EXPECT_FALSE(window.open(10, 20, inner, true));
    EXPECT_EQ(window.getInner(), nullptr);
    EXPECT_EQ(window.state, IStorage::StateClosed);
    EXPECT_EQ(window.mode, IStorage::ModeNone);

    auto* owned = new MemoryStorage;
    owned->open(IStorage::ModeReadWrite, 100, 0);
    owned->seek64(10, IStorage::FromStart);
    EXPECT_TRUE(window.open(10, 20, owned, true));
    window.close();
    EXPECT_EQ(window.getInner(), nullptr);
}

} // namespace
