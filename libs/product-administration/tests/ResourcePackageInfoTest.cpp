// The resource package metadata document: what is written (read back by xmllint) and which documents match
// an expected package.
#include "libs/ovlibs/gp/tests/RegistryTestTools.h"
#include "product-administration/resources/ResourcePackageInfo_RD3.h"
#include "testing/TempFolder.h"

#include "ovxml/v1/XmlDocument_OVXML.h"

#include <gtest/gtest.h>

using OV::RD3::ResourcePackageInfo;
using RegistryTestTools::commandOutput;

namespace {

class ResourcePackageInfoTest : public ::testing::Test {
protected:
    OV::TESTING::TempFolder folder{"pa-meta"};
};

TEST_F(ResourcePackageInfoTest, AWrittenDocumentReadsBackAsTheSamePackage) {
    for (const std::string vendor : {"", "Vendor & Co"}) {
        ResourcePackageInfo package("1.2", vendor, "Synth <One>", "image");
        OV::OVXML::Document document;
        ASSERT_TRUE(package.write(document));
        const auto file = folder / "synth.meta";
        ASSERT_TRUE(document.writeFile(file));
        const auto xpath = [&](const std::string& expression) {
            std::string shown =
                commandOutput("xmllint --xpath '" + expression + "' '" + file.string() + "' 2>&1");
            if (!shown.empty() && shown.back() == '\n') shown.pop_back();
            return shown;
        };
        EXPECT_EQ(xpath("string(/resource/@version)"), "1.2.0.0");
        EXPECT_EQ(xpath("count(/resource/vendor)"), vendor.empty() ? "0" : "1");
        EXPECT_EQ(xpath("string(/resource/vendor)"), vendor);
        EXPECT_EQ(xpath("string(/resource/name)"), "Synth <One>");
        EXPECT_EQ(xpath("string(/resource/type)"), "image");

        OV::OVXML::Document read;
        ASSERT_TRUE(read.readFile(file));
        ResourcePackageInfo expected("", vendor, "Synth <One>", "image");
        EXPECT_TRUE(expected.matches(read)) << vendor;
        EXPECT_EQ(expected.version.toText(4), "1.2.0.0");
    }
}

TEST_F(ResourcePackageInfoTest, DocumentsMatchByTheirAdmittedVendorNameAndType) {
    const struct {
        const char* document;
        std::string vendor, type;
        bool matches;
    } cases[] = {
        {R"(<resource version="2"><vendor>V</vendor><name>P</name><type>image</type></resource>)", "V",
         "image", true},
        {R"(<Resource version="2"><vendor>V</vendor><name>P</name><type>image</type></Resource>)", "V",
         "image", false},
        {R"(<resource><name>P</name><type>image</type></resource>)", "", "image", false},
        {R"(<resource version="2"><vendor>v</vendor><name>p</name><type>IMAGE</type></resource>)", "V",
         "image", true},
        {R"(<resource version="2"><vendor>W</vendor><name>P</name><type>image</type></resource>)", "V",
         "image", false},
        {R"(<resource version="2"><name>P</name><type>image</type></resource>)", "Any", "image", true},
        {R"(<resource version="2"><vendor>Any</vendor><name>P</name><type>image</type></resource>)", "",
         "image", true},
        {R"(<resource version="2"><name>P</name><name platform="Mac">Q</name><type>image</type></resource>)",
         "", "image", true},
        {R"(<resource version="2"><name>Q</name><name>P</name><type>image</type></resource>)", "", "image",
         true},
        {R"(<resource version="2"><name platform="Mac">P</name><type>image</type></resource>)", "", "image",
         false},
        {R"(<resource version="2"><name>P</name></resource>)", "", "image", false},
        {R"(<resource version="2"><name>P</name><type>image</type></resource>)", "", "image ", true},
        {R"(<resource version="2"><name>P</name><type>image </type></resource>)", "", "image", false},
    };
    for (const auto& c : cases) {
        OV::OVXML::Document document;
        ASSERT_TRUE(document.parseBuffer(std::string(c.document))) << c.document;
        ResourcePackageInfo expected("", c.vendor, "P", c.type);
        EXPECT_EQ(expected.matches(document), c.matches) << c.document;
    }
    OV::OVXML::Document document;
    ASSERT_TRUE(document.parseBuffer(std::string(R"(<resource version="3.1"><name>X</name></resource>)")));
    ResourcePackageInfo expected("", "", "P", "image");
    EXPECT_FALSE(expected.matches(document));
    EXPECT_EQ(expected.version.toText(4), "3.1.0.0");
}

} // namespace
