/*
 * Checks the chunked, optionally zlib-compressed document format in both directions.
 * DocumentWriter produces bytes with the library, DocumentBuilder lays them out by hand (other
 * byte order, older chunk forms, damage), and DocumentReader opens either kind from memory. A
 * current document is a 60-byte header followed by chunks, each with a 24-byte header and its
 * payload, and the fixed offsets in the tests rest on those sizes. Readers cross chunk borders
 * without being told, while tags, sizes, skips and seeks expose the borders. Later tests cut or
 * flip bytes and expect a failure, a short count or the intact content, except in raw payloads,
 * which carry no check.
 */
#include "gp/CompressedStream_GP.h"

#include "StorageTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

using OV::GP::CompressedFileStream;
using OV::GP::CompressedStorage;
using OV::GP::CompressedStream;
using OV::GP::IStorage;
using OV::GP::MemoryStream;
using OvGpStorageTests::bytesOf;
using OvGpStorageTests::writtenBytes;

namespace {

using Bytes = std::vector<uint8_t>;

// Serves as a compression method and also as the tag expected from getChunkTag when there is no
// current chunk.
constexpr uint32_t none = CompressedStorage::methodNone;
constexpr uint32_t zlib = CompressedStorage::methodZlib;

// compress2 reads the buffer's capacity from size and leaves the used length there, so the buffer
// starts at the worst case and is cut afterwards.
Bytes deflated(const Bytes& content) {
    Bytes out(compressBound(content.size()));
    uLongf size = out.size();
    EXPECT_EQ(compress2(out.data(), &size, content.data(), content.size(), 9), Z_OK);
    out.resize(size);
    return out;
}

// The spare byte lets a stream with one byte too many come out longer than expected and fail the
// comparison; a still longer one fails the Z_OK check.
Bytes inflated(const Bytes& compressed, size_t size) {
    Bytes out(size + 1);
    uLongf outSize = out.size();
    EXPECT_EQ(uncompress(out.data(), &outSize, compressed.data(), compressed.size()), Z_OK);
    out.resize(outSize);
    return out;
}

Bytes slice(const Bytes& bytes, size_t from, size_t count) {
    return Bytes(bytes.begin() + from, bytes.begin() + from + count);
}

// The top byte is widened to unsigned before its shift, as a promoted int shifted by 24 could run
// into the sign bit.
uint32_t le32(const Bytes& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

// Builds documents byte by byte, in either byte order, as other writers would have made them.
class DocumentBuilder {
public:
    // Order 1 writes the least significant byte first; the other order used here, 2, writes the
    // most significant first.
    explicit DocumentBuilder(int32_t order = 1) : order(order) {}

    // Writes 60 bytes: intro 4, header version 4, text 16, type 32, document version 4. The text
    // must have at least 16 characters, as exactly 16 are copied without a terminator. The type is
    // cut at 32 bytes or padded with zeros.
    DocumentBuilder& header(const std::string& type, uint32_t version, uint32_t headerVersion = 2,
                            const char* text = "#OV#CS#Document#") {
        text4(order == 1 ? "-vo-" : "-ov-");
        u32(headerVersion);
        bytes.insert(bytes.end(), text, text + 16);
        Bytes name(32, 0);
        std::copy(type.begin(), type.begin() + std::min<size_t>(type.size(), 32), name.begin());
        bytes.insert(bytes.end(), name.begin(), name.end());
        u32(version);
        return *this;
    }
    // Only zlib content is compressed here; with another method the payload is the content itself
    // and both stored sizes are equal.
    DocumentBuilder& chunk(uint32_t tag, uint32_t method, const Bytes& content) {
        const Bytes payload = method == zlib ? deflated(content) : content;
        return rawChunk(tag, method, payload, static_cast<uint32_t>(content.size()));
    }
    // Payload, method and uncompressed size are taken as given and not checked against each other,
    // which lets the damage tests write headers that contradict their payload. The header is 24
    // bytes: intro, version, tag, method, stored size, uncompressed size.
    DocumentBuilder& rawChunk(uint32_t tag, uint32_t method, const Bytes& payload,
                              uint32_t uncompressedSize) {
        text4(order == 1 ? "atad" : "data");
        u32(2);
        u32(tag);
        u32(method);
        u32(static_cast<uint32_t>(payload.size()));
        u32(uncompressedSize);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    // Chunk header version 1: a method byte, three reserved bytes and the two sizes.
    DocumentBuilder& versionOneChunk(bool compressed, const Bytes& content) {
        const Bytes payload = compressed ? deflated(content) : content;
        // This header has no tag field and is 20 bytes long, four fewer than version 2, so a
        // reader must not assume one header size for all chunks.
        text4(order == 1 ? "atad" : "data");
        u32(1);
        bytes.insert(bytes.end(), {uint8_t(compressed ? 1 : 0), 0, 0, 0});
        u32(static_cast<uint32_t>(payload.size()));
        u32(static_cast<uint32_t>(content.size()));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return *this;
    }
    // The older intro with a one-byte version.
    DocumentBuilder& byteVersionChunk(uint32_t tag, const Bytes& content) {
        text4(order == 1 ? "-VO-" : "-OV-");
        // Written as bytes and not through u32: the version stays in the first byte in both
        // orders, whereas u32(2) would put it last in order 2.
        bytes.insert(bytes.end(), {2, 0, 0, 0});
        u32(tag);
        u32(none);
        u32(static_cast<uint32_t>(content.size()));
        u32(static_cast<uint32_t>(content.size()));
        bytes.insert(bytes.end(), content.begin(), content.end());
        return *this;
    }
    // For 0x12345678 order 1 appends 78 56 34 12 and order 2 appends 12 34 56 78.
    void u32(uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * (order == 1 ? i : 3 - i))));
    }
    // Copies the characters as they stand, so callers pass the spelling that fits the order: a
    // code written least significant byte first appears reversed, "atad" for "data".
    void text4(const char* text) { bytes.insert(bytes.end(), text, text + 4); }

