#include "gp/TextDigest_GP.h"

#include "TextTestTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace OV::GP;

namespace {

std::string binaryBlock() {
    std::string bytes;
    for (int i = 0; i < 4099; ++i)
        bytes.push_back(static_cast<char>((i * 131) >> 3));
    return bytes;
}

} // namespace

TEST(TextDigest, KnownValues) {
    EXPECT_EQ(hashToHex("", kDigestMd5), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hashToHex("abc", kDigestSha1), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hashToHex("abc", kDigestSha256),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    for (int32_t kind : {0, 4, -1}) {
        EXPECT_EQ(hashToHex("abc", kind), "") << kind;
        EXPECT_TRUE(digest("abc", 3, kind).empty()) << kind;
    }
    EXPECT_EQ(digest(nullptr, 10, kDigestMd5), digest("", 0, kDigestMd5));
    EXPECT_EQ(digest("abc", 3, kDigestMd5).size(), 16u);
    EXPECT_EQ(digest("abc", 3, kDigestSha1).size(), 20u);
    EXPECT_EQ(digest("abc", 3, kDigestSha256).size(), 32u);
}

TEST(TextDigest, AgreesWithCoreutils) {
    TextTestTools::TempFolder folder;
    struct Tool {
        int32_t kind;
        const char* command;
    };
    const Tool tools[] = {{kDigestMd5, "md5sum"}, {kDigestSha1, "sha1sum"}, {kDigestSha256, "sha256sum"}};
    const std::string texts[] = {"", "abc",
                                 "Gr\xC3\xBC\xC3\x9F"
                                 "e aus Halvion\n",
                                 std::string(1000, 'x'), binaryBlock()};
    for (const std::string& text : texts) {
        const auto file = folder.write("text.bin", text);
        for (const Tool& tool : tools) {
            const std::string output =
                TextTestTools::runTool(folder, std::string(tool.command) + " '" + file.string() + "'");
            ASSERT_NE(output, "<failed>") << tool.command;
            const std::string expected = output.substr(0, output.find(' '));
            EXPECT_EQ(hashToHex(text, tool.kind), expected)
                << tool.command << " of " << text.size() << " bytes";
        }
    }
}

TEST(ParseHexInt, ReadsFromPosition) {
    struct Case {
        std::string text;
        size_t pos;
        int64_t result;
        int32_t value;
    };
    const int32_t kUntouched = 77;
    const Case cases[] = {
        {"x1F", 1, 2, 31},
        {"x1F", 3, -1, kUntouched},
        {"x1F", 9, -1, kUntouched},
        {"xyz", 0, -1, kUntouched},
        {"ff;", 0, 2, 255},
        {"  0x10", 0, 6, 16},
        {"-1A", 0, 3, -26},
        {"FFFFFFFF", 0, 8, -1},
        {"123456789", 0, 9, 0x23456789},          // fits 64 bits, truncated to 32
        {"10000000000000000", 0, -1, kUntouched}, // beyond 64 bits: range error
        {"", 0, -1, kUntouched},
    };
    for (const Case& c : cases) {
        int32_t value = kUntouched;
        EXPECT_EQ(parseHexInt(c.text, c.pos, value), c.result) << c.text << "@" << c.pos;
        EXPECT_EQ(value, c.value) << c.text << "@" << c.pos;
    }
}
