/*
 * Drives a storage kept in memory through growth, reads, writes, seeks and closing, and checks
 * byte counts, position, capacity and state after them. It either owns memory that can grow by a
 * step or a factor, or works on a buffer of the caller's that stays at its size. A transfer that
 * does not fit is cut to what does and leaves the error state, which refuses further reads and
 * relative seeks until an absolute seek clears it. Closing is final for that opening: a seek does
 * not bring the storage back.
 */
#include "gp/MemoryStorage_GP.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

using OV::GP::IStorage;
using OV::GP::MemoryStorage;

namespace {

// One way of growing with the capacity it must end at. A factor above 0 selects growth by factor
// and leaves the step unused; otherwise the step applies.
struct GrowthCase {
    const char* name;
    uint64_t initialSize;
    uint64_t step;
    float factor;
    std::vector<uint64_t> writes;
    uint64_t expectedCapacity;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as the
// struct; without it a failing case is printed as raw bytes.
void PrintTo(const GrowthCase& c, std::ostream* os) {
    *os << c.name;
}

class MemoryGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(MemoryGrowth, GrowsToTheExpectedCapacityAndKeepsEveryByte) {
    const GrowthCase& c = GetParam();
    MemoryStorage storage;
    if (c.factor > 0.0f) {
        storage.openWithGrowthFactor(IStorage::ModeReadWrite, c.initialSize, c.factor);
    } else {
        storage.open(IStorage::ModeReadWrite, c.initialSize, c.step);
    }
    std::vector<uint8_t> expected;
    for (uint64_t count : c.writes) {
        std::vector<uint8_t> bytes(count);
        // Numbers the bytes by their position in the whole storage, modulo 256: with writes of 3
        // and 4 bytes the second starts at value 3. A block that landed in the wrong place after
        // growing then shows up.
        std::iota(bytes.begin(), bytes.end(), static_cast<uint8_t>(expected.size()));
        ASSERT_EQ(storage.write(bytes.data(), count), count);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_EQ(storage.getCapacity(), c.expectedCapacity);
    EXPECT_EQ(storage.getPosition(), expected.size());
    EXPECT_NE(storage.state, IStorage::StateError);
    EXPECT_EQ(OvGpStorageTests::writtenBytes(storage), expected);
}

// With a step the capacity goes to the next multiple of it, not to the old size plus steps: 100
// with step 512 becomes 1024 for 1000 bytes. With a factor it grows repeatedly, dropping
// fractions: "half" goes 100, 150, 225, 337 to hold 300. From empty there is nothing to multiply,
// so 3 bytes give 3, and the fourth doubles that to 6.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryGrowth,
                         ::testing::Values(GrowthCase{"step1024_small", 0, 1024, 0, {10}, 1024},
                                           GrowthCase{"step1024_past", 0, 1024, 0, {10, 1020}, 2048},
                                           GrowthCase{"step1_exact", 0, 1, 0, {3, 4}, 7},
                                           GrowthCase{"step512_multiple", 100, 512, 0, {1000}, 1024},
                                           GrowthCase{"step8192_exactFit", 0, 8192, 0, {8192}, 8192},
                                           GrowthCase{"doubling", 100, 0, 1.0f, {250}, 400},
                                           GrowthCase{"half", 100, 0, 0.5f, {300}, 337},
                                           GrowthCase{"tenth", 100, 0, 0.1f, {120}, 121},
                                           // Increments that truncate to nothing still reach the needed size.
                                           GrowthCase{"tenthOfTiny", 5, 0, 0.1f, {8}, 8},
                                           GrowthCase{"factorFromEmpty", 0, 0, 1.0f, {3, 1}, 6},
                                           GrowthCase{"tenthFromEmpty", 0, 0, 0.1f, {1}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryStorage, InitialSizeZeroTakesTheStepAsReadableSize) {
    MemoryStorage storage;
    ASSERT_TRUE(storage.open(IStorage::ModeReadWrite, 0, 1024));
    EXPECT_EQ(storage.getCapacity(), 1024u);
    std::vector<uint8_t> bytes(2000);
    // Reading exactly up to the end gives the end state, not an error.
    EXPECT_EQ(storage.read(bytes.data(), 1024), 1024u);
    EXPECT_EQ(storage.state, IStorage::StateEnd);
}

TEST(MemoryStorage, WithoutStepOrFactorAWritePastTheEndIsCut) {
    MemoryStorage storage;
    storage.open(IStorage::ModeReadWrite, 4, 0);
    EXPECT_EQ(storage.write("abcdef", 6), 4u);
    EXPECT_EQ(storage.state, IStorage::StateError);
    EXPECT_EQ(storage.getCapacity(), 4u);
}

TEST(MemoryStorage, ExternalBufferTakesOnlyWhatFits) {
    char bytes[5] = {'1', '2', '3', '4', '5'};
    MemoryStorage storage;
    ASSERT_TRUE(storage.openBuffer(IStorage::ModeReadWrite, bytes, sizeof bytes));
    // From position 2 only three of the five bytes are left, so "abc" is written and the rest
    // dropped. Closing leaves the caller's buffer as it is.
    storage.seek64(2, IStorage::FromStart);
    EXPECT_EQ(storage.write("abcdef", 6), 3u);
    EXPECT_EQ(storage.state, IStorage::StateError);
    EXPECT_EQ(std::string(bytes, 5), "12abc");
    storage.close();
    EXPECT_EQ(std::string(bytes, 5), "12abc");
}

TEST(MemoryStorage, ReadOnlyExternalBufferRefusesWrites) {
    const char bytes[3] = {'x', 'y', 'z'};
    MemoryStorage storage;
    storage.openBuffer(IStorage::ModeRead, bytes, sizeof bytes);
    EXPECT_EQ(storage.write("a", 1), 0u);
    EXPECT_EQ(storage.state, IStorage::StateError);
    EXPECT_EQ(std::string(bytes, 3), "xyz");
}

TEST(MemoryStorage, ReadPastTheEndGivesWhatRemainsAndFails) {
    const char bytes[4] = {'a', 'b', 'c', 'd'};
    MemoryStorage storage;
    storage.openBuffer(IStorage::ModeRead, bytes, sizeof bytes);
    storage.seek64(1, IStorage::FromStart);
    // Zeroed so that the three bytes read are followed by a zero and can be compared as a string.
    char out[8] = {};
    EXPECT_EQ(storage.read(out, 8), 3u);
    EXPECT_EQ(std::string(out), "bcd");
    EXPECT_EQ(storage.state, IStorage::StateError);
    EXPECT_EQ(storage.read(out, 1), 0u);
}

TEST(MemoryStorage, SeeksWithinAndBeyondTheCapacity) {
    MemoryStorage storage;
    storage.open(IStorage::ModeReadWrite, 10, 0);

    // The position may equal the capacity but not pass it; a refused seek leaves it where it was.
    storage.seek64(10, IStorage::FromStart);
    EXPECT_EQ(storage.state, IStorage::StateEnd);
    storage.seek64(1, IStorage::FromCurrent);
    EXPECT_EQ(storage.state, IStorage::StateError);
    EXPECT_EQ(storage.tell64(), 10);

    // Relative seeks are refused in error, absolute ones are made and clear it.
    storage.seek64(-5, IStorage::FromCurrent);
    EXPECT_EQ(storage.tell64(), 10);
    storage.seek64(-4, IStorage::FromEnd);
    EXPECT_EQ(storage.tell64(), 6);
    EXPECT_EQ(storage.state, IStorage::StateGood);

    // From 6 this would land at -1.
    storage.seek64(-7, IStorage::FromCurrent);
    EXPECT_EQ(storage.state, IStorage::StateError);
    EXPECT_EQ(storage.tell64(), 6);

    storage.seek64(0, IStorage::FromEnd);
    EXPECT_EQ(storage.tell64(), 10);
    // Adding this to the end, 10, overflows a signed 64-bit value, so the range has to be checked
    // without forming the sum.
    storage.seek64(INT64_MAX, IStorage::FromEnd);
    EXPECT_EQ(storage.state, IStorage::StateError);
    EXPECT_EQ(storage.tell64(), 10);
}

TEST(MemoryStorage, ClosedStorageRefusesEverything) {
    MemoryStorage storage;
    storage.open(IStorage::ModeReadWrite, 8, 8);
    EXPECT_EQ(storage.close(), 0);
    char byte = 0;
    EXPECT_FALSE(storage.isOpen());
    EXPECT_EQ(storage.read(&byte, 1), 0u);
    EXPECT_EQ(storage.write(&byte, 1), 0u);
    EXPECT_EQ(storage.tell64(), -1);
    // An absolute seek clears an error but must not clear the closed state.
    storage.seek64(0, IStorage::FromStart);
    EXPECT_EQ(storage.state, IStorage::StateClosed);
}

TEST(MemoryStorage, GrowingWriteInTheMiddleKeepsTheBytesBefore) {
    MemoryStorage storage;
    storage.open(IStorage::ModeReadWrite, 0, 4);
    // Fills the first 4 bytes exactly, so only the next write grows the storage: it ends at 2 + 4
    // = 6, which rounds up to 8. Growing has to carry "ab" over, while "cd" is overwritten.
    storage.write("abcd", 4);
    storage.seek64(2, IStorage::FromStart);
    storage.write("XYZW", 4);
    EXPECT_EQ(storage.getCapacity(), 8u);
    // Compares six bytes only, as the last two of the eight were never written.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(storage.data()), 6), "abXYZW");
}

} // namespace