    int32_t order;
    Bytes bytes;
};

// Writes a document into memory and hands back its bytes.
class DocumentWriter {
public:
    explicit DocumentWriter(const std::string& type = "Test", uint32_t version = 1) {
        target.memoryStorage.open(IStorage::ModeWrite, 0, 1);
        EXPECT_TRUE(document.create(target, type, version));
    }
    // The document has to be ended before the bytes are copied, so that the last chunk is complete
    // in them.
    Bytes finish() {
        document.compressedStorage.endDocument();
        return writtenBytes(target.memoryStorage);
    }
    // Declared before the document, so it is destroyed after it: the document can still write to
    // its target while it is being torn down.
    MemoryStream target;
    CompressedStream document;
};

// Reads a document held in memory.
class DocumentReader {
public:
    // The content is copied into a member first, so the pointer given to openBuffer stays valid as
    // long as the reader, even when the argument is a temporary. The outcome of create is kept and
    // not asserted, because the damage tests expect some documents to be refused.
    explicit DocumentReader(const Bytes& content, const std::string& type = "Test", uint32_t version = 1)
        : bytes(content) {
        source.memoryStorage.openBuffer(IStorage::ModeRead, bytes.data(), bytes.size());
        created = document.create(source, type, version);
    }
    // The result is cut to the count the stream reports, so a short read shows as a shorter
    // vector.
    Bytes read(uint64_t size) {
        Bytes out(size);
        out.resize(document.read(out.data(), size));
        return out;
    }
    CompressedStorage& storage() { return document.compressedStorage; }

    Bytes bytes;
    MemoryStream source;
    CompressedStream document;
    bool created = false;
};

// A fixed seed gives the same bytes on every platform, as the standard defines this generator's
// output. Such bytes hardly compress, so a zlib payload stays about as long as its content.
Bytes pseudoRandom(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = generator() & 0xFF;
    return bytes;
}

TEST(CompressedDocument, DocumentWithoutWritesIsEmpty) {
    DocumentWriter writer;
    // Without a write not even the 60-byte document header appears.
    EXPECT_TRUE(writer.finish().empty());
}

TEST(CompressedDocument, RawChunkLayoutIsExact) {
    DocumentWriter writer;
    writer.document.compressedStorage.setCompressionMethod(none);
    writer.document.write("abc", 3);
    const Bytes bytes = writer.finish();

    Bytes expected = bytesOf("-vo-");
    expected.insert(expected.end(), {2, 0, 0, 0});
    const Bytes text = bytesOf("#OV#CS#Document#");
    expected.insert(expected.end(), text.begin(), text.end());
    expected.insert(expected.end(), {0x54, 0x65, 0x73, 0x74});
    expected.insert(expected.end(), 28, 0);
    expected.insert(expected.end(), {1, 0, 0, 0});
    // Each part is copied by length because the numbers contain zero bytes. In order: intro, chunk
    // version 2, the tag used when none was set, the method, and the two sizes, both 3 for raw
    // content.
    for (const char* part :
         {"atad", "\x02\x00\x00\x00", "crng", "enon", "\x03\x00\x00\x00", "\x03\x00\x00\x00"})
        expected.insert(expected.end(), part, part + 4);
    expected.insert(expected.end(), {'a', 'b', 'c'});
    // 60 bytes of document header, 24 of chunk header and 3 of content.
    ASSERT_EQ(bytes.size(), 87u);
    EXPECT_EQ(bytes, expected);
}

