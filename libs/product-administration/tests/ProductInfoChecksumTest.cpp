// The product-information checksum: the canonical text written out by hand and hashed by sha1sum, what may
// be reordered or changed without effect, and what breaks it.
#include "ProductInfoStoreTestSupport.h"

#include "product-administration/productinfo/ChecksumSalt_RD3.h"

#include <cstdio>

using namespace pa51test;
using OV::RD3::ProductInfo;

namespace {

// The checked product, its pieces in document order; a variant reorders or edits them.
struct Checked {
    std::string name = "<Name>Checked</Name>";
    std::vector<std::string> authSystems = {
        "<AuthSystem minVersion=\"2.0\" maxVersion=\"3.1.4\">12</AuthSystem>", "<AuthSystem>5</AuthSystem>"};
    std::vector<std::string> regKeys = {"<RegKey platform=\"linux\">KeyLinux</RegKey>",
                                        "<RegKey platform=\"win\">KeyWin</RegKey>"};
    std::vector<std::string> applications = {"<Application minVersion=\"1.5\">7</Application>",
                                             "<Application nativeContent=\"true\">12</Application>"};
    std::string secondGroup = "<Relevance minVersion=\"9.0\"><Application>3</Application></Relevance>";
    std::vector<std::string> flavours = {
        "<Flavour><Name>Lite</Name><FlavourValue>2</FlavourValue><SNPID>14B</SNPID><AuthSystem>4</AuthSystem>"
        "<Serial>S-1</Serial></Flavour>",
        "<Flavour><Name>Pro</Name><FlavourValue>-1</FlavourValue><SNPID>14C</SNPID><AuthSystem>9</AuthSystem>"
        "</Flavour>"};
    std::string vendor = "<Vendor>Orvalis</Vendor>";

    std::string document(const std::string& hash) const {
        std::string text = "<ProductHints><Product version=\"3\" hash=\"" + hash + "\">" + name +
                           "<UPID>a0000000-0000-4000-8000-000000000001</UPID><Type>content</Type>"
                           "<SNPID>14014A14B14C</SNPID>" +
                           vendor;
        for (const std::string& piece : authSystems)
            text += piece;
        for (const std::string& piece : regKeys)
            text += piece;
        text += "<Relevance>";
        for (const std::string& piece : applications)
            text += piece;
        text += "</Relevance>" + secondGroup;
        for (const std::string& piece : flavours)
            text += piece;
        return text + "</Product></ProductHints>";
    }
};

// The canonical text of the checked product, piece by piece: revision, UPID, opaque values with their
// bounds (sorted), product numbers, the registry key's value here (the Linux one: the other is for Windows),
// the keys with their platform kinds (sorted), the first relevance group's applications (sorted), the
// flavours (sorted), the salt.
std::string handWrittenCanonicalText() {
    return std::string("3") + "a0000000-0000-4000-8000-000000000001" + "122.0.0.03.1.4.0" +
           "50.0.0.00.0.0.0" + "14014a14b14c" + "KeyLinux" + "KeyLinux4" + "KeyWin1" + "1210.0.0.00.0.0.0" +
           "701.5.0.00.0.0.0" + "-114C9" + "214B4S-1" + std::string(OV::RD3::checksumSalt);
}

std::string sha1sumOf(const std::filesystem::path& file, const std::string& text) {
    writeText(file, text);
    const std::string out = RegistryTestTools::commandOutput("sha1sum '" + file.string() + "'");
    return out.substr(0, 40);
}

class ProductInfoChecksum : public StoreFixture {
protected:
    // Whether the variant's document, carrying the hash, is taken by the reader.
    bool accepted(const Checked& variant, const std::string& hash) {
        RecordingStore store;
        store.readText(variant.document(hash));
        return store.size() == 1;
    }
};

} // namespace

