// The store of named binary entries.
#include "DatabaseFileFixture.h"
#include "SoundDatabaseFixture.h"

namespace OV::SND::TESTS {
namespace {

// Stores byte strings under a name in an SQLite table and reads them back, checking the return
// codes and, through the sqlite3 tool, the stored rows. A read returns the number of bytes copied,
// at most the buffer size, or -3 for a name with no entry and -1 for bad arguments or undecodable
// data. A second write under a name replaces the first, and a killed write must leave one whole
// entry.
TEST_F(SoundDatabase, CustomDataEntries) {
    uint8_t buffer[32] = {};
    EXPECT_EQ(db->getCustomData("state", buffer, sizeof buffer), -3);
    // Zero and 39, the apostrophe, are bytes that plain SQL text would trip over.
    const uint8_t four[4] = {0, 1, 39, 255};
    ASSERT_TRUE(db->setCustomData("state", four, 4));
    EXPECT_EQ(db->getCustomData("state", buffer, 32), 4);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), std::vector<uint8_t>(four, four + 4));
    uint8_t two[2] = {};
    EXPECT_EQ(db->getCustomData("state", two, 2), 2);
    EXPECT_EQ(two[1], 1);
    EXPECT_EQ(db->getCustomData("other", buffer, 32), -3);
    EXPECT_EQ(sqlite3("SELECT typeof(Data) FROM DBCustomDataTable;"), "text");

    // Shorter than the old value, so a length of 3 shows that no old fourth byte is left.
    const uint8_t second[3] = {7, 8, 9};
    ASSERT_TRUE(db->setCustomData("state", second, 3));
    EXPECT_EQ(sqlite3("SELECT count(*) FROM DBCustomDataTable WHERE Name = 'state';"), "1");
    EXPECT_EQ(db->getCustomData("state", buffer, 32), 3);
    EXPECT_EQ(buffer[0], 7);

    ASSERT_TRUE(db->setCustomData("O'Neil", four, 4));
    EXPECT_EQ(db->getCustomData("O'Neil", buffer, 32), 4);
}

// A write killed at any moment keeps the entry, old or new; it never goes missing.
TEST_F(SoundDatabase, KilledWriteKeepsTheEntry) {
    const uint8_t first[4] = {1, 2, 3, 4};
    // The entry must exist before the first round, since a child killed before its first write
    // leaves only this one.
    ASSERT_TRUE(db->setCustomData("state", first, 4));
    killAtRandomMoments(
        50, 30000,
        [&] {
            // The child opens its own connection, because an SQLite connection must not be carried
            // across fork.
            PresetManagerDB writer(file);
            writer.defineColumns();
            writer.getVeskSQLite().open(file.string());
            for (uint8_t n = 0;; ++n) {
                const uint8_t bytes[4] = {n, n, n, n};
                writer.setCustomData("state", bytes, 4);
            }
        },
        [&](int round) {
            EXPECT_EQ(sqlite3("SELECT count(*) FROM DBCustomDataTable WHERE Name = 'state';"), "1") << round;
            uint8_t buffer[8] = {};
            EXPECT_EQ(db->getCustomData("state", buffer, 8), 4) << round;
        });
}

TEST_F(SoundDatabase, CustomDataRefusals) {
    uint8_t buffer[8] = {};
    const uint8_t one = 1;
    EXPECT_EQ(db->getCustomData(nullptr, buffer, 8), -1);
    EXPECT_EQ(db->getCustomData("", buffer, 8), -1);
    // Nothing is stored under "x", yet the answer is -1 and not -3: the size is checked before the
    // lookup.
    EXPECT_EQ(db->getCustomData("x", buffer, 0), -1);
    EXPECT_FALSE(db->setCustomData(nullptr, &one, 1));
    EXPECT_FALSE(db->setCustomData("", &one, 1));
    EXPECT_FALSE(db->setCustomData("x", &one, 0));
    EXPECT_FALSE(db->getVeskSQLite().tableExists("DBCustomDataTable"));
}

TEST_F(SoundDatabase, CustomDataEveryByteAndDamagedText) {
    std::vector<uint8_t> all;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 256; ++i)
            all.push_back(static_cast<uint8_t>(i));
    ASSERT_TRUE(db->setCustomData("all", all.data(), static_cast<uint32_t>(all.size())));
    // Ten spare bytes let the returned 768 (3 x 256) be told from the buffer size, 778.
    std::vector<uint8_t> back(all.size() + 10);
    ASSERT_EQ(db->getCustomData("all", back.data(), static_cast<uint32_t>(back.size())),
              static_cast<int32_t>(all.size()));
    back.resize(all.size());
    EXPECT_EQ(back, all);
    // The sqlite3 tool sees the stored text: the offset byte, no apostrophes, no zero bytes.
    EXPECT_EQ(sqlite3("SELECT instr(Data, char(39)) FROM DBCustomDataTable WHERE Name = 'all';"), "0");
    sqlite3("INSERT INTO DBCustomDataTable VALUES('bad', char(5, 1, 7));"
            "INSERT INTO DBCustomDataTable VALUES('null', NULL);");
    // Both rows exist, so the answer is -1 rather than the -3 of a missing name.
    EXPECT_EQ(db->getCustomData("bad", back.data(), 8), -1);
    EXPECT_EQ(db->getCustomData("null", back.data(), 8), -1);
}

} // namespace
} // namespace OV::SND::TESTS
