// Clipboard formats without a clipboard: the handles and their equality, the byte layouts of the native
// blocks and MIME entries, the side a format takes, and dragged-object type ids.
#include "framework/ClipBoardFormat_UIA.h"
#include "framework/TransferData_UIA.h"
#include "framework/tests/UiaTestSupport.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace OV::UIA;

class ClipBoardFormatTest : public testing::Test {
protected:
    void SetUp() override { markQtInput(); }
    void TearDown() override { markQtInput(); }
};

TEST_F(ClipBoardFormatTest, TheSixHandlesNameTheirFormats) {
    EXPECT_EQ(DETAIL::textFormatHandle(true).name(), "text/plain");
    EXPECT_EQ(DETAIL::fileListFormatHandle(true).name(), "text/uri-list");
    EXPECT_FALSE(DETAIL::textFormatHandle(true).nativeId().has_value());
    EXPECT_EQ(DETAIL::textFormatHandle(false).name(), "orvalis.unicodetext");
    EXPECT_EQ(DETAIL::textFormatHandle(false).nativeId(), std::optional<uint16_t>(13));
    EXPECT_EQ(DETAIL::fileListFormatHandle(false).name(), "orvalis.filelist");
    EXPECT_EQ(DETAIL::fileListFormatHandle(false).nativeId(), std::optional<uint16_t>(15));

    const QString uuid = "[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}";
    const QString mime = DETAIL::internalFormatHandle(true).name();
    const QString native = DETAIL::internalFormatHandle(false).name();
    EXPECT_TRUE(QRegularExpression("^raw/x-ov-internal-clipboard-" + uuid + "$").match(mime).hasMatch())
        << mime.toStdString();
    EXPECT_TRUE(QRegularExpression("^orvalis\\." + uuid + "$").match(native).hasMatch())
        << native.toStdString();
    // Two draws, not one UUID used twice.
    EXPECT_NE(mime.right(36), native.right(36));
    const std::optional<uint16_t> id = DETAIL::internalFormatHandle(false).nativeId();
    ASSERT_TRUE(id.has_value());
    EXPECT_GE(*id, 0xC000);
    // Registration is by name: the same name, the same id.
    EXPECT_EQ(DETAIL::registerNativeFormat(native), *id);
    EXPECT_NE(DETAIL::registerNativeFormat("orvalis.other"), *id);
}