TEST_F(ProductInfoChecksum, AHandWrittenCanonicalTextHashedBySha1sumVerifies) {
    if (!haveTool("sha1sum")) GTEST_SKIP() << "sha1sum missing";
    const std::string digest = sha1sumOf(scratch() / "canonical.txt", handWrittenCanonicalText());
    ASSERT_EQ(digest.size(), 40u);

    RecordingStore store;
    ProductInfo* info = nullptr;
    EXPECT_TRUE(store.readText(Checked().document(digest), &info));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->canonicalText(), handWrittenCanonicalText());
    EXPECT_EQ(info->computeChecksumText(), digest);
    EXPECT_TRUE(info->verifyChecksum());
    EXPECT_EQ(info->checksum, digest);
}

TEST_F(ProductInfoChecksum, WhatMayChangeAndWhatMayNot) {
    const Checked original;
    RecordingStore reference;
    ProductInfo* info = nullptr;
    ASSERT_TRUE(reference.readText(original.document(""), &info));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->canonicalText(), handWrittenCanonicalText());
    const std::string hash = info->computeChecksumText();
    ASSERT_TRUE(accepted(original, hash));

    auto reversed = [](std::vector<std::string> pieces) {
        std::reverse(pieces.begin(), pieces.end());
        return pieces;
    };
    Checked regKeysSwapped, authSwapped, applicationsSwapped, flavoursSwapped, renamed, otherVendor,
        otherSecondGroup, otherRegKey, otherFlavourValue, otherSerial;
    regKeysSwapped.regKeys = reversed(original.regKeys);
    authSwapped.authSystems = reversed(original.authSystems);
    applicationsSwapped.applications = reversed(original.applications);
    flavoursSwapped.flavours = reversed(original.flavours);
    renamed.name = "<Name>Renamed</Name>";
    otherVendor.vendor = "<Vendor>Someone</Vendor>";
    otherSecondGroup.secondGroup = "<Relevance minVersion=\"9.0\"><Application>4</Application></Relevance>";
    otherRegKey.regKeys[1] = "<RegKey platform=\"win\">KeyWin2</RegKey>";
    otherFlavourValue.flavours[0].replace(otherFlavourValue.flavours[0].find(">2<"), 3, ">3<");
    otherSerial.flavours[0].replace(otherSerial.flavours[0].find("S-1"), 3, "S-2");

    const struct {
        const char* what;
        const Checked& variant;
        bool valid;
    } cases[] = {
        {"RegKey elements reordered", regKeysSwapped, true},
        {"AuthSystem elements reordered", authSwapped, true},
        {"Application elements reordered", applicationsSwapped, true},
        {"flavours reordered", flavoursSwapped, true},
        {"another name", renamed, true},
        {"another vendor", otherVendor, true},
        {"the second relevance group changed", otherSecondGroup, true},
        {"a RegKey text changed", otherRegKey, false},
        {"a flavour value changed", otherFlavourValue, false},
        {"a flavour serial changed", otherSerial, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accepted(c.variant, hash), c.valid) << c.what;

    std::string upper = hash;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char ch) { return std::toupper(ch); });
    ASSERT_NE(upper, hash);
    EXPECT_FALSE(accepted(original, upper));
    EXPECT_FALSE(accepted(original, hash.substr(0, 39)));
    EXPECT_FALSE(accepted(original, hash + "0"));
}

TEST_F(ProductInfoChecksum, AProductWithoutUPIDHasACanonicalTextToo) {
    ProductInfo info;
    info.name = "Bare";
    info.formatVersion = 0;
    EXPECT_EQ(info.canonicalText(),
              "000000000-0000-0000-0000-000000000000" + std::string(OV::RD3::checksumSalt));
    EXPECT_TRUE(info.verifyChecksum()); // nothing stored
    info.checksum = info.computeChecksumText();
    EXPECT_TRUE(info.verifyChecksum());
    info.checksum[0] = info.checksum[0] == 'a' ? 'b' : 'a';
    EXPECT_FALSE(info.verifyChecksum());
}
