/*
 * Checks a 64-bit name hash against known vectors, then the pool that turns texts into shared name
 * handles, then a registry of embedded resources that uses those handles as keys. A text goes
 * through internName() to a handle carrying its hash, and registerResource() files a data block
 * under both a name handle and a (type, id) pair. Lookups hand back the registered block or throw.
 * The registry is shared by the tests of one process, so each test registers under names and ids
 * of its own, and a registration has to come before its lookup.
 */
#include "gp/EmbeddedResource_GP.h"
#include "gp/InternedName_GP.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace OV::GP;

namespace {

// The input of CityHash's published test vectors: a fixed pseudo-random megabyte.
std::vector<char> cityHashTestData() {
    // The generator has to match the one behind the published hashes bit for bit. The sums and
    // products rely on unsigned 64-bit wrap-around, and b already uses the new a: the first round
    // makes a = 9 + 777 = 786 and b = 777 + 786 = 1563 before the mixing. Swapping any two steps
    // changes every later byte.
    const uint64_t k0 = 0xc3a5c85c97cb3127ULL;
    std::vector<char> data(1 << 20);
    uint64_t a = 9;
    uint64_t b = 777;
    for (size_t i = 0; i < data.size(); ++i) {
        a += b;
        b += a;
        a = (a ^ (a >> 41)) * k0;
        b = (b ^ (b >> 41)) * k0 + i;
        data[i] = static_cast<char>(static_cast<uint8_t>(b >> 37));
    }
    return data;
}

} // namespace

// Each length n reads its own stretch of the data, starting at n*n. The longest table row, 296,
// ends at 87616 + 296 = 87912, well inside the 1048576 bytes.
TEST(CityHash64, MatchesPublishedVectorsOnEveryLengthPath) {
    // CityHash64(data + n*n, n) from the CityHash 1.1 test table; the last one covers the whole megabyte.
    struct Case {
        size_t length;
        uint64_t hash;
    };
    const Case cases[] = {
        {0, 0x9ae16a3b2f90404fULL},   {1, 0x541150e87f415e96ULL},   {2, 0x0f3786a4b25827c1ULL},
        {3, 0xef923a7a1af78eabULL},   {4, 0x11df592596f41d88ULL},   {7, 0x1b5a063fb4c7f9f1ULL},
        {8, 0xa0f10149a0e538d6ULL},   {15, 0x44473e03be306c88ULL},  {16, 0x03ead5f21d344056ULL},
        {17, 0x6abbfde37ee03b5bULL},  {31, 0x55bdb0e71e3edebdULL},  {32, 0x0782fa1b08b475e7ULL},
        {33, 0xc5dc19b876d37a80ULL},  {63, 0x12807833c463737cULL},  {64, 0xe88419922b87176fULL},
        {65, 0x105191e0ec8f7f60ULL},  {72, 0xb0c48df14275265aULL},  {100, 0x6369163565814de6ULL},
        {128, 0xb2e23e8116c2ba9fULL}, {200, 0x07fc98006e25cac9ULL}, {296, 0xb56eb769ce0d9a8cULL},
    };
    const std::vector<char> data = cityHashTestData();
    for (const Case& c : cases)
        EXPECT_EQ(hashName64(data.data() + c.length * c.length, c.length), c.hash) << "length " << c.length;
    // The whole block is hashed from offset 0, since an n*n offset would lie far past its end.
    EXPECT_EQ(hashName64(data.data(), data.size()), 0x5fb5e48ac7b7fa4fULL);
}

TEST(InternedName, EqualTextsGiveOneHandleAndCarryTheirHash) {
    const InternedName a = internName("gp.resource.tracker");
    const InternedName b = internName(std::string("gp.resource.tracker"));
    const InternedName c = internName("gp.resource");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.text(), "gp.resource.tracker");
    EXPECT_STREQ(a.c_str(), "gp.resource.tracker");
    // 19 is the length of the text without its closing zero; counting the zero would give another
    // hash.
    EXPECT_EQ(a.hash(), hashName64("gp.resource.tracker", 19));
    EXPECT_EQ(std::hash<InternedName>()(a), a.hash());
}

TEST(InternedName, LengthCountsPastEmbeddedZeroBytes) {
    // The literal holds a, b, a zero byte and x. The explicit length of 4 is what carries the last
    // two bytes into the name; measured up to the first zero, all three names here would be the
    // same "ab".
    const InternedName a = internName("ab\0x", 4);
    const InternedName b = internName("ab\0y", 4);
    const InternedName c = internName("ab", 2);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.length(), 4u);
    EXPECT_EQ(a, internName("ab\0x", 4));
}

// A null pointer is accepted when the length is 0 and gives the same handle as "". A default-made
// handle also reads as "" but has hash 0 and compares unequal, so code that must tell "no name"
// from "empty name" has to ask isNull().
TEST(InternedName, EmptyTextIsAValidNameAndDefaultIsNull) {
    const InternedName empty = internName("", 0);
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.hash(), 0x9AE16A3B2F90404FULL);
    EXPECT_EQ(empty, internName(nullptr, 0));
    EXPECT_EQ(empty.text(), "");

    const InternedName none;
    EXPECT_TRUE(none.isNull());
    EXPECT_NE(none, empty);
    EXPECT_EQ(none.text(), "");
    EXPECT_EQ(none.hash(), 0u);
}

