// Resource scans of product folders: packages copied into the base folder whole, versions in rsrc_cache (read
// back by the sqlite3 tool), newer-descriptor decisions and the cache entries a copy drops.
#include "libs/ovlibs/gp/tests/RegistryTestTools.h"
#include "product-administration/engine/EngineDB_RD3.h"
#include "product-administration/resources/ResourceManager_RD3.h"
#include "product-administration/resources/ResourcePackageFiles_RD3.h"
#include "testing/ContainerFixture.h"
#include "testing/TempFolder.h"

#include "ovxml/v1/XmlDocument_OVXML.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

namespace fs = std::filesystem;
using OV::RD3::ResourcePackageInfo;
using RegistryTestTools::commandOutput;

namespace {

std::string meta(const std::string& version, const std::string& vendor, const std::string& name,
                 const std::string& type) {
    return fmt::format(R"(<resource version="{}">{}<name>{}</name><type>{}</type></resource>)", version,
                       vendor.empty() ? "" : "<vendor>" + vendor + "</vendor>", name, type);
}

class ResourceScanTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("OV_FOLDER_LOCAL_APPDATA", (folder / "local").c_str(), 1); }
    void TearDown() override { unsetenv("OV_FOLDER_LOCAL_APPDATA"); }

    fs::path product() const { return folder / "product"; }
    fs::path base() const { return folder / "base"; }
    std::string rsrcRows() const {
        std::ofstream(folder / "q.sql") << "SELECT level_1, type, version FROM rsrc_cache ORDER BY level_1;";
        return commandOutput("sqlite3 '" + (folder / "pal.db").string() + "' < '" +
                             (folder / "q.sql").string() + "' 2>&1");
    }

    OV::TESTING::TempFolder folder{"pa-scan"};
    std::shared_ptr<OV::RD3::EngineDB> engineDB = std::make_shared<OV::RD3::EngineDB>(folder / "pal.db");
};

TEST_F(ResourceScanTest, NewerPackagesAreCopiedWholeAndRecorded) {
    folder.write("product/PAResources/image/Synth/package.meta", meta("1.2", "", "Synth", "image"));
    folder.write("product/PAResources/image/Synth/logo.jpg", "jpg");
    folder.write("product/PAResources/image/Synth/sub/x.png", "x");
    folder.write("product/PAResources/image/Vendor/Other/other.META", meta("2", "Vendor", "Other", "image"));
    folder.write("product/PAResources/image/Vendor/Other/a.png", "a");
    // A descriptor of another type or vendor is skipped.
    folder.write("product/PAResources/image/Wrong/w.meta", meta("3", "", "Wrong", "color"));
    folder.write("product/PAResources/image/V2/Cased/c.meta", meta("3", "v2", "Cased", "image"));

    OV::RD3::ResourceManager manager(engineDB, base());
    ASSERT_EQ(manager.addResourceTypeFromDescriptor({0, "image", {"png", "jpg"}}), 0);
    ASSERT_TRUE(manager.scan(product()));
    EXPECT_EQ(rsrcRows(), "Synth|image|1.2.0.0\nVendor|Other|image|2.0.0.0\n");
    const fs::path synth = base() / "image" / "synth";
    EXPECT_TRUE(fs::exists(synth / "logo.jpg"));
    EXPECT_TRUE(fs::exists(synth / "sub/x.png"));
    EXPECT_FALSE(fs::exists(synth / "package.meta"));
    EXPECT_TRUE(fs::exists(base() / "image/vendor/other/a.png"));
    EXPECT_FALSE(fs::exists(base() / "image/vendor/other/other.META"));
    EXPECT_FALSE(fs::exists(base() / "image/wrong"));
    EXPECT_FALSE(fs::exists(base() / "image/v2"));
    ResourcePackageInfo written("", "", "Synth", "image");
    OV::OVXML::Document document;
    ASSERT_TRUE(document.readFile(synth / "synth.meta"));
    EXPECT_TRUE(written.matches(document));

    std::string value;
    ASSERT_EQ(manager.queryResources("image", "Synth", "logo", value, false), 0);
    EXPECT_EQ(value, (synth / "logo.jpg").string());

    // The same version again: nothing is copied.
    std::ofstream(synth / "marker") << "m";
    ASSERT_TRUE(manager.scan(product()));
    EXPECT_TRUE(fs::exists(synth / "marker"));

    // A newer one replaces the folder whole and drops the package's cached answers.
    folder.write("product/PAResources/image/Synth/package.meta", meta("1.3", "", "Synth", "image"));
    folder.write("product/PAResources/image/Synth/logo.png", "png");
    ASSERT_TRUE(manager.scan(product()));
    EXPECT_FALSE(fs::exists(synth / "marker"));
    EXPECT_EQ(rsrcRows(), "Synth|image|1.3.0.0\nVendor|Other|image|2.0.0.0\n");
    ASSERT_EQ(manager.queryResources("image", "|Orvalis|SYNTH", "logo", value, false), 0);
    EXPECT_EQ(value, (synth / "logo.png").string());

    EXPECT_TRUE(manager.scan(folder / "missing"));
}