TEST(CompressedDocument, ZlibChunkHoldsAPlainZlibStream) {
    const Bytes content = bytesOf("0123456789");
    DocumentWriter writer;
    writer.document.write(content.data(), content.size());
    const Bytes bytes = writer.finish();

    // With the document header ending at 60, the first chunk has its intro at 60, tag at 68,
    // method at 72, stored size at 76, uncompressed size at 80 and payload from 84.
    ASSERT_GT(bytes.size(), 84u);
    EXPECT_EQ(slice(bytes, 60, 4), bytesOf("atad"));
    EXPECT_EQ(slice(bytes, 68, 4), bytesOf("crng"));
    EXPECT_EQ(slice(bytes, 72, 4), bytesOf("bilz"));
    const uint32_t stored = le32(bytes, 76);
    EXPECT_EQ(stored, bytes.size() - 84);
    EXPECT_EQ(le32(bytes, 80), 10u);
    EXPECT_EQ(inflated(slice(bytes, 84, stored), 10), content);
}

TEST(CompressedDocument, SectionsBecomeTaggedChunks) {
    const uint32_t first = OV::GP::fourCC("sec1");
    const uint32_t second = OV::GP::fourCC("sec2");
    const Bytes one = pseudoRandom(5000, 1);
    const Bytes two = bytesOf("second section");

    DocumentWriter writer("Sections", 3);
    CompressedStorage& out = writer.document.compressedStorage;
    EXPECT_TRUE(out.setChunkTag(first));
    writer.document.write(one.data(), one.size());
    EXPECT_TRUE(out.setChunkTag(second));
    // Set after the new tag and before any byte of the section, so the method applies to the
    // second chunk and leaves the first one compressed.
    EXPECT_EQ(out.setCompressionMethod(none), none);
    writer.document.write(two.data(), two.size());
    const Bytes bytes = writer.finish();

    // The second payload is stored raw, its two sizes equal.
    const size_t secondHeader = bytes.size() - two.size() - 24;
    EXPECT_EQ(slice(bytes, secondHeader + 8, 4), bytesOf("2ces"));
    EXPECT_EQ(le32(bytes, secondHeader + 16), two.size());
    EXPECT_EQ(le32(bytes, secondHeader + 20), two.size());
    EXPECT_EQ(inflated(slice(bytes, 84, le32(bytes, 76)), one.size()), one);

    DocumentReader reader(bytes, "Sections", 3);
    ASSERT_TRUE(reader.created);
    uint32_t version = 0;
    EXPECT_EQ(reader.storage().checkDocumentHeader(version), CompressedStorage::HeaderMatches);
    EXPECT_EQ(version, 3u);
    EXPECT_EQ(reader.storage().getChunkTag(), first);
    EXPECT_EQ(reader.storage().getChunkSize(), one.size());
    EXPECT_EQ(reader.read(one.size()), one);
    // Reading exactly the first chunk's content is enough to make the next chunk current.
    EXPECT_EQ(reader.storage().getChunkTag(), second);
    EXPECT_EQ(reader.storage().getChunkSize(), two.size());
    EXPECT_EQ(reader.read(100), two) << "the end shows as a short count";
    // A clean end of the document is no error: the tag becomes none, the size 0, and the state
    // stays good.
    EXPECT_EQ(reader.storage().getChunkTag(), none);
    EXPECT_EQ(reader.storage().getChunkSize(), 0u);
    EXPECT_NE(reader.storage().state, IStorage::StateError);
}

TEST(CompressedDocument, TypedValuesRoundTripThroughChunks) {
    DocumentWriter writer;
    writer.document.writeUInt32(0xCAFEBABE);
    // The tag change puts the values into two chunks, and the reader below reads on across the
    // border without asking for it.
    writer.document.compressedStorage.setChunkTag(OV::GP::fourCC("next"));
    writer.document.writeString("across");
    writer.document.writeDouble(0.25);
    DocumentReader reader(writer.finish());
    EXPECT_EQ(reader.document.readUInt32(), 0xCAFEBABE);
    EXPECT_EQ(reader.document.readString(), "across");
    EXPECT_EQ(reader.document.readDouble(), 0.25);
    EXPECT_FALSE(reader.document.hasFailed());
}