TEST(InternedName, ConcurrentInterningYieldsOneHandlePerText) {
    constexpr int kThreads = 8;
    constexpr int kNames = 500;
    // The outer vector gets its full size before any thread starts, so each thread appends only to
    // its own element and no lock is needed around the results.
    std::vector<std::vector<InternedName>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &seen] {
            for (int i = 0; i < kNames; ++i)
                seen[t].push_back(internName("concurrent." + std::to_string(i)));
        });
    }
    // Joining has to come before the comparison, which reads what the threads wrote, and before
    // the vector goes, because destroying a joinable std::thread ends the program.
    for (auto& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]);
}

TEST(InternedName, ManyLongNamesOutgrowTheStaticArenaBlock) {
    // 4000 names of about 100 bytes are far beyond the pool's first block.
    std::vector<InternedName> names;
    for (int i = 0; i < 4000; ++i)
        names.push_back(internName(std::string(90, 'n') + std::to_string(i)));
    // The check is a second pass, so the earliest handles are read after all later names have been
    // added. A pool that moved its texts while growing would fail here. ASSERT stops at the first
    // bad name instead of reporting thousands.
    for (int i = 0; i < 4000; ++i) {
        const std::string text = std::string(90, 'n') + std::to_string(i);
        ASSERT_EQ(names[i].text(), text);
        ASSERT_EQ(names[i], internName(text));
    }
}

namespace {
// The tests compare data pointers, not contents: the registry returns the address it was given, so
// the bytes have to outlive it. Arrays with static storage do.
const uint8_t kPictureBytes[] = {1, 2, 3, 4, 5};
const uint8_t kOtherBytes[] = {9, 8};
} // namespace

TEST(EmbeddedResource, FoundByNameAndByTypeAndId) {
    const InternedName picture = internName("PICTURE");
    registerResource(picture, internName("IDP_TEST_KNOB"), 7001, {kPictureBytes, sizeof kPictureBytes});

    const EmbeddedResource byName = findResourceByName(internName("IDP_TEST_KNOB"));
    EXPECT_EQ(byName.data, kPictureBytes);
    EXPECT_EQ(byName.size, sizeof kPictureBytes);
    const EmbeddedResource byId = findResourceById(picture, 7001);
    EXPECT_EQ(byId.data, kPictureBytes);
    EXPECT_EQ(byId.size, sizeof kPictureBytes);
}

TEST(EmbeddedResource, SameIdUnderAnotherTypeIsADifferentKey) {
    registerResource(internName("FRM"), internName("IDF_TEST_A"), 7100, {kPictureBytes, 1});
    registerResource(internName("FNT"), internName("IDF_TEST_B"), 7100, {kOtherBytes, 2});
    EXPECT_EQ(findResourceById(internName("FRM"), 7100).data, kPictureBytes);
    EXPECT_EQ(findResourceById(internName("FNT"), 7100).data, kOtherBytes);
}

TEST(EmbeddedResource, UnknownKeysThrowResourceNotFound) {
    // ADD_FAILURE is reached only if the lookup returns. An exception of another type is not
    // caught here and fails the test by itself.
    const auto expectNotFound = [](auto lookup) {
        try {
            lookup();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "resource not found");
        }
    };
    expectNotFound([] { findResourceByName(internName("IDP_NEVER_REGISTERED")); });
    expectNotFound([] { findResourceById(internName("PICTURE"), -424242); });
    expectNotFound([] { findResourceById(internName("NO_SUCH_TYPE"), 1); });
}

TEST(EmbeddedResource, ClashesThrowAndLeaveNothingHalfRegistered) {
    const InternedName pm = internName("PM");
    registerResource(pm, internName("THE_TEST_MANAGER"), 7200, {kPictureBytes, 5});

    struct Case {
        const char* name;
        int32_t id;
    };
    // A taken name with a free id, and a free name with a taken (type, id).
    const Case clashes[] = {{"THE_TEST_MANAGER", 7201}, {"THE_TEST_OTHER", 7200}};
    for (const Case& c : clashes) {
        try {
            registerResource(pm, internName(c.name), c.id, {kOtherBytes, 2});
            ADD_FAILURE() << c.name << " registered";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "resource already registered");
        }
    }
    // The free half of each failed pair must still be unknown, and the taken half must still lead
    // to the first block.
    EXPECT_THROW(findResourceById(pm, 7201), std::runtime_error);
    EXPECT_THROW(findResourceByName(internName("THE_TEST_OTHER")), std::runtime_error);
    EXPECT_EQ(findResourceByName(internName("THE_TEST_MANAGER")).data, kPictureBytes);
    EXPECT_EQ(findResourceById(pm, 7200).data, kPictureBytes);

    // Both keys are still free for a correct registration.
    registerResource(pm, internName("THE_TEST_OTHER"), 7201, {kOtherBytes, 2});
    EXPECT_EQ(findResourceById(pm, 7201).data, kOtherBytes);
}