TEST_F(ResourceScanTest, AFailedCopyEndsTheScan) {
    folder.write("product/PAResources/bad type/P/p.meta", meta("1", "", "P", "bad type"));
    OV::RD3::ResourceManager manager(engineDB, base());
    EXPECT_FALSE(manager.scan(product()));
    EXPECT_FALSE(fs::exists(base() / "bad type"));
    EXPECT_EQ(rsrcRows(), "");
    EXPECT_FALSE(OV::RD3::installResourceFolder(folder / "nothing", base() / "t",
                                                ResourcePackageInfo("1", "", "t", "x")));
}

class MonolithScanTest : public ResourceScanTest {
protected:
    void SetUp() override {
        ResourceScanTest::SetUp();
        fs::create_directories(folder / "tmp");
        setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TMPDIR");
        ResourceScanTest::TearDown();
    }
    // A monolith container beside nothing else in the product folder.
    void writeMonolith(std::vector<OvGpContainerTests::Entry> entries) const {
        namespace C = OvGpContainerTests;
        fs::create_directories(product());
        C::writeFile(product() / "Library.ovcnt",
                     C::headerRecord(2, 0, 1, 0) + C::tocBlock({0, false, false, entries}));
    }
};

TEST_F(MonolithScanTest, ResourceItemsAreExtractedScannedAndTheirFolderRemoved) {
    writeMonolith({{".PAResources|image|Synth|s.meta", 1, 1, meta("4", "", "Synth", "image")},
                   {".PAResources|image|Synth|logo.png", 2, 1, "png"},
                   {".paresources|image|Other|o.meta", 3, 1, meta("4", "", "Other", "image")},
                   {"Sound", 4, 1, "sound"}});
    OV::RD3::ResourceManager manager(engineDB, base());
    ASSERT_TRUE(manager.scan(product()));
    EXPECT_EQ(OvGpContainerTests::readFile(base() / "image/synth/logo.png"), "png");
    EXPECT_FALSE(fs::exists(base() / "image/other"));
    EXPECT_EQ(rsrcRows(), "Synth|image|4.0.0.0\n");
    EXPECT_TRUE(fs::is_empty(folder / "tmp"));
}

TEST_F(MonolithScanTest, ItemsLeavingTheirFolderFailTheScanAndWriteNothing) {
    for (const std::string bad : {".PAResources|..|..|x", ".PAResources|image||x", ".PAResources|/x"}) {
        writeMonolith({{".PAResources|image|Synth|s.meta", 1, 1, meta("4", "", "Synth", "image")},
                       {".PAResources|image|Synth|logo.png", 2, 1, "png"},
                       {bad, 3, 1, "outside"}});
        OV::RD3::ResourceManager manager(engineDB, base());
        EXPECT_FALSE(manager.scan(product())) << bad;
        EXPECT_FALSE(fs::exists(base())) << bad;
        EXPECT_FALSE(fs::exists(folder / "x")) << bad;
        EXPECT_FALSE(fs::exists("/x")) << bad;
        EXPECT_TRUE(fs::is_empty(folder / "tmp")) << bad;
        EXPECT_EQ(rsrcRows(), "") << bad;
    }
}

TEST_F(ResourceScanTest, DescriptorsAndMetaFiles) {
    folder.write("d.meta", meta("1.5", "Vendor", "P", "image"));
    const struct {
        std::string knownVersion, vendor, product, type;
        bool newer;
    } cases[] = {
        {"1.4", "Vendor", "P", "image", true},  {"1.5", "Vendor", "P", "image", false},
        {"1.4", "vendor", "P", "image", false}, {"1.4", "Vendor", "p", "image", false},
        {"1.4", "Vendor", "P", "Image", false}, {"0", "", "P", "image", false},
    };
    for (const auto& c : cases) {
        ResourcePackageInfo package(c.knownVersion, c.vendor, c.product, c.type);
        EXPECT_EQ(OV::RD3::readNewerResourceDescriptor(folder / "d.meta", package), c.newer)
            << c.vendor << c.knownVersion;
        EXPECT_EQ(package.version.toText(4),
                  c.newer ? "1.5.0.0" : ResourcePackageInfo(c.knownVersion, "", "", "").version.toText(4));
    }
    fs::create_directories(folder / "m/folder.meta");
    folder.write("m/b.txt", "");
    EXPECT_EQ(OV::RD3::findMetaFile(folder / "m"), std::nullopt);
    folder.write("m/A.MeTa", "");
    EXPECT_EQ(OV::RD3::findMetaFile(folder / "m"), folder / "m/A.MeTa");
    EXPECT_EQ(OV::RD3::findOvcntFile(folder / "m"), std::nullopt);
    folder.write("m/c.OVCNT", "");
    EXPECT_EQ(OV::RD3::findOvcntFile(folder / "m"), folder / "m/c.OVCNT");
    EXPECT_EQ(OV::RD3::findMetaFile(folder / "none"), std::nullopt);
}

} // namespace
