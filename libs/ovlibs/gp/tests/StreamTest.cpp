/*
 * Checks the byte layout that the typed stream calls produce and how they behave on short, forged
 * or malformed input. Most tests write into a memory storage, compare the raw bytes, seek back to
 * the start and read the values again. Others open a prepared buffer, a window on another storage
 * or a file. Byte order 1 puts the lowest byte first and order 2 the highest, and a reader must
 * use the order the writer had. Failure shows in the stream's state as well as in the zero or
 * empty result.
 */
#include "gp/Stream_GP.h"

#include "gp/FileStream_GP.h"
#include "gp/MemoryStream_GP.h"
#include "gp/RangeLimitingStorage_GP.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using OV::GP::IStorage;
using OV::GP::MemoryStorage;
using OV::GP::MemoryStream;
using OV::GP::Stream;
using OvGpStorageTests::writtenBytes;

namespace {

using Bytes = std::vector<uint8_t>;

// One typed value: how to write it, the bytes it gives in order 1, and how to check it on reading.
struct ValueCase {
    const char* name;
    // Returns the number of bytes written, which the test compares with the size of littleEndian.
    std::function<uint64_t(Stream&)> write;
    Bytes littleEndian;
    std::function<bool(Stream&)> readsBack;
};

// Reverses the whole sequence, which gives the other byte order only because each case holds a
// single value: {0x34, 0x12} becomes {0x12, 0x34}.
Bytes reversedPerValue(const Bytes& bytes) {
    return {bytes.rbegin(), bytes.rend()};
}

// Some cases cannot be checked with a plain comparison. Negative zero equals zero, so its sign bit
// is tested; a NaN is unequal even to itself, so its 64 bits are compared, payload included. The
// int8 case reads back unsigned, where -2 appears as 0xFE.
const std::vector<ValueCase>& valueCases() {
    static const std::vector<ValueCase> cases = {
        {"uint8",
         [](Stream& s) { return s.writeUInt8(0xA5); },
         {0xA5},
         [](Stream& s) { return s.readUInt8() == 0xA5; }},
        {"int8",
         [](Stream& s) { return s.writeInt8(-2); },
         {0xFE},
         [](Stream& s) { return s.readUInt8() == 0xFE; }},
        {"uint16",
         [](Stream& s) { return s.writeUInt16(0x1234); },
         {0x34, 0x12},
         [](Stream& s) { return s.readUInt16() == 0x1234; }},
        {"int32",
         [](Stream& s) { return s.writeInt32(-2); },
         {0xFE, 0xFF, 0xFF, 0xFF},
         [](Stream& s) { return s.readInt32() == -2; }},
        {"uint32",
         [](Stream& s) { return s.writeUInt32(1); },
         {0x01, 0x00, 0x00, 0x00},
         [](Stream& s) { return s.readUInt32() == 1; }},
        {"uint32high",
         [](Stream& s) { return s.writeUInt32(0xDEADBEEF); },
         {0xEF, 0xBE, 0xAD, 0xDE},
         [](Stream& s) { return s.readUInt32() == 0xDEADBEEF; }},
        {"uint64",
         [](Stream& s) { return s.writeUInt64(0x0102030405060708ull); },
         {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01},
         [](Stream& s) { return s.readUInt64() == 0x0102030405060708ull; }},
        {"float",
         [](Stream& s) { return s.writeFloat(1.0f); },
         {0x00, 0x00, 0x80, 0x3F},
         [](Stream& s) { return s.readFloat() == 1.0f; }},
        {"floatNegativeZero",
         [](Stream& s) { return s.writeFloat(-0.0f); },
         {0x00, 0x00, 0x00, 0x80},
         [](Stream& s) { return std::signbit(s.readFloat()); }},
        {"double",
         [](Stream& s) { return s.writeDouble(-2.5); },
         {0, 0, 0, 0, 0, 0, 0x04, 0xC0},
         [](Stream& s) { return s.readDouble() == -2.5; }},
        {"doubleNaNPayload",
         [](Stream& s) { return s.writeDouble(std::bit_cast<double>(0x7FF8000000000123ull)); },
         {0x23, 0x01, 0, 0, 0, 0, 0xF8, 0x7F},
         [](Stream& s) { return std::bit_cast<uint64_t>(s.readDouble()) == 0x7FF8000000000123ull; }},
    };
    return cases;
}

TEST(Stream, EveryTypedValueHasItsLayoutAndRoundTripsInBothOrders) {
    for (const ValueCase& c : valueCases()) {
        for (int32_t order : {1, 2}) {
            MemoryStream stream;
            // The storage starts with no room, so it has to grow while the value is being written.
            stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 1);
            stream.setByteOrder(order);
            EXPECT_EQ(c.write(stream), c.littleEndian.size()) << c.name;
            const Bytes expected = order == 1 ? c.littleEndian : reversedPerValue(c.littleEndian);
            // writtenBytes stops at the current position, so this must come before the seek back
            // to the start.
            EXPECT_EQ(writtenBytes(stream.memoryStorage), expected) << c.name << " order " << order;
            stream.memoryStorage.seek64(0, IStorage::FromStart);
            EXPECT_TRUE(c.readsBack(stream)) << c.name << " order " << order;
            // Reading has to consume exactly the bytes that writing produced.
            EXPECT_TRUE(stream.isAtEnd()) << c.name;
        }
    }
}

