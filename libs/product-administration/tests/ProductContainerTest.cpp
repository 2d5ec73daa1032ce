// The store's container readers: the information part of monolith containers (containers laid out field by
// field by the test fixture builder) and the stored product info of content-library containers found by
// their file names.
#include "ProductInfoStoreTestSupport.h"

#include "product-administration/client/LibraryContainerNames_RD3.h"
#include "testing/ContainerFixture.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

using namespace pa51test;
namespace fs = std::filesystem;
namespace C = OvGpContainerTests;

namespace {

// A monolith container: an information record holding `info` with the version text, then one item.
C::Bytes monolith(const std::string& info, const std::string& version) {
    const auto size = static_cast<uint32_t>(info.size());
    return C::headerRecord(1, 0, size, size, version) + info +
           C::tocBlock({0, false, false, {{"Sound", 1, 1, "sound bytes"}}});
}

class ProductContainerTest : public ::testing::Test {
protected:
    OV::TESTING::TempFolder folder{"pa-containers"};
    RecordingStore store;
};

TEST_F(ProductContainerTest, MonolithInformationAndItsFailures) {
    const std::string info = hints({Product().name("Lib").upid(kUpidA).snpid("123")});
    const struct {
        const char* name;
        C::Bytes bytes; // empty: no file at all
        bool read;
        const char* message; // logged, with its level
        uint32_t level;
        const char* version;
    } cases[] = {
        {"missing.ovcnt", "", false, "could not open monolith file!", 1, "0.0.0.0"},
        {"plain.ovcnt", "just some text that is no container", false,
         "could not read info part of monolith file!", 1, "0.0.0.0"},
        {"noinfo.ovcnt", C::tocBlock({0, false, false, {{"Sound", 1, 1, "x"}}}), false,
         "could not read info part of monolith file!", 1, "0.0.0.0"},
        {"notxml.ovcnt", monolith("<ProductHints><Product>", "1.0"), false,
         "error parsing info part of monolith file!", 1, "0.0.0.0"},
        {"noversion.ovcnt", monolith(info, ""), true, "no valid version info in monolith file!", 2,
         "0.0.0.0"},
        {"version.ovcnt", monolith(info, "1.2.3"), true, nullptr, 0, "1.2.3.0"},
        {"nonascii.ovcnt", monolith(info, "1.2\xC3\xA9"), true, "no valid version info in monolith file!", 2,
         "0.0.0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.path() / c.name;
        if (!c.bytes.empty()) C::writeFile(file, c.bytes);
        store.lines.clear();
        pugi::xml_document document;
        OV::GP::Version version;
        EXPECT_EQ(store.readMonolithInfo(file, document, version), c.read);
        EXPECT_EQ(version.toText(4), c.version);
        if (c.message)
            EXPECT_TRUE(store.logged(c.message, c.level));
        else
            EXPECT_TRUE(store.lines.empty());
        if (c.read) {
            EXPECT_STREQ(document.document_element().name(), "ProductHints");
            EXPECT_TRUE(store.readProductInfos(document, {}, nullptr, true, false));
        }
    }
    EXPECT_NE(store.findProductInfoByUPID(upid(kUpidA)), nullptr);
}

TEST_F(ProductContainerTest, LibraryContainersByFileName) {
    // Registry key before name, and the first in UPID order of each (a product without RegKey has its
    // name as registry key).
    ASSERT_TRUE(store.readText(hints({Product().name("Bass").upid(kUpidA).snpid("0a1").regKey("Bass Name"),
                                      Product().name("Other").upid(kUpidB).regKey("Bass").snpid("0b1"),
                                      Product().name("A_info.qbr").upid(kUpidC).snpid("0c1")})));
    ASSERT_TRUE(store.readText(
        hints({Product().name("Test Content").upid("d0000000-0000-4000-8000-000000000004").snpid("710")})));
    const struct {
        const char* name;
        const char* upid; // null: none found
        const char* logged;
    } cases[] = {
        {"Bass_info.qbr", kUpidB, nullptr},
        {"A_info.qbr_info.qbr", kUpidC, nullptr},
        {"_info.qbr", nullptr, nullptr},
        {"Drums_info.qbr", nullptr, "No product info for library: Drums"},
        {"Bass_info.QBR", nullptr, nullptr},
        {"Bass.qbr", nullptr, nullptr},
        {"Halvion Test Content_part1.qbx", "d0000000-0000-4000-8000-000000000004", nullptr},
        {"Halvion Test Content_part1.QBX", nullptr, nullptr},
        {"Unlisted_part1.qbx", nullptr, nullptr},
        {"Bass_info.xml", nullptr, nullptr},
    };
    ASSERT_EQ(OV::RD3::libraryContainerNames().snpidOf("Halvion Test Content_part1.qbx"),
              OV::PA::SNPID(0x710u))
        << "the installed table lists the test library";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.lines.clear();
        OV::RD3::ProductInfo* info = nullptr;
        const bool found = store.findProductInfoForLibrary(folder.path() / c.name, info);
        EXPECT_EQ(found, c.upid != nullptr);
        if (c.upid) {
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->upid, upid(c.upid));
        }
        if (c.logged)
            EXPECT_TRUE(store.logged(c.logged, 7));
        else
            EXPECT_TRUE(store.lines.empty());
    }
    // A listed container whose product the store does not know is logged by its number.
    RecordingStore empty;
    OV::RD3::ProductInfo* info = nullptr;
    EXPECT_FALSE(empty.findProductInfoForLibrary("Halvion Test Content_part1.qbx", info));
    EXPECT_TRUE(empty.logged("No product info for library: 710", 7));
}

} // namespace