TEST(CompressedDocument, OtherByteOrderReadsTheSameContent) {
    DocumentBuilder builder(2);
    // The builder swaps only header fields, never payloads, so the number is already laid out most
    // significant byte first.
    Bytes values = {0x12, 0x34, 0x56, 0x78};
    builder.header("Test", 1)
        .chunk(OV::GP::fourCC("vals"), zlib, values)
        .chunk(OV::GP::fourCC("text"), none, bytesOf("xyz"));
    EXPECT_EQ(slice(builder.bytes, 0, 4), bytesOf("-ov-"));

    DocumentReader reader(builder.bytes);
    ASSERT_TRUE(reader.created);
    EXPECT_EQ(reader.storage().getByteOrder(), 2);
    EXPECT_EQ(reader.document.getByteOrder(), 2);
    uint32_t version = 0;
    EXPECT_EQ(reader.storage().checkDocumentHeader(version), CompressedStorage::HeaderMatches);
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(reader.storage().getChunkTag(), OV::GP::fourCC("vals"));
    EXPECT_EQ(reader.document.readUInt32(), 0x12345678u);
    EXPECT_EQ(reader.storage().getChunkTag(), OV::GP::fourCC("text"));
    EXPECT_EQ(reader.read(3), bytesOf("xyz"));
}

TEST(CompressedDocument, HeaderChecks) {
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t expected;
        uint32_t version;
    };
    const Bytes content = bytesOf("c");
    // The result is 1 for a match, which includes a document older than the reader's version, and
    // 0 for header version 1, where type and version are ignored. Negative results tell failures
    // apart: -1 no valid header text, -2 an unknown header version, -3 another type, -4 a newer
    // document. The version is reported for -3 and -4 too, and is 0 where it was not taken from
    // the header.
    const std::vector<Case> cases = {
        {"match", DocumentBuilder().header("Test", 1).chunk(1, none, content).bytes, 1, 1},
        {"olderDocument", DocumentBuilder().header("Test", 0).chunk(1, none, content).bytes, 1, 0},
        {"newer", DocumentBuilder().header("Test", 4).chunk(1, none, content).bytes, -4, 4},
        {"otherType", DocumentBuilder().header("Tess", 1).chunk(1, none, content).bytes, -3, 1},
        {"typeComparedOver32Bytes", DocumentBuilder().header("Test\0x", 1).chunk(1, none, content).bytes, 1,
         1},
        {"headerVersion1", DocumentBuilder().header("Other", 9, 1).chunk(1, none, content).bytes, 0, 0},
        {"headerVersion3", DocumentBuilder().header("Test", 1, 3).chunk(1, none, content).bytes, -2, 0},
        {"wrongText",
         DocumentBuilder().header("Test", 1, 2, "#OV#CS#Documant#").chunk(1, none, content).bytes, -1, 0},
        {"noHeaderBlock", DocumentBuilder().chunk(1, none, content).bytes, -1, 0},
    };
    for (const Case& c : cases) {
        DocumentReader reader(c.bytes);
        ASSERT_TRUE(reader.created) << c.name;
        // No case expects 77, so a check that leaves the version unwritten fails.
        uint32_t version = 77;
        EXPECT_EQ(reader.storage().checkDocumentHeader(version), c.expected) << c.name;
        EXPECT_EQ(version, c.version) << c.name;
        EXPECT_EQ(reader.read(2), content) << c.name << ": the content reads whatever the header says";
    }
}

TEST(CompressedDocument, OlderChunkFormsAreRead) {
    const uint32_t tag = OV::GP::fourCC("late");
    for (int32_t order : {1, 2}) {
        DocumentBuilder builder(order);
        builder.header("Test", 1)
            .versionOneChunk(false, bytesOf("abc"))
            .versionOneChunk(true, bytesOf("defg"))
            .byteVersionChunk(tag, bytesOf("hi"))
            .chunk(tag, zlib, bytesOf("jk"));
        DocumentReader reader(builder.bytes);
        ASSERT_TRUE(reader.created) << order;
        // The first chunk is a version 1 chunk, which stores no tag, so the default one is
        // reported.
        EXPECT_EQ(reader.storage().getChunkTag(), CompressedStorage::defaultChunkTag);
        // The four chunks hold 3 + 4 + 2 + 2 = 11 bytes, so asking for 20 also runs into the end
        // of the document.
        EXPECT_EQ(reader.read(20), bytesOf("abcdefghijk")) << order;
    }
}

