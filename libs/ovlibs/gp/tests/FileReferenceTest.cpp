// Tests of serialised file references: legacy references in each notation and the URL form, read from
// byte fixtures built here, in both byte orders and from short streams.
#include "gp/FileReference_GP.h"
#include "gp/MemoryStream_GP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace OV::GP;

// Builds a reference's bytes; `reversed` writes every number most significant byte first.
class Bytes {
public:
    // The order is fixed at construction and affects only u32; single bytes and raw text are
    // written alike in both orders.
    explicit Bytes(bool reversed = false) : reversed_(reversed) {}

    Bytes& u32(uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            // For 0x5AA5C33C the shifts 0, 8, 16, 24 give the bytes 3C C3 A5 5A, and the reversed
            // shifts 24, 16, 8, 0 give 5A A5 C3 3C. The cast keeps the low eight bits of each
            // shifted value.
            const int shift = reversed_ ? 24 - 8 * i : 8 * i;
            data.push_back(static_cast<uint8_t>(value >> shift));
        }
        return *this;
    }
    Bytes& u8(uint8_t value) {
        data.push_back(value);
        return *this;
    }
    // Appends the bytes with neither count nor terminator, so a caller can build a text that is
    // cut short or ended by a zero byte.
    Bytes& raw(const std::string& bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Writes a 32-bit count and then the text. The count is in bytes, not characters, and follows
    // the chosen byte order.
    Bytes& str(const std::string& text) { return u32(static_cast<uint32_t>(text.size())).raw(text); }
    // A legacy header: version, style, kind.
    Bytes& header(uint32_t version, uint8_t style, int8_t kind) {
        // Six bytes in all: four for the version and one each for style and kind. The signed kind
        // is stored as its bit pattern.
        return u32(version).u8(style).u8(static_cast<uint8_t>(kind));
    }

    std::vector<uint8_t> data;

private:
    bool reversed_;
};

// A stream over the bytes; the reference is read and, when given, the marker that follows it must be next.
struct Reading {
    FileReference reference;
    // What follows the reference in the stream; it has meaning only when the test wrote a marker
    // there.
    uint32_t next = 0;
};

// Reads one reference and then the number behind it. Nothing in the bytes tells their order, so
// the caller must pass the same flag here as to Bytes. When the stream has run out, the tests
// leave `next` unchecked.
Reading readFrom(const Bytes& bytes, bool reversed = false) {
    MemoryStream stream;
    stream.memoryStorage.openBuffer(IStorage::ModeRead, bytes.data.data(), bytes.data.size());
    // The order has to be set before the first read, because the version number at the very start
    // already depends on it.
    if (reversed) stream.setByteOrder(Stream::Reversed);
    Reading reading;
    reading.reference = readFileReference(stream);
    reading.next = stream.readUInt32();
    return reading;
}

// The four bytes all differ, so a reader that stops a byte too early or too late, or that uses the
// wrong order, gets another number.
constexpr uint32_t kMarker = 0x5AA5C33Cu;

struct LegacyCase {
    const char* what;
    uint32_t version;
    uint8_t style;
    int8_t kind;
    // The strings in stream order: volume, folder, name, extension. The kind decides how many are
    // present: four for kind 1, the first two for kind 2, the volume alone for kind 3, and none
    // for kinds 0 and 7.
    std::vector<std::string> strings;
    std::string path;
};

