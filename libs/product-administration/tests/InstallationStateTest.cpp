// Installation-state evaluation and the registry scans of installed products: versions from the cache and
// the keys, content folders, the states by product type, and the folder writes to the registry (read back
// with sqlite3) and the cache.
#include "InstalledProductTestSupport.h"

#include "product-administration/engine/StandardLogger_RD3.h"
#include "product-administration/productinfo/VST3BundleMap_RD3.h"

#include <gtest/gtest.h>

namespace OV::RD3 {
namespace {

using namespace InstalledProductTestSupport;
namespace fs = std::filesystem;

class InstallationStateTest : public InstalledProductFixture {
protected:
    // Scans a product read from the XML body and answers it with its information.
    struct Scanned {
        std::unique_ptr<ProductInfo> info;
        std::unique_ptr<Product> product;
    };
    Scanned scan(const std::string& body) {
        Scanned s;
        s.info = makeInfo(body);
        s.product = std::make_unique<Product>(s.info.get());
        s.product->scanProductInstallation(VST3BundleMap());
        return s;
    }
};

const char* const kLibrary = "<Name>Lib</Name><Type>content</Type><SNPID>150</SNPID><RegKey>PaLib</RegKey>";
const char* const kApplication =
    "<Name>App</Name><Type>app</Type><SNPID>151</SNPID><RegKey>PaApp</RegKey><BinName>PaApp</BinName>";

TEST_F(InstallationStateTest, TheGreatestContentVersionOfCacheAndKeysWins) {
    const struct {
        const char* machine;
        const char* wow;
        const char* expected;
    } cases[] = {
        {"2.1.0", nullptr, "2.1.0"}, {"1.9.0", nullptr, "2.0.0"},         {"1.9.0", "2.2.0", "2.2.0"},
        {"bad", nullptr, "2.0.0"},   {"2.5.0\xc3\xa9", nullptr, "2.0.0"}, // non-ASCII text counts as no
                                                                          // version
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        writeFile(cacheFile("PaLib"), "{\"ContentDir\":\"/lib\",\"ContentVersion\":\"2.0.0\"}\n");
        putText(RegistryHive::Machine, makerKey("PaLib"), "ContentVersion", c.machine);
        if (c.wow) putText(RegistryHive::Machine, makerKey32("PaLib"), "ContentVersion", c.wow);
        const Scanned s = scan(kLibrary);
        EXPECT_EQ(s.product->getContentVersion().toText(3), c.expected);
        EXPECT_EQ(s.product->getInstalledVersion(TargetStandalone).toText(3), c.expected);
        EXPECT_EQ(s.product->getInstallationState(), Installed);
        OV::PLATFORM::RegistryStore::forHive(RegistryHive::Machine)->deleteTree(makerKey32("PaLib"));
    }
}

TEST_F(InstallationStateTest, ContentWithoutAnyVersionGetsOne) {
    putText(RegistryHive::Machine, makerKey("PaLib"), "ContentDir", "/lib");
    const Scanned s = scan(kLibrary);
    const GP::Version version = s.product->getInstalledVersion(TargetStandalone);
    EXPECT_EQ(version.toText(3), "1.0.0");
    EXPECT_EQ(version.build, 0u);
    EXPECT_EQ(s.product->getContentDir(), fs::path("/lib"));
}

TEST_F(InstallationStateTest, AnEmptyContentDirValueIsTheSlashMark) {
    putText(RegistryHive::Machine, makerKey("PaLib"), "ContentDir", "");
    Scanned s = scan(kLibrary);
    EXPECT_EQ(s.product->getContentDir(), fs::path("/"));
    EXPECT_EQ(s.product->getInstallationState(), Installed);
    // The mark does not hold a later key back: its own value replaces it.
    putText(RegistryHive::Machine, makerKey32("PaLib"), "ContentDir", "/wow");
    s = scan(kLibrary);
    EXPECT_EQ(s.product->getContentDir(), fs::path("/wow"));
    // "SystemContentDir" stands in where "ContentDir" is missing.
    putText(RegistryHive::Machine, makerKey("PaSystem"), "SystemContentDir", "/system");
    s = scan("<Name>Sys</Name><Type>content</Type><RegKey>PaSystem</RegKey>");
    EXPECT_EQ(s.product->getContentDir(), fs::path("/system"));
}

TEST_F(InstallationStateTest, ProductsWithoutFoldersByType) {
    const struct {
        const char* body;
        uint32_t state;
    } cases[] = {
        {"<Name>A</Name><Type>app</Type><RegKey>PaApp</RegKey><HostMode>host</HostMode>", NotInstalled},
        {"<Name>A</Name><Type>app</Type><RegKey>PaApp</RegKey><HostMode>engine</HostMode>", DetectedEngine},
        {"<Name>A</Name><Type>app</Type><RegKey>PaApp</RegKey><HostMode>both</HostMode>", DetectedEngine},
        {"<Name>B</Name><Type>bundle</Type><RegKey>PaBundle</RegKey>", PossiblyBundle},
        {"<Name>T</Name><RegKey>PaThing</RegKey>", Installed},
        {"<Name>L</Name><Type>content</Type><RegKey>PaLib</RegKey>", NotInstalled},
        {"<Name>D</Name><Type>driver</Type><RegKey>PaDriver</RegKey>", NotInstalled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(scan(c.body).product->getInstallationState(), c.state);
    }
    // A cache that cannot be read makes every product not installed.
    setenv("OV_FOLDER_PUBLIC_DOCUMENTS", "", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(scan(c.body).product->getInstallationState(), NotInstalled);
    }
}

TEST_F(InstallationStateTest, ABrokenCacheFileMeansNotInstalled) {
    writeFile(cacheFile("PaThing"), "{\"InstallDir\":1}");
    EXPECT_EQ(scan("<Name>T</Name><RegKey>PaThing</RegKey>").product->getInstallationState(), NotInstalled);
}

TEST_F(InstallationStateTest, ContentAndStandaloneFoldersFillEachOther) {
    writeFile(cacheFile("PaLib"), "{\"ContentDir\":\"/content\"}\n");
    Scanned s = scan(kLibrary);
    EXPECT_EQ(s.product->getInstallDir(TargetStandalone), fs::path("/content"));
    EXPECT_EQ(s.product->getInstallationState(), Installed);

    writeFile(cacheFile("PaLib"), "{\"InstallDir\":\"/standalone\"}\n");
    s = scan(kLibrary);
    EXPECT_EQ(s.product->getContentDir(), fs::path("/standalone"));
    EXPECT_EQ(s.product->getInstallationState(), Installed);
}

TEST_F(InstallationStateTest, LegacyApplicationsCountTheirContentFolder) {
    putText(RegistryHive::Machine, makerKey("PaApp"), "ContentDir", "/legacy");
    EXPECT_EQ(scan("<Name>A</Name><Type>app</Type><SNPID>170</SNPID><RegKey>PaApp</RegKey>")
                  .product->getInstallationState(),
              Installed);
    EXPECT_EQ(scan("<Name>A</Name><Type>app</Type><SNPID>174</SNPID><RegKey>PaApp</RegKey>")
                  .product->getInstallationState(),
              NotInstalled);
}

TEST_F(InstallationStateTest, UserProductsAlsoReadTheUserHive) {
    putText(RegistryHive::User, makerKey("PaLib"), "ContentDir", "/user");
    EXPECT_EQ(scan(std::string(kLibrary) + "<ScanMode>user</ScanMode>").product->getContentDir(),
              fs::path("/user"));
    EXPECT_EQ(scan(kLibrary).product->getContentDir(), fs::path());
}

TEST_F(InstallationStateTest, SetInstallDirWritesTheKeysAndTheCache) {
    putText(RegistryHive::Machine, makerKey("PaApp"), "Existing", "x");
    putText(RegistryHive::Machine, makerKey32("PaApp"), "Existing", "x");
    writeFile(cacheFile("PaApp"), "{\"ContentDir\":\"/content\"}\n");
    Scanned s = scan(kApplication);

    // Only targets 1, 2 and 4 have a value; the folder is set all the same.
    EXPECT_EQ(s.product->setInstallDir(TargetVST3, "/vst3", false), 12);
    EXPECT_EQ(s.product->getInstallDir(TargetVST3), fs::path("/vst3"));

    EXPECT_EQ(s.product->setInstallDir(TargetStandalone, "/opt/app", false), 0);
    EXPECT_EQ(s.product->setInstallDir(TargetVST, "/vst", false), 0);
    EXPECT_EQ(sqliteValueHex(machineHive(), makerKey("PaApp"), "InstallDir"), utf16zHex("/opt/app"));
    // The 32-bit key was open from the scan, so it gets the value too.
    EXPECT_EQ(sqliteValueHex(machineHive(), makerKey32("PaApp"), "InstallVSTDir"), utf16zHex("/vst"));
    // The cache record keeps the values it had.
    EXPECT_EQ(fileText(cacheFile("PaApp")),
              "{\"ContentDir\":\"/content\",\"InstallDir\":\"/opt/app\",\"InstallVSTDir\":\"/vst\"}\n");

    EXPECT_EQ(s.product->setContentDir("/new content", false), 0);
    EXPECT_EQ(sqliteValueHex(machineHive(), makerKey("PaApp"), "ContentDir"), utf16zHex("/new content"));
    EXPECT_EQ(fileText(cacheFile("PaApp")),
              "{\"ContentDir\":\"/new content\",\"InstallDir\":\"/opt/app\",\"InstallVSTDir\":\"/vst\"}\n");

    // In memory only: nothing is written.
    EXPECT_EQ(s.product->setContentDir("/memory", true), 0);
    EXPECT_EQ(s.product->getContentDir(), fs::path("/memory"));
    EXPECT_EQ(registryText(RegistryHive::Machine, makerKey("PaApp"), "ContentDir"), "/new content");
}

TEST_F(InstallationStateTest, WritesWithoutAMachineKeyAnswer22) {
    Scanned s = scan(kApplication);
    EXPECT_EQ(s.product->setInstallDir(TargetStandalone, "/opt/app", false), 22);
    EXPECT_EQ(s.product->getInstallDir(TargetStandalone), fs::path("/opt/app"));
    EXPECT_EQ(s.product->setContentDir("/c", false), 22);
    EXPECT_FALSE(fs::exists(cacheFile("PaApp")));
}

TEST_F(InstallationStateTest, TheSystemContentProductWritesSystemContentDir) {
    putText(RegistryHive::Machine, makerKey("PaSystem"), "Existing", "x");
    Scanned s = scan("<Name>S</Name><Type>content</Type><SNPID>315</SNPID><RegKey>PaSystem</RegKey>");
    EXPECT_EQ(s.product->setContentDir("/system", false), 0);
    EXPECT_EQ(registryText(RegistryHive::Machine, makerKey("PaSystem"), "SystemContentDir"), "/system");
    EXPECT_FALSE(
        RegistryTestTools::TestHives::has(RegistryHive::Machine, makerKey("PaSystem"), "ContentDir"));
}

TEST_F(InstallationStateTest, RegisterContentRecordsTheContainersFolder) {
    auto info = makeInfo(
        std::string(kLibrary) +
        "<ProductSpecific><Flavour>Gold</Flavour><Slots type=\"Number\">12</Slots></ProductSpecific>");
    Product product(info.get());
    putText(RegistryHive::Machine, makerKey("PaLib"), "InstallDir", "/install");
    EXPECT_EQ(product.registerContent("/libraries/lib/Lib.qbx", GP::parseVersionString("1.2.3-rc.1")), 0);
    EXPECT_EQ(product.getContentDir(), fs::path("/libraries/lib"));
    EXPECT_EQ(product.getContentVersion().toText(3), "1.2.3");
    EXPECT_EQ(product.getInstallationState(), Installed);
    EXPECT_EQ(sqliteValueHex(machineHive(), makerKey("PaLib"), "ContentDir"), utf16zHex("/libraries/lib"));
    EXPECT_EQ(sqliteValueHex(machineHive(), makerKey("PaLib"), "ContentVersion"), utf16zHex("1.2.3"));
    EXPECT_EQ(sqliteValueHex(machineHive(), makerKey("PaLib"), "Flavour"), utf16zHex("Gold"));
    EXPECT_EQ(sqliteValueHex(machineHive(), makerKey("PaLib"), "Slots"), "0C000000");
    // The registry's install folder is kept in the cache record.
    EXPECT_EQ(
        fileText(cacheFile("PaLib")),
        "{\"ContentDir\":\"/libraries/lib\",\"ContentVersion\":\"1.2.3\",\"InstallDir\":\"/install\"}\n");
    int slots = 0;
    EXPECT_TRUE(product.getProductSpecificIntValue("Slots", slots));
    EXPECT_EQ(slots, 12);

    auto app = makeInfo(kApplication);
    Product application(app.get());
    EXPECT_EQ(application.registerContent("/x/Lib.qbx", GP::Version(1, 0, 0, 0)), 13);
}

TEST_F(InstallationStateTest, ScansAndWritesLogTheirSteps) {
    const fs::path file = folder.path() / "rd3.log";
    ASSERT_TRUE(StandardLogger::defaultLogger().openLog(file, 7, "\n\n"));
    Scanned host = scan("<Name>Host</Name><Type>app</Type><RegKey>PaApp</RegKey><BinName>PaApp</BinName>"
                        "<HostMode>host</HostMode>");
    scan("<Name>Eng</Name><Type>app</Type><RegKey>PaApp</RegKey><HostMode>engine</HostMode>");
    writeFile(cacheFile("PaLib"), "{\"InstallDir\":\"/lib\"}");
    scan(kLibrary);
    host.product->setInstallDir(TargetStandalone, folder.path() / "app", true);
    fs::create_directories(folder.path() / "app");
    host.product->getBinaryVersion(TargetStandalone);
    EXPECT_EQ(host.product->setInstallDir(TargetStandalone, "/x", false), 22);
    StandardLogger::defaultLogger().endLog();

    std::string text;
    for (const auto& record : EngineTestSupport::decipherLog(file).records)
        text += record.plain + "\n";
    for (const std::string& message : {
             std::string("Product::scanProductInstallation Host"),
             std::string("scanning system registry"),
             std::string("Product::scanInstallationInfo: "), // the key did not open: no path
             std::string("evaluateInstallationState: no InstallDir/ContentDir for product"),
             std::string("evaluateInstallationState: product is not installed"),
             std::string("evaluateInstallationState: might be integrated engine"),
             std::string("Found value for TARGET_STANDALONE: /lib"),
             std::string("evaluateInstallationState: InstallDir/ContentDir entry present"),
             std::string("getBinaryVersion: target 2 not installed"),
             "getBinaryVersion: target file not found:" + (folder.path() / "app" / "PaApp.exe").string(),
             std::string("ERROR: Could not open registry key for writing: PaApp"),
         })
        EXPECT_NE(text.find(message), std::string::npos) << message;
}

TEST_F(InstallationStateTest, ProductSpecificValuesComeFromTheMachineKeysThenTheInformation) {
    const std::string body =
        std::string(kLibrary) +
        "<ProductSpecific><Edition>Info</Edition><Slots type=\"Number\">3</Slots></ProductSpecific>";
    const auto values = [&](const char* name) {
        const Scanned s = scan(body);
        std::string text = "-";
        int number = -1;
        std::string machine = "-";
        s.product->getProductSpecificStringValue(name, text);
        s.product->getProductSpecificIntValue(name, number);
        s.product->readMachineString(name, machine);
        return text + " " + std::to_string(number) + " " + machine;
    };
    EXPECT_EQ(values("Edition"), "Info -1 -");
    EXPECT_EQ(values("Slots"), "- 3 -");
    EXPECT_EQ(values("Missing"), "- -1 -");
    putText(RegistryHive::Machine, makerKey32("PaLib"), "Edition", "Wow");
    EXPECT_EQ(values("Edition"), "Wow -1 Wow");
    putText(RegistryHive::Machine, makerKey("PaLib"), "Edition", "Machine");
    EXPECT_EQ(values("Edition"), "Machine -1 Machine");
    EngineTestSupport::hives().put(RegistryHive::Machine, makerKey32("PaLib"), "Slots",
                                   EngineTestSupport::kRegDword, {9, 0, 0, 0});
    EXPECT_EQ(values("Slots"), "- 9 -");
    // The user hive is no source, even for products that scan it.
    putText(RegistryHive::User, makerKey("PaLib"), "User", "u");
    EXPECT_EQ(values("User"), "- -1 -");
}

TEST_F(InstallationStateTest, UnitTestModeUsesItsOwnRegistryRoot) {
    setUnitTestsEnabled(true);
    auto info = makeInfo(kLibrary);
    Product product(info.get());
    EXPECT_EQ(product.getRegistryKey(), "Software\\RD3UnitTests\\PaLib");
    product.setUnitTestRegistryFolder("Case1");
    EXPECT_EQ(product.getRegistryKey(), "Software\\RD3UnitTests\\Case1\\PaLib");
    product.setUnitTestRegistryFolder("");
    EXPECT_EQ(product.getRegistryKey(), "Software\\Orvalis\\PaLib");
    setUnitTestsEnabled(false);
    Product plain(info.get());
    EXPECT_EQ(plain.getRegistryKey(), "PaLib");
    plain.setUnitTestRegistryFolder("Case1");
    EXPECT_EQ(plain.getRegistryKey(), "PaLib");
}

} // namespace
} // namespace OV::RD3
