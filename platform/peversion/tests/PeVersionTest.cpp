// The PE version reader against images our own writer makes: the numbers of both header kinds (held to
// python3-pefile's reading of the same files), every truncation, broken fields, and files that are no PE.
#include "platform/peversion/PeVersion.h"
#include "platform/peversion/tests/PeFileWriter.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>

namespace OV::PLATFORM {
namespace {

// Runs the command through the shell and returns what it prints on standard output. A pipe that
// can't be opened gives an empty string, and the exit status is dropped, so a failed command shows
// only as text that doesn't match.
std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> chunk{};
        size_t n = 0;
        // Only the n bytes just read are appended, since the last chunk is usually shorter than
        // the buffer.
        while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
            out.append(chunk.data(), n);
        pclose(pipe);
    }
    return out;
}

// What pefile reads as the fixed file information: "fileMS fileLS productMS productLS" in hexadecimal.
std::string pefileReading(const std::filesystem::path& file) {
    // The script sits inside double quotes on the shell command line, so it must hold no double
    // quote, dollar sign or backquote; its own strings use single quotes.
    const std::string script =
        "import pefile,sys\n"
        "pe=pefile.PE(sys.argv[1])\n"
        "f=pe.VS_FIXEDFILEINFO[0]\n"
        "print('%x %x %x %x'%(f.FileVersionMS,f.FileVersionLS,f.ProductVersionMS,f.ProductVersionLS))\n";
    // The path is wrapped in single quotes and so must not contain one. Error output is merged in,
    // so a Python traceback appears in the failed comparison.
    return commandOutput("/usr/bin/python3 -c \"" + script + "\" '" + file.string() + "' 2>&1");
}

std::string hexOf(const FixedFileVersion& v) {
    char text[64];
    std::snprintf(text, sizeof(text), "%x %x %x %x\n", v.fileVersionMS, v.fileVersionLS, v.productVersionMS,
                  v.productVersionLS);
    return text;
}

TEST(PeVersion, ReadsBothHeaderKindsAsPefileDoes) {
    OV::TESTING::TempFolder folder("pe-version");
    for (const bool plus : {true, false}) {
        SCOPED_TRACE(plus ? "PE32+" : "PE32");
        PeFileWriter::Options options;
        options.pe32Plus = plus;
        const std::filesystem::path file = folder.path() / (plus ? "plus.dll" : "plain.exe");
        PeFileWriter::write(file, PeFileWriter::build(options));

        FixedFileVersion version;
        // Stops here on failure, as the comparisons below would only see the default zeros.
        ASSERT_TRUE(readFixedFileVersion(file, version));
        EXPECT_EQ(version.fileVersionMS, 0x00050004u);
        EXPECT_EQ(version.fileVersionLS, 0x00030002u);
        EXPECT_EQ(version.productVersionMS, 0x00090008u);
        EXPECT_EQ(version.productVersionLS, 0x00070006u);
        // Needs /usr/bin/python3 with the pefile module; without them this comparison fails.
        EXPECT_EQ(pefileReading(file), hexOf(version));
    }
}

TEST(PeVersion, EveryTruncationAnswersFalseAndLeavesTheOutValue) {
    // The fixed information starts at 0x200 + 0x58 + 40 = 640, so needed is 664 of the image's
    // 1024 bytes.
    const std::vector<uint8_t> image = PeFileWriter::build();
    // The last byte the reader needs is the product version's last byte.
    const size_t needed = PeFileWriter::kFixedInfo + 24;
    for (size_t size = 0; size < needed; ++size) {
        // Non-zero start values, so that a reader clearing the structure before failing would be
        // noticed.
        FixedFileVersion version{1, 2, 3, 4};
        ASSERT_FALSE(readFixedFileVersion(std::span(image.data(), size), version)) << size;
        EXPECT_EQ(version.fileVersionMS, 1u);
        EXPECT_EQ(version.productVersionLS, 4u);
    }
    // At exactly 664 bytes the read must succeed, although the section header still claims 0x200
    // raw bytes (up to 1024) and the version block claims 92 (up to 692). Requiring either to be
    // complete would break this.
    FixedFileVersion version;
    EXPECT_TRUE(readFixedFileVersion(std::span(image.data(), needed), version));
}