TEST(Stream, StringsHaveTheirLengthPrefix) {
    MemoryStream stream;
    stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 1);
    stream.writeString("");
    EXPECT_EQ(writtenBytes(stream.memoryStorage), Bytes({0, 0, 0, 0}));
    stream.setByteOrder(2);
    stream.writeString("ab");
    EXPECT_EQ(writtenBytes(stream.memoryStorage), Bytes({0, 0, 0, 0, 0, 0, 0, 2, 'a', 'b'}));
    stream.memoryStorage.seek64(0, IStorage::FromStart);
    stream.setByteOrder(1);
    EXPECT_EQ(stream.readString(), "");
    // The order must change back at the point where the writer changed it: in order 1 the prefix
    // 0, 0, 0, 2 would mean 33554432 bytes instead of 2.
    stream.setByteOrder(2);
    EXPECT_EQ(stream.readString(), "ab");
    EXPECT_FALSE(stream.hasFailed());
}

TEST(Stream, LongStringsRoundTrip) {
    // Multiplying by 7 runs through all 256 byte values, zero included, so the text survives only
    // if its length comes from the prefix and not from a terminator.
    std::string text(300000, 0);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>(i * 7);
    MemoryStream stream;
    stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 8192);
    stream.writeString(text);
    stream.memoryStorage.seek64(0, IStorage::FromStart);
    EXPECT_EQ(stream.readString(), text);
    EXPECT_FALSE(stream.hasFailed());
}

TEST(Stream, CStringHasAByteLengthAndATerminator) {
    // Three strings in a row: length 0, length 3 with its characters, and length 9 with a single
    // byte left. The last gives an empty string rather than the partial "a", and sets the failure.
    const uint8_t bytes[] = {0, 3, 'x', 'y', 'z', 9, 'a'};
    MemoryStream stream;
    stream.memoryStorage.openBuffer(IStorage::ModeRead, bytes, sizeof bytes);
    auto empty = stream.readCString();
    EXPECT_EQ(empty[0], 0);
    auto text = stream.readCString();
    EXPECT_STREQ(text.get(), "xyz");
    EXPECT_FALSE(stream.hasFailed());
    auto cut = stream.readCString();
    EXPECT_STREQ(cut.get(), "");
    EXPECT_TRUE(stream.hasFailed());
}

// A length that promises more than the storage holds fails without taking memory for it.
TEST(Stream, ForgedLengthsFailInsteadOfAllocating) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(Stream&)> read;
    };
    // The promised lengths are 4294967295 with two bytes present, 3 with two present, and 200 with
    // one present. Being short by one byte fails just like the huge count, and no partial text is
    // returned.
    const std::vector<Case> cases = {
        {"string", {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}, [](Stream& s) { EXPECT_EQ(s.readString(), ""); }},
        {"stringOneShort", {3, 0, 0, 0, 'a', 'b'}, [](Stream& s) { EXPECT_EQ(s.readString(), ""); }},
        {"cstring", {200, 'a'}, [](Stream& s) { EXPECT_STREQ(s.readCString().get(), ""); }},
    };
    for (const Case& c : cases) {
        MemoryStream stream;
        stream.memoryStorage.openBuffer(IStorage::ModeRead, c.bytes.data(), c.bytes.size());
        c.read(stream);
        EXPECT_TRUE(stream.hasFailed()) << c.name;
    }
}

