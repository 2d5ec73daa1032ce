// Values copied between column sets, binary columns through streams, and transactions.
#include "SoundDatabaseFixture.h"

#include "gp/MemoryStream_GP.h"

namespace OV::SND::TESTS {
namespace {

// Fills one column set with a text, a number, a list and binary data, copies it, and reads each
// kind back from the copy.
TEST_F(SoundDatabase, CopyValuesByKind) {
    DBPresetQueryBase source(db->getConnection(), db->getTableName(), db);
    ASSERT_TRUE(source.addColumn("Picture", KindBinaryData, 0));
    source.setText("doc_name", "Lead");
    source.setInt("Rating", 4);
    source.setList("Color", {"Red", "Blue"});
    source.setText("Bankname", "Factory");
    // The bytes include 0, which would end a C string, and 39, the apostrophe, which would end an
    // SQL literal, so they survive only if the column encodes them.
    const uint8_t bytes[] = {0, 1, 39, 200, 255};
    OV::GP::MemoryStream in;
    in.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, bytes, sizeof bytes);
    ASSERT_TRUE(source.setBinaryFromStream("Picture", in));
    EXPECT_EQ(source.findColumn("Picture")->getSQLValue().front(), '\'');

    // The target takes its columns from the source, which is how it has "Picture" without adding
    // it.
    DBPresetQueryBase target(db->getConnection(), db->getTableName(), &source);
    ASSERT_TRUE(target.copyValues(source));
    std::string text;
    target.getText("doc_name", text);
    EXPECT_EQ(text, "Lead");
    int32_t n = 0;
    target.getInt("Rating", n);
    EXPECT_EQ(n, 4);
    std::vector<std::string> names;
    target.getList("Color", names);
    EXPECT_EQ(names, (std::vector<std::string>{"Red", "Blue"}));
    target.getText("Bankname", text);
    EXPECT_EQ(text, "Factory");
    OV::GP::MemoryStream out;
    out.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 16, 16);
    ASSERT_TRUE(target.writeBinaryToStream("Picture", out));
    // Five bytes in, five bytes out: the encoding leaves no padding or terminator behind.
    EXPECT_EQ(out.storage->tell64(), 5);
    EXPECT_EQ(std::vector<uint8_t>(out.memoryStorage.data(), out.memoryStorage.data() + 5),
              std::vector<uint8_t>(bytes, bytes + 5));
    EXPECT_EQ(target.setAllModified(), 26);
}

TEST_F(SoundDatabase, DamagedBinaryAnswersFalse) {
    DBPresetQueryRequest r = request();
    ASSERT_TRUE(r.addColumn("Picture", KindBinaryData, 0));
    // The cast holds because the column was added as KindBinaryData. The encoded form is set
    // directly, so the refusal has to come from decoding.
    static_cast<PresetManagerBinaryData*>(r.findColumn("Picture"))
        ->assignEncoded(std::string("\x05\x01\x09", 3));
    OV::GP::MemoryStream out;
    out.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 16, 16);
    EXPECT_FALSE(r.writeBinaryToStream("Picture", out));
}

TEST_F(SoundDatabase, Transactions) {
    DBPresetQueryBase query(db->getConnection(), db->getTableName(), db);
    EXPECT_TRUE(query.setTransaction(true));
    EXPECT_TRUE(query.setTransaction(true)); // already open: nothing run
    // Two calls with true, one BEGIN: SQLite refuses a BEGIN inside an open transaction, so the
    // second call must not send another.
    EXPECT_EQ(takeStatements("BEGIN").size(), 1u);
    EXPECT_TRUE(query.setTransaction(false));
    DBPresetQueryBase unbound;
    // A query without a connection has nothing to begin a transaction on.
    EXPECT_FALSE(unbound.setTransaction(true));
    // An open transaction is committed when the query goes away.
    {
        DBPresetQueryBase writer(db->getConnection(), db->getTableName(), db);
        writer.setTransaction(true);
        // The row goes in through the database's own connection, the one the writer began its
        // transaction on, so it belongs to that transaction. It is looked up after the block, once
        // the writer is gone.
        db->getVeskSQLite().execDML("INSERT INTO OVPresetMgrTable(doc_name) VALUES(?);", {"kept"});
    }
    EXPECT_EQ(sqlite3("SELECT doc_name FROM OVPresetMgrTable;"), "kept");
}

} // namespace
} // namespace OV::SND::TESTS