TEST(CompressedDocument, SkippingAVersionOneChunkLandsOnTheNextIntro) {
    DocumentBuilder builder;
    builder.header("Test", 1).versionOneChunk(false, bytesOf("abc"));
    const size_t nextIntro = builder.bytes.size();
    builder.chunk(OV::GP::fourCC("next"), none, bytesOf("def"));

    DocumentReader reader(builder.bytes);
    reader.storage().skipChunk();
    // The next intro lies at 60 + 20 + 3 = 83; taking the header for 24 bytes would land four
    // bytes too far. The source stands right at the intro, so the skip itself has not read the
    // next header.
    EXPECT_EQ(reader.source.memoryStorage.tell64(), int64_t(nextIntro));
    EXPECT_EQ(reader.storage().tell64(), 3);
    EXPECT_EQ(reader.storage().getChunkTag(), OV::GP::fourCC("next"));
    EXPECT_EQ(reader.read(3), bytesOf("def"));
}

TEST(CompressedDocument, SkipChunkPassesSectionsWithoutInflatingThem) {
    DocumentBuilder builder;
    // The first payload is no zlib stream at all: only inflating it could notice.
    builder.header("Test", 1)
        .rawChunk(OV::GP::fourCC("aaaa"), zlib, bytesOf("not zlib"), 1000)
        .chunk(OV::GP::fourCC("bbbb"), zlib, bytesOf("second"))
        .chunk(OV::GP::fourCC("cccc"), zlib, bytesOf("third"));
    DocumentReader reader(builder.bytes);
    ASSERT_TRUE(reader.created);
    EXPECT_EQ(reader.storage().getChunkTag(), OV::GP::fourCC("aaaa"));
    reader.storage().skipChunk();
    // The position counts content, so it moves by the promised 1000 bytes although only 8 are
    // stored.
    EXPECT_EQ(reader.storage().tell64(), 1000);
    EXPECT_EQ(reader.storage().getChunkTag(), OV::GP::fourCC("bbbb"));
    reader.storage().skipChunk();
    EXPECT_EQ(reader.storage().getChunkTag(), OV::GP::fourCC("cccc"));
    EXPECT_EQ(reader.read(5), bytesOf("third"));
    EXPECT_NE(reader.storage().state, IStorage::StateError);

    reader.storage().skipChunk();
    EXPECT_EQ(reader.storage().state, IStorage::StateError) << "nothing left to skip";
}

// Reading from any position gives the bytes a straight read gives there.
TEST(CompressedDocument, SeeksMatchAStraightRead) {
    // Long enough to fill several 32 KiB buffers, so seeks within this chunk cannot be served from
    // a single one.
    const Bytes one = pseudoRandom(150000, 5);
    const Bytes two = bytesOf("raw middle section");
    const Bytes three = pseudoRandom(2000, 6);
    DocumentWriter writer;
    writer.document.write(one.data(), one.size());
    writer.document.compressedStorage.setCompressionMethod(none);
    writer.document.write(two.data(), two.size());
    writer.document.compressedStorage.setCompressionMethod(zlib);
    writer.document.write(three.data(), three.size());
    const Bytes bytes = writer.finish();

    Bytes all = one;
    all.insert(all.end(), two.begin(), two.end());
    all.insert(all.end(), three.begin(), three.end());
    {
        DocumentReader straight(bytes);
        ASSERT_EQ(straight.read(all.size() + 10), all);
    }
    const int64_t size = static_cast<int64_t>(all.size());
    const int64_t secondStart = static_cast<int64_t>(one.size());
    const int64_t thirdStart = secondStart + static_cast<int64_t>(two.size());
    DocumentReader reader(bytes);
    reader.read(secondStart + 5);
    struct Move {
        int64_t offset;
        int32_t origin;
        int64_t expected;
    };
    // The chunks start at 0, 150000 and 150018 and the content ends at 152018. The first move is
    // relative: 150005 - 1 = 150004. The others go forwards and backwards, to chunk starts and to
    // the last byte. From 149999 the 64 bytes span all three chunks: 1 + 18 + 45.
    for (const Move& move : {Move{-1, 1, secondStart + 4}, Move{thirdStart + 100, 0, thirdStart + 100},
                             Move{10, 0, 10}, Move{secondStart, 0, secondStart}, Move{149999, 0, 149999},
                             Move{size - 1, 0, size - 1}, Move{0, 0, 0}, Move{thirdStart, 0, thirdStart}}) {
        int64_t target = move.expected;
        reader.document.compressedStorage.seek64(move.offset, move.origin);
        ASSERT_EQ(reader.storage().tell64(), target) << move.offset;
        const Bytes got = reader.read(std::min<int64_t>(64, size - target));
        EXPECT_EQ(got, slice(all, target, got.size())) << move.offset;
        EXPECT_EQ(got.size(), std::min<int64_t>(64, size - target));
        // Goes back over the bytes just read, so the next move starts from the target and not from
        // up to 64 bytes behind it.
        reader.document.compressedStorage.seek64(target, 0);
    }
    reader.document.compressedStorage.seek64(size, 0);
    EXPECT_EQ(reader.storage().tell64(), size) << "the end of the content is a valid position";
    EXPECT_EQ(reader.read(1).size(), 0u);
    reader.document.compressedStorage.seek64(size + 1, 0);
    EXPECT_EQ(reader.storage().state, IStorage::StateError);
    reader.document.compressedStorage.seek64(int64_t(INT32_MAX) + 2, 0);
    EXPECT_EQ(reader.storage().state, IStorage::StateError);
}