TEST(FileReferenceLegacy, BuildsThePathInEachNotation) {
    // Style 1 is the Windows notation, 2 uses colons and 3 uses slashes, though versions 0 and 1
    // read style 3 with colons. A colon path loses its volume name, and drive C: is dropped with
    // backslashes turned into slashes, while other drives and shares keep theirs. The extension
    // replaces an existing one, so "x.aif" with "wav" gives x.wav, but ".hidden" counts as having
    // none and becomes .hidden.wav. Style 2 texts are Mac Roman, the others Windows-1252, and the
    // extension is UTF-8.
    const std::vector<LegacyCase> cases = {
        {"classic, on the system drive",
         2,
         2,
         1,
         {"Macintosh HD", ":Samples:Drums", "Kick", "wav"},
         "/Samples/Drums/Kick.wav"},
        {"classic, extension with its dot",
         2,
         2,
         1,
         {"HD", ":Sounds:Piano", "A", ".aif"},
         "/Sounds/Piano/A.aif"},
        {"classic, folder without leading colon",
         2,
         2,
         1,
         {"HD", "Sounds:Piano", "A", ""},
         "/Sounds/Piano/A"},
        {"slash style", 2, 3, 1, {"", "/Users/bob/Sounds", "Lead", "hlv"}, "/Users/bob/Sounds/Lead.hlv"},
        {"slash style keeps colons", 2, 3, 2, {"", "/Users/bob:x"}, "/Users/bob:x"},
        {"slash style of version 1 reads colons", 1, 3, 2, {"", "/Users/bob:x"}, "/Users/bob/x"},
        {"slash style of version 0 reads colons", 0, 3, 2, {"", ":Sounds:Pads"}, "/Sounds/Pads"},
        {"Windows, another drive", 2, 1, 1, {"E:", "\\Audio", "x", ""}, "E:\\Audio\\x"},
        {"Windows, folder joined to the colon", 2, 1, 1, {"E:", "Audio", "x", ""}, "E:Audio\\x"},
        {"Windows, the system drive", 2, 1, 1, {"C:", "\\Audio", "x", "wav"}, "/Audio/x.wav"},
        {"Windows, lower-case system drive", 2, 1, 1, {"c:", "\\Audio\\", "x.aif", "wav"}, "/Audio/x.wav"},
        {"Windows, rooted without drive", 2, 1, 1, {"", "\\Audio", "x", ""}, "/Audio/x"},
        {"Windows, network share",
         2,
         1,
         1,
         {"\\\\server\\share", "\\Audio", "x", ""},
         "\\\\server\\share\\Audio\\x"},
        {"Windows, hidden name gets an extension",
         2,
         1,
         1,
         {"E:", "\\A", ".hidden", "wav"},
         "E:\\A\\.hidden.wav"},
        {"volume only", 2, 1, 3, {"D:"}, "D:"},
        {"volume and folder", 2, 1, 2, {"D:", "\\Music"}, "D:\\Music"},
        {"no folder: the name is not joined", 2, 1, 1, {"E:", "", "x", "wav"}, "E:"},
        {"no name: the extension is not applied", 2, 1, 1, {"E:", "\\A", "", "wav"}, "E:\\A"},
        {"unknown kind reads no strings", 2, 1, 7, {}, ""},
        {"Mac Roman texts",
         2,
         2,
         1,
         {"HD", ":Caf\x8e", "Kl\x8anger", "wav"},
         "/Caf\xc3\xa9/Kl\xc3\xa4nger.wav"},
        {"Windows-1252 texts", 2, 1, 1, {"C:", "\\Caf\xe9", "x", ""}, "/Caf\xc3\xa9/x"},
        {"Windows-1252 for the slash style too", 2, 3, 2, {"", "/Caf\xe9"}, "/Caf\xc3\xa9"},
        {"extension in UTF-8", 2, 1, 1, {"E:", "\\A", "x", "w\xc3\xa4v"}, "E:\\A\\x.w\xc3\xa4v"},
    };
    for (const LegacyCase& c : cases) {
        // Each case runs in both byte orders, and the expected path is the same, since the order
        // touches only the version, the counts and the marker.
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (reversed ? " (reversed order)" : ""));
            Bytes bytes(reversed);
            bytes.header(c.version, c.style, c.kind);
            for (const std::string& text : c.strings)
                bytes.str(text);
            bytes.u32(kMarker);
            const Reading reading = readFrom(bytes, reversed);
            EXPECT_EQ(reading.reference.path.native(), c.path);
            EXPECT_EQ(reading.reference.subpath, "");
            // The marker is found only if exactly the strings belonging to the kind were consumed;
            // one too few or too many would shift every later read from the stream.
            EXPECT_EQ(reading.next, kMarker);
        }
    }
}

TEST(FileReferenceLegacy, KindZeroIsNoReferenceAndReadsNoStrings) {
    for (const uint8_t style : {1, 2, 3}) {
        // Cast to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(style));
        Bytes bytes;
        // No strings are written, so the marker directly follows the six header bytes. A reader
        // that expected a volume would take the marker as its length.
        bytes.header(2, style, 0).u32(kMarker);
        const Reading reading = readFrom(bytes);
        EXPECT_TRUE(reading.reference.path.empty());
        EXPECT_TRUE(reading.reference.subpath.empty());
        EXPECT_EQ(reading.next, kMarker);
    }
}

TEST(FileReferenceLegacy, AShortStreamKeepsWhatWasRead) {
    // The folder claims more bytes than remain.
    Bytes truncated;
    // The count says 100 but only four bytes follow. The partial folder "\Aud" is dropped as a
    // whole, while the complete volume "E:" read before it stays.
    truncated.header(2, 1, 1).str("E:").u32(100).raw("\\Aud");
    EXPECT_EQ(readFrom(truncated).reference.path.native(), "E:");

    // Not even the header is complete.
    Bytes header;
    // Two bytes do not even fill the four-byte version, so neither style nor kind can be read and
    // the reference stays empty.
    header.u8(2).u8(0);
    const Reading reading = readFrom(header);
    EXPECT_TRUE(reading.reference.path.empty());
    EXPECT_TRUE(reading.reference.subpath.empty());

    Bytes empty;
    EXPECT_TRUE(readFrom(empty).reference.path.empty());
}

struct UrlCase {
    std::string text;
    std::string path;
    std::string subpath;
};

