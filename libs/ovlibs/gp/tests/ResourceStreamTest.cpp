/*
 * Reads a resource built into the program through a stream, and checks what happens when the
 * lookup finds nothing. The bytes are registered under a name and a number, and open must be given
 * both to find them. Registration therefore comes first in each test.
 */
#include "gp/ResourceStream_GP.h"

#include "gp/EmbeddedResource_GP.h"
#include "gp/InternedName_GP.h"

#include <gtest/gtest.h>

using OV::GP::IStorage;
using OV::GP::ResourceStream;

namespace {

// Registered once for the whole test program; names are unique to these tests.
const uint8_t resourceBytes[] = {7, 0, 0, 0, 'p', 'i', 'x', 'e', 'l', 's', '!'};

void registerTestResource() {
    // The static initializer runs once per program, so every test can call this in whatever order
    // the tests run.
    static const bool registered = [] {
        OV::GP::registerResource(OV::GP::internName("OVGP_STORAGE_TEST"),
                                 OV::GP::internName("IDT_OVGP_STORAGE_TEST_1"), 12,
                                 OV::GP::EmbeddedResource{resourceBytes, sizeof resourceBytes});
        return true;
    }();
    (void)registered;
}

TEST(ResourceStream, ReadsTheRegisteredBytesInPlace) {
    registerTestResource();
    ResourceStream stream;
    ASSERT_TRUE(stream.open(nullptr, 12, "OVGP_STORAGE_TEST"));
    EXPECT_EQ(stream.resourceStorage.mode, IStorage::ModeRead);
    EXPECT_EQ(stream.readString(), "pixels!");
    // The 4-byte length 7 and the seven characters make up all 11 bytes.
    EXPECT_TRUE(stream.isAtEnd());

    stream.resourceStorage.seek64(0, IStorage::FromEnd);
    EXPECT_EQ(stream.resourceStorage.tell64(), int64_t(sizeof resourceBytes));
    // Skips the length prefix, landing on the first character.
    stream.resourceStorage.seek64(4, IStorage::FromStart);
    EXPECT_EQ(stream.readUInt8(), 'p');

    // The bytes belong to the registry: writes are refused.
    EXPECT_EQ(stream.writeUInt8('X'), 0u);
    EXPECT_TRUE(stream.hasFailed());
    // Reading 'p' at index 4 left the position at 5, where the refused write would have landed.
    EXPECT_EQ(resourceBytes[5], 'i');
}

TEST(ResourceStream, UnknownResourceFailsWithAMessage) {
    registerTestResource();
    ResourceStream stream;
    ::testing::internal::CaptureStderr();
    // Each call gets one half of the key right and the other wrong; neither half is enough alone.
    EXPECT_FALSE(stream.open(nullptr, 13, "OVGP_STORAGE_TEST"));
    EXPECT_FALSE(stream.open(nullptr, 12, "OVGP_STORAGE_OTHER"));
    const std::string messages = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("cannot resolve resource: OVGP_STORAGE_TEST 13"), std::string::npos);
    EXPECT_NE(messages.find("cannot resolve resource: OVGP_STORAGE_OTHER 12"), std::string::npos);
    EXPECT_TRUE(stream.hasFailed());
    EXPECT_FALSE(stream.resourceStorage.isOpen());
}

} // namespace
