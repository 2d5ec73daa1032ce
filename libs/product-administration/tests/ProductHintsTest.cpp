// The envelope of product-information documents: which documents are product hints, the engine-version
// window of an entry, and two entries for one product.
#include "ProductInfoStoreTestSupport.h"

using namespace pa51test;
using OV::RD3::LogError;
using OV::RD3::LogHintVersion;
using OV::RD3::LogResult;

TEST(ProductHints, DocumentsThatAreNoProductHintsAddNothing) {
    const struct {
        const char* text;
        bool message;
    } cases[] = {
        {"<ProductInfo><Product version=\"1\"><Name>A</Name></Product></ProductInfo>", true},
        {"<ProductHints><Products><Product version=\"1\"><Name>A</Name></Product></Products></ProductHints>",
         true},
        {"<ProductHints version=\"1\"/>", true},
        {"<!-- no element at all -->", false},
    };
    for (const auto& c : cases) {
        RecordingStore store;
        pugi::xml_document document;
        document.load_string(c.text);
        EXPECT_FALSE(store.checkProductHints(document)) << c.text;
        EXPECT_FALSE(store.readProductInfos(document, {}, nullptr, false, false)) << c.text;
        EXPECT_EQ(store.count("invalid product hints file!"), c.message ? 2u : 0u) << c.text;
        EXPECT_EQ(store.size(), 0u);
        EXPECT_EQ(store.getPool().inUseCount(), 0u);
    }
}

TEST(ProductHints, FileAndSpecVersionsAreLoggedAtLevelEight) {
    RecordingStore bare;
    EXPECT_TRUE(bare.readText(hints({Product()}, "")));
    EXPECT_TRUE(bare.logged("Product hint file version:not set", LogHintVersion));
    EXPECT_TRUE(bare.logged("Product hint spec version:not set", LogHintVersion));
    EXPECT_EQ(bare.size(), 1u);

    RecordingStore given;
    EXPECT_TRUE(given.readText(hints({Product()}, " version=\"7\" spec=\"2.1\"")));
    EXPECT_TRUE(given.logged("Product hint file version:7", LogHintVersion));
    EXPECT_TRUE(given.logged("Product hint spec version:2.1", LogHintVersion));
}

TEST(ProductHints, EngineVersionWindowOfAnEntry) {
    // The engine is 0.11.16; both bounds are inclusive, an empty bound is 0.0.0.
    const struct {
        const char* attributes;
        bool applies;
        const char* message;
    } cases[] = {
        {"", true, nullptr},
        {" minRDVersion=\"0.11.16\"", true, nullptr},
        {" minRDVersion=\"0.11.15\"", true, nullptr},
        {" minRDVersion=\"0.11.17\"", false, "Engine version smaller than minimum required for hint!"},
        {" minRDVersion=\"\"", true, nullptr},
        {" maxRDVersion=\"0.11.16\"", true, nullptr},
        {" maxRDVersion=\"0.12\"", true, nullptr},
        {" maxRDVersion=\"0.11.15\"", false, "Engine version greater than maximum allowed for hint!"},
        {" maxRDVersion=\"\"", false, "Engine version greater than maximum allowed for hint!"},
        {" maxRDVersion=\"0.11.16\u00e9\"", false, "Engine version greater than maximum allowed for hint!"},
        {" minRDVersion=\"0.11.0\" maxRDVersion=\"0.11.20\"", true, nullptr},
        {" minRDVersion=\"\" maxRDVersion=\"\"", false,
         "Engine version greater than maximum allowed for hint!"},
    };
    for (const auto& c : cases) {
        const Product entry = Product().attributes(c.attributes);
        RecordingStore store;
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(hints({entry}).c_str()));
        EXPECT_EQ(store.isHintApplicable(document.document_element().child("Product")), c.applies)
            << c.attributes;
        if (c.message) {
            EXPECT_TRUE(store.logged(c.message, LogResult)) << c.attributes;
        }

        RecordingStore reader;
        EXPECT_TRUE(reader.readText(hints({entry})));
        EXPECT_EQ(reader.size(), c.applies ? 1u : 0u) << c.attributes;
    }
}

TEST(ProductHints, OfTwoEntriesForOneProductTheHigherRevisionStays) {
    for (const bool higherFirst : {false, true}) {
        Product low = Product().name("Low").upid(kUpidA).revision(2);
        Product high = Product().name("High").upid(kUpidA).revision(3);
        RecordingStore store;
        EXPECT_TRUE(store.readText(higherFirst ? hints({high, low}) : hints({low, high})));
        ASSERT_EQ(store.size(), 1u);
        EXPECT_EQ(store.findProductInfoByUPID(upid(kUpidA))->getName(), "High") << higherFirst;
        // The entry that lost went back to the pool.
        EXPECT_EQ(store.getPool().inUseCount(), 1u);
    }
}

TEST(ProductHints, OnlyEntriesInsideTheWindowCount) {
    Product old =
        Product().name("ForOldEngines").upid(kUpidA).revision(9).attributes(" maxRDVersion=\"0.10\"");
    Product current = Product()
                          .name("ForThisEngine")
                          .upid(kUpidA)
                          .revision(2)
                          .attributes(" minRDVersion=\"0.11\" maxRDVersion=\"0.11.99\"");
    RecordingStore store;
    EXPECT_TRUE(store.readText(hints({old, current})));
    ASSERT_EQ(store.size(), 1u);
    EXPECT_EQ(store.findProductInfoByUPID(upid(kUpidA))->getName(), "ForThisEngine");
}