TEST(FileReferenceUrl, TakesTheLocalPathAndTheItemAddress) {
    // The item address starts at the first "<" after the last "/", so "Bank.dat<Lead<Pad" splits
    // into Bank.dat and "<Lead<Pad". Drive C, also written "C|", is dropped, D: becomes a
    // backslash path, and a host other than localhost becomes a network share. Another scheme, a
    // relative path or an encoded zero byte gives no path, but an address is still kept, as the
    // http row shows. A malformed UTF-8 byte is left out.
    const std::vector<UrlCase> cases = {
        {"file:///C:/Sounds/Bank.dat<Lead", "/Sounds/Bank.dat", "<Lead"},
        {"file:///home/user/My%20Sounds/Bank.dat<Lead<Pad", "/home/user/My Sounds/Bank.dat", "<Lead<Pad"},
        {"file:///home/u/a%C3%A9.hlv", "/home/u/a\xc3\xa9.hlv", ""},
        {"file://localhost/home/u/x.hlv", "/home/u/x.hlv", ""},
        {"FILE:///D:/x", "D:\\x", ""},
        {"file:///C|/x", "/x", ""},
        {"file:C:/Sounds", "/Sounds", ""},
        {"file://server/share/x.hlv", "\\\\server\\share\\x.hlv", ""},
        {"http://example.com/x.dat<Lead", "", "<Lead"},
        {"file:///tmp/a%00b", "", ""},
        {"file:relative/x", "", ""},
        // A "<" before the last "/" belongs to a folder name.
        {"file:///home/u/a<b/c", "/home/u/a<b/c", ""},
        {"<Only", "", "<Only"},
        {"file:///home/u/wav\xe9", "/home/u/wav", ""},
        {"", "", ""},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes bytes;
        // From version 3 on, a zero-terminated text follows the header instead of counted strings.
        bytes.header(3, 0, 1).raw(c.text).u8(0).u32(kMarker);
        const Reading reading = readFrom(bytes);
        EXPECT_EQ(reading.reference.path.native(), c.path);
        EXPECT_EQ(reading.reference.subpath, c.subpath);
        EXPECT_EQ(reading.next, kMarker);
    }
}

TEST(FileReferenceUrl, LaterVersionsReadTheSameForm) {
    Bytes bytes;
    // Version 7 is read like version 3. No marker is written, so only the path is checked.
    bytes.header(7, 0, 1).raw("file:///srv/x.hlv").u8(0);
    EXPECT_EQ(readFrom(bytes).reference.path.native(), "/srv/x.hlv");
}

TEST(FileReferenceUrl, KindZeroConsumesTheTextAndGivesNothing) {
    Bytes bytes;
    // The kind voids the result, but the text and its zero byte must still be consumed, or
    // whatever is stored next would be read from the middle of the URL.
    bytes.header(3, 0, 0).raw("file:///C:/Sounds/Bank.dat<Lead").u8(0).u32(kMarker);
    const Reading reading = readFrom(bytes);
    EXPECT_TRUE(reading.reference.path.empty());
    EXPECT_TRUE(reading.reference.subpath.empty());
    EXPECT_EQ(reading.next, kMarker);
}

TEST(FileReferenceUrl, TheTextEndsAtTheStreamEndOrAfter4095Bytes) {
    Bytes unterminated;
    // No zero byte is written: the end of the stream ends the text as well, and what was read
    // still counts.
    unterminated.header(3, 0, 1).raw("file:///srv/x.hlv");
    EXPECT_EQ(readFrom(unterminated).reference.path.native(), "/srv/x.hlv");

    const std::string prefix = "file:///";
    const std::string longName(5000, 'a');
    Bytes long_;
    long_.header(3, 0, 1).raw(prefix + longName).u8(0);
    MemoryStream stream;
    stream.memoryStorage.openBuffer(IStorage::ModeRead, long_.data.data(), long_.data.size());
    const FileReference reference = readFileReference(stream);
    EXPECT_EQ(reference.path.native(), "/" + std::string(4095 - prefix.size(), 'a'));
    // Six header bytes plus 4095 text bytes put the position at 4101. The rest of an overlong text
    // is not skipped, so the next byte is still one of its letters.
    EXPECT_EQ(stream.storage->tell64(), 6 + 4095);
    EXPECT_EQ(stream.readUInt8(), 'a');
}

TEST(WideStringConversion, ConvertsUtf8AndDropsMalformedBytes) {
    EXPECT_EQ(toWideString("w\xc3\xa4v"), u"w\u00e4v");
    // The byte 0xFF cannot occur in UTF-8. It is dropped without a replacement character, and the
    // text after it is kept.
    EXPECT_EQ(toWideString("a\xffz"), u"az");
    EXPECT_EQ(toWideString(""), u"");
    // A character above U+FFFF becomes two UTF-16 units, here D83C and DFB9, so the length of the
    // result is not a count of characters.
    EXPECT_EQ(toWideString("\xf0\x9f\x8e\xb9"), u"\U0001F3B9");
}

} // namespace
