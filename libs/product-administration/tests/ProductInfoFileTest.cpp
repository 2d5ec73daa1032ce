// Product-information files: the store's own files in unit-test mode (written through a temporary file,
// never over an existing one, read back with their checksum), nothing outside it, and Halvion's own file.
#include "ProductInfoStoreTestSupport.h"

using namespace pa51test;
using OV::PA::SNPID;
using OV::RD3::LogError;
using OV::RD3::ProductInfo;
using OV::RD3::ProductInfoDB;

namespace {

// Adds to StoreFixture a builder of product text and a well-formedness check. The tests turn that
// text into a ProductInfo through a RecordingStore, let the store write it under
// regdeskProgramFolder(), and look at what is on disk. Unit-test mode is a switch outside the
// store objects: tests that expect a written file turn it on first, and the test that expects none
// relies on it being off when it starts.
class ProductInfoFile : public StoreFixture {
protected:
    // A product with every kind of value the written file carries.
    static std::string fullProduct(const std::string& name) {
        // The number text "14014A" stands for two product numbers, 140 and 14A. The flavour below
        // repeats 14A, which is in the product's list, so reading has no missing flavour number to
        // report or add. The escaped ampersand in the vendor has to survive reading, writing and
        // reading again.
        Product product =
            Product()
                .name(name)
                .upid(kUpidA)
                .revision(4)
                .type("content")
                .snpid("14014A")
                .authSystem("3")
                .children("<RegKey platform=\"linux\" maxVersion=\"2.0\">KeyLinux</RegKey>"
                          "<AuthSystem target=\"VST3 AAX\" minVersion=\"1.0\">8</AuthSystem>"
                          "<Vendor>Orvalis &amp; Co</Vendor><Company>Orvalis</Company>"
                          "<Relevance maxVersion=\"5.0\"><Application minVersion=\"1.2\" "
                          "nativeContent=\"true\">7</Application><Application>12</Application></Relevance>"
                          "<Flavour><Name>Lite</Name><FlavourValue>2</FlavourValue><SNPID>14A</SNPID>"
                          "<Serial>S 1</Serial></Flavour>");
        // This gives the product a second registry key, without platform or version, beside
        // KeyLinux with its limits. The read-back test expects KeyLinux, so a writer that lost one
        // of the two, or its conditions, can show up there.
        product.regKey("KeyAny");
        return hints({product});
    }

    // An exit status of 0 means that xmllint could parse the file. The single quotes keep a path
    // with a space, such as "A 1.xml", one argument for the shell, and --nonet keeps xmllint off
    // the network.
    static bool xmllintAccepts(const std::filesystem::path& file) {
        return std::system(("xmllint --noout --nonet '" + file.string() + "'").c_str()) == 0;
    }
};

} // namespace

TEST_F(ProductInfoFile, UnitTestModeWritesNumberedFilesThatReadBackWithTheirChecksum) {
    OV::RD3::setUnitTestsEnabled(true);
    RecordingStore source;
    ProductInfo* info = nullptr;
    ASSERT_TRUE(source.readText(fullProduct("A"), &info));
    ASSERT_NE(info, nullptr);
    // One object is stored three times under one name. The first call takes A.xml; the next two
    // find it taken and go on to "A 1.xml" and "A 2.xml".
    EXPECT_TRUE(source.storeProductInfo(*info));
    EXPECT_TRUE(source.storeProductInfo(*info));
    EXPECT_TRUE(source.storeProductInfo(*info));
    const auto first = regdeskProgramFolder() / "A.xml";
    const auto second = regdeskProgramFolder() / "A 1.xml";
    ASSERT_TRUE(std::filesystem::exists(first));
    ASSERT_TRUE(std::filesystem::exists(second));
    EXPECT_TRUE(std::filesystem::exists(regdeskProgramFolder() / "A 2.xml"));
    // The temporary file must be gone after a successful store; one left behind would mean that
    // its content was not moved to the final name.
    EXPECT_FALSE(std::filesystem::exists(regdeskProgramFolder() / "rd3.tmp"));
    // The tool is optional: on a machine without xmllint the test goes on with the checks made
    // through the store and pugixml.
    if (haveTool("xmllint")) {
        EXPECT_TRUE(xmllintAccepts(first));
    }

    // A new store for each file keeps the lookup by UPID from being answered by the product of the
    // file read before.
    for (const auto& file : {first, second}) {
        RecordingStore reader;
        ASSERT_TRUE(reader.readProductInfo(file, ProductInfoDB::ReadAll)) << file;
        const ProductInfo* back = reader.findProductInfoByUPID(upid(kUpidA));
        ASSERT_NE(back, nullptr);
        // The checksum found in the file is compared with one computed from the product in memory,
        // so writer, reader and computation have to agree on the same canonical text.
        EXPECT_EQ(back->checksum, info->computeChecksumText());
        EXPECT_EQ(back->canonicalText(), info->canonicalText());
        EXPECT_EQ(back->getName(), "A");
        EXPECT_EQ(back->getVendor(), "Orvalis & Co");
        EXPECT_EQ(back->getRegKey(), "KeyLinux");
        EXPECT_EQ(back->flavours.size(), 1u);
        // The two values are the plain 3 and the conditional 8. The target at index 1 is compared
        // as well, because a value written without its condition would still give the right count.
        EXPECT_EQ(back->opaqueProperty().values.size(), 2u);
        EXPECT_EQ(back->opaqueProperty().values[1].first.target,
                  info->opaqueProperty().values[1].first.target);
        // Both Application elements stand in one Relevance element, so the list has one group and
        // not two.
        EXPECT_EQ(back->getApplicationRelevanceList().size(), 1u);
    }
    // The root carries its format version.
    pugi::xml_document written;
    ASSERT_TRUE(written.load_file(first.c_str()));
    EXPECT_STREQ(written.document_element().name(), "ProductHints");
    // pugixml returns an empty string for a missing attribute, so this one comparison catches both
    // a missing and an empty spec.
    EXPECT_STRNE(written.document_element().attribute("spec").value(), "");
    EXPECT_EQ(std::distance(written.document_element().children("Product").begin(),
                            written.document_element().children("Product").end()),
              1);
}