TEST(PeVersion, BrokenFieldsAnswerFalse) {
    using PeFileWriter::put16;
    using PeFileWriter::put32;
    using Image = std::vector<uint8_t>;
    // The optional header follows the 4-byte signature and the 20-byte COFF header. The 240 below
    // is its PE32+ size, so these offsets fit only the default image.
    const size_t opt = PeFileWriter::kPeHeader + 24;
    const size_t section = opt + 240;
    // Each case spoils one field of an otherwise valid image. The resource directory is the third
    // 8-byte entry, hence 112 + 16, and a count of two excludes it. Data at 0x11F0 with 92 bytes
    // ends at 0x124C, past the section's 0x1200; 60 bytes of data end before the 64 needed to
    // reach the product version.
    const struct {
        const char* what;
        std::function<void(Image&)> change;
    } cases[] = {
        {"not MZ", [](Image& b) { b[1] = 'Y'; }},
        {"PE header beyond the file", [](Image& b) { put32(b, 0x3C, 0xFFFFFFF0u); }},
        {"no PE signature", [](Image& b) { b[PeFileWriter::kPeHeader + 1] = 'X'; }},
        {"unknown optional header", [&](Image& b) { put16(b, opt, 0x107); }},
        {"optional header too short", [](Image& b) { put16(b, PeFileWriter::kPeHeader + 20, 16); }},
        {"two data directories", [&](Image& b) { put32(b, opt + 108, 2); }},
        {"no resource directory", [&](Image& b) { put32(b, opt + 112 + 16, 0); }},
        {"resources outside every section", [&](Image& b) { put32(b, opt + 112 + 16, 0x9000); }},
        {"section bytes beyond the file", [&](Image& b) { put32(b, section + 20, 0x7FFFFF00u); }},
        {"no version resource", [](Image& b) { put32(b, PeFileWriter::kSectionRaw + 16, 3); }},
        {"version type named", [](Image& b) { put32(b, PeFileWriter::kSectionRaw + 16, 0x80000010u); }},
        {"type is a leaf", [](Image& b) { put32(b, PeFileWriter::kSectionRaw + 20, 0x18); }},
        {"language is a directory",
         [](Image& b) { put32(b, PeFileWriter::kSectionRaw + 0x30 + 20, 0x80000000u); }},
        {"directory entries beyond the block",
         [](Image& b) { put16(b, PeFileWriter::kSectionRaw + 14, 0xFFFF); }},
        {"subdirectory beyond the block",
         [](Image& b) { put32(b, PeFileWriter::kSectionRaw + 20, 0x8000FFF0u); }},
        {"data outside the section", [](Image& b) { put32(b, PeFileWriter::kDataEntry, 0x1000 + 0x1F0); }},
        {"data too small", [](Image& b) { put32(b, PeFileWriter::kDataEntry + 4, 60); }},
        {"block longer than its data", [](Image& b) { put16(b, PeFileWriter::kVersionInfo, 200); }},
        {"no fixed information", [](Image& b) { put16(b, PeFileWriter::kVersionInfo + 2, 0); }},
        {"other key", [](Image& b) { b[PeFileWriter::kVersionInfo + 6] = 'W'; }},
        {"no signature", [](Image& b) { put32(b, PeFileWriter::kFixedInfo, 0xFEEF04BCu); }},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that one change can't cause the next case's failure.
        Image image = PeFileWriter::build();
        c.change(image);
        FixedFileVersion version;
        EXPECT_FALSE(readFixedFileVersion(image, version)) << c.what;
    }
}

TEST(PeVersion, FilesThatAreNoPeImage) {
    OV::TESTING::TempFolder folder("pe-version");
    FixedFileVersion version;
    EXPECT_FALSE(readFixedFileVersion("/proc/self/exe", version)); // this test program, an ELF file
    EXPECT_FALSE(readFixedFileVersion(folder.path(), version));
    EXPECT_FALSE(readFixedFileVersion(folder.path() / "missing.dll", version));
    // A zero-length file exists and can be opened, unlike the missing one above.
    PeFileWriter::write(folder.path() / "empty.dll", {});
    EXPECT_FALSE(readFixedFileVersion(folder.path() / "empty.dll", version));
}

} // namespace
} // namespace OV::PLATFORM
