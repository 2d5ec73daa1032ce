// Documents as framed blobs inside streams and as files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"
#include "gp/MemoryStream_GP.h"
#include "ovxml/v1/XmlDocument_OVXML.h"
#include "ovxml/v1/XmlElement_OVXML.h"

using namespace OV::OVXML;
using OV::GP::IStorage;
using OV::GP::MemoryStream;

namespace {

// Fills doc with the one tree that expectSample checks, so the two must change together.
// ASSERT_TRUE here leaves only this helper on failure; the calling test runs on.
void makeSample(Document& doc) {
    ASSERT_TRUE(doc.create("programs"));
    Element root;
    ASSERT_TRUE(doc.getRootElement(root));
    Element entry;
    addChildElement(root, "program", "Warm Pad", &entry);
    setAttribute(entry, "index", "7");
}

// The bytes a stream wrote, then a read-only stream over them.
std::string written(MemoryStream& out) {
    // Stops at the stream's position rather than at its capacity, so the unused rest of the 256
    // bytes the tests open stays out. This holds while the position stands at the end of what was
    // written.
    return std::string(reinterpret_cast<const char*>(out.memoryStorage.data()),
                       out.memoryStorage.getPosition());
}

// Opens the stream over its own copy of the bytes, so a caller may pass a temporary. The this->
// picks the member, as the parameter of the same name hides it.
struct ReadStream {
    explicit ReadStream(const std::string& bytes, int32_t order = 1) : bytes(bytes) {
        stream.memoryStorage.openBuffer(IStorage::ModeRead, this->bytes.data(), this->bytes.size());
        stream.setByteOrder(order);
    }
    // Must stay declared before stream: members are destroyed in reverse order, so the bytes
    // outlive the stream opened over them.
    std::string bytes;
    MemoryStream stream;
};

// Builds a frame by hand, three 32-bit words (tag, version, length) and then the text, so that
// each field can be wrong on its own. A negative lengthOverride means the real length; it is 64
// bits wide so that 0xFFFFFFF0 stays positive and is not taken for that default.
std::string blob(uint32_t tag, uint32_t version, const std::string& text, int64_t lengthOverride = -1) {
    MemoryStream out;
    out.memoryStorage.open(IStorage::ModeReadWrite, 0, 256);
    out.writeUInt32(tag);
    out.writeUInt32(version);
    out.writeUInt32(lengthOverride < 0 ? uint32_t(text.size()) : uint32_t(lengthOverride));
    out.write(text.data(), text.size());
    return written(out);
}

void expectSample(const Document& doc) {
    Element e;
    ASSERT_TRUE(doc.getRootElement(e));
    EXPECT_EQ(getElementName(e), "programs");
    ASSERT_TRUE(toFirstChildElement(e));
    EXPECT_EQ(getTextOrEmpty(e), "Warm Pad");
}

} // namespace

TEST(XmlBlob, RoundTripInBothByteOrdersFollowedByOtherData) {
    for (int32_t order : {1, 2}) {
        Document doc;
        makeSample(doc);
        MemoryStream out;
        out.memoryStorage.open(IStorage::ModeReadWrite, 0, 256);
        out.setByteOrder(order);
        ASSERT_TRUE(doc.write(out, true));
        // A word behind the blob shows that read stops exactly at the blob's end: one byte too
        // many or too few and the readUInt32 below would not return this value.
        out.writeUInt32(0xCAFEBABE);
        const std::string bytes = written(out);
        // Order 1 puts the lowest byte of the tag first, so its letters appear reversed in the
        // stream; order 2 keeps them readable.
        EXPECT_EQ(bytes.substr(0, 4), order == 1 ? std::string(" LMX") : std::string("XML "));

        ReadStream in(bytes, order);
        Document back;
        ASSERT_TRUE(back.read(in.stream));
        expectSample(back);
        EXPECT_EQ(in.stream.readUInt32(), 0xCAFEBABEu);
    }
}

TEST(XmlBlob, HeaderChecks) {
    const std::string text = "<programs><program>Warm Pad</program></programs>";
    // The text is 48 bytes long. Cutting 5 leaves it ending in "</prog", so that frame is complete
    // but its XML is not, while the two longer lengths ask for more than the stream holds.
    struct Case {
        const char* what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"version 1", blob(kBlobTag, 1, text), true},
        {"version 0", blob(kBlobTag, 0, text), true},
        {"version 2", blob(kBlobTag, 2, text), false},
        {"wrong tag", blob(0x584D4C21, 1, text), false},
        {"length beyond the data", blob(kBlobTag, 1, text, text.size() + 10), false},
        {"length far beyond the data", blob(kBlobTag, 1, text, 0xFFFFFFF0), false},
        {"length cuts the text", blob(kBlobTag, 1, text, text.size() - 5), false},
        {"no header", std::string("XML"), false},
        {"nothing", std::string(), false},
    };
    for (const Case& c : cases) {
        ReadStream in(c.bytes);
        Document doc;
        EXPECT_EQ(doc.read(in.stream), c.accepted) << c.what;
        if (c.accepted) expectSample(doc);
        EXPECT_EQ(doc.isEmpty(), !c.accepted) << c.what;
    }
}

TEST(XmlBlob, GivenSizeReadsExactlyThatMany) {
    const std::string text = "<a>1</a>";
    ReadStream in(text + "trailing");
    Document doc;
    // With a size given there is no frame: the 8 bytes of text are parsed as they stand. Had
    // "trailing" been read too, the text after the root would make the document malformed.
    ASSERT_TRUE(doc.read(in.stream, uint32_t(text.size())));
    Element root;
    ASSERT_TRUE(doc.getRootElement(root));
    EXPECT_EQ(getTextOrEmpty(root), "1");
}

TEST(XmlBlob, FilesAreWrittenWithoutFrameAndPassXmllint) {
    ovxml_test::TempFolder tmp;
    Document doc;
    makeSample(doc);
    const auto path = tmp / "programs.xml";
    ASSERT_TRUE(doc.writeFile(path));
    const std::string text = ovxml_test::readText(path);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    const std::string cmd = "xmllint --noout --nonet '" + path.string() + "'";
    // Zero means that the shell found xmllint and that xmllint accepted the file, so the tool must
    // be installed where the tests run.
    EXPECT_EQ(std::system(cmd.c_str()), 0);

    Document back;
    ASSERT_TRUE(readDocumentFile(path, back));
    expectSample(back);
}

TEST(XmlBlob, UnreadableFiles) {
    ovxml_test::TempFolder tmp;
    ovxml_test::writeText(tmp / "empty.xml", "");
    ovxml_test::writeText(tmp / "broken.xml", "<programs><program>");
    Document doc;
    EXPECT_FALSE(doc.readFile(tmp / "empty.xml"));
    EXPECT_FALSE(doc.readFile(tmp / "broken.xml"));
    EXPECT_FALSE(doc.readFile(tmp / "missing.xml"));
    // The folder itself is passed as a file: a path that exists but cannot be read as a document
    // is refused like a missing one.
    EXPECT_FALSE(doc.readFile(tmp.path()));
    EXPECT_TRUE(doc.isEmpty());
    makeSample(doc);
    // The document is valid here, so only the path can fail: writeFile does not create missing
    // parent folders.
    EXPECT_FALSE(doc.writeFile(tmp / "no-such-folder" / "x.xml"));
}