TEST_F(ProductInfoFile, ContentReadWithTheStoreFlagIsWrittenInUnitTestMode) {
    OV::RD3::setUnitTestsEnabled(true);
    RecordingStore store;
    ProductInfo* out = nullptr;
    // No storeProductInfo call follows, so the file checked below has to come from the reading
    // itself.
    EXPECT_TRUE(store.readText(fullProduct("Library"), &out, true, true));
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(std::filesystem::exists(regdeskProgramFolder() / "Library.xml"));
    // Of the same product with no higher revision nothing more is written.
    EXPECT_TRUE(store.readText(fullProduct("Library"), &out, true, true));
    // A second write would not replace Library.xml but take the next number, so the absence of
    // "Library 1.xml" is what shows that nothing was written. Both texts carry revision 4.
    EXPECT_FALSE(std::filesystem::exists(regdeskProgramFolder() / "Library 1.xml"));
}

TEST_F(ProductInfoFile, OutsideUnitTestModeNothingIsWritten) {
    RecordingStore store;
    ProductInfo* info = nullptr;
    ASSERT_TRUE(store.readText(fullProduct("A"), &info));
    // The product itself is the one that is stored without trouble in unit-test mode; the refusal
    // comes from the missing location, as the logged message says.
    EXPECT_FALSE(store.storeProductInfo(*info));
    EXPECT_TRUE(store.logged("Could not retrieve RD file location", LogError));
    // Even the folder must be absent: the store has to give up before it creates any directory.
    EXPECT_FALSE(std::filesystem::exists(regdeskProgramFolder()));
}

TEST_F(ProductInfoFile, ANameThatIsNoPlainFileNameWritesNothing) {
    OV::RD3::setUnitTestsEnabled(true);
    // The folder is made beforehand because is_empty throws on a path that does not exist. It also
    // gives "../Escaped" a real folder to climb out of.
    std::filesystem::create_directories(regdeskProgramFolder());
    // The names cover an empty text, the two special directory names, and both kinds of slash.
    // With ".xml" added, "../Escaped" would land one folder higher, which is why that place is
    // checked after the loop.
    for (const char* name : {"", ".", "..", "../Escaped", "sub/Name", "back\\slash"}) {
        ProductInfo info;
        // The name is set on the model directly, so the check in storeProductInfo is met without
        // the XML reader having a say in the name.
        info.name = name;
        RecordingStore store;
        EXPECT_FALSE(store.storeProductInfo(info)) << name;
    }
    EXPECT_TRUE(std::filesystem::is_empty(regdeskProgramFolder()));
    EXPECT_FALSE(std::filesystem::exists(programFilesCommon() / "Orvalis" / "Escaped.xml"));
}

TEST_F(ProductInfoFile, AFailedWriteLeavesTheExistingFiles) {
    OV::RD3::setUnitTestsEnabled(true);
    // With A.xml taken, a successful store would go to "A 1.xml". The test therefore checks both
    // that the old text is still there and that no numbered file appeared.
    writeText(regdeskProgramFolder() / "A.xml", "kept");
    ProductInfo info;
    info.name = "A";
    // A text the XML layer cannot write.
    info.vendor = std::string("bad \x01 byte");
    RecordingStore store;
    EXPECT_FALSE(store.storeProductInfo(info));
    EXPECT_TRUE(store.logged("Could not write temporary output file", LogError));
    EXPECT_EQ(readText(regdeskProgramFolder() / "A.xml"), "kept");
    EXPECT_FALSE(std::filesystem::exists(regdeskProgramFolder() / "A 1.xml"));
    // Failure has to clean up too: the unfinished temporary file is removed and not left for the
    // next store to find.
    EXPECT_FALSE(std::filesystem::exists(regdeskProgramFolder() / "rd3.tmp"));
}

TEST_F(ProductInfoFile, HalvionsOwnProductInformationIsWellFormedAndLoads) {
    // OV_SHARE_DIR is set by the build, so this reads the program's own file and not one made by
    // the fixture. Unit-test mode stays off, since reading needs no place to write to.
    const std::filesystem::path file =
        std::filesystem::path(OV_SHARE_DIR) / "Orvalis" / "Regdesk" / "Halvion.xml";
    ASSERT_TRUE(std::filesystem::exists(file));
    if (haveTool("xmllint")) {
        EXPECT_TRUE(xmllintAccepts(file));
    }
    RecordingStore store;
    ASSERT_TRUE(store.readProductInfo(file, ProductInfoDB::ReadAll));
    const ProductInfo* halvion = store.findProductInfoBySNPID(SNPID("140"));
    ASSERT_NE(halvion, nullptr);
    EXPECT_EQ(halvion->getName(), "Halvion");
    EXPECT_EQ(halvion->getProductType(), OV::RD3::ProductTypeApp);
    EXPECT_EQ(halvion->getAuthAppId(), 7u);
    // The file has to bring a valid UPID of its own; a provisional one would be made up at reading
    // and differ from run to run.
    EXPECT_FALSE(halvion->isUPIDProvisional());
    EXPECT_EQ(halvion->checksum.size(), 40u);
    // The stored checksum must match the content, so a change to what the checksum covers in
    // Halvion.xml needs a new checksum in the file, or this line fails.
    EXPECT_EQ(halvion->checksum, halvion->computeChecksumText());
}