// Windows do not report their end on reads of their own, so the stream marks a cut payload.
TEST(Stream, CutPayloadThroughAWindowIsAFailure) {
    // The inner storage holds the whole string, a prefix of 10 and ten characters. The window ends
    // after 8 bytes, leaving only "abcd" of the payload, so the cut comes from the window alone.
    const uint8_t bytes[] = {10, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
    MemoryStorage inner;
    inner.openBuffer(IStorage::ModeRead, bytes, sizeof bytes);
    OV::GP::RangeLimitingStorage window;
    window.open(0, 8, &inner, false);
    Stream stream(&window);
    EXPECT_EQ(stream.readString(), "");
    EXPECT_TRUE(stream.hasFailed());
}

TEST(Stream, StateQueries) {
    // Without a storage the stream counts as failed but not as at its end; reads give 0 and writes
    // report 0 bytes.
    Stream detached;
    EXPECT_TRUE(detached.hasFailed());
    EXPECT_FALSE(detached.isAtEnd());
    EXPECT_EQ(detached.getState(), 0);
    EXPECT_EQ(detached.readUInt32(), 0u);
    EXPECT_EQ(detached.writeUInt32(5), 0u);

    // Here a storage exists but was never opened, which gives the same two answers.
    MemoryStream closed;
    EXPECT_TRUE(closed.hasFailed());
    EXPECT_FALSE(closed.isAtEnd());

    MemoryStream stream;
    // Room for four bytes and no growth. The first write fills it, which is the end but not yet a
    // failure; the fifth byte is what fails.
    stream.memoryStorage.open(IStorage::ModeReadWrite, 4, 0);
    EXPECT_FALSE(stream.hasFailed());
    stream.writeUInt32(7);
    EXPECT_TRUE(stream.isAtEnd());
    EXPECT_FALSE(stream.hasFailed());
    stream.writeUInt8(1);
    EXPECT_TRUE(stream.hasFailed());
    EXPECT_EQ(stream.getState(), IStorage::StateError);
}

TEST(Stream, ShortReadGivesZeroForTheMissingBytes) {
    const uint8_t bytes[] = {0x11, 0x22};
    MemoryStream stream;
    stream.memoryStorage.openBuffer(IStorage::ModeRead, bytes, sizeof bytes);
    // The two bytes present fill the low half, giving 0x00002211. Unlike a cut string, a cut
    // number keeps what was read, so callers must ask hasFailed to tell it from a real value.
    EXPECT_EQ(stream.readUInt32(), 0x2211u);
    EXPECT_TRUE(stream.hasFailed());
}

TEST(FileStream, WritesAndReadsThroughItsOwnFile) {
    OvGpStorageTests::TempFolder folder;
    {
        // The inner block destroys the writing stream before the same file is opened for reading.
        OV::GP::FileStream stream;
        ASSERT_TRUE(stream.fileStorage.open(folder / "values", IStorage::ModeWrite));
        stream.writeUInt32(42);
        stream.writeString("halvion");
    }
    OV::GP::FileStream stream;
    ASSERT_TRUE(stream.fileStorage.open(folder / "values", IStorage::ModeRead));
    EXPECT_EQ(stream.readUInt32(), 42u);
    EXPECT_EQ(stream.readString(), "halvion");
    EXPECT_FALSE(stream.hasFailed());
}

TEST(FileStream, ReadsThroughAnItemStorageItOwns) {
    OvGpStorageTests::TempFolder folder;
    {
        OV::GP::FileStream stream;
        stream.fileStorage.open(folder / "container", IStorage::ModeWrite);
        // The length is passed explicitly because the data contains zero bytes. Four filler bytes
        // come first, then the value 5 in order 1.
        stream.write("....\x05\x00\x00\x00", 8);
    }
    OV::GP::FileStream stream;
    ASSERT_TRUE(stream.fileStorage.open(folder / "container", IStorage::ModeRead));
    stream.fileStorage.seek64(4, IStorage::FromStart);
    auto item = std::make_unique<OV::GP::RangeLimitingStorage>();
    ASSERT_TRUE(item->open(4, 4, &stream.fileStorage, false));
    // The stream takes ownership of the window, leaving item empty, so the pointer to read through
    // has to come from the return value. From here on reads go through the window and not straight
    // to the file.
    stream.storage = stream.setItemStorage(std::move(item));
    EXPECT_EQ(stream.readUInt32(), 5u);
    EXPECT_TRUE(stream.isAtEnd());
}

} // namespace

namespace {

// Builds the expected bytes unit by unit, without writeWideString, so the tests have an
// independent result to compare with. The prefix counts units, not bytes: the single unit 0x00E9
// in order 1 gives 1, 0, 0, 0, 0xE9, 0.
Bytes wideBytes(const std::vector<uint16_t>& units, int32_t order) {
    MemoryStream stream;
    stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 1);
    stream.setByteOrder(order);
    stream.writeUInt32(static_cast<uint32_t>(units.size()));
    for (uint16_t unit : units)
        stream.writeUInt16(unit);
    return writtenBytes(stream.memoryStorage);
}