TEST_F(ClipBoardFormatTest, HandleEquality) {
    const ClipBoardFormatHandle sameNameNative("orvalis.unicodetext");
    const QClipBoardFormatHandle sameNameMime("orvalis.unicodetext");
    const QClipBoardFormatHandle emptyMime("");
    const ClipBoardFormatHandle none;
    struct Case {
        const ClipBoardFormatHandle* a;
        const ClipBoardFormatHandle* b;
        bool equal;
    } cases[] = {
        {&DETAIL::textFormatHandle(true), &DETAIL::textFormatHandle(true), true},
        // The same non-empty name, only one of them with a native id.
        {&sameNameMime, &DETAIL::textFormatHandle(false), true},
        {&DETAIL::textFormatHandle(false), &sameNameMime, true},
        // One kind's two sides differ.
        {&DETAIL::textFormatHandle(true), &DETAIL::textFormatHandle(false), false},
        {&DETAIL::fileListFormatHandle(false), &DETAIL::fileListFormatHandle(true), false},
        {&DETAIL::internalFormatHandle(true), &DETAIL::internalFormatHandle(false), false},
        // Equal native ids, whatever the names.
        {&sameNameNative, &DETAIL::textFormatHandle(false), true},
        // An empty name is never a match; without ids nothing else is.
        {&emptyMime, &emptyMime, false},
        {&none, &none, false},
        {&DETAIL::textFormatHandle(false), &DETAIL::fileListFormatHandle(false), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a->equals(*c.b), c.equal)
            << c.a->name().toStdString() << " / " << c.b->name().toStdString();
}

TEST_F(ClipBoardFormatTest, AFormatKeepsTheSideItWasBuiltOn) {
    TextClipBoardFormat qtText;
    EXPECT_EQ(&qtText.handle(), &DETAIL::textFormatHandle(true));
    markNativeInput();
    TextClipBoardFormat nativeText;
    FileListClipBoardFormat nativeList;
    InternalClipBoardFormat nativeInternal;
    EXPECT_EQ(&nativeText.handle(), &DETAIL::textFormatHandle(false));
    EXPECT_EQ(&nativeList.handle(), &DETAIL::fileListFormatHandle(false));
    EXPECT_EQ(&nativeInternal.handle(), &DETAIL::internalFormatHandle(false));
    // Built on the Qt side, read on the native one: there is no native clipboard to read.
    EXPECT_FALSE(qtText.readFromClipBoard());
    // Native-side outgoing data carries nothing.
    EXPECT_EQ(TransferData::fromFormat(nativeText)->mimeData(), nullptr);
}

TEST_F(ClipBoardFormatTest, TextBlocksAreLittleEndianUnitsWithOneZeroUnit) {
    TextClipBoardFormat text("abc");
    ASSERT_EQ(text.rawSize(), 8u);
    std::vector<uint8_t> block(text.rawSize(), 0xEE);
    text.writeRaw(block.data());
    EXPECT_EQ(block, (std::vector<uint8_t>{0x61, 0, 0x62, 0, 0x63, 0, 0, 0}));

    struct Case {
        std::vector<uint8_t> bytes;
        std::string text;
    } cases[] = {
        {{0x61, 0, 0x62, 0}, "ab"},      // no terminating unit: every unit of the block
        {{0x61, 0, 0, 0, 0x62, 0}, "a"}, // up to the first 0 unit
        {{0x61, 0, 0x62}, "a"},          // an odd byte is no unit
        {{0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}, "\xC3\xA9\xF0\x9F\x98\x80"}, // é and a surrogate pair
        {{}, ""},
    };
    for (const Case& c : cases) {
        TextClipBoardFormat read("old");
        EXPECT_TRUE(read.readRaw(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(read.text(), c.text);
    }
    // Invalid UTF-8 is skipped, not kept.
    EXPECT_EQ(TextClipBoardFormat("a\xFF"
                                  "b")
                  .text(),
              "ab");
}

TEST_F(ClipBoardFormatTest, InternalBytesAreBigEndianInMimeDataAndLittleEndianNatively) {
    const QString name = DETAIL::internalFormatHandle(true).name();
    QMimeData mime;
    mime.setData(name, QByteArray::fromHex("0000000000000001"
                                           "0000000000000002"));
    InternalClipBoardFormat format;
    format.fromMimeData(&mime);
    EXPECT_EQ(format.object(), 1u);
    EXPECT_EQ(format.sourceWindow(), 2u);

    std::vector<uint8_t> block(format.rawSize());
    format.writeRaw(block.data());
    EXPECT_EQ(block, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    InternalClipBoardFormat fromBlock;
    EXPECT_TRUE(fromBlock.readRaw(block.data(), block.size()));
    EXPECT_EQ(fromBlock.object(), 1u);
    EXPECT_EQ(fromBlock.sourceWindow(), 2u);
    EXPECT_FALSE(fromBlock.readRaw(block.data(), 15));

    // A short entry reads its missing bytes as 0; what it writes is always 16 bytes.
    mime.setData(name, QByteArray::fromHex("0102"));
    format.fromMimeData(&mime);
    EXPECT_EQ(format.object(), 0x0102000000000000u);
    EXPECT_EQ(format.sourceWindow(), 0u);
    std::unique_ptr<QMimeData> out(format.toMimeData());
    EXPECT_EQ(out->data(name).toHex(), "0102000000000000"
                                       "0000000000000000");
}

TEST_F(ClipBoardFormatTest, FileListsTakeOnlyLocalFilesFromUrls) {
    QMimeData mime;
    mime.setUrls({QUrl("https://example.org/sound.wav"), QUrl::fromLocalFile("/srv/sounds/pad one.wav"),
                  QUrl("file:"), QUrl::fromLocalFile(QString::fromUtf8("/srv/\xC3\xBC.wav"))});
    FileListClipBoardFormat list({"/left/over"});
    list.fromMimeData(&mime);
    EXPECT_EQ(list.paths(),
              (std::vector<std::filesystem::path>{"/srv/sounds/pad one.wav", "/srv/\xC3\xBC.wav"}));

    std::unique_ptr<QMimeData> out(list.toMimeData());
    ASSERT_EQ(out->urls().size(), 2);
    EXPECT_EQ(out->urls()[1].toLocalFile().toStdString(), "/srv/\xC3\xBC.wav");
    EXPECT_TRUE(out->hasFormat("text/uri-list"));
}

TEST_F(ClipBoardFormatTest, OutgoingDataHoldsEachFormatUnderItsName) {
    {
        const TextClipBoardFormat text("Pad \xE2\x99\xAA");
        auto transfer = TransferData::fromFormat(text);
        ASSERT_NE(transfer->mimeData(), nullptr);
        EXPECT_EQ(transfer->mimeData()->text().toStdString(), "Pad \xE2\x99\xAA");
        TextClipBoardFormat back;
        EXPECT_TRUE(transfer->getData(back));
        EXPECT_EQ(back.text(), "Pad \xE2\x99\xAA");
        // Text is not a file list.
        FileListClipBoardFormat list;
        EXPECT_FALSE(transfer->getData(list));
        EXPECT_FALSE(transfer->hasFormat(DETAIL::fileListFormatHandle(true)));
    }
    {
        const FileListClipBoardFormat list({"/a/b c.wav"});
        auto transfer = TransferData::fromFormat(list);
        EXPECT_EQ(transfer->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile("/a/b c.wav")});
    }
    {
        const QString name = DETAIL::internalFormatHandle(true).name();
        QMimeData seed;
        seed.setData(name, QByteArray::fromHex("00000000000000050000000000000007"));
        InternalClipBoardFormat internal;
        internal.fromMimeData(&seed);
        auto transfer = TransferData::fromFormat(internal);
        EXPECT_EQ(transfer->mimeData()->formats(), QStringList{name});
        EXPECT_EQ(transfer->mimeData()->data(name).toHex(), "00000000000000050000000000000007");
    }
    {
        // The received side keeps a copy of its own: the event's data may go.
        auto source = std::make_unique<QMimeData>();
        source->setText("copied");
        TransferData received(source.get());
        source.reset();
        TextClipBoardFormat text;
        EXPECT_TRUE(received.getData(text));
        EXPECT_EQ(text.text(), "copied");
        TransferData empty(nullptr);
        EXPECT_FALSE(empty.hasFormat(DETAIL::textFormatHandle(true)));
    }
}

// Only meaningful as the first ids of a process: run by the test below in a process of its own.
TEST(DragDropTypeIds, DISABLED_FirstIdsOfAProcess) {
    EXPECT_EQ(dragDropTypeId("preset row"), 0xFBF97C35AF7FAE00u);
    EXPECT_EQ(dragDropTypeId("sample row"), 0xFBF97C35AF7FAE01u);
    EXPECT_EQ(dragDropTypeId("preset row"), 0xFBF97C35AF7FAE00u);
}

TEST(DragDropTypeIds, CountFromTheHashOfTheMakersName) {
    UiaTest::runInOwnProcess("DragDropTypeIds.DISABLED_FirstIdsOfAProcess", {});
}

} // namespace