// A zlib payload can end with trailer bytes the inflater never needs to fetch; the next chunk
// still begins where the stored bytes end.
TEST(CompressedDocument, NextChunkFollowsTheStoredBytesEvenWhenTheTrailerIsUnread) {
    bool found = false;
    // Hardly compressible content makes the stored size follow the content size closely, so trying
    // neighbouring sizes finds one whose stream ends just past 32768 bytes. With 32770 stored
    // bytes, for example, the compressed data ends at 32766 and the checksum's last two bytes lie
    // beyond the first buffer.
    for (size_t size = 32700; size < 32800 && !found; ++size) {
        const Bytes content = pseudoRandom(size, 7);
        DocumentWriter writer;
        writer.document.write(content.data(), content.size());
        writer.document.compressedStorage.setCompressionMethod(none);
        writer.document.write("XYZ", 3);
        const Bytes bytes = writer.finish();
        const uint32_t stored = le32(bytes, 76);
        // Stored blocks: everything but the four trailer bytes fits in the first 32 KiB of input.
        if (stored <= 32768 || stored > 32772) continue;
        found = true;
        DocumentReader reader(bytes);
        EXPECT_EQ(reader.read(content.size()), content);
        // A reader that went on from where the inflater stopped fetching would take leftover
        // trailer bytes for the next chunk header.
        EXPECT_EQ(reader.read(3), bytesOf("XYZ"));
        EXPECT_NE(reader.storage().state, IStorage::StateError);
    }
    EXPECT_TRUE(found) << "no content size gave a trailer beyond the first input buffer";
}

TEST(CompressedDocument, DamagedDocumentsFail) {
    const Bytes content = bytesOf("hello");
    struct Case {
        const char* name;
        Bytes bytes;
        bool opens;
    };
    // The flag separates two moments of detection: damage in the document header or first chunk
    // header makes create fail, while sizes or payloads that do not hold up are noticed only when
    // the content is read.
    const std::vector<Case> cases = {
        {"empty", {}, false},
        {"badTag", bytesOf("junkjunkjunkjunkjunkjunk"), false},
        {"headerOnly", DocumentBuilder().header("Test", 1).bytes, false},
        {"badMethod", DocumentBuilder().header("Test", 1).rawChunk(1, 0x41424344, content, 5).bytes, false},
        {"badChunkVersion",
         [] {
             DocumentBuilder b;
             b.header("Test", 1).text4("atad");
             b.u32(7);
             return b.bytes;
         }(),
         false},
        {"secondHeaderBlock", DocumentBuilder().header("Test", 1).header("Test", 1).bytes, false},
        {"storedLongerThanDocument", DocumentBuilder().header("Test", 1).rawChunk(1, none, content, 9).bytes,
         true},
        {"noStoredBytes",
         DocumentBuilder().header("Test", 1).rawChunk(1, none, {}, 5).chunk(2, none, content).bytes, true},
        {"garbageZlib", DocumentBuilder().header("Test", 1).rawChunk(1, zlib, content, 5).bytes, true},
        {"zlibShorterThanPromised",
         DocumentBuilder().header("Test", 1).rawChunk(1, zlib, deflated(content), 50).bytes, true},
    };
    for (const Case& c : cases) {
        DocumentReader reader(c.bytes);
        EXPECT_EQ(reader.created, c.opens) << c.name;
        if (!reader.created) {
            EXPECT_EQ(reader.storage().state, IStorage::StateError) << c.name;
            EXPECT_EQ(reader.storage().getChunkTag(), none) << c.name;
            continue;
        }
        // Asks for more than any case holds, so the read is bound to run into the damage.
        reader.read(100);
        EXPECT_EQ(reader.storage().state, IStorage::StateError) << c.name;
        EXPECT_TRUE(reader.document.hasFailed()) << c.name;
    }
}