TEST(Stream, WideStringsAreCountedUtf16Units) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint16_t> units;
    };
    // The count in the prefix can differ from the length of the UTF-8 text in either example: the
    // two bytes of the accented letter become one unit, and the four bytes of the last case become
    // two, a surrogate pair.
    const std::vector<Case> cases = {
        {"empty", "", {}},
        {"latin", "\xC3\xA9", {0x00E9}},
        {"ascii", "Halvion", {'H', 'a', 'l', 'v', 'i', 'o', 'n'}},
        {"outsideTheBasicPlane", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
    };
    for (const Case& c : cases) {
        for (int32_t order : {1, 2}) {
            MemoryStream stream;
            stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 1);
            stream.setByteOrder(order);
            stream.writeWideString(c.text);
            EXPECT_EQ(writtenBytes(stream.memoryStorage), wideBytes(c.units, order))
                << c.name << " " << order;
            stream.memoryStorage.seek64(0, IStorage::FromStart);
            EXPECT_EQ(stream.readWideString(), c.text) << c.name << " " << order;
            EXPECT_FALSE(stream.hasFailed());
        }
    }
}

TEST(Stream, WideStringConversionsAreLenient) {
    // Malformed UTF-8 is dropped on writing, an unpaired surrogate on reading.
    MemoryStream stream;
    stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 1);
    // The literal is split so that the b is not taken as another hex digit of the escape.
    stream.writeWideString("a\xFF"
                           "b");
    // The prefix is 2: the dropped byte is not counted.
    EXPECT_EQ(writtenBytes(stream.memoryStorage), wideBytes({'a', 'b'}, 1));

    const Bytes lone = wideBytes({'A', 0xD800, 'B', 'C'}, 1);
    MemoryStream reader;
    reader.memoryStorage.openBuffer(IStorage::ModeRead, lone.data(), lone.size());
    // The unit after the lone high surrogate goes with it, so 'B' is lost too and reading resumes
    // at 'C'. The stream does not count this as a failure.
    EXPECT_EQ(reader.readWideString(), "AC");
    EXPECT_FALSE(reader.hasFailed());
}

TEST(Stream, LongWideStringsMatchTheShortPath) {
    for (int32_t order : {1, 2}) {
        std::string text;
        for (int i = 0; i < 1024; ++i)
            text += static_cast<char>('a' + i % 26);
        text.replace(1000, 1, "\xE2\x82\xAC"); // still 1024 units: the euro sign is one unit
        MemoryStream stream;
        stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 1024);
        stream.setByteOrder(order);
        // Cuts by bytes, not units. The euro sign fills bytes 1000 to 1002, so the cut leaves it
        // whole and gives 1018 units.
        const std::string shorter = text.substr(0, 1020);
        stream.writeWideString(text);
        stream.writeWideString(shorter);
        stream.writeWideString(std::string(3000, 'z'));
        stream.memoryStorage.seek64(0, IStorage::FromStart);
        // The text is 1026 bytes long but 1024 units, and the prefix must hold the latter. Reading
        // it moves the position, hence the second seek before the strings are read.
        EXPECT_EQ(stream.readUInt32(), 1024u);
        stream.memoryStorage.seek64(0, IStorage::FromStart);
        // The three strings lie back to back, so a read that took too many or too few bytes would
        // spoil the next one.
        EXPECT_EQ(stream.readWideString(), text);
        EXPECT_EQ(stream.readWideString(), shorter);
        EXPECT_EQ(stream.readWideString(), std::string(3000, 'z'));
        EXPECT_FALSE(stream.hasFailed());
    }
}

TEST(Stream, ForgedWideCountsFail) {
    // The counts are 2147483647 units with one present, 2 units with three of their four bytes
    // present, and 1024 units with one present. Half a unit missing is enough to fail, and the
    // complete 'a' before it is not returned.
    for (Bytes bytes : {Bytes{0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, Bytes{2, 0, 0, 0, 'a', 0, 'b'},
                        Bytes{0x00, 0x04, 0, 0, 'a', 0}}) {
        MemoryStream stream;
        stream.memoryStorage.openBuffer(IStorage::ModeRead, bytes.data(), bytes.size());
        EXPECT_EQ(stream.readWideString(), "");
        EXPECT_TRUE(stream.hasFailed());
    }
}

} // namespace
