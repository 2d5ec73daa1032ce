// The installed product's own data: shop links, installed versions and folders by product type, bundle
// assignment, supersession marks, image handles, names and application relevance.
#include "InstalledProductTestSupport.h"

#include "product-administration/engine/MakerSettings_RD3.h"
#include "product-administration/productinfo/VST3BundleMap_RD3.h"

#include <gtest/gtest.h>

namespace OV::RD3 {
namespace {

using namespace InstalledProductTestSupport;
namespace fs = std::filesystem;

class InstalledProductTest : public InstalledProductFixture {};

TEST_F(InstalledProductTest, ShopLinks) {
    const std::string site = makerSiteAddress;
    const std::string company = makerCompanyName;
    const struct {
        std::string tags;
        std::string link;
    } cases[] = {
        {"<ShopLink>Shop/Halvion</ShopLink>", site + "shop/halvion"},
        {"<ShopLink>https://Store.Example.com/X</ShopLink>", "https://store.example.com/x"},
        {"<ShopLink>HTTPS://Store.Example.com/X</ShopLink>", site + "https://store.example.com/x"},
        {"<ProductFamily><Name>Halvion</Name><Version>2</Version></ProductFamily>", site + "halvionpricing"},
        {"<Company>" + company + "</Company><Website>https://other.example/a</Website>", site + "products"},
        {"<Company>Other Ltd</Company><Website>https://Other.example/path/page</Website>",
         "https://other.example"},
        {"<Website>http://a.b</Website>", "http://a.b"},
        {"<Website>short/x</Website>", "short/x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tags);
        auto info = makeInfo("<Name>Lib</Name><Type>content</Type><RegKey>PaLib</RegKey>" + c.tags);
        EXPECT_EQ(Product(info.get()).getShopLink(), c.link);
    }
}

TEST_F(InstalledProductTest, InstalledVersionsByProductType) {
    const GP::Version v120(1, 2, 0, 0);
    const GP::Version v130(1, 3, 0, 0);
    auto content = makeInfo("<Name>Lib</Name><Type>content</Type><RegKey>PaLib</RegKey>");
    auto plugin =
        makeInfo("<Name>Plug</Name><Type>plugin</Type><RegKey>PaPlugin</RegKey><BinName>P</BinName>");

    Product empty(content.get());
    for (int target : {TargetAny, TargetAll, TargetStandalone, TargetVST}) {
        EXPECT_TRUE(empty.getInstalledVersion(target).isEmpty()) << target;
        EXPECT_TRUE(empty.getInstallDir(target).empty()) << target;
    }

    Product library(content.get());
    library.setTargetVersion(TargetAll, v120); // stored under the Standalone target
    library.setInstallDir(TargetVST3, "/elsewhere", true);
    library.setInstallDir(TargetStandalone, "/lib", true);
    Product plug(plugin.get());
    plug.setTargetVersion(TargetVST, v120);
    plug.setTargetVersion(TargetVST3, v130);
    plug.setInstallDir(TargetVST, "/vst", true);
    const struct {
        Product* product;
        int target;
        GP::Version version;
        fs::path folder;
    } cases[] = {
        {&library, TargetAny, v120, "/lib"},
        {&library, TargetAll, v120, "/lib"},
        {&library, TargetStandalone, v120, "/lib"},
        {&library, TargetVST, {}, "/lib"},
        {&plug, TargetAny, v130, ""},
        {&plug, TargetAll, {}, ""},
        {&plug, TargetVST, v120, "/vst"},
        {&plug, TargetVST3, v130, ""},
        {&plug, TargetRTAS, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(c.product->getInstalledVersion(c.target).toText(4), c.version.toText(4));
        EXPECT_EQ(c.product->getInstallDir(c.target), c.folder);
    }
}

TEST_F(InstalledProductTest, BundleAssignment) {
    auto bundleInfo = makeInfo("<Name>B</Name><Type>bundle</Type><RegKey>PaBundle</RegKey>");
    auto secondInfo = makeInfo("<Name>B2</Name><Type>bundle</Type><RegKey>PaBundle2</RegKey>");
    auto memberInfo = makeInfo("<Name>L</Name><Type>content</Type><RegKey>PaLib</RegKey>");
    auto appInfo = makeInfo("<Name>A</Name><Type>app</Type><RegKey>PaApp</RegKey><BinName>A</BinName>");
    Product bundle(bundleInfo.get());
    Product second(secondInfo.get());
    Product member(memberInfo.get());
    Product installed(memberInfo.get());
    Product app(appInfo.get());
    bundle.setInstallationState(PossiblyBundle);
    member.setInstallationState(DetectedEngine);
    installed.setInstallationState(Installed);

    bundle.addUpgradeMember(&member);
    EXPECT_EQ(bundle.getUpgradeMemberCount(), 1u);
    bundle.addBundleMember(&member);
    bundle.addBundleMember(&installed);
    EXPECT_EQ(bundle.getInstallationState(), Installed);
    EXPECT_EQ(member.getInstallationState(), BundleMemberOnly);
    EXPECT_EQ(installed.getInstallationState(), Installed);
    EXPECT_EQ(member.getBundleParent(), &bundle);
    EXPECT_EQ(bundle.getUpgradeMemberCount(), 0u);
    EXPECT_EQ(bundle.countInstalledMembers(), 1u);

    second.addBundleMember(&member);
    EXPECT_EQ(bundle.getMemberProducts().count(&member), 0u);
    EXPECT_EQ(second.getMemberProducts().count(&member), 1u);
    EXPECT_EQ(member.getBundleParent(), &second);
    EXPECT_EQ(second.getInstallationState(), NotInstalled); // was not waiting for members

    // A product that is no bundle takes no members.
    app.addBundleMember(&installed);
    EXPECT_TRUE(app.getMemberProducts().empty());
    EXPECT_EQ(installed.getBundleParent(), &bundle);
}

TEST_F(InstalledProductTest, StatesFlagsAndHandles) {
    auto info = makeInfo("<Name>Lib</Name><InternalName>LibInternal</InternalName><Type>content</Type>"
                         "<RegKey>PaLib</RegKey>");
    Product product(info.get());
    product.setInstallationState(FactoryLibraryOfApplication);
    EXPECT_FALSE(product.isInstalled(false));
    EXPECT_TRUE(product.isInstalled(true));
    product.setInstallationState(Installed);
    EXPECT_TRUE(product.isInstalled(false));

    for (int kind : {0, 1, 2})
        product.setImageHandle(kind, 10u + static_cast<uint32_t>(kind));
    product.setImageHandle(3, 99);
    product.setImageHandle(-1, 99);
    EXPECT_EQ(product.getImageHandle(0), 10u);
    EXPECT_EQ(product.getImageHandle(2), 12u);
    EXPECT_EQ(product.getImageHandle(3), 0u);
    EXPECT_EQ(product.getImageHandle(-1), 0u);

    EXPECT_EQ(product.getDisplayName(), "Lib");
    EXPECT_EQ(product.getNameConflictKind(), 2);
    product.setDisplayNameConflict(true);
    EXPECT_EQ(product.getDisplayName(), "LibInternal");
    EXPECT_EQ(product.getFlavourName(PA::SNPID()), "LibInternal");

    Product other(info.get());
    other.setTargetVersion(TargetStandalone, GP::Version(1, 0, 0, 0));
    product.addSupersededProduct(&other);
    product.addSupersededProduct(nullptr);
    EXPECT_FALSE(other.isSuperseded());
    EXPECT_TRUE(product.markSupersededProducts());
    EXPECT_TRUE(other.isSuperseded());
    EXPECT_FALSE(product.isSuperseded());

    // A product without information is still built.
    Product orphan(nullptr);
    EXPECT_EQ(orphan.getName(), "");
    EXPECT_EQ(orphan.getProductType(), 0u);
    EXPECT_EQ(orphan.scanProductInstallation(VST3BundleMap()), 0);
}

TEST_F(InstalledProductTest, ApplicationRelevanceOfContent) {
    auto info = makeInfo("<Name>Lib</Name><Type>content</Type><RegKey>PaLib</RegKey>"
                         "<Relevance><Application nativeContent=\"true\" minVersion=\"2.0\">7</Application>"
                         "<Application>9</Application></Relevance>");
    Product product(info.get());
    product.setTargetVersion(TargetStandalone, GP::Version(1, 0, 0, 0));
    std::vector<int> ids{42};
    EXPECT_TRUE(product.getRelevantApplicationIds(ids));
    EXPECT_EQ(ids, (std::vector<int>{7, 9}));
    EXPECT_TRUE(product.hasNativeContent(7, GP::Version(2, 1, 0, 0)));
    EXPECT_FALSE(product.hasNativeContent(7, GP::Version(1, 5, 0, 0)));
    EXPECT_FALSE(product.hasNativeContent(9, GP::Version(2, 1, 0, 0)));
    EXPECT_TRUE(product.isCompatible(9, GP::Version(5, 0, 0, 0)));
    EXPECT_FALSE(product.isCompatible(8, GP::Version(5, 0, 0, 0)));

    auto appInfo = makeInfo("<Name>A</Name><Type>app</Type><RegKey>PaApp</RegKey><BinName>A</BinName>"
                            "<UPID>569049f8-b2dc-477f-973a-8c8c7a95a43e</UPID>");
    Product app(appInfo.get());
    EXPECT_FALSE(app.getRelevantApplicationIds(ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(app.isCompatible(11, {}));
    app.setInstallationState(Installed);
    EXPECT_TRUE(app.isCompatible(11, {}));
    EXPECT_FALSE(product.isCompatible(11, {}));
}

} // namespace
} // namespace OV::RD3