TEST(CompressedDocument, DamagedHeaderAfterTheLastChunkIsAnError) {
    DocumentBuilder builder;
    builder.header("Test", 1).chunk(1, none, bytesOf("ab"));
    // Three bytes are too few for an intro. Unlike a clean end, which also reports the tag none,
    // this leaves the error state, and only after the intact chunk has been read.
    builder.text4("atx");
    DocumentReader reader(builder.bytes);
    EXPECT_EQ(reader.read(2), bytesOf("ab"));
    EXPECT_EQ(reader.storage().getChunkTag(), none);
    EXPECT_EQ(reader.storage().state, IStorage::StateError);
}

// Every cut of a document loses content, and is answered as a failure or short count, never more.
TEST(CompressedDocument, EveryTruncationIsDetected) {
    DocumentWriter writer;
    const Bytes first = pseudoRandom(3000, 8);
    writer.document.write(first.data(), first.size());
    writer.document.compressedStorage.setChunkTag(OV::GP::fourCC("last"));
    writer.document.compressedStorage.setCompressionMethod(none);
    writer.document.write("tail", 4);
    const Bytes bytes = writer.finish();
    Bytes all = first;
    all.insert(all.end(), {'t', 'a', 'i', 'l'});

    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        DocumentReader reader(Bytes(bytes.begin(), bytes.begin() + cut));
        if (!reader.created) continue;
        const Bytes got = reader.read(all.size());
        // A cut exactly between the two chunks leaves a well-formed shorter document, so the short
        // count is the one sign expected in every case, not a failure.
        EXPECT_LT(got.size(), all.size()) << cut;
        EXPECT_EQ(got, slice(all, 0, got.size())) << cut;
    }
}

// Damage anywhere: every document answers, and what it answers is either the intact content or a
// failure, except in a raw chunk's payload, which carries no check and reads as it lies.
TEST(CompressedDocument, CorruptBytesAreReportedOrReadAsTheyLie) {
    DocumentWriter writer;
    const Bytes first = pseudoRandom(2000, 9);
    writer.document.write(first.data(), first.size());
    writer.document.compressedStorage.setCompressionMethod(none);
    const std::string text = "a string in a raw chunk";
    writer.document.writeString(text);
    const Bytes bytes = writer.finish();
    // Document header (60 bytes), zlib chunk header (24) and payload, raw chunk header (24), then
    // the string's uint32 length and its characters.
    const size_t zlibPayload = 60 + 24;
    const size_t zlibStored = le32(bytes, 60 + 16);
    const size_t characters = zlibPayload + zlibStored + 24 + 4;
    // Confirms the computed offsets: the string's characters must be the last bytes of the
    // document.
    ASSERT_EQ(characters + text.size(), bytes.size());

    std::mt19937 generator(10);
    int reported = 0, intact = 0, zlibReported = 0, zlibIntact = 0;
    // Tries every byte of the first 120, which cover both leading headers, and of about the last
    // 64, which cover the raw chunk; in between every 13th byte is enough and keeps the test
    // short.
    for (size_t at = 0; at < bytes.size(); at += (at < 120 || at + 64 > bytes.size() ? 1 : 13)) {
        Bytes corrupt = bytes;
        corrupt[at] ^= static_cast<uint8_t>(1u << (generator() % 8));
        DocumentReader reader(corrupt);
        uint32_t version = 0;
        const int32_t header = reader.created ? reader.storage().checkDocumentHeader(version) : -1;
        // Both reads are made even after a failed create, as a refused document also has to answer
        // without passing on wrong content.
        const Bytes got = reader.read(first.size());
        const std::string string = reader.document.readString();
        const bool failed = !reader.created || header != 1 || reader.document.hasFailed() ||
                            reader.storage().state == IStorage::StateError;
        // Damage to the characters changes neither a size nor checked data, so the read must
        // succeed and return exactly the flipped character.
        if (at >= characters) {
            EXPECT_FALSE(failed) << at;
            EXPECT_EQ(got, first) << at;
            std::string expected = text;
            expected[at - characters] = static_cast<char>(corrupt[at]);
            EXPECT_EQ(string, expected) << at;
            continue;
        }
        const bool same = got == first && string == text;
        // Wrong content is acceptable only together with a reported failure; intact content may
        // come with or without one, as when only the document version was hit.
        EXPECT_TRUE(same || failed) << "damage at " << at << " passed on unreported";
        const bool inZlib = at >= zlibPayload && at < zlibPayload + zlibStored;
        (failed ? reported : intact) += 1;
        if (inZlib) (failed ? zlibReported : zlibIntact) += 1;
    }
    // Both answers occur. In the zlib payload the stream's own checks report nearly every flip; the
    // rare one they pass leaves the inflated content as it was (a bit the decoder never reads).
    EXPECT_GT(reported, 100);
    EXPECT_GT(intact, 0);
    EXPECT_GT(zlibReported, 10 * zlibIntact);
}

TEST(CompressedFileStream, WritesAndReadsAFile) {
    OvGpStorageTests::TempFolder folder;
    const auto path = folder / "doc.bin";
    {
        // The stream is never ended by hand: leaving this scope must finish the document and close
        // the file before it is opened again for reading.
        CompressedFileStream stream;
        ASSERT_TRUE(stream.create(path, IStorage::ModeWrite, "Program List", 2));
        stream.writeString("first");
        stream.compressedStorage.setChunkTag(OV::GP::fourCC("more"));
        stream.writeUInt32(99);
    }
    CompressedFileStream stream;
    ASSERT_TRUE(stream.create(path, IStorage::ModeRead, "Program List", 2));
    uint32_t version = 0;
    EXPECT_EQ(stream.compressedStorage.checkDocumentHeader(version), CompressedStorage::HeaderMatches);
    EXPECT_EQ(stream.readString(), "first");
    EXPECT_EQ(stream.compressedStorage.getChunkTag(), OV::GP::fourCC("more"));
    EXPECT_EQ(stream.readUInt32(), 99u);
    EXPECT_FALSE(stream.hasFailed());

    CompressedFileStream missing;
    EXPECT_FALSE(missing.create(folder / "missing", IStorage::ModeRead, "Program List", 2));
}

// Containers keep their payloads in read-write memory that grows by a factor.
TEST(CompressedDocument, ReadWriteTargetTakesANewDocumentAndGivesItBack) {
    MemoryStream target;
    target.memoryStorage.openWithGrowthFactor(IStorage::ModeReadWrite, 16, 0.1f);
    {
        // The inner scope ends the document through its destructor, so the position taken below
        // lies behind the complete last chunk.
        CompressedStream document;
        ASSERT_TRUE(document.create(target, "Test", 1));
        EXPECT_EQ(document.getByteOrder(), 1);
        document.writeString("grown");
        EXPECT_FALSE(document.hasFailed());
    }
    const int64_t end = target.memoryStorage.tell64();
    // The two headers alone take 60 + 24 bytes, so anything beyond 84 is payload.
    EXPECT_GT(end, 84);
    target.memoryStorage.seek64(0, IStorage::FromStart);
    CompressedStream document;
    // The same call that began a new document on the empty target now reads one: the mode is
    // unchanged, and only the content at the current position differs.
    ASSERT_TRUE(document.create(target, "Test", 1));
    uint32_t version = 0;
    EXPECT_EQ(document.compressedStorage.checkDocumentHeader(version), CompressedStorage::HeaderMatches);
    EXPECT_EQ(document.readString(), "grown");
    EXPECT_FALSE(document.hasFailed());
}

TEST(CompressedMemoryStream, EndsItsDocumentBeforeFreeingTheBuffer) {
    OV::GP::CompressedMemoryStream stream;
    stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 1024);
    ASSERT_TRUE(stream.compressedStorage.create(&stream, "Test", 1, &stream.memoryStorage));
    stream.writeString("kept");
    // The same storage is about to be reused for reading, so the document must be ended by hand,
    // and its end position taken, before the memory is rewound.
    stream.compressedStorage.endDocument();
    const int64_t end = stream.memoryStorage.tell64();
    stream.memoryStorage.seek64(0, 0);
    ASSERT_TRUE(stream.compressedStorage.create(&stream, "Test", 1, &stream.memoryStorage));
    EXPECT_EQ(stream.readString(), "kept");
    EXPECT_GT(end, 84);
}

} // namespace
